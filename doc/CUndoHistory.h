#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The steps that "Rückgängig" takes back and "Wiederholen" brings again. A step is the group of
// byte changes made at once (a typed byte, a paste); for each of its positions it keeps the
// state before the step and the value the step set. A state is a byte value, or UNCHANGED for a
// position that had no change recorded, so that taking back every step leaves no change at all.
//
// A typed byte is one step, so a million of them must stay small: each change takes eleven
// bytes in three parallel arrays, and a flag in the state before marks where a step begins.
class CUndoHistory {
public:
    static constexpr int UNCHANGED = -1;
    // Receives a position and the state it is to have.
    using Apply = std::function<void(int64_t pos, int state)>;

    // Starts a step; the changes added until the next one belong to it. The steps that were
    // taken back are dropped: they can no longer be brought again.
    void BeginStep();
    // Adds a change to the step begun last: `before` is the state of `pos` before it.
    void Add(int64_t pos, int before, unsigned char after);
    // The second digit typed into a hex cell finishes the byte the first began: when the last
    // step is a single change of `pos` and nothing was taken back since, its value becomes
    // `after` and the answer is true.
    bool Amend(int64_t pos, unsigned char after);

    [[nodiscard]] bool CanUndo() const { return m_nDone > 0; }
    [[nodiscard]] bool CanRedo() const { return m_nDone < m_positions.size(); }
    // Takes back the last step: calls `apply` with the state before for each of its changes,
    // the last made first. Answers the lowest position it touched, -1 when there was no step.
    int64_t Undo(const Apply& apply);
    // Brings the step taken back last again, its changes in the order made.
    int64_t Redo(const Apply& apply);

    // Remembers the present state as the one a complete copy holds, and tells whether the
    // steps have come back to it. A remembered state whose steps were dropped never comes back.
    void MarkSaved() { m_nSaved = m_nDone; }
    [[nodiscard]] bool IsAtSaved() const { return m_nSaved == m_nDone; }

    void Clear();

    // Changes kept, taken back ones included, and the bytes their arrays hold.
    [[nodiscard]] size_t ChangeCount() const { return m_positions.size(); }
    [[nodiscard]] size_t MemoryBytes() const;

private:
    // In the state before: set on the first change of a step.
    static constexpr int16_t STEP_START = 0x4000;
    static constexpr size_t NEVER = SIZE_MAX;

    [[nodiscard]] bool IsStepStart(size_t i) const { return (m_before[i] & STEP_START) != 0; }
    [[nodiscard]] int StateBefore(size_t i) const;

    std::vector<int64_t> m_positions;
    std::vector<int16_t> m_before;
    std::vector<uint8_t> m_after;
    // Changes of the steps done; those behind it were taken back.
    size_t m_nDone = 0;
    size_t m_nSaved = 0;
    bool m_bStepOpen = false;
};
