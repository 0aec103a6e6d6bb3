#include "search/CSearchWalk.h"

#include "search/CContentPass.h"
#include "search/CMySuchen.h"
#include "search/FoundFile.h"

#include <chrono>
#include <pthread.h>
#include <system_error>

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Looks at the clock once every so many entries: a file costs the walk well under a
// microsecond, the clock a good part of one.
constexpr unsigned CLOCK_EVERY = 64;

} // namespace

CSearchWalk::~CSearchWalk() {
    Cancel();
    Wait();
}

void CSearchWalk::Start(Options options, CContentPass* pPass) {
    if (m_thread.joinable())
        return;
    m_pPass = pPass;
    try {
        m_thread = std::thread(&CSearchWalk::Run, this, options);
    } catch (const std::system_error&) {
        // No thread to be had: the walk runs here, as it would beside.
        Run(std::move(options));
    }
}

void CSearchWalk::Wait() {
    if (m_thread.joinable())
        m_thread.join();
}

void CSearchWalk::TakeRows(std::vector<SearchHit>& rows) {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (rows.empty()) {
        rows.swap(m_rows);
        return;
    }
    for (SearchHit& hit : m_rows)
        rows.push_back(std::move(hit));
    m_rows.clear();
}

void CSearchWalk::Run(Options options) {
    // Named for top and the debugger.
    ::pthread_setname_np(::pthread_self(), "pyx-walk");
    m_bOneDirectory = options.directories.size() == 1;
    m_nHandedAt = NowMs();
    CMySuchen engine;
    engine.m_patterns = std::move(options.patterns);
    engine.m_bFileStamps = options.bFileStamps;
    for (const std::string& directory : options.directories) {
        if (Cancelled())
            break;
        engine.SearchDirectory(directory, options.bSubdirs, this);
    }
    HandOn();
    if (m_pPass != nullptr)
        m_pPass->EndInput();
    m_bFinished.store(true, std::memory_order_release);
    if (m_fnFinished)
        m_fnFinished();
}

bool CSearchWalk::IsWalkCancelled() {
    if (++m_nEntries % CLOCK_EVERY == 0)
        HandOnWhenDue();
    return Cancelled();
}

void CSearchWalk::AddHit(const FoundFile& entry) {
    if (entry.size == 0)
        return;
    // The walk reports a file once per pattern it matches, one report after the other; a walk
    // of a single directory meets no file twice otherwise.
    if (m_bOneDirectory) {
        if (entry.name == m_strLastName && entry.directory == m_strLastDirectory)
            return;
        m_strLastName = entry.name;
        m_strLastDirectory = entry.directory;
    } else if (!m_listed.insert(entry.path).second) {
        return;
    }
    SearchHit& hit = m_made.emplace_back();
    hit.name = entry.name;
    hit.directory = entry.directory;
    hit.size = entry.size;
    if (entry.size > 0)
        SetHitModified(hit, entry.modified);
    if (m_pPass != nullptr)
        m_pPass->Add(hit);
    if (m_made.size() >= CContentPass::FEED_BATCH)
        HandOnWhenDue();
}

void CSearchWalk::HandOnWhenDue() {
    if (m_made.size() >= CContentPass::FEED_BATCH || NowMs() - m_nHandedAt >= HAND_ON_MS)
        HandOn();
}

void CSearchWalk::HandOn() {
    m_nHandedAt = NowMs();
    if (m_pPass != nullptr)
        m_pPass->Flush();
    if (m_made.empty())
        return;
    const std::lock_guard<std::mutex> lock(m_lock);
    for (SearchHit& hit : m_made)
        m_rows.push_back(std::move(hit));
    m_made.clear();
}
