#include "platform/ini_escape.h"

std::string IniEscape(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 8);
    for (char c : value) {
        if (c == '\\')
            out += "\\92";
        else if (c == '\n')
            out += "\\10";
        else if (c == '\r')
            out += "\\13";
        else
            out += c;
    }
    return out;
}

// Every code is a backslash and two digits, and no code contains a
// backslash after its first byte, so one walk gives the same result as the
// three replace-all passes "\10", "\13", "\92".
std::string IniUnescape(std::string_view value) {
    if (value.find('\\') == std::string_view::npos) return std::string(value);
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size()) {
            const std::string_view code = value.substr(i + 1, 2);
            if (code == "10") {
                out += '\n';
                i += 2;
                continue;
            }
            if (code == "13") {
                out += '\r';
                i += 2;
                continue;
            }
            if (code == "92") {
                out += '\\';
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}
