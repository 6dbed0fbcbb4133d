// The page control's pages, activation, mouse handling, close button, tab
// list, tab fitting and settings, on real widgets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>

#include "controls/action_list.h"
#include "page_control_fixture.h"
#include "support/screenshots.h"

namespace {

// Stands for the class library's push button in the insert check.
class TButton : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

using pagetest::Centre;
using pagetest::Click;
using pagetest::PageForm;
using pagetest::SendMouse;
using pagetest::Settle;

// What the events of a page control and its sheets reported, in order.
struct EventLog {
    explicit EventLog(TQVPageControl* pc) {
        pc->OnChanging = [this](QObject*, int index, bool& allow) {
            lines.push_back("changing " + std::to_string(index));
            allow = allowChange;
        };
        pc->OnChange = [this, pc](QObject*) { lines.push_back("change " + std::to_string(pc->ActivePageIndex())); };
        pc->OnTabClick = [this](QObject*, int index) { lines.push_back("click " + std::to_string(index)); };
        pc->OnPageClose = [this](QObject*, int index) { lines.push_back("close " + std::to_string(index)); };
        for (int i = 0; i < pc->GetPageCount(); ++i) {
            TQVTabSheet* page = pc->GetPage(i);
            page->OnShow = [this, i](QObject*) { lines.push_back("show " + std::to_string(i)); };
            page->OnHide = [this, i](QObject*) { lines.push_back("hide " + std::to_string(i)); };
        }
    }
    std::vector<std::string> lines;
    bool allowChange = true;
};

using Lines = std::vector<std::string>;

TEST(PageControl, PagesJoinHiddenUnlessActiveAndFillThePageArea) {
    PageForm f({"One", "Two", "Three"}, QSize(300, 150), {}, 1);
    TQVPageControl* pc = f.pc;
    ASSERT_EQ(pc->GetPageCount(), 3);
    EXPECT_EQ(pc->ActivePage(), f.pages[1]);
    EXPECT_EQ(pc->ActivePageIndex(), 1);
    EXPECT_EQ(pc->GetPage(2), f.pages[2]);
    EXPECT_EQ(pc->GetPage(3), nullptr);
    EXPECT_EQ(pc->GetPage(-1), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.pages[i]->PageControl(), pc);
        EXPECT_EQ(f.pages[i]->PageIndex(), i);
        EXPECT_EQ(f.pages[i]->isVisible(), i == 1) << i;
    }
    // Below the tab row and its base line, inside the one-pixel border.
    const int h = pc->ScaledTabHeight();
    EXPECT_EQ(f.pages[1]->geometry(), QRect(1, h + 1, 298, 150 - h - 2));
    pc->SetTabPosition(TTabPosition::tpBottom);
    EXPECT_EQ(f.pages[0]->geometry(), QRect(1, 1, 298, 150 - h - 3));
    pc->SetOptions(pgHideBorder);
    pc->SetShowTabs(false);
    EXPECT_EQ(f.pages[2]->geometry(), QRect(0, 0, 300, 150));

    // A sheet made without a parent joins through InsertPage, at the end.
    auto* later = new TQVTabSheet;
    pc->InsertPage(later);
    EXPECT_EQ(later->parentWidget(), pc);
    EXPECT_EQ(later->PageIndex(), 3);
    EXPECT_FALSE(later->isVisible());
    bvtest::SaveScreenshot(&f.form, "form");
}

TEST(PageControl, InsertingAnythingButASheetThrowsWithItsClassName) {
    PageForm f({"One"});
    struct Case {
        QWidget* control;
        const char* message;
    };
    TButton button;
    QLabel label;
    for (const Case& c : {Case{&button, "Cannot insert TButton into TQVPageControl"},
                          Case{&label, "Cannot insert QLabel into TQVPageControl"}}) {
        try {
            f.pc->InsertControl(c.control);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const EInvalidOperation& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(f.pc->GetPageCount(), 1);
    }
    auto* sheet = new TQVTabSheet;
    f.pc->InsertControl(sheet);
    EXPECT_EQ(f.pc->GetPage(1), sheet);
}

TEST(PageControl, ActivationHidesTheOldPageShowsTheNewAndFocusesItsFirstControl) {
    PageForm f({"One", "Two", "Three"});
    auto* edit = new QLineEdit(f.pages[2]);
    auto* label = new QLabel("no focus", f.pages[2]);
    label->move(0, 30);
    EventLog log(f.pc);
    f.pc->SetActivePage(f.pages[2]);
    EXPECT_EQ(log.lines, (Lines{"changing 2", "hide 0", "show 2", "change 2"}));
    EXPECT_FALSE(f.pages[0]->isVisible());
    EXPECT_TRUE(f.pages[2]->isVisible());
    EXPECT_EQ(f.form.focusWidget(), edit);

    // Bad indexes are ignored; nil leaves the index.
    log.lines.clear();
    f.pc->SetActivePageIndex(3);
    f.pc->SetActivePageIndex(-1);
    EXPECT_TRUE(log.lines.empty());
    f.pc->SetActivePage(nullptr);
    EXPECT_EQ(f.pc->ActivePage(), nullptr);
    EXPECT_EQ(f.pc->ActivePageIndex(), 2);
    EXPECT_EQ(log.lines, (Lines{"changing -1", "hide 2", "change 2"}));

    // A page of another control is refused without a word.
    PageForm other({"Else"});
    log.lines.clear();
    f.pc->SetActivePage(other.pages[0]);
    EXPECT_TRUE(log.lines.empty());
}

TEST(PageControl, AVetoingOnChangingLeavesThePageAndFiresNothingElse) {
    PageForm f({"One", "Two", "Three"});
    EventLog log(f.pc);
    log.allowChange = false;
    Click(f.pc, Centre(f.pc->TabRect(2)));
    EXPECT_EQ(f.pc->ActivePage(), f.pages[0]);
    EXPECT_TRUE(f.pages[0]->isVisible());
    EXPECT_FALSE(f.pages[2]->isVisible());
    EXPECT_EQ(log.lines, (Lines{"changing 2", "click 2"}));
}

TEST(PageControl, NothingFiresWhileLoading) {
    QWidget form;
    auto* pc = new TQVPageControl(&form);
    int changes = 0;
    pc->OnChanging = [&](QObject*, int, bool&) { ++changes; };
    pc->OnChange = [&](QObject*) { ++changes; };
    auto* one = new TQVTabSheet(pc);
    auto* two = new TQVTabSheet(pc);
    pc->SetActivePage(one);
    pc->SetActivePageDefault(two);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(pc->ActivePage(), one);
    pc->Loaded();
    EXPECT_EQ(pc->ActivePage(), two);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(pc->TabsDirty());
}

TEST(PageControl, ClicksSelectTabsAndTabClickNeedsPressAndReleaseOnOneTab) {
    PageForm f({"One", "Two", "Three"});
    EventLog log(f.pc);
    Click(f.pc, Centre(f.pc->TabRect(1)));
    EXPECT_EQ(f.pc->ActivePage(), f.pages[1]);
    EXPECT_EQ(log.lines, (Lines{"changing 1", "hide 0", "show 1", "change 1", "click 1"}));

    // The press selects; a release on another tab is no click.
    log.lines.clear();
    SendMouse(f.pc, QEvent::MouseButtonPress, Centre(f.pc->TabRect(2)), Qt::RightButton);
    SendMouse(f.pc, QEvent::MouseButtonRelease, Centre(f.pc->TabRect(0)), Qt::RightButton);
    EXPECT_EQ(f.pc->ActivePage(), f.pages[2]);
    EXPECT_EQ(log.lines, (Lines{"changing 2", "hide 1", "show 2", "change 2"}));

    // The second press of a double click changes nothing.
    log.lines.clear();
    SendMouse(f.pc, QEvent::MouseButtonDblClick, Centre(f.pc->TabRect(0)));
    EXPECT_EQ(f.pc->ActivePage(), f.pages[2]);
    EXPECT_TRUE(log.lines.empty());
    SendMouse(f.pc, QEvent::MouseButtonRelease, Centre(f.pc->TabRect(0)));
    EXPECT_EQ(f.pc->ActivePage(), f.pages[2]);

    // Outside the tabs nothing happens.
    log.lines.clear();
    Click(f.pc, QPoint(200, 100));
    Click(f.pc, QPoint(f.pc->TabRect(2).Right + 5, 5));
    EXPECT_TRUE(log.lines.empty());
}

TEST(PageControl, HitTestGivesTheOverlappedCornerToTheActiveTabAndSkipsTabsBeyondTheRow) {
    PageForm f({"One", "Two", "Three"}, QSize(360, 160), {}, 1);
    TQVPageControl* pc = f.pc;
    ASSERT_EQ(pc->TabOverlap(), 2);
    Settle(pc);
    const TRect first = pc->TabRect(0);
    EXPECT_EQ(pc->TabRect(1).Left, first.Right - 2);
    // The bottom-right corner of the tab before the active one.
    EXPECT_EQ(pc->PageAtPos(first.Right - 1, first.Bottom - 1), f.pages[1]);
    EXPECT_EQ(pc->PageAtPos(first.Right - 1, first.Bottom - 2), f.pages[1]);
    EXPECT_EQ(pc->PageAtPos(first.Right - 2, first.Bottom - 2), f.pages[0]);
    EXPECT_EQ(pc->PageAtPos(first.Right - 1, first.Top + 1), f.pages[0]);
    // The tab after the active one keeps its own overlap.
    const TRect second = pc->TabRect(1);
    EXPECT_EQ(pc->PageAtPos(second.Right - 1, second.Bottom - 1), f.pages[1]);
    EXPECT_EQ(pc->PageAtPos(second.Right - 1, second.Top + 5), f.pages[1]);
    EXPECT_EQ(pc->PageAtPos(first.Left + 3, first.Bottom), nullptr);

    // A tab that ends beyond the row is absent.
    pc->SetmyAutoFitTabs(false);
    f.pages[2]->SetTabWidth(400);
    EXPECT_EQ(pc->PageAtPos(pc->TabRect(2).Left + 3, 5), nullptr);
    const QImage image = Settle(pc);
    bvtest::SaveScreenshot(image, "tab-beyond-the-row");
}

TEST(PageControl, RemovingPagesKeepsTheActivePageRight) {
    {
        PageForm f({"One", "Two", "Three"}, QSize(300, 150), {}, 2);
        delete f.pages[2];
        EXPECT_EQ(f.pc->ActivePage(), f.pages[1]);
        EXPECT_EQ(f.pc->ActivePageIndex(), 1);
        EXPECT_TRUE(f.pages[1]->isVisible());
        // The active page in the middle: the first page takes over.
        f.pc->SetActivePageIndex(1);
        delete f.pages[1];
        EXPECT_EQ(f.pc->ActivePage(), f.pages[0]);
        EXPECT_EQ(f.pc->GetPageCount(), 1);
        delete f.pages[0];
        EXPECT_EQ(f.pc->ActivePage(), nullptr);
        EXPECT_EQ(f.pc->GetPageCount(), 0);
        Settle(f.pc);
    }
    {
        // A page given another parent leaves the control.
        PageForm f({"One", "Two"});
        QWidget elsewhere;
        f.pages[0]->setParent(&elsewhere);
        EXPECT_EQ(f.pc->GetPageCount(), 1);
        EXPECT_EQ(f.pc->ActivePage(), f.pages[1]);
        EXPECT_EQ(f.pages[0]->PageControl(), nullptr);
        EXPECT_EQ(f.pages[0]->PageIndex(), -1);
    }
    {
        // The hot page and the default page are forgotten with their page.
        PageForm f({"One", "Two"});
        SendMouse(f.pc, QEvent::MouseMove, Centre(f.pc->TabRect(1)));
        EXPECT_EQ(f.pc->HotPage(), f.pages[1]);
        f.pc->SetActivePageDefault(f.pages[1]);
        delete f.pages[1];
        EXPECT_EQ(f.pc->HotPage(), nullptr);
        EXPECT_EQ(f.pc->ActivePageDefault(), nullptr);
    }
}

TEST(PageControl, MovingARaisingAndSelectingNextPages) {
    PageForm f({"One", "Two", "Three", "Four"}, QSize(360, 160), {}, 1);
    TQVPageControl* pc = f.pc;
    f.pages[1]->SetPageIndex(3);
    EXPECT_EQ(pc->GetPage(3), f.pages[1]);
    EXPECT_EQ(pc->ActivePageIndex(), 3);
    f.pages[1]->SetPageIndex(1);
    EXPECT_EQ(pc->ActivePageIndex(), 1);

    // A sheet that was active once selects itself when raised; one never
    // activated does not.
    pc->SetActivePageIndex(0);
    f.pages[1]->raise();
    EXPECT_EQ(pc->ActivePage(), f.pages[1]);
    f.pages[3]->raise();
    EXPECT_EQ(pc->ActivePage(), f.pages[1]);
    // The active sheet sent to the back selects the sheet now in front.
    f.pages[0]->raise();
    EXPECT_EQ(pc->ActivePage(), f.pages[0]);
    f.pages[0]->lower();
    EXPECT_EQ(pc->ActivePage(), f.pages[3]);

    // The next shown page, wrapping past hidden tabs to the first.
    f.pages[0]->SetTabVisible(false);
    pc->SetActivePageIndex(2);
    pc->SelectNextPage();
    EXPECT_EQ(pc->ActivePageIndex(), 3);
    pc->SelectNextPage();
    EXPECT_EQ(pc->ActivePageIndex(), 1);
    f.pages[2]->SetPageVisible(false);
    pc->SelectNextPage();
    EXPECT_EQ(pc->ActivePageIndex(), 3);
}

TEST(PageControl, ThemeSwitchesExcludeEachOtherAndAreReadByName) {
    PageForm f({"One", "Two"});
    TQVPageControl* pc = f.pc;
    EXPECT_TRUE(pc->aaa_ThemeUser());
    pc->Setaaa_ThemeXP(true);
    EXPECT_TRUE(pc->aaa_ThemeXP());
    EXPECT_FALSE(pc->aaa_ThemeUser());
    EXPECT_FALSE(pc->aaa_ThemeWindows());
    pc->setProperty("aaa_ThemeWindows", true);
    EXPECT_TRUE(pc->property("aaa_ThemeWindows").toBool());
    EXPECT_FALSE(pc->property("aaa_ThemeXP").toBool());
    EXPECT_FALSE(pc->property("aaa_ThemeUser").toBool());
    pc->Setaaa_ThemeUser(true);
    EXPECT_FALSE(pc->aaa_ThemeWindows());
    pc->Setaaa_ThemeUser(false);
    EXPECT_FALSE(pc->aaa_ThemeUser() || pc->aaa_ThemeXP() || pc->aaa_ThemeWindows());

    // The sheet colour: the light face with any switch or the light
    // background, else the sheet's own colour.
    EXPECT_EQ(f.pages[0]->property("SheetColor").toUInt(), clBtnFace);
    f.pages[0]->SetColor(clNone);
    EXPECT_EQ(f.pages[0]->SheetColor(), clBtnFace);
    f.pages[0]->SetColor(clYellow);
    EXPECT_EQ(f.pages[0]->SheetColor(), clYellow);
    pc->setProperty("myBackgroundWinColor", true);
    EXPECT_EQ(f.pages[0]->property("SheetColor").toUInt(), 0xF8F8F8u);

    EXPECT_EQ(pc->property("ActivePage").value<QWidget*>(), f.pages[0]);
    pc->setProperty("ActivePage", QVariant::fromValue<QWidget*>(f.pages[1]));
    EXPECT_EQ(pc->ActivePage(), f.pages[1]);

    // Other setters with side effects.
    pc->SetmyIsTabControl(true);
    pc->resize(300, 30);
    pc->SetmyIsTabControl(false);
    EXPECT_EQ(pc->height(), 50);
    pc->SetTabSlant(TTabSlant::slLeft);
    pc->SetTabHeight(25);
    EXPECT_EQ(pc->TabHeight(), 26);
    EXPECT_EQ(pc->SlantIndent(), 13);
}

// The close button: never on the first page, clicked only by a press and
// release on it, and the page is closed by the handler after the mouse
// handling.
TEST(PageControl, CloseButtonPostsTheCloseRequest) {
    PageForm f({"First page", "Second page", "Third page"}, QSize(420, 160),
               [](TQVPageControl& pc) { pc.SetOptions(pgTabCloseButton); });
    TQVPageControl* pc = f.pc;
    EventLog log(pc);
    Settle(pc);
    EXPECT_FALSE(pc->HasCloseButton());
    EXPECT_EQ(pc->CloseButtonRect(), Rect(-1, -1, -1, -1));

    pc->SetActivePageIndex(1);
    log.lines.clear();
    Settle(pc);
    ASSERT_TRUE(pc->HasCloseButton());
    const TRect tab = pc->TabRect(1);
    const TRect button = pc->CloseButtonRect();
    // 20 from the tab's right edge, centred in the 25-pixel row: 12.5 - 8
    // rounds to even.
    EXPECT_EQ(button, Bounds(tab.Right - 20, tab.Top + 4, 16, 16));
    const QPoint on = Centre(button);

    SendMouse(pc, QEvent::MouseButtonPress, on);
    EXPECT_EQ(pc->CloseButtonState() & kCloseButtonPressed, kCloseButtonPressed);
    bool closedDuringRelease = false;
    pc->OnTabClick = [&](QObject*, int) { closedDuringRelease = !log.lines.empty(); };
    SendMouse(pc, QEvent::MouseButtonRelease, on);
    EXPECT_FALSE(closedDuringRelease);
    EXPECT_TRUE(log.lines.empty());
    QCoreApplication::sendPostedEvents(pc);
    EXPECT_EQ(log.lines, (Lines{"close 1"}));
    // The handler frees the page; the control does not.
    EXPECT_EQ(pc->GetPageCount(), 3);
    QCoreApplication::sendPostedEvents(pc);
    EXPECT_EQ(log.lines.size(), 1u);

    // Pressed on the button, released elsewhere: nothing.
    log.lines.clear();
    SendMouse(pc, QEvent::MouseButtonPress, on);
    SendMouse(pc, QEvent::MouseButtonRelease, QPoint(on.x(), 100));
    QCoreApplication::sendPostedEvents(pc);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(pc->CloseButtonState(), 0u);
    // Pressed elsewhere, released on the button: nothing either.
    SendMouse(pc, QEvent::MouseButtonPress, Centre(tab) - QPoint(20, 0));
    SendMouse(pc, QEvent::MouseButtonRelease, on);
    QCoreApplication::sendPostedEvents(pc);
    EXPECT_TRUE(log.lines.empty());
}

TEST(PageControl, CloseButtonFaces) {
    PageForm f(
        {"First page", "Second page", "Third page"}, QSize(420, 160),
        [](TQVPageControl& pc) { pc.SetOptions(pgTabCloseButton); }, 1);
    TQVPageControl* pc = f.pc;
    Settle(pc);
    const TRect r = pc->CloseButtonRect();
    const QPoint on = Centre(r);
    // The cross's first stroke starts at the glyph's top-left corner.
    const QPoint glyph(r.Left + 3, r.Top + 3);
    struct Face {
        const char* name;
        TColor border, fill, cross;
    };
    auto check = [&](const Face& face) {
        const QImage image = Settle(pc);
        bvtest::SaveScreenshot(image, face.name);
        EXPECT_EQ(pagetest::At(image, r.Left, r.Top), ColorToRGB(face.border)) << face.name;
        EXPECT_EQ(pagetest::At(image, r.Left + 1, r.Bottom - 2), ColorToRGB(face.fill)) << face.name;
        EXPECT_EQ(pagetest::At(image, glyph), ColorToRGB(face.cross)) << face.name;
        EXPECT_EQ(pagetest::At(image, glyph + QPoint(4, 4)), ColorToRGB(face.cross)) << face.name;
    };
    check({"idle", 0xF8F8F8, 0xF8F8F8, 0x808080});
    SendMouse(pc, QEvent::MouseMove, on);
    EXPECT_EQ(pc->CloseButtonState(), kCloseButtonHot);
    check({"hot", clBlack, clBtnFace, clBlack});
    SendMouse(pc, QEvent::MouseButtonPress, on);
    EXPECT_EQ(pc->CloseButtonState(), kCloseButtonHot | kCloseButtonPressed);
    check({"pressed", 0x333333, DarkerColor(clBtnFace, 20), 0x444444});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pc, &leave);
    EXPECT_EQ(pc->CloseButtonState(), 0u);
    EXPECT_EQ(pc->HotPage(), nullptr);
}

// Once the menu is up: records its items, picks the one with the caption
// and closes it. Nothing when the menu did not open.
void ChooseFromPopup(QMenu* menu, const QString& caption, QStringList& shown) {
    QTimer::singleShot(0, [menu, caption, &shown] {
        if (!menu->isVisible()) return;
        for (QAction* action : menu->actions()) {
            shown << action->text();
            if (action->text() == caption) action->trigger();
        }
        menu->close();
    });
}

TEST(PageControl, TabListButtonListsShownPagesAndActivatesTheChosenOne) {
    PageForm f({"One", "Two", "Three", "Four"}, QSize(360, 160),
               [](TQVPageControl& pc) { pc.SetOptions(pgTabsPopup); });
    TQVPageControl* pc = f.pc;
    f.pages[1]->SetTabVisible(false);
    f.pages[2]->SetPageVisible(false);
    EXPECT_EQ(pc->TabAreaRight(), 360 - 32);
    const TRect button = pc->TabsButtonRect();
    EXPECT_EQ(button.Right, 360 - 4);
    EXPECT_EQ(button.Width(), 16);
    const int h = pc->ScaledTabHeight();
    EXPECT_EQ(button.Top, h / 2 - 8);

    SendMouse(pc, QEvent::MouseMove, Centre(button));
    EXPECT_EQ(pc->HotPart(), 1);
    const QImage hot = Settle(pc);
    bvtest::SaveScreenshot(hot, "hot-button");
    EXPECT_EQ(pagetest::At(hot, button.Left, button.Top), ColorToRGB(clHighlight));
    EXPECT_EQ(pagetest::At(hot, button.Left + 1, button.Top + 1), BlendPercent(clHighlight, clWindow, 20));
    EXPECT_EQ(pagetest::At(hot, button.Left + 7, button.Top + 8), clBlack);

    QStringList shown;
    ChooseFromPopup(pc->TabsPopupMenu(), "Four", shown);
    Click(pc, Centre(button));
    EXPECT_EQ(shown, (QStringList{"One", "Four"}));
    EXPECT_EQ(pc->ActivePage(), f.pages[3]);
    EXPECT_EQ(pc->TabsPopupMenu()->actions().size(), 2);
    EXPECT_EQ(pc->TabsPopupMenu()->actions()[1]->data().toInt(), 3);

    // A custom list replaces the menu.
    pc->SetOptions(pgTabsPopup | pgCustomTabsPopup);
    QPoint asked(-1, -1);
    pc->OnCustomTabsPopup = [&](QObject*, int x, int y) { asked = QPoint(x, y); };
    shown.clear();
    ChooseFromPopup(pc->TabsPopupMenu(), "One", shown);
    Click(pc, Centre(button));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(asked, pc->mapToGlobal(QPoint(button.Left, button.Bottom)));
    EXPECT_EQ(pc->ActivePage(), f.pages[3]);
}

std::vector<std::string> LongCaptions() {
    std::vector<std::string> captions;
    for (int i = 0; i < 10; ++i) captions.push_back("A rather long caption " + std::to_string(i));
    return captions;
}

TEST(PageControl, AutoFitCutsWideTabsToTheirShare) {
    PageForm f(LongCaptions(), QSize(500, 120));
    EXPECT_GT(f.pc->TabWidthOf(f.pages[0]), 47);
    const QImage image = Settle(f.pc);
    bvtest::SaveScreenshot(image, "fitted");
    // Row limit 484, share 48: every tab 47.
    for (TQVTabSheet* page : f.pages) EXPECT_EQ(page->TabWidth(), 47);
    EXPECT_FALSE(f.pc->TabsDirty());
}

// However narrow the control, no fitted tab is narrower than 40: not when
// the share is cut (a share of 38, 4 or 0, or a row limit below zero), nor
// in the shrinking rounds. The tabs that do not fit lie beyond the row.
TEST(PageControl, AutoFitNeverGoesBelowForty) {
    for (int width : {400, 60, 30, 25, 16, 10, 1}) {
        SCOPED_TRACE(width);
        PageForm f(LongCaptions(), QSize(width, 120));
        const QImage image = Settle(f.pc);
        bvtest::SaveScreenshot(image, "width-" + std::to_string(width));
        for (TQVTabSheet* page : f.pages) EXPECT_EQ(page->TabWidth(), 40);
    }
}

// A tab narrower than the floor by nature keeps its own width.
TEST(PageControl, AutoFitLeavesNarrowTabsTheirNaturalWidth) {
    PageForm f({"A", "B", "A rather long caption"}, QSize(60, 120));
    Settle(f.pc);
    const int natural = f.pc->TabWidthOf(f.pages[0]);
    ASSERT_LT(natural, 40);
    EXPECT_EQ(f.pages[0]->TabWidth(), natural);
    EXPECT_EQ(f.pages[2]->TabWidth(), 40);
}

// The fitted widths follow the control's width both ways.
TEST(PageControl, AutoFitRunsAgainAfterAResize) {
    PageForm f(LongCaptions(), QSize(500, 120));
    Settle(f.pc);
    ASSERT_EQ(f.pages[0]->TabWidth(), 47);
    f.form.resize(900, 120);
    f.pc->resize(900, 120);
    EXPECT_TRUE(f.pc->TabsDirty());
    const QImage wide = Settle(f.pc);
    bvtest::SaveScreenshot(wide, "wider");
    // Row limit 884, share 88.
    for (TQVTabSheet* page : f.pages) EXPECT_EQ(page->TabWidth(), 87);
    f.pc->resize(500, 120);
    Settle(f.pc);
    for (TQVTabSheet* page : f.pages) EXPECT_EQ(page->TabWidth(), 47);
    // A change of height alone leaves the widths alone.
    f.pc->resize(500, 200);
    EXPECT_FALSE(f.pc->TabsDirty());
}

TEST(PageControl, AutoFitRunsAgainAfterACaptionChange) {
    PageForm f({"One", "Two"});
    Settle(f.pc);
    const int before = f.pages[0]->TabWidth();
    f.pages[0]->SetCaption("A much longer first caption");
    EXPECT_TRUE(f.pc->TabsDirty());
    Settle(f.pc);
    EXPECT_GT(f.pages[0]->TabWidth(), before);
    EXPECT_EQ(f.pages[0]->TabWidth(), f.pc->TabWidthOf(f.pages[0]));
}

TEST(PageControl, WithoutPagesItPaintsAndFitsNothing) {
    QWidget form;
    auto* pc = new TQVPageControl(&form);
    pc->Loaded();
    form.resize(300, 150);
    form.show();
    ASSERT_TRUE(pc->TabsDirty());
    const QImage image = Settle(pc);
    bvtest::SaveScreenshot(image, "no-pages");
    EXPECT_FALSE(pc->TabsDirty());
    EXPECT_EQ(pagetest::At(image, 150, 75), ColorToRGB(clBtnFace));
    // Narrower than the row's right margin: the row is over-full even
    // without tabs, and still nothing is fitted.
    pc->resize(10, 150);
    pc->SetmyAutoFitTabs(true);
    Settle(pc);
    EXPECT_FALSE(pc->TabsDirty());
}

void PressCtrlTab(QWidget* form) {
    QApplication::setActiveWindow(form);
    QTest::keyClick(form, Qt::Key_Tab, Qt::ControlModifier);
}

TEST(PageControl, CtrlTabGoesToTheNextShownPageAndWraps) {
    PageForm f({"One", "Two", "Three"}, QSize(360, 160), [](TQVPageControl& pc) { pc.SetAllowCtrlTab(true); });
    const QList<TActionList*> lists = f.form.findChildren<TActionList*>();
    ASSERT_EQ(lists.size(), 1);
    ASSERT_EQ(lists[0]->Actions().size(), 1);
    EXPECT_EQ(lists[0]->Actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Tab));
    PressCtrlTab(&f.form);
    EXPECT_EQ(f.pc->ActivePageIndex(), 1);
    PressCtrlTab(&f.form);
    EXPECT_EQ(f.pc->ActivePageIndex(), 2);
    PressCtrlTab(&f.form);
    EXPECT_EQ(f.pc->ActivePageIndex(), 0);
    // From the last page to the first whose tab is shown.
    f.pages[0]->SetTabVisible(false);
    f.pc->SetActivePageIndex(2);
    PressCtrlTab(&f.form);
    EXPECT_EQ(f.pc->ActivePageIndex(), 1);
}

TEST(PageControl, CtrlTabJoinsTheFormsFirstActionListOnce) {
    auto withList = [](bool ctrlTabTaken) {
        return [ctrlTabTaken](TQVPageControl& pc) {
            auto* first = new TActionList(pc.window());
            new TActionList(pc.window());
            auto* existing = new QAction("Existing");
            if (ctrlTabTaken) existing->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
            first->AddAction(existing);
            pc.SetAllowCtrlTab(true);
        };
    };
    {
        PageForm f({"One", "Two"}, QSize(300, 150), withList(true));
        const QList<TActionList*> lists = f.form.findChildren<TActionList*>();
        ASSERT_EQ(lists.size(), 2);
        EXPECT_EQ(lists[0]->Actions().size(), 1);
        EXPECT_TRUE(lists[1]->Actions().isEmpty());
    }
    {
        PageForm f({"One", "Two"}, QSize(300, 150), withList(false));
        const QList<TActionList*> lists = f.form.findChildren<TActionList*>();
        ASSERT_EQ(lists.size(), 2);
        ASSERT_EQ(lists[0]->Actions().size(), 2);
        EXPECT_EQ(lists[0]->Actions()[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Tab));
        // A second page control on the form finds the shortcut taken.
        auto* second = new TQVPageControl(&f.form);
        second->SetAllowCtrlTab(true);
        second->Loaded();
        EXPECT_EQ(lists[0]->Actions().size(), 2);
        PressCtrlTab(&f.form);
        EXPECT_EQ(f.pc->ActivePageIndex(), 1);
    }
    {
        // Without AllowCtrlTab nothing is registered.
        PageForm f({"One", "Two"});
        EXPECT_TRUE(f.form.findChildren<TActionList*>().isEmpty());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ApplyLightPalette();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "page_control_test.moc"
