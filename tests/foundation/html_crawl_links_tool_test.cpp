// Runs the print_crawl_links tool on fixture pages and reads what it prints.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

#include "support/test_support.h"

namespace {

struct ToolRun {
    // Stays -1 unless the tool ends normally, so a timeout or a crash cannot pass for exit code 0.
    int exitCode = -1;
    std::string out;
};

ToolRun RunTool(const QStringList& args) {
    QProcess p;
    p.start(QString::fromUtf8(PRINT_CRAWL_LINKS), args);
    ToolRun r;
    // Waits at most 20 seconds. The call also fails when the program cannot be started, and the
    // caller then gets -1 and empty output.
    if (!p.waitForFinished(20000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Standard error is a separate channel and is not part of the compared text.
    r.out = p.readAllStandardOutput().toStdString();
    return r;
}

// The tool opens the page by its path, so the caller's temporary folder must outlive the run.
ToolRun RunOnPage(const bvtest::TempDir& dir, std::string_view name, std::string_view html,
                  const std::string& pageUrl) {
    const std::string file = dir.File(name);
    bvtest::WriteFileBytes(file, html);
    return RunTool({QString::fromStdString(file), QString::fromStdString(pageUrl)});
}

TEST(PrintCrawlLinksTest, PageWithBaseTag) {
    bvtest::TempDir dir;
    // The base address replaces the page's folder, so "css/site.css" lands under /docs/. Lines
    // come in page order. "INTRO.htm" differs from "intro.htm" in case alone and is dropped as a
    // repeat; the mail, script, "#local" and empty form addresses give no line.
    const ToolRun r = RunOnPage(
        dir, "base.htm",
        "<html><head><base href=\"http://mirror.example.org/docs/index.htm\">"
        "<link rel=stylesheet href=\"css/site.css\"></head>"
        "<body background=\"img/bg.png\">"
        "<a href=\"intro.htm#part2\">intro</a> <a href=\"/top.htm\">top</a>"
        "<a href=\"https://other.net/x\">ext</a> <a href=\"INTRO.htm\">again</a>"
        "<a href=\"mailto:a@b.c\">mail</a> <a href=\"javascript:void(0)\">js</a>"
        "<a href=\"#local\">here</a><a name=\"local\"></a>"
        "<img src=\"pics/a.png\"><form action=\"\"></form></body></html>",
        "http://www.example.org/start/page.htm");
    ASSERT_EQ(r.exitCode, 0);
    // The BASE tag's own address is a link as well.
    EXPECT_EQ(r.out,
              "http://mirror.example.org/docs/index.htm\n"
              "http://mirror.example.org/docs/css/site.css\n"
              "http://mirror.example.org/docs/img/bg.png\n"
              "http://mirror.example.org/docs/intro.htm\n"
              "http://mirror.example.org/top.htm\n"
              "https://other.net/x\n"
              "http://mirror.example.org/docs/pics/a.png\n");
}

TEST(PrintCrawlLinksTest, LocalFilePage) {
    bvtest::TempDir dir;
    const std::string pageUrl = "file://" + dir.File("a.htm");
    const ToolRun r = RunOnPage(
        dir, "a.htm", "<p><a href=\"b.htm\">b</a> <a href=\"sub/c.htm?q=1#x\">c</a></p>", pageUrl);
    ASSERT_EQ(r.exitCode, 0);
    // Both the query and the fragment are cut from "sub/c.htm?q=1#x" on a local page.
    EXPECT_EQ(r.out, "file://" + dir.File("b.htm") + "\nfile://" + dir.File("sub/c.htm") + "\n");
}

TEST(PrintCrawlLinksTest, MissingFileFails) {
    bvtest::TempDir dir;
    const ToolRun r = RunTool({QString::fromStdString(dir.File("none.htm")), "http://a.org/"});
    // Any code but 0 will do, so the tool may change its error number freely.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
}

}  // namespace
