/*
 * Derives the horizontal and vertical base units from font metrics and converts template units to
 * pixels with them. The horizontal unit can be widened so that given captions fit their controls.
 */
#include "ui/CDialogUnits.h"

#include <QString>

#include <algorithm>

namespace {

// The average width is taken over the Latin letters, rounded to the nearest pixel.
int AverageWidth(const QFontMetrics& metrics) {
    const int sampleWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters divided by 26 give twice the average width; adding 1 and halving rounds it.
    // For example, 390 px gives 15, then 8, for a true average of 7.5.
    return std::max(1, (sampleWidth / 26 + 1) / 2);
}

} // namespace

CDialogUnits::CDialogUnits(const QFont& font) : CDialogUnits(QFontMetrics(font)) {}

CDialogUnits::CDialogUnits(const QFontMetrics& metrics)
    : CDialogUnits(AverageWidth(metrics), metrics.height()) {}

CDialogUnits::CDialogUnits(const QFontMetrics& metrics, std::initializer_list<Caption> captions)
    : CDialogUnits(metrics) {
    for (const Caption& c : captions) {
        const int needed = metrics.horizontalAdvance(QString::fromUtf8(c.text)) + c.extra;
        // Grows the base until X(width) reaches the needed pixels: 106 px in 50 units asks for
        // 4*106/50 = 8.48.
        m_dBaseX = std::max(m_dBaseX, 4.0 * needed / c.width);
    }
}

CDialogUnits::CDialogUnits(double dBaseX, int nBaseY)
    : m_dBaseX(std::max(1.0, dBaseX)), m_nBaseY(std::max(1, nBaseY)) {}

int CDialogUnits::X(int units) const {
    return static_cast<int>(units * m_dBaseX / 4 + 0.5);
}

int CDialogUnits::XDown(int units) const {
    return static_cast<int>(units * m_dBaseX / 4);
}

int CDialogUnits::Y(int units) const {
    // Rounds to the nearest pixel with integers: a height of 16 makes Y(5) = (80 + 4) / 8 = 10.
    return (units * m_nBaseY + 4) / 8;
}

QRect CDialogUnits::Rect(int x, int y, int cx, int cy) const {
    return {X(x), Y(y), X(cx), Y(cy)};
}

QRect CDialogUnits::EdgeRect(int x, int y, int cx, int cy) const {
    // With a base of 6, Rect(1,..,1,..) ends at pixel 4 while a neighbour at unit 2 starts at 3.
    // Here the width is X(2) - X(1) = 1, so the two meet.
    return {X(x), Y(y), X(x + cx) - X(x), Y(y + cy) - Y(y)};
}

QSize CDialogUnits::Size(int cx, int cy) const {
    return {X(cx), Y(cy)};
}
