#pragma once
// Recipes: small text programs that build large fuzz inputs.
//
//   # a comment
//   text <bytes>     appends the bytes (escapes: \n \r \t \0 \\ \xHH)
//   repeat <count>   the lines up to the matching "end", count times
//   end
//
// Blocks nest; leading blanks are ignored, so blocks may be indented.
#include <string>
#include <string_view>

namespace bvfuzz {

// The input the recipe describes; false with the reason when it is malformed
// or would exceed 256 MB.
bool BuildRecipe(std::string_view recipe, std::string& out, std::string& error);

}  // namespace bvfuzz
