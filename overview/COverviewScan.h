#pragma once

#include "overview/CByteSummary.h"
#include "overview/COverviewRows.h"
#include "task/CHandOver.h"
#include "task/CTask.h"
#include "task/ETaskOutcome.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Finds out what every row of the overview holds, on a task whose workers share the rows out.
// First each row is sampled: its holes are found without reading them, and a few KiB spread
// over its data are read (all of it when that is little). Then the rows are refined in order:
// every byte of their data is read and counted. Refining runs at idle priority for the
// processor and the disk, so that it takes only time that nothing else wants, and its reads are
// marked as read once, so that the page cache lets them go before other files. The rows come
// through a hand-over; the window collects those found so far whenever it likes. A file
// written while it is read ends the run as SourceChanged.
//
// A worker at idle priority gets the processor only when nothing else wants it: on a busy
// machine it may wait seconds to learn that it is to stop. Stop therefore does not wait for the
// workers: it lets go of the file at once, and the workers end with the next row they take up.
// Their runs are joined once they have ended, by a later Start or Stop, and by the destructor.
class COverviewScan {
public:
    // Pieces read from a row's data when it is sampled, and their length.
    static constexpr int SAMPLE_PIECES = 4;
    static constexpr int64_t SAMPLE_PIECE = 1024;
    // A row with at most this much data is read whole when it is sampled: it is exact at once.
    static constexpr int64_t READ_WHOLE = 4 * SAMPLE_PIECES * SAMPLE_PIECE;
    // The stretches of data of a row that sampling looks for; the rest of a row with more is
    // taken as data.
    static constexpr size_t SAMPLE_EXTENTS = 64;
    // Bytes read at once when a row is refined: small enough to stay in the processor's cache
    // while they are counted.
    static constexpr size_t READ_SIZE = size_t{128} << 10;

    // Workers by default: one per processor, at most this many. At idle priority they take only
    // time nothing else wants; more would keep more processors busy for a picture.
    static constexpr unsigned MAX_THREADS = 2;

    COverviewScan();
    ~COverviewScan();
    COverviewScan(const COverviewScan&) = delete;
    COverviewScan& operator=(const COverviewScan&) = delete;

    // Opens `path` for reading, with a descriptor of its own, and starts over on `rows` of it;
    // the rows found before are dropped. `fnReady`, when given, is called on a worker when rows
    // arrive and none were waiting (CHandOver). False when the file cannot be opened: nothing
    // runs then, and every row stays unknown.
    bool Start(const std::string& path, const COverviewRows& rows,
               std::function<void()> fnReady = {});
    // Stops the workers and lets go of the file. The rows found stay; no more come.
    void Stop();

    // Workers that share the rows; at least one.
    void SetThreads(unsigned nThreads) { m_nThreads = nThreads < 1 ? 1 : nThreads; }
    // Whether refining runs at idle priority (the default). Sampling never does: it is short,
    // and the picture is to appear at once however busy the machine is.
    void SetBackground(bool bBackground) { m_bBackground = bBackground; }
    // Whether the rows are refined once they are sampled (the default). Without, the workers
    // end after sampling.
    void SetRefine(bool bRefine) { m_bRefine = bRefine; }

    // Copies the rows found since the last call into `rows` (resized to the rows' count) and
    // answers whether there were any. A sample that comes after its row was refined is passed
    // over: it tells nothing new.
    bool Collect(std::vector<CByteSummary>& rows);
    // Every row has been sampled (or refined already), or the scan was stopped.
    [[nodiscard]] bool IsSampled() const;
    // The workers have ended, or the scan was stopped: every row is exact, but for rows that
    // could not be read and those a stop left as they were.
    [[nodiscard]] bool IsDone() const;
    // How the run ended, once IsDone: SourceChanged when the file was written while it was
    // read (its rows then hold for neither state of it).
    [[nodiscard]] ETaskOutcome Outcome() const;
    // Whether the file's length or change time differs from what it was at Start; false once
    // stopped.
    [[nodiscard]] bool FileChanged() const;
    // The task of the run, for a watcher; nullptr before the first Start that opened a file.
    [[nodiscard]] const CTask* Task() const { return m_pTask.get(); }

    // A row found, as the workers hand it over.
    struct SRow {
        int y = 0;
        CByteSummary summary;
    };

private:
    // What the workers of one Start share; stopped workers keep theirs until they end.
    struct SRun;

    // Joins the stopped runs that have ended, or all of them with `bAll`.
    void JoinStopped(bool bAll);

    COverviewRows m_rows;
    unsigned m_nThreads;
    bool m_bBackground = true;
    bool m_bRefine = true;
    std::vector<SRow> m_arTaken;
    std::shared_ptr<SRun> m_pRun;
    std::unique_ptr<CTask> m_pTask;
    std::vector<std::unique_ptr<CTask>> m_stopped;
};
