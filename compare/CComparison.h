#pragma once

#include "doc/CPyxwellDoc.h"
#include "doc/IPageCompare.h"
#include "doc/SByteRange.h"
#include "platform/CPosixFile.h"
#include "task/CTaskOf.h"
#include "task/ETaskOutcome.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class CFileCompare;
class CFileError;
class IDocUi;

// The open file compared with another one. A comparison reads both files to their ends on a
// task, which the window follows with progress and "Abbrechen"; the first byte of every run of
// differing bytes becomes a mark, and a message gives the result. Then the comparison is held:
// every page the document loads is compared with the other file's bytes at the same positions, read
// afresh, and the bytes that differ are flagged. The other file is only ever read; a change of it
// is told when the next page is read, as for the open file.
class CComparison : public IPageCompare {
public:
    // The equal stretches of the shorter file's length in which the differing bytes of a held
    // comparison are counted, for DifferenceRanges.
    static constexpr size_t MAP_BUCKETS = 4096;

    // More runs than `nRunLimit` are not turned into marks.
    CComparison(CPyxwellDoc& doc, IDocUi& ui, size_t nRunLimit);
    ~CComparison() override;
    CComparison(const CComparison&) = delete;
    CComparison& operator=(const CComparison&) = delete;

    // Starts comparing the open file, as shown with its unsaved changes, with the file at
    // `path`, on Task(). Meanwhile no other file may be opened and the window not close. False,
    // with the error reported, when either file cannot be opened; nothing runs then.
    bool Start(const std::string& path, bool bReplace);
    // Asks a running comparison to stop; Finish then changes nothing, even when the task came
    // through as the stop came.
    void Stop();
    // Once the task has finished: the run starts replace the marks or are added to them, and
    // the page goes to the first run. A stopped comparison changes nothing, nor does one during
    // which a file changed or one with more runs than the limit (both told); a file that cannot
    // be read is reported. Answers whether a comparison is held now.
    bool Finish();
    [[nodiscard]] bool IsRunning() const { return m_bRunning; }
    [[nodiscard]] const CTask& Task() const { return m_task; }
    // The text of the comparison's progress.
    [[nodiscard]] const std::string& ProgressText() const { return m_strProgress; }
    // "Vergleich beenden": the comparison is dropped and the page shows no differences.
    void End();

    [[nodiscard]] bool IsActive() const { return m_pOther != nullptr; }
    // The other file as it was named for the comparison.
    [[nodiscard]] const std::string& OtherPath() const { return m_strOtherPath; }
    // The other file's byte at `pos`: none without a comparison, beyond its end, or when it
    // cannot be read.
    [[nodiscard]] std::optional<unsigned char> OtherByte(int64_t pos);
    // The stretches of MAP_BUCKETS that hold a differing byte, as ranges of the file; none when
    // the shorter file is empty.
    [[nodiscard]] std::vector<SByteRange> DifferenceRanges() const;
    // Told whenever a comparison begins to be held or is dropped.
    void SetChangedHandler(std::function<void()> handler) { m_fnChanged = std::move(handler); }

    void FlagPage(CPyxwellDoc& doc) override;
    void DocumentClosed() override;

private:
    // What a running comparison reads and knows of its start.
    struct SRun {
        std::unique_ptr<CPosixFile> pOther;
        CPosixFile data;
        std::string strPath;
        bool bReplace = false;
        int64_t nLengthA = 0;
        int64_t nLengthB = 0;
        CPosixFile::SStatus statusA;
        CPosixFile::SStatus statusB;
        std::vector<SByteChange> changes;
        std::unique_ptr<CFileCompare> pCompare;
    };
    // An error of the open file is told by its own name.
    void Report(const CFileError& error, const std::string& dataPath);
    // Holds the comparison that came through: the other file, its run starts as marks, the
    // page at the first run.
    void Hold(std::unique_ptr<CPosixFile> other, const std::string& path, CFileCompare& compare,
              bool bReplace);
    // Drops the held comparison without touching the page; the handler is told.
    void Drop();
    // Reads the other file's bytes for the document's page, after telling of a change of it.
    void ReadOtherPage(int64_t start, uint32_t n);
    // What has changed about the other file since it was compared; empty when nothing.
    [[nodiscard]] std::string NoticeOtherChange();
    void Tell(const std::string& text);

    CPyxwellDoc& m_doc;
    IDocUi& m_ui;
    size_t m_nRunLimit;
    std::function<void()> m_fnChanged;

    std::unique_ptr<CPosixFile> m_pOther;
    std::string m_strOtherPath;
    // The other file as compared: its length and the time of its last change.
    int64_t m_nOtherLength = 0;
    struct timespec m_modified {};
    bool m_bReplacedNoticed = false;
    std::vector<int64_t> m_arMap;
    int64_t m_nMapLength = 0;

    // The other file's bytes for the page last flagged.
    std::array<unsigned char, PAGE_BUFFER_SIZE> m_abOther{};
    int64_t m_nOtherStart = -1;
    uint32_t m_nOtherAsked = 0;
    uint32_t m_nOtherBytes = 0;

    bool m_bRunning = false;
    bool m_bStopAsked = false;
    std::string m_strProgress;
    std::unique_ptr<SRun> m_pRun;
    // Last: its workers read the run's files, so it goes first.
    CTaskOf<ETaskOutcome> m_task;
};
