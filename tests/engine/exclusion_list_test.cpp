/*
 * Checks the list of URLs to leave out, both in memory and in its file in the data folder.
 * LoadSettings fills the list from the file, IsExcluded asks it, and AddToExclusionList and
 * SaveExclusionList write it back. The fixture sets up the program paths first, since the file's
 * place depends on them; one test skips that step on purpose.
 */
#include "engine/sources/exclusion_list.h"

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/sources/program_paths.h"
#include "engine/sources/program_settings.h"
#include "engine_test_env.h"
#include "foundation/file_queries.h"

using bvtest::EngineTestEnv;

namespace {

// Worked out at each call, so it is right only once DataDir is set; with an empty DataDir it would
// name a file at the root.
std::string ExclusionFile() { return Engine().DataDir + "/exclusions.dat"; }

class ExclusionListTest : public ::testing::Test {
protected:
    // env is a member and so already built: home and config point into the temporary folder before
    // the paths are derived.
    void SetUp() override { InitProgramPaths(); }
    EngineTestEnv env;
};

TEST_F(ExclusionListTest, WholeLinesWithoutRegardToCase) {
    bvtest::WriteFileBytes(ExclusionFile(), "http://Example.com/Page\r\nhttps://www.ÄÖ.de/\r\n");
    LoadSettings();
    // Lines are kept as they are in memory.
    EXPECT_EQ(Engine().ExclusionList.Lines()[0], "http://Example.com/Page");

    struct Case {
        const char* url;
        bool excluded;
    };
    // A longer or shorter address does not match, so neither side is treated as a prefix. Letter
    // case is ignored beyond ASCII too, as Ä and ä show.
    for (const Case& c : {Case{"http://example.com/page", true}, Case{"HTTP://EXAMPLE.COM/PAGE", true},
                          Case{"https://www.äö.de/", true}, Case{"http://example.com/page/more", false},
                          Case{"http://example.com/pag", false}, Case{"http://example.com", false},
                          Case{"", false}})
        EXPECT_EQ(IsExcluded(c.url), c.excluded) << c.url;
}

// Lines added while the bookmark files' addresses kept "&amp;" for "&".
TEST_F(ExclusionListTest, ALineWithAmpEntitiesMatchesThePlainAddress) {
    bvtest::WriteFileBytes(ExclusionFile(), "http://a.example/?x=1&amp;y=2&amp;z\r\nhttp://b.example/?x=1&y=2\r\n");
    LoadSettings();
    struct Case {
        const char* url;
        bool excluded;
    };
    // A stored line matches as written or with its entities turned into "&" throughout; a
    // half-converted address fits neither. It does not work the other way: a plain line is not
    // matched by an address with "&amp;".
    for (const Case& c : {Case{"http://a.example/?x=1&y=2&z", true}, Case{"HTTP://A.example/?X=1&Y=2&Z", true},
                          Case{"http://a.example/?x=1&amp;y=2&amp;z", true},
                          Case{"http://a.example/?x=1&y=2&amp;z", false}, Case{"http://b.example/?x=1&y=2", true},
                          Case{"http://b.example/?x=1&amp;y=2", false}, Case{"http://a.example/?x=1", false}})
        EXPECT_EQ(IsExcluded(c.url), c.excluded) << c.url;
}

TEST_F(ExclusionListTest, AddingWritesLowerCaseAndOnlyOnce) {
    AddToExclusionList("HTTP://A.example/X");
    EXPECT_TRUE(IsExcluded("http://a.example/x"));
    EXPECT_EQ(bvtest::ReadFileBytes(ExclusionFile()), "http://a.example/x\r\n");

    // Already listed in any letter case: the file is not written again.
    bvtest::WriteFileBytes(ExclusionFile(), "marker");
    AddToExclusionList("http://A.EXAMPLE/x");
    EXPECT_EQ(bvtest::ReadFileBytes(ExclusionFile()), "marker");
    // Still one entry: the list was not read again from the changed file.
    EXPECT_EQ(Engine().ExclusionList.Count(), 1);
}

TEST_F(ExclusionListTest, SaveKeepsCaseInMemoryAndLowersTheFile) {
    Engine().ExclusionList.SetLines({"http://Mixed.Case/", "  ", "", "http://b/"});
    // Saving also removes blank lines from the list in memory, so four lines become two.
    EXPECT_TRUE(SaveExclusionList());
    EXPECT_EQ(bvtest::ReadFileBytes(ExclusionFile()), "http://mixed.case/\r\nhttp://b/\r\n");
    ASSERT_EQ(Engine().ExclusionList.Count(), 2);
    EXPECT_EQ(Engine().ExclusionList.Lines()[0], "http://Mixed.Case/");
}

TEST_F(ExclusionListTest, CapDropsOldestAfterBlankLinesGo) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) {
        lines.push_back("http://site/" + std::to_string(i));
        // Ten blank lines, so 1010 in all. Without them the new entry makes 1001, and only site/0
        // has to go. Cutting 1011 lines to 1000 first would also drop site/1 to site/9.
        if (i % 100 == 0) lines.emplace_back("\t");
    }
    Engine().ExclusionList.SetLines(lines);
    AddToExclusionList("http://site/new");

    const auto& kept = Engine().ExclusionList.Lines();
    ASSERT_EQ(kept.size(), 1000u);
    EXPECT_EQ(kept.front(), "http://site/1");
    EXPECT_EQ(kept.back(), "http://site/new");
    EXPECT_FALSE(IsExcluded("http://site/0"));
    EXPECT_TRUE(IsExcluded("http://site/1"));
    const std::string file = bvtest::ReadFileBytes(ExclusionFile());
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1000);
    // rfind with position 0 looks only at the start of the text, so this checks the first line.
    EXPECT_EQ(file.rfind("http://site/1\r\n", 0), 0u);
}

TEST(ExclusionListWithoutDataFolder, NothingIsWrittenAtTheRoot) {
    EngineTestEnv env;  // the program's paths are not set up: no data folder
    ASSERT_EQ(Engine().DataDir, "");
    bvtest::RootFileWatch root("exclusions.dat");
    Engine().ExclusionList.SetLines({"http://a.example/"});
    EXPECT_FALSE(SaveExclusionList());
    // Adding still lists the URL; only the file is not written.
    AddToExclusionList("http://b.example/");
    EXPECT_TRUE(IsExcluded("http://b.example/"));
    EXPECT_EQ(Engine().ExclusionList.Count(), 2);
    // A file that was there before the test says nothing about what the test wrote, so the check
    // is skipped then.
    if (!root.ExistedBefore()) {
        EXPECT_FALSE(root.Appeared());
    }
}

TEST_F(ExclusionListTest, EmptyListWritesEmptyFile) {
    SaveExclusionList();
    EXPECT_TRUE(MyFileExists(ExclusionFile()));
    // No entries means zero bytes, without even a line end, but the file is still created.
    EXPECT_EQ(bvtest::ReadFileBytes(ExclusionFile()), "");
}

}  // namespace
