/*
 * Compiles one PCRE2 pattern on demand, runs it over a UTF-16 subject and keeps the last match as
 * a start counted from 1 and a length. Exec and ExecNext both go through Run, which calls Compile
 * first; a new pattern or budget only drops the old program. Modifiers and UseJit are read while
 * compiling, so they must be set before the first run. The result tells only match or no match;
 * errors wait in fields.
 */
#include "foundation/regex_engine.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

pcre2_code_16* Code(void* p) { return static_cast<pcre2_code_16*>(p); }
pcre2_match_data_16* Data(void* p) { return static_cast<pcre2_match_data_16*>(p); }
pcre2_match_context_16* Context(void* p) { return static_cast<pcre2_match_context_16*>(p); }

PCRE2_SPTR16 Units(std::u16string_view s) { return reinterpret_cast<PCRE2_SPTR16>(s.data()); }

bool IsLimitError(int rc) {
    return rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT;
}

}  // namespace

TRegexEngine::TRegexEngine() = default;

TRegexEngine::~TRegexEngine() {
    if (matchData_) pcre2_match_data_free_16(Data(matchData_));
    if (context_) pcre2_match_context_free_16(Context(context_));
    if (code_) pcre2_code_free_16(Code(code_));
}

void TRegexEngine::SetStepBudget(std::uint64_t steps) {
    stepBudget_ = steps;
    stepsUsed_ = 0;
    // The steps are counted by a call before every pattern item, which the
    // program must be compiled with.
    DropProgram();
}

void TRegexEngine::SetExpression(std::u16string_view pattern) {
    pattern_.assign(pattern);
    DropProgram();
}

// The context does not depend on the pattern and is kept. Both pointers are nulled so that a later
// drop or the destructor cannot free them again.
void TRegexEngine::DropProgram() {
    compiled_ = false;
    if (matchData_) pcre2_match_data_free_16(Data(matchData_));
    if (code_) pcre2_code_free_16(Code(code_));
    matchData_ = nullptr;
    code_ = nullptr;
    jitReady_ = false;
}

bool TRegexEngine::Compile() {
    // The flag means tried, not succeeded: a pattern that PCRE2 rejected is not compiled again,
    // and later runs return false without recording its error anew.
    if (compiled_) return code_ != nullptr;
    compiled_ = true;
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (ModifierI) options |= PCRE2_CASELESS;
    if (ModifierS) options |= PCRE2_DOTALL;
    if (ModifierM) options |= PCRE2_MULTILINE;
    if (ModifierX) options |= PCRE2_EXTENDED;
    if (!ModifierG) options |= PCRE2_UNGREEDY;
    if (stepBudget_ > 0) options |= PCRE2_AUTO_CALLOUT;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    code_ = pcre2_compile_16(Units(pattern_), pattern_.size(), options, &errorCode, &errorOffset, nullptr);
    if (!code_) {
        error_ = errorCode;
        return false;
    }
    matchData_ = pcre2_match_data_create_from_pattern_16(Code(code_), nullptr);
    if (!context_) context_ = pcre2_match_context_create_16(nullptr);
    if (!matchData_ || !context_) {
        error_ = PCRE2_ERROR_NOMEMORY;
        return false;
    }
    pcre2_set_depth_limit_16(Context(context_), kRegexDepthLimit);
    if (stepBudget_ > 0) {
        pcre2_set_callout_16(
            Context(context_),
            [](pcre2_callout_block_16* block, void* self) -> int {
                auto& e = *static_cast<TRegexEngine*>(self);
                const std::size_t at = block->current_position;
                // One for the item plus the distance moved either way: going from unit 4 to unit
                // 10 costs 7. Subtracting the smaller from the larger keeps the unsigned
                // difference from wrapping.
                e.stepsUsed_ += 1 + (at > e.lastStepAt_ ? at - e.lastStepAt_ : e.lastStepAt_ - at);
                e.lastStepAt_ = at;
                // A negative result ends the match and becomes the return code of pcre2_match_16,
                // so a spent budget reaches IsLimitError in Run.
                return e.stepsUsed_ > e.stepBudget_ ? PCRE2_ERROR_MATCHLIMIT : 0;
            },
            this);
    } else {
        // The context outlives the program, so a callout set under an earlier budget has to be
        // removed.
        pcre2_set_callout_16(Context(context_), nullptr, nullptr);
    }
    // A pattern the JIT compiler cannot take simply runs in the interpreter.
    if (UseJit) jitReady_ = pcre2_jit_compile_16(Code(code_), PCRE2_JIT_COMPLETE) == 0;
    return true;
}

bool TRegexEngine::Run(std::size_t start, std::uint32_t options) {
    matchPos_ = 0;
    matchLen_ = 0;
    if (!Compile()) return false;
    if (start > subject_.size()) return false;
    lastStepAt_ = start;
    // The subject and pattern come from our own UTF-8 decoder, which never
    // produces lone surrogates, so the engine need not check them again.
    const int rc = pcre2_match_16(Code(code_), Units(subject_), subject_.size(), start, options | PCRE2_NO_UTF_CHECK,
                                  Data(matchData_), Context(context_));
    if (rc >= 0) {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer_16(Data(matchData_));
        // PCRE2 counts from 0 with an exclusive end: offsets 3 and 5 give position 4 and length 2.
        // Position 0 is thus free to mean no match, which ExecNext tests.
        matchPos_ = static_cast<std::int64_t>(ov[0]) + 1;
        matchLen_ = static_cast<std::int64_t>(ov[1]) - static_cast<std::int64_t>(ov[0]);
        return true;
    }
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (IsLimitError(rc)) {
        error_ = kRegexLimitErrorCode;
        depth_ = kRegexDepthLimit + 1;
    } else {
        error_ = rc;
    }
    return false;
}

bool TRegexEngine::Exec(std::u16string_view subject) {
    subject_ = subject;
    return Run(0, 0);
}

bool TRegexEngine::ExecNext() {
    if (matchPos_ <= 0) return false;
    std::size_t end = static_cast<std::size_t>(matchPos_ - 1 + matchLen_);
    if (matchLen_ > 0) return Run(end, 0);
    // After an empty match: first a non-empty match at the same place, else
    // one character further on.
    if (Run(end, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED)) return true;
    // Only a plain miss moves on: an error ends the search, and at the end of the subject no
    // further place is left.
    if (error_ != 0 || end >= subject_.size()) return false;
    ++end;
    // Steps over a surrogate pair whole: after an empty match at unit 4, before a pair in units 4
    // and 5, the search goes on at 6. Starting inside the pair would break what PCRE2_NO_UTF_CHECK
    // promises.
    if (end < subject_.size() && (subject_[end - 1] & 0xFC00) == 0xD800 && (subject_[end] & 0xFC00) == 0xDC00) ++end;
    return Run(end, 0);
}

int TRegexEngine::LastError() {
    const int e = error_;
    error_ = 0;
    return e;
}

std::string TRegexEngine::ErrorMsg(int code) {
    if (code == 0) return "No error";
    if (code == kRegexLimitErrorCode) return "Recursion depth limit exceeded";
    PCRE2_UCHAR16 buffer[256];
    const int n = pcre2_get_error_message_16(code, buffer, 256);
    if (n < 0) return "Unknown error";
    std::string text;
    text.reserve(static_cast<std::size_t>(n));
    // The engine's messages are plain ASCII.
    for (int i = 0; i < n; ++i) text.push_back(buffer[i] < 0x80 ? static_cast<char>(buffer[i]) : '?');
    return text;
}
