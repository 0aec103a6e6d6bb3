/*
 * Builds the main window's status bar from an idle text, a selection field that stays hidden until
 * there is a selection, and number panes for the position, the length and the mark count. Each
 * call reads the profile's options again to choose decimal or hexadecimal, so a changed option
 * shows with the next update and the next tooltip. A note is a message that lasts until a key, a
 * click or the wheel reaches this window, or until another message replaces it. While a note is
 * shown, the bar filters the events of the whole application.
 */
#include "frame/CMyStatusBar.h"

#include "app/ProfileKeys.h"
#include "platform/CProfileStore.h"
#include "text/GroupedNumber.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace {

// Base widths in pixels, indexed by pane number minus one, as the pane labels are.
constexpr std::array<int, 3> PANE_WIDTHS = {100, 100, 40};

QString BaseName(bool bHex) {
    return bHex ? QStringLiteral("Hexadezimal") : QStringLiteral("Dezimal");
}

} // namespace

CMyStatusBar::CMyStatusBar(CProfileStore& profile, QWidget* parent)
    : QStatusBar(parent), m_profile(profile), m_pIdle(new QLabel(QStringLiteral("Bereit"), this)),
      m_pSelection(new QLabel(this)) {
    setSizeGripEnabled(true);
    // The idle text is a normal widget: a prompt shown with showMessage() covers it and it
    // comes back when the prompt is cleared.
    addWidget(m_pIdle, 1);
    m_pSelection->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_pSelection->setContentsMargins(2, 0, 2, 0);
    m_pSelection->installEventFilter(this);
    m_pSelection->hide();
    addPermanentWidget(m_pSelection);
    for (size_t i = 0; i < m_apPanes.size(); ++i) {
        auto* label = new QLabel(QStringLiteral("0"), this);
        label->setFixedWidth(PANE_WIDTHS[i]);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        label->setContentsMargins(2, 0, 2, 0);
        label->installEventFilter(this);
        addPermanentWidget(label);
        m_apPanes[i] = label;
    }
    // A prompt that takes the note's place ends it.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) {
        // A cleared message arrives as empty text, which differs from the note, so clearing the
        // bar also ends the note.
        if (!m_strNote.isEmpty() && text != m_strNote)
            EndNote();
    });
}

void CMyStatusBar::ShowNote(const QString& text) {
    // Set before showMessage(): the messageChanged signal it sends then finds its own text, and
    // the lambda leaves the note running.
    m_strNote = text;
    showMessage(text);
    // The keys and clicks of the whole window pass here first, whichever widget takes them.
    QCoreApplication::instance()->installEventFilter(this);
}

void CMyStatusBar::EndNote() {
    QCoreApplication::instance()->removeEventFilter(this);
    // Emptied before clearMessage(): the messageChanged signal that follows then finds no note and
    // does not enter EndNote again.
    const QString note = std::exchange(m_strNote, QString());
    // A message that has replaced the note stays.
    if (currentMessage() == note)
        clearMessage();
}

QLabel* CMyStatusBar::PaneLabel(Pane pane) const {
    // Panes are numbered from 1, so pane n lives at index n - 1; eventFilter maps back with i + 1.
    return m_apPanes[static_cast<size_t>(pane) - 1];
}

QString CMyStatusBar::PaneText(Pane pane) const {
    return PaneLabel(pane)->text();
}

QString CMyStatusBar::IdleText() const {
    return m_pIdle->text();
}

bool CMyStatusBar::OptionSet(const char* key) const {
    return m_profile.GetInt(PROFILE_PARAM, key, 0) != 0;
}

QString CMyStatusBar::FormatNumber(int64_t value, bool bHex) {
    // Negative values show as their 64-bit two's complement in hexadecimal; decimal numbers
    // are spelt as in every other text, the thousands set apart.
    return bHex ? QString::number(static_cast<quint64>(value), 16).toUpper()
                : QString::fromStdString(GroupedNumber(value));
}

void CMyStatusBar::SetPane(Pane pane, const QString& text) {
    QLabel* label = PaneLabel(pane);
    label->setText(text);
    // The panes keep their widths while the number fits and widen for one that does not (a
    // 19-digit length, millions of marks), so that no number is ever shown cut off.
    const QMargins margins = label->contentsMargins();
    const int needed = label->fontMetrics().horizontalAdvance(text) + margins.left() +
                       margins.right() + 2 * label->frameWidth();
    // The fixed width is set again on each call, so a pane that widened for a long number shrinks
    // back to its base width when a shorter one follows.
    label->setFixedWidth(std::max(PANE_WIDTHS[static_cast<size_t>(pane) - 1], needed));
}

void CMyStatusBar::ShowPosition(int64_t pos) {
    // -1 empties the pane; with the hexadecimal option on, a position of 255 shows as FF.
    SetPane(PANE_POS, pos == -1 ? QString() : FormatNumber(pos, OptionSet(PROFILE_ADR_HEX)));
}

void CMyStatusBar::ShowLength(int64_t length) {
    SetPane(PANE_LEN, length == -1 ? QString() : FormatNumber(length, OptionSet(PROFILE_HEX_LEN)));
}

void CMyStatusBar::ShowMarkCount(int64_t count) {
    SetPane(PANE_MARKS, count == -1 ? QString() : FormatNumber(count, false));
}

void CMyStatusBar::ShowSelection(int64_t start, int64_t length) {
    // A negative start means no selection: the field is hidden and emptied.
    if (start < 0) {
        m_pSelection->hide();
        m_pSelection->clear();
        return;
    }
    m_pSelection->setText(QStringLiteral("Auswahl ab %1, %2 Byte")
                              .arg(FormatNumber(start, OptionSet(PROFILE_ADR_HEX)),
                                   FormatNumber(length, OptionSet(PROFILE_HEX_LEN))));
    m_pSelection->show();
}

QString CMyStatusBar::PaneToolTip(Pane pane) const {
    switch (pane) {
    case PANE_POS:
        return QStringLiteral("Aktuelle Dateiposition (%1)")
            .arg(BaseName(OptionSet(PROFILE_ADR_HEX)));
    case PANE_LEN:
        return QStringLiteral("Dateilänge in Byte (%1)").arg(BaseName(OptionSet(PROFILE_HEX_LEN)));
    case PANE_MARKS:
        return QStringLiteral("Anzahl der Markierungen");
    }
    return QString();
}

bool CMyStatusBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only key presses, clicks and wheel turns in a widget of this window end the note; events of
    // other windows leave it running.
    if (!m_strNote.isEmpty() &&
        (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::Wheel) &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window())
        EndNote();
    if (type == QEvent::ToolTip && watched == m_pSelection) {
        QToolTip::showText(
            static_cast<QHelpEvent*>(event)->globalPos(),
            QStringLiteral("Anfang (%1) und Länge (%2) der Auswahl")
                .arg(BaseName(OptionSet(PROFILE_ADR_HEX)), BaseName(OptionSet(PROFILE_HEX_LEN))),
            m_pSelection);
        // Returning true keeps the default tooltip handling from showing anything else for the
        // field.
        return true;
    }
    if (type == QEvent::ToolTip) {
        for (size_t i = 0; i < m_apPanes.size(); ++i) {
            if (watched != m_apPanes[i])
                continue;
            const auto* help = static_cast<QHelpEvent*>(event);
            // Pane label i is pane i + 1, and its tooltip names the base that the option sets at
            // this moment.
            QToolTip::showText(help->globalPos(), PaneToolTip(static_cast<Pane>(i + 1)),
                               m_apPanes[i]);
            return true;
        }
    }
    return QStatusBar::eventFilter(watched, event);
}
