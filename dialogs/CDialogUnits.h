#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

// Converts dialog-template coordinates into pixels with the base units of the dialog's font:
// one horizontal unit is a quarter of the average character width, one vertical unit an
// eighth of the character height. Layouts drawn in these units keep their proportions with
// any font.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);

    [[nodiscard]] int X(int units) const;
    [[nodiscard]] int Y(int units) const;
    [[nodiscard]] QRect Rect(int x, int y, int cx, int cy) const;
    [[nodiscard]] QSize Size(int cx, int cy) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};
