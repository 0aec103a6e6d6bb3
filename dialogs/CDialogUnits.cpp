/*
 * Measures a font once and converts dialog units to pixels, rounded to the nearest pixel.
 */
#include "dialogs/CDialogUnits.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>

namespace {

// The average width is taken over the Latin letters, rounded to the nearest pixel.
const QString AVERAGE_SAMPLE =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

int Scale(int units, int base, int divisor) {
    // Adding half the divisor rounds: 10 units at base 7 over 4 give (70 + 2) / 4 = 18.
    return (units * base + divisor / 2) / divisor;
}

} // namespace

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int sampleWidth = metrics.horizontalAdvance(AVERAGE_SAMPLE);
    // Width / 26 is twice the average of the 52 letters; adding 1 and halving rounds it, so 338
    // pixels give 13, then 7.
    m_nBaseX = std::max(1, (sampleWidth / 26 + 1) / 2);
    m_nBaseY = std::max(1, metrics.height());
}

int CDialogUnits::X(int units) const {
    return Scale(units, m_nBaseX, 4);
}

int CDialogUnits::Y(int units) const {
    return Scale(units, m_nBaseY, 8);
}

QRect CDialogUnits::Rect(int x, int y, int cx, int cy) const {
    return {X(x), Y(y), X(cx), Y(cy)};
}

QSize CDialogUnits::Size(int cx, int cy) const {
    return {X(cx), Y(cy)};
}
