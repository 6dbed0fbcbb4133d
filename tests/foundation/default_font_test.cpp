// The default user-interface font: a designed face where one is installed,
// else the application's own family; 9 points; chosen once.

#include "foundation/default_font.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

TEST(DefaultFont, DesignedFaceElseTheApplicationsFamily) {
    // Which branch applies depends on the fonts of the machine, so the test works out the expected
    // name in the same order of preference.
    const std::string expected = QFontDatabase::hasFamily("Segoe UI") ? "Segoe UI"
                                 : QFontDatabase::hasFamily("Tahoma") ? "Tahoma"
                                                                      : QGuiApplication::font().family().toStdString();
    EXPECT_EQ(GetDefaultFontName(), expected);
    EXPECT_FALSE(GetDefaultFontName().empty());
    EXPECT_EQ(GetDefaultFontSize(), 9);
}

TEST(DefaultFont, ChosenOnceForTheProcess) {
    // This call makes sure the choice is made before the application's font changes.
    const std::string first = GetDefaultFontName();
    const QFont before = QGuiApplication::font();
    QFont other = before;
    // The new family name can't equal the chosen one, so a second choice that follows the
    // application's font would show.
    other.setFamily(QString::fromStdString(first) + "-changed");
    QGuiApplication::setFont(other);
    EXPECT_EQ(GetDefaultFontName(), first);
    // The font belongs to the whole application, so later tests need it back.
    QGuiApplication::setFont(before);
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts can only be queried once a QGuiApplication exists.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
