#include "search/CMySuchen.h"

#include "search/CDlgSearch.h"

bool CMySuchen::IsCancelled(void* pOwner) {
    return static_cast<CDlgSearch*>(pOwner)->IsWalkCancelled();
}

void CMySuchen::OnFileFound(const FoundFile& entry, void* pOwner) {
    static_cast<CDlgSearch*>(pOwner)->AddHit(entry);
}
