#include "text/GroupedNumber.h"

std::string GroupedNumber(int64_t value) {
    // The magnitude as unsigned: the smallest value has no positive counterpart.
    uint64_t rest = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string reversed;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            reversed += '.';
        reversed += static_cast<char>('0' + rest % 10);
        rest /= 10;
        ++digits;
    } while (rest > 0);
    if (value < 0)
        reversed += '-';
    return {reversed.rbegin(), reversed.rend()};
}
