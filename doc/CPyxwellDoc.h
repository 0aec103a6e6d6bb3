#pragma once

#include "doc/OpenMarks.h"
#include "doc/SByteChange.h"
#include "doc/CUndoHistory.h"
#include "platform/CPosixFile.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CCopyProgress;
class IDocFrame;
class IDocUi;
class IDocView;
class IPageCompare;

// Position requests: a real file position, or one of these codes. They are the 32-bit values
// 0xFFFFFFFF down to 0xFFFFFFFB zero-extended, so a real position equal to one of them is
// taken as the code.
constexpr int64_t POS_FIRST = 0xFFFFFFFFLL;
constexpr int64_t POS_LAST = 0xFFFFFFFELL;
constexpr int64_t POS_NEXT = 0xFFFFFFFDLL;
constexpr int64_t POS_PREV = 0xFFFFFFFCLL;
constexpr int64_t POS_CURRENT = 0xFFFFFFFBLL;

constexpr uint32_t PAGE_BUFFER_SIZE = 65535;
constexpr uint32_t LOOKAHEAD_BYTES = 50;
// The largest page a view may ask for: the buffer less the look-ahead.
constexpr uint32_t MAX_PAGE_BYTES = PAGE_BUFFER_SIZE - LOOKAHEAD_BYTES;
// What the position bar answers when no page size of its own is in use.
constexpr uint32_t NO_PAGE_SIZE = 0xFFFFFFFF;

constexpr unsigned char FLAG_CHANGED = 1;
constexpr unsigned char FLAG_MARKED = 2;
// The byte differs from the compared file's byte at the same position.
constexpr unsigned char FLAG_DIFFERENT = 4;

// The open data file, its current page with the look-ahead bytes, the changed bytes and the
// marks. The data file is only ever read; changes go into a copy ("Speichern unter").
class CPyxwellDoc {
public:
    enum class OpenResult { Opened, AlreadyOpen, Cancelled };

    CPyxwellDoc();
    ~CPyxwellDoc();
    CPyxwellDoc(const CPyxwellDoc&) = delete;
    CPyxwellDoc& operator=(const CPyxwellDoc&) = delete;

    // Wiring: the main window (nullptr while there is none), the dialogs and the views. A main
    // window that arrives after the file was opened (the first open at start-up) is shown the open
    // file's range, length and mark count at once.
    void SetFrame(IDocFrame* pFrame);
    void SetUi(IDocUi* pUi) { m_pUi = pUi; }
    // The file the page is compared with while a comparison is held; nullptr for none.
    void SetPageCompare(IPageCompare* pCompare) { m_pCompare = pCompare; }
    void AddView(IDocView* pView);
    void RemoveView(IDocView* pView);
    void UpdateAllViews(int hint, void* pHint = nullptr);

    // The framework's entries: an empty document, and opening a file with the unsaved-changes
    // question first, the file getting `marks`. AlreadyOpen means the path names the open
    // file: it stays as it is, except that found positions in `marks` replace its marks, and
    // the caller only activates its window.
    void OnNewDocument();
    OpenResult OpenDocumentFile(const std::string& path, OpenMarks marks = {});

    [[nodiscard]] bool IsOpen() const { return m_file.IsOpen(); }
    [[nodiscard]] bool HasChanges() const { return !m_arChanges.empty(); }
    [[nodiscard]] bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }
    [[nodiscard]] const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path) { m_strPathName = path; }
    // The file name without its directory: the title the window shows.
    [[nodiscard]] std::string GetTitle() const;

    // Page movement. MoveTo throws CFileError when seeking or reading fails; the page is then
    // left consistent (the old page on a bad seek, an empty one on a read error).
    bool MoveTo(int64_t request, bool bUpdateBar);
    // Moves to a byte of the file, never taken as a request code: in a file of 4 GiB or more
    // the positions 4294967291 to 4294967295 are bytes like any other. For what the user typed
    // or chose (the position bar, a mark).
    bool MoveToPosition(int64_t pos, bool bUpdateBar);
    [[nodiscard]] bool CanMove(int64_t request) const;
    [[nodiscard]] int64_t ResolvePosition(int64_t request) const;
    [[nodiscard]] uint32_t GetStep() const;
    void PreparePage();

    // Changed bytes. Each change is a step that Undo takes back; with `bAmend` a change of the
    // same position as the last step joins it (the second digit typed into a hex cell). A
    // change to the value the byte already has is no step of its own.
    void SetByte(int64_t pos, int value, bool bAmend = false);
    // Overwrites the bytes from `pos` on as one step (a paste). False, with nothing changed,
    // when they would not all fit before the end of the file.
    bool SetBytes(int64_t pos, const std::vector<unsigned char>& bytes);
    [[nodiscard]] bool CanUndo() const { return m_history.CanUndo(); }
    [[nodiscard]] bool CanRedo() const { return m_history.CanRedo(); }
    // Take back the last step, or bring the one taken back last again. The page shows the
    // result; the caller tells the views. Answer the lowest position the step touched, -1
    // when there was none. With every step taken back there are no changes, and the document
    // is modified only when it differs from the last complete copy.
    int64_t Undo();
    int64_t Redo();
    // The changes inside [start, start + length), ascending.
    [[nodiscard]] std::vector<SByteChange> ChangesIn(int64_t start, int64_t length) const;
    [[nodiscard]] bool HasChangesIn(int64_t start, int64_t length) const;
    [[nodiscard]] const CUndoHistory& History() const { return m_history; }
    [[nodiscard]] bool IsByteChanged(int i) const { return (m_abFlags[i] & FLAG_CHANGED) != 0; }
    [[nodiscard]] bool IsByteMarked(int i) const { return (m_abFlags[i] & FLAG_MARKED) != 0; }
    [[nodiscard]] bool IsByteDifferent(int i) const { return (m_abFlags[i] & FLAG_DIFFERENT) != 0; }

    bool OpenFile(const std::string& path, OpenMarks marks = {});
    bool OnOpenDocument(const std::string& path, OpenMarks marks = {});
    void DeleteContents();
    // Writes a complete copy with every change applied; throws CFileError on failure, with
    // the target untouched and the shown page unchanged. Answers false, with the user told
    // and the target untouched, when the data file changed so that the copy could not hold
    // every change.
    bool OnSaveDocument(const std::string& path);
    // "Speichern unter": the save dialog, then the copy. File errors are reported through
    // the dialogs interface and answer false.
    bool OnFileSaveAs();
    // Writes the bytes [start, start + length) as shown, changes applied, into a new file by
    // the same copy as OnSaveDocument. Throws CFileError on failure; answers false, with the
    // user told, when the range no longer lies within the data file.
    bool SaveRange(const std::string& path, int64_t start, int64_t length);
    // "Bereich speichern unter": the save dialog, then SaveRange; errors are reported.
    bool OnSaveRangeAs(int64_t start, int64_t length);
    // The name proposed for a range: the data file's with the first and the last position
    // before its extension.
    [[nodiscard]] std::string DefaultRangeFileName(int64_t start, int64_t length) const;
    bool SaveModified();
    [[nodiscard]] bool CanCloseFrame() const;
    // A task beside the window's thread reads the data file (a comparison): meanwhile, as
    // during a copy, no other file may be opened and the window not close.
    void SetTaskRunning(bool bRunning) { m_bTaskRunning = bRunning; }

    // Marks.
    void SetMark(int64_t pos, bool bSet);
    bool FindMark(int64_t request, int64_t* pPos) const;
    void ClearMarks();
    void RemoveAllMarks();
    // Found positions (increasing, each once) become the marks, or are added to those there
    // are; the view is told.
    void SetFoundMarks(std::vector<int64_t> positions, bool bReplace);
    void SortMarks();
    bool ReadMarks(const std::string& path);
    bool WriteMarks(const std::string& path);
    void ImportMarks();
    void ExportMarks();
    // The data file's path with its extension replaced by ".mrk".
    [[nodiscard]] std::string DefaultMarksFileName() const;
    [[nodiscard]] int64_t GetMarkCount() const { return static_cast<int64_t>(m_arMarks.size()); }
    [[nodiscard]] const std::vector<int64_t>& GetMarks() const { return m_arMarks; }

    CPosixFile m_file;
    int64_t m_nFileLength = 0;
    uint32_t m_nPageBytes = 0;
    uint32_t m_nExtraBytes = 0;
    std::array<unsigned char, PAGE_BUFFER_SIZE> m_abPage{};
    std::array<unsigned char, PAGE_BUFFER_SIZE> m_abFlags{};
    int64_t m_nPageStart = 0;
    // One entry per changed position with its new value; kept by position so that a page
    // load only visits the changes inside the page.
    std::map<int64_t, int> m_arChanges;
    // Ascending; duplicates come from marks files and found positions.
    std::vector<int64_t> m_arMarks;

private:
    // The view's page size, cut to what the page buffer holds beside the look-ahead.
    [[nodiscard]] uint32_t ViewPageBytes() const;
    void ShowMarkCount();
    void SetMarkFlag(int64_t pos);
    // MoveTo (a request) and MoveToPosition (a byte of the file).
    bool LoadPage(int64_t where, bool bRequest, bool bUpdateBar);
    enum class CopyResult { Done, Cancelled, FileChanged };
    // Writes the copy: the bytes [start, start + length) of the data file with `changes`
    // (ascending, inside the range) applied; `before` is the data file's status when the copy
    // was asked for. Runs beside the window's thread: it reads the data file and nothing else
    // of the document.
    CopyResult WriteCopy(const std::string& path, int64_t start, int64_t length,
                         const CPosixFile::SStatus& before, const std::vector<SByteChange>& changes,
                         CCopyProgress& progress) const;
    // Runs WriteCopy with the progress dialog; throws what it threw. False when it was
    // cancelled or the data file changed meanwhile (the user is told).
    bool RunCopy(const std::string& path, int64_t start, int64_t length, const char* text);
    // Records a changed byte and shows it when it is loaded.
    void PutByte(int64_t pos, unsigned char value);
    [[nodiscard]] int StateOf(int64_t pos) const;
    [[nodiscard]] bool IsLoaded(int64_t pos) const;
    // Reads the loaded bytes again and applies the changes and marks.
    void ReloadPage();
    int64_t TakeStep(int64_t (CUndoHistory::*take)(const CUndoHistory::Apply&));
    // Compares the data file with what the document took it to be. A new length is taken
    // for paging, the bars, the view and the copy; a file that its name no longer leads to
    // (renamed, replaced, deleted) is shown and copied on as it is held. Answers what the
    // user is to be told, once per change; empty when nothing changed.
    std::string NoticeFileChange();
    [[nodiscard]] bool HasChangesFrom(int64_t pos) const;
    // Takes in a change of the data file before a copy. False, with the user told, when the
    // copy could not hold every change.
    bool CheckBeforeCopy();
    void Tell(const std::string& text);
    // Writes every mark to a marks file; throws CFileError with the earlier file intact.
    void WriteMarksFile(const std::string& path);

    CUndoHistory m_history;
    IDocFrame* m_pFrame = nullptr;
    IDocUi* m_pUi = nullptr;
    std::vector<IDocView*> m_views;
    bool m_bModified = false;
    // Counts the changes made, so that a copy knows whether one came while it ran.
    uint64_t m_nChangeSerial = 0;
    // A copy or another task reads the data file: no other file may be opened, the window not
    // close.
    bool m_bTaskRunning = false;
    IPageCompare* m_pCompare = nullptr;
    // The data file's name no longer leads to it, and the user was told.
    bool m_bReplacedNoticed = false;
    std::string m_strPathName;
};
