// The help that ships with the program: F1, Help > Help, Help > Homepage and
// both links of the about box open the help page that lies beside the built
// program, as a file: URL, its pictures beside it; and no address either
// program holds is one that can never resolve.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <string>
#include <vector>

#include "app/about_dialog.h"
#include "controls/qv_link_label.h"
#include "engine/sources/program_paths.h"
#include "foundation/shell_open.h"
#include "main_window_fixture.h"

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

// Without a desktop that opens it, every way to the help names the page's
// path in a box, so the user can open it by hand.
TEST_F(HelpPageTest, HelpThatCannotOpenNamesThePage) {
    TfrmMain& w = Open();
    Engine().ProgramFile = BV_BROKVINE_PATH;
    openerWorks = false;
    const std::string expected = "The help page could not be opened in a browser. It is found at:\r\n" +
                                 QFileInfo(QString::fromUtf8(BV_BROKVINE_PATH)).absolutePath().toStdString() +
                                 "/help.html";

    w.ngBookmarks->SetFocus();
    QTest::keyClick(w.ngBookmarks->Tree(), Qt::Key_F1);
    ASSERT_EQ(boxes, std::vector<std::string>{expected}) << "F1";
    w.mnuHelpContents->trigger();
    w.mnuHelpHomepage->trigger();
    {
        TdlgAbout about(&w);
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(about.HelpLink, Qt::LeftButton);
        QTest::mouseClick(about.HomepageLink, Qt::LeftButton);
    }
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
