#include "view/CViewPainter.h"

#include "text/CCharset1252.h"
#include "view/CViewPanes.h"
#include "view/FieldQRect.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int FONT_PIXEL_SIZE = 13;
// Between a field's border and its text.
constexpr int TEXT_MARGIN = 2;
constexpr int BORDER_SUNKEN = 2;
constexpr int BORDER_FLAT = 1;
const QColor COLOUR_CHANGED(255, 128, 128);
const QColor COLOUR_MARKED(128, 255, 128);
const QColor COLOUR_DIFFERENT(255, 200, 80);

} // namespace

CViewPainter::CViewPainter(const CViewPanes& panes) : m_panes(panes) {
    m_font = QFont(QStringLiteral("DejaVu Sans Mono"));
    m_font.setStyleHint(QFont::Monospace);
    m_font.setFixedPitch(true);
    m_font.setPixelSize(FONT_PIXEL_SIZE);
    m_nAscent = QFontMetrics(m_font).ascent();
    m_dAdvance = QFontMetricsF(m_font).horizontalAdvance(QLatin1Char('0'));
    // The glyph of every byte as the character pane draws it, looked up once.
    m_rawFont = QRawFont::fromFont(m_font);
    QString all;
    for (int b = 0; b < 256; ++b) {
        const char32_t glyph =
            CCharset1252::ToGlyph(CCharset1252::ToUnicode(static_cast<unsigned char>(b)));
        all += QChar(static_cast<char16_t>(glyph));
    }
    const QList<quint32> indexes = m_rawFont.glyphIndexesForString(all);
    for (size_t b = 0; b < m_glyphs.size(); ++b)
        m_glyphs[b] =
            static_cast<qsizetype>(b) < indexes.size() ? indexes[static_cast<qsizetype>(b)] : 0;
}

QRect CViewPainter::FieldRect(CFieldRef ref) const {
    return ToQRect(m_panes.Layout().FieldRect(ref));
}

int CViewPainter::Border() const {
    return m_panes.IsFlat() ? BORDER_FLAT : BORDER_SUNKEN;
}

int CViewPainter::TextInset() const {
    return Border() + TEXT_MARGIN;
}

int CViewPainter::TextLeft(const QRect& rect) const {
    return rect.left() + TextInset();
}

int CViewPainter::TextTop(const QRect& rect) const {
    return rect.top() + (rect.height() - m_panes.Layout().GetCharHeight()) / 2;
}

int CViewPainter::AdvanceTo(const CEditField& field, int pos) const {
    const int n = std::clamp(pos, 0, static_cast<int>(field.GetWindowText().size()));
    return static_cast<int>(std::lround(n * m_dAdvance));
}

int CViewPainter::ScrollOffset(CFieldRef ref) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr || ref != m_panes.GetFocus())
        return 0;
    const QRect rect = FieldRect(ref);
    const int room = rect.width() - 2 * TextInset();
    return std::max(0, AdvanceTo(*field, field->GetCaret()) - room + 1);
}

int CViewPainter::ColumnAt(CFieldRef ref, int x) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr || m_dAdvance <= 0)
        return 0;
    const int rel = x - (TextLeft(FieldRect(ref)) - ScrollOffset(ref));
    const auto col = static_cast<int>(std::lround(rel / m_dAdvance));
    return std::clamp(col, 0, static_cast<int>(field->GetWindowText().size()));
}

int CViewPainter::CharAt(CFieldRef ref, int x) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr || m_dAdvance <= 0)
        return -1;
    const int rel = x - (TextLeft(FieldRect(ref)) - ScrollOffset(ref));
    const auto col = static_cast<int>(std::floor(rel / m_dAdvance));
    return rel >= 0 && col < static_cast<int>(field->GetWindowText().size()) ? col : -1;
}

int64_t CViewPainter::FilePosAt(int x, int y) const {
    const CFieldRef ref = m_panes.Layout().FieldAt(x, y);
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr || !field->IsWindowEnabled())
        return -1;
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
    return {x - 1, TextTop(rect), 3, m_panes.Layout().GetCharHeight()};
}

int CViewPainter::BackgroundOf(CFieldRef ref) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr)
        return BG_GREY;
    if (ref.kind == CFieldRef::Kind::Hex) {
        const auto& cell = static_cast<const CEditHex&>(*field);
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
    return field->IsWindowEnabled() && !field->IsReadOnly() ? BG_BASE : BG_GREY;
}

QColor CViewPainter::BackgroundColour(int bg, const QPalette& pal) {
    const auto mixed = [&pal](const QColor& other) {
        const QColor highlight = pal.color(QPalette::Highlight);
        return QColor((highlight.red() + other.red()) / 2, (highlight.green() + other.green()) / 2,
                      (highlight.blue() + other.blue()) / 2);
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
        return pal.color(QPalette::Window);
    }
}

QColor CViewPainter::FieldBackground(CFieldRef ref, const QPalette& pal) const {
    return BackgroundColour(BackgroundOf(ref), pal);
}

void CViewPainter::EnsureTiles(const QPalette& pal) {
    const CViewLayout& layout = m_panes.Layout();
    const TileKey key{layout.GetAdrWidth(),   layout.GetCellWidth(), layout.GetAscWidth(),
                      layout.GetLineHeight(), m_panes.IsFlat(),      pal.cacheKey()};
    if (key == m_tileKey && !m_tiles[0].isNull())
        return;
    m_tileKey = key;
    const int widths[TILE_KINDS] = {key.adrWidth, key.cellWidth, key.ascWidth};
    for (int kind = 0; kind < TILE_KINDS; ++kind) {
        for (int bg = 0; bg < BG_COUNT; ++bg) {
            QImage& tile = m_tiles[static_cast<size_t>(kind * BG_COUNT + bg)];
            if (widths[kind] <= 0 || key.lineHeight <= 0) {
                tile = QImage();
                continue;
            }
            // Opaque, so that drawing a tile is a plain copy.
            tile = QImage(widths[kind], key.lineHeight, QImage::Format_RGB32);
            tile.fill(BackgroundColour(bg, pal));
            QPainter painter(&tile);
            const int r = tile.width() - 1;
            const int b = tile.height() - 1;
            if (key.flat) {
                painter.setPen(pal.color(QPalette::Shadow));
                painter.drawRect(0, 0, r, b);
                continue;
            }
            // The sunken edge: dark above and left, light below and right, in two rings.
            painter.setPen(pal.color(QPalette::Mid));
            painter.drawLine(0, 0, r - 1, 0);
            painter.drawLine(0, 0, 0, b - 1);
            painter.setPen(pal.color(QPalette::Light));
            painter.drawLine(0, b, r, b);
            painter.drawLine(r, 0, r, b);
            painter.setPen(pal.color(QPalette::Dark));
            painter.drawLine(1, 1, r - 2, 1);
            painter.drawLine(1, 1, 1, b - 2);
            painter.setPen(pal.color(QPalette::Midlight));
            painter.drawLine(1, b - 1, r - 1, b - 1);
            painter.drawLine(r - 1, 1, r - 1, b - 1);
        }
    }
}

void CViewPainter::AddGlyphs(const std::u32string& text, qreal x, qreal baseline,
                             SGlyphs& out) const {
    for (const char32_t c : text) {
        const int b = CCharset1252::FromUnicode(c);
        out.glyphs.append(b == CCharset1252::NO_BYTE ? 0 : m_glyphs[static_cast<size_t>(b)]);
        out.positions.append(QPointF(x, baseline));
        x += m_dAdvance;
    }
}

void CViewPainter::AddFieldGlyphs(QPainter& painter, CFieldRef ref, qreal x, qreal baseline,
                                  const QPalette& pal, SGlyphs& plain, SGlyphs& chosen) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr)
        return;
    const std::u32string& text = field->GetWindowText();
    if (ref.kind == CFieldRef::Kind::Hex) {
        AddGlyphs(text, x, baseline, BackgroundOf(ref) >= BG_SELECTED ? chosen : plain);
        return;
    }
    int from = 0;
    int to = 0;
    if (ref.kind == CFieldRef::Kind::Asc)
        m_panes.SelectedColumns(ref.index, from, to);
    to = std::min(to, static_cast<int>(text.size()));
    if (from >= to) {
        AddGlyphs(text, x, baseline, plain);
        return;
    }
    const qreal left = x + from * m_dAdvance;
    painter.fillRect(QRectF(left, baseline - m_nAscent, (to - from) * m_dAdvance,
                            m_panes.Layout().GetCharHeight()),
                     pal.color(QPalette::Highlight));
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
    painter.drawGlyphRun(QPointF(0, 0), glyphRun);
}

void CViewPainter::Paint(QPainter& painter, const QRect& clip, const QPalette& pal, bool bFocus,
                         bool bCaretOn) {
    painter.fillRect(clip, pal.color(QPalette::Window));
    const CViewLayout& layout = m_panes.Layout();
    if (m_panes.Hex().empty())
        return;
    const int pitch = layout.GetLineHeight() + CViewLayout::GAP_LINE;
    const int first = std::max(0, (clip.top() - CViewLayout::MARGIN_TOP) / pitch);
    const int last =
        std::min(layout.GetLines() - 1, (clip.bottom() - CViewLayout::MARGIN_TOP) / pitch);
    if (first > last)
        return;
    EnsureTiles(pal);
    const int bytesPerLine = layout.GetBytesPerLine();
    const auto tile = [this](int kind, int bg) -> const QImage& {
        return m_tiles[static_cast<size_t>(kind * BG_COUNT + bg)];
    };
    // Every field is a copy of its tile; then all text goes out as one run of glyphs, and the
    // text of the chosen bytes as a second one in the highlight's text colour.
    for (int k = first; k <= last; ++k) {
        const CFieldRect adr = layout.AdrRect(k);
        painter.drawImage(adr.left, adr.top, tile(TILE_ADR, BG_GREY));
        for (int i = k * bytesPerLine; i < (k + 1) * bytesPerLine; ++i) {
            const CFieldRect cell = layout.HexRect(i);
            painter.drawImage(cell.left, cell.top,
                              tile(TILE_HEX, BackgroundOf({CFieldRef::Kind::Hex, i})));
        }
        const CFieldRect asc = layout.AscRect(k);
        painter.drawImage(asc.left, asc.top,
                          tile(TILE_ASC, BackgroundOf({CFieldRef::Kind::Asc, k})));
        const QRect ascRect = ToQRect(asc);
        PaintDifferentChars(painter, k, TextLeft(ascRect), TextTop(ascRect));
    }

    const int textDy = (layout.GetLineHeight() - layout.GetCharHeight()) / 2 + m_nAscent;
    const int textDx = TextInset();
    const qreal ascRoom = layout.GetAscWidth() - 2 * textDx;
    SGlyphs plain;
    SGlyphs chosen;
    const auto perLine = static_cast<qsizetype>(3 * bytesPerLine + 20);
    plain.glyphs.reserve(perLine * (last - first + 1));
    plain.positions.reserve(perLine * (last - first + 1));
    std::vector<int> overflowing;
    for (int k = first; k <= last; ++k) {
        const int baseline = CViewLayout::MARGIN_TOP + k * pitch + textDy;
        AddFieldGlyphs(painter, {CFieldRef::Kind::Adr, k}, CViewLayout::MARGIN_LEFT + textDx,
                       baseline, pal, plain, chosen);
        for (int i = k * bytesPerLine; i < (k + 1) * bytesPerLine; ++i)
            AddFieldGlyphs(painter, {CFieldRef::Kind::Hex, i}, layout.HexRect(i).left + textDx,
                           baseline, pal, plain, chosen);
        const std::u32string& chars = m_panes.Asc()[static_cast<size_t>(k)].GetWindowText();
        if (static_cast<qreal>(chars.size()) * m_dAdvance > ascRoom)
            overflowing.push_back(k);
        else
            AddFieldGlyphs(painter, {CFieldRef::Kind::Asc, k}, layout.AscRect(k).left + textDx,
                           baseline, pal, plain, chosen);
    }
    painter.setPen(pal.color(QPalette::Text));
    DrawGlyphs(painter, plain);
    painter.setPen(pal.color(QPalette::HighlightedText));
    DrawGlyphs(painter, chosen);
    // A character field narrower than its text shows what fits, as an edit field would.
    for (const int k : overflowing) {
        const QRect rect = ToQRect(layout.AscRect(k));
        painter.save();
        painter.setClipRect(rect.adjusted(textDx - TEXT_MARGIN, 0, TEXT_MARGIN - textDx, 0),
                            Qt::IntersectClip);
        SGlyphs linePlain;
        SGlyphs lineChosen;
        AddFieldGlyphs(painter, {CFieldRef::Kind::Asc, k}, rect.left() + textDx,
                       CViewLayout::MARGIN_TOP + k * pitch + textDy, pal, linePlain, lineChosen);
        painter.setPen(pal.color(QPalette::Text));
        DrawGlyphs(painter, linePlain);
        painter.setPen(pal.color(QPalette::HighlightedText));
        DrawGlyphs(painter, lineChosen);
        painter.restore();
    }
    if (bFocus)
        PaintFocus(painter, pal, bCaretOn);
}

void CViewPainter::PaintFocus(QPainter& painter, const QPalette& pal, bool bCaretOn) {
    const CFieldRef ref = m_panes.GetFocus();
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr)
        return;
    const QRect rect = FieldRect(ref);
    const int border = Border();
    const QRect inner = rect.adjusted(border, border, -border, -border);
    const int x0 = TextLeft(rect) - ScrollOffset(ref);
    const int top = TextTop(rect);
    const int charHeight = m_panes.Layout().GetCharHeight();
    painter.save();
    painter.setClipRect(inner, Qt::IntersectClip);
    // The focused field is drawn again: its text may be scrolled to keep the caret in view.
    painter.fillRect(inner, FieldBackground(ref, pal));
    if (ref.kind == CFieldRef::Kind::Asc)
        PaintDifferentChars(painter, ref.index, x0, top);
    SGlyphs plain;
    SGlyphs chosen;
    AddFieldGlyphs(painter, ref, x0, top + m_nAscent, pal, plain, chosen);
    painter.setPen(pal.color(QPalette::Text));
    DrawGlyphs(painter, plain);
    painter.setPen(pal.color(QPalette::HighlightedText));
    DrawGlyphs(painter, chosen);
    int start = 0;
    int end = 0;
    field->GetSel(start, end);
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

void CViewPainter::PaintDifferentChars(QPainter& painter, int k, int x0, int top) const {
    const int bytesPerLine = m_panes.Layout().GetBytesPerLine();
    const int chars =
        static_cast<int>(m_panes.Asc()[static_cast<size_t>(k)].GetWindowText().size());
    const QRect rect = FieldRect({CFieldRef::Kind::Asc, k});
    const int border = Border();
    const QRect inner = rect.adjusted(border, border, -border, -border);
    for (int c = 0; c < std::min(chars, bytesPerLine); ++c) {
        const CEditHex& cell = m_panes.Hex()[static_cast<size_t>(k * bytesPerLine + c)];
        if (!cell.IsDifferent())
            continue;
        const int left = x0 + static_cast<int>(std::lround(c * m_dAdvance));
        const int right = x0 + static_cast<int>(std::lround((c + 1) * m_dAdvance));
        // A character field narrower than its text shows only what fits.
        painter.fillRect(QRect(left, top, right - left, m_panes.Layout().GetCharHeight()) & inner,
                         COLOUR_DIFFERENT);
    }
}
