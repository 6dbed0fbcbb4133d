/*
 * Finds, collects and replaces matches in UTF-8 text by running the engine on a lowered UTF-16
 * copy. Each search passes its own matching step to RunSearch, which prepares subject and engine,
 * catches what is thrown and lets CheckRegexError judge the outcome. Match positions come back in
 * UTF-16 units and are turned into byte offsets through the subject, so results are cut from the
 * text as passed, in its own case. The error display is the one state that calls share.
 */
#include "foundation/regex_functions.h"

#include "foundation/module_startup.h"
#include "foundation/regex_engine.h"
#include "foundation/regex_subject.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "platform/answer_hook.h"

#include <atomic>

namespace {

std::atomic<TRegexErrorDisplay> g_errorDisplay{nullptr};

// Turns a match in code units, counted from 1, into the bytes of the original text. In "äb" a
// match of "b" has position 2 and length 1; units 1 and 2 map to bytes 2 and 3, which gives "b".
std::string_view Slice(std::string_view text, const TRegexSubject& s, std::int64_t pos, std::int64_t len) {
    const std::uint32_t from = s.ByteAt(static_cast<std::size_t>(pos - 1));
    const std::uint32_t to = s.ByteAt(static_cast<std::size_t>(pos - 1 + len));
    return text.substr(from, to - from);
}

// One search call: decodes and lowers the subject, sets up the engine with the
// lowered pattern and hands over to the matching step, all under one guard.
// Returns false when the call failed (the error is checked and shown here).
template <typename Step>
bool RunSearch(std::string_view text, std::string_view searchPattern, std::string_view shownPattern, bool show,
               TRegexSubject& subject, Step step) {
    // Declared outside the guard because its error code and depth are still read after an
    // exception.
    TRegexEngine engine;
    bool exceptionSeen = false;
    try {
        // A text too long to be mapped sets no engine code, so it is reported like an exception,
        // with the general text.
        if (!subject.Decode(text, true)) {
            exceptionSeen = true;
        } else {
            SetRegexModifiers(engine);
            engine.UseJit = subject.Units().size() >= kRegexJitMinUnits;
            engine.SetExpression(LowerCasePattern(DecodeUtf8ForRegex(searchPattern)));
            step(engine);
        }
    } catch (...) {
        exceptionSeen = true;
    }
    return !CheckRegexError(exceptionSeen, engine, shownPattern, show);
}

}  // namespace

void SetRegexErrorDisplay(TRegexErrorDisplay display) { g_errorDisplay.store(display); }
TRegexErrorDisplay GetRegexErrorDisplay() { return g_errorDisplay.load(); }

void SetRegexModifiers(TRegexEngine& engine) {
    engine.ModifierI = false;
    engine.ModifierR = false;
    engine.ModifierS = true;
    engine.ModifierG = true;
    engine.ModifierM = false;
    engine.ModifierX = false;
}

// Works one unit for one with the same table as the subject, so both sides agree: "\W[A-Z]"
// becomes "\W[a-z]". In an escaped backslash the second one is skipped as the escaped unit, so a
// letter after the pair is lowered. A backslash at the very end just ends the loop.
std::u16string LowerCasePattern(std::u16string_view pattern) {
    std::u16string out(pattern);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == u'\\') {
            ++i;  // the escaped code unit keeps its case
            continue;
        }
        out[i] = LowerCaseWideChar(out[i]);
    }
    return out;
}

// The lowered, trimmed copy only checks the form; the pattern is cut from the term itself to keep
// its case. In "Regex (a|b)" the parentheses are at 6 and 10, so three characters from 7 are
// taken. The first "(" and the last ")" count, so inner groups stay in the pattern.
bool ParseRegexPrefix(std::string_view term, std::string& pattern) {
    pattern.clear();
    std::string s = TrimText(AsciiLowerCase(term));
    if (s.compare(0, 5, "regex") != 0) return false;
    s = TrimText(std::string_view(s).substr(5));
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
    const std::size_t open = term.find('(');
    const std::size_t close = term.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return false;
    pattern.assign(term.substr(open + 1, close - open - 1));
    return !pattern.empty();
}

bool CheckRegexError(bool exceptionSeen, TRegexEngine& engine, std::string_view pattern, bool show,
                     std::string* message) {
    const int code = engine.LastError();
    // Reading the code has just cleared it, but the depth stays. A limit sets both, so the depth
    // is tested first below and the memory-limit text wins over "Error #9999".
    const bool tooDeep = engine.RecursionDepth() > kRegexDepthLimit;
    if (!exceptionSeen && code == 0 && !tooDeep) return false;
    std::string text;
    if (tooDeep) {
        text = kRegexMemoryLimitText;
    } else if (code != 0) {
        std::string engineText = TRegexEngine::ErrorMsg(code);
        if (AsciiLowerCase(engineText) == "no error") engineText = "Error executing regular expression.";
        engineText = StrReplaceAll(engineText, "TRegExpr", "REGEX", true);
        text = "Error #" + std::to_string(code) + ": " + engineText;
    } else {
        text = "Error executing regular expression.";
    }
    if (message) *message = text;
    if (show && IsMainThread()) {
        const std::string title = "Error executing regular expression";
        const std::string body = text + "\r\n\r\nREGEX:\r\n<b>" + std::string(pattern) + "</b>";
        // Loaded once into a local, so the pointer tested is the one called even if another thread
        // changes it meanwhile.
        if (TRegexErrorDisplay display = g_errorDisplay.load())
            display(title, body);
        else
            AskAnswerHook({title, body, TMessageKind::Info, false});
    }
    return true;
}

bool RegexFind(std::string_view text, std::string_view pattern, std::int32_t& position, std::int32_t& length,
               bool show) {
    position = -1;
    length = -1;
    std::string inner;
    std::string_view search = pattern;
    if (ParseRegexPrefix(pattern, inner)) search = inner;
    // An empty pattern is no error: the result is true with both values still -1.
    if (search.empty()) return true;
    TRegexSubject subject;
    std::int64_t pos = 0;
    std::int64_t len = 0;
    const bool ok = RunSearch(text, search, pattern, show, subject, [&](TRegexEngine& engine) {
        if (engine.Exec(subject.Units())) {
            pos = engine.MatchPos();
            len = engine.MatchLen();
        }
    });
    if (!ok) return false;
    // An empty match has length 0 and leaves both values at -1. For "x" in "äöx" the engine gives
    // position 3, which starts at byte 4, so the caller gets position 5 and length 1.
    if (pos > 0 && len > 0) {
        const std::uint32_t from = subject.ByteAt(static_cast<std::size_t>(pos - 1));
        const std::uint32_t to = subject.ByteAt(static_cast<std::size_t>(pos - 1 + len));
        position = static_cast<std::int32_t>(from) + 1;
        length = static_cast<std::int32_t>(to - from);
    }
    return true;
}

std::string RegexFindFirst(std::string_view text, std::string_view pattern, bool show) {
    std::int32_t position = -1;
    std::int32_t length = -1;
    if (RegexFind(text, pattern, position, length, show) && position > 0 && length > 0)
        return std::string(text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(length)));
    return {};
}

std::string RegexFindAll(std::string_view text, std::string_view pattern, bool show) {
    if (pattern.empty()) return {};
    TRegexSubject subject;
    std::string result;
    const bool ok = RunSearch(text, pattern, pattern, show, subject, [&](TRegexEngine& engine) {
        // Set before Exec, since the first run compiles the program with the step counting built
        // in.
        engine.SetStepBudget(RegexStepBudget(subject.Units().size()));
        bool found = engine.Exec(subject.Units());
        while (found) {
            // Empty matches add a bare line end: "b*" on "ab" matches nothing at the start, then
            // "b", then nothing at the end, which gives three lines.
            result += Slice(text, subject, engine.MatchPos(), engine.MatchLen());
            result += CRLF;
            found = engine.ExecNext();
        }
    });
    if (!ok) return {};
    return result;
}

std::string RegexReplace(std::string_view text, std::string_view pattern, std::string_view replacement, bool show) {
    if (pattern.empty()) return std::string(text);
    TRegexSubject subject;
    std::string result;
    bool replaced = false;
    const bool ok = RunSearch(text, pattern, pattern, show, subject, [&](TRegexEngine& engine) {
        engine.SetStepBudget(RegexStepBudget(subject.Units().size()));
        bool found = engine.Exec(subject.Units());
        if (!found) return;
        replaced = true;
        const bool hasGroupZero = replacement.find("$0") != std::string_view::npos;
        std::uint32_t last = 0;  // byte offset of the text not yet copied
        while (found) {
            const std::uint32_t from = subject.ByteAt(static_cast<std::size_t>(engine.MatchPos() - 1));
            // Copies the gap since the previous match. With "x" replaced by "[$0]" in "aXbX", the
            // gaps "a" and "b" alternate with "[X]", giving "a[X]b[X]".
            result += text.substr(last, from - last);
            if (hasGroupZero)
                result +=
                    StrReplaceAll(replacement, "$0", Slice(text, subject, engine.MatchPos(), engine.MatchLen()), false);
            else
                result += replacement;
            last = subject.ByteAt(static_cast<std::size_t>(engine.MatchPos() - 1 + engine.MatchLen()));
            found = engine.ExecNext();
        }
        result += text.substr(last);
    });
    // An error after some matches discards the partly built result, so the caller never gets a
    // half-replaced text.
    if (!ok || !replaced) return std::string(text);
    return result;
}
