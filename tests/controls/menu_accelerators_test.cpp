// Main-menu captions get unique accelerators per menu level, and separators
// never stand doubled, first or last.

#include "controls/menu_accelerators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyleFactory>

#include "controls/menu_skin.h"

namespace {

// Fills menus from short tables, runs the accelerator or separator code on their actions in place,
// and reads the result back as a list of captions or a string of digits. Both parts also run a
// second time on a menu that is already processed, because marks and hidden separators left by an
// earlier run must not sway the next one. Nested menus are checked by passing in the top level
// only and reading every level afterwards.
std::vector<std::string> Captions(const QList<QAction*>& items) {
    std::vector<std::string> captions;
    for (const QAction* item : items) captions.push_back(item->text().toStdString());
    return captions;
}

// Text crosses as UTF-8 here and in Captions, so a case can spell a non-ASCII letter as its bytes
// and compare them unchanged.
void AddItems(QMenu* menu, const std::vector<std::string>& captions) {
    for (const std::string& caption : captions) menu->addAction(QString::fromStdString(caption));
}

// Entries of captions and expected match by position. The name becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct TAcceleratorCase {
    const char* name;
    std::vector<std::string> captions;
    std::vector<std::string> expected;
};

class MenuAccelerators : public ::testing::TestWithParam<TAcceleratorCase> {};

TEST_P(MenuAccelerators, OneLevel) {
    const TAcceleratorCase& c = GetParam();
    QMenu menu;
    AddItems(&menu, c.captions);
    AssignAccelerators(menu.actions());
    EXPECT_EQ(Captions(menu.actions()), c.expected);
    // A second run finds the same letters.
    AssignAccelerators(menu.actions());
    // The input now carries marks of its own, such as "S&ave As...". Equal output shows that old
    // marks are dropped before letters are chosen, instead of counting as taken.
    EXPECT_EQ(Captions(menu.actions()), c.expected);
}

// Items are served in order, each taking its first free letter or digit regardless of case. "abc"
// takes a, "ABC" finds a taken and gets B, "BA" finds both taken and stays unmarked, "1 and 2"
// takes 1. Text after a tab, tags in square brackets and doubled ampersands are passed over: in
// "&&&Tea" the first two stand for a literal ampersand and the third marks T.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuAccelerators,
    ::testing::Values(
        TAcceleratorCase{"ShortcutSetAside", {"&Save", "Save &As...\tCtrl+S"}, {"&Save", "S&ave As...\tCtrl+S"}},
        TAcceleratorCase{"DoubledAmpersandStays", {"Fish && Chips"}, {"&Fish && Chips"}},
        TAcceleratorCase{
            "BracketsPassedOver", {"[b]Open[/b]", "[red]x[/red] rest"}, {"[b]&Open[/b]", "[red]&x[/red] rest"}},
        TAcceleratorCase{"OldAcceleratorDiscarded", {"E&xit", "&&&Tea"}, {"&Exit", "&&&Tea"}},
        TAcceleratorCase{"CaseFoldedAndDigits", {"abc", "ABC", "BA", "1 and 2"}, {"&abc", "A&BC", "BA", "&1 and 2"}},
        TAcceleratorCase{"NothingFreeNothingSet",
                         {"ab", "ba", "Ab", "-", "...", "[only]"},
                         {"&ab", "&ba", "Ab", "-", "...", "[only]"}},
        TAcceleratorCase{"NonAsciiPassedOver", {"\xC3\xA9t\xC3\xA9"}, {"\xC3\xA9&t\xC3\xA9"}}),
    [](const ::testing::TestParamInfo<TAcceleratorCase>& info) { return std::string(info.param.name); });

TEST(MenuAcceleratorLevels, EachLevelHasItsOwnSet) {
    QMenuBar bar;
    QMenu* file = bar.addMenu("File");
    QMenu* edit = bar.addMenu("Find");
    AddItems(file, {"Find", "Fold"});
    QMenu* recent = file->addMenu("Recent");
    AddItems(recent, {"First", "Recent"});
    AddItems(edit, {"Find"});

    // Only the bar's actions are passed, so the call must descend by itself. On the bar "File"
    // takes F and "Find" falls back to i, yet "Find" inside the File menu gets F again, as does
    // "First" one level deeper.
    AssignAccelerators(bar.actions());

    EXPECT_EQ(Captions(bar.actions()), (std::vector<std::string>{"&File", "F&ind"}));
    EXPECT_EQ(Captions(file->actions()), (std::vector<std::string>{"&Find", "F&old", "&Recent"}));
    EXPECT_EQ(Captions(recent->actions()), (std::vector<std::string>{"&First", "&Recent"}));
    EXPECT_EQ(Captions(edit->actions()), (std::vector<std::string>{"&Find"}));
}

// Items: 'A'..'Z' visible ordinary items, 'a'..'z' hidden ones, '-'
// separators (all made hidden before the run, so each must be shown anew).
// The expectation gives '1' for every item left visible.
struct TSeparatorCase {
    const char* name;
    const char* items;
    // As long as items, one digit per character, with '0' for an item that ends up hidden.
    const char* visible;
};

class MenuSeparators : public ::testing::TestWithParam<TSeparatorCase> {};

std::string Visibility(const QList<QAction*>& items) {
    std::string shown;
    // Reads the action's own flag, so the menu need not be open.
    for (const QAction* item : items) shown += item->isVisible() ? '1' : '0';
    return shown;
}

void AddPattern(QMenu* menu, const std::string& items) {
    for (char c : items) {
        QAction* item = c == '-' ? menu->addSeparator() : menu->addAction(QString(QChar(c)));
        // Only capitals pass this test, so separators start hidden just like the lower-case items.
        item->setVisible(c >= 'A' && c <= 'Z');
    }
}

TEST_P(MenuSeparators, Pattern) {
    const TSeparatorCase& c = GetParam();
    QMenu menu;
    AddPattern(&menu, c.items);
    TMyMenuSkinMgr::HideRedundantSeparators(menu.actions());
    EXPECT_EQ(Visibility(menu.actions()), c.visible);
}

// In "A-c-B" the hidden c does not part the separators, so the second one goes: 11001. In "a-A-b"
// hidden items do not count as ends either, which leaves A alone: 00100.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuSeparators,
    ::testing::Values(TSeparatorCase{"Doubled", "A--B", "1101"}, TSeparatorCase{"LeadingAndTrailing", "-AB-", "0110"},
                      TSeparatorCase{"HiddenItemBetween", "A-c-B", "11001"},
                      TSeparatorCase{"ThreeInARow", "A---B", "11011"},
                      TSeparatorCase{"HiddenItemsAtTheEnds", "a-A-b", "00100"},
                      TSeparatorCase{"OnlySeparators", "---", "000"}, TSeparatorCase{"SingleShownAgain", "A-B", "111"}),
    [](const ::testing::TestParamInfo<TSeparatorCase>& info) { return std::string(info.param.name); });

TEST(MenuSeparatorRuns, SubMenusAndRerunsStartAfresh) {
    QMenu menu;
    AddPattern(&menu, "A-c-B");
    // The submenu adds an action of its own to the menu, so the five pattern characters give six
    // digits below.
    QMenu* sub = menu.addMenu("Sub");
    AddPattern(sub, "-X--Y-");

    TMyMenuSkinMgr::HideRedundantSeparators(menu.actions());
    EXPECT_EQ(Visibility(menu.actions()), "110011");
    EXPECT_EQ(Visibility(sub->actions()), "011010");

    // The program shows the hidden item: both separators around it stand.
    menu.actions()[2]->setVisible(true);
    // Showing c does not bring back the separator hidden by the first run; this call has to,
    // judging each item by its present state.
    TMyMenuSkinMgr::HideRedundantSeparators(menu.actions());
    EXPECT_EQ(Visibility(menu.actions()), "111111");
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is created, since Qt reads it at start-up.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
