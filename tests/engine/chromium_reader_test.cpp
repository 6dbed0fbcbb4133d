/*
 * Loads bookmark files through LoadBookmarks and compares the result in two places: the bookmark
 * list and the cells of the bound grid. Many tests go through LoadText, which writes a text to a
 * temporary file, points the setting at it and loads it, and then through Rows, which joins list
 * and grid into comparable rows. FixtureRows holds what the sample file must give, while
 * FixtureRoots and Writer write the same bookmarks again in other key orders and layouts. Hooks
 * set in SetUp record messages, cursor changes and file dialogs, so errors and prompts can be
 * checked without a user. Later tests cover how a file is found when the setting names none.
 */
#include "engine/sources/chromium_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDir>
#include <QString>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/last_status.h"
#include "engine/sources/source_names.h"
#include "engine_test_env.h"
#include "support/main_window_grid.h"
#include "support/places_fixture.h"

namespace {

// What one bookmark shows: the bookmark's own texts and its grid cells.
struct Row {
    // folder joins the path from the root down with TABs, colAbsolutePath shows the same path
    // joined with backslashes, and colFolder shows its last part only. For the bookmark Deep that
    // is Bookmarks bar, A and B with TABs between them, then "Bookmarks bar\A\B", then "B".
    std::string name, url, folder, colName, colAbsolutePath, colFolder;
    bool operator==(const Row&) const = default;
};

// gtest prints a failed comparison through this operator; without it a mismatch would show as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.name << " | " << r.url << " | " << r.folder << " | " << r.colName << " | "
              << r.colAbsolutePath << " | " << r.colFolder << "}";
}

// BV_TEST_SOURCE_DIR must be set before the run: getenv gives null for a missing variable, and a
// std::string must not be built from null.
std::string FixtureText() {
    return bvtest::ReadFileBytes(std::string(std::getenv("BV_TEST_SOURCE_DIR")) +
                                 "/engine/data/chromium_bookmarks.json");
}

// The rows of the fixture, in file order.
const std::vector<Row>& FixtureRows() {
    // Built on the first call and shared afterwards. The texts are decoded, so the folder that the
    // file writes as Ends with two backslashes has one here, and its shown path ends in that
    // backslash. Mobile bookmarks is absent because a folder without bookmarks gives no row.
    static const std::vector<Row> rows = {
        {"Bar link", "https://bar.example/", "Bookmarks bar", "Bar link", "Bookmarks bar", "Bookmarks bar"},
        {R"(Say "hi")", R"(https://a.example/?q="x")", "Bookmarks bar\tA", R"(Say "hi")", R"(Bookmarks bar\A)", "A"},
        {"Deep", "https://b.example/deep", "Bookmarks bar\tA\tB", "Deep", R"(Bookmarks bar\A\B)", "B"},
        {"url", "https://c.example/", "Bookmarks bar\tA\tB\tC", "url", R"(Bookmarks bar\A\B\C)", "C"},
        {R"(Back\)", "https://backslash.example/", "Bookmarks bar\tEnds\\", R"(Back\)", R"(Bookmarks bar\Ends\)",
         R"(Ends\)"},
        {"type", "https://type.example/", "Bookmarks bar\tEnds\\", "type", R"(Bookmarks bar\Ends\)", R"(Ends\)"},
        {"Caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC", "https://unicode.example/caf\xC3\xA9", "Bookmarks bar",
         "Caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC", "Bookmarks bar", "Bookmarks bar"},
        {"Local file", "file:///home/user/doc.html", "Bookmarks bar", "Local file", "Bookmarks bar", "Bookmarks bar"},
        {"Bookmarklet", "javascript:alert(1)", "Bookmarks bar", "Bookmarklet", "Bookmarks bar", "Bookmarks bar"},
        {"Other link", "https://other.example/", "Other bookmarks", "Other link", "Other bookmarks", "Other bookmarks"},
        {"In D", "https://d.example/", "Other bookmarks\tD", "In D", R"(Other bookmarks\D)", "D"},
    };
    return rows;
}

// The fixture's tree, for writing the same bookmarks in other shapes.
struct Node {
    // Decides which other fields Writer uses: a folder is written with its children and without
    // url, a bookmark with its url and without children.
    bool folder = false;
    std::string name;  // as written in the file
    std::string url;
    std::string date;
    std::string meta;  // the meta_info object's members, or ""
    std::vector<Node> children;
};

// The texts reach the file unchanged, so callers pass them already escaped for JSON.
Node Url(std::string name, std::string url, std::string date, std::string meta = {}) {
    return {false, std::move(name), std::move(url), std::move(date), std::move(meta), {}};
}
Node Folder(std::string name, std::vector<Node> children, std::string meta = {}) {
    return {true, std::move(name), {}, "13300000000000099", std::move(meta), std::move(children)};
}

// Must describe the same tree as FixtureRows in the same order, since a load of one is compared
// with the other. Names and URLs stand here as written in JSON, there as decoded. Some meta texts
// carry decoy members: a reader that looked into nested objects could show "meta name" for Bar
// link or "not the folder" for A.
std::vector<Node> FixtureRoots() {
    return {
        Folder("Bookmarks bar",
               {Url("Bar link", "https://bar.example/", "13300000000000001",
                    R"("last_visited_desktop": "1", "name": "meta name", "url": "https://meta.example/")"),
                Folder("A",
                       {Url(R"(Say \"hi\")", R"(https://a.example/?q=\"x\")", "13300000000000002"),
                        Folder("B", {Url("Deep", "https://b.example/deep", "13300000000000003",
                                         R"("power_bookmark_meta": "")"),
                                     Folder("C", {Url("url", "https://c.example/", "13300000000000004")})})},
                       R"("name": "not the folder")"),
                Folder(R"(Ends\\)", {Url(R"(Back\\)", "https://backslash.example/", "13300000000000005"),
                                     Url("type", "https://type.example/", "13300000000000006")}),
                Url(R"(Caf\u00E9 \u2014 \u65E5\u672C)", R"(https://unicode.example/caf\u00E9)", "13300000000000007"),
                Url("Local file", "file:///home/user/doc.html", "13300000000000008"),
                Url("Bookmarklet", "javascript:alert(1)", "13300000000000009")}),
        Folder("Other bookmarks", {Url("Other link", "https://other.example/", "13300000000000011"),
                                   Folder("D", {Url("In D", "https://d.example/", "13300000000000012")})}),
        Folder("Mobile bookmarks", {}),
    };
}

// How a writer orders and decorates the keys.
struct Shape {
    // Printed when a shape fails. The tests fill this struct by position, so the order of the
    // fields matters: a label followed by false, true turns on typeFirstUrlLast alone.
    const char* label;
    // When false, a folder's children come before its name, so a reader meets the bookmarks before
    // the name of the folder that holds them.
    bool nameBeforeChildren = false;
    bool typeFirstUrlLast = false;
    bool checksumLast = false;
    bool unknownKeys = false;
    bool oneLine = false;
};

class Writer {
public:
    explicit Writer(const Shape& shape) : shape_(shape) {}

    // Works from the inside out: each root becomes a member keyed by its position, these are
    // joined into the "roots" object, and that goes between checksum and version. rootNames has
    // three entries, so a caller may pass at most three roots.
    std::string Document(const std::vector<Node>& roots) {
        const char* rootNames[] = {"bookmark_bar", "other", "synced"};
        std::vector<std::string> rootMembers;
        for (std::size_t i = 0; i < roots.size(); ++i) rootMembers.push_back(Key(rootNames[i]) + Object(roots[i]));
        std::vector<std::string> members = {Key("checksum") + "\"0f3c\"", Key("roots") + Join(rootMembers),
                                            Key("version") + "1"};
        // The braces copy the three strings before the assignment replaces the vector, so members
        // can be read and written in one statement. The order becomes roots, version, checksum.
        if (shape_.checksumLast) members = {members[1], members[2], members[0]};
        return Join(members);
    }

private:
    std::string Key(const char* key) const { return std::string("\"") + key + "\":" + (shape_.oneLine ? "" : " "); }
    // Adds the quotes but escapes nothing: a bare quote inside s would end the string early.
    static std::string Str(const std::string& s) { return "\"" + s + "\""; }
    // An empty list still gives a valid object, just the two braces with or without line breaks
    // between them.
    std::string Join(const std::vector<std::string>& members) const {
        const char* sep = shape_.oneLine ? "," : ",\n ";
        std::string out = shape_.oneLine ? "{" : "{\n ";
        for (std::size_t i = 0; i < members.size(); ++i) out += (i ? sep : "") + members[i];
        return out + (shape_.oneLine ? "}" : "\n}");
    }
    // Keys no reader knows, with nested objects and arrays that hold the
    // reader's own key names.
    std::vector<std::string> Unknown() const {
        // Object places these three by index, so their number and order matter. The first looks
        // like a bookmark and a folder at once; a reader that took it as real would show "decoy"
        // somewhere in the rows.
        return {Key("zz_extra") + R"({"name": "decoy", "url": "https://decoy.example/", "children": [1, 2]})",
                Key("tags") + R"(["name", "url", {"name": "x"}])", Key("count") + "12"};
    }

    // Recursive: a folder's text contains the finished texts of its children, in the order of the
    // children vector, which is the order FixtureRows expects.
    std::string Object(const Node& n) const {
        std::vector<std::string> m;
        const std::string meta = n.meta.empty() ? "" : Key("meta_info") + "{" + n.meta + "}";
        if (n.folder) {
            std::vector<std::string> kids;
            for (const Node& k : n.children) kids.push_back(Object(k));
            // The array is spaced alike in every shape, and a folder without children gives "[ ]".
            // Line breaks inside come only from the children's own objects.
            std::string children = Key("children") + "[";
            for (std::size_t i = 0; i < kids.size(); ++i) children += (i ? ", " : " ") + kids[i];
            children += " ]";
            if (shape_.nameBeforeChildren) {
                m = {Key("name") + Str(n.name), Key("type") + "\"folder\"", Key("id") + "\"1\"", children,
                     Key("date_added") + Str(n.date)};
            } else {
                m = {children, Key("date_added") + Str(n.date), Key("id") + "\"1\"", Key("name") + Str(n.name),
                     Key("type") + "\"folder\""};
            }
            // Index 2 puts the informational object between type and id in one order, and between
            // date_added and id in the other. In the second case its decoy name comes after the
            // children but before the folder's own name, where a search for the next "name" would
            // meet it first.
            if (!meta.empty()) m.insert(m.begin() + 2, meta);
        } else if (shape_.typeFirstUrlLast) {
            m = {Key("type") + "\"url\"", Key("name") + Str(n.name), Key("date_added") + Str(n.date),
                 Key("url") + Str(n.url)};
            // Right after type, so decoy members come before the bookmark's real name and url.
            if (!meta.empty()) m.insert(m.begin() + 1, meta);
        } else {
            m = {Key("date_added") + Str(n.date), Key("guid") + "\"g\"",   Key("id") + "\"2\"",
                 Key("name") + Str(n.name),       Key("type") + "\"url\"", Key("url") + Str(n.url)};
            // After date_added, guid and id, again ahead of the real name and url.
            if (!meta.empty()) m.insert(m.begin() + 3, meta);
        }
        if (shape_.unknownKeys) {
            const std::vector<std::string> extra = Unknown();
            // The first extra key opens the object. That shifts the object's own members by one,
            // so index 2 in the next step lies just behind the first of them, and the third extra
            // key closes the object. The shortest object has four members of its own, so these
            // positions exist.
            m.insert(m.begin(), extra[0]);
            m.insert(m.begin() + 2, extra[1]);
            m.push_back(extra[2]);
        }
        return Join(m);
    }

    Shape shape_;
};

class ChromiumReader : public ::testing::Test {
protected:
    // Runs after env_ has reset the engine state, so the source and hooks set here hold for the
    // whole test. The hooks capture this and are called during LoadBookmarks.
    void SetUp() override {
        grid_.Bind(Engine().Ui);
        Engine().CurrentSource = std::string(kSourceChrome);
        Engine().Ui.ShowInfoMessageHook = [this](std::string_view text) { messages_.emplace_back(text); };
        Engine().Ui.SetBusyCursorHook = [this](int mode) { cursor_.push_back(mode); };
        // dialogAnswer_ is read at the time of the call, so a test can change the answer between
        // loads. Folder and filter are recorded as one text with a bar between them.
        Engine().Ui.OpenFileDialogHook = [this](std::string_view folder, std::string_view filter) {
            dialogs_.push_back(std::string(folder) + "|" + std::string(filter));
            return dialogAnswer_;
        };
    }
    // gtest calls this before it destroys the fixture, so the grid is emptied while the engine
    // state is still in place.
    void TearDown() override { grid_.Clear(); }

    // Loads the text as the Chrome source's file.
    void LoadText(const std::string& text) {
        // Each call overwrites the same file and sets the same setting, which lets tests load in a
        // loop. messages_ is not emptied here: a loop that expects a message per load clears it
        // itself.
        const std::string file = env_.Dir().File("Bookmarks");
        bvtest::WriteFileBytes(file, text);
        Engine().BookmarkChrome = file;
        LoadBookmarks();
    }

    // Pairs bookmark i with grid row i, so it also checks that list and grid keep the same order.
    // The bookmark count drives the loop; tests that expect no rows look at grid_.GetCount() as
    // well.
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        const TGridColumns& c = grid_.Columns;
        for (int i = 0; i < BookmarkList()->Count(); ++i) {
            const TBookmark* b = BookmarkList()->Item(i);
            const TNextGridItem* r = grid_.Row(i);
            rows.push_back({b->Name, b->Url(), b->Folder, r->GetCellText(c.colName), r->GetCellText(c.colAbsolutePath),
                            r->GetCellText(c.colFolder)});
        }
        return rows;
    }

    // Lies below the folder that EngineTestEnv exports as XDG_CONFIG_HOME, so the search for a
    // profile stays inside the temporary folder.
    std::string ProfileDir() const { return env_.Config() + "/google-chrome/Default"; }

    // Declared first, so it is built before the other members and destroyed after them: the engine
    // state is reset once before the grid exists and once when it is gone.
    bvtest::EngineTestEnv env_;
    bvtest::MainWindowGrid grid_;
    std::vector<std::string> messages_;
    // The modes in the order they were set; 1 and then 0 means switched on and off again.
    std::vector<int> cursor_;
    std::vector<std::string> dialogs_;
    std::string dialogAnswer_;
};

TEST_F(ChromiumReader, BrowserFileGivesEveryBookmarkWithItsFolder) {
    LoadText(FixtureText());
    EXPECT_EQ(Rows(), FixtureRows());
    EXPECT_TRUE(messages_.empty());
    // Found behind the nested informational object too.
    EXPECT_EQ(BookmarkList()->Item(0)->DateAdded, "13300000000000001");
    // Rows leaves the URL cell out, so one URL with escaped quotes is compared here on its own.
    EXPECT_EQ(grid_.Row(1)->GetCellText(grid_.Columns.colUrl), R"(https://a.example/?q="x")");
}

TEST_F(ChromiumReader, KeyOrderAndLayoutDoNotMatter) {
    // The first shape has all flags off, the middle ones change one or two things, and the last
    // turns everything on, to catch effects that appear only in combination.
    const Shape shapes[] = {
        {"browser order"},
        {"name before children", true},
        {"type first, url last", false, true},
        {"checksum last, unknown keys", false, false, true, true},
        {"everything on one line", true, true, true, true, true},
    };
    for (const Shape& shape : shapes) {
        LoadText(Writer(shape).Document(FixtureRoots()));
        EXPECT_EQ(Rows(), FixtureRows()) << shape.label;
    }
}

TEST_F(ChromiumReader, EscapesDecodeOnceToTheBrowsersText) {
    struct Case {
        std::string written;  // in a name, a URL and a folder name of the file
        std::string text;     // as the browser holds it
        // Differs from text in the last case only: TAB separates the parts of a folder path, so a
        // TAB inside a name becomes a blank there, and so does a line feed.
        std::string segment;  // the folder name in the folder path
    };
    // A surrogate pair makes one character: d83d and de00 combine to U+1F600, four bytes in UTF-8.
    // Half a pair, an unknown escape and a cut-off one stay as written. The dash and the b after
    // it are separate literals because b is a hex digit and would otherwise be read as part of
    // \x94.
    const Case cases[] = {
        {R"(\u0041)", "A", "A"},
        {R"(a \u0026 b)", "a & b", "a & b"},
        {R"(\u003C\u003e)", "<>", "<>"},
        {R"(caf\u00e9)", "caf\xC3\xA9", "caf\xC3\xA9"},
        {R"(a\u2014b)",
         "a\xE2\x80\x94"
         "b",
         "a\xE2\x80\x94"
         "b"},
        {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {R"(\ud83d!)", R"(\ud83d!)", R"(\ud83d!)"},
        {R"(\x41)", "A", "A"},
        {R"(a\/b)", "a/b", "a/b"},
        {R"(\"q\")", R"("q")", R"("q")"},
        {R"(\u0022q\u0022)", R"("q")", R"("q")"},
        {R"(x\\)", R"(x\)", R"(x\)"},
        {R"(\x5C)", R"(\)", R"(\)"},
        {R"(\u005c\u005C)", R"(\\)", R"(\\)"},
        // What an escape gives is never decoded again.
        {R"(\\u0041)", R"(\u0041)", R"(\u0041)"},
        {R"(\\x41)", R"(\x41)", R"(\x41)"},
        {R"(\\\")", R"(\")", R"(\")"},
        {R"(\u005c\u0022)", R"(\")", R"(\")"},
        {R"(\q\u12)", R"(\q\u12)", R"(\q\u12)"},
        {R"(\u0001\b\f\u001F)", "\x01\b\f\x1F", "\x01\b\f\x1F"},
        {R"(a\tb\nc)", "a\tb\nc", "a b c"},
    };
    for (const Case& k : cases) {
        // The written form goes into a bookmark's name, the end of its URL and a folder's name.
        // The folder's children come before its name, so the bookmark "after" shows whether the
        // decoded name still reaches a path whose bookmarks were met earlier.
        LoadText(R"({"roots": {"bookmark_bar": {"children": [ {"name": ")" + k.written +
                 R"(", "type": "url", "url": "https://x.example/?q=)" + k.written +
                 R"("}, {"children": [ {"name": "after", "type": "url", "url": "https://after.example/"} ],)"
                 R"( "name": ")" +
                 k.written + R"(", "type": "folder"} ], "name": "Bar", "type": "folder"}}})");
        // messages_ is never cleared in this loop, so the first case that reports an error ends
        // the test.
        ASSERT_TRUE(messages_.empty()) << k.written;
        const std::string url = "https://x.example/?q=" + k.text;
        // For the case x with two backslashes the segment is x with one: the folder is Bar, a TAB
        // and that segment, and the shown path is "Bar\x\".
        EXPECT_EQ(Rows(), (std::vector<Row>{{k.text, url, "Bar", k.text, "Bar", "Bar"},
                                            {"after", "https://after.example/", "Bar\t" + k.segment, "after",
                                             "Bar\\" + k.segment, k.segment}}))
            << k.written;
        EXPECT_EQ(grid_.Row(0)->GetCellText(grid_.Columns.colUrl), url) << k.written;
    }
}

// Escapes that decode to fewer bytes than they are written with, in names,
// URLs and the names of folders nested in each other, and then much text
// after them: every row comes out whole.
TEST_F(ChromiumReader, EscapesThroughoutALongFileKeepEveryRow) {
    struct Case {
        std::string written;
        std::string text;  // as the browser holds it
    };
    const std::vector<Case> cases = {
        {R"(\u0041)", "A"},
        {R"(\ud83d\ude00 two \uD83D\uDE00)", "\xF0\x9F\x98\x80 two \xF0\x9F\x98\x80"},
        {R"(\x41\x42)", "AB"},
        {R"(a\/b\/c)", "a/b/c"},
        {R"(\u0022q\u0022)", R"("q")"},
        {R"(\"q\")", R"("q")"},
        {R"(x\\)", R"(x\)"},
        {R"(caf\u00e9 \u2014 \u65E5)", "caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5"},
        {R"(\u005c\u005C\\)", R"(\\\)"},
        {"", ""},
        {"plain", "plain"},
    };
    // Folder k holds bookmark k and then folder k + 1; the other root holds
    // many plain bookmarks after all of them.
    std::string nested;
    // Runs from the last case to the first, because folder k needs the finished text of folder k +
    // 1. The test k-- > 0 stops after k = 0 without an unsigned counter wrapping below zero.
    for (std::size_t k = cases.size(); k-- > 0;) {
        const std::string bookmark = R"({"name": ")" + cases[k].written +
                                     R"(", "type": "url", "url": "https://x.example/)" + std::to_string(k) +
                                     "?q=" + cases[k].written + R"("})";
        // nested is empty only for the innermost folder, which therefore gets no comma and no
        // subfolder.
        nested = R"({"children": [ )" + bookmark + (nested.empty() ? "" : ", " + nested) + R"( ], "name": "F)" +
                 cases[k].written + R"(", "type": "folder"})";
    }
    // Plain text behind the shortened part: if decoding lost or left over bytes, these rows would
    // come out shifted or damaged.
    const int tail = 300;
    std::string others;
    for (int i = 0; i < tail; ++i)
        others += (i ? ", " : "") + std::string(R"({"name": "tail )") + std::to_string(i) +
                  R"(", "type": "url", "url": "https://tail.example/)" + std::to_string(i) + R"("})";
    LoadText(R"({"roots": {"bookmark_bar": {"children": [ )" + nested +
             R"( ], "name": "Bar", "type": "folder"}, "other": {"children": [ )" + others +
             R"( ], "name": "Other", "type": "folder"}}})");
    ASSERT_TRUE(messages_.empty());

    std::vector<Row> expected;
    std::string folder = "Bar";
    std::string shown = "Bar";
    // Each bookmark stands before the subfolder in its parent's children, so the rows come in
    // rising k while both paths grow by one part per step. For k = 0 the path is Bar and FA, for
    // the empty case the added part is just F.
    for (std::size_t k = 0; k < cases.size(); ++k) {
        folder += "\tF" + cases[k].text;
        shown += "\\F" + cases[k].text;
        const std::string& text = cases[k].text;
        expected.push_back(
            {text, "https://x.example/" + std::to_string(k) + "?q=" + text, folder, text, shown, "F" + text});
    }
    for (int i = 0; i < tail; ++i) {
        const std::string name = "tail " + std::to_string(i);
        expected.push_back({name, "https://tail.example/" + std::to_string(i), "Other", name, "Other", "Other"});
    }
    EXPECT_EQ(Rows(), expected);
}

TEST_F(ChromiumReader, DecodingTouchesOnlyStrings) {
    TCheckFile file;
    // Escapes outside quotes stay, and so does the incomplete one in the string that never closes.
    // The doubled backslash in "e\\" also stays doubled at this step, although names read through
    // LoadBookmarks come out with a single one.
    file.Text = R"({ \u0041 "k\u0041": "e\\", "\u0041\x42" } \x41 "\x4)";
    file.DecodeJsonEscapes();
    EXPECT_EQ(file.Text, R"({ \u0041 "kA": "e\\", "AB" } \x41 "\x4)");

    // An invalid pair gives byte 0; a decoded TAB stays in the text.
    file.Text = R"("\xZZ\t")";
    file.DecodeJsonEscapes();
    // The length is given because the text contains a zero byte; built from the literal alone, the
    // string would end after the first quote.
    EXPECT_EQ(file.Text, std::string("\"\0\t\"", 4));
}

TEST_F(ChromiumReader, KeysAreFoundInAnyCaseAndOtherValuesReadEmpty) {
    // The root key "x" is none of the browser's own, yet its bookmarks are read. The object of
    // type folder has a url but gives no row, so the type decides and not the presence of a URL.
    LoadText(R"({"roots": {"x": {"children": [)"
             R"({"Name": "upper", "TYPE": "URL", "URL": "https://upper.example/"},)"
             R"({"name": 12, "type": "url", "url": "https://number.example/", "date_added": 133},)"
             R"({"name": "folder thing", "type": "folder", "url": "https://not-a-bookmark.example/"})"
             R"(], "name": "Tab\tName"}}})");
    // "URL" as a type value counts like "url". The number 12 is not a string, so the name reads
    // empty while the row itself stays, and the same goes for the date below.
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {"upper", "https://upper.example/", "Tab Name", "upper", "Tab Name", "Tab Name"},
                          {"", "https://number.example/", "Tab Name", "", "Tab Name", "Tab Name"},
                      }));
    EXPECT_EQ(BookmarkList()->Item(1)->DateAdded, "");
}

TEST_F(ChromiumReader, ADamagedFileIsNamedAndGivesNoRows) {
    Engine().DataDir = env_.AppDataFolder();
    // Asked for only after DataDir is set, and its folder is made next, so that the status file
    // can be written there.
    const std::string statusFile = LastStatusFileName(kSourceChrome);
    QDir().mkpath(QString::fromStdString(env_.AppDataFolder() + "/data"));
    const std::string stored = "https://bar.example/\t404\tfile not found\r\nhttps://d.example/\t\tOK\r\n";
    bvtest::WriteFileBytes(statusFile, stored);
    const std::string places = env_.Dir().File("places.sqlite");
    bvtest::PlacesRows rows;
    rows.Roots().Bookmark(10, "3", 10, "https://bar.example/", "Bar link");
    // CreatePlacesDb returns an empty text on success and otherwise something to print, hence the
    // comparison with "".
    ASSERT_EQ(bvtest::CreatePlacesDb(places, rows.Sql()), "");

    const std::string closers(32768, '}');
    // Covers wrong content, cut-off files and brackets that do not pair. The array is valid JSON,
    // but only an object is accepted at the top. In the last case the first closing brace fits the
    // outermost opening one, though thousands of arrays are still open between them.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"blanks only", " \r\n\t "},
        {"not JSON", "not json at all"},
        {"a page", "<html><body>{\"name\": \"x\"}</body></html>"},
        {"an array", R"([{"name": "n", "type": "url", "url": "https://a.example/"}])"},
        {"cut short", FixtureText().substr(0, 4000)},
        {"cut inside a string", FixtureText().substr(0, FixtureText().find("Other link") + 3)},
        {"a closer too many", FixtureText() + "}"},
        {"an SQLite database", bvtest::ReadFileBytes(places)},
        {"64 KB of closers after arrays", "{}" + std::string(32768, '[') + closers},
        {"64 KB of closers after objects", std::string(32768, '{') + std::string(32768, ']')},
        {"64 KB of closers, the first closing all", "{" + std::string(32768, '[') + closers},
    };
    for (const auto& [label, text] : cases) {
        messages_.clear();
        // Read before the load and saved after it, as in a real session: a file that fails to load
        // must leave the stored statuses byte for byte as they were.
        LoadLastStatus(kSourceChrome);
        LoadText(text);
        EXPECT_EQ(messages_,
                  (std::vector<std::string>{"The bookmark file could not be read:\r\n" + Engine().BookmarkChrome}))
            << label;
        EXPECT_EQ(grid_.GetCount(), 0) << label;
        EXPECT_EQ(BookmarkList()->Count(), 0) << label;
        SaveLastStatus(kSourceChrome);  // as a switch of the source or the exit does
        EXPECT_EQ(bvtest::ReadFileBytes(statusFile), stored) << label;
    }
    // A damaged file is reported and not replaced: the user is not asked for another one.
    EXPECT_TRUE(dialogs_.empty());
}

TEST_F(ChromiumReader, AWholeFileWithoutBookmarksIsSilent) {
    // The counterpart to the damaged files: these are complete objects with nothing to show, so an
    // empty result must not be taken for an error. The check of messages_ after the loop covers
    // all five.
    for (const char* text :
         {"{}", " \r\n{ }\r\n", R"({"roots": {}, "version": 1})",
          R"({"roots": {"bookmark_bar": {"children": [ ], "name": "Bookmarks bar", "type": "folder"}}})",
          R"({"a": [{"name": "not a url", "type": "folder"}]})"}) {
        LoadText(text);
        EXPECT_EQ(grid_.GetCount(), 0) << text;
        EXPECT_EQ(BookmarkList()->Count(), 0) << text;
    }
    EXPECT_TRUE(messages_.empty());
}

// A closer that matches no open bracket costs no walk over the open ones:
// a quadratic scan needs minutes for these and meets the test's time limit.
TEST_F(ChromiumReader, MegabytesOfStrayClosersAreRejectedAtOnce) {
    // 1 << 20 is 1,048,576, so each text has about a million open brackets and as many closers.
    // Walking over the open ones for each closer would take some 10 to the 12th steps.
    const std::size_t half = 1 << 20;
    for (const std::string& text :
         {"{}" + std::string(half, '[') + std::string(half, '}'), std::string(half, '{') + std::string(half, ']')}) {
        messages_.clear();
        LoadText(text);
        EXPECT_EQ(messages_.size(), 1u);
        EXPECT_EQ(grid_.GetCount(), 0);
    }
}

TEST_F(ChromiumReader, ASettingNamingADeletedFileIsFoundAgain) {
    QDir().mkpath(QString::fromStdString(ProfileDir()));
    // A decoy beside the real file: if the search took it, the load would give no rows and the
    // setting would end in .bak.
    bvtest::WriteFileBytes(ProfileDir() + "/Bookmarks.bak", "{}");
    bvtest::WriteFileBytes(ProfileDir() + "/Bookmarks", FixtureText());
    Engine().BookmarkChrome = env_.Dir().File("deleted/Bookmarks");
    LoadBookmarks();
    EXPECT_EQ(Engine().BookmarkChrome, ProfileDir() + "/Bookmarks");
    EXPECT_EQ(Engine().CheckFile.FileName, ProfileDir() + "/Bookmarks");
    EXPECT_EQ(Rows(), FixtureRows());
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ChromiumReader, WithoutAFileTheDialogAsksAndItsAnswerIsStored) {
    const std::string chosen = env_.Dir().File("chosen.json");
    bvtest::WriteFileBytes(chosen, FixtureText());
    struct Case {
        bool profile;
        std::string answer;
    };
    // First the profile folder exists without a bookmark file, and the dialog opens there; then it
    // is gone, and the dialog opens in the configuration folder. The round with an answer comes
    // last, so the earlier ones can expect an empty grid.
    for (const Case& k : {Case{true, ""}, Case{false, ""}, Case{false, chosen}}) {
        if (k.profile)
            QDir().mkpath(QString::fromStdString(ProfileDir()));
        else
            QDir(QString::fromStdString(ProfileDir())).removeRecursively();
        dialogs_.clear();
        messages_.clear();
        dialogAnswer_ = k.answer;
        // Cleared in each round, so that the load has to search and then ask.
        Engine().BookmarkChrome = "";
        LoadBookmarks();
        const std::string folder = k.profile ? ProfileDir() : env_.Config();
        EXPECT_EQ(dialogs_, (std::vector<std::string>{folder + "|Bookmarks (*.*)|*.*"}));
        EXPECT_EQ(Engine().BookmarkChrome, k.answer);
        if (k.answer.empty()) {
            EXPECT_EQ(messages_, (std::vector<std::string>{"Error open file"}));
            EXPECT_EQ(grid_.GetCount(), 0);
        } else {
            EXPECT_TRUE(messages_.empty());
            EXPECT_EQ(Rows(), FixtureRows());
        }
    }
}

TEST_F(ChromiumReader, EachBrowserHasItsSettingAndProfile) {
    struct Case {
        std::string_view source;
        std::string profile;
        // A pointer to member, so one loop can check a different setting for each browser.
        std::string TEngineValues::*setting;
    };
    const Case cases[] = {
        {kSourceChrome, "google-chrome/Default", &TEngineValues::BookmarkChrome},
        {kSourceEdge, "microsoft-edge/Default", &TEngineValues::BookmarkEdge},
        {kSourceBrave, "BraveSoftware/Brave-Browser/Default", &TEngineValues::BookmarkBrave},
        {kSourceVivaldi, "vivaldi/Default", &TEngineValues::BookmarkVivaldi},
    };
    for (const Case& k : cases) {
        // One level below the profile folder, so the file is found only if the search also goes
        // into subfolders.
        const std::string folder = env_.Config() + "/" + k.profile + "/sub";
        QDir().mkpath(QString::fromStdString(folder));
        // The URL carries the browser's own profile path. Files from earlier rounds stay in place,
        // so reading the wrong browser's file would show in the URL. The name ends in an escaped
        // quote directly before the closing one.
        bvtest::WriteFileBytes(folder + "/Bookmarks", R"({"c": [{"name": "n\"", "type": "url", "url": "https://)" +
                                                          k.profile + R"("}], "name": "F"})");
        Engine().CurrentSource = std::string(k.source);
        LoadBookmarks();
        EXPECT_EQ(Engine().*(k.setting), folder + "/Bookmarks") << k.source;
        ASSERT_EQ(grid_.GetCount(), 1) << k.source;
        EXPECT_EQ(BookmarkList()->Item(0)->Url(), "https://" + k.profile) << k.source;
        EXPECT_EQ(grid_.Row(0)->GetCellText(grid_.Columns.colName), "n\"") << k.source;
    }
    EXPECT_TRUE(dialogs_.empty());
}

TEST_F(ChromiumReader, AThrowingDialogLeavesTheBracketAndCursorClosed) {
    // No setting and no profile exist here, so the load gets as far as the dialog, and the
    // exception must pass through LoadBookmarks to the caller.
    Engine().Ui.OpenFileDialogHook = [](std::string_view, std::string_view) -> std::string {
        throw std::runtime_error("dialog failed");
    };
    EXPECT_THROW(LoadBookmarks(), std::runtime_error);
    // Zero means that each begun grid update was also ended; otherwise the count would stay raised
    // after the exception.
    EXPECT_EQ(grid_.UpdateCount(), 0);
    EXPECT_EQ(cursor_, (std::vector<int>{1, 0}));
}

TEST(FindUnescapedQuote, OnlyAnOddRunOfBackslashesEscapes) {
    struct Case {
        const char* text;
        std::size_t pos;
    };
    // Positions count from 1, and 0 means no unescaped quote. In the sixth text the quote at 4
    // follows three backslashes and is escaped, so the result is the one at 6; in the last, four
    // backslashes form two pairs and the quote at 5 counts.
    for (const Case& k : {Case{"", 0}, Case{"\"", 1}, Case{R"(ab")", 3}, Case{R"(\")", 0}, Case{R"(\\")", 3},
                          Case{R"(\\\"x")", 6}, Case{R"(\\\\")", 5}})
        EXPECT_EQ(FindUnescapedQuote(k.text), k.pos) << k.text;
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGridTests(argc, argv); }
