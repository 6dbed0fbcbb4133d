#pragma once
// Splitting a text into its lines. Callers differ in what ends a line and in
// which empty lines they want, so both are chosen per call.

#include <algorithm>
#include <string_view>
#include <vector>

// What ends a line.
enum class TLineEnds {
    Any,       // CR LF, CR or LF
    LfOrCrLf,  // LF; one CR at the end of a line goes with it (also at the very end)
    Lf,        // LF only; a CR is part of the line
    CrLf,      // CR LF only; a lone CR or LF is part of the line
};

// Which empty lines are passed on.
enum class TEmptyLines {
    Keep,          // every one, except after a line end at the very end ("" gives no line)
    KeepTrailing,  // every one, also after a line end at the very end ("" gives one empty line)
    Drop,          // none
};

namespace text_lines_detail {

// Finds the line ends of one text from left to right. For CR, LF and CR LF
// the next CR and the next LF are each found with one memchr-based search and
// kept until the walk has passed them, so the walk stays linear.
class TLineEndFinder {
public:
    TLineEndFinder(std::string_view text, TLineEnds ends) : text_(text), ends_(ends) {
        if (ends_ == TLineEnds::Any) {
            cr_ = text_.find('\r');
            lf_ = text_.find('\n');
        }
    }

    // The next line end at or after from: where it starts and where the next
    // line starts. False when there is none.
    bool Next(std::size_t from, std::size_t& end, std::size_t& next) {
        switch (ends_) {
            case TLineEnds::Any:
                if (cr_ < from) cr_ = text_.find('\r', from);
                if (lf_ < from) lf_ = text_.find('\n', from);
                end = std::min(cr_, lf_);
                next = end + (end == cr_ && lf_ == end + 1 ? 2 : 1);
                break;
            case TLineEnds::LfOrCrLf:
            case TLineEnds::Lf:
                end = text_.find('\n', from);
                next = end + 1;
                break;
            case TLineEnds::CrLf:
                end = text_.find("\r\n", from);
                next = end + 2;
                break;
        }
        return end != std::string_view::npos;
    }

private:
    std::string_view text_;
    TLineEnds ends_;
    std::size_t cr_ = std::string_view::npos;
    std::size_t lf_ = std::string_view::npos;
};

}  // namespace text_lines_detail

// Calls line(view) for every line of text in order, without its line end;
// each view points into text.
template <class F>
void ForEachLine(std::string_view text, TLineEnds ends, TEmptyLines empty, F&& line) {
    const auto pass = [&](std::size_t from, std::size_t to) {
        if (ends == TLineEnds::LfOrCrLf && to > from && text[to - 1] == '\r') --to;
        if (to > from || empty != TEmptyLines::Drop) line(text.substr(from, to - from));
    };
    text_lines_detail::TLineEndFinder finder(text, ends);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = 0;
        std::size_t next = 0;
        if (!finder.Next(start, end, next)) {
            pass(start, text.size());
            return;
        }
        pass(start, end);
        start = next;
    }
    // Here the text is empty or ends with a line end.
    if (empty == TEmptyLines::KeepTrailing) line(text.substr(text.size()));
}

// The lines of ForEachLine in a vector.
std::vector<std::string_view> SplitLines(std::string_view text, TLineEnds ends, TEmptyLines empty);
