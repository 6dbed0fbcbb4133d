/*
 * Reads a compressed address map from the end of the program file, parses it into sorted tables
 * and answers address lookups from them. Builder and reader share one block layout, so marker,
 * field widths and minimum payload must change together. The first lookup loads the embedded map
 * unless a map text was supplied earlier. Parsing fills the unit names, line items and procedures,
 * then sorts the last two. A lookup goes from address to line item, from there to the unit, and by
 * source line to the procedure, so it depends on that sort order.
 */
#include "diagnostics/map_file.h"

#include <algorithm>
#include <cstdio>

#include "diagnostics/trace_files.h"
#include "diagnostics/trace_text.h"
#include "diagnostics/trace_zlib.h"
#include "platform/command_line.h"
#include "platform/path_exists.h"
#include "platform/text_lines.h"

namespace {

// Held reversed so that the marker itself never stands in the program.
constexpr char kReversedMarker[] = "pamrdda-enivkorb-PAMVB";
// Length of the reversed text without its terminating zero; it must follow any change of that
// text, because GetMapMarker copies exactly this many bytes.
constexpr std::size_t kMarkerBytes = 22;
// The builder pads up to this size and the reader rejects anything shorter, so raising it makes
// blocks with smaller payloads unreadable.
constexpr std::size_t kMinPayload = 1000;
constexpr const char* kMapStart = "u[$1:";

// Sorts by primary first and by unit second, as long as the unit index stays between -1 and 9998:
// address 5 in unit 3 gives 50003, address 6 in unit -1 gives 59999. The product is widened first
// because it can exceed 32 bits.
std::int64_t CompareKey(std::int32_t primary, std::int32_t unit) {
    return static_cast<std::int64_t>(primary) * 10000 + unit;
}

// A decimal field of the map; false when it is not a 32-bit number.
bool ParseDecimal(std::string_view s, std::int32_t& value) {
    s = std::string_view(s.data(), s.size());
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i >= s.size()) return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // Checked after each digit, so a long run of digits cannot overflow v. The bound is one
        // above the positive maximum to let -2147483648 through; the test after the sign decides
        // finally.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// The hexadecimal address's low 32 bits; false when it is not hexadecimal.
bool ParseHexLow32(std::string_view s, std::int32_t& value) {
    if (!s.empty() && s.front() == '$') s.remove_prefix(1);
    // Nine digits are kept and the mask below drops the ninth: "$100001234" becomes 0x1234, which
    // is 4660. This removes the 0x100000000 that normalised own addresses carry.
    if (s.size() > 8) s = s.substr(s.size() - 9);
    if (s.empty()) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = (v << 4) | static_cast<unsigned>(d);
    }
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v & 0xFFFFFFFFu));
    return true;
}

}  // namespace

std::string GetMapMarker() {
    std::string m(kReversedMarker, kMarkerBytes);
    std::reverse(m.begin(), m.end());
    m.push_back('\0');
    return m;
}

// A 300-byte payload is padded to 1000, its length field reads "0000000000001000", and the block
// has 23 + 16 + 16 + 1000 = 1055 bytes. The length field counts the padding too.
std::string BuildEmbeddedMapBlock(const std::string& zlibPayload, std::uint64_t textLength) {
    std::string payload = zlibPayload;
    if (payload.size() < kMinPayload) payload.append(kMinPayload - payload.size(), '\0');
    char field[40];
    std::string block = GetMapMarker();
    std::snprintf(field, sizeof field, "%016llu", static_cast<unsigned long long>(textLength));
    block.append(field, 16);
    std::snprintf(field, sizeof field, "%016llu", static_cast<unsigned long long>(payload.size()));
    block.append(field, 16);
    block += payload;
    return block;
}

// The .dbg check is made once, for the running program; SetProgramFile does not repeat it.
TMyMapFile::TMyMapFile() : programFile_(ProgramPath()) {
    dbgFileExists_ = !programFile_.empty() && PathExists(programFile_ + ".dbg", TPathKind::Any);
}

std::string TMyMapFile::ReadEmbeddedMapText(const std::string& fileName) {
    std::string bytes;
    if (!TraceReadFileRaw(fileName, bytes)) return {};
    const std::string marker = GetMapMarker();
    // The last marker counts, since the block is appended behind everything else in the file.
    const std::size_t at = bytes.rfind(marker);
    if (at == std::string::npos) return {};
    std::string_view rest = std::string_view(bytes).substr(at + marker.size());
    // Also guarantees that the two 16-byte fields can be cut off below without running past the
    // end.
    if (rest.size() < kMinPayload) return {};
    // Skips the text length, which the reader does not use.
    rest.remove_prefix(16);
    const std::string digits = DigitsOnly(rest.substr(0, 16));
    // Any non-digit in the field makes the result shorter than 16. Sixteen digits always fit into
    // 64 bits, so stoull cannot throw here.
    if (digits.size() != 16) return {};
    const std::uint64_t n = std::stoull(digits);
    if (n < kMinPayload) return {};
    rest.remove_prefix(16);
    if (rest.size() < n) return {};
    std::string text = ZlibDecompressString(rest.substr(0, n));
    if (text.compare(0, 5, kMapStart) != 0) return {};
    return text;
}

void TMyMapFile::LoadEmbeddedMap() {
    if (loaded_) return;
    // Set before reading, so a program without a map is not read again at each lookup.
    loaded_ = true;
    const std::string text = ReadEmbeddedMapText(programFile_);
    if (!text.empty() && text.compare(0, 5, kMapStart) == 0) Parse(text);
}

void TMyMapFile::LoadMapText(std::string_view text) {
    // Marking it loaded keeps a later lookup from adding the embedded map to this one.
    loaded_ = true;
    Parse(text);
}

void TMyMapFile::Parse(std::string_view textIn) {
    const std::string text = TrimControls(textIn);
    std::int32_t unit = -1;
    // A field that does not parse ends the parse; the items read so far stay
    // and are still sorted (nothing escapes to the reporter).
    for (const std::string_view view : SplitLines(text, TLineEnds::Any, TEmptyLines::Drop)) {
        // Empty lines were dropped by the split, so line[0] exists.
        const std::string line(view);
        if (line[0] == 'u') {
            unitNames_.push_back(line.substr(1));
            ++unit;
        } else if (line[0] == 'p') {
            std::string rest = line.substr(1);
            const std::string name = CutFirstField(rest);
            const std::string lineField = CutFirstField(rest);
            // A missing field skips just this line, whereas a malformed number ends the parse.
            if (name.empty() || lineField.empty()) continue;
            TMyMapProcItem item;
            if (!ParseDecimal(lineField, item.Line)) break;
            item.Name = name;
            item.UnitIndex = unit;
            procs_.push_back(std::move(item));
        } else if (unit >= 0) {
            std::string rest = line;
            const std::string address = CutFirstField(rest);
            const std::string lineField = CutFirstField(rest);
            if (address.empty() || lineField.empty()) continue;
            TMyMapLineItem item;
            if (!ParseDecimal(address, item.Address) || !ParseDecimal(lineField, item.Line)) break;
            item.UnitIndex = unit;
            lines_.push_back(item);
        }
    }
    // Lookups take back() as the highest address and walk downwards, and the duplicate check needs
    // equal addresses side by side.
    std::stable_sort(lines_.begin(), lines_.end(), [](const TMyMapLineItem& a, const TMyMapLineItem& b) {
        return CompareKey(a.Address, a.UnitIndex) < CompareKey(b.Address, b.UnitIndex);
    });
    std::stable_sort(procs_.begin(), procs_.end(), [](const TMyMapProcItem& a, const TMyMapProcItem& b) {
        return CompareKey(a.Line, a.UnitIndex) < CompareKey(b.Line, b.UnitIndex);
    });
    // An address claimed twice points nowhere.
    for (std::size_t i = 1; i < lines_.size(); ++i) {
        if (lines_[i].Address == lines_[i - 1].Address) {
            // The address itself stays, so the order holds and a third item with the same address
            // is caught as well.
            lines_[i].Line = lines_[i - 1].Line = 0;
            lines_[i].UnitIndex = lines_[i - 1].UnitIndex = -1;
        }
    }
}

void TMyMapFile::LookupAddress(std::string_view addressText, std::string& procName, std::string& unitName,
                               std::string& lineText) {
    procName.clear();
    unitName.clear();
    lineText.clear();
    LoadEmbeddedMap();
    if (addressText.empty() || lines_.empty()) return;
    std::int32_t a;
    if (!ParseHexLow32(addressText, a)) return;
    // Beyond the last known address nothing tells where the program's code ends, so no line is
    // claimed.
    if (a > lines_.back().Address) return;
    std::int32_t unit = -1, line = 0;
    bool found = false;
    for (std::size_t i = lines_.size(); i-- > 0;) {
        if (lines_[i].Address < a) {
            // Between the last item of one unit and the first of the next the owner is unclear:
            // with 100 in unit 0 and 200 in unit 1, address 150 yields nothing.
            if (i + 1 < lines_.size() && lines_[i + 1].UnitIndex != lines_[i].UnitIndex) return;
            unit = lines_[i].UnitIndex;
            line = lines_[i].Line;
            lineText = std::to_string(line);
            found = true;
            break;
        }
    }
    if (!found) return;
    if (unit >= 0 && static_cast<std::size_t>(unit) < unitNames_.size()) unitName = unitNames_[static_cast<std::size_t>(unit)];
    if (unit != -1) {
        for (std::size_t i = procs_.size(); i-- > 0;) {
            if (procs_[i].UnitIndex == unit && procs_[i].Line < line) {
                procName = procs_[i].Name;
                break;
            }
        }
    }
}

std::string TMyMapFile::AddressToText(std::string_view addressText) {
    std::string proc, unit, line;
    LookupAddress(addressText, proc, unit, line);
    // Without a unit the line text is discarded too; this covers addresses whose item was voided
    // as a duplicate.
    if (unit.empty()) return {};
    std::string r = unit;
    if (!line.empty()) r += " (" + line + ")";
    if (!proc.empty()) r += " - " + proc;
    return r;
}
