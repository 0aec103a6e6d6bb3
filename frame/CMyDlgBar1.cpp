#include "frame/CMyDlgBar1.h"

#include "ui/CDialogUnits.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>

#include <algorithm>
#include <limits>

namespace {

__extension__ typedef __int128 Int128;

// Reads the leading decimal number of `text` and saturates it at [lo, hi].
int64_t ParseSaturated(const QString& text, int64_t lo, int64_t hi) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isSpace = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (i < n && isSpace(text[i].unicode()))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    Int128 value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        value = std::min<Int128>(value, static_cast<Int128>(hi) + 1); // enough to saturate
    }
    if (negative)
        value = -value;
    return static_cast<int64_t>(std::clamp<Int128>(value, lo, hi));
}

} // namespace

CMyDlgBar1::CMyDlgBar1(QWidget* parent)
    : QWidget(parent), m_pSlider(new QSlider(Qt::Horizontal, this)),
      m_pPosition(new QLineEdit(this)),
      m_pUsePageSize(new QCheckBox(QStringLiteral("Seitengröße verwenden"), this)),
      m_pPageSize(new QLineEdit(this)) {
    // The bar's widths and gaps round down, as they always have.
    const CDialogUnits du(font());
    m_pSlider->setRange(0, 100);
    m_pSlider->setTickPosition(QSlider::TicksAbove);
    m_pSlider->setFixedWidth(du.XDown(128));
    m_pPosition->setFixedWidth(du.XDown(70));
    m_pPageSize->setFixedWidth(du.XDown(40));

    m_pSlider->setToolTip(QStringLiteral("Dateipositionsanzeige"));
    m_pPosition->setToolTip(QStringLiteral("Dateiposition (immer dezimal, Strg+G)"));
    m_pPageSize->setToolTip(QStringLiteral("Zu verwendende Seitengröße in Byte"));
    m_pUsePageSize->setToolTip(QStringLiteral("Kennzeichen, ob Seitengröße verwendet werden soll"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 4, 1);
    layout->setSpacing(0);
    layout->addWidget(m_pSlider);
    layout->addSpacing(du.XDown(1) + 2);
    layout->addWidget(m_pPosition);
    layout->addSpacing(du.XDown(12));
    layout->addWidget(m_pUsePageSize);
    layout->addSpacing(du.XDown(3));
    layout->addWidget(m_pPageSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_pSlider, &QSlider::valueChanged, this, &CMyDlgBar1::OnSliderMoved);
    connect(m_pUsePageSize, &QCheckBox::toggled, m_pPageSize, &QLineEdit::setEnabled);
    // Return applies the position as leaving the field does.
    connect(m_pPosition, &QLineEdit::returnPressed, this, &CMyDlgBar1::OnPositionTyped);
    m_pPosition->installEventFilter(this);
}

CMyDlgBar1::~CMyDlgBar1() {
    m_pPosition->removeEventFilter(this);
}

void CMyDlgBar1::InitPageSizeOption() {
    m_pUsePageSize->setChecked(false);
    m_pPageSize->setEnabled(false);
}

void CMyDlgBar1::SetRange(int64_t first, int64_t length) {
    m_nLength = length;
    m_nSliderMax = length > SLIDER_MAX ? SLIDER_MAX : static_cast<int32_t>(length);
    const auto step = static_cast<int>((static_cast<int64_t>(m_nSliderMax) - first) / 10);
    m_bSetting = true;
    m_pSlider->setRange(static_cast<int32_t>(first), m_nSliderMax);
    m_pSlider->setTickInterval(step);
    m_pSlider->setPageStep(step);
    m_bSetting = false;
}

int32_t CMyDlgBar1::SliderFromPosition(int64_t pos) const {
    if (m_nLength == 0)
        return 0;
    return static_cast<int32_t>(static_cast<Int128>(m_nSliderMax) * pos / m_nLength);
}

int64_t CMyDlgBar1::PositionFromSlider(int value) const {
    if (m_nSliderMax == 0)
        return 0;
    return static_cast<int64_t>(static_cast<Int128>(m_nLength) * value / m_nSliderMax);
}

void CMyDlgBar1::SetPosition(int64_t pos) {
    const int32_t value = SliderFromPosition(pos);
    m_bSetting = true;
    m_pSlider->setValue(value);
    m_bSetting = false;
    // The slider now stands for the page that is shown: a later move of the slider to this
    // value has nothing to ask for, and a move to its former value must ask again.
    m_nLastSlider = m_pSlider->value();
    m_strShown = QString::number(pos);
    m_pPosition->setText(m_strShown);
}

uint32_t CMyDlgBar1::GetPageSize() const {
    if (!m_pUsePageSize->isChecked())
        return 0xFFFFFFFF;
    return static_cast<uint32_t>(ParseInt32(m_pPageSize->text()));
}

void CMyDlgBar1::EnableSlider(bool enable) {
    m_pSlider->setEnabled(enable);
}

int64_t CMyDlgBar1::ParseInt64(const QString& text) {
    return ParseSaturated(text, std::numeric_limits<int64_t>::min(),
                          std::numeric_limits<int64_t>::max());
}

int32_t CMyDlgBar1::ParseInt32(const QString& text) {
    return static_cast<int32_t>(ParseSaturated(text, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
}

void CMyDlgBar1::RequestPosition(int64_t pos) {
    if (m_onPosition)
        m_onPosition(pos);
}

void CMyDlgBar1::OnSliderMoved(int value) {
    if (m_bSetting || value == m_nLastSlider)
        return;
    m_nLastSlider = value;
    const int64_t pos = PositionFromSlider(value);
    m_strShown = QString::number(pos);
    m_pPosition->setText(m_strShown);
    RequestPosition(pos);
}

void CMyDlgBar1::OnPositionTyped() {
    if (m_bTyping)
        return;
    m_bTyping = true;
    int64_t value = ParseInt64(m_pPosition->text());
    // Without a file, or with an empty one, the start is the only place to go; the
    // length - 1 of the rule below would be -1, a position before the start.
    if (m_nLength == 0)
        value = 0;
    else if (value > m_nLength)
        value = m_nLength - 1;
    SetPosition(value);
    RequestPosition(value);
    m_bTyping = false;
}

bool CMyDlgBar1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pPosition && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_onEscape) {
        m_pPosition->setText(m_strShown);
        // Leaving the field this way asks for no position.
        m_bTyping = true;
        m_onEscape();
        m_bTyping = false;
        return true;
    }
    // A menu or the menu bar takes the keyboard only for a while and hands it back: the
    // field has not been left.
    if (watched == m_pPosition && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
            OnPositionTyped();
    }
    return QWidget::eventFilter(watched, event);
}
