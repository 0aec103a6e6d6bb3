#pragma once

#include "search/CSuchen.h"

// The walk of the search dialog: every report becomes a row through the dialog's AddHit, and
// before each directory entry the dialog gets the chance to keep its window alive and to end
// the walk (its window is closing).
class CMySuchen : public CSuchen {
public:
    bool IsCancelled(void* pOwner) override;
    void OnFileFound(const FoundFile& entry, void* pOwner) override;
};
