#include "platform/command_line.h"

#include <unistd.h>

#include <climits>

namespace {

std::string& StoredLine() {
    static std::string line;
    return line;
}

bool HasBlank(const std::string& s) {
    for (char c : s)
        if (c == ' ' || c == '\t') return true;
    return false;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string ReadExeLink(const std::string& link) {
    char buf[PATH_MAX + 1];
    const ssize_t n = ::readlink(link.c_str(), buf, PATH_MAX);
    if (n <= 0) return {};
    return StripDeletedMark(std::string(buf, static_cast<std::size_t>(n)));
}

// One argument as it would stand on a Windows command line: a name=value
// whose value the shell unquoted gets its quotes back.
std::string ArgumentText(const std::string& arg) {
    const auto eq = arg.find('=');
    if (eq != std::string::npos && eq > 0) {
        const std::string value = arg.substr(eq + 1);
        if (!value.empty() && value.front() == '"') return arg;
        return arg.substr(0, eq + 1) + Quoted(value);
    }
    if (arg.empty() || HasBlank(arg)) return Quoted(arg);
    return arg;
}

}  // namespace

std::string BuildCommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        if (i > 0) line += ' ';
        if (i == 0)
            line += HasBlank(argv[0]) ? Quoted(argv[0]) : argv[0];
        else
            line += ArgumentText(argv[i]);
    }
    return line;
}

void SetProcessCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv && argv[i]; ++i) args.emplace_back(argv[i]);
    if (!args.empty()) {
        // The program path as the system knows it, not as it was typed.
        const std::string path = ProgramPath();
        if (!path.empty()) args[0] = path;
    }
    StoredLine() = BuildCommandLine(args);
}

const std::string& ProcessCommandLine() { return StoredLine(); }

std::string ProgramPath() { return ReadExeLink("/proc/self/exe"); }

std::string ProgramPathOf(pid_t pid) { return ReadExeLink("/proc/" + std::to_string(pid) + "/exe"); }

std::string StripDeletedMark(std::string path) {
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return path;
}

// The rules of the Microsoft C runtime: blanks and tabs separate arguments
// outside quotes; 2n backslashes before a quote give n backslashes and the
// quote toggles quoting; 2n+1 give n backslashes and a literal quote; inside
// quotes a doubled quote is a literal quote; other backslashes are literal.
std::vector<std::string> SplitWindowsCommandLine(const std::string& params) {
    std::vector<std::string> result;
    std::size_t i = 0;
    const std::size_t n = params.size();
    while (true) {
        while (i < n && (params[i] == ' ' || params[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            const char c = params[i];
            if (!quoted && (c == ' ' || c == '\t')) break;
            if (c == '\\') {
                std::size_t count = 0;
                while (i < n && params[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < n && params[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (quoted && i + 1 < n && params[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        result.push_back(std::move(arg));
    }
    return result;
}

std::string QuoteWindowsArgument(const std::string& text) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote escape themselves, then the quote.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote they must not escape it.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}
