#pragma once

#include "view/CEditField.h"

// The address field of a line: read-only, never disabled, only emptied.
class CEditAdr : public CEditField {
public:
    explicit CEditAdr(int line) : CEditField(line) { SetReadOnly(true); }
};
