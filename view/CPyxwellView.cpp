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
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLine>
#include <QList>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int FONT_PIXEL_SIZE = 13;
constexpr unsigned long FLASH_PAUSE_MS = 100;
// Between a field's border and its text.
constexpr int TEXT_MARGIN = 2;
constexpr int BORDER_SUNKEN = 2;
constexpr int BORDER_FLAT = 1;
constexpr unsigned int CHAR_BACKSPACE = 8;

QColor ChangedColor() {
    return {255, 128, 128};
}
QColor MarkedColor() {
    return {128, 255, 128};
}

QRect ToQRect(const CFieldRect& r) {
    return {r.left, r.top, r.Width(), r.Height()};
}

// The field's text as it is drawn: control codes as a box, every column one glyph.
QString DisplayString(const std::u32string& text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (const char32_t c : text) {
        const char32_t glyph = CCharset1252::ToGlyph(c);
        if (QChar::requiresSurrogates(glyph)) {
            out += QChar(QChar::highSurrogate(glyph));
            out += QChar(QChar::lowSurrogate(glyph));
        } else {
            out += QChar(static_cast<char16_t>(glyph));
        }
    }
    return out;
}

int HexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A' + 10);
    return -1;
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
    for (int b = 0; b < 256; ++b) {
        QStaticText& text = m_hexTexts[static_cast<size_t>(b)];
        text.setTextFormat(Qt::PlainText);
        text.setText(QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper());
        text.prepare(QTransform(), m_font);
    }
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

QColor CPyxwellView::FieldBackground(CFieldRef ref) const {
    const CEditField* field = m_panes.Field(ref);
    if (field == nullptr)
        return palette().color(QPalette::Window);
    if (ref.kind == CFieldRef::Kind::Hex) {
        const auto& cell = static_cast<const CEditHex&>(*field);
        if (cell.IsChanged())
            return ChangedColor();
        if (cell.IsMarked())
            return MarkedColor();
    }
    if (!field->IsWindowEnabled() || field->IsReadOnly())
        return palette().color(QPalette::Window);
    return palette().color(QPalette::Base);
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
        if (field != nullptr && field->IsWindowEnabled())
            Beep();
        return;
    }
    TypeCode(static_cast<unsigned int>(code));
}

void CPyxwellView::TypeCode(unsigned int nChar) {
    const CFieldRef ref = m_panes.GetFocus();
    CEditField* field = m_panes.Field(ref);
    if (field == nullptr || !field->IsWindowEnabled())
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
    const std::u32string& text = field.GetWindowText();
    const auto n = std::clamp<size_t>(static_cast<size_t>(std::max(pos, 0)), 0, text.size());
    return QFontMetrics(m_font).horizontalAdvance(DisplayString(text.substr(0, n)));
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
    if (field == nullptr)
        return 0;
    const int rel = x - (TextLeft(FieldRect(ref)) - ScrollOffset(ref));
    const int length = static_cast<int>(field->GetWindowText().size());
    int prev = 0;
    for (int pos = 1; pos <= length; ++pos) {
        const int next = AdvanceTo(*field, pos);
        if (rel < (prev + next) / 2)
            return pos - 1;
        prev = next;
    }
    return length;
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

void CPyxwellView::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    const QRect clip = e->rect();
    const QPalette& pal = palette();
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
    const int bytesPerLine = layout.GetBytesPerLine();
    const bool flat = m_panes.IsFlat();

    // Backgrounds and borders are collected by colour and drawn in one call each.
    enum { BG_BASE, BG_GREY, BG_CHANGED, BG_MARKED, BG_COUNT };
    QList<QRect> fills[BG_COUNT];
    enum { EDGE_SHADOW, EDGE_HILIGHT, EDGE_DARK, EDGE_LIGHT, EDGE_COUNT };
    QList<QLine> edges[EDGE_COUNT];
    const auto addField = [&](const QRect& r, int bg) {
        fills[bg].append(r);
        const int l = r.left();
        const int t = r.top();
        const int rr = r.right();
        const int b = r.bottom();
        if (flat) {
            edges[EDGE_DARK].append(
                {QLine(l, t, rr, t), QLine(l, b, rr, b), QLine(l, t, l, b), QLine(rr, t, rr, b)});
            return;
        }
        edges[EDGE_SHADOW].append({QLine(l, t, rr - 1, t), QLine(l, t, l, b - 1)});
        edges[EDGE_HILIGHT].append({QLine(l, b, rr, b), QLine(rr, t, rr, b)});
        edges[EDGE_DARK].append(
            {QLine(l + 1, t + 1, rr - 2, t + 1), QLine(l + 1, t + 1, l + 1, b - 2)});
        edges[EDGE_LIGHT].append(
            {QLine(l + 1, b - 1, rr - 1, b - 1), QLine(rr - 1, t + 1, rr - 1, b - 1)});
    };
    const auto plainBg = [](const CEditField& field) {
        return field.IsWindowEnabled() && !field.IsReadOnly() ? BG_BASE : BG_GREY;
    };
    for (int k = first; k <= last; ++k) {
        addField(ToQRect(layout.AdrRect(k)), BG_GREY);
        for (int i = k * bytesPerLine; i < (k + 1) * bytesPerLine; ++i) {
            const CEditHex& cell = m_panes.Hex()[static_cast<size_t>(i)];
            const int bg = cell.IsChanged()  ? BG_CHANGED
                           : cell.IsMarked() ? BG_MARKED
                                             : plainBg(cell);
            addField(ToQRect(layout.HexRect(i)), bg);
        }
        addField(ToQRect(layout.AscRect(k)), plainBg(m_panes.Asc()[static_cast<size_t>(k)]));
    }
    painter.setPen(Qt::NoPen);
    const QColor bgColours[BG_COUNT] = {pal.color(QPalette::Base), pal.color(QPalette::Window),
                                        ChangedColor(), MarkedColor()};
    for (int bg = 0; bg < BG_COUNT; ++bg) {
        if (fills[bg].isEmpty())
            continue;
        painter.setBrush(bgColours[bg]);
        painter.drawRects(fills[bg]);
    }
    painter.setBrush(Qt::NoBrush);
    const QColor edgeColours[EDGE_COUNT] = {pal.color(QPalette::Mid), pal.color(QPalette::Light),
                                            flat ? pal.color(QPalette::Shadow)
                                                 : pal.color(QPalette::Dark),
                                            pal.color(QPalette::Midlight)};
    for (int edge = 0; edge < EDGE_COUNT; ++edge) {
        if (edges[edge].isEmpty())
            continue;
        painter.setPen(edgeColours[edge]);
        painter.drawLines(edges[edge]);
    }

    painter.setFont(m_font);
    painter.setPen(pal.color(QPalette::Text));
    const int charHeight = layout.GetCharHeight();
    const int textDy = (layout.GetLineHeight() - charHeight) / 2;
    const int textDx = (flat ? BORDER_FLAT : BORDER_SUNKEN) + TEXT_MARGIN;
    const QRect firstAsc = ToQRect(layout.AscRect(0));
    const int ascRoom = firstAsc.width() - 2 * textDx;
    const int charAdvance = QFontMetrics(m_font).horizontalAdvance(QLatin1Char('0'));
    for (int k = first; k <= last; ++k) {
        const int top = CViewLayout::MARGIN_TOP + k * pitch + textDy;
        const CEditAdr& adr = m_panes.Adr()[static_cast<size_t>(k)];
        if (!adr.GetWindowText().empty())
            painter.drawText(CViewLayout::MARGIN_LEFT + textDx, top + m_nAscent,
                             DisplayString(adr.GetWindowText()));
        for (int i = k * bytesPerLine; i < (k + 1) * bytesPerLine; ++i) {
            const std::u32string& text = m_panes.Hex()[static_cast<size_t>(i)].GetWindowText();
            if (text.empty())
                continue;
            const int x = layout.HexRect(i).left + textDx;
            const int high = text.size() == 2 ? HexDigit(text[0]) : -1;
            const int low = text.size() == 2 ? HexDigit(text[1]) : -1;
            if (high >= 0 && low >= 0)
                painter.drawStaticText(x, top, m_hexTexts[static_cast<size_t>(high * 16 + low)]);
            else
                painter.drawText(x, top + m_nAscent, DisplayString(text));
        }
        const CEditAsc& asc = m_panes.Asc()[static_cast<size_t>(k)];
        const std::u32string& chars = asc.GetWindowText();
        if (chars.empty())
            continue;
        const QRect rect = ToQRect(layout.AscRect(k));
        const bool clipped = static_cast<int>(chars.size()) * charAdvance > ascRoom;
        if (clipped) {
            painter.save();
            painter.setClipRect(rect.adjusted(textDx - TEXT_MARGIN, 0, -(textDx - TEXT_MARGIN), 0),
                                Qt::IntersectClip);
        }
        painter.drawText(rect.left() + textDx, top + m_nAscent, DisplayString(chars));
        if (clipped)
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
    const QString text = DisplayString(field->GetWindowText());
    painter.setPen(pal.color(field->IsWindowEnabled() ? QPalette::Active : QPalette::Disabled,
                             QPalette::Text));
    painter.drawText(x0, top + m_nAscent, text);
    int start = 0;
    int end = 0;
    field->GetSel(start, end);
    if (start != end) {
        const int left = x0 + AdvanceTo(*field, start);
        const int right = x0 + AdvanceTo(*field, end);
        painter.fillRect(QRect(left, top, right - left, charHeight),
                         pal.color(QPalette::Highlight));
        painter.setPen(pal.color(QPalette::HighlightedText));
        painter.drawText(left, top + m_nAscent, text.mid(start, end - start));
    } else if (m_bCaretOn) {
        const int x = x0 + AdvanceTo(*field, field->GetCaret());
        painter.setPen(pal.color(QPalette::Text));
        painter.drawLine(x, top, x, top + charHeight - 1);
    }
    painter.restore();
}
