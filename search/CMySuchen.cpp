/*
 * Hands the walk's cancel checks and found files to the CSearchWalk given as owner.
 */
#include "search/CMySuchen.h"

#include "search/CSearchWalk.h"

bool CMySuchen::IsCancelled(void* pOwner) {
    return static_cast<CSearchWalk*>(pOwner)->IsWalkCancelled();
}

void CMySuchen::OnFileFound(const FoundFile& entry, void* pOwner) {
    static_cast<CSearchWalk*>(pOwner)->AddHit(entry);
}
