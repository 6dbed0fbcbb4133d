/*
 * Searches the command line as one string, not as separate arguments, comparing letters by their
 * ASCII lower case. The value and switch routines edit the string passed in by reference, so a
 * later call sees what the earlier ones left. HandleTestBuildParam uses the value routine on its
 * own local copy and may end the process.
 */
#include "foundation/command_line_values.h"

#include "foundation/file_io.h"
#include "foundation/file_paths.h"
#include "foundation/module_startup.h"
#include "foundation/string_routines.h"
#include "platform/ascii_case.h"
#include "platform/command_line.h"

namespace {

// An empty sub counts as not found, so the loop in RemoveAll ends for an empty probe.
std::size_t FindAsciiNoCase(std::string_view s, std::string_view sub) {
    if (sub.empty() || sub.size() > s.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + sub.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < sub.size() && AsciiLowerChar(s[i + k]) == AsciiLowerChar(sub[k])) ++k;
        if (k == sub.size()) return i;
    }
    return std::string_view::npos;
}

bool EndsWithAsciiNoCase(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && FindAsciiNoCase(s.substr(s.size() - tail.size()), tail) == 0;
}

bool RemoveAll(std::string& line, const std::string& probe) {
    bool removed = false;
    // Searches from the start again after each removal, since the joined ends can form a new
    // match: "--a a " without "-a " becomes "-a ", which goes too. Each pass shortens the line, so
    // the loop ends.
    for (auto pos = FindAsciiNoCase(line, probe); pos != std::string::npos;
         pos = FindAsciiNoCase(line, probe)) {
        line.erase(pos, probe.size());
        removed = true;
    }
    return removed;
}

bool RemoveTail(std::string& line, const std::string& tail) {
    if (!EndsWithAsciiNoCase(line, tail)) return false;
    line.resize(line.size() - tail.size());
    return true;
}

}  // namespace

std::string GetCmdLineValue(std::string& line, std::string_view nameIn) {
    std::string name;
    for (char c : nameIn)
        if (c != '=') name += c;
    const auto pos = FindAsciiNoCase(line, name + "=");
    if (pos == std::string::npos) return {};

    // Edits a copy, so a missing quote leaves the caller's line as it was.
    std::string work = line;
    work.erase(pos, name.size());  // the "=" now stands at pos
    const auto open = work.find('"', pos);
    if (open == std::string::npos) return {};
    const auto close = work.find('"', open + 1);
    if (close == std::string::npos) return {};

    // For k="v" at position 4, open is 5 and close is 7, so one character from 6 is taken.
    std::string value = work.substr(open + 1, close - open - 1);
    work.erase(open, close - open + 1);
    line = TrimText(work);
    return value;
}

bool HasCmdLineSwitch(std::string& line, std::string_view nameIn) {
    std::string name(nameIn);
    if (!name.empty() && name.front() == '/') name.erase(0, 1);
    if (!name.empty() && name.front() == '-') name.erase(0, 1);

    bool found = RemoveAll(line, "-" + name + " ");
    // The removal stands left of ||, so it runs even when found is already true.
    found = RemoveAll(line, "/" + name + " ") || found;
    found = RemoveTail(line, " /" + name) || found;
    found = RemoveTail(line, " -" + name) || found;
    return found;
}

void HandleTestBuildParam() {
    std::string line = ProcessCommandLine();
    const std::string value = GetCmdLineValue(line, "testbuild");
    if (value.empty()) return;
    const std::string program = ProgramPath();
    // A failed save is not reported: the build check only looks for the file.
    if (!program.empty()) SaveTextFile(ChangeFileExt(program, ".testbuild"), value, false);
    TerminateSelf();
}
