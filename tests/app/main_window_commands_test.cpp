// The main window's commands: captions and shortcuts, the enable and show
// rules of menus and tool bar, the window caption, switching the source,
// find, sort, the duplicates view, the exclusion list, the grid's keys,
// Edit/Delete, always on top, opening a bookmark file, the screen's DPI,
// and the field and web-site dialogs reached through the engine.

#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindowStateChangeEvent>

#include <map>
#include <memory>
#include <tuple>

#include "app/browser_exe_dialog.h"
#include "app/field_dialogs.h"
#include "app/find_dialog.h"
#include "app/log_dialog.h"
#include "app/website_dialog.h"
#include "controls/progress_window.h"
#include "controls/qv_bit_btn.h"
#include "controls/qv_edit.h"
#include "controls/button.h"
#include "controls/panel.h"
#include "controls/qv_check_box.h"
#include "controls/qv_htm_label.h"
#include "controls/task_dialog.h"
#include "diagnostics/trace_desktop.h"
#include "engine/check/check_scheduler.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/last_status.h"
#include "engine/sources/program_paths.h"
#include "engine/sources/source_names.h"
#include "foundation/clipboard.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "foundation/key_state.h"
#include "foundation/shell_open.h"
#include "main_window_fixture.h"
#include "support/http_test_server.h"
#include "support/places_fixture.h"

namespace {

using bvtest::MainWindowTest;
using bvtest::WaitInLoop;
using bvtest::WriteFileBytes;

// These are std::string copies because the tests join the names with `+` into failure texts, and
// because the choice between "" and a source name in the state test needs both sides to share one
// type.
const std::string kChrome(kSourceChrome);
const std::string kFirefox(kSourceFirefox);
const std::string kHtml(kSourceHtmlFile);
const std::string kWebsite(kSourceWebsite);

// The name and URL are written into the file that is loaded, while the status text and linking
// page are put on the bookmark afterwards. The folder only matters for Firefox, since an HTML page
// of links is written without it. An empty statusText is applied too: it overwrites any status
// text that the load itself had brought in.
struct TRow {
    std::string url;
    std::string name;
    std::string statusText = "";
    std::string folder = "";
    std::string linkedFrom = "";
};

// The recorder in `opened` stands in for the desktop's opener for the whole life of a test, so no
// test starts a real browser through it. Tests put the engine into a state either by Load, which
// goes through a real file and SelectSource, or by setting the engine's fields directly when only
// the rules that read them matter.
class CommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Returning true reports the document as opened, so the commands take their normal path.
        // The lambda holds `this`, which is why TearDown has to put the earlier opener back before
        // the fixture is gone.
        previousOpener = SetDocumentOpener([this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        });
    }
    void TearDown() override {
        // Several tests raise this flag by hand without a check behind it. It is lowered before
        // the base class tears down, so that a test which stopped half way does not leave the
        // window believing that a check still runs.
        Engine().IsCheckRunning = false;
        MainWindowTest::TearDown();
        // The opener is restored last, so that anything opened while the base class tears down
        // still goes to the recorder.
        SetDocumentOpener(std::move(previousOpener));
    }

    // Switches the opened window to the source with these rows: Firefox
    // from a places database of the test's own, the HTML file source from a
    // page of links chosen in the file dialog. Each row's folder is a
    // folder of its own under the bookmarks menu; status texts and linking
    // pages are set on the loaded rows, in creation order.
    void Load(const std::string& source, const std::vector<TRow>& rows = {}) {
        if (source == kFirefox) {
            bvtest::PlacesRows places;
            places.Roots();
            // One counter numbers both folders and bookmarks, so no two entries share an id. Three
            // rows that each have a folder get folders 101, 103 and 105 and bookmarks 102, 104 and
            // 106; rows without a folder get 101, 102, 103 and hang directly under "2".
            long long id = 100;
            for (const TRow& r : rows) {
                std::string parent = "2";
                if (!r.folder.empty()) {
                    parent = std::to_string(++id);
                    places.Folder(id, "2", r.folder);
                }
                ++id;
                places.Bookmark(id, parent, id, r.url, r.name);
            }
            // A new file each time, so that no copy of an earlier load is reused.
            const std::string file = env.Home() + "/places" + std::to_string(++loads) + ".sqlite";
            // A failed ASSERT inside Load leaves only Load. The calling test carries on with
            // whatever the window holds at that point, so the first failure reported is the one to
            // look at.
            ASSERT_EQ(bvtest::CreatePlacesDb(file, places.Sql()), "");
            Engine().BookmarkFirefox3 = file;
        } else if (source == kHtml) {
            std::string page = "<html><body>\n";
            for (const TRow& r : rows) page += "<a href=\"" + r.url + "\">" + r.name + "</a>\n";
            const std::string file = env.Home() + "/links.htm";
            WriteFileBytes(file, page + "</body></html>\n");
            // The path is captured by value because the hook stays installed after Load returns.
            // Until a test replaces it, each later open question gets this same page as its
            // answer.
            Engine().Ui.OpenFileDialogHook = [file](std::string_view, std::string_view) { return file; };
        }
        // For a source other than Firefox and the HTML file nothing has been prepared above, so
        // the window reads whatever the test has set up itself, and `rows` must describe that
        // result. The Chrome test relies on this with an empty list.
        window->SelectSource(source);
        ASSERT_EQ(window->ngBookmarks->GetCount(), static_cast<int>(rows.size())) << source;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            TBookmark* bookmark = Bookmark(static_cast<int>(i));
            // Status texts are assigned by index below, so the loaded order must be the order of
            // `rows`. Comparing the URL first stops a reordered load from putting a status on the
            // wrong bookmark.
            ASSERT_EQ(bookmark->Url(), rows[i].url) << i;
            bookmark->StatusText = rows[i].statusText;
            bookmark->LinkedFromPage = rows[i].linkedFrom;
        }
    }
    TBookmark* Bookmark(int creationIndex) const {
        // The index counts rows as they were created, whatever the grid is sorted by at the
        // moment. Walking with GetFirst and GetNext is what gives the order on the screen.
        return BookmarkOfRow(window->ngBookmarks->GetItem(creationIndex));
    }
    // Creation indexes of the rows in display order.
    std::vector<int> DisplayOrder() const {
        std::vector<int> order;
        for (TNextGridItem* row = window->ngBookmarks->GetFirst(); row != nullptr;
             row = window->ngBookmarks->GetNext(row))
            for (int i = 0; i < window->ngBookmarks->GetCount(); ++i)
                if (window->ngBookmarks->GetItem(i) == row) order.push_back(i);
        return order;
    }
    std::vector<int> Selected() const {
        // The result is in creation order, even when the grid is sorted differently, so expected
        // lists can be written without regard to the display.
        std::vector<int> selected;
        for (int i = 0; i < window->ngBookmarks->GetCount(); ++i)
            if (window->ngBookmarks->IsSelected(window->ngBookmarks->GetItem(i))) selected.push_back(i);
        return selected;
    }
    QWidget* Tree() const { return window->ngBookmarks->Tree(); }

    int loads = 0;
    std::vector<std::string> opened;
    TDocumentOpener previousOpener;
};

// Runs fn on the next modal widget of type T once it is shown.
template <typename T, typename Fn>
void WhenModal(Fn fn) {
    // A modal dialog blocks its caller in a loop of its own, so WhenModal has to be called before
    // the command that opens the dialog. The timer then fires inside that loop. It has no parent
    // and deletes itself on both ways out.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QDeadlineTimer deadline(10000);
    // The lambda is not mutable, so a plain int captured by value could not be counted up. The
    // shared pointer gives the ticks one counter that lives as long as the connection.
    auto seen = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, deadline, seen] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // Acted on at the second tick only: at the first, the dialog may
        // still be inside its show, before its own loop runs, and a close
        // then would leave that loop waiting for ever.
        if (dialog != nullptr && ++*seen >= 2) {
            // The timer stops before fn runs, because fn may open a loop of its own, for instance
            // through a screenshot or a click, and another tick there would run fn a second time
            // on the same dialog.
            timer->stop();
            timer->deleteLater();
            fn(dialog);
        } else if (dialog == nullptr && deadline.hasExpired()) {
            // Another window came up modal, or none: fail instead of hanging
            // in that window's own loop.
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected dialog did not come up";
            // Rejecting the unexpected dialog ends its loop, so the command that opened it returns
            // and the test can finish with the failure recorded above.
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
        }
    });
    timer->start();
}

// The menu skin gives items accelerator marks; the captions are what is left.
std::string WithoutMarks(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A mark is dropped and the character after it is kept unseen, so a doubled mark leaves
        // one: "&File" gives "File" and "A&&B" gives "A&B". A mark at the very end has nothing to
        // underline and stays as text.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

// The object name is the key, so the result does not depend on the order of the menus.
// findChildren goes down through submenus as well. Separators and actions without a name are left
// out, as they have no caption to compare.
std::map<std::string, std::string> ActionTexts(const QWidget* root) {
    std::map<std::string, std::string> texts;
    for (const QAction* a : root->findChildren<QAction*>())
        if (!a->objectName().isEmpty() && !a->isSeparator())
            texts[a->objectName().toStdString()] = WithoutMarks(a->text().toStdString());
    return texts;
}

TEST_F(CommandsTest, CaptionsHintsAndNoShortcutOnAMenuItem) {
    TfrmMain& w = Open();
    // The whole map is compared at the end, so an item that is added, removed or renamed fails the
    // test and needs its line here. The part after \t is only text that a Qt menu shows in its
    // shortcut column; it does not bind a key.
    const std::map<std::string, std::string> expected = {
        {"mnuFile", "File"},
        {"mnuOpen", "Open file..."},
        {"mnuReport", "Report...\tCtrl+R"},
        {"mnuExit", "Exit"},
        {"mnuFind", "Tools"},
        {"mnuFindFirst", "Find...\tCtrl+F"},
        {"mnuFindNext", "Find next\tF3"},
        {"mnuDoubleBookmarks", "Find duplicates"},
        {"mnuBookmarks", "Check"},
        {"mnuCheck", "Check pages\tF9"},
        {"mnuCheckSingle", "Check selected pages\tCtrl+K"},
        {"mnuAbort", "Abort"},
        {"mnuSort", "Sort errors to top"},
        {"mnuOptions", "Options"},
        {"mnuAlwaysOnTop", "Always on Top"},
        {"mnuExclusionList", "Exclusion List..."},
        {"mnuOptionsOpenWith", "Browser EXE"},
        {"mnuOpenWithChrome", "Chrome"},
        {"mnuOpenWithEdge", "Edge"},
        {"mnuOpenWithFirefox", "Firefox"},
        {"mnuOpenWithBrave", "Brave"},
        {"mnuOpenWithVivaldi", "Vivaldi"},
        {"mnuHelp", "Help"},
        {"mnuHelpContents", "Help\tF1"},
        {"mnuHelpHomepage", "Homepage"},
        {"mnuAbout", "About..."},
        {"mnuRightBrowse", "Open URL\tEnter"},
        {"mnuRightLinkedFromPageURL", "Linked-From-Page URL"},
        {"mnuRightOpenLinkedFromPage", "Open Page"},
        {"mnuRightCopyLinkedFromPageURL", "Copy URL to Clipboard"},
        {"mnuRightDelete", "Edit/Delete\tCtrl+Enter"},
        {"mnuAddToExclusionList", "Add URL to Exclusion List..."},
        {"mnuCheckSelectedBookmarks", "Check selected pages\tCtrl+K"},
        {"mnuRightCopy", "Copy URL to Clipboard\tCtrl+C"},
        {"mnuRightShowLog", "Show Log...\tCtrl+L"},
        {"mnuOpenWebSite", "Website / Homepage"},
        {"mnuChrome", "Google Chrome"},
        {"mnuMicrosoftEdge", "Microsoft Edge"},
        {"mnuBrave", "Brave"},
        {"mnuVivaldi", "Vivaldi"},
        {"mnuFirefox", "Firefox"},
        {"mnuTextFile", "Text file"},
        {"mnuCsvFile", "CSV file"},
        {"mnuTabDelimitedFile", "Tab-delimited file"},
        {"mnuHtmlFile", "HTML file"},
    };
    std::map<std::string, std::string> actual;
    for (const QWidget* root : {static_cast<QWidget*>(w.MainMenu2), static_cast<QWidget*>(w.PopupMenu1),
                                static_cast<QWidget*>(w.PopupMenuSource)}) {
        for (const auto& [name, text] : ActionTexts(root)) actual[name] = text;
        // The keys are bound to the window's own actions. Qt treats a key sequence bound to two
        // active actions as ambiguous and triggers neither, so a real shortcut on a menu item
        // would silence the command it advertises.
        for (const QAction* a : root->findChildren<QAction*>())
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
    }
    EXPECT_EQ(actual, expected);

    // Each entry is a button with its caption and its tool tip. An empty string is an expectation
    // too: pbCancel shows no caption and explains itself by the hint alone.
    const std::vector<std::tuple<TToolButton*, std::string, std::string>> buttons = {
        {w.pbOpen, "Open", ""},       {w.pbCheck, "Check", "Check pages"}, {w.pbCancel, "", "Abort"},
        {w.pbSort, "Sort", "Sort errors to top"}, {w.pbOpenURL, "Open URL", ""},
        {w.pbEditBookmarkURL, "Edit/Delete", ""}, {w.pbReport, "Report", ""},
        {w.pbCloseDuplicates, "Close", ""}};
    for (const auto& [button, caption, hint] : buttons) {
        EXPECT_EQ(button->Caption(), caption) << button->objectName().toStdString();
        EXPECT_EQ(button->toolTip().toStdString(), hint) << button->objectName().toStdString();
    }
    // The shortcuts live in the window's actions, none on a grid key.
    std::map<std::string, std::string> keys;
    // Only these six keys belong to the window. Ctrl+K, Ctrl+C, Enter and Ctrl+Enter, which the
    // menus also show, are sent to the grid in the tests further down.
    for (QAction* a : {w.ActionFind, w.ActionFindNext, w.ActionHelp, w.ActionCheckAll, w.ActionShowLog, w.ActionReport})
        keys[a->objectName().toStdString()] = a->shortcut().toString().toStdString();
    EXPECT_EQ(keys, (std::map<std::string, std::string>{{"ActionFind", "Ctrl+F"},
                                                         {"ActionFindNext", "F3"},
                                                         {"ActionHelp", "F1"},
                                                         {"ActionCheckAll", "F9"},
                                                         {"ActionShowLog", "Ctrl+L"},
                                                         {"ActionReport", "Ctrl+R"}}));
}

TEST_F(CommandsTest, EachWindowKeyRunsItsCommandOnceWithTheFocusInTheGrid) {
    TfrmMain& w = Open();
    // An empty page is enough here: F9 then has nothing to check and ends quickly, while a file
    // source is still chosen, so the commands are not held back for want of one.
    Load(kHtml);
    w.ngBookmarks->SetFocus();
    ASSERT_TRUE(w.ngBookmarks->Focused());
    struct TKey {
        QAction* action;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const std::vector<TKey> keys = {{w.ActionFind, Qt::Key_F, Qt::ControlModifier},
                                    {w.ActionFindNext, Qt::Key_F3, Qt::NoModifier},
                                    {w.ActionHelp, Qt::Key_F1, Qt::NoModifier},
                                    {w.ActionCheckAll, Qt::Key_F9, Qt::NoModifier},
                                    {w.ActionShowLog, Qt::Key_L, Qt::ControlModifier},
                                    {w.ActionReport, Qt::Key_R, Qt::ControlModifier}};
    for (const TKey& k : keys) {
        // A closed dialog may leave the window inactive.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.ngBookmarks->SetFocus();
        // The spy is made afresh for each key, so a count of 1 rules out both a key that was
        // swallowed and one that reached its command twice, through the grid and through the
        // window.
        QSignalSpy spy(k.action, &QAction::triggered);
        // Find and the log open modal dialogs, so their answers are armed first. Without them
        // keyClick below would not return.
        if (k.action == w.ActionFind) WhenModal<TdlgFind>([](TdlgFind* d) { d->reject(); });
        if (k.action == w.ActionShowLog) WhenModal<TdlgLog>([](TdlgLog* d) { d->close(); });
        QTest::keyClick(Tree(), k.key, k.modifiers);
        // The next key in the list may be one without modifiers, as F3 is after Ctrl+F. Ctrl is
        // released here so that it is not carried over.
        QTest::keyRelease(Tree(), Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(spy.count(), 1) << k.action->objectName().toStdString();
        // F9 starts a check, and the log and report commands after it are refused while one runs.
        // Each round therefore waits until the engine is idle again.
        ASSERT_TRUE(QTest::qWaitFor([] { return !Engine().IsCheckRunning; }, 5000));
    }
    // Help opened the help page; F9 ran a check of the empty grid; the
    // report of the file source was opened.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(HelpPageFile())).toString().toStdString());
    EXPECT_NE(opened[1].find("/report/bv"), std::string::npos) << opened[1];
    EXPECT_EQ(Engine().CheckTotal, 0);
}

// The expected state of the controls after UpdateMenus.
struct TMenuState {
    // Actual fills this struct by position. All fields are bool, so a changed order here without
    // the same change there still compiles and compares the wrong controls.
    bool openUrlVisible, editVisible, reportVisible;
    bool open, check, report, sort, cancel, openUrl, edit;
    bool mnuOpen, mnuCheck, mnuCheckSingle, mnuSort, mnuDouble, mnuReport, mnuAbort;
    bool operator==(const TMenuState&) const = default;
};

// S means that a source is chosen, R that a check runs, B that the source is a browser, N that
// there are rows and D that the duplicates view is on. These are the rules written out a second
// time, apart from UpdateMenus, so a deliberate change of a rule has to be made in both places.
TMenuState Expected(bool S, bool R, bool B, bool N, bool D) {
    TMenuState e{};
    e.openUrlVisible = e.editVisible = B;
    e.reportVisible = !B;
    e.open = !R;
    // Starting a check, the report and sorting need a source, an idle engine and at least one row.
    // With S and N set, R alone decides: idle gives check on and cancel off, running gives the
    // reverse.
    e.check = e.report = e.sort = S && !R && N;
    e.cancel = S && R;
    e.openUrl = S && N;
    e.edit = S && B && N;
    // Unlike the buttons above, these menu items do not ask for rows. With a source chosen but an
    // empty list, pbCheck is disabled while mnuCheck stays enabled.
    e.mnuOpen = e.mnuCheck = e.mnuCheckSingle = e.mnuSort = e.mnuDouble = S && !R;
    e.mnuReport = S && !R && N;
    e.mnuAbort = S && R;
    // The duplicates view is applied last because it overrides what was worked out above. It
    // leaves the cancel button alone: with S, R and D set, pbCancel is enabled while mnuAbort is
    // not. mnuDouble also keeps its state.
    if (D) e.check = e.sort = e.mnuCheck = e.mnuCheckSingle = e.mnuAbort = e.mnuSort = false;
    return e;
}

TMenuState Actual(const TfrmMain& w) {
    // isHidden tells whether the control itself was hidden. isVisible would also turn false when a
    // parent is not shown, which says nothing about the rule under test.
    return {!w.pbOpenURL->isHidden(),       !w.pbEditBookmarkURL->isHidden(), !w.pbReport->isHidden(),
            w.pbOpen->isEnabled(),          w.pbCheck->isEnabled(),           w.pbReport->isEnabled(),
            w.pbSort->isEnabled(),          w.pbCancel->isEnabled(),          w.pbOpenURL->isEnabled(),
            w.pbEditBookmarkURL->isEnabled(), w.mnuOpen->isEnabled(),         w.mnuCheck->isEnabled(),
            w.mnuCheckSingle->isEnabled(),  w.mnuSort->isEnabled(),           w.mnuDoubleBookmarks->isEnabled(),
            w.mnuReport->isEnabled(),       w.mnuAbort->isEnabled()};
}

// The shown controls of the bar in order, separators as "-".
std::string ShownButtons(const TfrmMain& w) {
    std::string shown;
    for (const QPointer<QWidget>& c : w.QVToolbar1->ButtonOrder()) {
        // The order is kept as guarded pointers, which become null when a button is destroyed, so
        // null is tested before the pointer is used.
        if (c.isNull() || c->isHidden()) continue;
        // Each name or dash is followed by a blank, so the expected strings end with one as well.
        shown += IsSeparatorButton(c) ? std::string("-") : c->objectName().toStdString();
        shown += " ";
    }
    return shown;
}

TEST_F(CommandsTest, UpdateMenusFollowsTheStateInEveryReachableCombination) {
    TfrmMain& w = Open();
    int combinations = 0;
    for (const bool S : {false, true})
        for (const bool B : {false, true})
            for (const bool R : {false, true})
                for (const bool N : {false, true})
                    for (const bool D : {false, true}) {
                        // A browser source without a source cannot occur. That drops 8 of the 32
                        // combinations, those of R, N and D, and leaves the 24 that are counted
                        // after the loops.
                        if (B && !S) continue;
                        ++combinations;
                        ClearBookmarks();
                        // The source is set directly instead of through SelectSource, since no
                        // file has to be read for rules that only look at the state. The rows are
                        // cleared just before, so N starts from nothing in each round.
                        Engine().CurrentSource = !S ? "" : B ? kFirefox : kHtml;
                        Engine().IsCheckRunning = R;
                        if (N) AddBookmark("", "http://127.0.0.1:9/a", "a", "", "", "");
                        // setChecked moves the tick without emitting triggered, so the state can
                        // be set as a plain input to UpdateMenus.
                        w.mnuDoubleBookmarks->setChecked(D);
                        w.UpdateMenus();
                        const std::string state = "S" + std::to_string(S) + " B" + std::to_string(B) + " R" +
                                                  std::to_string(R) + " N" + std::to_string(N) + " D" +
                                                  std::to_string(D);
                        // The state string names the failing combination: "S1 B0 R1 N0 D0" is a
                        // file source without rows during a check.
                        EXPECT_TRUE(Actual(w) == Expected(S, R, B, N, D)) << state;
                    }
    EXPECT_EQ(combinations, 24);
    // Both states are reset before the loads below, because SelectSource refuses to switch while
    // the engine counts as checking.
    w.mnuDoubleBookmarks->setChecked(false);
    Engine().IsCheckRunning = false;

    // Only whole groups show: no separator first, last or doubled.
    Load(kFirefox, {{"http://127.0.0.1:9/a", "a"}});
    EXPECT_EQ(ShownButtons(w), "pbOpen - pbCheck pbCancel - pbSort - pbOpenURL pbEditBookmarkURL ");
    bvtest::SaveScreenshot(w.QVToolbar1, "toolbar_browser_source");
    Load(kHtml, {{"http://127.0.0.1:9/a", "a"}});
    EXPECT_EQ(ShownButtons(w), "pbOpen - pbCheck pbCancel - pbSort - pbReport ");
    bvtest::SaveScreenshot(w.QVToolbar1, "toolbar_file_source");
    // The close button comes with a separator of its own, so the bar gains " - pbCloseDuplicates"
    // as a whole group and loses it again as one.
    w.mnuDoubleBookmarksClick();
    EXPECT_EQ(ShownButtons(w), "pbOpen - pbCheck pbCancel - pbSort - pbReport - pbCloseDuplicates ");
    bvtest::SaveScreenshot(&w, "duplicates_view");
}

TEST_F(CommandsTest, ContextMenuFollowsSelectionCheckAndSource) {
    TfrmMain& w = Open();
    // Row 0 has no linking page and row 1 has one. Their difference is what the Linked-From-Page
    // submenu is tested on.
    Load(kFirefox, {{"http://127.0.0.1:9/", "root"}, {"http://127.0.0.1:9/b", "b", "", "", "http://127.0.0.1:9/"}});
    struct TCase {
        std::string source;
        bool R, H, D;
        int row;
    };
    // Each case gives the source, whether a check runs, whether a row is selected, whether the
    // duplicates view is on, and the row. Most differ from the first in a single value, so a
    // failure points at one condition.
    for (const TCase& c : std::vector<TCase>{{kWebsite, false, true, false, 1},
                                             {kWebsite, false, true, false, 0},
                                             {kWebsite, true, true, false, 1},
                                             {kWebsite, false, false, false, 1},
                                             {kWebsite, false, true, true, 1},
                                             {kFirefox, false, true, false, 1},
                                             {kHtml, false, true, false, 1}}) {
        // Only the name of the source changes. The two rows loaded from Firefox stay in the grid
        // and serve the website and file cases too.
        Engine().CurrentSource = c.source;
        Engine().IsCheckRunning = c.R;
        w.mnuDoubleBookmarks->setChecked(c.D);
        // Loading selects the first row, so the selection is cleared before the case decides
        // whether there is one.
        w.ngBookmarks->ClearSelection();
        if (c.H) w.ngBookmarks->SelectItem(w.ngBookmarks->GetItem(c.row));
        // The handler is called without showing the menu, since it is the step that sets the
        // items' states.
        w.PopupMenu1Popup();
        const std::string at = c.source + " R" + std::to_string(c.R) + " H" + std::to_string(c.H) + " D" +
                               std::to_string(c.D) + " row" + std::to_string(c.row);
        const bool website = c.source == kWebsite;
        EXPECT_EQ(w.mnuCheckSelectedBookmarks->isEnabled(), !c.R && c.H && !c.D) << at;
        EXPECT_EQ(w.mnuAddToExclusionList->isEnabled(), !c.R && c.H && !c.D) << at;
        EXPECT_EQ(w.mnuRightLinkedFromPageURL->menuAction()->isVisible(), website) << at;
        // Visibility follows the source, while enabling follows the selected row. In the Firefox
        // and HTML cases the submenu is therefore expected to be enabled although it is not shown.
        EXPECT_EQ(w.mnuRightLinkedFromPageURL->isEnabled(), c.H && c.row == 1) << at;
        EXPECT_EQ(w.mnuRightShowLog->isEnabled(), !c.R) << at;
        EXPECT_EQ(w.mnuRightBrowse->isEnabled(), c.H) << at;
        EXPECT_EQ(w.mnuRightCopy->isEnabled(), c.H) << at;
        EXPECT_EQ(w.mnuRightDelete->isEnabled(), c.H && c.source == kFirefox) << at;
    }
    Engine().IsCheckRunning = false;
    w.mnuDoubleBookmarks->setChecked(false);
    Engine().CurrentSource = kWebsite;
    w.ngBookmarks->SelectItem(w.ngBookmarks->GetItem(1));
    // popup returns at once, unlike exec, so the test can go on. The short wait lets the menu be
    // painted before its picture is taken.
    w.PopupMenu1->popup(w.mapToGlobal(QPoint(100, 120)));
    QTest::qWait(20);
    bvtest::SaveScreenshot(w.PopupMenu1, "context_menu");
    w.PopupMenu1->close();

    // Each main menu open, as the user sees it.
    for (QMenu* menu : {w.mnuFile, w.mnuFind, w.mnuBookmarks, w.mnuOptions, w.mnuHelp}) {
        menu->popup(w.mapToGlobal(QPoint(10, 30)));
        QTest::qWait(20);
        bvtest::SaveScreenshot(menu, "menu_" + menu->objectName().toStdString());
        menu->close();
    }
}

TEST_F(CommandsTest, WindowCaptionNamesTheLoadedFile) {
    TfrmMain& w = Open();
    struct TCase {
        bool portable;
        std::string file;
        std::string caption;
    };
    for (const TCase& c : std::vector<TCase>{{false, "", "QV-Brokvine 7.1"},
                                             {true, "", "QV-Brokvine 7.1 / Portable"},
                                             {false, "/data/b.htm", "QV-Brokvine 7.1         [/data/b.htm]"},
                                             {true, "/data/b.htm", "QV-Brokvine 7.1 / Portable         [/data/b.htm]"},
                                             {false, "-1", "QV-Brokvine 7.1"}}) {
        Engine().IsPortable = c.portable;
        // The caption depends on these two fields alone, so no file has to exist. The name "-1"
        // counts as no file: the last case expects the same caption as the empty name.
        Engine().CheckFile.FileName = c.file;
        w.UpdateSourceCaption();
        EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
    }
    Engine().IsPortable = false;
}

TEST_F(CommandsTest, SelectSourceWaitsForTheFirstActivationAndForTheCheck) {
    // Create stops before the first activation, which Open brings about later in this test. A
    // source chosen in between must have no effect.
    TfrmMain& w = Create();
    w.mnuFirefox->trigger();
    EXPECT_EQ(Engine().CurrentSource, "");
    // Triggering a checkable action flips its tick before the command runs. A refused command
    // therefore has to take the tick back, or the menu would name a source that is not loaded.
    EXPECT_FALSE(w.mnuFirefox->isChecked());
    Open();

    Load(kFirefox, {{"http://127.0.0.1:9/a", "a"}, {"http://127.0.0.1:9/b", "b"}});
    EXPECT_EQ(Engine().CurrentSource, kFirefox);
    EXPECT_EQ(w.pbOpen->Caption(), kFirefox);
    std::vector<std::string> ticked;
    for (QAction* a : w.PopupMenuSource->actions())
        if (a->isChecked()) ticked.push_back(a->text().toStdString());
    // The whole list of ticked items is compared, so an old tick left beside the new one fails as
    // well as a missing one.
    EXPECT_EQ(ticked, std::vector<std::string>({kFirefox}));
    // After a load the first row is selected and the grid has the focus, so the keyboard works on
    // the list at once.
    EXPECT_EQ(Selected(), std::vector<int>({0}));
    EXPECT_EQ(Panel(1), "OK");
    EXPECT_TRUE(w.ngBookmarks->Focused());

    Engine().IsCheckRunning = true;
    w.mnuChrome->trigger();
    EXPECT_EQ(Engine().CurrentSource, kFirefox);
    // During a check the refused item loses its tick again and the current source keeps its own,
    // as the next line checks.
    EXPECT_FALSE(w.mnuChrome->isChecked());
    EXPECT_TRUE(w.mnuFirefox->isChecked());
    Engine().IsCheckRunning = false;
}

TEST_F(CommandsTest, SwitchingSavesTheOldResultsBeforeTheNewAreRead) {
    TfrmMain& w = Open();
    // Despite its name, this holds the file with the last results of Firefox, the source this test
    // loads.
    const std::string chromeFile = LastStatusFileName(kFirefox);
    ASSERT_FALSE(chromeFile.empty());
    // Without rows nothing is saved.
    Load(kFirefox);
    Load(kFirefox, {{"http://127.0.0.1:9/a", "a"}});
    // Both loads above left a list without rows: the first the empty start, the second the empty
    // Firefox list. So no result file may exist yet, although the grid now has a row.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(chromeFile)));

    // Re-choosing the source saves its results, then reads them back for
    // the rows it loads again.
    Bookmark(0)->StatusCode = "404";
    Bookmark(0)->StatusText = "Not Found";
    // The source is chosen again through the menu and not through Load, which would write a new
    // places file and overwrite the status text with the empty one of its TRow.
    w.mnuFirefox->trigger();
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(chromeFile)));
    ASSERT_EQ(w.ngBookmarks->GetCount(), 1);
    // The rows are built anew by the reload, so a 404 here can only have come back through the
    // file. It also proves the order: reading before saving would have found no file.
    EXPECT_EQ(Bookmark(0)->StatusCode, "404");
    EXPECT_EQ(Bookmark(0)->StatusText, "Not Found");
}

TEST_F(CommandsTest, FindWalksCreationOrderAndFindNextDisplayOrder) {
    TfrmMain& w = Open();
    // Creation order 0..4; sorted by name the display order is 3 0 1 4 2.
    Load(kFirefox, {{"http://a.invalid/x", "b"},
                 {"http://example.org/p1", "c"},
                 {"http://a.invalid/y", "e"},
                 {"http://example.org/p2", "a"},
                 {"http://a.invalid/z", "d"}});
    // Sorting by name makes the two orders differ. The names b c e a d become a b c d e, so
    // creation order and display order lead to different first matches below.
    w.ngBookmarks->TreeHeaderClick(w.colName);
    ASSERT_EQ(DisplayOrder(), std::vector<int>({3, 0, 1, 4, 2}));

    WhenModal<TdlgFind>([](TdlgFind* d) {
        // The search ignores case and looks inside the URL: the text matches rows 1 and 3. Find
        // takes row 1, the first created, although row 3 is displayed above it.
        d->dfFindText->setText("EXAMPLE.org/p");
        bvtest::SaveScreenshot(d, "find_dialog");
        d->pbOK->click();
    });
    w.ActionFindExecute();
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    // After row 1 in display order no row matches: the selection stays.
    w.ActionFindNextExecute();
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    // Without a selection the walk starts at the top of the display.
    w.ngBookmarks->ClearSelection();
    w.ActionFindNextExecute();
    EXPECT_EQ(Selected(), std::vector<int>({3}));
    // From row 3 at the top the walk passes row 0, which does not match, and stops at row 1.
    w.ActionFindNextExecute();
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    // Below row 1 only rows 4 and 2 remain and neither matches. The walk does not start again at
    // the top, where row 3 would match, and no message is shown.
    w.ActionFindNextExecute();
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    EXPECT_TRUE(boxes.empty());

    // Cancel keeps the search text, which the next Find shows again.
    WhenModal<TdlgFind>([](TdlgFind* d) {
        d->dfFindText->setText("other");
        d->pbCancel->click();
    });
    w.ActionFindExecute();
    // The text is taken over only by OK, so "other" from the cancelled dialog is dropped and Find
    // next would go on with the earlier text.
    EXPECT_EQ(Engine().SearchText, "EXAMPLE.org/p");
    std::string shown;
    WhenModal<TdlgFind>([&shown](TdlgFind* d) {
        shown = d->dfFindText->text().toStdString();
        d->pbCancel->click();
    });
    w.ActionFindExecute();
    EXPECT_EQ(shown, "EXAMPLE.org/p");
    // No match changes nothing.
    WhenModal<TdlgFind>([](TdlgFind* d) {
        d->dfFindText->setText("nowhere");
        d->pbOK->click();
    });
    w.ActionFindExecute();
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CommandsTest, SortPutsErrorsFirstAndResetsTheHeader) {
    TfrmMain& w = Open();
    std::vector<TRow> list;
    int n = 0;
    // The status serves as the name too, so the rows can be told apart by sight. The number in the
    // URL keeps the addresses distinct.
    for (const char* status : {"OK", "excluded", "404", "not checked", "redirected, OK", "500"})
        list.push_back({"http://127.0.0.1:9/" + std::to_string(n++), status, status});
    Load(kFirefox, list);
    for (int i = 0; i < w.ngBookmarks->GetCount(); ++i) {
        TBookmark* b = Bookmark(i);
        // Load sets only the status text. Rows that should count as errors need their code as
        // well, so it is copied from the text for these two.
        if (b->StatusText == "404" || b->StatusText == "500") {
            b->StatusCode = b->StatusText;
        }
    }
    // A header sort is switched on and the selection cleared first, so that the checks at the end
    // prove that pbSort ends the one and sets the other.
    w.ngBookmarks->TreeHeaderClick(w.colUrl);
    ASSERT_EQ(w.ngBookmarks->SortColumn(), w.colUrl);
    w.ngBookmarks->ClearSelection();

    w.pbSort->click();
    std::vector<std::string> statuses;
    for (TNextGridItem* row = w.ngBookmarks->GetFirst(); row != nullptr; row = w.ngBookmarks->GetNext(row))
        statuses.push_back(BookmarkOfRow(row)->StatusText);
    EXPECT_EQ(statuses,
              std::vector<std::string>({"500", "404", "not checked", "redirected, OK", "excluded", "OK"}));
    // -1 means that no column is marked as sorted, since the order by errors belongs to none. The
    // user may still click a header afterwards.
    EXPECT_EQ(w.ngBookmarks->SortColumn(), -1);
    EXPECT_TRUE(w.ngBookmarks->aaa_AllowSort());
    EXPECT_EQ(w.ngBookmarks->GetSelectedItem(), w.ngBookmarks->GetFirst());
}

TEST_F(CommandsTest, DuplicatesViewDisablesTheChecksAndLeavesInFolderOrder) {
    TfrmMain& w = Open();
    // The addresses /a and /a/ differ only in the closing slash and count as duplicates, while /b
    // has no partner and drops out of the view. The folders z, y, x run against the creation
    // order, so the order on leaving can be told from it.
    Load(kFirefox, {{"http://127.0.0.1:9/a", "a1", "", "z"},
                   {"http://127.0.0.1:9/b", "b", "", "y"},
                   {"http://127.0.0.1:9/a/", "a2", "", "x"}});
    std::vector<int> cursor;
    // The hook records 1 for the busy cursor and 0 for the normal one. A list of exactly 1, 0
    // shows that it was switched on once and also taken back.
    Engine().Ui.SetBusyCursorHook = [&cursor](int mode) { cursor.push_back(mode); };

    w.mnuDoubleBookmarks->trigger();
    EXPECT_EQ(cursor, std::vector<int>({1, 0}));
    EXPECT_TRUE(w.mnuDoubleBookmarks->isChecked());
    ASSERT_EQ(w.ngBookmarks->GetCount(), 2);
    std::vector<int> images;
    for (TNextGridItem* row = w.ngBookmarks->GetFirst(); row != nullptr; row = w.ngBookmarks->GetNext(row))
        images.push_back(row->GetCellImageIndex(w.colImage));
    EXPECT_EQ(images, std::vector<int>({3, 4}));
    for (QAction* a : {w.mnuCheck, w.mnuCheckSingle, w.mnuAbort, w.mnuSort})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(w.pbCheck->isEnabled());
    EXPECT_FALSE(w.pbSort->isEnabled());
    EXPECT_FALSE(w.pbCloseDuplicates->isHidden());
    EXPECT_FALSE(w.ngBookmarks->aaa_AllowSort());
    // The key is tried as well as the disabled items, because F9 belongs to a window action and
    // not to mnuCheck.
    QTest::keyClick(Tree(), Qt::Key_F9);
    EXPECT_FALSE(Engine().IsCheckRunning);
    EXPECT_EQ(Bookmark(0)->StatusText, "");

    cursor.clear();
    w.pbCloseDuplicates->click();
    EXPECT_EQ(cursor, std::vector<int>({1, 0}));
    EXPECT_FALSE(w.mnuDoubleBookmarks->isChecked());
    EXPECT_TRUE(w.pbCloseDuplicates->isHidden());
    EXPECT_TRUE(w.ngBookmarks->aaa_AllowSort());
    std::vector<std::string> names;
    for (TNextGridItem* row = w.ngBookmarks->GetFirst(); row != nullptr; row = w.ngBookmarks->GetNext(row))
        names.push_back(BookmarkOfRow(row)->Name);
    // Leaving the view brings /b back and sorts by folder: x holds a2, y holds b and z holds a1.
    EXPECT_EQ(names, std::vector<std::string>({"a2", "b", "a1"}));
    EXPECT_TRUE(w.mnuCheck->isEnabled());
}

TEST_F(CommandsTest, SelectedRowsGoToTheExclusionListAfterOneQuestion) {
    TfrmMain& w = Open();
    Load(kFirefox, {{"http://A.example/One", "1", "404"},
                 {"http://b.example/two", "2", "404"},
                 {"http://c.example/Three", "3", "404"},
                 {"http://d.example/four", "4", "404"}});
    // Load does not set codes or grid cells, so they are filled in by hand. Otherwise the cells
    // would have nothing to lose when the rows are excluded.
    for (int i = 0; i < 4; ++i) {
        Bookmark(i)->StatusCode = "404";
        w.ngBookmarks->GetItem(i)->SetCellText(w.colStatus, "404");
        w.ngBookmarks->GetItem(i)->SetCellText(w.colStatusText, "404");
    }
    const std::string file = DataDir() + "/exclusions.dat";
    w.ngBookmarks->ClearSelection();
    // Row 3 stays unselected and serves as the control: its code and both cells must come through
    // unchanged.
    for (int i : {0, 1, 2}) w.ngBookmarks->SelectItem(w.ngBookmarks->GetItem(i));

    // With No as the answer, neither the bookmarks nor the file may be touched; the question comes
    // before the first change.
    boxAnswer = IDNO;
    w.mnuAddToExclusionList->trigger();
    EXPECT_EQ(boxes, std::vector<std::string>({"Add selected URLs to exclusion list?"}));
    EXPECT_EQ(Bookmark(0)->StatusCode, "404");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));

    boxes.clear();
    boxAnswer = IDYES;
    w.mnuAddToExclusionList->trigger();
    EXPECT_EQ(boxes.size(), 1u);
    for (int i = 0; i < 4; ++i) {
        const bool excluded = i < 3;
        // An excluded row loses its code, in the bookmark and in the cell, and gets the text
        // "excluded". The row is updated in place, without a reload.
        EXPECT_EQ(Bookmark(i)->StatusCode, excluded ? "" : "404") << i;
        EXPECT_EQ(w.ngBookmarks->GetItem(i)->GetCellText(w.colStatus), excluded ? "" : "404") << i;
        EXPECT_EQ(w.ngBookmarks->GetItem(i)->GetCellText(w.colStatusText), excluded ? "excluded" : "404") << i;
    }
    EXPECT_EQ(bvtest::ReadFileBytes(file), "http://a.example/one\r\nhttp://b.example/two\r\nhttp://c.example/three\r\n");
    // Zero means that no grid update is left open after the command.
    EXPECT_EQ(w.ngBookmarks->UpdateCount(), 0);

    // Not while a check runs or in the duplicates view.
    boxes.clear();
    Engine().IsCheckRunning = true;
    // The handler is called directly, since a disabled action ignores trigger and the handler's
    // own test of the state would never be reached.
    w.mnuAddToExclusionListClick();
    Engine().IsCheckRunning = false;
    w.mnuDoubleBookmarks->setChecked(true);
    w.mnuAddToExclusionListClick();
    w.mnuDoubleBookmarks->setChecked(false);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CommandsTest, GridKeysCopyTheUrlAndCheckTheSelectedRows) {
    bvtest::THttpTestServer server;
    for (const char* path : {"/a", "/c", "/e"})
        server.Answer(path, bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, "<html></html>"));
    TfrmMain& w = Open();
    Load(kFirefox, {{server.Url("/a"), "a"}, {server.Url("/c"), "c"}, {server.Url("/e"), "e"}});
    w.ngBookmarks->SetFocus();
    w.ngBookmarks->ClearSelection();
    // The middle row is chosen so that a command working on the first row, the last row or the
    // whole list would show on a neighbour.
    w.ngBookmarks->SelectItem(w.ngBookmarks->GetItem(1));

    QTest::keyClick(Tree(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyRelease(Tree(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(MyClipboard_GetText(), server.Url("/c"));

    // Not while a check runs, nor in the duplicates view.
    Engine().IsCheckRunning = true;
    QTest::keyClick(Tree(), Qt::Key_K, Qt::ControlModifier);
    Engine().IsCheckRunning = false;
    w.mnuDoubleBookmarks->setChecked(true);
    QTest::keyClick(Tree(), Qt::Key_K, Qt::ControlModifier);
    w.mnuDoubleBookmarks->setChecked(false);
    // Neither of the two refused keys may have started a check of the selected row, so its status
    // is still the empty one from Load.
    EXPECT_EQ(Bookmark(1)->StatusText, "");

    QTest::keyClick(Tree(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyRelease(Tree(), Qt::Key_Control, Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Engine().IsCheckRunning; }, 5000));
    // One row was taken into the check, and the neighbours' empty texts below confirm that it was
    // the selected one.
    EXPECT_EQ(Engine().CheckTotal, 1);
    EXPECT_EQ(Bookmark(0)->StatusText, "");
    EXPECT_NE(Bookmark(1)->StatusText, "");
    EXPECT_EQ(Bookmark(2)->StatusText, "");
}

TEST_F(CommandsTest, EnterWaitsForTheModifiersUpToTwoSeconds) {
    TfrmMain& w = Open();
    Load(kHtml, {{"http://127.0.0.1:9/a", "a"}});
    w.ngBookmarks->SetFocus();

    // Shift is held when Enter comes: the URL opens only after it is up.
    bool released = false;
    QTest::keyPress(Tree(), Qt::Key_Shift, Qt::ShiftModifier);
    // The release comes from a timer because keyClick below does not return until the command has
    // run. The wait for the modifiers lets events through, so the timer can fire during it.
    QTimer::singleShot(50, [this, &released] {
        released = true;
        QTest::keyRelease(Tree(), Qt::Key_Shift, Qt::NoModifier);
    });
    std::vector<bool> releasedAtOpen;
    SetDocumentOpener([&](const QUrl& url) {
        opened.push_back(url.toString().toStdString());
        // This notes whether Shift was already up at the moment of opening. Looking at `released`
        // after keyClick could not tell the order of the two.
        releasedAtOpen.push_back(released);
        return true;
    });
    QTest::keyClick(Tree(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(opened, std::vector<std::string>({"http://127.0.0.1:9/a"}));
    EXPECT_EQ(releasedAtOpen, std::vector<bool>({true}));

    // Ctrl that stays down: the command runs when the clock passes 2 s.
    auto clock = std::chrono::steady_clock::now();
    int ticks = 0;
    // Each look at the clock moves it on by 100 ms, so the two seconds pass without real waiting
    // and the number of looks can be checked.
    w.ModifierWaitClock = [&clock, &ticks] {
        ++ticks;
        return clock += std::chrono::milliseconds(100);
    };
    std::string title;
    bool ctrlHeld = false;
    WhenModal<TMyTaskDialog>([&title, &ctrlHeld](TMyTaskDialog* d) {
        title = d->RzPanelHeader->Caption().toStdString();
        // Ctrl is still down when the dialog shows, which proves that the wait ended by its time
        // limit and not by a release.
        ctrlHeld = IsCtrlDown();
        d->ButtonList.at(0)->click();
    });
    QTest::keyPress(Tree(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(Tree(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyRelease(Tree(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(title, kHtml);
    EXPECT_TRUE(ctrlHeld);
    // Two seconds in steps of 100 ms take 20 looks. Up to three more are allowed, for instance for
    // the look that sets the start.
    EXPECT_GE(ticks, 20);
    EXPECT_LE(ticks, 23);
}

// What the Edit/Delete tip showed and how it was answered.
struct TTipSeen {
    // The tests empty this before a command, so an empty title afterwards means that no dialog was
    // recorded.
    std::string title, text, checkBox;
    std::vector<std::string> buttons;
};

TEST_F(CommandsTest, EditDeleteShowsTheTipUntilItIsTickedAway) {
    TfrmMain& w = Open();
    Load(kFirefox, {{"http://127.0.0.1:9/a", "a"}});
    w.ngBookmarks->SetFocus();
    ASSERT_TRUE(Engine().ShowEditTip);

    // Cancel without the tick: the tip stays switched on.
    TTipSeen seen;
    // This only arms the answer to the next tip and has to be called before each command that
    // should show one. The button is an index into the captions: 0 is Continue and 1 is Cancel.
    const auto answer = [&seen](bool tick, int button) {
        WhenModal<TMyTaskDialog>([&seen, tick, button](TMyTaskDialog* d) {
            seen = {d->RzPanelHeader->Caption().toStdString(), d->QVHtmLabel1->Caption().toStdString(),
                    d->CheckBox1 != nullptr ? d->CheckBox1->text().toStdString() : "<none>", d->ButtonCaptions};
            bvtest::SaveScreenshot(d, "edit_delete_tip");
            // The tick is set before the button is pressed, because the button closes the dialog.
            if (tick && d->CheckBox1 != nullptr) d->CheckBox1->click();
            d->ButtonList.at(button)->click();
        });
    };
    answer(false, 1);
    w.pbEditBookmarkURL->click();
    EXPECT_EQ(seen.title, "Edit/Delete Bookmark");
    EXPECT_NE(seen.text.find("QV-Brokvine will open the bookmark manager in your browser and search the selected "
                             "bookmark. Then you can easily change or delete this bookmark."),
              std::string::npos)
        << seen.text;
    EXPECT_EQ(seen.checkBox, "Do not show again");
    EXPECT_EQ(seen.buttons, std::vector<std::string>({"Continue", "Cancel"}));
    EXPECT_TRUE(Engine().ShowEditTip);

    // Ticked and cancelled: the tip is gone, also in the settings.
    seen = {};
    answer(true, 1);
    w.mnuRightDelete->trigger();
    EXPECT_EQ(seen.title, "Edit/Delete Bookmark");
    // The tick counts even though the dialog was cancelled: Cancel stops the command, not the
    // choice about the tip.
    EXPECT_FALSE(Engine().ShowEditTip);
    seen = {};
    // No answer is armed this time. A tip would hold the trigger in its own loop, so coming back
    // from it already shows that the tip is gone.
    w.mnuRightDelete->trigger();
    QTest::qWait(20);
    EXPECT_EQ(seen.title, "");
    // The settings are written on closing, so the window is closed before its section is read.
    ASSERT_TRUE(CloseWindow());
    EXPECT_NE(Section("ShowTip").find("RemoveFromBrowser=0"), std::string::npos) << Section("ShowTip");
}

TEST_F(CommandsTest, EditDeleteOfAFileSourceExplainsWhyNot) {
    TfrmMain& w = Open();
    Load(kHtml, {{"http://127.0.0.1:9/a", "a"}});
    TTipSeen seen;
    WhenModal<TMyTaskDialog>([&seen](TMyTaskDialog* d) {
        seen = {d->RzPanelHeader->Caption().toStdString(), d->QVHtmLabel1->Caption().toStdString(), "",
                d->ButtonCaptions};
        bvtest::SaveScreenshot(d, "file_source_message");
        d->ButtonList.at(0)->click();
    });
    // The method is called directly because a file source offers no way to it with the mouse: the
    // button is hidden and the menu item disabled.
    w.EditBookmarkInBrowser();
    EXPECT_EQ(seen.title, "HTML file");
    EXPECT_NE(seen.text.find("QV-Brokvine cannot change the selected document."), std::string::npos) << seen.text;
    EXPECT_NE(seen.text.find("directly in the original document."), std::string::npos) << seen.text;
    EXPECT_EQ(seen.buttons, std::vector<std::string>({"OK"}));
    EXPECT_TRUE(Engine().ShowEditTip);
}

TEST_F(CommandsTest, AlwaysOnTopKeepsThePlaceAndSize) {
    TfrmMain& w = Open();
    w.setGeometry(QRect(60, 70, 640, 480));
    QTest::qWait(20);
    // The place is read back after the wait instead of taken from the rectangle above, so the
    // comparison starts from what the window system really granted.
    const QRect before = w.geometry();
    w.mnuAlwaysOnTop->trigger();
    EXPECT_TRUE(w.AlwaysOnTop());
    EXPECT_TRUE(w.mnuAlwaysOnTop->isChecked());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing the flags of a shown Qt window hides it, so the command has to show it again and
    // keep its place. Both are checked after switching on and after switching off.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), before);
    w.mnuAlwaysOnTop->trigger();
    EXPECT_FALSE(w.AlwaysOnTop());
    EXPECT_FALSE(w.mnuAlwaysOnTop->isChecked());
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), before);
}

TEST_F(CommandsTest, OpenFileOfABrowserStartsAtItsBookmarksAndStoresTheChoice) {
    // The folder is made before the window opens but holds no bookmark file yet, which gives the
    // first question its case of an existing profile without bookmarks.
    const std::string profile = env.Config() + "/google-chrome/Default";
    QDir().mkpath(QString::fromStdString(profile));
    TfrmMain& w = Open();
    const std::string chosen = env.Home() + "/other/Bookmarks";
    QDir().mkpath(QString::fromStdString(env.Home() + "/other"));
    WriteFileBytes(chosen, "{}");
    std::vector<std::pair<std::string, std::string>> asked;
    std::string answer;
    // `answer` is captured by reference, so the test changes the reply by assigning to it. An
    // empty reply stands for a cancelled dialog.
    Engine().Ui.OpenFileDialogHook = [&](std::string_view folder, std::string_view filter) {
        asked.emplace_back(folder, filter);
        return answer;
    };
    // The reader's own file questions are answered with a cancel.
    Load(kChrome);
    // Loading the source has asked questions of its own; they are dropped so that the counts below
    // refer to mnuOpen alone.
    asked.clear();
    boxes.clear();

    // No bookmark file yet: the profile folder; cancelled: nothing changes.
    w.mnuOpen->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(profile, std::string("Bookmarks (*.*)|*.*")));
    EXPECT_EQ(Engine().BookmarkChrome, "");

    // With one: its folder; the chosen file is stored and the source reloads.
    QDir().mkpath(QString::fromStdString(profile + "/sub"));
    // The file lies one level below the profile folder, so the start folder in the next question
    // shows that it was found and not merely assumed.
    WriteFileBytes(profile + "/sub/Bookmarks", "{}");
    answer = chosen;
    w.mnuOpen->trigger();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].first, profile + "/sub");
    // The path chosen in the dialog is stored, not the one that the dialog started from.
    EXPECT_EQ(Engine().BookmarkChrome, chosen);
    EXPECT_EQ(Engine().CurrentSource, kChrome);

    // Firefox asks for its places file.
    Load(std::string(kSourceFirefox));
    w.mnuOpen->trigger();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].second, "Bookmarks (places.sqlite)|places.sqlite");
}

TEST_F(CommandsTest, AHigherDpiScalesTheImageListsAndRestoreBringsTheProgressBack) {
    TfrmMain& w = Open();
    SetScreenPixelsPerInchOverride(144);
    // The handler is called directly in place of a real move to another screen. The override has
    // to be set first, so that the scaling functions already give the new sizes.
    w.WMDpiChanged(144);
    EXPECT_EQ(w.ImageList12->Width(), IconSizeForDpi(12));
    EXPECT_EQ(w.ImageList16->Width(), IconSizeForDpi(16));
    EXPECT_EQ(w.ImageList24->Width(), IconSizeForDpi(24));
    // 144 is one and a half times 96, which would make 18, 24 and 36 of 12, 16 and 24. The lists
    // get 16, 24 and 32 instead, so icon sizes do not simply follow ScaleForDpi.
    EXPECT_EQ(std::vector<int>({w.ImageList12->Width(), w.ImageList16->Width(), w.ImageList24->Width()}),
              std::vector<int>({16, 24, 32}));
    // The image column is as wide as its 12-pixel list, now 16, plus a margin of 6 that is scaled
    // like other lengths.
    EXPECT_EQ(w.ngBookmarks->ColumnWidth(w.colImage), ScaleForDpi(6) + 16);
    SetScreenPixelsPerInchOverride(0);
    w.WMDpiChanged(96);
    EXPECT_EQ(w.ImageList16->Width(), 16);

    ShowProgressWindow(&w, "Loading", "text");
    QWidget* progress = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (IsProgressForm(top)) progress = top;
    ASSERT_NE(progress, nullptr);
    // The progress window is hidden by hand so that its return can only come from restoring the
    // main window.
    progress->hide();
    w.showMinimized();
    QTest::qWait(20);
    w.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([progress] { return progress->isVisible(); }, 2000));
    HideProgressWindow();
}

TEST_F(CommandsTest, EachOpenWithItemShowsItsBrowsersProgramDialog) {
    TfrmMain& w = Open();
    const std::pair<QAction*, std::string_view> items[] = {{w.mnuOpenWithChrome, kSourceChrome},
                                                           {w.mnuOpenWithEdge, kSourceEdge},
                                                           {w.mnuOpenWithFirefox, kSourceFirefox},
                                                           {w.mnuOpenWithBrave, kSourceBrave},
                                                           {w.mnuOpenWithVivaldi, kSourceVivaldi}};
    for (const auto& [item, browser] : items) {
        std::string title;
        QWidget* owner = nullptr;
        // One picture is enough, as the five dialogs are told apart here by their titles.
        const bool firefox = browser == kSourceFirefox;
        WhenModal<TdlgBrowserEXE>([&](TdlgBrowserEXE* d) {
            title = d->windowTitle().toStdString();
            owner = d->parentWidget();
            if (firefox) bvtest::SaveScreenshot(d, "browser_exe_dialog");
            d->pbCancel->click();
        });
        item->trigger();
        EXPECT_EQ(title, "Select Browser EXE: " + std::string(browser));
        // The dialog must belong to the main window, which keeps it above that window.
        EXPECT_EQ(owner, &w) << browser;
    }
}

TEST_F(CommandsTest, TheWindowAnswersTheFieldAndWebsiteQuestions) {
    TfrmMain& w = Open();
    EXPECT_TRUE(static_cast<bool>(Engine().Ui.OpenFileDialogHook));
    bvtest::SaveScreenshot(&w, "hooks_bound");

    const std::string csv = env.Home() + "/list.csv";
    WriteFileBytes(csv, "Name,URL,Date\r\nfirst,http://127.0.0.1:9/one,2020\r\nsecond,http://127.0.0.1:9/two,2021\r\n");
    Engine().Ui.OpenFileDialogHook = [&csv](std::string_view, std::string_view) { return csv; };
    WhenModal<TdlgCsvFields>([](TdlgCsvFields* d) {
        // The fields are counted from 0, so item 1 is the second one, URL. The first field, Name,
        // would give rows without addresses.
        d->ListView1->setCurrentItem(d->ListView1->topLevelItem(1));
        bvtest::SaveScreenshot(d, "csv_fields");
        d->OKBtn->click();
    });
    w.mnuCsvFile->trigger();
    bvtest::SaveScreenshot(&w, "csv_loaded");
    // Every line is a row, the header too; each URL is the line's second field.
    ASSERT_EQ(w.ngBookmarks->GetCount(), 3);
    EXPECT_EQ(Bookmark(0)->Url(), "URL");
    EXPECT_EQ(Bookmark(1)->Url(), "http://127.0.0.1:9/one");
    EXPECT_EQ(Bookmark(2)->Url(), "http://127.0.0.1:9/two");

    // The hooks call into the window, so destroying it must clear all three. OpenFileDialogHook is
    // cleared as well although the test had put its own in place.
    window.reset();
    EXPECT_FALSE(Engine().Ui.OpenFileDialogHook || Engine().Ui.FieldIndexHook || Engine().Ui.WebsiteDialogHook);
}

TEST_F(CommandsTest, TheWebsiteSourceAsksForItsRootAndChecksIt) {
    bvtest::THttpTestServer server;
    server.Answer("/", bvtest::THttpScript::Response(200, {"Content-Type: text/html"},
                                                     "<html><head><title>Home</title></head><body>text</body></html>"));
    TfrmMain& w = Open();
    const std::string root = server.Url("/");
    WhenModal<TdlgWebsite>([&root](TdlgWebsite* d) {
        d->dfURL->setText(QString::fromStdString(root));
        bvtest::SaveScreenshot(d, "website_dialog");
        d->pbOK->click();
    });
    bool runningAfterLoad = false;
    w.mnuOpenWebSite->trigger();
    // The flag is read straight after the trigger, before the screenshot can let events through
    // and the short check comes to its end. The website source starts its check by itself, without
    // F9.
    runningAfterLoad = Engine().IsCheckRunning;
    bvtest::SaveScreenshot(&w, "website_checking");
    EXPECT_TRUE(runningAfterLoad);
    ASSERT_GE(w.ngBookmarks->GetCount(), 1);
    EXPECT_EQ(Bookmark(0)->Url(), root);
    // The check is waited for inside the test because the server is a local object and must still
    // be there to answer.
    ASSERT_TRUE(QTest::qWaitFor([] { return !Engine().IsCheckRunning; }, 5000));
    EXPECT_EQ(Bookmark(0)->StatusText, "OK");
}

}  // namespace

int main(int argc, char** argv) {
    return bvtest::RunMainWindowTests(argc, argv, [] { bvtest::InitHttpTestProcess(); });
}
