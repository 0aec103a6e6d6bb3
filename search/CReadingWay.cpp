#include "search/CReadingWay.h"

#include <ctime>
#include <utility>

int64_t CReadingWay::ThreadTime() {
    struct timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

CReadingWay::CReadingWay(Policy policy, int64_t fileLength, ClockFn clock)
    : m_policy(policy), m_nFileLength(fileLength), m_clock(std::move(clock)) {}

bool CReadingWay::HugePageAhead(int64_t at) const {
    const int64_t aligned = (at + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    return aligned + HUGE_PAGE <= m_nFileLength;
}

CReadingWay::Way CReadingWay::StartTimingRead(int64_t at, int64_t now) {
    m_phase = Phase::TimingRead;
    m_nFrom = at;
    m_nStartTime = now;
    return Way::Read;
}

CReadingWay::Way CReadingWay::Next(int64_t at) {
    if (m_policy == Policy::Read)
        return Way::Read;
    if (m_policy == Policy::Map) {
        m_nMapEnd = at + MAP_STRETCH;
        return Way::Map;
    }
    // The clock is read where a timed run begins or ends only: reading it costs a system call.
    switch (m_phase) {
    case Phase::TimingRead: {
        // Nothing timed when no try could follow.
        if (m_nFrom < 0)
            return HugePageAhead(at + READ_SAMPLE) ? StartTimingRead(at, Now()) : Way::Read;
        if (at - m_nFrom < READ_SAMPLE)
            return Way::Read;
        if (!HugePageAhead(at)) {
            m_phase = Phase::Reading;
            m_nRetryAt = INT64_MAX;
            return Way::Read;
        }
        const int64_t now = Now();
        m_readCost = static_cast<double>(now - m_nStartTime) / static_cast<double>(at - m_nFrom);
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
        const double cost = at > m_nFrom ? static_cast<double>(now - m_nStartTime) /
                                               static_cast<double>(at - m_nFrom)
                                         : 0;
        const bool bWon = cost < m_readCost * (m_phase == Phase::Trying ? MAP_SHARE : 1.0);
        if (bWon) {
            m_phase = Phase::Mapping;
            m_nMapEnd = at + MAP_STRETCH;
            m_nFrom = at;
            m_nStartTime = now;
            return Way::Map;
        }
        m_phase = Phase::Reading;
        m_nRetryAt = at + m_nRetryDistance;
        m_nRetryDistance *= 2;
        return Way::Read;
    }
    case Phase::Reading:
        if (at < m_nRetryAt || !HugePageAhead(at + READ_SAMPLE))
            return Way::Read;
        return StartTimingRead(at, Now());
    }
    return Way::Read;
}
