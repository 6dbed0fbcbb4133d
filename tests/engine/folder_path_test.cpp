#include "engine/sources/folder_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/source_names.h"
#include "engine_test_env.h"
#include "support/main_window_grid.h"
#include "support/main_window_recorder.h"

namespace {

std::string Join(const std::vector<std::string>& names, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += '\t';
        text += names[i];
    }
    return text;
}

// What a path must read, worked out from all its folder names: whole when it
// fits, else the longest run of outer folders that fits, the mark, and the
// innermost folder.
std::string Expected(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    const std::string whole = Join(names, names.size());
    if (whole.size() <= kMaxFolderPathBytes) return whole;
    std::size_t kept = 0;
    while (kept + 1 < names.size() && Join(names, kept + 1).size() <= kMaxFolderPathBytes) ++kept;
    std::string text = Join(names, kept);
    if (kept > 0) text += '\t';
    return text + std::string(kLeftOutFolders) + "\t" + names.back();
}

TEST(FolderPath, ShortPathsAreTheNamesJoinedByTab) {
    TFolderPath path;
    for (const char* name : {"Bar", "", "Tech\tNews", "a\r\nb"}) path = ChildFolderPath(path, name);
    EXPECT_EQ(path.text, "Bar\t\tTech News\ta  b");
    EXPECT_FALSE(path.leftOut);
}

TEST(FolderPath, AWalkReadsAsTheNamesOfItsOpenFoldersSay) {
    // Enter (a name) or leave (empty), in steps that cross the limit in both
    // directions and with names of many sizes.
    std::vector<std::string> steps;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 30; ++i) steps.push_back(std::string(static_cast<std::size_t>(1 + (i * 137 + round * 61) % 700), static_cast<char>('a' + i % 26)));
        for (int i = 0; i < 17; ++i) steps.emplace_back();
    }
    TFolderPathWalk walk;
    // Read only now and then: a path is made when asked for, after any
    // number of steps.
    TFolderPathWalk seldom;
    std::vector<std::string> open;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].empty()) {
            walk.Leave();
            seldom.Leave();
            if (!open.empty()) open.pop_back();
        } else {
            walk.Enter(steps[i]);
            seldom.Enter(steps[i]);
            open.push_back(steps[i]);
        }
        if (i % 7 == 3) {
            ASSERT_EQ(seldom.Text(), Expected(open)) << "step " << i << ", depth " << open.size();
        }
        ASSERT_EQ(walk.Text(), Expected(open)) << "step " << i << ", depth " << open.size();
        ASSERT_LE(walk.Text().size(), 2 * kMaxFolderPathBytes + kLeftOutFolders.size() + 2);
    }
    // Leaving more folders than were entered changes nothing.
    for (int i = 0; i < 100; ++i) walk.Leave();
    EXPECT_EQ(walk.Text(), "");
}

TEST(FolderPath, ANameLongerThanTheLimitIsCutBetweenCharacters) {
    // "ä" is two bytes: the cut must not split one.
    std::string umlauts;
    while (umlauts.size() < kMaxFolderPathBytes + 10) umlauts += "\xC3\xA4";
    umlauts = "x" + umlauts;
    const TFolderPath path = ChildFolderPath(ChildFolderPath({}, "Top"), umlauts);
    const std::string expected = "Top\t" + std::string(kLeftOutFolders) + "\t";
    ASSERT_TRUE(path.text.starts_with(expected));
    const std::string segment = path.text.substr(expected.size());
    EXPECT_LE(segment.size(), kMaxFolderPathBytes);
    EXPECT_GE(segment.size(), kMaxFolderPathBytes - 1);
    EXPECT_EQ(segment.size() % 2, 1u) << "a character was split";
    EXPECT_EQ(umlauts.substr(0, segment.size()), segment);
}

// Deep trees as the browsers write them: one bookmark per level, each folder
// name 500 bytes.
class DeepFolders : public ::testing::Test {
protected:
    void SetUp() override {
        grid_.Bind(Engine().Ui);
        Engine().Ui.MainWindow = &window_;
        Engine().Ui.ShowInfoMessageHook = [this](std::string_view text) { messages_.emplace_back(text); };
    }
    static std::string Name(int level) { return std::to_string(level) + std::string(500, 'n'); }

    static std::string NetscapeFile(int levels) {
        std::string text = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!-- DO NOT EDIT! -->\n<TITLE>Bookmarks</TITLE>\n<DL><p>\n";
        for (int i = 0; i < levels; ++i)
            text += "<DT><H3>" + Name(i) + "</H3>\n<DL><p>\n<DT><A HREF=\"https://a.test/" + std::to_string(i) + "\">b</A>\n";
        for (int i = 0; i < levels; ++i) text += "</DL><p>\n";
        return text + "<DT><A HREF=\"https://a.test/top\">top</A>\n</DL><p>\n";
    }
    // A bookmark in every folder, or in every `every`-th one only.
    static std::string ChromiumFile(int levels, int every = 1) {
        std::string folders;
        for (int i = levels - 1; i >= 0; --i) {
            const std::string bookmark = i % every == every - 1 ? R"({"type":"url","name":"b","url":"https://a.test/)" +
                                                                      std::to_string(i) + "\"}"
                                                                : std::string();
            const std::string inner = folders.empty() ? "" : (bookmark.empty() ? "" : ",") + folders;
            folders = R"({"type":"folder","name":")" + Name(i) + R"(","children":[)" + bookmark + inner + "]}";
        }
        return R"({"roots":{"bookmark_bar":{"type":"folder","name":"Bar","children":[)" + folders + "]}}}";
    }

    // Every bookmark's folder text against the names of its folders.
    void ExpectPaths(const std::vector<std::string>& outer, int levels) {
        ASSERT_GE(BookmarkList()->Count(), levels);
        for (int i = 0; i < levels; ++i) {
            std::vector<std::string> names = outer;
            for (int k = 0; k <= i; ++k) names.push_back(Name(k));
            const TBookmark* b = BookmarkList()->Item(i);
            ASSERT_EQ(b->Url(), "https://a.test/" + std::to_string(i));
            ASSERT_EQ(b->Folder, Expected(names)) << "level " << i;
            // The folder column shows the innermost folder whole.
            ASSERT_EQ(grid_.Row(i)->GetCellText(grid_.Columns.colFolder), Name(i));
        }
    }

    bvtest::EngineTestEnv env_;
    bvtest::MainWindowGrid grid_;
    bvtest::InMemoryMainWindow window_;
    std::vector<std::string> messages_;
};

TEST_F(DeepFolders, NetscapeAndChromiumFilesKeepBoundedPathsThatEndInTheirFolder) {
    constexpr int kLevels = 300;
    const std::string netscape = env_.Dir().File("deep.html");
    bvtest::WriteFileBytes(netscape, NetscapeFile(kLevels));
    Engine().Ui.OpenFileDialogHook = [&](std::string_view, std::string_view) { return netscape; };
    Engine().CurrentSource = std::string(kSourceHtmlFile);
    LoadBookmarks();
    ExpectPaths({}, kLevels);
    EXPECT_EQ(BookmarkList()->Item(kLevels)->Folder, "");

    const std::string chromium = env_.Dir().File("Bookmarks");
    bvtest::WriteFileBytes(chromium, ChromiumFile(kLevels));
    Engine().BookmarkChrome = chromium;
    Engine().CurrentSource = std::string(kSourceChrome);
    LoadBookmarks();
    ExpectPaths({"Bar"}, kLevels);
    EXPECT_TRUE(messages_.empty());
}

// Only the folders that hold bookmarks need a path; those between are
// passed over and the paths below them still read right.
TEST_F(DeepFolders, AChromiumFileWithBookmarksInSomeFoldersOnly) {
    constexpr int kLevels = 300;
    constexpr int kEvery = 7;
    const std::string chromium = env_.Dir().File("Bookmarks");
    bvtest::WriteFileBytes(chromium, ChromiumFile(kLevels, kEvery));
    Engine().BookmarkChrome = chromium;
    Engine().CurrentSource = std::string(kSourceChrome);
    LoadBookmarks();
    ASSERT_EQ(BookmarkList()->Count(), kLevels / kEvery);
    for (int n = 0; n < BookmarkList()->Count(); ++n) {
        const int level = n * kEvery + kEvery - 1;
        std::vector<std::string> names = {"Bar"};
        for (int k = 0; k <= level; ++k) names.push_back(Name(k));
        const TBookmark* b = BookmarkList()->Item(n);
        ASSERT_EQ(b->Url(), "https://a.test/" + std::to_string(level));
        ASSERT_EQ(b->Folder, Expected(names)) << "level " << level;
    }
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGridTests(argc, argv); }
