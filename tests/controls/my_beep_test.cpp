// The beep sounds only once the module start-up has set the sound flag.

#include <gtest/gtest.h>

#include <QApplication>

#include "controls/my_beep.h"
#include "foundation/module_startup.h"

namespace {

TEST(MyBeep, SoundsOnlyWhileTheSoundFlagIsSet) {
    int beeps = 0;
    const TBeeper previous = SetBeeper([&beeps] { ++beeps; });
    ASSERT_FALSE(MyToolSoundEnabled());
    MyBeep();
    EXPECT_EQ(beeps, 0);
    MyToolInit();
    MyBeep();
    MyBeep();
    EXPECT_EQ(beeps, 2);
    SetBeeper(previous);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
