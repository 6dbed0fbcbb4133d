#include "platform/ascii_case.h"

// Only the bytes that change are written: most bytes of a page keep their case.

std::string AsciiLowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (const char lower = AsciiLowerChar(c); lower != c) c = lower;
    return out;
}

std::string AsciiUpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (const char upper = AsciiUpperChar(c); upper != c) c = upper;
    return out;
}
