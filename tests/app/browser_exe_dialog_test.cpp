// The browser programs dialog through its real widgets, with the browsers'
// programs as stand-in files on a private PATH and the file dialog replaced.

#include "app/browser_exe_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "browser_test_support.h"
#include "controls/button.h"
#include "controls/qv_label.h"
#include "controls/task_dialog.h"
#include "engine/engine_state.h"
#include "support/screenshots.h"

namespace {

// Clicks through a real TdlgBrowserEXE and compares two places that change at different moments:
// the field dfEXE and the engine setting exe_browser_Chrome. A test first puts a path into the
// setting, then calls Show, then clicks buttons and reads both places. The file dialog is replaced
// by a hook that returns `chosen`, so what the test stores there is what the user picks. SetUp
// places a runnable google-chrome in the folder that is the whole PATH, which gives searches a
// known result.
class BrowserExeDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        chrome = bin.File("google-chrome");
        bvtest::WriteArgvRecorder(chrome);
        owner.setGeometry(40, 40, 700, 400);
        owner.show();
    }
    void TearDown() override { ResetEngineState(); }

    // Shown and active, with the file dialog answering `chosen`.
    void Show(TdlgBrowserEXE& dialog, const std::string& browser) {
        // Name and hook are set before show(), because the tests expect caption and field to be
        // filled as soon as Show returns.
        dialog.BrowserName = browser;
        dialog.ChooseFile = [this](QWidget* owner, const std::string& folder, const std::string& filter,
                                   bool mustExist) {
            EXPECT_EQ(owner, dialogShown);
            // The start folder is /usr/bin even when the field holds a program in a temporary
            // folder.
            EXPECT_EQ(folder, "/usr/bin");
            EXPECT_EQ(filter, "All files|*");
            EXPECT_TRUE(mustExist);
            return chosen;
        };
        dialogShown = &dialog;
        dialog.show();
        dialog.activateWindow();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // A home of its own: programs are also searched below the home folder.
    bvtest::TempDir home;
    bvtest::HomeAt homeAt{home.Path()};
    bvtest::TempDir bin;
    // Declared after bin, whose path it needs. Members are destroyed in reverse order, so PATH is
    // put back before the folder object goes.
    bvtest::PathAt path{bin.Path()};
    std::string chrome;
    // Read at the moment of the click, through the captured fixture. Empty stands for a cancelled
    // file dialog.
    std::string chosen;
    QWidget* dialogShown = nullptr;
    QWidget owner;
};

TEST_F(BrowserExeDialog, MissingProgramIsReplacedAtOnceEvenOnCancel) {
    // Nothing is ever written at this path, so the setting names a program that does not exist.
    Engine().exe_browser_Chrome = bin.File("deleted");
    TdlgBrowserEXE dialog(&owner);
    Show(dialog, "Google Chrome");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Browser EXE: Google Chrome");
    EXPECT_EQ(dialog.dfEXE->text().toStdString(), chrome);
    EXPECT_TRUE(dialog.dfEXE->isReadOnly());
    EXPECT_EQ(dialog.LabelEXE->text(), "EXE:");
    bvtest::SaveScreenshot(&dialog, "browser_exe_dialog");
    dialog.pbCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    // Cancel does not bring the old path back: the replacement had not waited for OK.
    EXPECT_EQ(Engine().exe_browser_Chrome, chrome);
}

TEST_F(BrowserExeDialog, ChosenProgramIsCheckedByNameAndKept) {
    // Longer names that begin with google-chrome pass, and so does different letter case; chromium
    // and chrome.exe bring up the message.
    const struct {
        const char* file;
        bool warns;
    } cases[] = {
        {"google-chrome-stable", false},
        {"google-chrome", false},
        {"Google-Chrome", false},
        {"chromium", true},
        {"chrome.exe", true},
    };
    for (const auto& c : cases) {
        bvtest::TempDir sub;  // a fresh folder per file name
        chosen = sub.File(c.file);
        bvtest::WriteArgvRecorder(chosen);
        // The OK click of the previous turn stored that turn's file, so the setting has to be put
        // back.
        Engine().exe_browser_Chrome = chrome;
        TdlgBrowserEXE dialog(&owner);
        Show(dialog, "Google Chrome");
        bvtest::TShownMessage shown;
        {
            // Must exist before the click. Its timer presses the message's first button while the
            // click is still being handled, and the count is read right after.
            const bvtest::MessageDialogAnswerer answerer(shown);
            dialog.pbEXE->click();
        }
        EXPECT_EQ(shown.count, c.warns ? 1 : 0) << c.file;
        if (c.warns) {
            EXPECT_EQ(shown.title, "Correct EXE?");
            EXPECT_EQ(shown.text, PrepareDialogText("The selected EXE does not have the typical name <b>google-chrome</b>"));
        }
        // The message is a hint, not a refusal: chromium ends up in the field just like
        // google-chrome-stable.
        EXPECT_EQ(dialog.dfEXE->text().toStdString(), chosen) << c.file;
        EXPECT_EQ(Engine().exe_browser_Chrome, chrome) << "only OK stores";
        dialog.pbOK->click();
        EXPECT_EQ(Engine().exe_browser_Chrome, chosen) << c.file;
    }
}

TEST_F(BrowserExeDialog, CancelledFileDialogChangesNothing) {
    Engine().exe_browser_Chrome = chrome;
    chosen = "";
    TdlgBrowserEXE dialog(&owner);
    Show(dialog, "Google Chrome");
    dialog.pbEXE->click();
    EXPECT_EQ(dialog.dfEXE->text().toStdString(), chrome);
}

TEST_F(BrowserExeDialog, OkStoresEmptyForAPathThatIsGone) {
    bvtest::TempDir other;
    // The typical name keeps the name message away, which matters because no answerer runs in this
    // test to close it.
    chosen = other.File("google-chrome");
    bvtest::WriteArgvRecorder(chosen);
    Engine().exe_browser_Chrome = chrome;
    TdlgBrowserEXE dialog(&owner);
    Show(dialog, "Google Chrome");
    dialog.pbEXE->click();
    ASSERT_EQ(dialog.dfEXE->text().toStdString(), chosen);
    ::unlink(chosen.c_str());
    // The file existed when it was chosen and is gone now, so it is the OK click that notices. The
    // result is empty, not the google-chrome that PATH still offers.
    dialog.pbOK->click();
    EXPECT_EQ(dialog.dfEXE->text(), "");
    EXPECT_EQ(Engine().exe_browser_Chrome, "");
}

TEST_F(BrowserExeDialog, AutoSearchFillsTheFieldOnly) {
    bvtest::TempDir other;
    // Exists but lies outside PATH, so showing the dialog keeps it while a search cannot return
    // it.
    const std::string elsewhere = other.File("my-chrome");
    bvtest::WriteArgvRecorder(elsewhere);
    Engine().exe_browser_Chrome = elsewhere;
    TdlgBrowserEXE dialog(&owner);
    Show(dialog, "Google Chrome");
    EXPECT_EQ(dialog.dfEXE->text().toStdString(), elsewhere);
    dialog.pbAutoSearch->click();
    EXPECT_EQ(dialog.dfEXE->text().toStdString(), chrome);
    EXPECT_EQ(Engine().exe_browser_Chrome, elsewhere);
    // Esc closes like Cancel.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Engine().exe_browser_Chrome, elsewhere);
}

TEST_F(BrowserExeDialog, AutoSearchFindsChromiumForChromeAfterChromesOwnNames) {
    // In the second case com.google.Chrome wins although it is created last, and in the third
    // chromium wins over chromium-browser: the dialog's own order of names decides.
    const struct {
        std::vector<std::string> onPath;
        std::string found;
    } cases[] = {
        {{"chromium"}, "chromium"},
        {{"org.chromium.Chromium", "com.google.Chrome"}, "com.google.Chrome"},
        {{"chromium-browser", "chromium"}, "chromium"},
    };
    for (const auto& c : cases) {
        bvtest::TempDir programs;
        // Hides the fixture's folder for this turn, as its google-chrome would otherwise be found.
        // The destructor restores the fixture's PATH.
        const bvtest::PathAt onlyThese(programs.Path());
        for (const std::string& name : c.onPath) bvtest::WriteArgvRecorder(programs.File(name));
        Engine().exe_browser_Chrome = chrome;
        TdlgBrowserEXE dialog(&owner);
        Show(dialog, "Google Chrome");
        dialog.pbAutoSearch->click();
        EXPECT_EQ(dialog.dfEXE->text().toStdString(), programs.File(c.found)) << c.found;
    }
}

TEST_F(BrowserExeDialog, UnknownBrowserSetsOnlyTheCaption) {
    Engine().exe_browser_Chrome = bin.File("deleted");
    // A usable answer is ready, so a field that stays empty after the click shows that the button
    // has no effect for this browser.
    chosen = chrome;
    TdlgBrowserEXE dialog(&owner);
    Show(dialog, "Opera");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Browser EXE: Opera");
    EXPECT_EQ(dialog.dfEXE->text(), "");
    dialog.pbAutoSearch->click();
    dialog.pbEXE->click();
    EXPECT_EQ(dialog.dfEXE->text(), "");
    dialog.pbOK->click();
    EXPECT_FALSE(dialog.isVisible());
    // The missing program stays in the setting here, unlike with a known browser, where it is
    // replaced.
    EXPECT_EQ(Engine().exe_browser_Chrome, bin.File("deleted"));
    for (const std::string* setting : {&Engine().exe_browser_Edge, &Engine().exe_browser_Firefox,
                                       &Engine().exe_browser_Brave, &Engine().exe_browser_Vivaldi})
        EXPECT_EQ(*setting, "");
}

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before the tests run, since the fixture holds a QWidget as a member.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
