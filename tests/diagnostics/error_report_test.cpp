// The error report text: layout, thread header, address lines and naming
// from the address map; what a catch block learns about its exception.

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <thread>

#include "diagnostics/error_report.h"
#include "diagnostics/exception_capture.h"
#include "diagnostics/map_file.h"
#include "diagnostics/thread_tracer.h"

namespace {

// Checks the error report's text line by line and what a catch block can find out about the
// exception it holds. The ErrorReport tests share one small address map, loaded once for the
// suite, and build or rewrite text against it. The ExceptionCapture tests need no map: they throw
// for real and read class, message and addresses. TParseError gives them a class of their own
// below a standard one.
class TParseError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Kept out of line so that the throw has a stack frame of its own in this program.
__attribute__((noinline)) void ThrowParseError() { throw TParseError("bad digit"); }

class ErrorReport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        MyTraceInit();
        // One unit with line records at offsets 4096, 8192 and 12288 (the last
        // one ends the map: only addresses up to it are inside).
        TraceMapFile()->LoadMapText("uUNIT\r\npProc\t10\r\n4096\t12\r\n8192\t20\r\n12288\t30\r\n");
    }
};

TEST_F(ErrorReport, WithoutAnExceptionTheThreadHeaderFollowsTheBlankLine) {
    const std::string text = BuildErrorLog(nullptr);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("===== ERROR-LOG =====\r\nDate/Time      : ", 0), 0u);
    EXPECT_EQ(text.find("-----"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\nMain Thread (#" + std::to_string(MainTraceThreadId()) + ")"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Together with the check above: the text ends in one line break, not in a blank line.
    EXPECT_NE(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST_F(ErrorReport, ExceptionBlockAndAddressLines) {
    TExceptionInfo e;
    e.ClassName = "EMyError";
    e.Message = "went wrong";
    e.Addresses = {0x100001001ULL, 0x100000010ULL, 0x7F0000001001ULL};
    const std::string text = BuildErrorLog(&e);
    const std::string dashes(50, '-');
    const std::string expected = "\r\n\r\n" + dashes + "\r\nException class: EMyError\r\nMessage: went wrong\r\n" + dashes +
                                 "\r\nMain Thread (#" + std::to_string(MainTraceThreadId()) + ") \r\n" +
                                 "  $0000000100001001 UNIT (12) - Proc\r\n"  // named from the map
                                 "  $0000000100000010 \r\n"                  // own, but below the map
                                 "  $00007F0000001001 \r\n";                 // not own: never looked up
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(ErrorReport, WorkerThreadHeaderNamesTheWorker) {
    std::string text;
    std::uint32_t tid = 0;
    std::thread([&] {
        tid = CurrentTraceThreadId();
        // Built inside the worker, because the header names the calling thread. The join makes
        // both captured variables readable afterwards.
        text = BuildErrorLog(nullptr);
    }).join();
    EXPECT_NE(text.find("\r\n\r\nThread (#" + std::to_string(tid) + ")"), std::string::npos) << text;
    EXPECT_EQ(text.find("Main Thread"), std::string::npos);
}

TEST_F(ErrorReport, SymbolizeRewritesOnlyWhatTheMapKnows) {
    const std::string in =
        " [x0000000100001001] old name\r\n"
        " [x0000000100000100] unknown\r\n"
        " [x00007F0000001001] poll\r\n"
        "$0000000100002001 trailing text\r\n"
        "plain line";
    const std::string out = SymbolizeText(in);
    EXPECT_EQ(out,
              "[x0000000100001001] UNIT (12) - Proc\r\n"
              " [x0000000100000100] unknown\r\n"
              " [x00007F0000001001] poll\r\n"
              "  $0000000100002001 UNIT (20) - Proc\r\n"
              "plain line\r\n");
    EXPECT_EQ(LookupAddressName(""), "");
}

TEST_F(ErrorReport, DeveloperMapTextNamesOnlyKnownLines) {
    const std::string map = "uOTHER\r\npRun\t1\r\n256\t7\r\n512\t9\r\n";
    const std::string out = SymbolizeWithMapText("$0000000100000101 x\r\n$0000000100009999\r\n [x0000000100000101]", map);
    EXPECT_EQ(out, "  $0000000100000101 OTHER (7) - Run\r\n$0000000100009999\r\n[x0000000100000101] OTHER (7) - Run\r\n");
}

TEST(ExceptionCapture, DynamicClassMessageAndThrowSite) {
    TExceptionInfo info;
    try {
        ThrowParseError();
    } catch (const std::exception&) {
        // Has to run inside the catch block, while the exception is still the current one.
        info = CurrentExceptionInfo();
    }
    EXPECT_EQ(info.ClassName, "(anonymous namespace)::TParseError");
    EXPECT_EQ(info.Message, "bad digit");
    // Fatal on failure, because the checks below read the first element.
    ASSERT_FALSE(info.Addresses.empty());
    EXPECT_LE(info.Addresses.size(), 20u);
    // The throw site lies in this program's own code.
    EXPECT_GE(info.Addresses[0], 0x100000000ULL);
    EXPECT_LT(info.Addresses[0], 0x200000000ULL);
}

TEST(ExceptionCapture, NonStandardExceptionAndStoredOne) {
    TExceptionInfo info;
    std::exception_ptr stored;
    try {
        throw 42;
    } catch (...) {
        info = CurrentExceptionInfo();
        // The exception_ptr keeps the exception alive after its catch block has ended.
        stored = std::current_exception();
    }
    EXPECT_EQ(info.ClassName, "int");
    EXPECT_EQ(info.Message, "");
    EXPECT_FALSE(info.Addresses.empty());
    // Another throw since: the stored exception keeps its class, not those addresses.
    try {
        ThrowParseError();
    } catch (...) {
    }
    const TExceptionInfo later = ExceptionInfoFrom(stored);
    EXPECT_EQ(later.ClassName, "int");
    EXPECT_TRUE(later.Addresses.empty());
}

}  // namespace
