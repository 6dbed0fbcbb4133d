/*
 * Checks the conversions between an argument list and a single command line. BuildCommandLine
 * restores quotes a shell has removed, in the form name="value", while QuoteWindowsArgument and
 * SplitWindowsCommandLine are a pair that must give any listed text back unchanged. The process's
 * own line is built from its real program path and the arguments it was handed.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(BuildCommandLine, QuotesWhatAShellUnquoted) {
    struct Case {
        std::vector<std::string> argv;
        const char* line;
    };
    // With a name before the "=", the quotes go around the value alone and are not doubled if
    // already there. A value after "/cmd=" or "testbuild=" is quoted even without a blank in it,
    // as "abc" shows; other arguments are quoted whole when they contain one.
    const Case cases[] = {
        {{"/usr/bin/brokvine"}, "/usr/bin/brokvine"},
        {{"/opt/my apps/brokvine", "/check"}, "\"/opt/my apps/brokvine\" /check"},
        {{"brokvine", "File=/a b.htm", "/check"}, "brokvine File=\"/a b.htm\" /check"},
        {{"brokvine", "File=\"/a b.htm\"", "-exit"}, "brokvine File=\"/a b.htm\" -exit"},
        {{"bvedge", "/cmd=/tmp/job 1.ini"}, "bvedge /cmd=\"/tmp/job 1.ini\""},
        {{"brokvine", "testbuild=abc"}, "brokvine testbuild=\"abc\""},
        {{"brokvine", "two words"}, "brokvine \"two words\""},
        {{"brokvine", "=x"}, "brokvine =x"},
        {{"/a=b/prog", "x"}, "/a=b/prog x"},  // the program path is never a value
    };
    for (const Case& c : cases) EXPECT_EQ(BuildCommandLine(c.argv), c.line);
}

TEST(SplitWindowsCommandLine, QuotingRules) {
    struct Case {
        const char* params;
        std::vector<std::string> argv;
    };
    // Backslashes are special only right before a quote. In a\\"b c" the two become one and the
    // quote opens a quoted part, so the blank does not split: a\b c.
    const Case cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"/cmd=\"C:\\job dir\\1.ini\"", {"/cmd=C:\\job dir\\1.ini"}},
        {"a\\\\b", {"a\\\\b"}},                   // backslashes without a quote stay
        {"a\\\\\"b c\"", {"a\\b c"}},             // 2n backslashes + quote: n and quoting
        {"a\\\"b", {"a\"b"}},                     // 2n+1: n and a literal quote
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},   // doubled quote inside quotes
        {"\"\"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitWindowsCommandLine(c.params), c.argv) << c.params;
}

TEST(QuoteWindowsArgument, SplitGivesTheTextBackWhole) {
    const std::string texts[] = {
        "plain",     "a b", "\"",          "\\\"",           "ends\\",
        "two\\\\",   "",    "\\a\\ b\\\\", "say \"\"hi\"\"", "/cmd=\"/tmp/job dir/20250101120000000 1.ini\"",
        "tab\there",
    };
    for (const std::string& text : texts) {
        // The empty text is the edge case here: it needs a pair of quotes, or it would vanish from
        // the split list.
        EXPECT_EQ(SplitWindowsCommandLine(QuoteWindowsArgument(text)), std::vector<std::string>{text}) << text;
        // Beside other arguments each stays one element.
        EXPECT_EQ(SplitWindowsCommandLine(QuoteWindowsArgument(text) + " " + QuoteWindowsArgument(text + "\\")),
                  (std::vector<std::string>{text, text + "\\"}))
            << text;
    }
    // The inner quotes are escaped, so they reach the receiver as part of the text instead of
    // being used up by the split.
    EXPECT_EQ(QuoteWindowsArgument("/cmd=\"/t/j.ini\""), "\"/cmd=\\\"/t/j.ini\\\"\"");
}

TEST(ProcessCommandLine, IsTheProgramPathAndTheArguments) {
    const std::string path = ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(::access(path.c_str(), X_OK), 0);

    char arg0[] = "whatever";
    char arg1[] = "File=/x y.htm";
    char* argv[] = {arg0, arg1, nullptr};
    // The name in argv[0] is dropped in favour of ProgramPath(), since a caller may put anything
    // there.
    SetProcessCommandLine(2, argv);
    // The test program may itself lie in a folder with a blank in its name, and its path is then
    // quoted.
    const std::string expectedPath = path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
    EXPECT_EQ(ProcessCommandLine(), expectedPath + " File=\"/x y.htm\"");
}
