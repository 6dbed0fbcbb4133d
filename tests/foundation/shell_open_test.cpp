// Opening documents: what the desktop's handler is given.

#include "foundation/shell_open.h"

#include <gtest/gtest.h>

#include <QDir>

#include <vector>

namespace {

class OpenDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetDocumentOpener([this](const QUrl& url) { opened_.push_back(url); });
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
    OpenDocument("");
    EXPECT_TRUE(opened_.empty());
}

}  // namespace
