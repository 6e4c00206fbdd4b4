#include "text.h"

#include <cstdint>
#include <limits>

// Reached with p at the first of three or more digits. The leading zeros are skipped first, so
// that more than ten digits left is out of range.
bool scanLongInt(const char*& p, bool negative, int& value)
{
    while (*p == '0') {
        ++p;
    }
    const char* start = p;
    std::uint64_t magnitude = 0;
    for (unsigned digit = digitValue(*p); digit <= 9; digit = digitValue(*++p)) {
        magnitude = magnitude * 10 + digit;
    }
    const std::uint64_t limit = std::uint64_t{std::numeric_limits<int>::max()} + negative;
    if (p - start > 10 || magnitude > limit) {
        return false;
    }
    value = static_cast<int>(negative ? -static_cast<std::int64_t>(magnitude)
                                      : static_cast<std::int64_t>(magnitude));
    return true;
}
