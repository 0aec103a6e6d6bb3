#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QSize>

#include <initializer_list>

// Converts dialog-template coordinates into pixels with the base units of the dialog's font:
// one horizontal unit is a quarter of the average character width, one vertical unit an
// eighth of the character height. Layouts drawn in these units keep their proportions with
// any font.
class CDialogUnits {
public:
    // A caption of a template and the width its control has for it, in dialog units; `extra`
    // is the room the control's frame or indicator takes beside the text, in pixels.
    struct Caption {
        const char* text;
        int width;
        int extra;
    };

    explicit CDialogUnits(const QFont& font);
    explicit CDialogUnits(const QFontMetrics& metrics);
    // For a template drawn for a narrower font than ours: where a caption would not fit its
    // control, the horizontal unit grows until every caption fits, which keeps the
    // arrangement.
    CDialogUnits(const QFontMetrics& metrics, std::initializer_list<Caption> captions);
    // The base units themselves: the average character width and the character height.
    CDialogUnits(double dBaseX, int nBaseY);

    // Rounded to the nearest pixel.
    [[nodiscard]] int X(int units) const;
    [[nodiscard]] int Y(int units) const;
    // Rounded down: the position bar's widths and gaps.
    [[nodiscard]] int XDown(int units) const;
    // Each of the four values converted on its own.
    [[nodiscard]] QRect Rect(int x, int y, int cx, int cy) const;
    // The four edges converted, so that controls that meet in the template meet on the screen
    // too.
    [[nodiscard]] QRect EdgeRect(int x, int y, int cx, int cy) const;
    [[nodiscard]] QSize Size(int cx, int cy) const;

private:
    double m_dBaseX;
    int m_nBaseY;
};
