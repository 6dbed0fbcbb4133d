// The pieces of the fatal-signal report that can be checked in one
// process: the crash record the handler writes and the crash-report
// instance reads, the report built from it, and the lock-free copies the
// handler reads (the thread's name token, the reporter's texts). The
// crashes themselves are in fatal_signal_program_test.cpp.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/crash_report_mode.h"
#include "diagnostics/fatal_signals.h"
#include "diagnostics/signal_safe_text.h"
#include "diagnostics/thread_tracer.h"
#include "platform/command_line.h"
#include "support/test_support.h"

namespace {

// Checks the crash record, the report made from it and the copies of texts that the signal handler
// reads. WrittenRecord sends the facts through a real file descriptor into a temporary file and
// returns the bytes, which the record tests then parse, cut short or alter. The report test skips
// that step and fills a TCrashRecord by hand, with small memory maps whose figures can be worked
// out. The last tests compare a thread's name token with the registry's and check how a text too
// long for its buffer is shortened.
std::string WrittenRecord(const TCrashFacts& facts) {
    bvtest::TempDir dir;
    const std::string name = dir.File("record");
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(WriteCrashRecord(fd, facts));
    ::close(fd);
    return bvtest::ReadFileBytes(name);
}

TEST(CrashRecord, ReadsBackWhatTheHandlerWrote) {
    std::vector<std::uint64_t> callers;
    // Fills the list up to MaxCrashAddresses - 1 callers, 16 bytes apart. The last one then
    // becomes the largest 64-bit value, so the full number range has to survive the round trip.
    for (int i = 0; i < MaxCrashAddresses - 1; ++i) callers.push_back(0x100001000ULL + 16 * i);
    callers.back() = std::numeric_limits<std::uint64_t>::max();
    TCrashFacts full;
    full.processId = 4242;
    full.threadId = 4250;
    full.signal = SIGBUS;
    full.codeAddress = 0x10000ABCDULL;
    full.dataAddress = 0x7F00DEADBEEFULL;
    // The facts take a pointer into the vector, so callers must not grow or go away until the
    // record is written.
    full.callers = callers.data();
    full.callerCount = static_cast<int>(callers.size());
    full.uptimeSeconds = 98765;
    full.showDialog = true;
    // Texts may hold anything, also what the record's own lines are made of.
    full.logFile = "/data/my log/brokvine.err";
    full.threadName = "[$2:Mzg3OTM3ODU1Mzok]";
    // The quotes, the line breaks and the "end 0" line must come back as text and not end the
    // record early.
    full.commandLine = "/usr/bin/brokvine File=\"/a b.htm\"\nend 0\n";
    full.extraInfo = "Checking http://example.invalid/\xC3\xA4 \r\n\n";
    TCrashFacts empty;  // a crash with nothing known beyond the signal
    empty.processId = 7;
    empty.threadId = 7;
    empty.signal = SIGSEGV;

    for (const TCrashFacts* facts : {&full, &empty}) {
        // A new record for each round, so that nothing from the full one can make the empty one
        // pass.
        TCrashRecord record;
        ASSERT_TRUE(ParseCrashRecord(WrittenRecord(*facts), record));
        EXPECT_EQ(record.processId, facts->processId);
        EXPECT_EQ(record.threadId, facts->threadId);
        EXPECT_EQ(record.signal, facts->signal);
        EXPECT_EQ(record.codeAddress, facts->codeAddress);
        EXPECT_EQ(record.dataAddress, facts->dataAddress);
        EXPECT_EQ(record.callers, std::vector<std::uint64_t>(facts->callers, facts->callers + facts->callerCount));
        EXPECT_EQ(record.uptimeSeconds, facts->uptimeSeconds);
        EXPECT_EQ(record.showDialog, facts->showDialog);
        EXPECT_EQ(record.logFile, facts->logFile);
        EXPECT_EQ(record.threadName, facts->threadName);
        EXPECT_EQ(record.commandLine, facts->commandLine);
        EXPECT_EQ(record.extraInfo, facts->extraInfo);
    }
}

// A record cut anywhere (the process ended while writing) or any other file
// is no record.
TEST(CrashRecord, OnlyAWholeRecordIsRead) {
    TCrashFacts facts;
    facts.processId = 12;
    facts.threadId = 13;
    facts.signal = SIGABRT;
    facts.logFile = "/data/brokvine.err";
    const std::string whole = WrittenRecord(facts);
    TCrashRecord record;
    // Tries each shorter length from 0 up to one byte less than the whole, so even a missing last
    // byte must be noticed.
    for (std::size_t n = 0; n < whole.size(); ++n) EXPECT_FALSE(ParseCrashRecord(whole.substr(0, n), record)) << n;
    EXPECT_FALSE(ParseCrashRecord("===== ERROR-LOG =====\r\nan old report file", record));
    std::string lying = whole;
    // The log file name has 18 bytes and the record states that length. With 19 the stated length
    // no longer fits the text, and the record must be refused.
    lying.replace(lying.find("log 18\n"), 7, "log 19\n");
    EXPECT_FALSE(ParseCrashRecord(lying, record));
    // The untouched record still parses, into the same variable that the refused ones were given.
    EXPECT_TRUE(ParseCrashRecord(whole, record));
}

TEST(CrashRecord, AFailedWriteIsReported) {
    // Linux lets /dev/full be opened but fails each write to it with "no space left", so the error
    // appears in the write itself.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TCrashFacts facts;
    facts.signal = SIGSEGV;
    EXPECT_FALSE(WriteCrashRecord(fd, facts));
    ::close(fd);
}

// The report a crash-report instance makes: the crashed process's values in
// the system information, the crashed thread, the signal and its stacks.
TEST(CrashReport, DescribesTheCrashedProcessAndThread) {
    TCrashRecord record;
    record.processId = 4242;
    record.signal = SIGSEGV;
    record.codeAddress = 0x100001234ULL;
    record.dataAddress = 0x10;
    record.callers = {0x100005678ULL, 0x7F0000001000ULL};
    record.uptimeSeconds = 150;
    record.commandLine = "/usr/bin/brokvine File=\"/a b.htm\"";
    record.threadName = "[$2:token]";
    // One writable region of 0xC00 = 3072 bytes, which gives the 3.00 KB of allocated memory
    // below.
    const std::string smaps = "7f0000000000-7f0000000c00 rw-p 00000000 00:00 0 \n";
    // The free gap runs from 0x400 to 0xA00, that is 0x600 = 1536 bytes or 1.50 KB. The second
    // region reaches up to 7fffffffffff, so no larger gap follows it.
    const std::string maps = "000000000000-000000000400 r--p 0 0:0 0\n000000000a00-7fffffffffff rw-p 0 0:0 0\n";
    const std::string stacks =
        "**********\r\n* Thread (#4242) - MAIN THREAD\r\n**********\r\n [x00007F0000002000] poll";

    struct Case {
        const char* what;
        std::int64_t threadId;
        const char* header;
    };
    // The thread counts as the main one when its id equals the process id, 4242; 4250 is therefore
    // a worker.
    for (const Case& c : {Case{"a worker", 4250, "\r\nThread (#4250) [$2:token]\r\n"},
                          Case{"the main thread", 4242, "\r\nMain Thread (#4242) [$2:token]\r\n"}}) {
        SCOPED_TRACE(c.what);
        record.threadId = c.threadId;
        const std::string report = BuildCrashReport(record, smaps, maps, stacks);
        EXPECT_EQ(report.rfind("===== ERROR-LOG =====\r\nDate/Time      : ", 0), 0u) << report;
        EXPECT_NE(report.find("\r\nCommandline    : /usr/bin/brokvine File=\"/a b.htm\"\r\n"), std::string::npos);
        // 150 seconds are two and a half minutes, shown as 2 whole ones.
        EXPECT_NE(report.find("\r\nExe-Uptime     : 2 minutes\r\n"), std::string::npos) << report;
        EXPECT_NE(report.find("\r\nAlloc. memory  : 3.00 KB\r\n"), std::string::npos) << report;
        EXPECT_NE(report.find("\r\nMax free block : 1.50 KB\r\n"), std::string::npos) << report;
        EXPECT_NE(report.find("\r\nException class: Signal SIGSEGV\r\nMessage: SIGSEGV at address "
                              "$0000000100001234, fault address $0000000000000010\r\n"),
                  std::string::npos)
            << report;
        const std::size_t header = report.find(c.header);
        // Must stop the test on failure, as the next step adds to this position.
        ASSERT_NE(header, std::string::npos) << report;
        // The code address comes first and the callers follow in their order. The last address
        // line ends without the blank that the others have, then two empty lines lead to the
        // stacks.
        EXPECT_EQ(report.substr(header + std::string(c.header).size())
                      .rfind("  $0000000100001234 \r\n"
                             "  $0000000100005678 \r\n"
                             "  $00007F0000001000\r\n\r\n\r\n"
                             "===== WIN-CALLSTACK =====\r\n\r\n"
                             "**********\r\n"
                             "* Thread (#4242) - MAIN THREAD\r\n",
                             0),
                  0u)
            << report;
    }

    // Unknown figures stay empty; the program alone is no command line.
    record.commandLine = ProgramPath();
    // Empty stacks also leave out the call-stack heading, not just its content.
    const std::string report = BuildCrashReport(record, "", "", "");
    EXPECT_NE(report.find("\r\nCommandline    : \r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nAlloc. memory  : \r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nMax free block : \r\n"), std::string::npos);
    EXPECT_EQ(report.find("WIN-CALLSTACK"), std::string::npos);
}

// Its class name becomes the first part of the thread's name token, before the colon.
class TSignalNameWorker : public TTracedThread {
public:
    std::string ClassName() const override { return "TSignalNameWorker"; }
};

// The handler names the crashed thread from a copy it reads without the
// trace lock: the same token as the registry's, and none after the leave.
TEST(SignalSafeCopies, ThreadNameTokenFollowsTheRegistry) {
    MyTraceInit();
    std::string named, registry, left;
    // The handler's copy belongs to the calling thread, so it is read on the worker itself, once
    // while the worker is registered and once after it has left. Both results are kept as strings
    // for the checks after the join.
    std::thread([&] {
        TSignalNameWorker worker;
        TraceThreadEnter(&worker);
        TraceThreadSetName(&worker, "beta");
        named = std::string(SignalSafeOwnNameToken());
        registry = GetThreadNameToken(CurrentTraceThreadId());
        TraceThreadLeave();
        left = std::string(SignalSafeOwnNameToken());
    }).join();
    EXPECT_EQ(named, MakeThreadNameToken("TSignalNameWorker: beta"));
    EXPECT_EQ(named, registry);
    EXPECT_EQ(left, "");
    // Without a thread object the name goes to the calling thread, here the main one, and the
    // token has no class name in front.
    TraceThreadSetName(nullptr, "gamma");
    EXPECT_EQ(SignalSafeOwnNameToken(), MakeThreadNameToken("gamma")) << "the main thread";
}

TEST(SignalSafeCopies, TextTooLongIsCutAtACharacterOrLeftOut) {
    TSignalSafeText<8> text;
    struct Case {
        std::string_view in;
        bool wholeOnly;
        std::string_view kept;
    };
    // The buffer holds 8 bytes. The euro sign takes bytes 7 to 9, so a cut at 8 would split it and
    // 6 bytes remain; the two-byte letter after seven digits is dropped likewise. After six digits
    // that letter ends exactly at byte 8 and stays, and just the x is lost.
    const Case cases[] = {
        {"12345678", true, "12345678"},
        {"123456789", true, ""},
        {"123456789", false, "12345678"},
        {"123456\xE2\x82\xAC", false, "123456"},  // the euro sign would be cut
        {"1234567\xC3\xA4", false, "1234567"},
        {"123456\xC3\xA4x", false, "123456\xC3\xA4"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // The same object takes one case after another, so each Set must replace what the last one
        // left, also with an empty text.
        text.Set(c.in, c.wholeOnly);
        EXPECT_EQ(text.Get(), c.kept) << c.in;
    }
}

}  // namespace
