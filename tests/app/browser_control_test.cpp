// Opening URLs in the source's browser (a stand-in program on a private
// PATH), the key-string language and the Firefox search text.

#include "app/browser_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QUrl>

#include <string>
#include <vector>

#include "browser_test_support.h"
#include "controls/task_dialog.h"
#include "engine/engine_state.h"
#include "engine/sources/browser_locations.h"
#include "foundation/file_queries.h"
#include "foundation/shell_open.h"
#include "platform/answer_hook.h"

namespace {

using bvtest::RecordedArgv;

// ---- Key strings ----

std::vector<TKeyEvent> Press(int key) { return {{key, true}, {key, false}}; }
// Single events for keys that stay down across others; a key pressed and released at once comes
// from Press.
TKeyEvent Down(int key) { return {key, true}; }
TKeyEvent Up(int key) { return {key, false}; }

// Puts the parts one after another, so an expected sequence reads as keys held, keys typed, keys
// released.
std::vector<TKeyEvent> Join(std::initializer_list<std::vector<TKeyEvent>> parts) {
    std::vector<TKeyEvent> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Letters become the codes of their capitals. A held key outside brackets lasts for one key: "%fx"
// is Alt down, F, Alt up, X. Brackets keep it down until they close, so "(^ab)" types both A and B
// under Ctrl. A lone "^" is still released at the end, whereas "(^a" leaves Ctrl down.
TEST(KeyStrings, ParseIntoKeyEvents) {
    constexpr int kShift = 16, kCtrl = 17, kAlt = 18;
    const struct {
        const char* keys;
        std::vector<TKeyEvent> events;
    } cases[] = {
        {"(^l)", Join({{Down(kCtrl)}, Press('L'), {Up(kCtrl)}})},
        {"(^+o)", Join({{Down(kCtrl), Down(kShift)}, Press('O'), {Up(kShift), Up(kCtrl)}})},
        {"~", Press(13)},
        {"ab", Join({Press('A'), Press('B')})},
        // Held keys go after the first key outside a group.
        {"%fx", Join({{Down(kAlt)}, Press('F'), {Up(kAlt)}, Press('X')})},
        // Released Shift, Ctrl, Alt, whatever order they were pressed in.
        {"%^+(q)", Join({{Down(kAlt), Down(kCtrl), Down(kShift)}, Press('Q'), {Up(kShift), Up(kCtrl), Up(kAlt)}})},
        {"(^ab)", Join({{Down(kCtrl)}, Press('A'), Press('B'), {Up(kCtrl)}})},
        // A group left open keeps its keys down.
        {"(^a", Join({{Down(kCtrl)}, Press('A')})},
        {"^", {Down(kCtrl), Up(kCtrl)}},
        {"\xc3\xa9", {}},  // é: beyond ASCII, skipped
        {"{a}", Join({Press('A'), Press('}')})},
        {"1.", Join({Press('1'), Press('.')})},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyStringEvents(c.keys), c.events) << c.keys;
}

// The result tells whether the string gave something to send, not whether keys were typed: false
// for the empty string, true for "(^l)" although nothing is typed.
TEST(KeyStrings, EmptyStringSendsNothing) {
    EXPECT_FALSE(SendKeys("", true));
    // Without a display nothing is typed, but the string was understood.
    EXPECT_TRUE(SendKeys("(^l)", false));
}

// ---- Firefox search text ----

TEST(FirefoxSearch, KeepsWordsOfUrlCharacters) {
    // Each word takes 61 characters with its space, so the loop stops at five of them, 305
    // characters. Three words end at 182 and a fourth would end at 243, beyond the limit of 200,
    // so three remain.
    const std::string words = std::string(60, 'w') + " ";
    std::string longWords;
    while (longWords.size() < 300) longWords += words;
    // With no space to cut at, the text is cut hard at 200 characters.
    const std::string solid(300, 'x');
    // Escapes are dropped, not decoded: "%41%42c" gives " c", not "ABc". A run of dropped
    // characters leaves one space, also for the two bytes of "é", and spaces at both ends go. The
    // last case has 202 characters, so its second word is left out whole and 199 remain.
    const struct {
        std::string url;
        std::string text;
    } cases[] = {
        {"https://ex.am/a%20b", "https://ex.am/a b"},
        {"https://ex.am/%41%42c", "https://ex.am/ c"},
        {"a%2", "a 2"},  // too short for an escape: the "%" alone goes
        {"a?b=c&d#e_f-g", "a b c d e f g"},
        {"  ?x?  ", "x"},
        {"caf\xc3\xa9/x", "caf /x"},
        {"", ""},
        {longWords, std::string(60, 'w') + " " + std::string(60, 'w') + " " + std::string(60, 'w')},
        {solid, std::string(200, 'x')},
        {std::string(199, 'y') + " zz", std::string(199, 'y')},
    };
    for (const auto& c : cases) {
        const std::string text = FirefoxSearchText(c.url);
        EXPECT_EQ(text, c.text) << c.url;
        EXPECT_LE(text.size(), 200u);
    }
}

// ---- Opening URLs ----

class OpenUrl : public ::testing::Test {
protected:
    // Message boxes are answered with OK and noted in boxes, and addresses for the default handler
    // are noted in opened, so neither waits for a user nor starts a program. Both hooks capture
    // this fixture, which is why TearDown removes them.
    void SetUp() override {
        ResetEngineState();
        SetAnswerHook([this](const TMessageRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
        SetDocumentOpener([this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        });
        // Only the path is set here; the program exists once a test calls WriteArgvRecorder.
        fake = bin.File("google-chrome");
    }
    void TearDown() override {
        SetAnswerHook({});
        SetDocumentOpener({});
        ResetEngineState();
    }

    // A home of its own: programs are also searched below the home folder.
    bvtest::TempDir home;
    // The order of the members matters: each folder is made before the object that points the
    // environment at it and, as members are destroyed in reverse, is removed after that object.
    bvtest::HomeAt homeAt{home.Path()};
    bvtest::TempDir bin;
    bvtest::PathAt path{bin.Path()};
    std::string fake;
    std::vector<std::string> boxes;
    std::vector<std::string> opened;
};

// The configured program was never created. The search finds the recorder on PATH, stores it in
// the setting and starts it with the address as its only argument.
TEST_F(OpenUrl, MissingProgramIsReplacedByTheFoundOne) {
    bvtest::WriteArgvRecorder(fake);
    Engine().CurrentSource = "Google Chrome";
    Engine().exe_browser_Chrome = bin.File("deleted-chrome");
    OpenUrlWithBrowser("https://ex.am/p?a=1");
    EXPECT_EQ(Engine().exe_browser_Chrome, fake);
    EXPECT_EQ(RecordedArgv(fake), (std::vector<std::string>{fake, "https://ex.am/p?a=1"}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(opened.empty());
}

// Chromium stands in for a Chrome that is not installed; Chrome's own
// names, and among Chromium's the earlier, go first.
TEST_F(OpenUrl, ChromeSourceStartsTheFirstProgramOfItsNames) {
    // The order within onPath has no meaning, as all names lie in one folder. The second case
    // shows a Chrome name winning over "chromium", the third "chromium-browser" over
    // "org.chromium.Chromium".
    const struct {
        std::vector<std::string> onPath;
        std::string started;
    } cases[] = {
        {{"chromium"}, "chromium"},
        {{"chromium", "google-chrome-stable"}, "google-chrome-stable"},
        {{"org.chromium.Chromium", "chromium-browser"}, "chromium-browser"},
    };
    for (const auto& c : cases) {
        bvtest::TempDir programs;
        // Hides the fixture's own program folder for this round, so only the names of this case
        // can be found on PATH.
        const bvtest::PathAt onlyThese(programs.Path());
        for (const std::string& name : c.onPath) bvtest::WriteArgvRecorder(programs.File(name));
        Engine().CurrentSource = "Google Chrome";
        // The round before stored a program from a folder that is now gone; an empty setting makes
        // each case search anew.
        Engine().exe_browser_Chrome.clear();
        bvtest::TShownMessage shown;
        {
            // Closes the "not found" message a missed program would show.
            const bvtest::MessageDialogAnswerer answerer(shown);
            OpenUrlWithBrowser("https://ex.am/p");
        }
        EXPECT_EQ(shown.count, 0) << shown.title;
        const std::string started = programs.File(c.started);
        EXPECT_EQ(Engine().exe_browser_Chrome, started) << c.started;
        EXPECT_EQ(RecordedArgv(started), (std::vector<std::string>{started, "https://ex.am/p"})) << c.started;
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(OpenUrl, UrlStaysOneArgumentUnchanged) {
    bvtest::WriteArgvRecorder(fake);
    Engine().CurrentSource = "Google Chrome";
    Engine().exe_browser_Chrome = fake;
    // Spaces, quotes, backslashes and words that look like options would be split or changed by a
    // shell or a joined command line. The record of the previous address is deleted first, so an
    // old one cannot pass for the new.
    for (const std::string url : {"http://h/a b --x", "http://h/a\"b\\", "http://h/\"x y\" -z \\\\\""}) {
        ::unlink((fake + ".args").c_str());
        OpenUrlWithBrowser(url);
        EXPECT_EQ(RecordedArgv(fake), (std::vector<std::string>{fake, url})) << url;
    }
}

TEST_F(OpenUrl, NothingFoundEmptiesTheSettingAndSaysWhere) {
    // The private PATH and home do not hide every place a browser may be found, so the test needs
    // a machine where the search comes back empty.
    if (!ChromeExePath().empty()) GTEST_SKIP() << "Chrome or Chromium is installed here";
    Engine().CurrentSource = "Google Chrome";
    Engine().exe_browser_Chrome = bin.File("deleted-chrome");
    bvtest::TShownMessage shown;
    {
        // Lives only around the call, which shows a message dialog that has to be closed before it
        // can return.
        const bvtest::MessageDialogAnswerer answerer(shown);
        OpenUrlWithBrowser("https://ex.am/");
    }
    // The path of the missing program is not kept, so the setting no longer names a file that does
    // not exist.
    EXPECT_EQ(Engine().exe_browser_Chrome, "");
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.title, "Chrome not found");
    EXPECT_EQ(shown.text, PrepareDialogText("Please select Chrome in:<br><b>Options + Browser EXE + Chrome</b>"));
}

TEST_F(OpenUrl, OptionLikeUrlStartsNothing) {
    bvtest::WriteArgvRecorder(fake);
    Engine().exe_browser_Chrome = fake;
    // The address is refused before the source matters: the browser source, a file source and no
    // source all give the same box. The leading space of " --new-window" does not hide the option.
    for (const char* source : {"Google Chrome", "HTML file", ""}) {
        Engine().CurrentSource = source;
        for (const char* url : {"-x", " --new-window"}) {
            boxes.clear();
            OpenUrlWithBrowser(url);
            EXPECT_EQ(boxes, std::vector<std::string>{"Error in URL"}) << source << " / " << url;
        }
    }
    // Checked once after all six combinations, since a start in any of them would have left a
    // record.
    EXPECT_TRUE(RecordedArgv(fake, 300).empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(OpenUrl, OtherSourcesUseTheDefaultHandler) {
    bvtest::WriteArgvRecorder(fake);
    // A working Chrome is configured on purpose: the source alone decides, so the setting must not
    // draw these addresses to the browser.
    Engine().exe_browser_Chrome = fake;
    for (const char* source : {"HTML file", "Website / Homepage", ""}) {
        Engine().CurrentSource = source;
        opened.clear();
        OpenUrlWithBrowser("https://ex.am/x");
        EXPECT_EQ(opened, std::vector<std::string>{"https://ex.am/x"}) << source;
    }
    EXPECT_TRUE(RecordedArgv(fake, 300).empty());
}

TEST(CurrentBrowser, TitleWordAndProgramOfEachBrowserSource) {
    const struct {
        const char* source;
        const char* title;
        const char* program;
    } cases[] = {
        {"Google Chrome", "Chrome", "google-chrome"}, {"Microsoft Edge", "Edge", "microsoft-edge"},
        {"Brave", "Brave", "brave-browser"},          {"Vivaldi", "Vivaldi", "vivaldi"},
        {"Firefox", "Firefox", "firefox"},            {"HTML file", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        Engine().CurrentSource = c.source;
        // Filled beforehand, so the rows with empty texts prove that the function clears both when
        // the source has no browser and returns false.
        std::string title = "x", program = "y";
        EXPECT_EQ(GetCurrentBrowserExe(title, program), *c.title != 0) << c.source;
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(program, c.program);
    }
    // This test has no fixture to put the engine state back after the loop changed the current
    // source.
    ResetEngineState();
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before the tests run, because some of them show message dialogs, and it lives
    // until they have all ended.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
