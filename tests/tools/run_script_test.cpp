// scripts/run.sh, the README's start command, as a user runs it: it installs
// and builds first, then starts the program only where a desktop session can
// show it. The script runs from a copy of the repository's layout whose
// install and build steps and program are stand-ins that record their runs,
// so the test neither installs nor builds.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace {

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root_ + "/scripts");
        std::filesystem::create_directories(root_ + "/build/release/bin");
        std::filesystem::copy_file(std::string(BV_SOURCE_ROOT) + "/scripts/run.sh", root_ + "/scripts/run.sh");
        StandIn("/scripts/install-deps.sh", "echo install >> '" + steps_ + "'");
        StandIn("/scripts/build.sh", "echo \"build $*\" >> '" + steps_ + "'");
        StandIn("/build/release/bin/brokvine", "echo \"brokvine $*\" >> '" + steps_ + "'");
    }

    void StandIn(const std::string& name, const std::string& body) {
        bvtest::WriteFileBytes(root_ + name, "#!/bin/sh\n" + body + "\n");
        ::chmod((root_ + name).c_str(), 0755);
    }

    struct TRun {
        int exitCode = -1;
        std::string out;
        std::string err;
    };

    // bash scripts/run.sh with the arguments, DISPLAY and WAYLAND_DISPLAY
    // set as given ("" = not set at all).
    TRun Run(const std::string& display, const std::string& wayland, const QStringList& args = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        if (!display.empty()) env.insert("DISPLAY", QString::fromStdString(display));
        if (!wayland.empty()) env.insert("WAYLAND_DISPLAY", QString::fromStdString(wayland));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start("bash", QStringList{QString::fromStdString(root_ + "/scripts/run.sh")} + args);
        EXPECT_TRUE(process.waitForFinished(120000));
        TRun run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }

    bvtest::TempDir dir_;
    std::string root_ = dir_.File("repo");
    std::string steps_ = dir_.File("steps");
};

TEST_F(RunScriptTest, WithoutADisplayItBuildsThenSaysWhereToStartItAndFails) {
    const TRun run = Run("", "");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(bvtest::ReadFileBytes(steps_), "install\nbuild release programs\n") << "the program must not start";
    EXPECT_EQ(run.out, "");
    // One line, and it says what is missing and how to start it.
    EXPECT_EQ(run.err,
              "brokvine needs a desktop session (no DISPLAY or WAYLAND_DISPLAY here): start it from a "
              "terminal in that session with: bash " +
                  root_ + "/scripts/run.sh\n");
}

TEST_F(RunScriptTest, WithADisplayItBuildsAndStartsTheProgramWithItsArguments) {
    for (const auto& [display, wayland] : {std::pair<std::string, std::string>{":7", ""}, {"", "wayland-0"}}) {
        std::filesystem::remove(steps_);
        const TRun run = Run(display, wayland, {"File=/tmp/b.html", "/check"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(bvtest::ReadFileBytes(steps_), "install\nbuild release programs\nbrokvine File=/tmp/b.html /check\n")
            << display << wayland;
        EXPECT_EQ(run.err, "");
    }
}

// What the first run builds, read from this build tree's own build graph:
// the two programs, their Brotli library, address maps and help page, and
// nothing of the tests or benches.
TEST(FirstRunTarget, BuildsWhatTheProgramsReadAndNoTestOrBench) {
    QProcess ninja;
    ninja.start("ninja", {"-C", BV_BUILD_ROOT, "-t", "commands", "programs"});
    ASSERT_TRUE(ninja.waitForFinished(60000));
    ASSERT_EQ(ninja.exitCode(), 0) << ninja.readAllStandardError().toStdString();
    const std::string commands = ninja.readAllStandardOutput().toStdString();
    for (const char* needed : {"bin/brokvine ", "bin/bvedge ", "bin/libztool.so", "bin/help.html", "main-window.png",
                               "brokvine.mapblock", "bvedge.mapblock"})
        EXPECT_NE(commands.find(needed), std::string::npos) << needed;
    const std::string source = BV_SOURCE_ROOT;
    for (const std::string& unwanted : {source + "/tests/", source + "/bench/", std::string(" tests/"),
                                        std::string(" bench/"), std::string("libgtest"), std::string("libbenchmark")})
        EXPECT_EQ(commands.find(unwanted), std::string::npos) << unwanted;
}

}  // namespace
