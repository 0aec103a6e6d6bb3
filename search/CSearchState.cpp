#include "search/CSearchState.h"

void CSearchState::BeginPass() {
    m_bStayOpen.store(false);
    m_nState.store(SEARCH_RUNNING);
}

void CSearchState::Abbrechen() {
    if (m_nState.load() == SEARCH_RUNNING) {
        m_bStayOpen.store(true);
        m_nState.store(SEARCH_STOPPING);
    }
}

bool CSearchState::CloseRequest() {
    if (m_nState.load() == SEARCH_IDLE)
        return true;
    m_bStayOpen.store(false);
    m_nState.store(SEARCH_STOPPING);
    return false;
}

bool CSearchState::EndPass() {
    const bool close = m_nState.load() == SEARCH_STOPPING && !m_bStayOpen.load();
    m_nState.store(SEARCH_IDLE);
    m_bStayOpen.store(false);
    return close;
}
