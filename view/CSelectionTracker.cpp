/*
 * Turns Shift with caret keys, and mouse presses and drags, into selections, reading the caret,
 * fields and current choice from the shared panes and answering results for the view to apply.
 * Press records the pressed field and the anchor that later Drag calls grow from; Release clears
 * the pressed field.
 */
#include "view/CSelectionTracker.h"

bool CSelectionTracker::Extend(const CViewKeys::SKeyAction& action, CSelection& selection,
                               int64_t& caret) const {
    using A = CViewKeys::EAction;
    using EStep = CViewPanes::EStep;
    const EStep step = action.action == A::MoveLine   ? EStep::Line
                       : action.action == A::MovePage ? EStep::Page
                       : action.action == A::MoveHome ? EStep::LineStart
                       : action.action == A::MoveEnd  ? EStep::LineEnd
                                                      : EStep::Byte;
    // With nothing chosen, the choice first collapses to the caret's place so the step grows it
    // from there.
    selection = m_panes.Selection();
    if (selection.IsEmpty()) {
        const int64_t place = m_panes.CaretPlace();
        if (place < 0)
            return false;
        selection.CollapseTo(place);
    }
    caret = m_panes.PlaceAfter(selection.Caret(), step, action.nDelta);
    selection.ExtendTo(caret);
    return true;
}

int64_t CSelectionTracker::ShiftAnchor() const {
    const CSelection& selection = m_panes.Selection();
    return selection.IsEmpty() ? m_panes.CaretPlace() : selection.Anchor();
}

CSelection CSelectionTracker::Press(CFieldRef ref, int col, int64_t shiftAnchor) {
    const CEditField* field = m_panes.Field(ref);
    m_pressed = field != nullptr && field->IsWindowEnabled() ? ref : CFieldRef{};
    // Only a plain press on a hex cell anchors at that cell's byte; a Shift press keeps the anchor
    // it was given.
    m_bFromByte = shiftAnchor < 0 && ref.kind == CFieldRef::Kind::Hex;
    if (m_bFromByte && field != nullptr)
        m_nAnchor = m_panes.CellFilePos(static_cast<const CEditHex&>(*field));
    else
        m_nAnchor = shiftAnchor < 0 ? m_panes.CaretPlace() : shiftAnchor;
    CSelection selection;
    // A plain press answers an empty choice; a Shift press grows at once to the pressed place.
    if (shiftAnchor < 0 || !Drag(ref, col, selection))
        return {};
    return selection;
}

bool CSelectionTracker::Drag(CFieldRef ref, int col, CSelection& selection) const {
    const CEditField* field = m_panes.Field(ref);
    if (m_pressed.IsNone() || field == nullptr || !field->IsWindowEnabled())
        return false;
    if (ref.kind == CFieldRef::Kind::Asc) {
        selection = {m_nAnchor, m_panes.GetFilePos(col, ref.index)};
        return true;
    }
    if (ref.kind != CFieldRef::Kind::Hex)
        return false;
    const int64_t byte = m_panes.CellFilePos(static_cast<const CEditHex&>(*field));
    // A press trembling on its byte chooses nothing; the page may have moved under it.
    if (m_bFromByte && byte == m_nAnchor && m_panes.Selection().IsEmpty())
        return false;
    // With a byte anchor of 10, dragging to byte 12 gives {10, 13}, and to byte 7 gives {11, 7},
    // so byte 10 stays chosen either way.
    if (byte >= m_nAnchor)
        selection = {m_nAnchor, byte + 1};
    else
        selection = {m_bFromByte ? m_nAnchor + 1 : m_nAnchor, byte};
    return true;
}
