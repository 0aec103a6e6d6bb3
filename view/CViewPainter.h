#pragma once

#include "view/CFieldRef.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QPointF>
#include <QRawFont>
#include <QRect>

#include <array>
#include <cstdint>
#include <string>

class CEditField;
class CViewPanes;
class QPainter;

// Paints the view's fields. The plain look draws no frame around a field: the page lies on the
// base colour, a light rule stands after every eighth byte and between the panes, and only
// cells with a state (changed, differing, marked, chosen) get a background, copied from a
// cached tile; the "Flach" option outlines every field with a thin line instead. All text goes
// out as runs of glyphs. The character pane shows each byte's state in the hex pane's colours,
// a mark on a byte of another colour shows as a frame, and the caret's byte is framed in the
// pane without the focus. Also answers where text, caret and characters stand, which the
// widget needs for the mouse and the input method.
class CViewPainter {
public:
    explicit CViewPainter(const CViewPanes& panes);

    [[nodiscard]] const QFont& Font() const { return m_font; }

    // The page within clip; the focused field with its caret or selection when the widget
    // has the focus.
    void Paint(QPainter& painter, const QRect& clip, const QPalette& pal, bool bFocus,
               bool bCaretOn);

    [[nodiscard]] QRect FieldRect(CFieldRef ref) const;
    // The background a field is painted with: light red for a changed byte, amber for one
    // that differs from a compared file, light green for a marked one (in this order of
    // precedence), mixed with the highlight when chosen; the base colour else, grey for
    // disabled and read-only fields in the outlined look.
    [[nodiscard]] QColor FieldBackground(CFieldRef ref, const QPalette& pal) const;
    // The background of the character that stands for page byte `index`: that of its cell.
    [[nodiscard]] QColor CharBackground(int index, const QPalette& pal) const;
    // A marked byte whose background shows another state: its mark is drawn as a frame.
    [[nodiscard]] bool HasMarkFrame(int index) const;
    // The frame around the caret's byte in the pane that does not have the focus: its
    // character for a hex cell, its cell for a character field. Empty without a caret.
    [[nodiscard]] QRect CaretTwinRect() const;
    [[nodiscard]] QRect CaretRect() const;
    // The character position in a field nearest to x.
    [[nodiscard]] int ColumnAt(CFieldRef ref, int x) const;
    // The character of a field under x; -1 beside its text.
    [[nodiscard]] int CharAt(CFieldRef ref, int x) const;
    // Where a click at x puts the caret: before the character clicked, so that typing
    // overwrites it; in a hex cell before one of its two digits, whichever half was hit.
    [[nodiscard]] int CaretColumnAt(CFieldRef ref, int x) const;
    // The file position of the byte at a point: a hex cell's, or a character's in a character
    // field; -1 elsewhere, and over disabled fields.
    [[nodiscard]] int64_t FilePosAt(int x, int y) const;

private:
    // The field's border (none in the plain look), and the border with the margin before the
    // text.
    [[nodiscard]] int Border() const;
    [[nodiscard]] bool IsOutlined() const;
    [[nodiscard]] int TextInset() const;
    [[nodiscard]] int TextLeft(const QRect& rect) const;
    [[nodiscard]] int TextTop(const QRect& rect) const;
    // How far the focused field's text is shifted left so that its caret stays visible.
    [[nodiscard]] int ScrollOffset(CFieldRef ref) const;
    [[nodiscard]] int AdvanceTo(const CEditField& field, int pos) const;
    [[nodiscard]] int BackgroundOf(CFieldRef ref) const;
    struct SGlyphs {
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    // The glyphs of a field's text from x on: those of chosen bytes into `chosen`, the rest
    // into `plain`.
    void AddFieldGlyphs(CFieldRef ref, qreal x, qreal baseline, SGlyphs& plain,
                        SGlyphs& chosen) const;
    [[nodiscard]] QColor BackgroundColour(int bg, const QPalette& pal) const;
    // The look of a field without its text, per kind and background, made again when the
    // widths, the look or the palette change.
    void EnsureTiles(const QPalette& pal);
    void AddGlyphs(const std::u32string& text, qreal x, qreal baseline, SGlyphs& out) const;
    void DrawGlyphs(QPainter& painter, const SGlyphs& run) const;
    void PaintFocus(QPainter& painter, const QPalette& pal, bool bCaretOn);
    // The backgrounds and mark frames of line k's characters, behind the text starting at x0.
    void PaintCharStates(QPainter& painter, const QPalette& pal, int k, int x0, int top) const;
    // The box of character `col` of line k's character field (unscrolled).
    [[nodiscard]] QRect CharBox(int k, int col) const;
    void PaintMarkFrame(QPainter& painter, const QRect& rect) const;
    // The light rules of the plain look over lines first to last.
    void PaintRules(QPainter& painter, const QPalette& pal, int first, int last) const;
    void PaintCaretTwin(QPainter& painter, const QPalette& pal) const;

    const CViewPanes& m_panes;
    QFont m_font;
    int m_nAscent = 0;
    qreal m_dAdvance = 0;
    QRawFont m_rawFont;
    std::array<quint32, 256> m_glyphs{};

    static constexpr int BG_BASE = 0;
    static constexpr int BG_GREY = 1;
    static constexpr int BG_CHANGED = 2;
    static constexpr int BG_MARKED = 3;
    static constexpr int BG_DIFFERENT = 4;
    // Chosen bytes: the palette's highlight, mixed with the colour of a changed, a marked or
    // a differing byte so that these stay recognisable.
    static constexpr int BG_SELECTED = 5;
    static constexpr int BG_SELECTED_CHANGED = 6;
    static constexpr int BG_SELECTED_MARKED = 7;
    static constexpr int BG_SELECTED_DIFFERENT = 8;
    static constexpr int BG_COUNT = 9;
    static constexpr int TILE_ADR = 0;
    static constexpr int TILE_HEX = 1;
    static constexpr int TILE_ASC = 2;
    static constexpr int TILE_KINDS = 3;
    struct TileKey {
        int adrWidth = 0;
        int cellWidth = 0;
        int ascWidth = 0;
        int lineHeight = 0;
        bool outlined = false;
        qint64 palette = 0;
        bool operator==(const TileKey&) const = default;
    };
    TileKey m_tileKey;
    std::array<QImage, TILE_KINDS * BG_COUNT> m_tiles;
};
