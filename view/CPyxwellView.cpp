#include "view/CPyxwellView.h"

#include "app/CPyxwellApp.h"
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "platform/CFileError.h"
#include "view/AscHint.h"
#include "view/CCharset1252.h"
#include "view/IViewFrame.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointF>
#include <QResizeEvent>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int FONT_PIXEL_SIZE = 13;
constexpr unsigned long FLASH_PAUSE_MS = 100;
// Between a field's border and its text.
constexpr int TEXT_MARGIN = 2;
constexpr int BORDER_SUNKEN = 2;
constexpr int BORDER_FLAT = 1;
constexpr unsigned int CHAR_BACKSPACE = 8;

QRect ToQRect(const CFieldRect& r) {
    return {r.left, r.top, r.Width(), r.Height()};
}

// The keys of the main window's commands and of the clipboard and undo commands that no one
// handles: they never reach a field, whether their command is enabled or not.
bool IsFrameKey(const QKeyEvent* e) {
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp ||
        key == Qt::Key_PageDown || (key >= Qt::Key_F1 && key <= Qt::Key_F35))
        return true;
    if ((mods & Qt::ControlModifier) != 0 &&
        (key == Qt::Key_C || key == Qt::Key_O || key == Qt::Key_P || key == Qt::Key_V ||
         key == Qt::Key_X || key == Qt::Key_Z || key == Qt::Key_Insert))
        return true;
    if ((mods & Qt::ShiftModifier) != 0 && (key == Qt::Key_Insert || key == Qt::Key_Delete))
        return true;
    return (mods & Qt::AltModifier) != 0 && key == Qt::Key_Backspace;
}

bool IsEditingShortcut(const QKeyEvent* e) {
    return e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
           e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) ||
           e->matches(QKeySequence::Delete) || e->matches(QKeySequence::DeleteStartOfWord) ||
           e->matches(QKeySequence::DeleteEndOfWord) || e->matches(QKeySequence::DeleteEndOfLine);
}

bool IsPlainTypingKey(const QKeyEvent* e) {
    if ((e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
        return false;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Space:
        return true;
    default:
        break;
    }
    const QString text = e->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

CPyxwellView::CPyxwellView(CPyxwellDoc& doc, IViewFrame* frame, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_pFrame(frame), m_panes(doc),
      m_fnBeep([] { QApplication::beep(); }), m_fnFlashPause([this] {
          repaint();
          QThread::msleep(FLASH_PAUSE_MS);
      }) {
    m_font = QFont(QStringLiteral("DejaVu Sans Mono"));
    m_font.setStyleHint(QFont::Monospace);
    m_font.setFixedPitch(true);
    m_font.setPixelSize(FONT_PIXEL_SIZE);
    const QFontMetrics metrics(m_font);
    m_nAscent = metrics.ascent();
    m_panes.SetMetrics(metrics.maxWidth(), metrics.height());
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
    setFont(m_font);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    m_doc.AddView(this);
}

CPyxwellView::~CPyxwellView() {
    m_doc.RemoveView(this);
    m_panes.DestroyPanes();
}

uint32_t CPyxwellView::GetPageBytes() const {
    return m_panes.Layout().GetPageBytes();
}

void CPyxwellView::OnInitialUpdate() {
    m_bInitialized = true;
    CreatePanes(true);
    try {
        m_doc.MoveTo(POS_FIRST, true);
    } catch (const CFileError&) {
        FillPage();
        throw;
    }
    FillPage();
}

void CPyxwellView::OnUpdate(int hint, void* pHint) {
    switch (hint) {
    case HINT_PAGE_LOADED:
        FillPage();
        break;
    case HINT_OPTIONS_CHANGED:
        ApplyOptions();
        break;
    case HINT_HEX_TYPED:
        HexCellTyped(static_cast<CEditHex*>(pHint));
        break;
    case HINT_CHAR_TYPED:
        AscCharTyped(static_cast<AscHint*>(pHint));
        break;
    case HINT_SHOW_POSITION:
        FlashPosition();
        break;
    case HINT_MOUSE_CELL:
        ShowCellPos(static_cast<CEditHex*>(pHint));
        break;
    case HINT_TOGGLE_MARK:
        ToggleCellMark(static_cast<CEditHex*>(pHint));
        break;
    case HINT_MARKS_CHANGED:
        RefillKeepFocus();
        break;
    default:
        break;
    }
}

bool CPyxwellView::ReadAdrHex() const {
    return AfxGetPyxApp().GetProfileInt(PROFILE_PARAM, PROFILE_ADR_HEX, 0) != 0;
}

bool CPyxwellView::HasViewFocus() const {
    return hasFocus() || (window() != nullptr && window()->focusWidget() == this &&
                          QApplication::activePopupWidget() != nullptr);
}

bool CPyxwellView::IsHexCellFocused() const {
    return HasViewFocus() && m_panes.IsHexCellFocused();
}

void CPyxwellView::ToggleMarkAtFocus() {
    if (IsHexCellFocused())
        TypeCode(' ');
}

void CPyxwellView::CreatePanes(bool bForce) {
    const bool flat = AfxGetPyxApp().GetProfileInt(PROFILE_PARAM, PROFILE_FLACH, 0) != 0;
    m_dragField = {};
    if (m_panes.CreatePanes(bForce, width(), height(), ReadAdrHex(), flat))
        update();
}

void CPyxwellView::FillPage() {
    m_panes.FillPage(ReadAdrHex());
    if (!m_panes.GetFocus().IsNone())
        setFocus(Qt::OtherFocusReason);
    RestartCaret();
    update();
}

void CPyxwellView::HexCellTyped(CEditHex* pCell) {
    m_panes.HexCellTyped(pCell);
    UpdateLineOf(m_panes.RefOf(pCell));
}

void CPyxwellView::AscCharTyped(AscHint* pHint) {
    m_panes.AscCharTyped(pHint);
    if (pHint != nullptr)
        UpdateLineOf(m_panes.RefOf(pHint->pEdit));
}

void CPyxwellView::ToggleCellMark(CEditHex* pCell) {
    m_panes.ToggleCellMark(pCell);
    UpdateField(m_panes.RefOf(pCell));
}

void CPyxwellView::ApplyOptions() {
    CreatePanes(true);
    FillPage();
    if (m_pFrame != nullptr)
        m_pFrame->ShowLength(m_doc.m_nFileLength);
}

void CPyxwellView::RefillKeepFocus() {
    // Only the view's own field gets its focus back; a window elsewhere that had the focus
    // keeps it, and the view's next field is then the first cell, as after any fill.
    QWidget* focus = QApplication::focusWidget();
    if (focus == this) {
        m_panes.RefillKeepFocus(ReadAdrHex());
    } else {
        m_panes.FillPage(ReadAdrHex());
        if (focus == nullptr && !m_panes.GetFocus().IsNone())
            setFocus(Qt::OtherFocusReason);
    }
    RestartCaret();
    update();
}

void CPyxwellView::FlashPosition() {
    if (!HasViewFocus())
        return;
    m_bCaretOn = true;
    m_panes.FlashPosition([this] { m_fnFlashPause(); });
    RestartCaret();
    update();
}

void CPyxwellView::ShowCellPos(CEditHex* pCell) {
    if (m_pFrame != nullptr && m_panes.RefOf(pCell).kind == CFieldRef::Kind::Hex)
        m_pFrame->ShowPosition(m_panes.CellFilePos(*pCell));
}

QRect CPyxwellView::FieldRect(CFieldRef ref) const {
    return ToQRect(m_panes.Layout().FieldRect(ref));
}

bool CPyxwellView::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Plain typing belongs to the fields; the main window's keys go to its commands.
        auto* key = static_cast<QKeyEvent*>(e);
        if (!IsFrameKey(key) && IsPlainTypingKey(key)) {
            key->accept();
            return true;
        }
        return QWidget::event(e);
    }
    return QWidget::event(e);
}

void CPyxwellView::keyPressEvent(QKeyEvent* e) {
    if (IsFrameKey(e)) {
        e->ignore();
        return;
    }
    CEditField* field = m_panes.FocusedField();
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (field != nullptr && field->IsWindowEnabled()) {
            const int delta = e->key() == Qt::Key_Left || e->key() == Qt::Key_Up ? -1 : 1;
            field->MoveCaret(delta, shift);
            RestartCaret();
            UpdateField(m_panes.GetFocus());
        }
        return;
    case Qt::Key_Backspace:
        TypeCode(CHAR_BACKSPACE);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        e->ignore();
        return;
    default:
        break;
    }
    // A field's text changes only by typing over it, which the document hears of.
    if (e->key() == Qt::Key_Delete || IsEditingShortcut(e)) {
        if (field != nullptr && field->IsWindowEnabled() && !field->IsReadOnly())
            Beep();
        return;
    }
    const Qt::KeyboardModifiers mods = e->modifiers();
    if ((mods & (Qt::AltModifier | Qt::MetaModifier)) != 0) {
        e->ignore();
        return;
    }
    if ((mods & Qt::ControlModifier) != 0) {
        // Ctrl and a letter types its control code, as a terminal would.
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
            TypeCode(static_cast<unsigned int>(e->key() - Qt::Key_A + 1));
        else
            e->ignore();
        return;
    }
    const QString text = e->text();
    if (text.isEmpty() || !text.at(0).isPrint()) {
        e->ignore();
        return;
    }
    for (const char32_t c : text.toUcs4())
        TypeChar(c);
}

void CPyxwellView::inputMethodEvent(QInputMethodEvent* e) {
    for (const char32_t c : e->commitString().toUcs4())
        TypeChar(c);
    e->accept();
}

QVariant CPyxwellView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled: {
        const CEditField* field = m_panes.Field(m_panes.GetFocus());
        return field != nullptr && field->IsWindowEnabled() && !field->IsReadOnly();
    }
    case Qt::ImCursorRectangle:
        return CaretRect();
    case Qt::ImFont:
        return m_font;
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void CPyxwellView::TypeChar(char32_t c) {
    const int code = CCharset1252::FromUnicode(c);
    if (code == CCharset1252::NO_BYTE) {
        CEditField* field = m_panes.FocusedField();
        if (field != nullptr && field->IsWindowEnabled() && !field->IsReadOnly())
            Beep();
        return;
    }
    TypeCode(static_cast<unsigned int>(code));
}

void CPyxwellView::TypeCode(unsigned int nChar) {
    const CFieldRef ref = m_panes.GetFocus();
    CEditField* field = m_panes.Field(ref);
    // A read-only field ignores typing without a sound, as an edit field does.
    if (field == nullptr || !field->IsWindowEnabled() || field->IsReadOnly())
        return;
    bool accepted = false;
    if (ref.kind == CFieldRef::Kind::Hex)
        accepted = static_cast<CEditHex*>(field)->OnChar(nChar, m_doc);
    else if (ref.kind == CFieldRef::Kind::Asc)
        accepted = static_cast<CEditAsc*>(field)->OnChar(nChar, m_doc);
    if (!accepted)
        Beep();
    RestartCaret();
    UpdateLineOf(ref);
}

void CPyxwellView::Beep() {
    if (m_fnBeep)
        m_fnBeep();
}

void CPyxwellView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if ((e->buttons() & Qt::LeftButton) != 0 && !m_dragField.IsNone()) {
        CEditField* field = m_panes.Field(m_dragField);
        if (field != nullptr && m_panes.GetFocus() == m_dragField) {
            field->SetSel(m_nDragAnchor, ColumnAt(m_dragField, pos.x()));
            RestartCaret();
            UpdateField(m_dragField);
        }
    }
    const CFieldRef ref = m_panes.Layout().FieldAt(pos.x(), pos.y());
    const CEditField* field = m_panes.Field(ref);
    // A disabled field passes the mouse on to the view, as the margins do.
    if (field == nullptr || !field->IsWindowEnabled()) {
        if (m_pFrame != nullptr)
            m_pFrame->ShowPosition(-1);
        return;
    }
    if (ref.kind == CFieldRef::Kind::Hex)
        m_doc.UpdateAllViews(HINT_MOUSE_CELL, const_cast<CEditField*>(field));
}

void CPyxwellView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    const QPoint pos = e->position().toPoint();
    const CFieldRef ref = m_panes.Layout().FieldAt(pos.x(), pos.y());
    CEditField* field = m_panes.Field(ref);
    if (field == nullptr || !field->IsWindowEnabled()) {
        m_dragField = {};
        return;
    }
    const CFieldRef before = m_panes.GetFocus();
    setFocus(Qt::MouseFocusReason);
    m_panes.SetFocus(ref);
    const int col = ColumnAt(ref, pos.x());
    field->SetSel(col, col);
    m_dragField = ref;
    m_nDragAnchor = col;
    RestartCaret();
    UpdateField(before);
    UpdateField(ref);
}

void CPyxwellView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        m_dragField = {};
}

void CPyxwellView::contextMenuEvent(QContextMenuEvent* e) {
    // The fields have no menu: no cut, paste or delete behind the document's back.
    e->accept();
}

void CPyxwellView::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    RestartCaret();
    UpdateField(m_panes.GetFocus());
}

void CPyxwellView::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    m_caretTimer.stop();
    m_dragField = {};
    UpdateField(m_panes.GetFocus());
}

void CPyxwellView::timerEvent(QTimerEvent* e) {
    if (e->timerId() != m_caretTimer.timerId()) {
        QWidget::timerEvent(e);
        return;
    }
    m_bCaretOn = !m_bCaretOn;
    update(CaretRect());
}

bool CPyxwellView::focusNextPrevChild(bool next) {
    const CFieldRef before = m_panes.GetFocus();
    const CFieldRef ref = m_panes.NextTabStop(next);
    if (!ref.IsNone()) {
        m_panes.SetFocus(ref);
        RestartCaret();
        UpdateField(before);
        UpdateField(ref);
    }
    return true;
}

void CPyxwellView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!m_bInitialized)
        return;
    CreatePanes(false);
    try {
        m_doc.MoveTo(POS_CURRENT, false);
    } catch (const CFileError& error) {
        FillPage();
        // Reported once the resize is over: a message box inside it would start a nested
        // event loop that resizes again.
        if (m_pFrame != nullptr) {
            QMetaObject::invokeMethod(
                this, [this, error] { m_pFrame->ReportFileError(error); }, Qt::QueuedConnection);
        }
        return;
    }
    FillPage();
}

void CPyxwellView::RestartCaret() {
    m_bCaretOn = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_caretTimer.start(flash / 2, this);
    else
        m_caretTimer.stop();
}

void CPyxwellView::UpdateField(CFieldRef ref) {
    if (m_panes.Field(ref) != nullptr)
        update(FieldRect(ref));
}

void CPyxwellView::UpdateLineOf(CFieldRef ref) {
    if (m_panes.Field(ref) == nullptr)
        return;
    int line = ref.index;
    if (ref.kind == CFieldRef::Kind::Hex) {
        int col = 0;
        m_panes.Layout().GetCellPos(ref.index, col, line);
    }
    update(ToQRect(m_panes.Layout().LineRect(line)));
}

int CPyxwellView::TextLeft(const QRect& rect) const {
    return rect.left() + (m_panes.IsFlat() ? BORDER_FLAT : BORDER_SUNKEN) + TEXT_MARGIN;
}

int CPyxwellView::TextTop(const QRect& rect) const {
    return rect.top() + (rect.height() - m_panes.Layout().GetCharHeight()) / 2;
}

int CPyxwellView::AdvanceTo(const CEditField& field, int pos) const {
    const int n = std::clamp(pos, 0, static_cast<int>(field.GetWindowText().size()));
    return static_cast<int>(std::lround(n * m_dAdvance));
}

int CPyxwellView::ScrollOffset(CFieldRef ref) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr || ref != m_panes.GetFocus())
        return 0;
    const QRect rect = FieldRect(ref);
    const int border = m_panes.IsFlat() ? BORDER_FLAT : BORDER_SUNKEN;
    const int room = rect.width() - 2 * (border + TEXT_MARGIN);
    return std::max(0, AdvanceTo(*field, field->GetCaret()) - room + 1);
}

int CPyxwellView::ColumnAt(CFieldRef ref, int x) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr || m_dAdvance <= 0)
        return 0;
    const int rel = x - (TextLeft(FieldRect(ref)) - ScrollOffset(ref));
    const auto col = static_cast<int>(std::lround(rel / m_dAdvance));
    return std::clamp(col, 0, static_cast<int>(field->GetWindowText().size()));
}

QRect CPyxwellView::CaretRect() const {
    const CFieldRef ref = m_panes.GetFocus();
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr)
        return {};
    const QRect rect = FieldRect(ref);
    const int x = TextLeft(rect) - ScrollOffset(ref) + AdvanceTo(*field, field->GetCaret());
    return {x - 1, TextTop(rect), 3, m_panes.Layout().GetCharHeight()};
}

int CPyxwellView::BackgroundOf(CFieldRef ref) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr)
        return BG_GREY;
    if (ref.kind == CFieldRef::Kind::Hex) {
        const auto& cell = static_cast<const CEditHex&>(*field);
        if (cell.IsChanged())
            return BG_CHANGED;
        if (cell.IsMarked())
            return BG_MARKED;
    }
    return field->IsWindowEnabled() && !field->IsReadOnly() ? BG_BASE : BG_GREY;
}

QColor CPyxwellView::BackgroundColour(int bg) const {
    switch (bg) {
    case BG_CHANGED:
        return {255, 128, 128};
    case BG_MARKED:
        return {128, 255, 128};
    case BG_BASE:
        return palette().color(QPalette::Base);
    default:
        return palette().color(QPalette::Window);
    }
}

QColor CPyxwellView::FieldBackground(CFieldRef ref) const {
    return BackgroundColour(BackgroundOf(ref));
}

void CPyxwellView::EnsureTiles() {
    const CViewLayout& layout = m_panes.Layout();
    const TileKey key{layout.GetAdrWidth(),   layout.GetCellWidth(), layout.GetAscWidth(),
                      layout.GetLineHeight(), m_panes.IsFlat(),      palette().cacheKey()};
    if (key == m_tileKey && !m_tiles[0].isNull())
        return;
    m_tileKey = key;
    const QPalette& pal = palette();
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
            tile.fill(BackgroundColour(bg));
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

void CPyxwellView::AddGlyphs(const std::u32string& text, qreal x, qreal baseline,
                             QList<quint32>& glyphs, QList<QPointF>& positions) const {
    for (const char32_t c : text) {
        const int b = CCharset1252::FromUnicode(c);
        glyphs.append(b == CCharset1252::NO_BYTE ? 0 : m_glyphs[static_cast<size_t>(b)]);
        positions.append(QPointF(x, baseline));
        x += m_dAdvance;
    }
}

void CPyxwellView::DrawGlyphs(QPainter& painter, const QList<quint32>& glyphs,
                              const QList<QPointF>& positions) const {
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(0, 0), run);
}

void CPyxwellView::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    const QRect clip = e->rect();
    painter.fillRect(clip, palette().color(QPalette::Window));
    const CViewLayout& layout = m_panes.Layout();
    if (m_panes.Hex().empty())
        return;
    const int pitch = layout.GetLineHeight() + CViewLayout::GAP_LINE;
    const int first = std::max(0, (clip.top() - CViewLayout::MARGIN_TOP) / pitch);
    const int last =
        std::min(layout.GetLines() - 1, (clip.bottom() - CViewLayout::MARGIN_TOP) / pitch);
    if (first > last)
        return;
    EnsureTiles();
    const int bytesPerLine = layout.GetBytesPerLine();
    const auto tile = [this](int kind, int bg) -> const QImage& {
        return m_tiles[static_cast<size_t>(kind * BG_COUNT + bg)];
    };
    // Every field is a copy of its tile; then all text goes out as one run of glyphs.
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
    }

    const int textDy = (layout.GetLineHeight() - layout.GetCharHeight()) / 2 + m_nAscent;
    const int textDx = (m_panes.IsFlat() ? BORDER_FLAT : BORDER_SUNKEN) + TEXT_MARGIN;
    const qreal ascRoom = layout.GetAscWidth() - 2 * textDx;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    const auto perLine = static_cast<qsizetype>(3 * bytesPerLine + 20);
    glyphs.reserve(perLine * (last - first + 1));
    positions.reserve(perLine * (last - first + 1));
    std::vector<int> overflowing;
    for (int k = first; k <= last; ++k) {
        const int baseline = CViewLayout::MARGIN_TOP + k * pitch + textDy;
        AddGlyphs(m_panes.Adr()[static_cast<size_t>(k)].GetWindowText(),
                  CViewLayout::MARGIN_LEFT + textDx, baseline, glyphs, positions);
        for (int i = k * bytesPerLine; i < (k + 1) * bytesPerLine; ++i)
            AddGlyphs(m_panes.Hex()[static_cast<size_t>(i)].GetWindowText(),
                      layout.HexRect(i).left + textDx, baseline, glyphs, positions);
        const std::u32string& chars = m_panes.Asc()[static_cast<size_t>(k)].GetWindowText();
        if (static_cast<qreal>(chars.size()) * m_dAdvance > ascRoom)
            overflowing.push_back(k);
        else
            AddGlyphs(chars, layout.AscRect(k).left + textDx, baseline, glyphs, positions);
    }
    painter.setPen(palette().color(QPalette::Text));
    DrawGlyphs(painter, glyphs, positions);
    // A character field narrower than its text shows what fits, as an edit field would.
    for (const int k : overflowing) {
        const QRect rect = ToQRect(layout.AscRect(k));
        glyphs.clear();
        positions.clear();
        AddGlyphs(m_panes.Asc()[static_cast<size_t>(k)].GetWindowText(), rect.left() + textDx,
                  CViewLayout::MARGIN_TOP + k * pitch + textDy, glyphs, positions);
        painter.save();
        painter.setClipRect(rect.adjusted(textDx - TEXT_MARGIN, 0, TEXT_MARGIN - textDx, 0),
                            Qt::IntersectClip);
        DrawGlyphs(painter, glyphs, positions);
        painter.restore();
    }
    PaintFocus(painter);
}

void CPyxwellView::PaintFocus(QPainter& painter) {
    const CFieldRef ref = m_panes.GetFocus();
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr || !hasFocus())
        return;
    const QPalette& pal = palette();
    const QRect rect = FieldRect(ref);
    const int border = m_panes.IsFlat() ? BORDER_FLAT : BORDER_SUNKEN;
    const QRect inner = rect.adjusted(border, border, -border, -border);
    const int x0 = TextLeft(rect) - ScrollOffset(ref);
    const int top = TextTop(rect);
    const int charHeight = m_panes.Layout().GetCharHeight();
    painter.save();
    painter.setClipRect(inner, Qt::IntersectClip);
    // The focused field is drawn again: its text may be scrolled to keep the caret in view.
    painter.fillRect(inner, FieldBackground(ref));
    QList<quint32> glyphs;
    QList<QPointF> positions;
    AddGlyphs(field->GetWindowText(), x0, top + m_nAscent, glyphs, positions);
    painter.setPen(pal.color(QPalette::Text));
    DrawGlyphs(painter, glyphs, positions);
    int start = 0;
    int end = 0;
    field->GetSel(start, end);
    if (start != end) {
        const int left = x0 + AdvanceTo(*field, start);
        const int right = x0 + AdvanceTo(*field, end);
        painter.fillRect(QRect(left, top, right - left, charHeight),
                         pal.color(QPalette::Highlight));
        painter.setPen(pal.color(QPalette::HighlightedText));
        DrawGlyphs(painter, glyphs.mid(start, end - start), positions.mid(start, end - start));
    } else if (m_bCaretOn) {
        const int x = x0 + AdvanceTo(*field, field->GetCaret());
        painter.setPen(pal.color(QPalette::Text));
        painter.drawLine(x, top, x, top + charHeight - 1);
    }
    painter.restore();
}
