#pragma once

#include "search/SearchHit.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

class CContentPass;
struct FoundFile;

// The directory walk of a search, on a thread of its own beside the content pass that it feeds.
// It walks the directories of the list one after the other (CSuchen::SearchDirectory) and makes
// a row of every file it reports, in the order of the walk: once per file however often the walk
// reports it (for several patterns, or again through another directory of the list), and never
// for an empty file. Each new row goes to the pass at once, so that the pass never waits for
// the window; the window takes the rows in batches when it can show them.
//
//   CSearchWalk walk;
//   walk.Start(options, &pass);          // the pass gets EndInput when the walk ends
//   while (!walk.Finished()) { walk.TakeRows(rows); show(rows); wait a moment; }
//   walk.TakeRows(rows); show(rows);     // the last ones
//
// Cancel() ends the walk at its next directory entry; the destructor cancels and waits.
class CSearchWalk {
public:
    struct Options {
        // The name patterns; empty: every file.
        std::vector<std::string> patterns;
        // Walked in this order, each as CSuchen::SearchDirectory takes it.
        std::vector<std::string> directories;
        bool bSubdirs = true;
        // False: files are listed without their size and time (size -1), which the content
        // pass then learns when it opens them.
        bool bFileStamps = true;
    };

    // The walk hands its rows on at least this often, and to the pass every FEED_BATCH files.
    static constexpr int HAND_ON_MS = 10;

    CSearchWalk() = default;
    ~CSearchWalk();
    CSearchWalk(const CSearchWalk&) = delete;
    CSearchWalk& operator=(const CSearchWalk&) = delete;

    // Before Start: called once on the walk's thread when it has ended (Finished is true by
    // then), so that the window learns of it at once.
    void SetFinishedFn(std::function<void()> fnFinished) { m_fnFinished = std::move(fnFinished); }
    // Starts the walk; each new row goes to `pPass` (when given), which gets EndInput when the
    // walk has ended, cancelled or not.
    void Start(Options options, CContentPass* pPass);
    void Cancel() { m_bCancel.store(true, std::memory_order_release); }
    [[nodiscard]] bool Cancelled() const { return m_bCancel.load(std::memory_order_acquire); }
    [[nodiscard]] bool Finished() const { return m_bFinished.load(std::memory_order_acquire); }
    void Wait();
    // Appends the rows found since the last call to `rows`, in the walk's order.
    void TakeRows(std::vector<SearchHit>& rows);

    // Called by the walk (CMySuchen) on its thread: one report, and whether to end.
    void AddHit(const FoundFile& entry);
    bool IsWalkCancelled();

private:
    void Run(Options options);
    // Hands the rows made since the last time to the window's side, and the files to the pass.
    void HandOn();
    void HandOnWhenDue();

    std::function<void()> m_fnFinished;
    CContentPass* m_pPass = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bFinished{false};

    // The walk's thread alone.
    bool m_bOneDirectory = false;
    std::unordered_set<std::string> m_listed; // paths, when several directories are walked
    std::vector<SearchHit> m_made;            // rows not yet handed on
    std::string m_strLastName;                // of the row made last
    std::string m_strLastDirectory;
    unsigned m_nEntries = 0;
    int64_t m_nHandedAt = 0; // steady clock, milliseconds

    std::mutex m_lock;
    std::vector<SearchHit> m_rows; // handed on, not yet taken
};
