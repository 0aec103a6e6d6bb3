#pragma once

#include "edit/CSelection.h"
#include "view/CFieldRef.h"
#include "view/CViewKeys.h"
#include "view/CViewPanes.h"

#include <cstdint>

// How keys and the mouse choose bytes in the view. Shift with a caret key moves the
// selection's moving end by a step; a press of the mouse button on a hex cell or a character
// starts a choice that dragging grows, and Shift with the press grows the one there is. The
// view carries out what this answers: the selection, and where the caret goes.
class CSelectionTracker {
public:
    explicit CSelectionTracker(const CViewPanes& panes) : m_panes(panes) {}

    // Shift with a caret key: the selection after the key's step (a byte, a line, a page, to
    // the line's start or end) and the place the caret goes to. False without a caret in an
    // enabled field.
    [[nodiscard]] bool Extend(const CViewKeys::SKeyAction& action, CSelection& selection,
                              int64_t& caret) const;

    // Where a press with Shift grows a choice from: the selection's anchor, or the caret's
    // place when nothing is chosen. Asked before the press moves the focus.
    [[nodiscard]] int64_t ShiftAnchor() const;
    // The button went down on `ref` at column `col`, which now has the focus; `shiftAnchor`
    // is what ShiftAnchor answered before, or -1 for a press without Shift. Answers the
    // selection: empty for a plain press, which ends any choice.
    [[nodiscard]] CSelection Press(CFieldRef ref, int col, int64_t shiftAnchor);
    // The mouse with the button down over `ref` at column `col`: false while it chooses
    // nothing new (still on the cell pressed, or off the fields).
    [[nodiscard]] bool Drag(CFieldRef ref, int col, CSelection& selection) const;
    void Release() { m_pressed = {}; }
    // The button is down from a press on a field.
    [[nodiscard]] bool IsPressed() const { return !m_pressed.IsNone(); }

private:
    const CViewPanes& m_panes;
    // The field pressed while the button is down, and the place the choice grows from; on a
    // hex cell pressed without Shift that byte stays chosen in either direction.
    CFieldRef m_pressed;
    int64_t m_nAnchor = 0;
    bool m_bFromByte = false;
};
