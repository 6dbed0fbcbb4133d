#include "platform/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(std::string_view text, TLineEnds ends, TEmptyLines empty) {
    const std::vector<std::string_view> lines = SplitLines(text, ends, empty);
    return std::vector<std::string>(lines.begin(), lines.end());
}

TEST(SplitLines, LineEndAndEmptyLineRules) {
    using L = std::vector<std::string>;
    struct Case {
        std::string_view text;
        TLineEnds ends;
        TEmptyLines empty;
        L lines;
    };
    const Case cases[] = {
        // CR LF, CR and LF each end a line; a CR before CR LF is a line end of its own.
        {"a\r\nb\rc\nd", TLineEnds::Any, TEmptyLines::Keep, L{"a", "b", "c", "d"}},
        {"a\n\nb\n", TLineEnds::Any, TEmptyLines::Keep, L{"a", "", "b"}},
        {"a\r\r\n", TLineEnds::Any, TEmptyLines::Keep, L{"a", ""}},
        {"\r\n", TLineEnds::Any, TEmptyLines::Keep, L{""}},
        {"", TLineEnds::Any, TEmptyLines::Keep, L{}},
        {"\r\n\r\na\r\n\nb\r", TLineEnds::Any, TEmptyLines::Drop, L{"a", "b"}},
        {"\n\r", TLineEnds::Any, TEmptyLines::Drop, L{}},
        // LF only: a CR stays in the line.
        {"a\r\nb\rc\n", TLineEnds::Lf, TEmptyLines::Keep, L{"a\r", "b\rc"}},
        {"\n\n", TLineEnds::Lf, TEmptyLines::Keep, L{"", ""}},
        // LF with one CR before it; a lone CR inside a line is text.
        {"a\r\nb\n", TLineEnds::LfOrCrLf, TEmptyLines::KeepTrailing, L{"a", "b", ""}},
        {"a\rb\r", TLineEnds::LfOrCrLf, TEmptyLines::KeepTrailing, L{"a\rb"}},
        {"a\r\r\n", TLineEnds::LfOrCrLf, TEmptyLines::KeepTrailing, L{"a\r", ""}},
        {"", TLineEnds::LfOrCrLf, TEmptyLines::KeepTrailing, L{""}},
        {"k=v\r\n\r\nx", TLineEnds::LfOrCrLf, TEmptyLines::Keep, L{"k=v", "", "x"}},
        {"k=v\r\n", TLineEnds::LfOrCrLf, TEmptyLines::Keep, L{"k=v"}},
        // CR LF only: lone CRs and LFs are text.
        {"\r\nhdr\nx\ry\r\n", TLineEnds::CrLf, TEmptyLines::KeepTrailing, L{"", "hdr\nx\ry", ""}},
        {"", TLineEnds::CrLf, TEmptyLines::KeepTrailing, L{""}},
        {"a\r\n\r\nb", TLineEnds::CrLf, TEmptyLines::Drop, L{"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(Split(c.text, c.ends, c.empty), c.lines);
    }
}

}  // namespace
