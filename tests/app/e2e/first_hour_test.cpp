// A user's first hour with the real programs under a real X server: brokvine
// started as a child process from a fresh profile, driven from outside with
// XTest keys and clicks, its results read from the clipboard, the window
// titles and the files it writes. The browser recheck runs the real bvedge
// with headless Chromium. A picture of the screen is kept after every step;
// a failing step leaves its picture and the program's error log beside them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/browser_control.h"
#include "child_programs.h"
#include "fixtures.h"
#include "support/places_fixture.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "x_session.h"

// Xlib's macros break GoogleTest headers: the key names come last.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using e2e::TPair;
using e2e::TScreenWindow;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "QV-Brokvine 7.1";
const std::string kFileTitleGap = "         [";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FileExists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The lines of a last-status file: URL -> (code, text), in file order.
std::vector<std::pair<std::string, TPair>> LastStatusLines(const std::string& path) {
    std::vector<std::pair<std::string, TPair>> out;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto a = line.find('\t');
        const auto b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        out.push_back({line.substr(0, a), {line.substr(a + 1, b - a - 1), line.substr(b + 1)}});
    }
    return out;
}

// The URLs a report section lists, in its order.
std::vector<std::string> ReportSection(const std::string& report, const std::string& heading) {
    std::vector<std::string> urls;
    auto at = report.find(heading);
    if (at == std::string::npos) return urls;
    const auto end = report.find("</ul>", at);
    const std::string marker = "<li><a href=\"";
    for (at = report.find(marker, at); at != std::string::npos && at < end; at = report.find(marker, at + 1)) {
        const auto start = at + marker.size();
        urls.push_back(report.substr(start, report.find('"', start) - start));
    }
    return urls;
}

class FirstHour : public ::testing::Test {
protected:
    void SetUp() override {
        e2e::AdoptOrphans();
        ASSERT_TRUE(x_.IsOpen()) << "no X display: the scenario runs under xvfb-run";
        root_ = ScenarioRoot();
        for (const char* sub : {"home", "config", "data", "runtime", "bin", "files", "logs"})
            QDir().mkpath(QString::fromStdString(root_ + "/" + sub));
        QFile::setPermissions(QString::fromStdString(root_ + "/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dataDir_ = root_ + "/config/tollav/QV-Brokvine";
        opened_ = root_ + "/opened.txt";
        // The desktop's opener: notes what it was asked to open, starts nothing.
        const std::string opener = root_ + "/bin/xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << opened_ << "'\n";
        QFile::setPermissions(QString::fromStdString(opener), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        site_ = std::make_unique<e2e::Site>(server_, root_ + "/files");
    }

    // The scenario's folder (its home, profile, data and the local files its
    // file: links point at): the test's own, or, for the readme's pictures,
    // the folder scripts/screenshots.sh names, so that the paths and
    // addresses the pictures show are such as a reader's own.
    std::string ScenarioRoot() const {
        const char* named = std::getenv("BV_E2E_ROOT");
        if (named == nullptr || *named == '\0') return dir_.Path();
        QDir().mkpath(QString::fromUtf8(named));
        return named;
    }

    void TearDown() override {
        if (HasFailure()) {
            // The whole screen: whatever else shows may tell why.
            bvtest::SaveScreenshot(x_.GrabScreen(), "failed_at_" + step_);
            const std::string log = dataDir_ + "/brokvine.err";
            if (FileExists(log))
                QFile::copy(QString::fromStdString(log),
                            QString::fromStdString(bvtest::ScreenshotFolder() + "/brokvine.err"));
            for (const char* name : {"brokvine.log", "walwriter.log"})
                QFile::copy(QString::fromStdString(root_ + "/logs/" + name),
                            QString::fromStdString(bvtest::ScreenshotFolder() + "/" + name));
            std::fprintf(stderr, "The scenario failed at step \"%s\"; its picture and logs are in %s\n", step_.c_str(),
                         bvtest::ScreenshotFolder().c_str());
        }
        program_.reset();
        walWriter_.reset();
        // After a passing scenario nothing may still run; after a failure
        // whatever runs is ended here.
        const bool failed = HasFailure();
        for (const auto& p : e2e::KillDescendants())
            if (!failed) ADD_FAILURE() << "process left running: " << p.name << " (" << p.pid << ")";
        for (const auto& p : e2e::LivingDescendants())
            ADD_FAILURE() << "process could not be ended: " << p.name << " (" << p.pid << ")";
    }

    // --- steps and pictures ---

    // Runs one step; False when it failed fatally. A picture follows.
    bool Step(const std::string& name, const std::function<void()>& body) {
        step_ = name;
        SCOPED_TRACE("step " + name);
        const auto start = Clock::now();
        body();
        if (HasFatalFailure()) return false;
        Shot(std::to_string(++stepNumber_) + "_" + name);
        std::printf("[ step     ] %-22s %.2f s\n", name.c_str(), Seconds(start));
        return true;
    }
    // A picture of the program's windows (the main window with its open
    // dialogs and menus), or of the whole screen when none shows.
    std::string Shot(const std::string& name) {
        const QImage screen = x_.GrabScreen();
        QRect area;
        if (program_)
            for (const TScreenWindow& w : x_.Windows())
                if (w.pid == program_->Pid()) area |= QRect(w.x, w.y, w.width, w.height);
        area &= screen.rect();
        return bvtest::SaveScreenshot(area.isEmpty() ? screen : screen.copy(area), name);
    }

    // --- the program ---

    std::vector<std::string> Environment() const {
        const char* path = std::getenv("PATH");
        return e2e::EnvironmentWith(
            {"HOME=" + root_ + "/home", "XDG_CONFIG_HOME=" + root_ + "/config", "XDG_DATA_HOME=" + root_ + "/data",
             "XDG_RUNTIME_DIR=" + root_ + "/runtime", "PATH=" + root_ + "/bin:" + (path ? path : "/usr/bin:/bin"),
             "QT_QPA_PLATFORM=xcb"},
            {"QT_QPA_PLATFORMTHEME", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"});
    }

    void StartProgram(const std::vector<std::string>& args = {}) {
        program_ = std::make_unique<e2e::ChildProgram>();
        startedAt_ = Clock::now();
        ASSERT_TRUE(program_->Start(BV_BROKVINE_PATH, args, Environment(), root_ + "/logs/brokvine.log"));
        const auto main = x_.WaitForWindow([](const TScreenWindow& w) { return IsMainWindow(w); }, 20000);
        ASSERT_TRUE(main) << "the main window did not show";
        main_ = *main;
        // The first click gives the window the keyboard.
        x_.Activate(main_.id);
        ASSERT_TRUE(e2e::WaitUntil([&] { return x_.FocusWindow() == main_.id; }, 5000));
    }

    static bool IsMainWindow(const TScreenWindow& w) { return w.title.rfind(kTitle, 0) == 0; }

    // The main window as it is now (its title changes with the source).
    TScreenWindow MainWindow() {
        for (const TScreenWindow& w : x_.Windows())
            if (w.id == main_.id) return main_ = w;
        return main_;
    }

    // Closes the window through File > Exit and waits for the program's end.
    void CloseProgram() {
        MenuItemFromBottom(0, 0);
        ASSERT_TRUE(program_->WaitForExit(20000)) << "the program did not end";
        EXPECT_EQ(program_->ExitCode(), 0);
    }

    // --- keys, menus and tool bar, as the window lays them out ---

    void Ctrl(char key) {
        SendKeys(std::string("^") + key, false);
        Settle();
    }
    void Settle(int ms = 150) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // A point of the window, relative to its client area.
    void ClickAt(int dx, int dy, int button = 1) {
        const TScreenWindow w = MainWindow();
        x_.Click(w.x + dx, w.y + dy, button);
    }

    // The menu bar's underlined letters: File, Tools, Check, Options, Help.
    static constexpr unsigned long kMenuKeys[] = {XK_f, XK_t, XK_c, XK_o, XK_h};

    // Opens a main menu by its position in the menu bar (0 = File) and
    // picks the item that many steps up from the bottom.
    void MenuItemFromBottom(int menu, int up) {
        x_.Key(kMenuKeys[menu], Mod1Mask);
        ASSERT_TRUE(WaitForPopup());
        for (int i = 0; i <= up; ++i) x_.Key(XK_Up);
        x_.Key(XK_Return);
        Settle();
    }
    bool WaitForPopup() {
        const bool shown =
            x_.WaitForWindow([&](const TScreenWindow& w) { return w.id != main_.id && w.pid == program_->Pid(); }, 5000)
                .has_value();
        if (!shown) PrintWindows();
        return shown;
    }
    void PrintWindows() {
        for (const TScreenWindow& w : x_.Windows())
            std::printf("window %lx pid %d '%s' %d,%d %dx%d\n", w.id, w.pid, w.title.c_str(), w.x, w.y, w.width,
                        w.height);
    }

    // The source drop-down of the first tool button, then the item that
    // many steps down.
    void ChooseSource(int down) {
        // The drop-down arrow at the right end of the 200 pixels wide button.
        ClickAt(192, toolBarY_);
        ASSERT_TRUE(WaitForPopup()) << "the source menu did not open";
        for (int i = 0; i < down; ++i) x_.Key(XK_Down);
        x_.Key(XK_Return);
        Settle();
    }

    // The selected row's URL through the grid's copy key.
    std::string CopiedUrl() {
        Ctrl('c');
        return x_.ClipboardText().value_or("<nothing on the clipboard>");
    }

    void Find(const std::string& text) {
        Ctrl('f');
        ASSERT_TRUE(WaitForDialog()) << "no find dialog";
        x_.Key(XK_a, ControlMask);
        x_.Type(text);
        x_.Key(XK_Return);
        ASSERT_TRUE(WaitForNoDialog());
    }
    bool WaitForDialog(int timeoutMs = 5000) {
        auto d = x_.WaitForWindow(
            [&](const TScreenWindow& w) { return w.id != main_.id && w.pid == program_->Pid() && !w.title.empty(); },
            timeoutMs);
        if (!d) {
            PrintWindows();
            return false;
        }
        dialog_ = *d;
        // A window manager gives a new window the keyboard; without one the
        // test does, so that the next key cannot reach the window below.
        if (!e2e::WaitUntil([&] { return x_.FocusWindow() == dialog_.id; }, 1000)) {
            x_.Activate(dialog_.id);
            e2e::WaitUntil([&] { return x_.FocusWindow() == dialog_.id; }, 2000);
        }
        Settle(50);
        return true;
    }
    bool WaitForNoDialog() {
        const bool gone = x_.WaitForNoWindow([&](const TScreenWindow& w) { return w.id == dialog_.id; }, 5000);
        if (!gone) {
            std::printf("still open: %lx '%s'\n", dialog_.id, dialog_.title.c_str());
            PrintWindows();
        }
        Refocus();
        return gone;
    }
    // Without a window manager nobody hands the keyboard back to the main
    // window when a dialog or menu closes: the test does what one would.
    void Refocus() {
        Settle(100);
        x_.Activate(main_.id);
        e2e::WaitUntil([&] { return x_.FocusWindow() == main_.id; }, 2000);
        Settle(100);
    }

    // Waits until the check has ended: every URL was asked for, the
    // helper and its browser are gone, and the server has been quiet.
    bool WaitForCheckEnd(const std::vector<std::string>& paths, int timeoutMs) {
        int lastCount = -1;
        auto quietSince = Clock::now();
        return e2e::WaitUntil(
            [&] {
                const int count = server_.RequestCount();
                if (count != lastCount) {
                    lastCount = count;
                    quietSince = Clock::now();
                    return false;
                }
                for (const std::string& p : paths)
                    if (server_.RequestCount(p) == 0) return false;
                for (const auto& d : e2e::LivingDescendants())
                    if (d.name.find("bvedge") != std::string::npos || d.name.find("chrom") != std::string::npos)
                        return false;
                return Seconds(quietSince) > 1.0;
            },
            timeoutMs, 50);
    }

    std::string Path(const std::string& url) const {
        const std::string origin = server_.Origin();
        return url.rfind(origin, 0) == 0 ? url.substr(origin.size()) : url;
    }

    // Ctrl+R until the report is there. The check's end is only guessed
    // from outside (the server quiet, no helper running); a report asked
    // for while the check still ends is refused, as it is for a user, who
    // then asks again.
    bool AskForReport(const std::function<bool()>& made) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            Ctrl('r');
            if (e2e::WaitUntil(made, 5000)) return true;
        }
        return false;
    }

    std::string NewestReport() {
        std::string last;
        std::ifstream in(opened_);
        for (std::string line; std::getline(in, line);) last = line;
        return last.rfind("file://", 0) == 0 ? last.substr(7) : last;
    }

    void LogWindowStep();

    // All the text of the dialog's control under the point (relative to
    // the dialog) through the control's own select-all and copy keys.
    std::string CopyAllAt(int dx, int dy) {
        x_.Click(dialog_.x + dx, dialog_.y + dy);
        x_.Key(XK_a, ControlMask);
        x_.Key(XK_c, ControlMask);
        Settle(100);
        return x_.ClipboardText().value_or("");
    }

    // A picture of an HTML file as headless Chromium draws it.
    void PictureOfPage(const std::string& file, const std::string& name) {
        e2e::ChildProgram chromium;
        const std::string picture = bvtest::ScreenshotFolder() + "/" + name + ".png";
        ASSERT_TRUE(chromium.Start("/usr/bin/chromium",
                                   {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                                    "--user-data-dir=" + root_ + "/chromium-profile", "--window-size=1000,900",
                                    "--screenshot=" + picture, "file://" + file},
                                   Environment(), root_ + "/logs/chromium.log"));
        EXPECT_TRUE(chromium.WaitForExit(30000));
        EXPECT_TRUE(FileExists(picture));
    }

    bvtest::TempDir dir_;
    std::string root_, dataDir_, opened_;
    bvtest::THttpTestServer server_;
    std::unique_ptr<e2e::Site> site_;
    e2e::XSession x_;
    std::unique_ptr<e2e::ChildProgram> program_;
    std::unique_ptr<e2e::ChildProgram> walWriter_;
    TScreenWindow main_, dialog_;
    std::string step_ = "setup";
    int stepNumber_ = 0;
    Clock::time_point startedAt_;
    // The middle of the tool bar, below the menu bar.
    int toolBarY_ = 37;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string WithoutLineBreaks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// The log window on one failed URL: its HTTP log with the headers, the
// page source and the page, each read from what the window lets a user
// select and copy.
void FirstHour::LogWindowStep() {
    const std::string url = site_->Url("/broken.html");
    Find("Special 3");
    ASSERT_EQ(CopiedUrl(), url);
    Ctrl('l');
    ASSERT_TRUE(WaitForDialog()) << "no log window";
    EXPECT_EQ(dialog_.title, "Show Log");

    // The window's layout: the URL panel on top, below it the tab row
    // (each tab as wide as its caption with its count), then the page of
    // the active tab.
    constexpr int kTabRowY = 89 + 13;
    constexpr int kLogTabX = 40, kSourceTabX = 200, kPageTabX = 320;
    const int pageY = 89 + 26 + 60;

    // The URL field has the keyboard and the row's URL.
    x_.Key(XK_a, ControlMask);
    x_.Key(XK_c, ControlMask);
    Settle(100);
    EXPECT_EQ(x_.ClipboardText().value_or(""), url);
    Shot(std::to_string(stepNumber_ + 1) + "_log_opened");

    // Enter presses GET, the default button.
    const int before = server_.RequestCount("/broken.html");
    x_.Key(XK_Return);
    ASSERT_TRUE(e2e::WaitUntil([&] { return server_.RequestCount("/broken.html") > before; }, 10000))
        << "GET asked the server nothing";

    // The source comes last, when the request has ended.
    x_.Click(dialog_.x + kSourceTabX, dialog_.y + kTabRowY);
    std::string source;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            source = CopyAllAt(200, pageY);
            return source.find("</html>") != std::string::npos;
        },
        15000, 200))
        << "no page source: " << source;
    // Long lines are broken for reading, nothing else changes.
    EXPECT_EQ(WithoutLineBreaks(source), e2e::PageHtml("Broken", ""));
    for (const std::string& line : Lines(source)) EXPECT_LE(line.size(), 80u) << line;
    Shot(std::to_string(stepNumber_ + 1) + "_source_tab");

    x_.Click(dialog_.x + kLogTabX, dialog_.y + kTabRowY);
    Settle(100);
    Shot(std::to_string(stepNumber_ + 1) + "_log_tab");
    const std::string log = CopyAllAt(200, pageY);
    const auto lines = Lines(log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Statuscode: 500"), lines.end()) << log;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "hdr> Content-Type: text/html; charset=utf-8"), lines.end()) << log;

    // The page: the source drawn, selected with the mouse and copied.
    x_.Click(dialog_.x + kPageTabX, dialog_.y + kTabRowY);
    Settle(200);
    x_.Drag(dialog_.x + 20, dialog_.y + 89 + 26 + 12, dialog_.x + dialog_.width - 40, dialog_.y + dialog_.height - 60);
    x_.Key(XK_c, ControlMask);
    Settle(100);
    const std::string page = x_.ClipboardText().value_or("");
    EXPECT_NE(page.find("Broken"), std::string::npos) << page;
    EXPECT_NE(page.find("Some text so that the page is a page."), std::string::npos) << page;
    EXPECT_EQ(page.find("<h1>"), std::string::npos) << page;
    Shot(std::to_string(stepNumber_ + 1) + "_page_tab");

    x_.Key(XK_Escape);
    ASSERT_TRUE(WaitForNoDialog()) << "Esc did not close the log window";
}

TEST_F(FirstHour, FromAFreshProfileToAReport) {
    // The user's Chromium profile.
    std::vector<e2e::TFixtureBookmark> bookmarks;
    const std::string chromeDir = root_ + "/config/google-chrome/Default";
    QDir().mkpath(QString::fromStdString(chromeDir));
    const std::string bookmarksFile = chromeDir + "/Bookmarks";
    std::ofstream(bookmarksFile) << e2e::ChromiumBookmarksJson(*site_, 2000, bookmarks);
    ASSERT_EQ(bookmarks.size(), 2000u);

    ASSERT_TRUE(Step("start", [&] {
        StartProgram();
        EXPECT_EQ(MainWindow().title, kTitle);
        std::printf("[ figure   ] start to window: %.2f s\n", Seconds(startedAt_));
    }));
    const TScreenWindow firstPlace = MainWindow();

    ASSERT_TRUE(Step("chromium_source", [&] {
        const auto chosen = Clock::now();
        ChooseSource(2);
        ASSERT_TRUE(
            e2e::WaitUntil([&] { return MainWindow().title == kTitle + kFileTitleGap + bookmarksFile + "]"; }, 10000))
            << MainWindow().title;
        std::printf("[ figure   ] 2000 bookmarks to a filled grid: %.2f s\n", Seconds(chosen));
    }));

    std::vector<std::string> paths;
    for (const auto& b : bookmarks)
        if (b.url.rfind("http", 0) == 0) paths.push_back(Path(b.url));
    ASSERT_TRUE(Step("check_all", [&] {
        const auto started = Clock::now();
        x_.Key(XK_F9);
        Settle(400);
        Shot(std::to_string(stepNumber_ + 1) + "_check_progress");
        ASSERT_TRUE(WaitForCheckEnd(paths, 120000)) << "the check did not end";
        std::printf("[ figure   ] check of 2000 bookmarks with %d browser rechecks: %.2f s\n",
                    site_->BrowserRequests("/missing.html") + site_->BrowserRequests("/forbidden.html") +
                        site_->BrowserRequests("/broken.html") + site_->BrowserRequests("/wall.html"),
                    Seconds(started));
        EXPECT_EQ(site_->BrowserRequests("/wall.html"), 1);
    }));

    std::set<std::string> errorUrls;
    for (const auto& [url, pair] : site_->Specials())
        if (!pair.first.empty()) errorUrls.insert(url);
    ASSERT_TRUE(Step("errors_to_top", [&] {
        // Check > Sort errors to top, the last item.
        MenuItemFromBottom(2, 0);
        EXPECT_TRUE(errorUrls.count(CopiedUrl()));
    }));

    ASSERT_TRUE(Step("find_a_name", [&] {
        Find("hello");
        EXPECT_EQ(CopiedUrl(), site_->Url("/ok/quote.html"));
        // "<" written as \u003C reads as "<".
        Find("less <");
        EXPECT_EQ(CopiedUrl(), site_->Url("/ok/less.html"));
    }));

    ASSERT_TRUE(Step("duplicates_view", [&] {
        MenuItemFromBottom(1, 0);
        Settle(300);
        x_.Key(XK_Home);
        EXPECT_EQ(CopiedUrl(), site_->Url("/ok/dup-a.html"));
        x_.Key(XK_End);
        EXPECT_EQ(CopiedUrl(), site_->Url("/ok/dup-b.html"));
        Shot(std::to_string(stepNumber_ + 1) + "_duplicates_shown");
        MenuItemFromBottom(1, 0);
    }));

    ASSERT_TRUE(Step("log_window", [&] { LogWindowStep(); }));

    ASSERT_TRUE(Step("browser_recheck", [&] {
        Find("Botwall");
        ASSERT_EQ(CopiedUrl(), site_->WallUrl());
        const int before = site_->BrowserRequests("/wall.html");
        Ctrl('k');
        ASSERT_TRUE(WaitForCheckEnd({"/wall.html"}, 60000));
        EXPECT_EQ(site_->BrowserRequests("/wall.html"), before + 1);
    }));

    ASSERT_TRUE(Step("report", [&] {
        Ctrl('r');
        ASSERT_TRUE(e2e::WaitUntil([&] { return !NewestReport().empty(); }, 10000)) << "nothing was opened";
        const std::string report = ReadFile(NewestReport());
        ASSERT_FALSE(report.empty()) << NewestReport();
        EXPECT_NE(report.find("<b>Source: Google Chrome</b>"), std::string::npos);
        std::set<std::string> errors, warnings, redirects;
        for (const auto& [url, pair] : site_->Specials()) {
            if (!pair.first.empty())
                errors.insert(url);
            else if (pair.second.find("redirect") != std::string::npos || pair.second == "HTML-Redirection")
                redirects.insert(url);
            else if (pair.second != "OK" && pair.second != "not checked")
                warnings.insert(url);
        }
        auto asSet = [](const std::vector<std::string>& v) { return std::set<std::string>(v.begin(), v.end()); };
        EXPECT_EQ(asSet(ReportSection(report, "URLs with error codes:")), errors);
        EXPECT_EQ(asSet(ReportSection(report, "URLs with warnings:")), warnings);
        EXPECT_EQ(asSet(ReportSection(report, "URLs with redirections:")), redirects);
        PictureOfPage(NewestReport(), std::to_string(stepNumber_ + 1) + "_report_page");
    }));

    ASSERT_TRUE(Step("exclusion", [&] {
        Find("Special 2");
        ASSERT_EQ(CopiedUrl(), site_->Url("/forbidden.html"));
        x_.Key(XK_Menu);
        ASSERT_TRUE(WaitForPopup());
        // Open URL, Edit/Delete, Add URL to Exclusion List...
        for (int i = 0; i < 3; ++i) x_.Key(XK_Down);
        x_.Key(XK_Return);
        ASSERT_TRUE(WaitForDialog()) << "no question";
        x_.Key(XK_Return);
        ASSERT_TRUE(WaitForNoDialog());
        ASSERT_TRUE(e2e::WaitUntil([&] { return FileExists(dataDir_ + "/exclusions.dat"); }, 5000));
        EXPECT_EQ(ReadFile(dataDir_ + "/exclusions.dat"), site_->Url("/forbidden.html") + "\r\n");
    }));

    ASSERT_TRUE(Step("help", [&] {
        // F1, Help > Homepage and the two links of Help > About... each hand
        // the desktop the help page that lies beside the program.
        const std::size_t before = Lines(ReadFile(opened_)).size();
        x_.Key(XK_F1);
        Settle();
        MenuItemFromBottom(4, 1);
        MenuItemFromBottom(4, 0);
        ASSERT_TRUE(WaitForDialog()) << "no about box";
        EXPECT_EQ(dialog_.title, "About...");
        // The two links under the program's name, left to right.
        constexpr int kLinksY = 48, kHelpLinkX = 75, kHomepageLinkX = 135;
        x_.Click(dialog_.x + kHelpLinkX, dialog_.y + kLinksY);
        x_.Click(dialog_.x + kHomepageLinkX, dialog_.y + kLinksY);
        Shot(std::to_string(stepNumber_ + 1) + "_about_box");
        x_.Key(XK_Escape);
        ASSERT_TRUE(WaitForNoDialog()) << "Esc did not close the about box";
        ASSERT_TRUE(e2e::WaitUntil([&] { return Lines(ReadFile(opened_)).size() >= before + 4; }, 10000))
            << ReadFile(opened_);
        const std::vector<std::string> lines = Lines(ReadFile(opened_));
        const std::string folder = QFileInfo(QString::fromUtf8(BV_BROKVINE_PATH)).absolutePath().toStdString();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + before, lines.end()),
                  std::vector<std::string>(4, "file://" + folder + "/help.html"));
        const std::string page = ReadFile(folder + "/help.html");
        EXPECT_NE(page.find("<h2>Using brokvine</h2>"), std::string::npos);
        for (const char* picture : {"main-window.png", "log-window.png", "report.png"}) {
            EXPECT_NE(page.find(std::string("src=\"") + picture + "\""), std::string::npos) << picture;
            EXPECT_TRUE(FileExists(folder + "/" + picture)) << picture;
        }
    }));

    std::vector<std::pair<std::string, TPair>> saved;
    ASSERT_TRUE(Step("close", [&] {
        CloseProgram();
        saved = LastStatusLines(dataDir_ + "/data/Chrome.dat");
        ASSERT_EQ(saved.size(), bookmarks.size());
        std::map<std::string, TPair> byUrl(saved.begin(), saved.end());
        for (const auto& [url, pair] : site_->Specials()) {
            const TPair expected = url == site_->Url("/forbidden.html") ? TPair{"", "excluded"} : pair;
            EXPECT_EQ(byUrl[url], expected) << url;
        }
        int ok = 0;
        for (const auto& [url, pair] : saved) ok += pair == TPair{"", "OK"};
        EXPECT_EQ(ok, 2000 - 9);
        const std::string ini = ReadFile(dataDir_ + "/brokvine.ini");
        EXPECT_NE(ini.find("[Window]"), std::string::npos) << ini;
    }));

    ASSERT_TRUE(Step("start_again", [&] {
        StartProgram();
        const TScreenWindow w = MainWindow();
        EXPECT_EQ(w.x, firstPlace.x);
        EXPECT_EQ(w.y, firstPlace.y);
        EXPECT_EQ(w.width, firstPlace.width);
        EXPECT_EQ(w.height, firstPlace.height);
        ChooseSource(2);
        ASSERT_TRUE(
            e2e::WaitUntil([&] { return MainWindow().title == kTitle + kFileTitleGap + bookmarksFile + "]"; }, 10000));
        // The restored results go back out unchanged when nothing was
        // checked (in the file's order now, not in the sorted one).
        CloseProgram();
        auto restored = LastStatusLines(dataDir_ + "/data/Chrome.dat");
        std::sort(restored.begin(), restored.end());
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(restored, saved);
    }));

    // A Firefox profile whose browser runs: its bookmarks live only in the
    // write-ahead log that the running browser holds open.
    const std::string profile = root_ + "/home/.mozilla/firefox/e2e.default";
    QDir().mkpath(QString::fromStdString(profile));
    std::ofstream(root_ + "/home/.mozilla/firefox/profiles.ini")
        << "[Profile0]\nName=default\nIsRelative=1\nPath=e2e.default\nDefault=1\n";
    const std::vector<std::pair<std::string, TPair>> firefoxRows = {
        {site_->Url("/ok/firefox.html"), {"", "OK"}},
        {site_->Url("/missing.html"), {"404", "file not found"}},
        {site_->Url("/lost-page.html"), {"", "file not found (document title)"}},
    };
    bvtest::PlacesRows rows;
    rows.Roots();
    rows.Folder(10, "3", "Reading");
    long long id = 100;
    for (const auto& [url, pair] : firefoxRows)
        rows.Bookmark(id, "10", id + 1000, url, "Firefox " + std::to_string(id)), ++id;
    std::ofstream(root_ + "/firefox-rows.sql") << rows.Sql();

    ASSERT_TRUE(Step("firefox_source", [&] {
        walWriter_ = std::make_unique<e2e::ChildProgram>();
        ASSERT_TRUE(walWriter_->Start(BV_FIREFOX_WAL_WRITER, {profile + "/places.sqlite", root_ + "/firefox-rows.sql"},
                                      Environment(), root_ + "/logs/walwriter.log", true));
        ASSERT_TRUE(e2e::WaitUntil(
            [&] { return ReadFile(root_ + "/logs/walwriter.log").find("ready") != std::string::npos; }, 10000));
        StartProgram();
        ChooseSource(6);
        ASSERT_TRUE(
            e2e::WaitUntil([&] { return MainWindow().title.find("places.sqlite]") != std::string::npos; }, 10000))
            << MainWindow().title;
        x_.Key(XK_F9);
        std::vector<std::string> firefoxPaths;
        for (const auto& row : firefoxRows) firefoxPaths.push_back(Path(row.first));
        ASSERT_TRUE(WaitForCheckEnd(firefoxPaths, 60000));
        CloseProgram();
        const auto lines = LastStatusLines(dataDir_ + "/data/Firefox3.dat");
        EXPECT_EQ(std::set(lines.begin(), lines.end()), std::set(firefoxRows.begin(), firefoxRows.end()));
        walWriter_->CloseInput();
        EXPECT_TRUE(walWriter_->WaitForExit(10000));
    }));

    std::vector<std::string> netscapeUrls;
    const std::string netscapeFile = root_ + "/files/saved bookmarks.html";
    std::ofstream(netscapeFile) << e2e::NetscapeBookmarkFile(*site_, netscapeUrls);
    ASSERT_TRUE(Step("netscape_command_line", [&] {
        const int missingBefore = site_->BrowserRequests("/missing.html");
        StartProgram({"File=" + netscapeFile, "/check", "/exit"});
        EXPECT_TRUE(
            e2e::WaitUntil([&] { return MainWindow().title == kTitle + kFileTitleGap + netscapeFile + "]"; }, 10000))
            << MainWindow().title;
        const auto box = x_.WaitForWindow(
            [&](const TScreenWindow& w) { return w.pid == program_->Pid() && w.title == "QV-Brokvine"; }, 60000);
        ASSERT_TRUE(box) << "no exit box";
        Shot(std::to_string(stepNumber_ + 1) + "_exit_box");
        for (const std::string& url : netscapeUrls) {
            if (url.rfind("http", 0) == 0) {
                EXPECT_GE(server_.RequestCount(Path(url)), 1) << url;
            }
        }
        EXPECT_EQ(site_->BrowserRequests("/missing.html"), missingBefore + 1);
        // "OK" has the focus; "Exit" is the next button.
        x_.Key(XK_Tab);
        x_.Key(XK_space);
        ASSERT_TRUE(program_->WaitForExit(20000)) << "Exit did not close the program";
        EXPECT_EQ(program_->ExitCode(), 0);
    }));

    ASSERT_TRUE(Step("website_crawl", [&] {
        StartProgram();
        ChooseSource(1);
        ASSERT_TRUE(WaitForDialog()) << "no web-site dialog";
        EXPECT_EQ(dialog_.title, "Check Website");
        x_.Key(XK_a, ControlMask);
        x_.Type(site_->CrawlRoot());
        x_.Key(XK_Return);
        ASSERT_TRUE(WaitForNoDialog());
        const std::vector<std::string> pages = {"/crawl/index.html", "/crawl/a.html",  "/crawl/b.html",
                                                "/crawl/a1.html",    "/crawl/b1.html", "/lost-page.html"};
        ASSERT_TRUE(WaitForCheckEnd(pages, 60000));
        // Depth 2: the links of the pages one level down are checked, the
        // pages two levels down are not parsed.
        EXPECT_EQ(server_.RequestCount("/crawl/a2.html"), 0);
        EXPECT_EQ(MainWindow().title, kTitle + kFileTitleGap + site_->CrawlRoot() + "]");
        ASSERT_TRUE(AskForReport([&] {
            return NewestReport().find("/report/") != std::string::npos &&
                   ReadFile(NewestReport()).find("Root URL:") != std::string::npos;
        }));
        const std::string report = ReadFile(NewestReport());
        EXPECT_EQ(ReportSection(report, "URLs with error codes:"),
                  std::vector<std::string>{site_->Url("/missing.html")});
        EXPECT_EQ(ReportSection(report, "URLs with warnings:"),
                  std::vector<std::string>{site_->Url("/lost-page.html")});
        EXPECT_NE(report.find("Linked from page: <a href=\"" + site_->Url("/crawl/b.html")), std::string::npos);
        EXPECT_NE(report.find("Linked from page: <a href=\"" + site_->CrawlRoot()), std::string::npos);
        CloseProgram();
    }));
}

}  // namespace
