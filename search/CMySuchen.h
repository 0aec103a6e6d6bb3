#pragma once

#include "search/CSuchen.h"

// The walk of a search of the dialog: the owner is the search's CSearchWalk, on whose thread the
// walk runs. Every report goes to its AddHit, which makes the row; before each directory entry
// it is asked whether the walk is to end.
class CMySuchen : public CSuchen {
public:
    bool IsCancelled(void* pOwner) override;
    void OnFileFound(const FoundFile& entry, void* pOwner) override;
};
