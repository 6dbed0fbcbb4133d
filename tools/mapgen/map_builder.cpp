#include "map_builder.h"

#include <algorithm>
#include <map>

#include "developer_token.h"

namespace {

constexpr int kGap = -2;  // addresses that belong to none of our units

struct TRecord {
    std::uint64_t address;
    int unit;
    int line;
};

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsBelow(const std::string& path, const std::string& root) {
    return !root.empty() && path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

}  // namespace

std::string NormalisePath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::string r;
    for (const auto& p : parts) r += "/" + p;
    return r.empty() ? "/" : r;
}

std::string ProcedureName(const std::string& demangled) {
    std::string s = demangled;
    for (bool again = true; again;) {
        again = false;
        for (const char* q : {" const", " volatile", " &&", " &", " noexcept"}) {
            if (EndsWith(s, q)) {
                s.resize(s.size() - std::string(q).size());
                again = true;
            }
        }
    }
    if (!s.empty() && s.back() == ')') {
        int depth = 0;
        for (std::size_t i = s.size(); i-- > 0;) {
            if (s[i] == ')') ++depth;
            else if (s[i] == '(' && --depth == 0) {
                if (i > 0) s.resize(i);
                break;
            }
        }
    }
    return s;
}

std::string BuildMapText(std::vector<TLineRow> rows, const std::vector<TFunctionSymbol>& symbols,
                         const std::string& sourceRoot, const std::string& excludeRoot,
                         const std::string& password, TMapStats& stats) {
    // Units: our own source files, numbered in order of first appearance by path.
    std::map<std::string, int> unitOf;
    std::vector<std::string> unitNames;
    std::map<std::string, int> fileUnitCache;
    auto unitFor = [&](const std::string& file) {
        auto cached = fileUnitCache.find(file);
        if (cached != fileUnitCache.end()) return cached->second;
        const std::string path = NormalisePath(file);
        int unit = -1;
        if (IsBelow(path, sourceRoot) && !IsBelow(path, excludeRoot)) {
            const std::string rel = path.substr(sourceRoot.size() + 1);
            auto it = unitOf.find(rel);
            if (it == unitOf.end()) {
                it = unitOf.emplace(rel, static_cast<int>(unitNames.size())).first;
                unitNames.push_back(rel);
            }
            unit = it->second;
        }
        fileUnitCache.emplace(file, unit);
        return unit;
    };

    std::stable_sort(rows.begin(), rows.end(),
                     [](const TLineRow& a, const TLineRow& b) { return a.address < b.address; });

    // One row in effect per address: the last row that is not an end of
    // sequence (a new sequence may start where another ended).
    std::vector<TRecord> records;
    int current = kGap;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        const TLineRow* effective = nullptr;
        bool sequenceStart = false;
        for (; j < rows.size() && rows[j].address == rows[i].address; ++j) {
            if (!rows[j].endSequence) effective = &rows[j];
            sequenceStart = sequenceStart || rows[j].sequenceStart;
        }
        const std::uint64_t address = rows[i].address;
        i = j;
        if (!effective) {
            records.push_back({address, kGap, 0});
            current = kGap;
            continue;
        }
        const int unit = unitFor(effective->file);
        if (unit >= 0) {
            records.push_back({address, unit, effective->line});
            current = unit;
        } else if (sequenceStart || current == kGap) {
            // Code of other libraries (inlined or instantiated here): no unit.
            records.push_back({address, kGap, 0});
            current = kGap;
        }
        // Other code inlined into ours counts as the line that brought it in.
    }

    // Keep only changes.
    std::vector<TRecord> changes;
    for (const TRecord& r : records) {
        if (!changes.empty() && changes.back().unit == r.unit && changes.back().line == r.line) continue;
        if (changes.empty() && r.unit == kGap) continue;
        changes.push_back(r);
    }

    // A lookup treats an address behind the last line of one unit and in
    // front of another unit as unknown. A return address often equals the
    // start of the next row, so each unit change gets a closing copy of the
    // last row at the change and the next unit starts one byte later.
    std::vector<TRecord> finalRecords;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        TRecord r = changes[i];
        if (i > 0 && r.unit != changes[i - 1].unit && changes[i - 1].unit != kGap) {
            const bool room = i + 1 >= changes.size() || changes[i + 1].address > r.address + 1;
            if (room) {
                finalRecords.push_back({r.address, changes[i - 1].unit, changes[i - 1].line});
                r.address += 1;
            }
        }
        finalRecords.push_back(r);
    }

    // Procedures: function symbols whose first row is one of ours.
    struct TProc {
        int unit;
        int line;
        std::string name;
    };
    std::vector<TProc> procs;
    {
        std::map<std::pair<int, int>, bool> seen;
        for (const TFunctionSymbol& sym : symbols) {
            if (sym.name.find("[clone") != std::string::npos) continue;
            auto it = std::lower_bound(rows.begin(), rows.end(), sym.address,
                                       [](const TLineRow& r, std::uint64_t a) { return r.address < a; });
            const TLineRow* first = nullptr;
            for (; it != rows.end() && it->address == sym.address; ++it)
                if (!it->endSequence) first = &*it;
            if (!first) continue;
            const int unit = unitFor(first->file);
            if (unit < 0) continue;
            if (!seen.emplace(std::make_pair(unit, first->line), true).second) continue;
            procs.push_back({unit, first->line, ProcedureName(sym.name)});
        }
    }

    if (unitNames.empty()) return {};
    const int gapUnit = static_cast<int>(unitNames.size());

    TDeveloperTokenMaker tokens(password);
    std::vector<std::string> unitText(unitNames.size() + 1);
    for (std::size_t u = 0; u < unitNames.size(); ++u) unitText[u] = "u" + tokens.Make(unitNames[u]) + "\n";
    unitText[static_cast<std::size_t>(gapUnit)] = "u\n";
    for (const TProc& p : procs)
        unitText[static_cast<std::size_t>(p.unit)] += "p" + tokens.Make(p.name) + "\t" + std::to_string(p.line) + "\n";
    for (const TRecord& r : finalRecords) {
        // The map holds 32-bit signed addresses.
        if (r.address > 0x7FFFFFFFu) continue;
        const int u = r.unit == kGap ? gapUnit : r.unit;
        unitText[static_cast<std::size_t>(u)] +=
            std::to_string(static_cast<std::uint32_t>(r.address)) + "\t" + std::to_string(r.line) + "\n";
    }
    std::string text;
    for (const auto& t : unitText) text += t;
    stats.units = unitNames.size();
    stats.procs = procs.size();
    stats.lineRecords = finalRecords.size();
    return text;
}
