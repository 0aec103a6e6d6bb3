/*
 * Draws a page of fields from the panes' state with Qt. Paint fills the clip and copies cached
 * background tiles for frames and coloured cells. It then gathers the text of every visible field
 * as positioned glyph indices into a few runs, each drawn with one pen. Glyph indices come from a
 * 256-entry table built in the constructor, one per byte value, and every x offset is a multiple
 * of the single advance m_dAdvance, so columns and pixels convert by one multiplication. The hit
 * tests (ColumnAt, CharAt, CaretColumnAt, FilePosAt) run that arithmetic backwards, including the
 * focused field's scroll offset. EnsureTiles rebuilds the tiles only when the layout widths, the
 * look or the palette change.
 */
#include "view/CViewPainter.h"

#include "text/CCharset1252.h"
#include "view/CViewPanes.h"
#include "view/FieldQRect.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int FONT_PIXEL_SIZE = 13;
// Between a field's border and its text.
constexpr int TEXT_MARGIN = 2;
constexpr int BORDER_OUTLINED = 1;
const QColor COLOUR_CHANGED(255, 128, 128);
const QColor COLOUR_MARKED(128, 255, 128);
const QColor COLOUR_DIFFERENT(255, 200, 80);
// The mark of a byte that shows the colour of another state: green enough to tell from both.
const QColor COLOUR_MARK_FRAME(0, 150, 0);
// A rule after every this many bytes of a line.
constexpr int RULE_EVERY = 8;
// How much of the text colour the rules and the addresses take over the base.
constexpr int RULE_TEXT_PERCENT = 15;
constexpr int ADDRESS_TEXT_PERCENT = 60;

// Blends each channel, rounding down: 60% of black text over a white base gives (255*40+0*60)/100
// = 102 per channel. The result is opaque.
QColor Mix(const QColor& base, const QColor& other, int percentOfOther) {
    const auto mix = [percentOfOther](int a, int b) {
        return (a * (100 - percentOfOther) + b * percentOfOther) / 100;
    };
    return {mix(base.red(), other.red()), mix(base.green(), other.green()),
            mix(base.blue(), other.blue())};
}

} // namespace

CViewPainter::CViewPainter(const CViewPanes& panes) : m_panes(panes) {
    m_font = QFont(QStringLiteral("DejaVu Sans Mono"));
    m_font.setStyleHint(QFont::Monospace);
    m_font.setFixedPitch(true);
    m_font.setPixelSize(FONT_PIXEL_SIZE);
    // The ascent places the baseline. The advance of '0' serves for every character, which is why
    // the font is asked to be monospace.
    m_nAscent = QFontMetrics(m_font).ascent();
    m_dAdvance = QFontMetricsF(m_font).horizontalAdvance(QLatin1Char('0'));
    // The glyph of every byte as the character pane draws it, looked up once.
    m_rawFont = QRawFont::fromFont(m_font);
    // One character per byte value in byte order, so the index returned at position b is the glyph
    // of byte b.
    QString all;
    for (int b = 0; b < 256; ++b) {
        const char32_t glyph =
            CCharset1252::ToGlyph(CCharset1252::ToUnicode(static_cast<unsigned char>(b)));
        all += QChar(static_cast<char16_t>(glyph));
    }
    const QList<quint32> indexes = m_rawFont.glyphIndexesForString(all);
    // Bytes beyond what glyphIndexesForString returned get glyph 0.
    for (size_t b = 0; b < m_glyphs.size(); ++b)
        m_glyphs[b] =
            static_cast<qsizetype>(b) < indexes.size() ? indexes[static_cast<qsizetype>(b)] : 0;
}

QRect CViewPainter::FieldRect(CFieldRef ref) const {
    return ToQRect(m_panes.Layout().FieldRect(ref));
}

bool CViewPainter::IsOutlined() const {
    return m_panes.IsFlat();
}

int CViewPainter::Border() const {
    return IsOutlined() ? BORDER_OUTLINED : 0;
}

int CViewPainter::TextInset() const {
    return Border() + TEXT_MARGIN;
}

int CViewPainter::TextLeft(const QRect& rect) const {
    return rect.left() + TextInset();
}

int CViewPainter::TextTop(const QRect& rect) const {
    // Centres the character height in the field; an odd leftover pixel goes below.
    return rect.top() + (rect.height() - m_panes.Layout().GetCharHeight()) / 2;
}

int CViewPainter::AdvanceTo(const CEditField& field, int pos) const {
    // Positions beyond the text clamp to its end, so a caret after the last character measures the
    // whole text.
    const int n = std::clamp(pos, 0, static_cast<int>(field.GetWindowText().size()));
    return static_cast<int>(std::lround(n * m_dAdvance));
}

int CViewPainter::ScrollOffset(CFieldRef ref) const {
    const CEditField* field = m_panes.Field(ref);
    // Only the focused field scrolls; every other field shows its text from the start.
    if (field == nullptr || ref != m_panes.GetFocus())
        return 0;
    const QRect rect = FieldRect(ref);
    const int room = rect.width() - 2 * TextInset();
    // Shifts just enough to keep the caret's x inside the room. With 20 pixels of room, an 8-pixel
    // advance and the caret at 3, the shift is 24-20+1 = 5; there is no shift while the caret
    // fits.
    return std::max(0, AdvanceTo(*field, field->GetCaret()) - room + 1);
}

int CViewPainter::ColumnAt(CFieldRef ref, int x) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr || m_dAdvance <= 0)
        return 0;
    // x relative to the text's first character, undoing the scroll the field is drawn with.
    const int rel = x - (TextLeft(FieldRect(ref)) - ScrollOffset(ref));
    // Rounding picks the nearer boundary between characters: with an 8-pixel advance, rel 11 gives
    // 1 and rel 13 gives 2.
    const auto col = static_cast<int>(std::lround(rel / m_dAdvance));
    return std::clamp(col, 0, static_cast<int>(field->GetWindowText().size()));
}

int CViewPainter::CharAt(CFieldRef ref, int x) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr || m_dAdvance <= 0)
        return -1;
    const int rel = x - (TextLeft(FieldRect(ref)) - ScrollOffset(ref));
    // Floor picks the character the point lies on; a rel left of the text or past its last
    // character gives -1.
    const auto col = static_cast<int>(std::floor(rel / m_dAdvance));
    return rel >= 0 && col < static_cast<int>(field->GetWindowText().size()) ? col : -1;
}

int CViewPainter::CaretColumnAt(CFieldRef ref, int x) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr || m_dAdvance <= 0)
        return 0;
    const int rel = x - (TextLeft(FieldRect(ref)) - ScrollOffset(ref));
    // A hex cell's caret stops before its last digit, at HEX_LIMIT - 1; other fields may put it
    // after their last character.
    const int last = ref.kind == CFieldRef::Kind::Hex
                         ? static_cast<int>(CEditHex::HEX_LIMIT) - 1
                         : static_cast<int>(field->GetWindowText().size());
    // std::max keeps the upper bound at 0 for a field with no text.
    return std::clamp(static_cast<int>(std::floor(rel / m_dAdvance)), 0, std::max(0, last));
}

int64_t CViewPainter::FilePosAt(int x, int y) const {
    const CFieldRef ref = m_panes.Layout().FieldAt(x, y);
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr || !field->IsWindowEnabled())
        return -1;
    // A hex cell knows its own file position; an address field gets -1 through col.
    if (ref.kind == CFieldRef::Kind::Hex)
        return m_panes.CellFilePos(static_cast<const CEditHex&>(*field));
    const int col = ref.kind == CFieldRef::Kind::Asc ? CharAt(ref, x) : -1;
    return col < 0 ? -1 : m_panes.GetFilePos(col, ref.index);
}

QRect CViewPainter::CaretRect() const {
    const CFieldRef ref = m_panes.GetFocus();
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr)
        return {};
    const QRect rect = FieldRect(ref);
    const int x = TextLeft(rect) - ScrollOffset(ref) + AdvanceTo(*field, field->GetCaret());
    // Three pixels wide, centred on the caret's x, as tall as a character.
    return {x - 1, TextTop(rect), 3, m_panes.Layout().GetCharHeight()};
}

int CViewPainter::BackgroundOf(CFieldRef ref) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr)
        return BG_GREY;
    if (ref.kind == CFieldRef::Kind::Hex) {
        const auto& cell = static_cast<const CEditHex&>(*field);
        // A disabled cell never shows as chosen.
        const bool selected = cell.IsWindowEnabled() && m_panes.IsSelected(ref.index);
        if (cell.IsChanged())
            return selected ? BG_SELECTED_CHANGED : BG_CHANGED;
        if (cell.IsDifferent())
            return selected ? BG_SELECTED_DIFFERENT : BG_DIFFERENT;
        if (cell.IsMarked())
            return selected ? BG_SELECTED_MARKED : BG_MARKED;
        if (selected)
            return BG_SELECTED;
    }
    // Address fields, character fields and cells without a state all end here.
    return field->IsWindowEnabled() && !field->IsReadOnly() ? BG_BASE : BG_GREY;
}

QColor CViewPainter::BackgroundColour(int bg, const QPalette& pal) const {
    const auto mixed = [&pal](const QColor& other) {
        // The chosen states are half highlight, half the state's own colour.
        return Mix(pal.color(QPalette::Highlight), other, 50);
    };
    switch (bg) {
    case BG_CHANGED:
        return COLOUR_CHANGED;
    case BG_MARKED:
        return COLOUR_MARKED;
    case BG_DIFFERENT:
        return COLOUR_DIFFERENT;
    case BG_SELECTED:
        return pal.color(QPalette::Highlight);
    case BG_SELECTED_CHANGED:
        return mixed(COLOUR_CHANGED);
    case BG_SELECTED_MARKED:
        return mixed(COLOUR_MARKED);
    case BG_SELECTED_DIFFERENT:
        return mixed(COLOUR_DIFFERENT);
    case BG_BASE:
        return pal.color(QPalette::Base);
    default:
        // The plain look lays the whole page on the base colour.
        return pal.color(IsOutlined() ? QPalette::Window : QPalette::Base);
    }
}

QColor CViewPainter::FieldBackground(CFieldRef ref, const QPalette& pal) const {
    return BackgroundColour(BackgroundOf(ref), pal);
}

QColor CViewPainter::CharBackground(int index, const QPalette& pal) const {
    return BackgroundColour(BackgroundOf({CFieldRef::Kind::Hex, index}), pal);
}

bool CViewPainter::HasMarkFrame(int index) const {
    // Any index outside the hex cells has no frame.
    if (index < 0 || static_cast<size_t>(index) >= m_panes.Hex().size())
        return false;
    const CEditHex& cell = m_panes.Hex()[static_cast<size_t>(index)];
    return cell.IsMarked() && (cell.IsChanged() || cell.IsDifferent());
}

void CViewPainter::EnsureTiles(const QPalette& pal) {
    const CViewLayout& layout = m_panes.Layout();
    const TileKey key{layout.GetAdrWidth(),   layout.GetCellWidth(), layout.GetAscWidth(),
                      layout.GetLineHeight(), IsOutlined(),          pal.cacheKey()};
    // A change in any width, the line height, the look or the palette's cache key forces a
    // rebuild. So does a null first tile, as on the first call.
    if (key == m_tileKey && !m_tiles[0].isNull())
        return;
    m_tileKey = key;
    const int widths[TILE_KINDS] = {key.adrWidth, key.cellWidth, key.ascWidth};
    for (int kind = 0; kind < TILE_KINDS; ++kind) {
        for (int bg = 0; bg < BG_COUNT; ++bg) {
            // Tiles are stored kind by kind at kind*BG_COUNT + bg: the changed hex cell's tile
            // sits at 1*9+2 = 11.
            QImage& tile = m_tiles[static_cast<size_t>(kind * BG_COUNT + bg)];
            if (widths[kind] <= 0 || key.lineHeight <= 0) {
                // A zero width or height leaves a null image for that kind.
                tile = QImage();
                continue;
            }
            // Opaque, so that drawing a tile is a plain copy.
            tile = QImage(widths[kind], key.lineHeight, QImage::Format_RGB32);
            tile.fill(BackgroundColour(bg, pal));
            if (key.outlined) {
                QPainter painter(&tile);
                painter.setPen(pal.color(QPalette::Shadow));
                // Width and height minus one make the one-pixel pen cover exactly the outermost
                // pixels.
                painter.drawRect(0, 0, tile.width() - 1, tile.height() - 1);
            }
        }
    }
}

void CViewPainter::AddGlyphs(const std::u32string& text, qreal x, qreal baseline,
                             SGlyphs& out) const {
    for (const char32_t c : text) {
        const int b = CCharset1252::FromUnicode(c);
        // A character with no byte (NO_BYTE) draws glyph 0.
        out.glyphs.append(b == CCharset1252::NO_BYTE ? 0 : m_glyphs[static_cast<size_t>(b)]);
        out.positions.append(QPointF(x, baseline));
        // Each character takes one advance, matching AdvanceTo and the hit tests.
        x += m_dAdvance;
    }
}

void CViewPainter::AddFieldGlyphs(CFieldRef ref, qreal x, qreal baseline, SGlyphs& plain,
                                  SGlyphs& chosen) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr)
        return;
    const std::u32string& text = field->GetWindowText();
    if (ref.kind == CFieldRef::Kind::Hex) {
        // A hex cell goes into one run whole: chosen when its background is BG_SELECTED or above,
        // as all four chosen states are.
        AddGlyphs(text, x, baseline, BackgroundOf(ref) >= BG_SELECTED ? chosen : plain);
        return;
    }
    int from = 0;
    int to = 0;
    // Only character fields have chosen columns; an address field keeps from = to = 0 and goes
    // wholly into plain.
    if (ref.kind == CFieldRef::Kind::Asc)
        m_panes.SelectedColumns(ref.index, from, to);
    // Columns past the end of the text are dropped; an empty or reversed range puts everything
    // into plain.
    to = std::min(to, static_cast<int>(text.size()));
    if (from >= to) {
        AddGlyphs(text, x, baseline, plain);
        return;
    }
    const qreal left = x + from * m_dAdvance;
    // Three pieces, each at its own offset: before, the chosen columns, after. With from 2 and to
    // 5, the middle piece starts two advances in and holds three characters.
    AddGlyphs(text.substr(0, static_cast<size_t>(from)), x, baseline, plain);
    AddGlyphs(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), left,
              baseline, chosen);
    AddGlyphs(text.substr(static_cast<size_t>(to)), x + to * m_dAdvance, baseline, plain);
}

void CViewPainter::DrawGlyphs(QPainter& painter, const SGlyphs& run) const {
    if (run.glyphs.isEmpty())
        return;
    QGlyphRun glyphRun;
    glyphRun.setRawFont(m_rawFont);
    glyphRun.setGlyphIndexes(run.glyphs);
    glyphRun.setPositions(run.positions);
    // The positions are absolute, so the run is drawn at the origin.
    painter.drawGlyphRun(QPointF(0, 0), glyphRun);
}

void CViewPainter::Paint(QPainter& painter, const QRect& clip, const QPalette& pal, bool bFocus,
                         bool bCaretOn) {
    const bool outlined = IsOutlined();
    // The page colour goes under everything; the plain look then skips the cells that would only
    // repeat it.
    painter.fillRect(clip, pal.color(outlined ? QPalette::Window : QPalette::Base));
    const CViewLayout& layout = m_panes.Layout();
    // Without hex cells there is nothing to draw beyond the page colour.
    if (m_panes.Hex().empty())
        return;
    const int pitch = layout.GetLineHeight() + CViewLayout::GAP_LINE;
    const int first = std::max(0, (clip.top() - CViewLayout::MARGIN_TOP) / pitch);
    const int last =
        std::min(layout.GetLines() - 1, (clip.bottom() - CViewLayout::MARGIN_TOP) / pitch);
    if (first > last)
        return;
    // Placed after the line check, so an empty clip builds no tiles.
    EnsureTiles(pal);
    const int bytesPerLine = layout.GetBytesPerLine();
    const auto tile = [this](int kind, int bg) -> const QImage& {
        return m_tiles[static_cast<size_t>(kind * BG_COUNT + bg)];
    };
    // A field is a copy of its tile where it has a frame or a colour of its own; then all
    // text goes out as one run of glyphs, the addresses and the chosen bytes as runs of their
    // own colours.
    if (!outlined)
        PaintRules(painter, pal, first, last);
    for (int k = first; k <= last; ++k) {
        if (outlined) {
            const CFieldRect adr = layout.AdrRect(k);
            painter.drawImage(adr.left, adr.top, tile(TILE_ADR, BG_GREY));
        }
        for (int i = k * bytesPerLine; i < (k + 1) * bytesPerLine; ++i) {
            const int bg = BackgroundOf({CFieldRef::Kind::Hex, i});
            // In the plain look, a cell whose background is only base or grey is left to the page
            // fill.
            if (!outlined && (bg == BG_BASE || bg == BG_GREY))
                continue;
            const CFieldRect cell = layout.HexRect(i);
            painter.drawImage(cell.left, cell.top, tile(TILE_HEX, bg));
            if (HasMarkFrame(i))
                PaintMarkFrame(painter, ToQRect(cell));
        }
        const CFieldRect asc = layout.AscRect(k);
        if (outlined)
            painter.drawImage(asc.left, asc.top,
                              tile(TILE_ASC, BackgroundOf({CFieldRef::Kind::Asc, k})));
        const QRect ascRect = ToQRect(asc);
        PaintCharStates(painter, pal, k, TextLeft(ascRect), TextTop(ascRect));
    }

    // Offset from a line's top to its baseline: the centred character box plus the ascent.
    const int textDy = (layout.GetLineHeight() - layout.GetCharHeight()) / 2 + m_nAscent;
    const int textDx = TextInset();
    const qreal ascRoom = layout.GetAscWidth() - 2 * textDx;
    SGlyphs plain;
    SGlyphs chosen;
    SGlyphs addresses;
    // A capacity guess per line for the plain run, to spare it from growing; the other runs are
    // not reserved.
    const auto perLine = static_cast<qsizetype>(3 * bytesPerLine + 20);
    plain.glyphs.reserve(perLine * (last - first + 1));
    plain.positions.reserve(perLine * (last - first + 1));
    std::vector<int> overflowing;
    for (int k = first; k <= last; ++k) {
        const int baseline = CViewLayout::MARGIN_TOP + k * pitch + textDy;
        AddFieldGlyphs({CFieldRef::Kind::Adr, k}, CViewLayout::MARGIN_LEFT + textDx, baseline,
                       outlined ? plain : addresses, chosen);
        for (int i = k * bytesPerLine; i < (k + 1) * bytesPerLine; ++i)
            AddFieldGlyphs({CFieldRef::Kind::Hex, i}, layout.HexRect(i).left + textDx, baseline,
                           plain, chosen);
        const std::u32string& chars = m_panes.Asc()[static_cast<size_t>(k)].GetWindowText();
        // A character field whose text is wider than its room is left for a clipped pass below, so
        // the shared runs need no clip.
        if (static_cast<qreal>(chars.size()) * m_dAdvance > ascRoom)
            overflowing.push_back(k);
        else
            AddFieldGlyphs({CFieldRef::Kind::Asc, k}, layout.AscRect(k).left + textDx, baseline,
                           plain, chosen);
    }
    // One pen per run: text, the blended address colour, then highlighted text.
    painter.setPen(pal.color(QPalette::Text));
    DrawGlyphs(painter, plain);
    painter.setPen(Mix(pal.color(QPalette::Base), pal.color(QPalette::Text), ADDRESS_TEXT_PERCENT));
    DrawGlyphs(painter, addresses);
    painter.setPen(pal.color(QPalette::HighlightedText));
    DrawGlyphs(painter, chosen);
    // A character field narrower than its text shows what fits, as an edit field would.
    for (const int k : overflowing) {
        const QRect rect = ToQRect(layout.AscRect(k));
        painter.save();
        // textDx - TEXT_MARGIN is the border, so the clip is the field less its border on the left
        // and right.
        painter.setClipRect(rect.adjusted(textDx - TEXT_MARGIN, 0, TEXT_MARGIN - textDx, 0),
                            Qt::IntersectClip);
        SGlyphs linePlain;
        SGlyphs lineChosen;
        AddFieldGlyphs({CFieldRef::Kind::Asc, k}, rect.left() + textDx,
                       CViewLayout::MARGIN_TOP + k * pitch + textDy, linePlain, lineChosen);
        painter.setPen(pal.color(QPalette::Text));
        DrawGlyphs(painter, linePlain);
        painter.setPen(pal.color(QPalette::HighlightedText));
        DrawGlyphs(painter, lineChosen);
        painter.restore();
    }
    if (bFocus) {
        // Drawn last, over the page: the focused field again, then the frame of its twin.
        PaintFocus(painter, pal, bCaretOn);
        PaintCaretTwin(painter, pal);
    }
}

void CViewPainter::PaintRules(QPainter& painter, const QPalette& pal, int first, int last) const {
    const CViewLayout& layout = m_panes.Layout();
    const int bytesPerLine = layout.GetBytesPerLine();
    const int top = layout.LineRect(first).top;
    // The rules run from the first line's top to the last line's bottom pixel.
    const int bottom = layout.LineRect(last).bottom - 1;
    painter.setPen(Mix(pal.color(QPalette::Base), pal.color(QPalette::Text), RULE_TEXT_PERCENT));
    // In the gap before every eighth cell, and in the middle of the gaps between the panes.
    for (int col = RULE_EVERY; col < bytesPerLine; col += RULE_EVERY) {
        // One pixel left of the cell lies in the one-pixel GAP_CELL before it. With 20 bytes per
        // line, the rules stand before cells 8 and 16.
        const int x = layout.HexRect(col).left - 1;
        painter.drawLine(x, top, x, bottom);
    }
    const int afterAdr = layout.AdrRect(0).right + CViewLayout::GAP_ADR_HEX / 2;
    const int beforeAsc = layout.AscRect(0).left - CViewLayout::GAP_HEX_ASC / 2;
    painter.drawLine(afterAdr, top, afterAdr, bottom);
    painter.drawLine(beforeAsc, top, beforeAsc, bottom);
}

void CViewPainter::PaintMarkFrame(QPainter& painter, const QRect& rect) const {
    painter.save();
    painter.setPen(QPen(COLOUR_MARK_FRAME, 2));
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel pen is centred on the path, so an inset of one keeps the stroke inside rect.
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
    painter.restore();
}

QRect CViewPainter::CharBox(int k, int col) const {
    const QRect rect = FieldRect({CFieldRef::Kind::Asc, k});
    // Each edge is rounded on its own, so neighbouring boxes meet without a gap or an overlap.
    const int left = TextLeft(rect) + static_cast<int>(std::lround(col * m_dAdvance));
    const int right = TextLeft(rect) + static_cast<int>(std::lround((col + 1) * m_dAdvance));
    return {left, TextTop(rect), right - left, m_panes.Layout().GetCharHeight()};
}

void CViewPainter::PaintFocus(QPainter& painter, const QPalette& pal, bool bCaretOn) {
    const CFieldRef ref = m_panes.GetFocus();
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr)
        return;
    const QRect rect = FieldRect(ref);
    const int border = Border();
    // Inside the border; the clip keeps scrolled text from spilling out of the field.
    const QRect inner = rect.adjusted(border, border, -border, -border);
    const int x0 = TextLeft(rect) - ScrollOffset(ref);
    const int top = TextTop(rect);
    const int charHeight = m_panes.Layout().GetCharHeight();
    painter.save();
    painter.setClipRect(inner, Qt::IntersectClip);
    // The focused field is drawn again: its text may be scrolled to keep the caret in view.
    painter.fillRect(inner, FieldBackground(ref, pal));
    if (ref.kind == CFieldRef::Kind::Asc)
        PaintCharStates(painter, pal, ref.index, x0, top);
    else if (ref.kind == CFieldRef::Kind::Hex && HasMarkFrame(ref.index))
        PaintMarkFrame(painter, rect);
    SGlyphs plain;
    SGlyphs chosen;
    AddFieldGlyphs(ref, x0, top + m_nAscent, plain, chosen);
    // Addresses keep their blended colour in the plain look, as in Paint.
    painter.setPen(
        ref.kind == CFieldRef::Kind::Adr && !IsOutlined()
            ? Mix(pal.color(QPalette::Base), pal.color(QPalette::Text), ADDRESS_TEXT_PERCENT)
            : pal.color(QPalette::Text));
    DrawGlyphs(painter, plain);
    painter.setPen(pal.color(QPalette::HighlightedText));
    DrawGlyphs(painter, chosen);
    int start = 0;
    int end = 0;
    field->GetSel(start, end);
    // A selection is filled with the highlight, and its characters are drawn again in highlighted
    // text, sliced from a fresh run of the whole text. Without a selection, the caret is a
    // one-pixel line, drawn only while bCaretOn is set.
    if (start != end) {
        const int left = x0 + AdvanceTo(*field, start);
        const int right = x0 + AdvanceTo(*field, end);
        painter.fillRect(QRect(left, top, right - left, charHeight),
                         pal.color(QPalette::Highlight));
        SGlyphs all;
        AddGlyphs(field->GetWindowText(), x0, top + m_nAscent, all);
        painter.setPen(pal.color(QPalette::HighlightedText));
        DrawGlyphs(painter,
                   {all.glyphs.mid(start, end - start), all.positions.mid(start, end - start)});
    } else if (bCaretOn) {
        const int x = x0 + AdvanceTo(*field, field->GetCaret());
        painter.setPen(pal.color(QPalette::Text));
        painter.drawLine(x, top, x, top + charHeight - 1);
    }
    painter.restore();
}

void CViewPainter::PaintCharStates(QPainter& painter, const QPalette& pal, int k, int x0,
                                   int top) const {
    const int bytesPerLine = m_panes.Layout().GetBytesPerLine();
    const int chars =
        static_cast<int>(m_panes.Asc()[static_cast<size_t>(k)].GetWindowText().size());
    const QRect rect = FieldRect({CFieldRef::Kind::Asc, k});
    const int border = Border();
    const QRect inner = rect.adjusted(border, border, -border, -border);
    // Only as many columns as there are both characters and bytes per line.
    for (int c = 0; c < std::min(chars, bytesPerLine); ++c) {
        const int index = k * bytesPerLine + c;
        const int bg = BackgroundOf({CFieldRef::Kind::Hex, index});
        // Base and grey leave the field's own background showing.
        if (bg == BG_BASE || bg == BG_GREY)
            continue;
        const int left = x0 + static_cast<int>(std::lround(c * m_dAdvance));
        const int right = x0 + static_cast<int>(std::lround((c + 1) * m_dAdvance));
        // A character field narrower than its text shows only what fits.
        const QRect box = QRect(left, top, right - left, m_panes.Layout().GetCharHeight()) & inner;
        painter.fillRect(box, BackgroundColour(bg, pal));
        if (HasMarkFrame(index))
            PaintMarkFrame(painter, box.adjusted(-1, -1, 1, 1));
    }
}

QRect CViewPainter::CaretTwinRect() const {
    const CFieldRef ref = m_panes.GetFocus();
    const CEditField* field = m_panes.Field(ref);
    const int bytesPerLine = m_panes.Layout().GetBytesPerLine();
    if (field == nullptr || !field->IsWindowEnabled() || bytesPerLine <= 0)
        return {};
    if (ref.kind == CFieldRef::Kind::Hex) {
        const int line = ref.index / bytesPerLine;
        // A character field narrower than its text shows only what fits.
        return CharBox(line, ref.index % bytesPerLine) & FieldRect({CFieldRef::Kind::Asc, line});
    }
    if (ref.kind != CFieldRef::Kind::Asc || field->GetWindowText().empty())
        return {};
    // A caret after the last character frames the last cell: caret 5 in a 5-character text gives
    // column 4.
    const int col =
        std::min(field->GetCaret(), static_cast<int>(field->GetWindowText().size()) - 1);
    return FieldRect({CFieldRef::Kind::Hex, ref.index * bytesPerLine + col});
}

void CViewPainter::PaintCaretTwin(QPainter& painter, const QPalette& pal) const {
    const QRect twin = CaretTwinRect();
    if (twin.isEmpty())
        return;
    painter.save();
    painter.setPen(pal.color(QPalette::Text));
    painter.setBrush(Qt::NoBrush);
    // Minus one, so the one-pixel outline lies within twin.
    painter.drawRect(twin.adjusted(0, 0, -1, -1));
    painter.restore();
}
