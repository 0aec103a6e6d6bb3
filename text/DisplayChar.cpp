/*
 * Zero and the white-space bytes show as dots; every other byte shows as its Windows-1252
 * character.
 */
#include "text/DisplayChar.h"

#include "text/CCharset1252.h"

char32_t GetDisplayChar(unsigned char b) {
    if (b == 0 || (b >= 0x09 && b <= 0x0D) || b == 0x20)
        return U'.';
    return CCharset1252::ToUnicode(b);
}
