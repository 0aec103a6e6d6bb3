#include "tests/edit/EditFixture.h"

#include <map>
#include <vector>

namespace {

using UndoTest = EditFixture;
using Changes = std::map<int64_t, int>;

// Typed bytes on three pages and a paste, taken back one by one from another page and brought
// again: each step restores exactly the state before it, the loaded page shows the file's
// bytes again, and with every step taken back the document has no changes and asks nothing.
TEST_F(UndoTest, UndoAndRedoAcrossPagesBackToNoChanges) {
    const auto original = Pattern(10000);
    Open(dir.Write("data", original));
    doc.SetByte(5, 0xA0);
    ASSERT_TRUE(doc.MoveToPosition(5000, false));
    doc.SetByte(5001, 0xB1);
    ASSERT_TRUE(doc.MoveToPosition(9000, false));
    ASSERT_TRUE(doc.SetBytes(9000, {1, 2, 3, 4}));
    doc.SetByte(5, 0xA1); // over a change of its own: taken back to A0, not to the file
    const Changes all = doc.m_arChanges;
    ASSERT_TRUE(doc.MoveToPosition(5000, false));

    const std::vector<std::pair<int64_t, Changes>> undone = {
        {5, {{5, 0xA0}, {5001, 0xB1}, {9000, 1}, {9001, 2}, {9002, 3}, {9003, 4}}},
        {9000, {{5, 0xA0}, {5001, 0xB1}}},
        {5001, {{5, 0xA0}}},
        {5, {}},
    };
    for (const auto& [pos, changes] : undone) {
        SCOPED_TRACE(pos);
        EXPECT_TRUE(doc.CanUndo());
        EXPECT_EQ(doc.Undo(), pos);
        EXPECT_EQ(doc.m_arChanges, changes);
    }
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.Undo(), -1);
    EXPECT_FALSE(doc.HasChanges());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(Page(), std::vector<unsigned char>(original.begin() + 5000, original.begin() + 5256));
    EXPECT_EQ(doc.m_abFlags[1] & FLAG_CHANGED, 0);

    for (const int64_t pos : {5, 5001, 9000, 5})
        EXPECT_EQ(doc.Redo(), pos);
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_EQ(doc.Redo(), -1);
    EXPECT_EQ(doc.m_arChanges, all);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_abPage[1], 0xB1);
    EXPECT_NE(doc.m_abFlags[1] & FLAG_CHANGED, 0);
}

// The two digits typed into a hex cell make one step; a value typed again is none; a new
// change drops what was taken back.
TEST_F(UndoTest, StepsOfTyping) {
    Open(dir.Write("data", Pattern(100)));
    doc.SetByte(7, 0x30);       // first digit
    doc.SetByte(7, 0x3F, true); // second digit
    doc.SetByte(7, 0x3F);       // typed behind the second digit: the same value again
    doc.SetByte(8, 0x41, true); // another cell: a step of its own
    EXPECT_EQ(doc.Undo(), 8);
    EXPECT_EQ(doc.Undo(), 7);
    EXPECT_FALSE(doc.HasChanges());

    doc.Redo();
    doc.SetByte(9, 1);
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_EQ(doc.m_arChanges, (Changes{{7, 0x3F}, {9, 1}}));
    // A second digit after an undo starts a step: the one taken back stays taken back.
    doc.Undo();
    doc.SetByte(9, 2, true);
    EXPECT_EQ(doc.Undo(), 9);
    EXPECT_EQ(doc.m_arChanges, (Changes{{7, 0x3F}}));
}

// A paste past the end changes nothing and is no step; one that ends on the last byte fits.
TEST_F(UndoTest, PasteMustFitBeforeTheEnd) {
    Open(dir.Write("data", Pattern(100)));
    doc.SetByte(0, 9);
    EXPECT_FALSE(doc.SetBytes(98, {1, 2, 3}));
    EXPECT_FALSE(doc.SetBytes(100, {1}));
    EXPECT_FALSE(doc.SetBytes(-1, {1}));
    EXPECT_FALSE(doc.SetBytes(0, {}));
    EXPECT_EQ(doc.m_arChanges, (Changes{{0, 9}}));
    EXPECT_TRUE(doc.SetBytes(97, {1, 2, 3}));
    EXPECT_EQ(doc.Undo(), 97);
    EXPECT_EQ(doc.m_arChanges, (Changes{{0, 9}}));
}

// The question on opening another file follows the complete copy: a step taken back after it
// makes the document differ from the copy, bringing it again makes them equal.
TEST_F(UndoTest, ModifiedFollowsTheLastCopy) {
    Open(dir.Write("data", Pattern(100)));
    doc.SetByte(1, 0);
    doc.SetByte(2, 0);
    ASSERT_TRUE(doc.OnSaveDocument(dir.File("copy")));
    EXPECT_FALSE(doc.IsModified());
    doc.Undo();
    EXPECT_TRUE(doc.IsModified());
    doc.Redo();
    EXPECT_FALSE(doc.IsModified());
    // Once the copy's state can no longer come back, only taking back everything clears it.
    doc.Undo();
    doc.SetByte(3, 0);
    doc.Undo();
    EXPECT_TRUE(doc.IsModified());
    doc.Undo();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.HasChanges());
}

// Opening another file starts a history of its own.
TEST_F(UndoTest, NewFileHasNoSteps) {
    Open(dir.Write("data", Pattern(100)));
    doc.SetByte(1, 0);
    ui.m_answer = IDocUi::Answer::No;
    Open(dir.Write("other", Pattern(100)));
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());
}

} // namespace
