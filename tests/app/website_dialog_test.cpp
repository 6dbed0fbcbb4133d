/*
 * Drives the website dialog through its widgets and follows its settings from one opening to the
 * next. The fixture points the engine at a data folder of its own and answers message boxes
 * through a hook; each newly shown dialog then reads brokvine.ini from that folder, and an
 * accepted one writes it, so the file is what links the dialogs of a test. The last test goes
 * further: it lets the bookmark loader open the dialog, accepts it from a timer and follows the
 * typed address and link depth into a crawl of a local server.
 */
#include "app/website_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "controls/qv_bit_btn.h"
#include "controls/qv_check_box.h"
#include "controls/qv_edit.h"
#include "controls/qv_label.h"
#include "controls/qv_link_label.h"
#include "controls/qv_plain_controls.h"
#include "engine/check/check_test_world.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/source_names.h"
#include "foundation/ini_file.h"
#include "foundation/string_case.h"
#include "platform/answer_hook.h"
#include "support/screenshots.h"
#include "support/test_support.h"

namespace {

const std::string kProtocols = "Supported protocols: HTTPS, HTTP and local files.";

// The data folder, the boxes the dialog shows (answered with `answer`) and
// the dialog's settings file.
class WebsiteDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine().DataDir = env_.Dir().File("data");
        QDir().mkpath(QString::fromStdString(Engine().DataDir));
        // Each box is recorded and answered at once, so no test waits for a user. `answer` is read
        // when the box appears, which lets a test change it between two boxes.
        previous_ = SetAnswerHook([this](const TMessageRequest& request) {
            boxes.push_back(request.text);
            return answer;
        });
    }
    // The hook holds a pointer to this fixture, so it must not stay installed after the test.
    void TearDown() override { SetAnswerHook(previous_); }

    std::string IniFile() const { return Engine().DataDir + "/brokvine.ini"; }
    // A missing file reads as empty text, so "nothing was written" can be tested by one
    // comparison.
    std::string IniText() const {
        return QFileInfo::exists(QString::fromStdString(IniFile())) ? bvtest::ReadFileBytes(IniFile()) : "";
    }
    void WriteIni(const std::string& body) const { bvtest::WriteFileBytes(IniFile(), body); }

    // A new dialog, shown (its settings read).
    std::unique_ptr<TdlgWebsite> Shown() {
        auto dialog = std::make_unique<TdlgWebsite>();
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
    // Start Check with the URL typed in; true when the dialog accepted it.
    bool StartWith(const std::string& url) {
        auto dialog = Shown();
        dialog->dfURL->setText(QString::fromStdString(url));
        dialog->pbOK->click();
        return dialog->result() == QDialog::Accepted && !dialog->isVisible();
    }
    // The history entries of the menu, after opening it.
    static std::vector<std::string> MenuCaptions(TdlgWebsite& dialog) {
        // Sends the signal that a real opening would send, so the dialog rebuilds its menu without
        // a popup on the screen.
        emit dialog.PopupMenu1->aboutToShow();
        std::vector<std::string> captions;
        for (QAction* a : dialog.PopupMenu1->actions())
            captions.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return captions;
    }

    bvtest::EngineTestEnv env_;
    TAnswerHook previous_;
    std::vector<std::string> boxes;
    int answer = IDOK;
};

TEST_F(WebsiteDialogTest, FirstUseShowsTheDefaults) {
    auto dialog = Shown();
    EXPECT_EQ(dialog->windowTitle(), "Check Website");
    EXPECT_EQ(dialog->dfURL->text(), "https://");
    EXPECT_EQ(dialog->dfLinkDepth->value(), 2);
    EXPECT_EQ(dialog->dfLinkDepth->minimum(), 1);
    EXPECT_EQ(dialog->dfLinkDepth->maximum(), 99);
    EXPECT_EQ(dialog->LabelLinkDepthInfo->text(), "(1-99) ");
    EXPECT_TRUE(dialog->cbExternalLinks->isChecked());
    EXPECT_FALSE(dialog->cbDontFollow->isChecked());
    EXPECT_FALSE(dialog->MemoDontFollow->isEnabled());
    // The link offers to include everything. By default external links are checked and nothing is
    // kept out, so there is nothing left to offer.
    EXPECT_FALSE(dialog->LinkLabelCheckAll->isVisible());
    EXPECT_EQ(dialog->pbOK->text(), "Start Check");
    EXPECT_EQ(dialog->MemoDontFollow->lineWrapMode(), QPlainTextEdit::NoWrap);
    bvtest::SaveScreenshot(dialog.get(), "first_use");
    // Cancel writes nothing.
    dialog->pbCancel->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(IniText(), "");
}

TEST_F(WebsiteDialogTest, StartCheckRefusesWhatCannotBeCrawled) {
    struct TCase {
        std::string typed;
        std::string box;
    };
    const TCase cases[] = {
        {"https://", "No valid URL entered"},
        {"  http://  ", "No valid URL entered"},
        {"ftp://a.test", kProtocols},
        {"example.com", kProtocols},
    };
    for (const TCase& c : cases) {
        boxes.clear();
        EXPECT_FALSE(StartWith(c.typed)) << c.typed;
        // Compares the whole list, so a second box for the same mistake would fail too.
        EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.typed;
    }
    EXPECT_EQ(IniText(), "");
}

TEST_F(WebsiteDialogTest, StartCheckTakesUrlsAndLocalPaths) {
    auto dialog = Shown();
    // The outer space and the tab are trimmed and the absolute path becomes a file address, which
    // is also written back into the field.
    dialog->dfURL->setText(" /tmp/site/index.html\t");
    dialog->pbOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->dfURL->text(), "file:///tmp/site/index.html");
    EXPECT_TRUE(boxes.empty());

    // The settings come back at the next opening.
    auto next = Shown();
    next->dfLinkDepth->setValue(5);
    next->cbExternalLinks->setChecked(false);
    next->cbDontFollow->setChecked(true);
    // Comes back as two lines: the spaces before /private and the empty lines at the end are
    // dropped on the way through the settings file.
    next->MemoDontFollow->setPlainText("  /private\n/logout\n\n");
    next->dfURL->setText("https://site.test/");
    next->pbOK->click();
    // Opened after the click, so that it reads what the accepted dialog has just saved. The two
    // switches are stored as 0 and 1.
    const TMyIniFile ini(IniFile());
    EXPECT_EQ(ini.ReadString("CheckWebsite", "url", ""), "https://site.test/");
    EXPECT_EQ(ini.ReadInteger("CheckWebsite", "LinkDepth", 0), 5);
    EXPECT_EQ(ini.ReadRaw("CheckWebsite", "ExternalLinks"), "0");
    EXPECT_EQ(ini.ReadRaw("CheckWebsite", "DontFollow"), "1");

    auto third = Shown();
    EXPECT_EQ(third->dfURL->text(), "https://site.test/");
    EXPECT_EQ(third->dfLinkDepth->value(), 5);
    EXPECT_FALSE(third->cbExternalLinks->isChecked());
    EXPECT_TRUE(third->cbDontFollow->isChecked());
    EXPECT_TRUE(third->MemoDontFollow->isEnabled());
    EXPECT_EQ(third->MemoDontFollow->toPlainText(), "/private\n/logout");
    EXPECT_TRUE(third->LinkLabelCheckAll->isVisible());
    bvtest::SaveScreenshot(third.get(), "filled_in");
}

TEST_F(WebsiteDialogTest, HistoryKeepsTheLastNineNewestFirst) {
    // Ten addresses for nine places: site9 ends up first, site1 last, and site0 has dropped out.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(StartWith("https://site" + std::to_string(i) + ".test/"));
    auto dialog = Shown();
    std::vector<std::string> expected;
    for (int i = 9; i >= 1; --i) expected.push_back("https://site" + std::to_string(i) + ".test/");
    EXPECT_EQ(dialog->History, expected);
    dialog->reject();

    // Accepted again in other case: moved to the top, not doubled.
    ASSERT_TRUE(StartWith("HTTPS://SITE4.test/"));
    auto again = Shown();
    ASSERT_EQ(again->History.size(), 9u);
    EXPECT_EQ(again->History[0], "HTTPS://SITE4.test/");
    EXPECT_EQ(again->History[1], "https://site9.test/");
    int fours = 0;
    // Lowered before comparing, so the old and the new spelling would both be counted if both were
    // there.
    for (const std::string& h : again->History) fours += LowerCaseUtf8(h) == "https://site4.test/" ? 1 : 0;
    EXPECT_EQ(fours, 1);
}

TEST_F(WebsiteDialogTest, ClearHistoryAsksAndCancelKeepsTheFile) {
    ASSERT_TRUE(StartWith("https://a.test/"));
    ASSERT_TRUE(StartWith("https://b.test/"));
    const std::string before = IniText();

    auto dialog = Shown();
    // No keeps both entries; Yes then empties the dialog's own list only. The file is written on
    // accepting, so Cancel after clearing leaves it byte for byte as it was, and the next dialog
    // shows both addresses again.
    answer = IDNO;
    dialog->mnuClearHistory->trigger();
    EXPECT_EQ(dialog->History.size(), 2u);
    answer = IDYES;
    dialog->mnuClearHistory->trigger();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Clear history?", "Clear history?"}));
    EXPECT_TRUE(dialog->History.empty());
    dialog->pbCancel->click();
    EXPECT_EQ(IniText(), before);
    EXPECT_EQ(Shown()->History, (std::vector<std::string>{"https://b.test/", "https://a.test/"}));
}

TEST_F(WebsiteDialogTest, StoredLinkDepthIsClamped) {
    // Values outside 1 to 99 go to the nearer end: 0 and -3 become 1, 500 becomes 99.
    for (const auto& [stored, shown] : {std::pair{"0", 1}, std::pair{"500", 99}, std::pair{"-3", 1}}) {
        WriteIni(std::string("[CheckWebsite]\r\nLinkDepth=") + stored + "\r\n");
        EXPECT_EQ(Shown()->dfLinkDepth->value(), shown) << stored;
    }
}

TEST_F(WebsiteDialogTest, CheckAllIncludesEverything) {
    // Both switches start on the restricting side, so one click has to change each of them, and
    // the memo and the link have to follow.
    WriteIni("[CheckWebsite]\r\nExternalLinks=0\r\nDontFollow=1\r\nDontFollowUrls=/x\r\n");
    auto dialog = Shown();
    EXPECT_TRUE(dialog->LinkLabelCheckAll->isVisible());
    EXPECT_TRUE(dialog->MemoDontFollow->isEnabled());
    dialog->LinkLabelCheckAll->Click();
    EXPECT_TRUE(dialog->cbExternalLinks->isChecked());
    EXPECT_FALSE(dialog->cbDontFollow->isChecked());
    EXPECT_FALSE(dialog->MemoDontFollow->isEnabled());
    EXPECT_FALSE(dialog->LinkLabelCheckAll->isVisible());
    // Keeping something out brings the link back.
    dialog->cbDontFollow->setChecked(true);
    EXPECT_TRUE(dialog->LinkLabelCheckAll->isVisible());
    EXPECT_TRUE(dialog->MemoDontFollow->isEnabled());
}

TEST_F(WebsiteDialogTest, InfoNamesTheRowLimit) {
    auto dialog = Shown();
    dialog->LinkLabelInfo->Click();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0];
    // The row limit is put in for a placeholder; none may be left in the text shown.
    EXPECT_EQ(text.find("%1"), std::string::npos);
    // The two paragraphs are held apart by one empty line, and the second has to follow the first
    // directly.
    const std::size_t gap = text.find("\r\n\r\nThe maximum number of pages");
    ASSERT_NE(gap, std::string::npos);
    EXPECT_TRUE(text.starts_with("A link depth of 1 means"));
    EXPECT_NE(text.find("limited to 100000. If a website has more than 100000 pages"), std::string::npos);
}

TEST_F(WebsiteDialogTest, MenuIsRebuiltWithTheHistoryAtEachOpening) {
    ASSERT_TRUE(StartWith("https://a.test/"));
    auto dialog = Shown();
    EXPECT_EQ(MenuCaptions(*dialog),
              (std::vector<std::string>{"Local file...", "-", "Clear history...", "-", "https://a.test/"}));
    EXPECT_EQ(dialog->mnuOpenHistory, nullptr);
    // Changed while the dialog is open: the next opening must show it, and the fixed entries must
    // not appear twice.
    dialog->History.insert(dialog->History.begin(), "https://b.test/");
    const std::vector<std::string> captions = MenuCaptions(*dialog);
    EXPECT_EQ(captions, (std::vector<std::string>{"Local file...", "-", "Clear history...", "-", "https://b.test/",
                                                  "https://a.test/"}));
    // A history entry goes into the field.
    dialog->PopupMenu1->actions().back()->trigger();
    EXPECT_EQ(dialog->dfURL->text(), "https://a.test/");

    // popup() returns at once, unlike exec(), so the test can go on to take the picture and hide
    // the menu.
    dialog->PopupMenu1->popup(dialog->mapToGlobal(QPoint(20, 60)));
    QApplication::processEvents();
    bvtest::SaveScreenshot(dialog->PopupMenu1, "open_menu");
    dialog->PopupMenu1->hide();
}

TEST_F(WebsiteDialogTest, LocalFileChoiceGoesIntoTheField) {
    const std::string page = env_.Dir().File("index.html");
    bvtest::WriteFileBytes(page, "<html></html>");
    auto dialog = Shown();
    std::string filter;
    QWidget* owner = nullptr;
    // Stands in for the file chooser, so no chooser window opens, and records what it was asked
    // for.
    dialog->ChooseFile = [&](QWidget* o, const std::string& f) {
        owner = o;
        filter = f;
        return page;
    };
    dialog->mnuLocalFile->trigger();
    EXPECT_EQ(owner, dialog.get());
    EXPECT_EQ(filter, "Bookmarks (*.htm;*.html)|*.htm;*.html");
    EXPECT_EQ(dialog->dfURL->text().toStdString(), page);
    // Cancelled, or a file that went away: the field stays.
    dialog->ChooseFile = [&](QWidget*, const std::string&) { return page + ".gone"; };
    dialog->mnuLocalFile->trigger();
    EXPECT_EQ(dialog->dfURL->text().toStdString(), page);
    dialog->pbOK->click();
    // The chosen path stands in the field as a plain path until Start Check turns it into a file
    // address.
    EXPECT_EQ(dialog->dfURL->text().toStdString(), "file://" + page);
}

TEST_F(WebsiteDialogTest, EscapeCancels) {
    auto dialog = Shown();
    dialog->ActionEsc->trigger();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

// The web-site source with the real dialog behind the hook, accepted by a
// timer, and a window whose Check all starts the check.
TEST(WebsiteDialogProgram, AcceptedDialogStartsTheCrawlOfTheRoot) {
    // Declared before the world and so destroyed after it: the server is there for as long as the
    // world is.
    bvtest::THttpTestServer server;
    server.Answer("/",
                  bvtest::THttpScript::Response(200, {"Content-Type: text/html"},
                                                "<html><head><title>Home</title></head><body><p>Some text "
                                                "of the home page.</p><a href=\"/next.html\">next</a></body></html>"));
    bvtest::CheckWorld world;
    Engine().DataDir = world.env.Dir().File("data");
    QDir().mkpath(QString::fromStdString(Engine().DataDir));
    Engine().CurrentSource = std::string(kSourceWebsite);
    Engine().Ui.WebsiteDialogHook = [] { return ExecuteWebsiteDialog(nullptr); };
    bool runningAtCheckAll = false;
    world.window.onCheckAll = [&world, &runningAtCheckAll] {
        world.StartCheck();
        // Read right after the start, because the check may be over by the time the test body
        // looks.
        runningAtCheckAll = Engine().IsCheckRunning;
    };
    const std::string root = server.Url("/");
    // LoadBookmarks blocks in the modal dialog, so the input is queued first and runs in the
    // dialog's event loop. If the dialog were not found, the assertion would leave only this
    // lambda.
    QTimer::singleShot(0, [&root] {
        auto* dialog = qobject_cast<TdlgWebsite*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->dfURL->setText(QString::fromStdString(root));
        dialog->dfLinkDepth->setValue(3);
        bvtest::SaveScreenshot(dialog, "accepted_dialog");
        dialog->pbOK->click();
    });
    LoadBookmarks();
    EXPECT_EQ(world.window.checkAllCalls, 1);
    EXPECT_TRUE(runningAtCheckAll);
    // At least one row, not exactly one: the crawl is already running and may have added the
    // linked page.
    ASSERT_GE(world.grid.GetCount(), 1);
    EXPECT_EQ(world.BookmarkAt(0)->Url(), root);
    EXPECT_EQ(Engine().CrawlLinkDepth, 3);
    ASSERT_TRUE(world.WaitForCheckEnd());
    // The root and the one page it links to. The second row remembers the root as the page it was
    // found on.
    ASSERT_EQ(world.grid.GetCount(), 2);
    EXPECT_EQ(world.BookmarkAt(1)->Url(), server.Url("/next.html"));
    EXPECT_EQ(world.BookmarkAt(1)->LinkedFromPage, root);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
