#pragma once

#include <cstdint>

// A changed byte as a copy or a reader beside the window's thread takes it: taken from the
// document's changes before the work starts, so that the work reads nothing of the document.
struct SByteChange {
    int64_t pos;
    unsigned char value;
};
