#pragma once
// Search and replace with a regular expression in UTF-8 text. Matching never
// regards case: pattern and subject are lowered first (the lowering keeps byte
// lengths, so positions found in the lowered text are positions in the text).
// Positions and lengths are 1-based UTF-8 byte counts. Every call compiles its
// own engine object and frees it again; no state survives a call, so the
// functions may run on any thread at the same time. None of them throws.

#include <cstdint>
#include <string>
#include <string_view>

class TRegexEngine;

// First match of the pattern (or of a regex(pattern) term). True unless an
// error occurred; position and length are -1 when nothing (or only an empty
// text) matched or on error.
bool RegexFind(std::string_view text, std::string_view pattern, std::int32_t& position, std::int32_t& length,
               bool show);

// The first matched text, or empty.
std::string RegexFindFirst(std::string_view text, std::string_view pattern, bool show);

// Every matched text in the case of the text as passed, each followed by CR LF;
// empty when nothing matched or on error. All matches share one step budget
// (RegexStepBudget of the text); running out is the memory-limit error.
std::string RegexFindAll(std::string_view text, std::string_view pattern, bool show);

// The text with every match replaced; "$0" in the replacement stands for the
// matched text (no other group reference is understood). The text unchanged
// when nothing matched or on error; the step budget as for RegexFindAll.
std::string RegexReplace(std::string_view text, std::string_view pattern, std::string_view replacement, bool show);

// True when the term has the form regex(pattern) with a non-empty pattern
// ("Regex (a|b)" gives "a|b"); the pattern keeps the case of the term.
bool ParseRegexPrefix(std::string_view term, std::string& pattern);

// The pattern lower-cased, except the code unit after each backslash, so
// escapes such as \W, \S, \D and \B keep their meaning.
std::u16string LowerCasePattern(std::u16string_view pattern);

// Sets the fixed modifiers every search uses: case-insensitive off, dot matches
// line breaks, greedy, single-line anchors, blanks in the pattern literal.
void SetRegexModifiers(TRegexEngine& engine);

// Decides whether the call failed and builds its message; shows it through the
// error display (below) when show is true and the caller is the main thread
// (the thread of start-up, IsMainThread), also before any application object
// exists. The message goes to message when that is not null.
bool CheckRegexError(bool exceptionSeen, TRegexEngine& engine, std::string_view pattern, bool show,
                     std::string* message = nullptr);

// The text of a search that ran into the engine's depth or backtracking limits.
inline constexpr std::string_view kRegexMemoryLimitText =
    "The following regular expression exceeded internal memory limits. Please check your "
    "regular expression for massive backtracking which may be the cause of that problem.";

// Where a regex error is shown: the message dialog fills this in; until then
// errors go to the answer hook as information. Called on the main thread only,
// with the title and the body (caption HTML).
using TRegexErrorDisplay = void (*)(const std::string& title, const std::string& body);
void SetRegexErrorDisplay(TRegexErrorDisplay display);
TRegexErrorDisplay GetRegexErrorDisplay();
