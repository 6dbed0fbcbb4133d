#include "map_builder.h"

#include <algorithm>
#include <map>
#include <set>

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

bool IsCompilerMadePart(const std::string& demangled) {
    // A cold part or a split-off part starts inside its function, a static
    // initialiser or finaliser is named after its file (or numbered, as a
    // sanitizer's module constructor). C++ names show a part
    // as "[clone .cold]", plain C names keep the suffix (".cold", ".part.0").
    const bool plainC = demangled.find('(') == std::string::npos;
    for (const char* part : {".cold", ".part."})
        if (demangled.find(plainC ? std::string(part) : "[clone " + std::string(part)) != std::string::npos)
            return true;
    return demangled.rfind("_GLOBAL__sub_", 0) == 0 || demangled.rfind("_sub_I_", 0) == 0 ||
           demangled.rfind("_sub_D_", 0) == 0;
}

std::string ProcedureName(const std::string& demangled) {
    std::string s = demangled;
    // A this-adjusting thunk shares its target's line and only jumps there:
    // it is that function.
    for (const char* thunk : {"non-virtual thunk to ", "virtual thunk to "})
        if (s.rfind(thunk, 0) == 0) s.erase(0, std::string(thunk).size());
    // A whole-function clone (".constprop.0", ".isra.0") is that function.
    for (std::size_t clone; EndsWith(s, "]") && (clone = s.rfind(" [clone ")) != std::string::npos;) s.resize(clone);
    if (s.find('(') == std::string::npos && s.find('.') != std::string::npos) s.resize(s.find('.'));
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

    // Where each function's code starts and where the code in front of a
    // start ends (functions are aligned, so padding often lies between).
    std::map<std::uint64_t, std::uint64_t> codeEndBefore;
    std::set<std::uint64_t> afterCall;
    for (const TFunctionSymbol& sym : symbols) {
        if (sym.address != 0) codeEndBefore.emplace(sym.address, sym.address);
        if (sym.followsCall) afterCall.insert(sym.address);
    }
    {
        std::vector<TFunctionSymbol> byAddress(symbols.begin(), symbols.end());
        std::sort(byAddress.begin(), byAddress.end(),
                  [](const TFunctionSymbol& a, const TFunctionSymbol& b) { return a.address < b.address; });
        std::uint64_t end = 0;
        std::size_t k = 0;
        for (auto& [start, endBefore] : codeEndBefore) {
            for (; k < byAddress.size() && byAddress[k].address < start; ++k)
                end = std::max(end, byAddress[k].address + byAddress[k].size);
            endBefore = end;
        }
    }

    // One row in effect per address: the last row that is not an end of
    // sequence (a new sequence may start where another ended). At the start
    // of a function it is its first statement row of ours, the function's
    // own line: rows of code inlined at its very start follow it at the same
    // address, rows that only close the code before it come first.
    std::vector<TRecord> records;
    int current = kGap;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        const TLineRow* effective = nullptr;
        const TLineRow* firstOurs = nullptr;
        bool sequenceStart = false;
        for (; j < rows.size() && rows[j].address == rows[i].address; ++j) {
            if (rows[j].endSequence) continue;
            effective = &rows[j];
            if (unitFor(rows[j].file) >= 0 && (!firstOurs || (!firstOurs->statement && rows[j].statement)))
                firstOurs = &rows[j];
            sequenceStart = sequenceStart || rows[j].sequenceStart;
        }
        if (firstOurs && codeEndBefore.count(rows[i].address) != 0) effective = firstOurs;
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
    // front of another unit as unknown, and finds the row strictly below an
    // address. So each unit change gets a closing copy of the last row, and
    // a return address may be the very end of a unit's code. Where padding
    // lies between that end and a function of the next unit, the copy stands
    // at the end; where the code runs right up to such a function and does
    // not end with a call, it stands on the last byte: the function's unit
    // then starts with the function. Otherwise the copy stands at the change
    // and the next unit starts one byte later.
    std::vector<TRecord> finalRecords;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        TRecord r = changes[i];
        if (i > 0 && r.unit != changes[i - 1].unit && changes[i - 1].unit != kGap) {
            const auto start = codeEndBefore.find(r.address);
            std::uint64_t end = start == codeEndBefore.end() ? r.address : start->second;
            if (start != codeEndBefore.end() && end >= r.address && afterCall.count(r.address) == 0)
                end = r.address - 1;
            if (end > finalRecords.back().address && end < r.address) {
                finalRecords.push_back({end, changes[i - 1].unit, changes[i - 1].line});
            } else {
                const bool room = i + 1 >= changes.size() || changes[i + 1].address > r.address + 1;
                if (room) {
                    finalRecords.push_back({r.address, changes[i - 1].unit, changes[i - 1].line});
                    r.address += 1;
                }
            }
        }
        finalRecords.push_back(r);
    }

    // Procedures: function symbols whose first row is one of ours. A lookup
    // names the procedure with the greatest line strictly below the line of
    // the address, so a procedure stands at the line before its first row:
    // code on that first line (a one-line function, a call on the header
    // line) is then still its own.
    struct TProc {
        int unit;
        int line;
        std::string name;
    };
    std::vector<TProc> procs;
    {
        std::map<std::pair<int, int>, bool> seen;
        for (const TFunctionSymbol& sym : symbols) {
            if (IsCompilerMadePart(sym.name)) continue;
            auto it = std::lower_bound(rows.begin(), rows.end(), sym.address,
                                       [](const TLineRow& r, std::uint64_t a) { return r.address < a; });
            const TLineRow* first = nullptr;
            for (; it != rows.end() && it->address == sym.address && !(first && first->statement); ++it)
                if (!it->endSequence && unitFor(it->file) >= 0 && (!first || it->statement)) first = &*it;
            if (!first) continue;
            const int unit = unitFor(first->file);
            if (!seen.emplace(std::make_pair(unit, first->line), true).second) continue;
            procs.push_back({unit, first->line - 1, ProcedureName(sym.name)});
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
