// The main window: placement and columns from the settings, the status bar,
// the row colours, the command line, "Check all", the saves at close and
// the engine's bindings during the window's life.

#include <QFile>
#include <QHeaderView>
#include <QTreeView>

#include "engine/check/check_lock.h"
#include "engine/check/check_scheduler.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/source_names.h"
#include "main_window_fixture.h"

namespace {

using bvtest::MainWindowTest;
using bvtest::WriteFileBytes;

// Both tables are indexed by column number, so entry i of one belongs to entry i of the other and
// their order must stay that of the window's columns. Titles and member names cross here: column
// 3, colStatus, is headed "Error", while column 4, colStatusText, is headed "Status".
const std::vector<std::string> kTitles = {
    "", "Name", "URL", "Error", "Status", "Linked from page", "Absolute Path", "Folder"};
const std::vector<int> kWidths = {20, 140, 250, 50, 200, 600, 200, 200};

// No settings file is written first, so the values expected here are the window's own defaults.
// The later tests lean on them, for instance where a settings file leaves a key out.
TEST_F(MainWindowTest, WithoutSettingsTheWindowIsCentredWithDefaultColumns) {
    TfrmMain& w = Open();
    // The expected place follows from a screen of 1920 by 1080: (1920 - 800) / 2 = 560 and (1080 -
    // 600) / 2 = 240.
    EXPECT_EQ(w.pos(), QPoint((1920 - 800) / 2, (1080 - 600) / 2));
    EXPECT_EQ(w.size(), QSize(800, 600));
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.ngBookmarks->GetCount(), 0);
    EXPECT_EQ(Panel(0), "Bookmarks: 0");
    EXPECT_EQ(Panel(1), "OK");
    EXPECT_EQ(w.windowTitle().toStdString(), "QV-Brokvine 7.1");
    EXPECT_EQ(Engine().CurrentSource, "");
    const QHeaderView* header = w.ngBookmarks->Tree()->header();
    ASSERT_EQ(w.ngBookmarks->ColumnCount(), 8);
    const TGridColumns c = w.Columns();
    // Pins the numbers 0 to 7 to the named columns. The loop below compares by number alone, so
    // without this check a swapped pair of members would go unnoticed.
    EXPECT_EQ(std::vector<int>({c.colImage, c.colName, c.colUrl, c.colStatus, c.colStatusText, c.colLinkFoundIn,
                                c.colAbsolutePath, c.colFolder}),
              std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(header->model()->headerData(i, Qt::Horizontal).toString().toStdString(), kTitles[i]) << i;
        EXPECT_EQ(w.ngBookmarks->ColumnWidth(i), kWidths[i]) << i;
    }
    // The engine addresses the same columns through its binding.
    EXPECT_EQ(Engine().Ui.Columns.colFolder, c.colFolder);
    EXPECT_EQ(header->sectionResizeMode(c.colImage), QHeaderView::Fixed);
    EXPECT_EQ(w.pbOpen->width(), 200);
    EXPECT_TRUE(w.pbCloseDuplicates->isHidden());
    bvtest::SaveScreenshot(&w, "empty_main_window");
}

TEST_F(MainWindowTest, SavedWidthsAreReadButTheImageColumnKeepsItsWidth) {
    // The file has to exist before the window is made. It holds three kinds of column: colName has
    // a saved width that is taken over, colImage has one that is ignored in favour of 20, and
    // colUrl has no key and falls back to 250.
    WriteFileBytes(IniFile(),
                   "[Window]\r\nleft=30\r\ntop=40\r\nwidth=700\r\nheight=500\r\n"
                   "[MainWindow]\r\ncolName_width=300\r\ncolImage_width=90\r\n");
    TfrmMain& w = Open();
    EXPECT_EQ(QRect(w.pos(), w.size()), QRect(30, 40, 700, 500));
    EXPECT_EQ(w.ngBookmarks->ColumnWidth(w.colName), 300);
    EXPECT_EQ(w.ngBookmarks->ColumnWidth(w.colImage), 20);
    EXPECT_EQ(w.ngBookmarks->ColumnWidth(w.colUrl), 250);
}

TEST_F(MainWindowTest, SavedMaximisedStateMaximisesOnTheFirstActivationOnly) {
    WriteFileBytes(IniFile(), "[Window]\r\nleft=10\r\ntop=20\r\nwidth=500\r\nheight=400\r\nstate=2\r\n");
    // Create followed by a plain show stops before the activation, which makes the state between
    // showing and maximising observable. Open would go through both at once.
    TfrmMain& w = Create();
    w.show();
    // Shown at the saved bounds, normal-sized, until it is activated.
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(QRect(w.pos(), w.size()), QRect(10, 20, 500, 400));
    EXPECT_TRUE(w.MaximizeOnActivate());
    // Open carries on with the window that Create made, so the reference w stays valid. The
    // maximising is waited for, as it need not be complete when Open returns.
    Open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }, 2000));
    EXPECT_FALSE(w.MaximizeOnActivate());

    // The first activation has used up the MaximizeOnActivate flag. A second activation is sent by
    // hand to a window the user has restored, and it must stay restored; the short waits let
    // queued events run, so a late maximise would be seen.
    w.showNormal();
    QTest::qWait(20);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    QTest::qWait(20);
    EXPECT_FALSE(w.isMaximized());
}

// A single cycle would not reveal drift. If the restored position or a width were off by a few
// pixels, each start would read the shifted value and each close would save it again, so the later
// cycles are compared with the text of the first.
TEST_F(MainWindowTest, StartAndCloseCyclesKeepTheWindowSectionsByteIdentical) {
    std::string windowSection;
    std::string columns;
    for (int cycle = 0; cycle < 3; ++cycle) {
        Open();
        ASSERT_TRUE(CloseWindow());
        // Destroying the window makes the next Open build a new one, which has to take its
        // placement and widths from the file just saved.
        window.reset();
        if (cycle == 0) {
            windowSection = Section("Window");
            columns = Section("MainWindow");
            EXPECT_NE(windowSection.find("left=560\ntop=240\nwidth=800\nheight=600\n"), std::string::npos)
                << windowSection;
            EXPECT_NE(columns.find("colName_width=140\n"), std::string::npos) << columns;
            // The image column gets no key at all, which matches its fixed width: a saved value
            // would be ignored at the next start anyway.
            EXPECT_EQ(columns.find("colImage"), std::string::npos) << columns;
        } else {
            EXPECT_EQ(Section("Window"), windowSection) << cycle;
            EXPECT_EQ(Section("MainWindow"), columns) << cycle;
        }
    }

    // The web-site source hides three columns; their widths stay saved.
    Engine().CurrentSource = std::string(kSourceWebsite);
    TfrmMain& w = Create();
    // The web-site question is answered with a cancel.
    Engine().Ui.WebsiteDialogHook = [] { return TWebsiteDialogAnswer{}; };
    w.show();
    // The source is named again after the show, so that it is the web site when Open completes the
    // start.
    Engine().CurrentSource = std::string(kSourceWebsite);
    Open();
    EXPECT_FALSE(w.ngBookmarks->IsColumnVisible(w.colName));
    EXPECT_FALSE(w.ngBookmarks->IsColumnVisible(w.colFolder));
    ASSERT_TRUE(CloseWindow());
    // Qt reports a size of 0 for a hidden header section. Widths taken straight from the header
    // would therefore be saved as colName_width=0, where the earlier cycles saved 140.
    EXPECT_EQ(Section("MainWindow"), columns);
}

TEST_F(MainWindowTest, TheFirstLoadKeepsOnTopWhereTheWindowWasAndTheShowDropsOldReports) {
    // Only the position is given, without a size, because the position is what the switch to
    // on-top could disturb.
    WriteFileBytes(IniFile(), "[General]\r\nAlwaysOnTop=1\r\n[Window]\r\nleft=40\r\ntop=50\r\n");
    QDir().mkpath(QString::fromStdString(DataDir() + "/report"));
    const std::string oldReport = DataDir() + "/report/1-old.htm";
    const std::string newReport = DataDir() + "/report/2-new.htm";
    WriteFileBytes(oldReport, "x");
    WriteFileBytes(newReport, "x");
    QFile file(QString::fromStdString(oldReport));
    // Qt changes a file's times only while the file is open, hence the open without any writing.
    // The report is aged by 10 days; the other keeps the time of its creation and has to survive.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-10), QFileDevice::FileModificationTime));
    file.close();

    TfrmMain& w = Open();
    EXPECT_TRUE(w.AlwaysOnTop());
    EXPECT_TRUE(w.mnuAlwaysOnTop->isChecked());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing the flags of a shown widget makes Qt hide it, and showing it again may move it.
    // Visibility and position are therefore checked together with the flag.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.pos(), QPoint(40, 50));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(oldReport)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(newReport)));
    ASSERT_TRUE(CloseWindow());
    EXPECT_NE(Section("General").find("AlwaysOnTop=1"), std::string::npos);
}

// Rows whose bookmarks carry the result pair.
void AddResultRow(const std::string& code, const std::string& text) {
    // The text becomes the end of the URL, so rows added with the same text share one URL.
    IResultGridRow* row = AddBookmark("", "http://127.0.0.1:9/" + text, "n", "", "", "");
    TBookmark* b = BookmarkOfRow(row);
    b->StatusCode = code;
    b->StatusText = text;
}

TEST_F(MainWindowTest, RowColoursFollowTheResultAndTheFocusedSelection) {
    TfrmMain& w = Open();
    // The two states reach the code by different ways: selected is handed over as an argument,
    // while focused is brought about by really moving the keyboard focus.
    struct TCase {
        std::string code;
        std::string text;
        bool selected;
        bool focused;
        TColor color;
        bool bold;
    };
    // Highlight colour needs both selection and focus. A selected 404 row is clHighlightText with
    // the focus in the grid but stays clRed without it, and it is bold either way. An empty
    // result, "OK", "excluded" and "redirected, OK" keep the plain window colour while unselected.
    const std::vector<TCase> cases = {
        {"404", "file not found", false, false, clRed, true},
        {"", "redirected, OK", false, false, clWindowText, false},
        {"", "excluded", false, false, clWindowText, false},
        {"", "", false, false, clWindowText, false},
        {"", "OK", false, false, clWindowText, false},
        {"", "not checked", false, false, clBlue, false},
        {"404", "file not found", true, true, clHighlightText, true},
        {"", "not checked", true, true, clHighlightText, false},
        {"", "OK", true, true, clHighlightText, false},
        {"404", "file not found", true, false, clRed, true},
        {"", "not checked", true, false, clBlue, false},
    };
    // The rows are added in the order of the table, so case i can be read back as grid row i.
    for (const TCase& c : cases) AddResultRow(c.code, c.text);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        if (c.focused) {
            w.ngBookmarks->SetFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.ngBookmarks->Focused(); }, 2000));
        } else {
            // The focus goes to another widget of the same window, so the grid loses it while the
            // window stays active.
            w.StatusBar1->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ngBookmarks->Focused(); }, 2000));
        }
        for (int column = 0; column < 8; ++column) {
            // Colour and weight are passed in with the defaults and changed in place. They start
            // afresh for each column, or a red cell would lend its colour to the next one.
            TColor color = clWindowText;
            bool bold = false;
            w.ngBookmarksFormatCell(w.ngBookmarks, w.ngBookmarks->GetItem(static_cast<int>(i)), c.selected, column,
                                    color, bold);
            EXPECT_EQ(color, c.color) << i << " column " << column;
            EXPECT_EQ(bold, c.bold) << i << " column " << column;
        }
    }
    w.ngBookmarks->SelectItem(w.ngBookmarks->GetItem(0));
    w.SetStatusText("");
    bvtest::SaveScreenshot(&w, "row_colours");
}

TEST_F(MainWindowTest, StatusBarCountsEveryLoadedRow) {
    TfrmMain& w = Open();
    AddResultRow("", "");
    AddResultRow("", "OK");
    AddResultRow("", "");
    w.SetStatusText("");
    EXPECT_EQ(Panel(0), "Bookmarks: 3");
    EXPECT_EQ(Panel(1), "OK");
    w.SetStatusText("Check: 1/3");
    EXPECT_EQ(Panel(1), "Check: 1/3");
    EXPECT_EQ(w.StatusPanel0->width(), 150);
    EXPECT_EQ(w.StatusPanel1->width(), 200);
}

TEST_F(MainWindowTest, CommandLineTakesAnExistingFileWithItsSwitches) {
    const std::string file = env.Dir().File("links.htm");
    const std::string spaced = env.Dir().File("a b.htm");
    WriteFileBytes(file, "<a href=x>x</a>");
    WriteFileBytes(spaced, "<a href=x>x</a>");
    const std::string missing = env.Dir().File("missing.htm");
    struct TCase {
        std::vector<std::string> args;
        std::string file;
        bool check;
        bool exit;
    };
    // The cases fix these rules: a switch may begin with a slash or a hyphen, in upper or lower
    // case, before or after the file. It must match as a whole, so /checkall is not /check.
    // Without an existing file the switches count for nothing, as the last two cases show.
    const std::vector<TCase> cases = {
        {{"File=\"" + file + "\"", "/check"}, file, true, false},
        {{"File=\"" + file + "\"", "-CHECK", "/Exit"}, file, true, true},
        {{"/checkall", "File=\"" + file + "\""}, file, false, false},
        {{"file=\"" + file + "\"", "-exit"}, file, false, true},
        // As a shell hands it over: the quotes gone, the blank kept.
        {{"File=" + spaced, "/check"}, spaced, true, false},
        {{"File=\"" + missing + "\"", "/check", "/exit"}, "", false, false},
        {{"/check"}, "", false, false},
    };
    for (const TCase& c : cases) {
        bvtest::InjectCommandLine(c.args);
        // The results of parsing live in the engine, not in the window, so a CmdLineCheck left
        // true by one case would pass for the result of the next. The program path is set again
        // after the reset.
        ResetEngineState();
        Engine().ProgramFile = env.ProgramFile();
        // The window is created but not opened, because the first load uses up the file name:
        // CmdLineFile is empty again afterwards.
        TfrmMain& w = Create();
        w.ParseCommandLine();
        const std::string source = c.file.empty() ? "" : std::string(kSourceHtmlFile);
        EXPECT_EQ(Engine().CurrentSource, source) << c.args[0];
        EXPECT_EQ(Engine().CmdLineFile, c.file) << c.args[0];
        EXPECT_EQ(Engine().CmdLineCheck, c.check) << c.args[0];
        EXPECT_EQ(Engine().CmdLineExit, c.exit) << c.args[0];
        // No source item is ticked and the button keeps its caption.
        EXPECT_FALSE(w.mnuHtmlFile->isChecked());
        EXPECT_EQ(w.pbOpen->Caption(), "Open");
        window.reset();
    }
    // A missing file is passed over silently, without a message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowTest, CommandLineCheckStartsTheCheckAtTheFirstLoad) {
    // The command line's file is read by the HTML reader, without its dialog.
    const std::string file = env.Dir().File("links.htm");
    WriteFileBytes(file, "<html><body><a href=\"mailto:a@b.invalid\">mail</a></body></html>");
    bvtest::InjectCommandLine({"File=\"" + file + "\"", "/check"});
    int dialogs = 0;
    TfrmMain& w = Open();
    Engine().Ui.OpenFileDialogHook = [&dialogs](std::string_view, std::string_view) {
        ++dialogs;
        return std::string();
    };
    EXPECT_EQ(Engine().CurrentSource, "HTML file");
    ASSERT_EQ(w.ngBookmarks->GetCount(), 1);
    // The name is cleared once the file has been loaded, while the check switch has to outlast the
    // load to start the check.
    EXPECT_EQ(Engine().CmdLineFile, "");
    EXPECT_EQ(dialogs, 0);
    // mailto: is settled at once as "not checked".
    ASSERT_TRUE(QTest::qWaitFor([] { return !Engine().IsCheckRunning && !Engine().CmdLineCheck; }, 5000));
    const TBookmark* b = BookmarkOfRow(w.ngBookmarks->GetItem(0));
    EXPECT_EQ(b->StatusText, "not checked");
    EXPECT_TRUE(w.ngBookmarks->GetSelectedItem() == w.ngBookmarks->GetItem(0));
    EXPECT_TRUE(w.ngBookmarks->aaa_AllowSort());
}

TEST_F(MainWindowTest, CheckAllDoesNothingInTheDuplicatesViewOrWhileACheckRuns) {
    TfrmMain& w = Open();
    // A check settles a mailto: address as "not checked" without any network. An empty StatusText
    // below therefore proves that no check touched the row.
    AddBookmark("", "mailto:a@b.invalid", "mail", "", "", "");
    const TBookmark* b = BookmarkOfRow(w.ngBookmarks->GetItem(0));

    // setChecked changes the tick without emitting triggered, as a click would. The tick alone has
    // to be enough to block the check.
    w.mnuDoubleBookmarks->setChecked(true);
    w.ActionCheckAll->trigger();
    EXPECT_EQ(b->StatusText, "");
    EXPECT_TRUE(w.ngBookmarks->aaa_AllowSort());
    w.mnuDoubleBookmarks->setChecked(false);

    // Only the flag is set; no check is really running. That keeps the state still while the
    // refusal and the abort button are examined.
    Engine().IsCheckRunning = true;
    w.ExecuteCheckAll();
    EXPECT_EQ(b->StatusText, "");
    EXPECT_TRUE(w.ngBookmarks->aaa_AllowSort());
    // Abort only acts while a check runs that is not yet aborted.
    Engine().CurrentSource = std::string(kSourceFirefox);
    w.UpdateMenus();
    ASSERT_TRUE(w.pbCancel->isEnabled());
    SetCheckAbort(true);
    w.pbCancelClick();
    // The button staying enabled is the sign that the click was ignored, since an abort was
    // already under way.
    EXPECT_TRUE(w.pbCancel->isEnabled());
    SetCheckAbort(false);
    // Both flags must be back to false before F9, or the key would be refused just as
    // ExecuteCheckAll was above.
    Engine().IsCheckRunning = false;

    // F9 works wherever the focus is in the window.
    w.ngBookmarks->SetFocus();
    QTest::keyClick(&w, Qt::Key_F9);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Engine().IsCheckRunning; }, 5000));
    EXPECT_EQ(b->StatusText, "not checked");
    EXPECT_EQ(Engine().CheckTotal, 1);
}

TEST_F(MainWindowTest, TheWindowBindsTheEngineForItsLifeOnly) {
    TfrmMain& w = Open();
    // The reference is to the engine's own object, which outlives the window, so it can still be
    // read after the window is destroyed.
    TEngineUi& ui = Engine().Ui;
    EXPECT_EQ(ui.Grid, static_cast<IResultGrid*>(w.ngBookmarks));
    EXPECT_EQ(ui.MainWindow, static_cast<IMainWindow*>(&w));
    EXPECT_TRUE(ui.TaskDlgButtonsHook && ui.ShowInfoMessageHook && ui.SetBusyCursorHook && ui.OpenFileDialogHook);
    ASSERT_NE(CheckEngine, nullptr);
    EXPECT_EQ(CheckEngine->CheckRowReceiver(), &w);

    // Information texts of the engine reach the user as boxes.
    ui.ShowInfoMessage("engine says");
    EXPECT_EQ(boxes, std::vector<std::string>({"engine says"}));

    window.reset();
    EXPECT_EQ(ui.Grid, nullptr);
    EXPECT_EQ(ui.MainWindow, nullptr);
    EXPECT_FALSE(ui.TaskDlgButtonsHook || ui.ShowInfoMessageHook || ui.SetBusyCursorHook || ui.OpenFileDialogHook);
    EXPECT_EQ(CheckEngine, nullptr);
    // Late calls of the engine find no window.
    ui.SetStatusText("late");
    ui.UpdateMenus();
    ui.RequestClose();
    // RequestClose acts later, from the event loop. Without this wait the test could end before a
    // queued close had the chance to reach the destroyed window.
    QTest::qWait(10);
}

TEST_F(MainWindowTest, RequestCloseClosesLaterFromTheEventLoop) {
    TfrmMain& w = Open();
    Engine().Ui.RequestClose();
    // Still visible right after the call: the close is queued, so engine code that asks for it can
    // return before the window goes.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 2000));
    EXPECT_NE(Section("Window"), "<none>");
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunMainWindowTests(argc, argv); }
