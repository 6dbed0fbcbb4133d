#pragma once
// One PCRE2 (16-bit) program and its matcher, as the regex functions use it:
// set the pattern and the modifiers, run on a UTF-16 subject from its start,
// run on after the last match, read start and length of the match. Errors are
// kept as a code (0 = none) that reading resets; hitting the depth limit, the
// backtracking limit, the JIT stack limit or the step budget is code 9999 and
// leaves the depth counter above the limit. An object is meant for one call
// and one thread.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kRegexDepthLimit = 500;
inline constexpr int kRegexLimitErrorCode = 9999;
// Subjects of at least this many code units are searched with the JIT
// compiler; below it the interpreter is faster than compiling.
inline constexpr std::size_t kRegexJitMinUnits = 8192;

// The one step budget (SetStepBudget) that all matches of a search through a
// whole text share: many steps per code unit, far more than any ordinary
// search needs (about two), yet linear in the text, so a pattern that looks
// far ahead of every short match ends in code 9999 instead of running for
// minutes.
inline constexpr std::uint64_t kRegexStepsPerUnit = 64;
inline constexpr std::uint64_t kRegexStepsBase = 1u << 20;
inline constexpr std::uint64_t RegexStepBudget(std::size_t units) {
    return kRegexStepsPerUnit * (units + 1) + kRegexStepsBase;
}

class TRegexEngine {
public:
    TRegexEngine();
    ~TRegexEngine();
    TRegexEngine(const TRegexEngine&) = delete;
    TRegexEngine& operator=(const TRegexEngine&) = delete;

    bool ModifierI = false;  // case-insensitive
    bool ModifierR = false;  // extended ranges
    bool ModifierS = true;   // dot matches line breaks
    bool ModifierG = true;   // greedy
    bool ModifierM = false;  // "^" and "$" at line breaks
    bool ModifierX = false;  // extended syntax (blanks and comments ignored)
    bool UseJit = false;     // compile the program with the JIT compiler

    // The pattern is compiled on the first run after it was set.
    void SetExpression(std::u16string_view pattern);
    // One budget of steps for all runs of this object from now on (0 = none;
    // set it before the first run). A step is a pattern item that the matcher
    // reaches, and every code unit that it moved over (forwards or back) since
    // the item before; so the budget bounds the work of many matches together,
    // also where each match looks far ahead of where it ends. Running out ends
    // the run with code 9999.
    void SetStepBudget(std::uint64_t steps);
    // Steps spent so far under the budget.
    std::uint64_t StepsUsed() const { return stepsUsed_; }
    // Searches the subject from its start; the subject must stay alive while
    // the object runs on it and must be valid UTF-16.
    bool Exec(std::u16string_view subject);
    // Searches on after the last match; after an empty match it moves on so the
    // same empty match is never found twice.
    bool ExecNext();

    // Start (from 1) and length of the whole match, in UTF-16 code units.
    std::int64_t MatchPos() const { return matchPos_; }
    std::int64_t MatchLen() const { return matchLen_; }

    // The last error code (0 = none); reading it resets it to 0.
    int LastError();
    // The engine's English text for an error code.
    static std::string ErrorMsg(int code);
    // Above kRegexDepthLimit after a search ran into a limit.
    int RecursionDepth() const { return depth_; }

private:
    void DropProgram();
    bool Compile();
    bool Run(std::size_t start, std::uint32_t options);

    std::u16string pattern_;
    std::u16string_view subject_;
    void* code_ = nullptr;       // pcre2_code_16
    void* matchData_ = nullptr;  // pcre2_match_data_16
    void* context_ = nullptr;    // pcre2_match_context_16
    std::uint64_t stepBudget_ = 0;
    std::uint64_t stepsUsed_ = 0;
    std::size_t lastStepAt_ = 0;  // subject position of the last step
    bool compiled_ = false;
    bool jitReady_ = false;
    int error_ = 0;
    int depth_ = 0;
    std::int64_t matchPos_ = 0;
    std::int64_t matchLen_ = 0;
};
