#pragma once
// The order in which the result grid sorts the texts of a column: by the
// user's locale with case ignored (Qt's collator over the case-folded
// texts), texts that compare equal in their present order.

#include <string_view>
#include <vector>

// A UTF-8 text and its present position.
struct TPlacedText {
    std::string_view text;
    int position;
};

// The present positions in the texts' order, ascending or descending; equal
// texts stay in their present order either way. The positions are 0 ..
// texts.size() - 1, each once; the texts may come in any order (the order
// in which their bytes lie in memory reads fastest).
std::vector<int> LocaleTextOrder(const std::vector<TPlacedText>& texts, bool ascending);
