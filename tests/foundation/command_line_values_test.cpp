/*
 * Checks how quoted values and switches are taken out of a command line. GetCmdLineValue and
 * HasCmdLineSwitch change the string they are given, so the two tables check both the answer and
 * the line that is left. The last test joins separate arguments into a line with BuildCommandLine
 * and then reads a value and a switch from that same string, one after the other.
 */
#include "foundation/command_line_values.h"

#include <gtest/gtest.h>

#include "platform/command_line.h"

TEST(CmdLineValue, Table) {
    struct Case {
        const char* line;
        const char* name;
        const char* value;
        const char* rest;  // the line afterwards
    };
    // The name goes with the value; the "=" and what stood before the quote stay.
    const Case cases[] = {
        {"prog file=\"x.htm\"", "File", "x.htm", "prog ="},
        {"prog File=x.htm /check", "File", "", "prog File=x.htm /check"},  // not quoted
        {"prog File=\"x.htm /check", "File", "", "prog File=\"x.htm /check"},  // no closing quote
        {"prog File=  \"a b\" /check", "File", "a b", "prog =   /check"},
        {"prog File=\"C:\\My Files\\links.html\" /check", "File", "C:\\My Files\\links.html",
         "prog = /check"},
        {"prog myfile=\"m\" File=\"f\"", "File", "m", "prog my= File=\"f\""},  // anywhere
        {"prog testbuild=\"\"", "testbuild", "", "prog ="},
        {"prog File=\"x\"", "File=", "x", "prog ="},  // "=" in the name is removed
        {"prog /check", "File", "", "prog /check"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, because the call edits its argument; the rest can only be
        // compared after the call.
        std::string line = c.line;
        EXPECT_EQ(GetCmdLineValue(line, c.name), c.value) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

// A switch counts only if a blank or the end of the line follows it, and that blank goes with it.
// Repeats are all removed. The name may carry its own "/" or "-", and either one finds both forms.
// At the very start of the line a switch is not found, but inside a word it is: "x-check y"
// becomes "xy".
TEST(CmdLineSwitch, Table) {
    struct Case {
        const char* line;
        const char* name;
        bool found;
        const char* rest;
    };
    const Case cases[] = {
        {"prog /check x", "check", true, "prog x"},
        {"prog -CHECK x", "check", true, "prog x"},
        {"prog /check", "check", true, "prog"},
        {"prog -check", "check", true, "prog"},
        {"prog /checkall x", "check", false, "prog /checkall x"},
        {"prog /checkall", "check", false, "prog /checkall"},
        {"/check", "check", false, "/check"},
        {"prog -check -check x", "check", true, "prog x"},
        {"prog /exit", "/exit", true, "prog"},
        {"prog -exit", "-exit", true, "prog"},
        {"prog -exit", "/exit", true, "prog"},
        {"prog x-check y", "check", true, "prog xy"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(HasCmdLineSwitch(line, c.name), c.found) << c.line << " / " << c.name;
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

TEST(CmdLine, ShellSplitArgumentsAnswerLikeTheQuotedLine) {
    const std::string quoted = "brokvine File=\"/a b.htm\" /check";
    // The file argument comes once bare and once already quoted; neither may lose its quotes or
    // get a second pair.
    for (std::string line : {BuildCommandLine({"brokvine", "File=/a b.htm", "/check"}),
                             BuildCommandLine({"brokvine", "File=\"/a b.htm\"", "/check"}), quoted}) {
        EXPECT_EQ(line, quoted);
        // Reading the value leaves "brokvine = /check", in which the switch still has to be found.
        EXPECT_EQ(GetCmdLineValue(line, "File"), "/a b.htm");
        EXPECT_TRUE(HasCmdLineSwitch(line, "check"));
        EXPECT_FALSE(HasCmdLineSwitch(line, "exit"));
    }
}
