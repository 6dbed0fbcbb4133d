// SleepWithMessages, the key state and the developer tests: the small
// services that need an application object or the user's home folder.
#include "foundation/waits.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "foundation/dev_tests.h"
#include "foundation/key_state.h"
#include "tests/support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

long long ElapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

TEST(WaitsAndKeysTest, WithoutAndWithApplication) {
    // No application object yet: no key is down, and the wait still waits.
    EXPECT_FALSE(IsShiftDown());
    EXPECT_FALSE(IsCtrlDown());
    EXPECT_FALSE(IsAltDown());
    auto start = Clock::now();
    SleepWithMessages(20);
    EXPECT_GE(ElapsedMs(start), 20);

    int argc = 1;
    char name[] = "waits_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    // Events posted before and during the wait are handled inside it.
    int fired = 0;
    QTimer::singleShot(0, [&] { ++fired; });
    QTimer::singleShot(10, [&] { ++fired; });
    start = Clock::now();
    SleepWithMessages(60);
    EXPECT_GE(ElapsedMs(start), 60);
    EXPECT_EQ(fired, 2);

    // Zero and negative values wait the minimum and still pump events.
    QTimer::singleShot(0, [&] { ++fired; });
    SleepWithMessages(0);
    SleepWithMessages(-5);
    EXPECT_EQ(fired, 3);

    // Nothing is held on the offscreen platform; another thread always sees
    // no key (the window system is asked on the GUI thread only).
    EXPECT_FALSE(IsShiftDown());
    EXPECT_FALSE(IsCtrlDown());
    EXPECT_FALSE(IsAltDown());
    bool workerShift = true;
    std::thread([&] { workerShift = IsShiftDown() || IsCtrlDown() || IsAltDown(); }).join();
    EXPECT_FALSE(workerShift);
}

TEST(DevTestsTest, DevPcFollowsTheMarkerFiles) {
    // A private home: the marker folder below it is created and removed here.
    const bvtest::TempDir home;
    const bvtest::HomeAt at(home.Path());
    const std::string dir = home.File("vurez");
    EXPECT_FALSE(IsDevPC());
    std::filesystem::create_directories(dir);
    bvtest::WriteFileBytes(dir + "/tollav_qlog", "");
    EXPECT_FALSE(IsDevPC());  // both files are needed
    bvtest::WriteFileBytes(dir + "/tollav.ini", "");
    EXPECT_TRUE(IsDevPC());
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(IsDevPC());

    EXPECT_FALSE(IsIdeRunning());
    OfferEmbedDebugInfo();
    OfferEmbedDebugInfo(true);  // does nothing, returns
}

}  // namespace
