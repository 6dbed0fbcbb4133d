// The build check: brokvine testbuild="text" writes the text beside the
// program and ends at once with exit code 0.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>

#include "support/test_support.h"

namespace {

const std::string kProgram = BV_BROKVINE_PATH;
// Built from kProgram, which must stay above it: constants of one file are initialised from top to
// bottom.
const std::string kResult = kProgram + ".testbuild";

struct RunResult {
    bool finished = false;
    int exitCode = -1;
};

// A program that does not start or overruns 30 seconds gives finished = false. A crash gives
// finished = true with exit code -1, so callers check both.
RunResult RunBrokvine(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(kProgram), args);
    RunResult r;
    if (!p.waitForStarted(10000)) return r;
    r.finished = p.waitForFinished(30000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

class TestBuild : public ::testing::Test {
protected:
    // A file left by an earlier run would make a test pass wrongly. Removing a missing file is no
    // error.
    void SetUp() override { std::filesystem::remove(kResult); }
    void TearDown() override { std::filesystem::remove(kResult); }
};

}  // namespace

TEST_F(TestBuild, QuotedValueIsWrittenAndTheProgramEnds) {
    // No shell is involved, so the quotes reach the program, which has to strip them itself.
    const RunResult r = RunBrokvine({"testbuild=\"abc\""});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(kResult));
    EXPECT_EQ(bvtest::ReadFileBytes(kResult), "abc");
}

TEST_F(TestBuild, ValueUnquotedByTheShellWorksToo) {
    const RunResult r = RunBrokvine({"/check", "testbuild=a b"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(bvtest::ReadFileBytes(kResult), "a b");
}
