/*
 * Shows the document's current page as address, hex and character fields that it paints itself. It
 * turns keys, typing, mouse, wheel, focus and resizes into calls on m_panes, which holds the
 * fields and layout, and on the document. Changes travel as hints: a typed character goes from the
 * field through the document's UpdateAllViews back to OnUpdate, which repaints the affected line.
 * m_nCaretByte remembers the last position shown in the status bar, so ShowCaretByte reports only
 * a change. OnInitialUpdate must come first; until then resizes build no panes.
 */
#include "view/CPyxwellView.h"

#include "app/ProfileKeys.h"
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "platform/CFileError.h"
#include "platform/CProfileStore.h"
#include "view/AscHint.h"
#include "text/CCharset1252.h"
#include "text/HexToByte.h"
#include "view/CViewKeys.h"
#include "view/FieldQRect.h"
#include "view/ViewKeyPress.h"
#include "view/IViewFrame.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <QWheelEvent>

namespace {

constexpr unsigned long FLASH_PAUSE_MS = 100;

} // namespace

CPyxwellView::CPyxwellView(CPyxwellDoc& doc, CProfileStore& profile, IViewFrame* frame,
                           QWidget* parent)
    : QWidget(parent), m_doc(doc), m_profile(profile), m_pFrame(frame), m_panes(doc),
      m_painter(m_panes), m_caret(*this, [this] { return m_painter.CaretRect(); }),
      m_selector(m_panes),
      m_dragScroll([this](int direction, const QPoint& pos) { DragScrollStep(direction, pos); }),
      m_fnBeep([] { QApplication::beep(); }), m_fnFlashPause([this] {
          repaint();
          // Repaints synchronously and blocks the thread, so each flash step is visible although
          // no events are processed in between.
          QThread::msleep(FLASH_PAUSE_MS);
      }) {
    const QFontMetrics metrics(m_painter.Font());
    // The widest character and the line height become the panes' metrics, so every character fits
    // its column.
    m_panes.SetMetrics(metrics.maxWidth(), metrics.height());
    setFont(m_painter.Font());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Tells Qt that paintEvent covers every pixel itself, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without this, no inputMethodEvent or inputMethodQuery reaches the view.
    setAttribute(Qt::WA_InputMethodEnabled);
    // From here on UpdateAllViews reaches OnUpdate; the destructor unregisters before the panes
    // are destroyed.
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
    // -1 makes the next ShowCaretByte report whatever position the caret has.
    m_nCaretByte = -1;
    SetSelection({});
    CreatePanes(true);
    try {
        m_doc.MoveTo(POS_FIRST, true);
    } catch (const CFileError&) {
        FillPage();
        throw;
    }
    FillPage();
}

// pHint's type depends on the hint: a hex cell, an AscHint that lives only for this call, or
// nothing.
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
    case HINT_BYTES_CHANGED:
        RefillKeepFocus();
        break;
    default:
        break;
    }
}

bool CPyxwellView::ReadAdrHex() const {
    return m_profile.GetInt(PROFILE_PARAM, PROFILE_ADR_HEX, 0) != 0;
}

bool CPyxwellView::HasViewFocus() const {
    // An open popup takes the focus while the window still remembers the view as its focus widget;
    // that still counts as the view's focus.
    return hasFocus() || (window() != nullptr && window()->focusWidget() == this &&
                          QApplication::activePopupWidget() != nullptr);
}

bool CPyxwellView::IsHexCellFocused() const {
    return HasViewFocus() && m_panes.IsHexCellFocused();
}

void CPyxwellView::ToggleMarkAtFocus() {
    // Goes through TypeCode, so the mark takes the same path as a Space typed into the cell.
    if (IsHexCellFocused())
        TypeCode(' ');
}

void CPyxwellView::CreatePanes(bool bForce) {
    const bool flat = m_profile.GetInt(PROFILE_PARAM, PROFILE_FLACH, 0) != 0;
    // Any pressed choice ends before the fields are rebuilt.
    m_selector.Release();
    // Repaints only when CreatePanes reports that it built something.
    if (m_panes.CreatePanes(bForce, width(), height(), ReadAdrHex(), flat))
        update();
}

void CPyxwellView::FillPage() {
    m_panes.FillPage(ReadAdrHex());
    if (!m_panes.GetFocus().IsNone())
        setFocus(Qt::OtherFocusReason);
    m_caret.Restart();
    update();
    ShowCaretByte();
}

void CPyxwellView::ShowCaretByte() {
    const int64_t pos = m_panes.CaretFilePos();
    // A negative position means the caret is in no field with a byte; the same position is never
    // reported twice in a row.
    if (pos < 0 || pos == m_nCaretByte)
        return;
    m_nCaretByte = pos;
    if (m_pFrame != nullptr)
        m_pFrame->ShowPosition(pos);
}

void CPyxwellView::HexCellTyped(CEditHex* pCell) {
    m_panes.HexCellTyped(pCell);
    // Repaints the whole line of the cell, not only the cell.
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
    if (m_pFrame == nullptr)
        return;
    // After new options, the frame's length and selection displays are refreshed too.
    m_pFrame->ShowLength(m_doc.m_nFileLength);
    m_pFrame->ShowSelection(m_panes.Selection());
}

void CPyxwellView::RefillKeepFocus() {
    // Only the view's own field gets its focus back; a window elsewhere that had the focus
    // keeps it, and the view's next field is then the first cell, as after any fill.
    QWidget* focus = QApplication::focusWidget();
    if (focus == this) {
        m_panes.RefillKeepFocus(ReadAdrHex());
    } else {
        m_panes.FillPage(ReadAdrHex());
        // A null focus widget means no widget of the application has the focus, so the view may
        // take it.
        if (focus == nullptr && !m_panes.GetFocus().IsNone())
            setFocus(Qt::OtherFocusReason);
    }
    m_caret.Restart();
    update();
    ShowCaretByte();
}

void CPyxwellView::FlashPosition() {
    if (!HasViewFocus())
        return;
    // The caret is on throughout the flash and blinks anew after it.
    m_caret.Restart();
    // The panes call the pause between the steps of the flash.
    m_panes.FlashPosition([this] { m_fnFlashPause(); });
    m_caret.Restart();
    update();
}

void CPyxwellView::ShowCellPos(CEditHex* pCell) {
    // Only a hex cell has a file position to show.
    if (m_pFrame != nullptr && m_panes.RefOf(pCell).kind == CFieldRef::Kind::Hex)
        m_pFrame->ShowPosition(m_panes.CellFilePos(*pCell));
}

QRect CPyxwellView::FieldRect(CFieldRef ref) const {
    return m_painter.FieldRect(ref);
}

QColor CPyxwellView::FieldBackground(CFieldRef ref) const {
    return m_painter.FieldBackground(ref, palette());
}

bool CPyxwellView::event(QEvent* e) {
    // Plain typing belongs to the fields; the main window's keys go to its commands.
    if (e->type() == QEvent::ShortcutOverride &&
        CViewKeys::IsFieldKey(KeyPress(static_cast<QKeyEvent*>(e)))) {
        // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing a
        // matching shortcut.
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void CPyxwellView::keyPressEvent(QKeyEvent* e) {
    HandleKey(e);
    // Runs after every key, so the status bar follows the caret.
    ShowCaretByte();
}

CViewKeys::SKeyPress CPyxwellView::KeyPress(const QKeyEvent* e) const {
    CViewKeys::SKeyPress key = ViewKeyPress(e);
    // Keys that the frame uses are flagged, so the classification can leave them to it.
    key.bFrameKey = m_pFrame != nullptr && m_pFrame->IsFrameKey(e->keyCombination());
    return key;
}

void CPyxwellView::HandleKey(QKeyEvent* e) {
    const CViewKeys::SKeyAction action = CViewKeys::Classify(KeyPress(e));
    using A = CViewKeys::EAction;
    // Shift with a caret key chooses bytes; any other caret key ends the choice.
    if (action.bExtend) {
        ExtendSelection(action);
        return;
    }
    // Relies on the caret actions lying from MoveCaret to MoveEnd in EAction.
    if (action.action >= A::MoveCaret && action.action <= A::MoveEnd)
        EndSelection();
    switch (action.action) {
    case A::Pass:
        e->ignore();
        return;
    case A::MoveCaret:
    case A::MoveWord:
    case A::MoveHome:
    case A::MoveEnd:
        switch (m_panes.MoveInField(action)) {
        // The caret ran past the field's edge and continues in the neighbouring field in that
        // direction.
        case CViewPanes::EFieldMove::Across:
            MoveCaretAcross(action.nDelta, 0);
            break;
        case CViewPanes::EFieldMove::Moved:
            m_caret.Restart();
            UpdateField(m_panes.GetFocus());
            break;
        case CViewPanes::EFieldMove::None:
            break;
        }
        return;
    case A::MoveLine:
        MoveCaretAcross(0, action.nDelta);
        return;
    case A::MovePage:
        // Page keys do nothing in the view.
        return;
    case A::TypeCode:
        TypeCode(action.nCode);
        return;
    case A::TypeText:
        // Each character of the key's text is typed on its own.
        for (const char32_t c : e->text().toUcs4())
            TypeChar(c);
        return;
    case A::Refuse:
        // A refused key beeps only where typing could happen.
        if (m_panes.IsFocusEditable())
            Beep();
        return;
    }
}

void CPyxwellView::MoveCaretAcross(int dx, int dy, bool bLineStep) {
    CViewPanes::SCaretMove move;
    if (m_panes.CaretMoveTarget(dx, dy, move, bLineStep))
        ApplyCaretMove(move);
}

void CPyxwellView::ApplyCaretMove(const CViewPanes::SCaretMove& move) {
    // Same page: only the field losing the focus is repainted here, and PlaceCaret repaints the
    // new one.
    if (move.nPageStart == m_doc.m_nPageStart)
        UpdateField(m_panes.GetFocus());
    else if (!ShowPage(move.nPageStart))
        return;
    PlaceCaret(move);
}

bool CPyxwellView::ShowPage(int64_t start) {
    if (start == m_doc.m_nPageStart)
        return true;
    if (!MovePage(start))
        return false;
    // Fills this view only; wheelEvent sends HINT_PAGE_LOADED to every view instead.
    m_panes.FillPage(ReadAdrHex());
    update();
    return true;
}

void CPyxwellView::PlaceCaret(const CViewPanes::SCaretMove& move) {
    m_panes.SetFocus(move.focus);
    // Field gives null for a ref without a field; then only the focus changes.
    if (CEditField* field = m_panes.Field(move.focus))
        field->SetSel(move.nCaret, move.nCaret);
    m_caret.Restart();
    UpdateField(move.focus);
}

void CPyxwellView::ShowAt(int64_t place, CViewPanes::EPlace at) {
    CViewPanes::SCaretMove move;
    if (m_panes.PlaceTarget(place, move, at))
        ApplyCaretMove(move);
    ShowCaretByte();
}

void CPyxwellView::EndJump(int64_t anchor, bool bExtend) {
    const int64_t caret = m_panes.CaretPlace();
    // Both ends must be known; otherwise the choice ends.
    if (bExtend && anchor >= 0 && caret >= 0)
        SetSelection({anchor, caret});
    else
        EndSelection();
}

void CPyxwellView::SetSelection(const CSelection& selection) {
    // An equal choice changes nothing, which saves a repaint and a status update.
    if (selection == m_panes.Selection())
        return;
    m_panes.SetSelection(selection);
    update();
    if (m_pFrame != nullptr)
        m_pFrame->ShowSelection(selection);
}

void CPyxwellView::ExtendSelection(const CViewKeys::SKeyAction& action) {
    CSelection selection;
    int64_t caret = 0;
    // The selector yields the new choice and the place for the caret; false leaves everything as
    // it is.
    if (!m_selector.Extend(action, selection, caret))
        return;
    // The end of the line keeps the caret on that line, behind its last byte.
    ShowAt(caret, action.action == CViewKeys::EAction::MoveEnd ? CViewPanes::EPlace::BehindByte
                                                               : CViewPanes::EPlace::Between);
    SetSelection(selection);
}

bool CPyxwellView::MovePage(int64_t start) {
    try {
        m_doc.MoveToPosition(start, true);
    } catch (const CFileError& error) {
        // The page is filled even after the error, so the fields match what the document holds.
        FillPage();
        if (m_pFrame != nullptr)
            m_pFrame->ReportFileError(error);
        return false;
    }
    return true;
}

void CPyxwellView::wheelEvent(QWheelEvent* e) {
    // Accepted in every case, so the wheel never scrolls a parent.
    e->accept();
    if (!m_doc.IsOpen() || m_panes.Hex().empty())
        return;
    const QPoint angle = e->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // Shift pages; otherwise the platform's lines per notch.
    const bool pages = (e->modifiers() & Qt::ShiftModifier) != 0;
    const int perNotch = pages ? m_panes.Layout().GetLines() : QApplication::wheelScrollLines();
    const int64_t lines = m_wheel.Turn(delta, perNotch, pages);
    // No whole line to scroll yet.
    if (lines == 0)
        return;
    // Turning the wheel away from the user goes towards the file's start.
    const int64_t start = m_panes.ScrolledPageStart(-lines);
    if (start == m_doc.m_nPageStart)
        return;
    CViewPanes::SCaretMove keep;
    // Whether the caret's byte lies on the new page, and where, is found before the page moves.
    const bool bKeep = m_panes.CaretOnPage(start, keep);
    if (MovePage(start)) {
        // Every view refills from the new page, this one included.
        m_doc.UpdateAllViews(HINT_PAGE_LOADED);
        // The caret stays on its byte while the byte is on the page.
        if (bKeep && m_doc.m_nPageStart == start) {
            PlaceCaret(keep);
            ShowCaretByte();
        }
    }
    // The byte under the mouse is another one now.
    ShowMouseCell(e->position().toPoint());
}

void CPyxwellView::inputMethodEvent(QInputMethodEvent* e) {
    // Committed text is typed one character at a time.
    for (const char32_t c : e->commitString().toUcs4())
        TypeChar(c);
    e->accept();
    ShowCaretByte();
}

QVariant CPyxwellView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        // The input method is offered only in a field that takes typing; the cursor rectangle
        // places its window at the caret.
        return m_panes.IsFocusEditable();
    case Qt::ImCursorRectangle:
        return m_painter.CaretRect();
    case Qt::ImFont:
        return m_painter.Font();
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void CPyxwellView::TypeChar(char32_t c) {
    const int code = CCharset1252::FromUnicode(c);
    // A character outside Windows-1252 is refused, with a beep only in an editable field.
    if (code == CCharset1252::NO_BYTE) {
        if (m_panes.IsFocusEditable())
            Beep();
        return;
    }
    TypeCode(static_cast<unsigned int>(code));
}

void CPyxwellView::TypeCode(unsigned int nChar) {
    // A read-only field ignores typing without a sound, as an edit field does.
    if (!m_panes.IsFocusEditable())
        return;
    EndSelection();
    // Space in a hex cell marks its byte; everything else typed there or into a character
    // field writes a byte.
    const bool bByte = m_panes.GetFocus().kind == CFieldRef::Kind::Asc ||
                       (nChar <= 0x7F && HexDigit(static_cast<char32_t>(nChar)) >= 0);
    // A caret left behind a byte (by a click or an arrow key) types into the next one.
    if (bByte)
        RunOn();
    // Taken after the first RunOn, so it names the field actually typed into, before the second
    // RunOn may move the focus on.
    const CFieldRef ref = m_panes.GetFocus();
    if (!m_panes.TypeIntoFocus(nChar)) {
        Beep();
    } else if (bByte) {
        UpdateLineOf(ref);
        // Once the byte is complete, the caret moves on to the next byte's field.
        RunOn();
    }
    m_caret.Restart();
    // Repaints the line of the field now focused, which may be another line after RunOn.
    UpdateLineOf(m_panes.GetFocus());
}

void CPyxwellView::RunOn() {
    // Moves only when the caret stands behind the byte.
    if (m_panes.CaretBehindByte())
        MoveCaretAcross(1, 0, true);
}

void CPyxwellView::Beep() {
    if (m_fnBeep)
        m_fnBeep();
}

void CPyxwellView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const CFieldRef ref = m_panes.Layout().FieldAt(pos.x(), pos.y());
    CSelection selection;
    if ((e->buttons() & Qt::LeftButton) != 0) {
        // While the left button is held, the choice follows the mouse at the column under it.
        if (m_selector.Drag(ref, m_painter.ColumnAt(ref, pos.x()), selection))
            SetSelection(selection);
        // Scrolling runs only for a drag that the selector started, in the direction the mouse
        // lies beyond the lines; 0 stops it.
        m_dragScroll.Follow(m_selector.IsPressed() ? m_panes.Layout().BeyondLines(pos.y()) : 0,
                            pos);
    }
    // Outside any enabled field, the status bar's position is cleared with -1.
    if (!ShowMouseCell(pos) && m_pFrame != nullptr)
        m_pFrame->ShowPosition(-1);
}

void CPyxwellView::DragScrollStep(int direction, const QPoint& pos) {
    // A release seen elsewhere or a closed document ends the scrolling.
    if (!m_selector.IsPressed() || !m_doc.IsOpen()) {
        m_dragScroll.Stop();
        return;
    }
    // Scrolls one line up or down per step; a page that cannot be loaded ends the scrolling.
    if (!ShowPage(m_panes.ScrolledPageStart(direction))) {
        m_dragScroll.Stop();
        return;
    }
    // The caret goes with the choice's moving end, so that the page and the status bar
    // follow it.
    const CViewLayout& layout = m_panes.Layout();
    const CFieldRef ref =
        layout.NearestFieldOnLine(pos.x(), direction < 0 ? 0 : layout.GetLines() - 1);
    CSelection selection;
    if (!m_selector.Drag(ref, m_painter.ColumnAt(ref, pos.x()), selection))
        return;
    SetSelection(selection);
    const bool forward = selection.Caret() > selection.Anchor();
    ShowAt(selection.Caret(),
           forward ? CViewPanes::EPlace::BehindByte : CViewPanes::EPlace::Between);
}

bool CPyxwellView::ShowMouseCell(const QPoint& pos) {
    const CFieldRef ref = m_panes.Layout().FieldAt(pos.x(), pos.y());
    const CEditField* field = m_panes.Field(ref);
    // A disabled field passes the mouse on to the view, as the margins do.
    if (field == nullptr || !field->IsWindowEnabled())
        return false;
    // Only a hex cell's byte is announced; address and character fields still count as the mouse
    // being over a field.
    if (ref.kind == CFieldRef::Kind::Hex)
        m_doc.UpdateAllViews(HINT_MOUSE_CELL, const_cast<CEditField*>(field));
    return true;
}

void CPyxwellView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        // Other buttons are swallowed: no menu and no focus change.
        e->accept();
        return;
    }
    const QPoint pos = e->position().toPoint();
    const CFieldRef ref = m_panes.Layout().FieldAt(pos.x(), pos.y());
    CEditField* field = m_panes.Field(ref);
    if (field == nullptr || !field->IsWindowEnabled()) {
        // A click outside any enabled field ends a pressed choice and leaves the focus as it is.
        m_selector.Release();
        return;
    }
    const CFieldRef before = m_panes.GetFocus();
    const int64_t shiftAnchor =
        (e->modifiers() & Qt::ShiftModifier) != 0 ? m_selector.ShiftAnchor() : -1;
    // The mouse reason keeps focusInEvent from resetting the caret that is set just below.
    setFocus(Qt::MouseFocusReason);
    m_panes.SetFocus(ref);
    const int col = m_painter.CaretColumnAt(ref, pos.x());
    field->SetSel(col, col);
    SetSelection(m_selector.Press(ref, col, shiftAnchor));
    // The mouse over the cell has shown this byte already.
    m_nCaretByte = m_panes.CaretFilePos();
    m_caret.Restart();
    // Both the field losing the focus and the clicked one are repainted.
    UpdateField(before);
    UpdateField(ref);
}

void CPyxwellView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // Ends the choice and any scrolling the drag started.
        m_selector.Release();
        m_dragScroll.Stop();
    }
}

void CPyxwellView::contextMenuEvent(QContextMenuEvent* e) {
    // The fields have no menu: no cut, paste or delete behind the document's back.
    e->accept();
}

void CPyxwellView::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // A field that gets the focus puts its caret at its start, also when the window is
    // activated again or a dialog closes; a menu only borrows the keyboard, and a click
    // places the caret itself.
    const Qt::FocusReason reason = e->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason &&
        reason != Qt::MouseFocusReason)
        m_panes.SetFocus(m_panes.GetFocus());
    m_caret.Restart();
    UpdateField(m_panes.GetFocus());
}

void CPyxwellView::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // No blinking without the focus, and a release outside the window may never arrive, so the
    // choice ends here.
    m_caret.Stop();
    m_selector.Release();
    UpdateField(m_panes.GetFocus());
}

bool CPyxwellView::focusNextPrevChild(bool next) {
    const CFieldRef before = m_panes.GetFocus();
    // Tab moves among the fields; returning true keeps the focus inside the view even when no tab
    // stop is found.
    const CFieldRef ref = m_panes.NextTabStop(next);
    if (!ref.IsNone()) {
        UpdateField(before);
        // Same page, the new field, caret at its start.
        PlaceCaret({m_doc.m_nPageStart, ref, 0});
        ShowCaretByte();
    }
    return true;
}

void CPyxwellView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Before OnInitialUpdate there is no page to lay out.
    if (!m_bInitialized)
        return;
    // Not forced, unlike OnInitialUpdate and ApplyOptions.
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

void CPyxwellView::UpdateField(CFieldRef ref) {
    // Refs without a field are skipped.
    if (m_panes.Field(ref) != nullptr)
        update(FieldRect(ref));
}

void CPyxwellView::UpdateLineOf(CFieldRef ref) {
    if (m_panes.Field(ref) == nullptr)
        return;
    // Address and character refs carry their line; a hex ref's page index is turned into its
    // column and line.
    int line = ref.index;
    if (ref.kind == CFieldRef::Kind::Hex) {
        int col = 0;
        m_panes.Layout().GetCellPos(ref.index, col, line);
    }
    update(ToQRect(m_panes.Layout().LineRect(line)));
}

void CPyxwellView::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    // Passes the focus and the blink phase, so the painter can show or hide the caret.
    m_painter.Paint(painter, e->rect(), palette(), hasFocus(), m_caret.IsOn());
}
