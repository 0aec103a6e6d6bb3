/*
 * Tracks the dialog's pass state. EndPass answers "close" only for a stop without stay-open, which
 * is the case for a CloseRequest but not for an Abbrechen on a running pass.
 */
#include "search/CSearchState.h"

void CSearchState::BeginPass() {
    m_bStayOpen = false;
    m_nState = SEARCH_RUNNING;
}

void CSearchState::Abbrechen() {
    if (m_nState == SEARCH_RUNNING) {
        m_bStayOpen = true;
        m_nState = SEARCH_STOPPING;
    }
}

bool CSearchState::CloseRequest() {
    if (m_nState == SEARCH_IDLE)
        return true;
    m_bStayOpen = false;
    m_nState = SEARCH_STOPPING;
    return false;
}

bool CSearchState::EndPass() {
    const bool close = m_nState == SEARCH_STOPPING && !m_bStayOpen;
    m_nState = SEARCH_IDLE;
    m_bStayOpen = false;
    return close;
}
