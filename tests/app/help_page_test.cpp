// The help that ships with the program: F1, Help > Help, Help > Homepage and
// both links of the about box open the help page that lies beside the built
// program, as a file: URL, its pictures beside it; and no address either
// program holds is one that can never resolve.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <string>
#include <vector>

#include "app/about_dialog.h"
#include "controls/message_box_hook.h"
#include "controls/qv_link_label.h"
#include "engine/sources/program_paths.h"
#include "foundation/canvas.h"
#include "foundation/shell_open.h"
#include "main_window_fixture.h"
#include "support/text_ink.h"

namespace {

class HelpPageTest : public bvtest::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        previousOpener_ = SetDocumentOpener([this](const QUrl& url) {
            opened.push_back(url);
            return openerWorks;
        });
    }
    void TearDown() override {
        SetDocumentOpener(std::move(previousOpener_));
        MainWindowTest::TearDown();
    }

    // The ways to the help after F1: Help > Help, Help > Homepage and both
    // links of the about box; the about box and the window are saved.
    static void UseTheMenusAndTheAboutLinks(TfrmMain& w) {
        w.mnuHelpContents->trigger();
        w.mnuHelpHomepage->trigger();
        {
            TdlgAbout about(&w);
            about.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
            bvtest::SaveScreenshot(&about, "help_about_box");
            QTest::mouseClick(about.HelpLink, Qt::LeftButton);
            QTest::mouseClick(about.HomepageLink, Qt::LeftButton);
        }
        bvtest::SaveScreenshot(&w, "help_main_window");
    }

    std::vector<QUrl> opened;
    // What the desktop answers.
    bool openerWorks = true;

private:
    TDocumentOpener previousOpener_;
};

// The picture files a page names in its img tags.
std::vector<std::string> PicturesOf(const std::string& page) {
    std::vector<std::string> pictures;
    const QRegularExpression img(R"re(<img\s[^>]*src="([^"]+)")re");
    for (auto it = img.globalMatch(QString::fromStdString(page)); it.hasNext();)
        pictures.push_back(it.next().captured(1).toStdString());
    return pictures;
}

TEST_F(HelpPageTest, HelpHomepageAndTheAboutLinksOpenThePageBesideTheProgram) {
    TfrmMain& w = Open();
    // From here on the program is the one the build made: its folder holds
    // what an installation holds.
    Engine().ProgramFile = BV_BROKVINE_PATH;

    w.ngBookmarks->SetFocus();
    QTest::keyClick(w.ngBookmarks->Tree(), Qt::Key_F1);
    ASSERT_NO_FATAL_FAILURE(UseTheMenusAndTheAboutLinks(w));

    const std::string folder = QFileInfo(QString::fromUtf8(BV_BROKVINE_PATH)).absolutePath().toStdString();
    const std::string page = folder + "/help.html";
    ASSERT_EQ(opened.size(), 5u) << "F1, two menu items, two links";
    for (const QUrl& url : opened) {
        EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
        EXPECT_EQ(url.toLocalFile().toStdString(), page);
    }
    ASSERT_TRUE(QFileInfo(QString::fromStdString(page)).isFile()) << page;
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // The page is the shipped one, with the text of the README's "Using
    // brokvine" and every picture it shows beside it.
    const std::string text = bvtest::ReadFileBytes(page);
    EXPECT_EQ(text, bvtest::ReadFileBytes(std::string(BV_SOURCE_ROOT) + "/docs/help.html"));
    EXPECT_NE(text.find("<h2>Using brokvine</h2>"), std::string::npos);
    const std::vector<std::string> pictures = PicturesOf(text);
    EXPECT_EQ(pictures, (std::vector<std::string>{"main-window.png", "log-window.png", "report.png"}));
    for (const std::string& picture : pictures) {
        const std::string bytes = bvtest::ReadFileBytes(folder + "/" + picture);
        EXPECT_EQ(bytes.rfind("\x89PNG\r\n", 0), 0u) << picture;
        EXPECT_EQ(bytes, bvtest::ReadFileBytes(std::string(BV_SOURCE_ROOT) + "/docs/" + picture)) << picture;
    }
}

// A message box as it was up: its picture, where its text lies in it and
// the text's font.
struct TShownBox {
    QImage picture;
    QRect text;
    TFont font;
};

// Shows the request in the program's own box, saves the box's picture once
// it is up and presses OK; the picture is null when no box came up.
TShownBox ShowBoxAndSave(const TMessageRequest& request, const std::string& name) {
    TShownBox shown;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // At the first tick the box may still be inside its show, before its
        // own loop runs.
        if (box == nullptr || ++ticks < 2) return;
        poll.stop();
        bvtest::SaveScreenshot(box, name);
        shown.picture = box->grab().toImage();
        if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            shown.text = QRect(label->mapTo(box, QPoint(0, 0)), label->size());
            shown.font = FromQFont(label->font());
        }
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
    ShowMessageBox(request);
    return shown;
}

// The text pixels of the last line of text in the area: up from the lowest
// text row to the row above it without any.
QRect LastLineInk(const QImage& image, QRect area) {
    const QRect all = bvtest::TextInkBounds(image, area);
    if (all.isEmpty()) return all;
    int top = all.bottom();
    while (top > all.top() && bvtest::TextInkCount(image, QRect(area.left(), top - 1, area.width(), 1)) > 0) --top;
    return bvtest::TextInkBounds(image, QRect(area.left(), top, area.width(), all.bottom() - top + 1));
}

// Without a desktop that opens it, every way to the help names the page's
// path in a box, so the user can open it by hand.
TEST_F(HelpPageTest, HelpThatCannotOpenNamesThePage) {
    TfrmMain& w = Open();
    Engine().ProgramFile = BV_BROKVINE_PATH;
    openerWorks = false;
    const std::string page = QFileInfo(QString::fromUtf8(BV_BROKVINE_PATH)).absolutePath().toStdString() + "/help.html";
    const std::string expected = "The help page could not be opened in a browser. It is found at:\r\n" + page;

    // The first box, F1's, as the user sees it.
    TShownBox shown;
    SetAnswerHook([this, &shown](const TMessageRequest& r) {
        boxes.push_back(r.text);
        if (boxes.size() == 1) shown = ShowBoxAndSave(r, "help_box");
        return IDOK;
    });
    w.ngBookmarks->SetFocus();
    QTest::keyClick(w.ngBookmarks->Tree(), Qt::Key_F1);
    ASSERT_EQ(boxes, std::vector<std::string>{expected}) << "F1";
    // Its last line is the path, drawn whole inside the box.
    ASSERT_FALSE(shown.picture.isNull()) << "no box came up";
    ASSERT_FALSE(shown.text.isEmpty()) << "the box has no text";
    const QRect path = LastLineInk(shown.picture, shown.text);
    const QRect whole = bvtest::WholeTextInk(&w, shown.font, page);
    EXPECT_GE(path.width(), whole.width() - 1);
    EXPECT_GE(path.height(), whole.height() - 1);
    EXPECT_TRUE(shown.picture.rect().adjusted(1, 1, -1, -1).contains(path));
    ASSERT_NO_FATAL_FAILURE(UseTheMenusAndTheAboutLinks(w));
    EXPECT_EQ(opened.size(), 5u) << "F1, two menu items, two links";
    EXPECT_EQ(boxes, std::vector<std::string>(5, expected));
}

// ".example" names no host that will ever answer: neither program may hold
// such an address for a user to reach.
TEST(HelpAddresses, NeitherProgramHoldsAnExampleAddress) {
    for (const char* program : {BV_BROKVINE_PATH, BV_BVEDGE_PATH}) {
        const std::string bytes = bvtest::ReadFileBytes(program);
        ASSERT_GT(bytes.size(), 100000u) << program;
        EXPECT_EQ(bytes.find(".example"), std::string::npos) << program;
    }
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunMainWindowTests(argc, argv); }
