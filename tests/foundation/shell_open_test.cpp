// Opening documents: what the desktop's handler is given.

#include "foundation/shell_open.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

class OpenDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetDocumentOpener([this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override { SetDocumentOpener(previous_); }

    std::string OpenedText(std::size_t i) const { return opened_.at(i).toString(QUrl::FullyEncoded).toStdString(); }

    std::vector<QUrl> opened_;
    TDocumentOpener previous_;
};

TEST_F(OpenDocumentTest, PathsAndUrlsReachTheOpenerAsUrls) {
    const std::string cwd = QUrl::fromLocalFile(QDir::currentPath()).toString(QUrl::FullyEncoded).toStdString();
    const struct {
        const char* document;
        std::string url;
    } cases[] = {
        {"/data/a b.html", "file:///data/a%20b.html"},
        {"/data/folder/", "file:///data/folder/"},
        {"https://example.com/a b?q=1#top", "https://example.com/a%20b?q=1#top"},
        {"mailto:info@example.com", "mailto:info@example.com"},
        {"file:///data/x.htm", "file:///data/x.htm"},
        // Without a scheme a text is a file from the current folder: an
        // option-like text never reaches a handler bare.
        {"-x", cwd + "/-x"},
        {"--new-window=https://example.com", cwd + "/--new-window=https://example.com"},
        {"-h:elp", cwd + "/-h:elp"},
        {"report.html", cwd + "/report.html"},
    };
    for (const auto& c : cases) {
        opened_.clear();
        OpenDocument(c.document);
        ASSERT_EQ(opened_.size(), 1u) << c.document;
        EXPECT_EQ(OpenedText(0), c.url) << c.document;
        EXPECT_FALSE(OpenedText(0).starts_with('-')) << c.document;
    }
}

TEST_F(OpenDocumentTest, NothingToOpen) {
    EXPECT_FALSE(OpenDocument(""));
    EXPECT_TRUE(opened_.empty());
}

TEST(OpenDocumentResult, TheOpenersAnswerReachesTheCaller) {
    for (const bool answer : {true, false}) {
        const TDocumentOpener previous = SetDocumentOpener([answer](const QUrl&) { return answer; });
        EXPECT_EQ(OpenDocument("/data/report.htm"), answer);
        SetDocumentOpener(previous);
    }
}

// Waits until the file holds text (the handler writes it as it starts).
bool WaitForText(const std::string& path, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::error_code ec;
    while (!std::filesystem::exists(path, ec) || std::filesystem::file_size(path, ec) == 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The desktop's handler: a stand-in xdg-open first on PATH, which records
// its argument and behaves as the case says.
class DesktopHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        previousPath_ = path ? path : "";
        std::filesystem::create_directories(bin_);
    }
    void TearDown() override { ::setenv("PATH", previousPath_.c_str(), 1); }

    void UseHandler(const std::string& body) {
        bvtest::WriteFileBytes(bin_ + "/xdg-open",
                               "#!/bin/sh\nprintf '%s' \"$*\" > '" + argument_ + "'\n" + body + "\n");
        ::chmod((bin_ + "/xdg-open").c_str(), 0755);
        ::setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
    }

    bvtest::TempDir dir_;
    std::string bin_ = dir_.File("bin");
    std::string argument_ = dir_.File("argument");
    std::string previousPath_;
};

TEST_F(DesktopHandlerTest, EndsWithZeroOrRunsOnIsASuccessAnythingElseAFailure) {
    const QUrl url = QUrl::fromLocalFile("/data/report folder/bv1.htm");
    const std::string release = dir_.File("release");
    const std::string ended = dir_.File("ended");
    // A handler that ends is watched until it ends (a long watch, for a busy
    // machine); the one that runs on is given up after a short watch.
    const struct {
        const char* what;
        std::string body;
        int watchMs;
        bool opened;
    } cases[] = {
        {"ends with 0", "exit 0", 60000, true},
        {"ends with 1", "exit 1", 60000, false},
        {"ends with 4 (no handler for the type)", "exit 4", 60000, false},
        {"killed", "kill -9 $$", 60000, false},
        // A browser that stays in the handler's foreground has not failed
        // within the watch. It ends once the test lets it, or after a minute
        // with a failure, which a watch that waited for its end would report.
        {"runs on",
         "i=0; while [ ! -e '" + release + "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; echo x > '" +
             ended + "'; [ -e '" + release + "' ]",
         300, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(argument_);
        UseHandler(c.body);
        EXPECT_EQ(OpenWithDesktopHandler(url, c.watchMs), c.opened) << c.what;
        EXPECT_TRUE(WaitForText(argument_, 60)) << c.what;
        EXPECT_EQ(bvtest::ReadFileBytes(argument_), "file:///data/report%20folder/bv1.htm") << c.what;
    }
    // The handler left running ends before its folder goes.
    bvtest::WriteFileBytes(release, "");
    EXPECT_TRUE(WaitForText(ended, 120));
}

TEST_F(DesktopHandlerTest, NoHandlerToStartIsAFailure) {
    ::setenv("PATH", bin_.c_str(), 1);
    EXPECT_FALSE(OpenWithDesktopHandler(QUrl::fromLocalFile("/data/bv1.htm"), 300));
    // The default opener is this one.
    const TDocumentOpener previous = SetDocumentOpener({});
    EXPECT_FALSE(OpenDocument("/data/bv1.htm"));
    SetDocumentOpener(previous);
}

}  // namespace
