#include "dialogs/CDlgAltDar.h"

#include "app/ProfileKeys.h"
#include "ui/CDialogUnits.h"
#include "platform/CProfileStore.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMargins>
#include <QShowEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Texts as wide as the widest each field can show, so that the window never has to grow.
const char* const WIDEST_POSITION = "-9223372036854775808";
const char* const WIDEST_INTEGER = "-2147483648";
const char* const WIDEST_REAL = "-12345678901234567.000000";

struct SValueField {
    int id;
    const char* name;
    int cx;
    const char* widest;
};

// The value fields in the order of their ids, with their widths in dialog units.
constexpr SValueField FIELDS[] = {
    {CAltDarValues::IDC_DATEI_POS, "IDC_DATEI_POS", 55, WIDEST_POSITION},
    {CAltDarValues::IDC_HEX, "IDC_HEX", 24, "FF"},
    {CAltDarValues::IDC_BYTE, "IDC_BYTE", 54, WIDEST_INTEGER},
    {CAltDarValues::IDC_CHAR, "IDC_CHAR", 54, WIDEST_INTEGER},
    {CAltDarValues::IDC_WORD, "IDC_WORD", 54, WIDEST_INTEGER},
    {CAltDarValues::IDC_INT, "IDC_INT", 54, WIDEST_INTEGER},
    {CAltDarValues::IDC_DWORD, "IDC_DWORD", 54, WIDEST_INTEGER},
    {CAltDarValues::IDC_LONG, "IDC_LONG", 54, WIDEST_INTEGER},
    {CAltDarValues::IDC_FLOAT, "IDC_FLOAT", 125, WIDEST_REAL},
    {CAltDarValues::IDC_DOUBLE, "IDC_DOUBLE", 125, WIDEST_REAL},
};
static_assert(std::size(FIELDS) == CAltDarValues::FIELD_COUNT);

QLabel* Label(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The arrangement of the classic template (position and byte on top, the integers in a table
// of three rows and two columns, the two floating-point values below, the button at the
// bottom left), built with layouts so that every text fits whatever the font's proportions.
CDlgAltDar::CDlgAltDar(CPyxwellDoc& doc, CProfileStore& profile, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_profile(profile) {
    setWindowTitle(QStringLiteral("Alternative Darstellungen"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    const CDialogUnits du(font());
    const QFontMetrics metrics(font());

    QPalette valuePalette = palette();
    valuePalette.setColor(QPalette::WindowText, QColor(VALUE_COLOR));
    for (const SValueField& field : FIELDS) {
        auto* value = Label("", this);
        value->setObjectName(QString::fromLatin1(field.name));
        value->setPalette(valuePalette);
        value->setMinimumWidth(
            std::max(du.X(field.cx), metrics.horizontalAdvance(QString::fromLatin1(field.widest))));
        m_apField[static_cast<size_t>(field.id - CAltDarValues::IDC_DATEI_POS)] = value;
    }
    auto field = [this](int id) {
        return m_apField[static_cast<size_t>(id - CAltDarValues::IDC_DATEI_POS)];
    };

    auto* top = new QHBoxLayout;
    top->addWidget(Label("Dateiposition", this));
    top->addWidget(field(CAltDarValues::IDC_DATEI_POS), 1);
    top->addWidget(Label("Inhalt", this));
    top->addWidget(field(CAltDarValues::IDC_HEX));

    // The row titles of both groups share one width, so that their columns line up.
    const int titleWidth = du.X(21 + 20);

    auto* fixed = new QGroupBox(QStringLiteral("Darstellung als Festkommazahl"), this);
    auto* fixedGrid = new QGridLayout(fixed);
    fixedGrid->setColumnMinimumWidth(0, titleWidth);
    fixedGrid->addWidget(Label("Länge", fixed), 0, 0);
    fixedGrid->addWidget(Label("ohne Vorzeichen", fixed), 0, 1);
    fixedGrid->addWidget(Label("mit Vorzeichen", fixed), 0, 2);
    constexpr const char* INTEGER_ROWS[] = {"1 Byte", "2 Byte", "4 Byte"};
    for (int row = 0; row < 3; ++row) {
        fixedGrid->addWidget(Label(INTEGER_ROWS[row], fixed), row + 1, 0);
        fixedGrid->addWidget(field(CAltDarValues::IDC_BYTE + 2 * row), row + 1, 1);
        fixedGrid->addWidget(field(CAltDarValues::IDC_CHAR + 2 * row), row + 1, 2);
    }
    fixedGrid->setColumnStretch(1, 1);
    fixedGrid->setColumnStretch(2, 1);

    auto* real = new QGroupBox(QStringLiteral("Darstellung als Gleikommazahl"), this);
    auto* realGrid = new QGridLayout(real);
    realGrid->setColumnMinimumWidth(0, titleWidth);
    realGrid->addWidget(Label("Länge", real), 0, 0);
    realGrid->addWidget(Label("4 Byte", real), 1, 0);
    realGrid->addWidget(field(CAltDarValues::IDC_FLOAT), 1, 1);
    realGrid->addWidget(Label("8 Byte", real), 2, 0);
    realGrid->addWidget(field(CAltDarValues::IDC_DOUBLE), 2, 1);
    realGrid->setColumnStretch(1, 1);

    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("Schliessen"));
    close->setMinimumSize(du.Size(50, 14));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_pBigEndian = new QCheckBox(QStringLiteral("Big-Endian"), this);
    m_pBigEndian->setObjectName(QStringLiteral("BigEndian"));
    m_pBigEndian->setChecked(m_profile.GetInt(PROFILE_PARAM, PROFILE_BIG_ENDIAN, 0) != 0);
    connect(m_pBigEndian, &QCheckBox::toggled, this, &CDlgAltDar::OnBigEndian);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(close);
    bottom->addStretch(1);
    bottom->addWidget(m_pBigEndian);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(du.X(7), du.Y(7), du.X(7), du.Y(7));
    layout->addLayout(top);
    layout->addWidget(fixed);
    layout->addWidget(real);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    OnInitDialog();
}

void CDlgAltDar::OnInitDialog() {
    adjustSize();
    Place();
}

void CDlgAltDar::Place() {
    const QWidget* frame = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (frame == nullptr)
        return;
    // Both rectangles with their window frames, as the user sees them. Before its first
    // showing the inspector has no frame yet: the main window's borders stand in for its own.
    const QRect main = frame->frameGeometry();
    QMargins borders(geometry().left() - frameGeometry().left(),
                     geometry().top() - frameGeometry().top(),
                     frameGeometry().right() - geometry().right(),
                     frameGeometry().bottom() - geometry().bottom());
    if (!m_bShown)
        borders = QMargins(
            frame->geometry().left() - main.left(), frame->geometry().top() - main.top(),
            main.right() - frame->geometry().right(), main.bottom() - frame->geometry().bottom());
    const QSize outer = size().grownBy(borders);
    move(main.x() + main.width() - outer.width(),
         main.y() + main.height() - BOTTOM_GAP - outer.height());
}

void CDlgAltDar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_bShown)
        return;
    // Now the window has its real frame, which may differ from the estimate.
    m_bShown = true;
    Place();
}

void CDlgAltDar::ShowValues(int64_t pos) {
    // The option is read only for a position that shows, at every call: the parameters sheet
    // may have changed it in between.
    const bool bAdrHex = CAltDarValues::InPage(m_doc, pos) &&
                         m_profile.GetInt(PROFILE_PARAM, PROFILE_ADR_HEX, 0) != 0;
    m_nShown = pos;
    const CAltDarValues::Texts texts =
        CAltDarValues::ForPosition(m_doc, pos, bAdrHex, m_pBigEndian->isChecked());
    for (size_t i = 0; i < m_apField.size(); ++i)
        m_apField[i]->setText(QString::fromStdString(texts[i]));
}

void CDlgAltDar::OnBigEndian(bool bChecked) {
    m_profile.WriteInt(PROFILE_PARAM, PROFILE_BIG_ENDIAN, bChecked ? 1 : 0);
    ShowValues(m_nShown);
}

void CDlgAltDar::keyPressEvent(QKeyEvent* event) {
    // Enter closes as Escape does: the inspector has nothing to confirm.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
