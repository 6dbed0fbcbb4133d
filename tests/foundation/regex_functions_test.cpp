/*
 * Checks the regex functions from the outside in: searches over byte strings, the messages for
 * failing patterns, then the engine below them. The public functions take UTF-8 text and report
 * byte positions, while the engine works on UTF-16 units, so many cases place multi-byte or
 * invalid text before a match. Messages are caught by RecordDisplay, which writes to the global
 * g_shown; the RegexErrors fixture resets that state before a test and removes the application
 * object after it. RegexLimits builds on that fixture, and its LimitCases also drive the engine
 * directly, with the JIT compiler on and off.
 */
#include "foundation/regex_functions.h"
#include "foundation/module_startup.h"
#include "foundation/regex_engine.h"
#include "platform/answer_hook.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// One search and its expected answer. The position counts bytes from 1, and ok says that the
// search ran without an error, not that it found something: a plain miss is ok with -1 and -1, a
// broken pattern is not ok with the same two numbers.
struct FindCase {
    const char* name;
    std::string text;
    std::string pattern;
    bool ok;
    int position;
    int length;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FindCase. It makes a failing case print its name.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class RegexFindTable : public testing::TestWithParam<FindCase> {};

TEST_P(RegexFindTable, GivesBytePositions) {
    const FindCase& c = GetParam();
    // No case expects 0, so starting from it shows that both outputs are written on a miss and on
    // an error too.
    std::int32_t position = 0;
    std::int32_t length = 0;
    EXPECT_EQ(RegexFind(c.text, c.pattern, position, length, false), c.ok);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(length, c.length);
}

// Positions follow from the bytes before the match: in "äöü abc" three two-byte letters and a
// blank take 7 bytes, so the match is at 8; in "Größe ÜBER" 8 bytes come first and the match is 5
// long, as Ü has two. An invalid byte counts as one, an encoded surrogate as three. A pattern that
// matches only emptily reports a miss. The literals with \x escapes are split because a following
// a, b or c would be read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, RegexFindTable,
                         testing::Values(FindCase{"UpperPatternLowerText", "xx abc", "ABC", true, 4, 3},
                                         FindCase{"LowerPatternUpperText", "xx ABC", "abc", true, 4, 3},
                                         FindCase{"MixedCase", "Abc", "ABC", true, 1, 3},
                                         FindCase{"AfterTwoByteText", "äöü abc", "abc", true, 8, 3},
                                         FindCase{"AfterThreeByteText", "日本 abc", "ABC", true, 8, 3},
                                         FindCase{"AfterFourByteText", "😀😀x", "X", true, 9, 1},
                                         FindCase{"MultiByteMatch", "a€b", "€b", true, 2, 4},
                                         FindCase{"NonAsciiCase", "Größe ÜBER", "über", true, 9, 5},
                                         FindCase{"EscapedCapitalKeepsMeaning", "ab cd", "\\W", true, 3, 1},
                                         FindCase{"ClassRangeLowered", "12 ABC", "[A-Z]+", true, 4, 3},
                                         FindCase{"WordCharsAreInternational", "-- é1 --", "\\w+", true, 4, 3},
                                         FindCase{"DotMatchesLineBreaks", "a\r\nb", "a.+b", true, 1, 4},
                                         FindCase{"CaretOnlyAtStart", "x\nabc", "^abc", true, -1, -1},
                                         FindCase{"BlanksAreLiteral", "a b", "a b", true, 1, 3},
                                         FindCase{"NoMatch", "abc", "xyz", true, -1, -1},
                                         FindCase{"EmptyOnlyPattern", "abc", "x*", true, -1, -1},
                                         FindCase{"EmptyPattern", "abc", "", true, -1, -1},
                                         FindCase{"RegexTerm", "hello world", "Regex (W.R)", true, 7, 3},
                                         FindCase{"EmptyRegexTermIsAPattern", "my regex() here", "regex()", true, 4, 5},
                                         FindCase{"UnbalancedParenthesis", "abc(", "(", false, -1, -1},
                                         FindCase{"AfterInvalidBytes",
                                                  "\xff\xfe"
                                                  "abc",
                                                  "abc", true, 3, 3},
                                         FindCase{"AfterTruncatedSequence",
                                                  "\xe2\x82"
                                                  "abc",
                                                  "abc", true, 3, 3},
                                         FindCase{"AfterEncodedSurrogate",
                                                  "\xed\xa0\x80"
                                                  "abc",
                                                  "abc", true, 4, 3},
                                         FindCase{"InvalidBytesInPattern",
                                                  "a\xff"
                                                  "b",
                                                  "\xff", true, 2, 1}),
                         [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// A term is the word regex in any case, then a parenthesis whose content is not empty. Blanks
// around the term and before the parenthesis are skipped, those inside belong to the pattern, and
// the last parenthesis closes the term, so "regex(a(b)c)" gives "a(b)c".
TEST(ParseRegexPrefix, RecognisesOnlyTheTermForm) {
    struct Case {
        const char* term;
        bool ok;
        const char* pattern;
    };
    const std::vector<Case> cases = {
        {"Regex (a|b)", true, "a|b"},    {"regex(A)", true, "A"},  {"  REGEX ( x ) ", true, " x "},
        {"regex(a(b)c)", true, "a(b)c"}, {"regexp(a)", false, ""}, {"regex a", false, ""},
        {"regex()", false, ""},          {"(a)", false, ""},
    };
    for (const Case& c : cases) {
        // The old content shows that a rejected term clears the output.
        std::string pattern = "old";
        EXPECT_EQ(ParseRegexPrefix(c.term, pattern), c.ok) << c.term;
        EXPECT_EQ(pattern, c.pattern) << c.term;
    }
}

TEST(LowerCasePattern, KeepsTheUnitAfterABackslash) {
    // The unit after a backslash is skipped as a pair with it. That keeps \W from turning into its
    // opposite \w, and in \\X the second backslash is the kept unit, so the X behind it is
    // lowered.
    EXPECT_EQ(LowerCasePattern(u"AB\\W\\S[A-Z]\\\\X"), u"ab\\W\\S[a-z]\\\\x");
    // A backslash at the very end has no unit after it and is kept alone.
    EXPECT_EQ(LowerCasePattern(u"ÄÖ\\"), u"äö\\");
}

TEST(RegexFindFirst, ReturnsTheTextAsPassed) {
    EXPECT_EQ(RegexFindFirst("Hello ABC def", "abc", false), "ABC");
    // Ignoring case compares letter by letter: ß does not match SS.
    EXPECT_EQ(RegexFindFirst("Größe", "SS", false), "");
    EXPECT_EQ(RegexFindFirst("Größe", "RÖ", false), "rö");
    // An empty match, a miss and a broken pattern all give the empty string, so the caller cannot
    // tell them apart from the result.
    EXPECT_EQ(RegexFindFirst("abc", "x*", false), "");
    EXPECT_EQ(RegexFindFirst("abc", "(", false), "");
}

// Each match is followed by CR LF, the last one included, so an empty match shows as a bare line
// break. "aXbXX" with "x*" gives five matches: empty before a, X, empty before b, XX, and empty at
// the end.
TEST(RegexFindAll, ListsEveryMatchWithCrLf) {
    EXPECT_EQ(RegexFindAll("One two ONE oNe", "one", false), "One\r\nONE\r\noNe\r\n");
    EXPECT_EQ(RegexFindAll("abc", "x", false), "");
    // The empty pattern lists nothing, unlike a pattern such as "x*" that merely can match
    // emptily.
    EXPECT_EQ(RegexFindAll("abc", "", false), "");
    EXPECT_EQ(RegexFindAll("abc", "[", false), "");
    // An empty match does not stop the search, nor repeat forever.
    EXPECT_EQ(RegexFindAll("aXbXX", "x*", false), "\r\nX\r\n\r\nXX\r\n\r\n");
    EXPECT_EQ(RegexFindAll("😀😀", "", false), "");
    // After an empty match the search steps over a whole character. Each emoji is two UTF-16
    // units, and stopping between them would add further empty lines to these four matches.
    EXPECT_EQ(RegexFindAll("😀a😀", "a?", false), "\r\na\r\n\r\n\r\n");
}

TEST(RegexReplace, ReplacesEveryMatch) {
    const std::string link = "<a href=\"$0\">$0</a>";
    EXPECT_EQ(RegexReplace("see HTTP://A.com and http://b.org", "http://\\S+", link, false),
              "see <a href=\"HTTP://A.com\">HTTP://A.com</a> and "
              "<a href=\"http://b.org\">http://b.org</a>");
    EXPECT_EQ(RegexReplace("a-B-c", "b", "[x]", false), "a-[x]-c");
    // Only $0 stands for the match; $1 is plain text even when the pattern has a group.
    EXPECT_EQ(RegexReplace("a-B-c", "(b)", "$1", false), "a-$1-c");
    EXPECT_EQ(RegexReplace("a-B-c", "z", "$0", false), "a-B-c");
    // A broken pattern and an empty one return the text unchanged.
    EXPECT_EQ(RegexReplace("a-B-c", "(", "$0", false), "a-B-c");
    EXPECT_EQ(RegexReplace("a-B-c", "", "$0", false), "a-B-c");
    // Empty matches are replaced as well: before a, before b and at the end.
    EXPECT_EQ(RegexReplace("ab", "x*", "-", false), "-a-b-");
    // Bytes outside the matches are kept as they were, invalid ones too.
    EXPECT_EQ(RegexReplace("\xff é B \xfe", "b", "<$0>", false), "\xff é <B> \xfe");
}

// The error display, as the message dialog would fill it in.
struct Shown {
    std::string title;
    std::string body;
    // Counts the calls, so a test can tell a message shown twice from one shown once.
    int count = 0;
};
// RecordDisplay is a plain function without captures, so its findings go through this global.
// SetUp clears it before each test of the fixture.
Shown g_shown;

void RecordDisplay(const std::string& title, const std::string& body) {
    g_shown.title = title;
    g_shown.body = body;
    ++g_shown.count;
}

// Gives a test an application object and a recording display, and takes both away again. Removing
// the application matters beyond this fixture: RegexErrorsBeforeTheApplication needs a process
// without one, in whatever order the tests run.
class RegexErrors : public testing::Test {
protected:
    void SetUp() override {
        // QCoreApplication keeps referring to argc and argv for its whole life, so they are static
        // rather than locals of SetUp.
        static int argc = 1;
        static char name[] = "regex_functions_test";
        static char* argv[] = {name, nullptr};
        // app_ is set only when the object is created here, so TearDown deletes nothing that
        // belongs to someone else.
        if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc, argv);
        g_shown = Shown{};
        SetRegexErrorDisplay(&RecordDisplay);
    }
    void TearDown() override {
        SetRegexErrorDisplay(nullptr);
        delete app_;
    }
    QCoreApplication* app_ = nullptr;
};

TEST_F(RegexErrors, UnbalancedParenthesisShowsTheEngineText) {
    std::int32_t position = 0;
    std::int32_t length = 0;
    // The last parenthesis closes the term, which leaves "a(b" as the pattern. The message quotes
    // the term as it was passed.
    EXPECT_FALSE(RegexFind("abc", "regex(a(b)", position, length, true));
    ASSERT_EQ(g_shown.count, 1);
    EXPECT_EQ(g_shown.title, "Error executing regular expression");
    EXPECT_EQ(g_shown.body, "Error #114: missing closing parenthesis\r\n\r\nREGEX:\r\n<b>regex(a(b)</b>");
}

TEST_F(RegexErrors, NothingIsShownWithoutShowOrOffTheMainThread) {
    std::int32_t position = 0;
    std::int32_t length = 0;
    // The two silent cases are a call on the main thread that does not ask for a message, and one
    // that asks for it on another thread. Both still return their failure result.
    EXPECT_FALSE(RegexFind("abc", "(", position, length, false));
    std::thread worker([] { EXPECT_EQ(RegexFindAll("abc", "(", true), ""); });
    worker.join();
    EXPECT_EQ(g_shown.count, 0);
}

// Before any application object exists, the start-up thread is the main
// thread: a regex error shown there reaches the answer hook, on that thread.
TEST(RegexErrorsBeforeTheApplication, GoToTheAnswerHookOnTheStartUpThread) {
    // Checked first because the rest means nothing once an application object exists.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    SetRegexErrorDisplay(nullptr);
    std::vector<TMessageRequest> asked;
    std::vector<std::thread::id> askedOn;
    // The hook holds references to the local vectors, so it must not stay installed after this
    // function ends.
    TAnswerHook previous = SetAnswerHook([&](const TMessageRequest& request) {
        asked.push_back(request);
        askedOn.push_back(std::this_thread::get_id());
        return IDOK;
    });
    std::int32_t position = 0;
    std::int32_t length = 0;
    EXPECT_FALSE(RegexFind("abc", "a(", position, length, true));
    std::thread worker([] { EXPECT_EQ(RegexFindAll("abc", "a(", true), ""); });
    worker.join();
    // Put back before the first ASSERT, which returns early on failure and would leave the hook
    // with references to dead locals.
    SetAnswerHook(std::move(previous));

    // Two calls failed with a message requested, but only the one on this thread asked; the
    // worker's was dropped.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Error executing regular expression");
    EXPECT_EQ(asked[0].text, "Error #114: missing closing parenthesis\r\n\r\nREGEX:\r\n<b>a(</b>");
    EXPECT_EQ(asked[0].kind, TMessageKind::Info);
    EXPECT_EQ(askedOn[0], std::this_thread::get_id());
    EXPECT_TRUE(IsMainThread());
}

// The result true means there is an error. The text comes from the engine if it has one to report;
// if only the first argument says so, it is the general sentence without a number. Without an
// error the message is left untouched.
TEST(CheckRegexError, BuildsTheMessages) {
    std::string message;
    {
        TRegexEngine engine;
        engine.SetExpression(u"a)");
        EXPECT_FALSE(engine.Exec(u"a"));
        EXPECT_TRUE(CheckRegexError(false, engine, "a)", false, &message));
        EXPECT_EQ(message, "Error #122: unmatched closing parenthesis");
    }
    {
        TRegexEngine engine;
        EXPECT_TRUE(CheckRegexError(true, engine, "x", false, &message));
        EXPECT_EQ(message, "Error executing regular expression.");
    }
    {
        TRegexEngine engine;
        engine.SetExpression(u"a");
        EXPECT_TRUE(engine.Exec(u"a"));
        message = "unchanged";
        EXPECT_FALSE(CheckRegexError(false, engine, "a", false, &message));
        EXPECT_EQ(message, "unchanged");
    }
}

// Patterns that run into the engine's limits: deep backtracking (a group
// repeated once per character) and exponential backtracking.
struct LimitCase {
    // Becomes part of the test name, so it must be unique and made of letters and digits.
    // LimitErrorsAreCode9999AndReadingResets also picks out "DeepShort" by it.
    const char* name;
    std::string pattern;
    std::string subject;
};

// None of these subjects can match: the deep ones hold no digit, the exponential ones end in b. A
// run of 40 a's can be split among the repeats of (a+)+ in 2^39 ways, all of which fail at the $.
// The dashes in the long one only add length.
std::vector<LimitCase> LimitCases() {
    // Short subjects run in the interpreter, long ones with the JIT compiler.
    const std::size_t longer = 100000;
    // The short subjects have 2000 and 41 units, the long ones at least 100000. The threshold has
    // to lie between them, or both would take the same route and one would go untested.
    static_assert(kRegexJitMinUnits > 2001 && kRegexJitMinUnits < 100000);
    return {
        {"DeepShort", "(?:a|b)*\\d", std::string(2000, 'a')},
        {"DeepLong", "(?:a|b)*\\d", std::string(longer, 'a')},
        {"ExponentialShort", "(a+)+$", std::string(40, 'a') + "b"},
        {"ExponentialLong", "(a+)+$", std::string(longer, '-') + std::string(40, 'a') + "b"},
    };
}

// Takes its parameter through WithParamInterface because RegexErrors already derives from
// testing::Test.
class RegexLimits : public RegexErrors, public testing::WithParamInterface<LimitCase> {};

TEST_P(RegexLimits, GiveTheMemoryLimitTextAndTheNextCallWorks) {
    const LimitCase& c = GetParam();
    std::int32_t position = 0;
    std::int32_t length = 0;
    EXPECT_FALSE(RegexFind(c.subject, c.pattern, position, length, true));
    EXPECT_EQ(position, -1);
    ASSERT_EQ(g_shown.count, 1);
    EXPECT_EQ(g_shown.body, std::string(kRegexMemoryLimitText) + "\r\n\r\nREGEX:\r\n<b>" + c.pattern + "</b>");
    // These two calls fail at the same limit but stay silent, so the count checked at the end is
    // still 1. The failure shows only as an empty list and as the unchanged text.
    EXPECT_EQ(RegexFindAll(c.subject, c.pattern, false), "");
    EXPECT_EQ(RegexReplace(c.subject, c.pattern, "x", false), c.subject);

    // A limit error must not spoil later calls. The y is the second byte behind the subject, so
    // after 2000 bytes it is found at 2002.
    EXPECT_TRUE(RegexFind(c.subject + "xyz", "Y", position, length, true));
    EXPECT_EQ(position, static_cast<std::int32_t>(c.subject.size()) + 2);
    EXPECT_EQ(g_shown.count, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegexLimits, testing::ValuesIn(LimitCases()),
                         [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// A pattern that looks to the end of the text for every one-character match:
// the step budget shared by all matches of the call ends it with the
// memory-limit text, and the next call works.
TEST_F(RegexErrors, WorkAcrossMatchesEndsInTheMemoryLimitText) {
    const std::string as(100000, 'a');
    // Looking to the end from every position would read 100000 + 99999 + ... + 1 units, about five
    // billion. Matches found before the budget ran out are not returned.
    EXPECT_EQ(RegexFindAll(as, "(?=(A+))+", true), "");
    ASSERT_EQ(g_shown.count, 1);
    EXPECT_EQ(g_shown.body, std::string(kRegexMemoryLimitText) + "\r\n\r\nREGEX:\r\n<b>(?=(A+))+</b>");
    // Replacing is all or nothing too: the text comes back without a single x.
    EXPECT_EQ(RegexReplace(as, "a(?=a*$)", "x", true), as);
    EXPECT_EQ(g_shown.count, 2);
    // The same kind of look-ahead on a short text stays within the budget and shows no message.
    EXPECT_EQ(RegexFindAll("aab", "a(?=a*b)", true), "a\r\na\r\n");
    EXPECT_EQ(g_shown.count, 2);
}

// The engine itself, with the JIT compiler switched on and off explicitly.
class RegexEngineJit : public testing::TestWithParam<bool> {};

TEST_P(RegexEngineJit, LimitErrorsAreCode9999AndReadingResets) {
    for (const LimitCase& c : LimitCases()) {
        if (GetParam() && std::string(c.name) == "DeepShort")
            continue;  // the JIT compiler has no depth limit and this one fits its stack
        TRegexEngine engine;
        SetRegexModifiers(engine);
        engine.UseJit = GetParam();
        // Widening byte by byte is right only because these patterns and subjects are pure ASCII.
        engine.SetExpression(LowerCasePattern(std::u16string(c.pattern.begin(), c.pattern.end())));
        const std::u16string subject(c.subject.begin(), c.subject.end());
        EXPECT_FALSE(engine.Exec(subject)) << c.name;
        EXPECT_GT(engine.RecursionDepth(), kRegexDepthLimit) << c.name;
        // Reading the error also clears it, so the order of these two checks matters: the first
        // read gets the code, the second gets 0.
        EXPECT_EQ(engine.LastError(), kRegexLimitErrorCode) << c.name;
        EXPECT_EQ(engine.LastError(), 0) << c.name;
    }
}

TEST_P(RegexEngineJit, RunsOnAfterEveryMatch) {
    TRegexEngine engine;
    SetRegexModifiers(engine);
    engine.UseJit = GetParam();
    engine.SetExpression(u"b*");
    const std::u16string subject = u"abbc";
    std::vector<std::pair<std::int64_t, std::int64_t>> matches;
    for (bool found = engine.Exec(subject); found; found = engine.ExecNext())
        matches.emplace_back(engine.MatchPos(), engine.MatchLen());
    // Positions count units from 1. In "abbc" the matches are empty before a, "bb" at 2, empty
    // before c directly behind "bb", and empty at the end, 5.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{1, 0}, {2, 2}, {4, 0}, {5, 0}};
    EXPECT_EQ(matches, expected);
    EXPECT_EQ(engine.LastError(), 0);
}

// The outcome of one search over a whole subject. The error tells whether the matches were
// exhausted, with 0, or the budget was.
struct StepRun {
    std::uint64_t steps = 0;
    int matches = 0;
    int error = 0;
};

// Every match of the pattern in the subject under the budget a whole-text
// search gets.
StepRun RunAllMatches(bool jit, std::u16string_view pattern, const std::u16string& subject) {
    TRegexEngine engine;
    SetRegexModifiers(engine);
    engine.UseJit = jit;
    engine.SetExpression(pattern);
    // Set once before the first Exec, so Exec and all the ExecNext calls draw on the same budget.
    engine.SetStepBudget(RegexStepBudget(subject.size()));
    StepRun run;
    // The loop ends in the same way on no further match and on an error; only LastError, read
    // below, separates the two.
    for (bool found = engine.Exec(subject); found; found = engine.ExecNext()) ++run.matches;
    run.steps = engine.StepsUsed();
    run.error = engine.LastError();
    return run;
}

// Each entry holds exactly one URL, so the number of matches equals urls. The query value runs
// from 1 to 7 letters and then starts over, so the text grows evenly with the count.
std::u16string UrlText(int urls) {
    std::u16string text;
    for (int i = 0; i < urls; ++i)
        text += u"see http://h.example.com/p?q=" + std::u16string(i % 7 + 1, u'x') + u" and so on, ";
    return text;
}

// Steps counted over all matches of a search: an ordinary search costs a few
// per code unit, and four times the text at most five times the steps; a
// search that looks to the end for every match runs out of its budget, which
// grows no faster than the text.
TEST_P(RegexEngineJit, OneStepBudgetForAllMatches) {
    const std::u16string url =
        u"(http|ftp|ftps|https)://([\\w_-]+(?:(?:\\.[\\w_-]+)+))([\\w.,@?^=%&:/~+#-]*[\\w@?^=%&/~+#-])?";
    const StepRun small = RunAllMatches(GetParam(), url, UrlText(2000));
    const StepRun large = RunAllMatches(GetParam(), url, UrlText(8000));
    EXPECT_EQ(small.error, 0);
    EXPECT_EQ(large.error, 0);
    EXPECT_EQ(small.matches, 2000);
    EXPECT_EQ(large.matches, 8000);
    EXPECT_LE(small.steps, 4 * UrlText(2000).size());
    // Linear cost would give 4 times the steps and quadratic cost 16 times; the limit of 5 leaves
    // a little room over linear.
    EXPECT_LE(large.steps, 5 * small.steps);

    const std::u16string as(16384, u'a');
    const std::u16string as4(4 * as.size(), u'a');
    const StepRun ahead = RunAllMatches(GetParam(), u"(?=(a+))+", as);
    const StepRun ahead4 = RunAllMatches(GetParam(), u"(?=(a+))+", as4);
    EXPECT_EQ(ahead.error, kRegexLimitErrorCode);
    EXPECT_EQ(ahead4.error, kRegexLimitErrorCode);
    // Fewer matches than units shows that the search was cut off on its way through the text.
    EXPECT_LT(ahead.matches, static_cast<int>(as.size()));
    // Running out stops the run at the step that passed the budget.
    EXPECT_GT(ahead.steps, RegexStepBudget(as.size()));
    // The budget may be overrun by at most one text length and one step, here 16385.
    EXPECT_LE(ahead.steps, RegexStepBudget(as.size()) + as.size() + 1);
    EXPECT_LE(ahead4.steps, 5 * ahead.steps);
}

INSTANTIATE_TEST_SUITE_P(Modes, RegexEngineJit, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "Jit" : "Interpreter");
});

// Byte positions stay exact over long texts of every kind of character:
// one to four bytes, invalid bytes and encoded surrogates between markers.
TEST(RegexPositions, ExactAcrossLongMixedText) {
    // No piece contains a q or a digit, so none can be taken for a marker. None starts with a
    // continuation byte either, so the truncated sequence stays truncated whatever follows it.
    const std::string pieces[] = {"a", "é", "€", "😀", "\xff", "\xed\xa0\x80", "\xe2\x82", "Z "};
    std::string text;
    std::vector<std::pair<std::string, std::size_t>> markers;
    // A fixed seed gives the same text in every run. The pieces are picked from the upper bits
    // because the low bits of such a generator repeat after a few steps.
    unsigned state = 7;
    for (int m = 0; m < 400; ++m) {
        for (int k = 0; k < 30; ++k) {
            state = state * 1103515245u + 12345u;
            text += pieces[(state >> 16) % 8];
        }
        // The closing x keeps the markers apart: without it, a search for Q1 would also match the
        // start of Q10.
        const std::string marker = "Q" + std::to_string(m) + "x";
        // The size before appending is the marker's offset from 0; the check below adds 1 for the
        // position.
        markers.emplace_back(marker, text.size());
        text += marker;
    }
    std::string expectedAll;
    for (const auto& [marker, at] : markers) expectedAll += marker + "\r\n";
    EXPECT_EQ(RegexFindAll(text, "q\\d+x", false), expectedAll);
    // Replacing each match by itself must give back every byte, the invalid ones between the
    // markers included.
    EXPECT_EQ(RegexReplace(text, "q\\d+x", "$0", false), text);
    // Takes 11 of the 400 markers, from 0 to 370, spread over the text so that an error adding up
    // along the way would show.
    for (std::size_t i = 0; i < markers.size(); i += 37) {
        std::int32_t position = 0;
        std::int32_t length = 0;
        const std::string& marker = markers[i].first;
        EXPECT_TRUE(RegexFind(text, marker, position, length, false));
        EXPECT_EQ(position, static_cast<std::int32_t>(markers[i].second) + 1) << marker;
        EXPECT_EQ(length, static_cast<std::int32_t>(marker.size())) << marker;
    }
}

TEST(RegexConcurrency, CallsOnManyThreadsAgree) {
    const std::string text = "x http://A.b/c y ftp://d.E z";
    std::vector<std::thread> threads;
    // Sized before the threads start, so no element moves, and each thread writes only its own
    // one; no lock is needed.
    std::vector<std::string> results(8);
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) results[t] = RegexFindAll(text, "(http|ftp)://\\S+", false);
        });
    // All threads must have ended before the results are read.
    for (std::thread& th : threads) th.join();
    for (const std::string& r : results) EXPECT_EQ(r, "http://A.b/c\r\nftp://d.E\r\n");
}

}  // namespace
