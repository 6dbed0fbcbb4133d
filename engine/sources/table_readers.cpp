#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/file_readers.h"
#include "engine/sources/source_names.h"
#include "foundation/string_routines.h"

namespace {

// The highest field index taken as it is; above it the first field is read.
constexpr int kMaxFieldIndex = 1000;

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Cuts the first line off the rest: the line break and every empty line
// after it go with it (CutLine, not exact, without moving the rest).
std::string_view CutLineView(std::string_view& rest) {
    const std::size_t k = rest.find_first_of("\r\n");
    if (k == std::string_view::npos) {
        const std::string_view line = rest;
        rest = {};
        return line;
    }
    std::size_t next = k + 1;
    while (next < rest.size() && IsBreak(rest[next])) ++next;
    const std::string_view line = rest.substr(0, k);
    rest.remove_prefix(next);
    return line;
}

// The field with this 0-based index of a line whose fields end at TAB, CR or
// LF; empty when the line has fewer fields or the index is negative.
std::string_view FieldOf(std::string_view line, int index) {
    for (int i = 0; i <= index; ++i) {
        const std::size_t k = line.find_first_of("\t\r\n");
        const std::string_view field = line.substr(0, k);
        if (i == index) return field;
        if (k == std::string_view::npos) return {};
        line.remove_prefix(k + 1);
    }
    return {};
}

// A line that starts and ends with a double quote loses both and has TAB
// between its fields where it had quote, comma, quote; in any other line
// every comma separates fields.
std::string CsvLineToFields(std::string_view line) {
    if (!line.empty() && line.front() == '"' && line.back() == '"') {
        const std::string_view inner = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view();
        return StrReplaceAll(inner, "\",\"", "\t", false);
    }
    return ReplaceChar(line, ',', '\t');
}

void ReadTable(std::string_view source, std::string_view filter) {
    if (!OpenCheckFile(filter)) return;
    TEngineUi& ui = Engine().Ui;
    ui.UpdateSourceCaption();
    int fieldIndex = ui.FieldIndex(source);
    if (fieldIndex > kMaxFieldIndex) fieldIndex = 0;
    TBusyCursorScope cursor(ui);
    const bool csv = source == kSourceCsvFile;
    std::string_view rest = Engine().CheckFile.Text;
    std::string_view line = CutLineView(rest);
    while (!line.empty() || !rest.empty()) {
        if (csv) {
            const std::string fields = CsvLineToFields(line);
            AddBookmark("", FieldOf(fields, fieldIndex), line, "", "", "");
        } else {
            AddBookmark("", FieldOf(line, fieldIndex), line, "", "", "");
        }
        line = CutLineView(rest);
    }
}

}  // namespace

void ReadCsvBookmarks() { ReadTable(kSourceCsvFile, "CSV (*.csv,*.txt)|*.csv;*.txt"); }

void ReadTabBookmarks() { ReadTable(kSourceTabFile, "tab-delimited file (*.dat,*.txt)|*.dat;*.txt"); }
