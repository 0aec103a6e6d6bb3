#pragma once

#include "doc/IDocView.h"
#include "view/CSelectionTracker.h"
#include "view/CCaretBlink.h"
#include "view/CDragScroll.h"
#include "view/CViewKeys.h"
#include "view/CViewPainter.h"
#include "view/CViewPanes.h"
#include "view/CWheelSteps.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class CProfileStore;
class CPyxwellDoc;
class IViewFrame;
struct AscHint;

// The hex view: one page of the file as a grid of address fields, hex cells and character
// fields. The fields are light objects (CViewPanes) that this widget paints with one painter
// and to which it routes the keyboard focus, typing, the caret and the mouse. Page movement
// comes from the main window's commands as update hints; the view never scrolls.
class CPyxwellView : public QWidget, public IDocView {
    Q_OBJECT
public:
    // The display options are read from `profile` whenever the fields are built.
    CPyxwellView(CPyxwellDoc& doc, CProfileStore& profile, IViewFrame* frame,
                 QWidget* parent = nullptr);
    ~CPyxwellView() override;
    CPyxwellView(const CPyxwellView&) = delete;
    CPyxwellView& operator=(const CPyxwellView&) = delete;

    void SetFrame(IViewFrame* frame) { m_pFrame = frame; }

    // IDocView. OnInitialUpdate lets a file error of the first page load reach its caller,
    // after showing the page the document kept.
    [[nodiscard]] uint32_t GetPageBytes() const override;
    void OnInitialUpdate() override;
    void OnUpdate(int hint, void* pHint) override;

    // The view has the focus and it is on an enabled hex cell: the enabling of "Markierung
    // setzen oder entfernen".
    [[nodiscard]] bool IsHexCellFocused() const;
    // That command: exactly what Space typed into the focused hex cell does.
    void ToggleMarkAtFocus();

    // The chosen bytes. Setting them repaints and shows their start and length in the status
    // bar; the page stays.
    [[nodiscard]] const CSelection& Selection() const { return m_panes.Selection(); }
    void SetSelection(const CSelection& selection);
    // Puts the caret at a place between the bytes in the focused pane (the hex pane when
    // none has the focus); the page moves by whole lines until it shows the place. ShowByte
    // puts it before a byte, which the page then shows.
    void ShowPlace(int64_t place) { ShowAt(place, CViewPanes::EPlace::Between); }
    void ShowByte(int64_t pos) { ShowAt(pos, CViewPanes::EPlace::BeforeByte); }
    // A jump (a page command, a mark, a typed position) moves the caret as no caret key does:
    // asked before it, where a choice grown by it would start; after it, the choice ends, or
    // with `bExtend` (Shift held) it runs from that anchor to where the caret now stands.
    [[nodiscard]] int64_t JumpAnchor() const { return m_selector.ShiftAnchor(); }
    void EndJump(int64_t anchor, bool bExtend);
    // Copy and paste go by characters in the character pane, by hex pairs elsewhere.
    [[nodiscard]] bool IsCharPaneFocused() const {
        return m_panes.GetFocus().kind == CFieldRef::Kind::Asc;
    }

    void CreatePanes(bool bForce);
    void FillPage();
    void HexCellTyped(CEditHex* pCell);
    void AscCharTyped(AscHint* pHint);
    void ToggleCellMark(CEditHex* pCell);
    void ApplyOptions();
    void RefillKeepFocus();
    void FlashPosition();
    void ShowCellPos(CEditHex* pCell);

    [[nodiscard]] const CViewPanes& Panes() const { return m_panes; }
    [[nodiscard]] QRect FieldRect(CFieldRef ref) const;
    // What CViewPainter paints: a field's background, a character's, whether a mark shows as
    // a frame, and the frame around the caret's byte in the other pane.
    [[nodiscard]] QColor FieldBackground(CFieldRef ref) const;
    [[nodiscard]] QColor CharBackground(int index) const {
        return m_painter.CharBackground(index, palette());
    }
    [[nodiscard]] bool HasMarkFrame(int index) const { return m_painter.HasMarkFrame(index); }
    [[nodiscard]] QRect CaretTwinRect() const { return m_painter.CaretTwinRect(); }
    // The file position of the byte under a point: a hex cell's, or a character's in a
    // character field; -1 elsewhere.
    [[nodiscard]] int64_t FilePosAt(const QPoint& point) const {
        return m_painter.FilePosAt(point.x(), point.y());
    }

    // The refusal beep, and the pause between the steps of the position flash (by default
    // a repaint and 100 ms of sleep). Tests record them instead.
    void SetBeep(std::function<void()> beep) { m_fnBeep = std::move(beep); }
    void SetFlashPause(std::function<void()> pause) { m_fnFlashPause = std::move(pause); }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    [[nodiscard]] bool ReadAdrHex() const;
    [[nodiscard]] bool HasViewFocus() const;
    // Moves the document's page to start; a file error is shown after the view shows what
    // the document holds. False then.
    bool MovePage(int64_t start);
    // MovePage, then the fields filled from the new page; true at once for the page shown.
    bool ShowPage(int64_t start);
    // The arrow keys beyond the focused field: into the neighbouring field or line, the page
    // following when the caret leaves it.
    void MoveCaretAcross(int dx, int dy, bool bLineStep = false);
    void ApplyCaretMove(const CViewPanes::SCaretMove& move);
    // Gives the field the focus with the caret at its place.
    void PlaceCaret(const CViewPanes::SCaretMove& move);
    void ShowAt(int64_t place, CViewPanes::EPlace at);
    // Typing goes on with the next byte once the caret stands behind one, the page following
    // by a line; nothing moves at the end of the file.
    void RunOn();
    // A drag beyond the page: the page one line further, and the choice grown to the mouse's
    // column on the first or last line.
    void DragScrollStep(int direction, const QPoint& pos);
    // Shift with a caret key: the selection's moving end goes on by the key's step, the caret
    // and the page with it.
    void ExtendSelection(const CViewKeys::SKeyAction& action);
    void EndSelection() {
        if (!Selection().IsEmpty())
            SetSelection({});
    }
    void HandleKey(QKeyEvent* e);
    // The key as the key rules see it, with the window's word on whether it is one of its own.
    [[nodiscard]] CViewKeys::SKeyPress KeyPress(const QKeyEvent* e) const;
    // The caret's byte in the status bar and the value inspector, when it is another one
    // than the caret stood on before.
    void ShowCaretByte();
    void TypeChar(char32_t c);
    void TypeCode(unsigned int nChar);
    void Beep();
    void UpdateField(CFieldRef ref);
    void UpdateLineOf(CFieldRef ref);
    // The hex cell under the mouse tells the document; false when no enabled field is there.
    bool ShowMouseCell(const QPoint& pos);

    CPyxwellDoc& m_doc;
    CProfileStore& m_profile;
    IViewFrame* m_pFrame;
    CViewPanes m_panes;
    CViewPainter m_painter;
    CCaretBlink m_caret;
    bool m_bInitialized = false;
    CSelectionTracker m_selector;
    CWheelSteps m_wheel;
    int64_t m_nCaretByte = -1;
    CDragScroll m_dragScroll;
    std::function<void()> m_fnBeep;
    std::function<void()> m_fnFlashPause;
};
