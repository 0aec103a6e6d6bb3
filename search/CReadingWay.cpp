/*
 * Chooses between pread and mapping for each stretch with a small state machine: a timed read,
 * then one timed huge-page mapping, then either mapping with every stretch timed, or untimed
 * reading until a retry point that doubles after each loss. Costs are processor nanoseconds per
 * byte, taken from the injected clock. When a Shared is given, the read cost, the retry point and
 * the chosen way are published, and the first Next of a later piece resumes from them through
 * Resume.
 */
#include "search/CReadingWay.h"

#include <ctime>
#include <utility>

int64_t CReadingWay::ThreadTime() {
    struct timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

CReadingWay::CReadingWay(Policy policy, int64_t fileLength, ClockFn clock, Shared* pShared)
    : m_policy(policy), m_nFileLength(fileLength), m_clock(std::move(clock)), m_pShared(pShared) {
    // A later piece carries on the doubling of the retry distance from where the pieces before it
    // left it.
    if (m_pShared != nullptr)
        m_nRetryDistance = m_pShared->retryDistance.load(std::memory_order_relaxed);
}

bool CReadingWay::HugePageAhead(int64_t at) const {
    // Rounds up to a huge-page boundary. For at = 3 MiB the aligned start is 4 MiB, so the file
    // must be at least 6 MiB long.
    const int64_t aligned = (at + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    return aligned + HUGE_PAGE <= m_nFileLength;
}

CReadingWay::Way CReadingWay::StartTimingRead(int64_t at, int64_t now) {
    m_phase = Phase::TimingRead;
    m_nFrom = at;
    m_nLastAt = at;
    m_nLastTime = now;
    // A negative cost means no read has been measured yet. The first interval measured sets it.
    m_readCost = -1;
    return Way::Read;
}

CReadingWay::Way CReadingWay::StartMapping(int64_t at, int64_t now) {
    m_phase = Phase::Mapping;
    m_nMapEnd = at + MAP_STRETCH;
    m_nFrom = at;
    m_nStartTime = now;
    if (m_pShared != nullptr) {
        // The atomic holds an integer, so the cost is stored in picoseconds per byte.
        m_pShared->readCostPs.store(static_cast<int64_t>(m_readCost * 1000),
                                    std::memory_order_relaxed);
        // One is added so that zero can mean that nothing has been found yet.
        m_pShared->way.store(1 + static_cast<int>(Way::Map), std::memory_order_relaxed);
    }
    return Way::Map;
}

CReadingWay::Way CReadingWay::StartReading(int64_t at) {
    m_phase = Phase::Reading;
    m_nRetryAt = at + m_nRetryDistance;
    // Successive losses push retries out by 64, 128, 256 MiB and so on.
    m_nRetryDistance *= 2;
    if (m_pShared != nullptr) {
        m_pShared->retryAt.store(m_nRetryAt, std::memory_order_relaxed);
        m_pShared->retryDistance.store(m_nRetryDistance, std::memory_order_relaxed);
        m_pShared->way.store(1 + static_cast<int>(Way::Read), std::memory_order_relaxed);
    }
    return Way::Read;
}

CReadingWay::Way CReadingWay::Resume(int64_t at) {
    const int way = m_pShared != nullptr ? m_pShared->way.load(std::memory_order_relaxed) : 0;
    if (way == 1 + static_cast<int>(Way::Map) && HugePageAhead(at)) {
        // Mapping needs a read cost to compare each stretch against, so it is restored from the
        // shared value.
        m_readCost =
            static_cast<double>(m_pShared->readCostPs.load(std::memory_order_relaxed)) / 1000;
        return StartMapping(at, Now());
    }
    const int64_t retryAt =
        m_pShared != nullptr ? m_pShared->retryAt.load(std::memory_order_relaxed) : 0;
    if (way == 1 + static_cast<int>(Way::Read) && at < retryAt) {
        m_phase = Phase::Reading;
        m_nRetryAt = retryAt;
        return Way::Read;
    }
    // Nothing timed when no try could follow.
    return HugePageAhead(at + READ_SAMPLE) ? StartTimingRead(at, Now()) : Way::Read;
}

CReadingWay::Way CReadingWay::Next(int64_t at) {
    if (m_policy == Policy::Read)
        return Way::Read;
    if (m_policy == Policy::Map) {
        m_nMapEnd = at + MAP_STRETCH;
        return Way::Map;
    }
    // The clock is read where a timed stretch begins or ends only: reading it costs a system
    // call.
    switch (m_phase) {
    case Phase::TimingRead: {
        // m_nFrom is -1 only before the first call, so the first stretch resumes from the shared
        // findings.
        if (m_nFrom < 0)
            return Resume(at);
        const int64_t now = Now();
        // Cost of the read that began at m_nLastAt. Only the cheapest read counts.
        if (at > m_nLastAt) {
            const double cost =
                static_cast<double>(now - m_nLastTime) / static_cast<double>(at - m_nLastAt);
            if (m_readCost < 0 || cost < m_readCost)
                m_readCost = cost;
        }
        m_nLastAt = at;
        m_nLastTime = now;
        if (at - m_nFrom < READ_SAMPLE)
            return Way::Read;
        if (!HugePageAhead(at)) {
            m_phase = Phase::Reading;
            m_nRetryAt = INT64_MAX;
            return Way::Read;
        }
        m_phase = Phase::Trying;
        // Up to the end of the first whole huge page: the stretch holds one, however it lies.
        const int64_t end = (at + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE + HUGE_PAGE;
        m_nMapEnd = end;
        m_nFrom = at;
        m_nStartTime = now;
        return Way::Map;
    }
    case Phase::Trying:
    case Phase::Mapping: {
        const int64_t now = Now();
        // When no bytes have passed, the cost is zero and mapping wins.
        const double cost = at > m_nFrom ? static_cast<double>(now - m_nStartTime) /
                                               static_cast<double>(at - m_nFrom)
                                         : 0;
        // A first try must beat the reading by MAP_SHARE. After that, mapping keeps going as long
        // as each stretch is no dearer than reading.
        if (cost < m_readCost * (m_phase == Phase::Trying ? MAP_SHARE : 1.0))
            return StartMapping(at, now);
        return StartReading(at);
    }
    case Phase::Reading:
        if (at < m_nRetryAt || !HugePageAhead(at + READ_SAMPLE))
            return Way::Read;
        return StartTimingRead(at, Now());
    }
    return Way::Read;
}
