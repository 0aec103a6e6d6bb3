/*
 * Compares the open document, with its unsaved changes, against another file on a background task,
 * then holds the result. Start opens both files on descriptors of their own, records their lengths
 * and status and starts the task. Stop only asks the task to stop. Finish takes the outcome and
 * either reports an error, a change during the run or too many runs, or calls Hold. Hold keeps the
 * other file, the bucket map and the run marks. While a comparison is held, the document calls
 * FlagPage for each page it loads. End and DocumentClosed drop the comparison. m_bRunning
 * separates a run that is going on from a held result.
 */
#include "compare/CComparison.h"

#include "compare/CFileCompare.h"
#include "doc/Hints.h"
#include "doc/IDocUi.h"
#include "platform/CFileError.h"
#include "task/CTaskContext.h"
#include "text/GroupedNumber.h"

#include <algorithm>
#include <exception>
#include <sys/stat.h>

namespace {

// Joins with a newline only when both parts have text; for example ("", "b") gives "b".
std::string Lines(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty())
        return first + second;
    return first + "\n" + second;
}

std::string Number(int64_t n) {
    return GroupedNumber(n);
}

// Three wordings: a single byte, one run of several bytes, or several runs.
std::string DifferenceText(int64_t bytes, int64_t runs) {
    if (bytes == 1)
        return "1 Byte ist verschieden.\nEs ist markiert.";
    if (runs == 1)
        return Number(bytes) + " Byte in einem Abschnitt sind verschieden.\nDer Abschnitt ist an "
                               "seinem ersten Byte markiert.";
    return Number(bytes) + " Byte in " + Number(runs) +
           " Abschnitten sind verschieden.\nJeder Abschnitt ist an seinem ersten Byte markiert.";
}

// The message at the end of a comparison.
std::string ResultText(int64_t bytes, int64_t runs, int64_t lengthA, int64_t lengthB,
                       bool bChanges) {
    // The files count as equal only with no differing byte and equal lengths. For example, 0
    // differing bytes with lengths 100 and 120 gives the shorter-file sentence and then the line
    // with both lengths.
    std::string text;
    if (bytes == 0 && lengthA == lengthB) {
        text = "Die Dateien sind gleich.";
    } else {
        text = bytes == 0 ? "Bis zum Ende der kürzeren Datei sind die Dateien gleich."
                          : DifferenceText(bytes, runs);
        if (lengthA != lengthB)
            text = Lines(text, "Die Längen sind verschieden: die geöffnete Datei hat " +
                                   Number(lengthA) + " Byte, die Vergleichsdatei " +
                                   Number(lengthB) + " Byte.");
    }
    if (bChanges)
        text = Lines(text,
                     "Verglichen wurde die geöffnete Datei mit ihren ungespeicherten Änderungen.");
    return text;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Gives a zeroed time when fstat fails.
timespec Modified(const CPosixFile& file) {
    struct stat st {};
    if (::fstat(file.Fd(), &st) != 0)
        return {};
    return st.st_mtim;
}

} // namespace

CComparison::CComparison(CPyxwellDoc& doc, IDocUi& ui, size_t nRunLimit)
    : m_doc(doc), m_ui(ui), m_nRunLimit(nRunLimit) {}

// The task is stopped and joined before the document's running flag is cleared. The page compare
// is unset, so the document no longer refers to this object.
CComparison::~CComparison() {
    m_task.Stop();
    m_task.Join();
    if (m_bRunning)
        m_doc.SetTaskRunning(false);
    if (IsActive())
        m_doc.SetPageCompare(nullptr);
}

void CComparison::Tell(const std::string& text) {
    if (!text.empty())
        m_ui.ShowMessage(text);
}

// Errors on the private descriptor of the open file are reported under the document's path name,
// not under the name that descriptor was opened by.
void CComparison::Report(const CFileError& error, const std::string& dataPath) {
    m_ui.ReportFileError(error.Path() == dataPath ? CFileError(error.Cause(), m_doc.GetPathName())
                                                  : error);
}

bool CComparison::Start(const std::string& path, bool bReplace) {
    if (!m_doc.IsOpen() || m_bRunning)
        return false;
    // The run's state is owned by m_pRun from here until Finish takes it over.
    auto run = std::make_unique<SRun>();
    run->pOther = std::make_unique<CPosixFile>();
    // The open file through a description of its own, so that reading ahead for the
    // comparison leaves the view's reading of it alone.
    const std::string dataPath = m_doc.m_file.OpenName();
    try {
        // When either open throws, the error is reported and nothing is marked as running. The
        // partly filled run is freed on return.
        run->pOther->OpenData(path, false);
        run->data.OpenData(dataPath, false);
    } catch (const CFileError& error) {
        Report(error, dataPath);
        return false;
    }
    run->strPath = path;
    run->bReplace = bReplace;
    run->nLengthA = m_doc.m_nFileLength;
    run->nLengthB = run->pOther->Length();
    // A write into either file while it is read, also one that keeps its length, leaves runs
    // that hold for neither state of it.
    run->statusA = run->data.CurrentStatus();
    run->statusB = run->pOther->CurrentStatus();
    // The unsaved changes are captured as they stand now, so the task compares the document in
    // this state.
    run->changes = m_doc.ChangesIn(0, run->nLengthA);
    run->pCompare = std::make_unique<CFileCompare>(m_nRunLimit);
    run->pCompare->SetMapBuckets(MAP_BUCKETS);
    m_pRun = std::move(run);
    m_strProgress = "Die Datei wird mit " + path + " verglichen ...";
    m_bStopAsked = false;
    m_bRunning = true;
    m_doc.SetTaskRunning(true);
    // The task gets a raw pointer to the run. m_pRun keeps the run alive until Finish has taken
    // the outcome, and the destructor joins the task before the members go.
    SRun* pRun = m_pRun.get();
    m_task.Start("pyx-compare", [pRun](CTaskContext& context) {
        const ETaskOutcome outcome = pRun->pCompare->Compare(
            pRun->data, pRun->nLengthA, pRun->changes, *pRun->pOther, pRun->nLengthB, context);
        context.Report(outcome);
        return outcome;
    });
    return true;
}

void CComparison::Stop() {
    // Does nothing when no comparison runs; otherwise it only asks, and Finish still takes the
    // outcome.
    if (!m_bRunning)
        return;
    m_bStopAsked = true;
    m_task.Stop();
}

bool CComparison::Finish() {
    // With nothing running, the held state is left unchanged.
    if (!m_bRunning)
        return IsActive();
    ETaskOutcome outcome = ETaskOutcome::Stopped;
    std::optional<CFileError> error;
    try {
        // Take can rethrow the task's CFileError; the outcome stays Stopped in that case.
        outcome = m_task.Take();
    } catch (const CFileError& e) {
        error = e;
    }
    m_bRunning = false;
    m_doc.SetTaskRunning(false);
    // Moved to a local, so the run is freed when Finish returns on any path.
    const std::unique_ptr<SRun> run = std::move(m_pRun);
    if (error) {
        Report(*error, run->data.Path());
        return IsActive();
    }
    // A stop that came as the last block was done still counts: the user saw it taken.
    if (outcome == ETaskOutcome::Stopped || m_bStopAsked)
        return IsActive();
    CFileCompare& compare = *run->pCompare;
    // The open file counts as changed when its length or status moved, or when the task saw a
    // source change while FirstChanged is set. The other file counts as changed by its length or
    // status alone.
    const bool bChangedA = m_doc.m_file.CurrentLength() != run->nLengthA ||
                           !(run->data.CurrentStatus() == run->statusA) ||
                           (outcome == ETaskOutcome::SourceChanged && compare.FirstChanged());
    const bool bChangedB = run->pOther->CurrentLength() != run->nLengthB ||
                           !(run->pOther->CurrentStatus() == run->statusB);
    if (outcome == ETaskOutcome::SourceChanged || bChangedA || bChangedB) {
        Tell("Die Datei " + (bChangedA ? m_doc.GetPathName() : run->strPath) +
             " wurde während des Vergleichs verändert.\nEs wurde nichts geändert.");
        return IsActive();
    }
    // More runs than the limit: only the counts are told, and nothing is held.
    if (compare.Overflowed()) {
        Tell("Die Dateien unterscheiden sich in " + Number(compare.Runs()) + " Abschnitten (" +
             Number(compare.DifferentBytes()) +
             " Byte): zu viele, um jeden zu markieren.\nEs wurde nichts geändert.");
        return IsActive();
    }
    // The comparison is held, with its marks and page in place, before the result text is shown.
    Hold(std::move(run->pOther), run->strPath, compare, run->bReplace);
    m_ui.ShowInfo(ResultText(compare.DifferentBytes(), compare.Runs(), run->nLengthA,
                             run->nLengthB, !run->changes.empty()));
    return true;
}

void CComparison::Hold(std::unique_ptr<CPosixFile> other, const std::string& path,
                       CFileCompare& compare, bool bReplace) {
    // The other file's length and modification time at this point are the baseline that
    // NoticeOtherChange checks against. An m_nOtherStart of -1 makes the next FlagPage read the
    // other file's page.
    m_pOther = std::move(other);
    m_strOtherPath = path;
    m_nOtherLength = m_pOther->Length();
    m_modified = Modified(*m_pOther);
    m_bReplacedNoticed = false;
    m_arMap = compare.Map();
    m_nMapLength = compare.CommonLength();
    m_nOtherStart = -1;
    m_doc.SetPageCompare(this);
    std::optional<CFileError> moveError;
    // With runs, their start positions become the found marks and the page moves to the first of
    // them. An error in that move is kept until the views are updated and the change handler has
    // run, and is reported after that.
    if (compare.Runs() > 0) {
        std::vector<int64_t> starts = compare.TakeRunStarts();
        const int64_t first = starts.front();
        m_doc.SetFoundMarks(std::move(starts), bReplace);
        try {
            m_doc.MoveToPosition(first, true);
        } catch (const CFileError& e) {
            moveError = e;
        }
        m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    } else {
        // Without runs, the page is prepared again and the views get a marks hint in place of a
        // page load.
        m_doc.PreparePage();
        m_doc.UpdateAllViews(HINT_MARKS_CHANGED);
    }
    if (m_fnChanged)
        m_fnChanged();
    if (moveError)
        m_ui.ReportFileError(*moveError);
}

// Releases the other file and the map and unregisters from the document. The page itself is not
// prepared again; End does that.
void CComparison::Drop() {
    m_pOther.reset();
    m_arMap.clear();
    m_nOtherStart = -1;
    m_doc.SetPageCompare(nullptr);
    if (m_fnChanged)
        m_fnChanged();
}

// Merges the nonzero buckets of the map into byte ranges of the common length.
std::vector<SByteRange> CComparison::DifferenceRanges() const {
    std::vector<SByteRange> ranges;
    const auto buckets = static_cast<int64_t>(m_arMap.size());
    if (buckets == 0)
        return ranges;
    // The buckets as the comparison filled them: equal widths, the last one to the end.
    const int64_t width = std::max<int64_t>(1, m_nMapLength / buckets);
    for (int64_t i = 0; i < buckets; ++i) {
        if (m_arMap[static_cast<size_t>(i)] == 0)
            continue;
        // For example, a length of 1000 in 4 buckets gives a width of 250. Nonzero buckets 1 and 2
        // merge into the range starting at 250 with length 500. With a length of 1003, the last
        // bucket runs from 750 to 1003.
        const int64_t start = i * width;
        const int64_t end = i == buckets - 1 ? m_nMapLength : std::min(m_nMapLength, start + width);
        if (!ranges.empty() && ranges.back().nStart + ranges.back().nLength == start)
            ranges.back().nLength += end - start;
        else
            ranges.push_back({start, end - start});
    }
    return ranges;
}

void CComparison::End() {
    if (!IsActive())
        return;
    Drop();
    m_doc.PreparePage();
    m_doc.UpdateAllViews(HINT_MARKS_CHANGED);
}

// Drops the comparison without preparing a page, unlike End.
void CComparison::DocumentClosed() {
    Drop();
}

std::string CComparison::NoticeOtherChange() {
    std::string notice;
    // The rename-or-replace notice is given at most once for each held comparison.
    if (!m_bReplacedNoticed && !m_pOther->IsSameFile(m_strOtherPath)) {
        m_bReplacedNoticed = true;
        notice = "Die Vergleichsdatei " + m_strOtherPath +
                 " wurde umbenannt, ersetzt oder gelöscht.\nVerglichen wird weiter mit der "
                 "Datei, die beim Vergleich diesen Namen hatte.";
    }
    const int64_t length = m_pOther->CurrentLength();
    const timespec modified = Modified(*m_pOther);
    // Neither the length nor the time changed: only the rename notice, if there is one, is
    // returned.
    if (length == m_nOtherLength && SameTime(modified, m_modified))
        return notice;
    std::string text = "Die Vergleichsdatei " + m_strOtherPath + " wurde verändert.";
    if (length != m_nOtherLength)
        text += "\nIhre Länge ist jetzt " + Number(length) + " Byte (zuvor " +
                Number(m_nOtherLength) + " Byte).";
    text += "\nDie Markierungen gelten für den Stand beim Vergleich; die Seiten zeigen die "
            "Unterschiede zum jetzigen Stand.";
    // The new length and time become the baseline, so the same change is told only once.
    m_nOtherLength = length;
    m_modified = modified;
    return Lines(notice, text);
}

void CComparison::ReadOtherPage(int64_t start, uint32_t n) {
    // Start and size are recorded before the read, so a failed read still counts for this page and
    // is not retried on the next FlagPage. m_nOtherBytes stays 0 after a failure, and a read near
    // the other file's end may return fewer bytes than asked.
    m_nOtherStart = start;
    m_nOtherAsked = n;
    m_nOtherBytes = 0;
    std::string notice = NoticeOtherChange();
    try {
        m_nOtherBytes = static_cast<uint32_t>(m_pOther->ReadAt(m_abOther.data(), n, start));
    } catch (const CFileError& error) {
        notice = Lines(notice, error.Text());
    }
    // Told once the page is shown: this runs while the document loads it.
    if (!notice.empty())
        m_ui.ShowMessageLater(notice);
}

void CComparison::FlagPage(CPyxwellDoc& doc) {
    if (!IsActive())
        return;
    // The extra bytes after the page are compared as well.
    const uint32_t n = doc.m_nPageBytes + doc.m_nExtraBytes;
    if (doc.m_nPageStart != m_nOtherStart || n != m_nOtherAsked)
        ReadOtherPage(doc.m_nPageStart, n);
    // Bytes past what was read from the other file, for example beyond its end, have the
    // difference flag cleared.
    for (uint32_t i = 0; i < n; ++i) {
        unsigned char& flags = doc.m_abFlags[i];
        if (i < m_nOtherBytes && doc.m_abPage[i] != m_abOther[i])
            flags |= FLAG_DIFFERENT;
        else
            flags &= static_cast<unsigned char>(~FLAG_DIFFERENT);
    }
}

std::optional<unsigned char> CComparison::OtherByte(int64_t pos) {
    if (!IsActive() || pos < 0)
        return std::nullopt;
    // Served from the other file's cached page when inside it. For example, a start of 4096 with
    // 512 bytes gives m_abOther[4] for position 4100. With the start at -1 and no bytes, nothing
    // falls inside.
    if (pos >= m_nOtherStart && pos < m_nOtherStart + m_nOtherBytes)
        return m_abOther[static_cast<size_t>(pos - m_nOtherStart)];
    unsigned char b = 0;
    try {
        // Any result other than exactly one byte, or a read error, gives no byte.
        if (m_pOther->ReadAt(&b, 1, pos) == 1)
            return b;
    } catch (const CFileError&) {
    }
    return std::nullopt;
}
