#include "engine/sources/chromium_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/browser_locations.h"
#include "engine/sources/check_file.h"
#include "engine/sources/folder_path.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/source_names.h"
#include "foundation/file_queries.h"
#include "foundation/string_routines.h"
#include "platform/ascii_case.h"
#include "platform/special_folders.h"

namespace {

struct TChromiumBrowser {
    std::string_view source;
    std::string TEngineValues::*setting;
    std::string (*bookmarksFile)();
    std::string (*profileDir)();
};

constexpr std::array<TChromiumBrowser, 4> kBrowsers = {{
    {kSourceChrome, &TEngineValues::BookmarkChrome, ChromeBookmarksFile, ChromeProfileDir},
    {kSourceEdge, &TEngineValues::BookmarkEdge, EdgeBookmarksFile, EdgeProfileDir},
    {kSourceBrave, &TEngineValues::BookmarkBrave, BraveBookmarksFile, BraveProfileDir},
    {kSourceVivaldi, &TEngineValues::BookmarkVivaldi, VivaldiBookmarksFile, VivaldiProfileDir},
}};

// The keys the reader takes from an object, at the object's own level.
enum TKey : int { kKeyType, kKeyUrl, kKeyName, kKeyDateAdded, kKeyCount };
constexpr std::array<std::string_view, kKeyCount> kKeys = {"type", "url", "name", "date_added"};

int KeyIndex(std::string_view key) {
    for (int k = 0; k < kKeyCount; ++k)
        if (AsciiSameText(key, kKeys[static_cast<std::size_t>(k)])) return k;
    return -1;
}

// Where a string lies in the text. Small, since a large file has an object
// per bookmark (the reader's texts stay below 2 GB).
struct TSpan {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
};

struct TObject {
    // The first value of each key; a value that is no string reads as "".
    std::array<TSpan, kKeyCount> value{};
    std::array<bool, kKeyCount> has{};
};

struct TArray {
    int parent = -1;  // the array around it
    int owner = -1;   // the object that holds it as a value
};

struct TClose {
    int object;
    int folder;  // the array around the object when it closed
};

// Where an object is between its keys and values.
enum class TObjectState { ExpectKey, AfterKey, ExpectValue, AfterValue };

struct TFrame {
    bool isObject;
    int id;      // an array's number; an object's entry in objects, -1 while it has none
    int folder;  // the innermost array at or around this frame
    TObjectState state = TObjectState::ExpectKey;
    int pendingKey = -1;
};

// The open frames, and beside them the positions of the open objects and of
// the open arrays: the innermost frame of a kind is found at once, so that a
// closer never walks over the frames of the other kind.
class TFrameStack {
public:
    bool Empty() const { return frames_.empty(); }
    TFrame& Back() { return frames_.back(); }
    const TFrame& Back() const { return frames_.back(); }

    void Push(const TFrame& frame) {
        OpenOfKind(frame.isObject).push_back(frames_.size());
        frames_.push_back(frame);
    }

    // Removes the innermost frame of the kind with whatever is still open
    // inside it; its id, or nothing when no frame of the kind is open.
    std::optional<int> PopThrough(bool object) {
        const std::vector<std::size_t>& open = OpenOfKind(object);
        if (open.empty()) return std::nullopt;
        const std::size_t at = open.back();
        const int id = frames_[at].id;
        frames_.resize(at);
        DropFrom(objects_, at);
        DropFrom(arrays_, at);
        return id;
    }

private:
    std::vector<std::size_t>& OpenOfKind(bool object) { return object ? objects_ : arrays_; }

    static void DropFrom(std::vector<std::size_t>& open, std::size_t at) {
        while (!open.empty() && open.back() >= at) open.pop_back();
    }

    std::vector<TFrame> frames_;
    std::vector<std::size_t> objects_;
    std::vector<std::size_t> arrays_;
};

// How often the byte occurs in the text.
std::size_t CountOf(std::string_view text, char c) {
    std::size_t count = 0;
    for (std::size_t at = text.find(c); at != std::string_view::npos; at = text.find(c, at + 1)) ++count;
    return count;
}

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWithObject(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsJsonBlank(text[i])) ++i;
    return i < text.size() && text[i] == '{';
}

// One pass over the text that matches brackets with a stack: every object's
// own keys, the owner and parent of every array and the objects in the order
// in which they close.
class TChromiumScan {
public:
    explicit TChromiumScan(std::string_view text) : s_(text) {
        // Room for all at once: a large file's lists are not copied while
        // they grow, and room never used is never touched. An object that
        // gets an entry holds a key and a value or an array ({"a":[]} at the
        // least), so a text of brackets alone asks for no more than it has.
        const std::size_t objectCount = std::min(CountOf(text, '{'), text.size() / 8);
        objects.reserve(objectCount);
        closed.reserve(objectCount);
        arrays.reserve(CountOf(text, '['));
        Run();
    }

    std::string_view Text(TSpan span) const { return s_.substr(span.at, span.size); }

    // Every closer had its opening bracket and nothing is left open at the
    // end (as is not the case in a file cut short).
    bool Balanced() const { return !strayCloser_ && stack_.Empty(); }

    std::vector<TObject> objects;
    std::vector<TArray> arrays;
    std::vector<TClose> closed;

private:
    int InnermostFolder() const { return stack_.Empty() ? -1 : stack_.Back().folder; }

    // A value other than a string starts at the object's level.
    void OnOtherValue() {
        if (stack_.Empty() || !stack_.Back().isObject) return;
        TFrame& f = stack_.Back();
        if (f.state != TObjectState::ExpectValue) return;
        SetValue(f, {});
        f.state = TObjectState::AfterValue;
    }

    // The object's entry in objects, made when it is first needed: an object
    // without the reader's keys and without arrays needs none.
    int ObjectOf(TFrame& f) {
        if (f.id < 0) {
            f.id = static_cast<int>(objects.size());
            objects.emplace_back();
        }
        return f.id;
    }

    void SetValue(TFrame& f, TSpan value) {
        if (f.pendingKey < 0) return;
        TObject& o = objects[static_cast<std::size_t>(ObjectOf(f))];
        const auto k = static_cast<std::size_t>(f.pendingKey);
        if (o.has[k]) return;
        o.has[k] = true;
        o.value[k] = value;
    }

    void OnString(TSpan text) {
        if (stack_.Empty() || !stack_.Back().isObject) return;
        TFrame& f = stack_.Back();
        if (f.state == TObjectState::ExpectValue) {
            SetValue(f, text);
            f.state = TObjectState::AfterValue;
        } else {
            f.pendingKey = KeyIndex(Text(text));
            f.state = TObjectState::AfterKey;
        }
    }

    void OpenObject() {
        OnOtherValue();
        stack_.Push({true, -1, InnermostFolder()});
    }

    void OpenArray() {
        OnOtherValue();
        const int id = static_cast<int>(arrays.size());
        const int owner = !stack_.Empty() && stack_.Back().isObject ? ObjectOf(stack_.Back()) : -1;
        arrays.push_back({InnermostFolder(), owner});
        stack_.Push({false, id, id});
    }

    // Closes the innermost frame of the kind, and whatever is still open
    // inside it; a bracket without its opening one closes nothing.
    void Close(bool object) {
        const std::optional<int> id = stack_.PopThrough(object);
        if (!id) {
            strayCloser_ = true;
            return;
        }
        // An object without any of the reader's keys is no bookmark.
        if (object && *id >= 0) closed.push_back({*id, InnermostFolder()});
    }

    void Run() {
        const std::size_t n = s_.size();
        std::size_t i = 0;
        while (i < n) {
            const char c = s_[i];
            switch (c) {
                case '\\':
                    // Escapes the next byte (an odd run of backslashes escapes
                    // a quote after it).
                    i += 2;
                    continue;
                case '"': {
                    const std::string_view rest = s_.substr(i + 1);
                    const std::size_t q = FindUnescapedQuote(rest);
                    const std::size_t len = q == 0 ? rest.size() : q - 1;
                    OnString({static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(len)});
                    i += len + 2;
                    continue;
                }
                case '{':
                    OpenObject();
                    break;
                case '[':
                    OpenArray();
                    break;
                case '}':
                    Close(true);
                    break;
                case ']':
                    Close(false);
                    break;
                case ':':
                    if (!stack_.Empty() && stack_.Back().isObject && stack_.Back().state == TObjectState::AfterKey)
                        stack_.Back().state = TObjectState::ExpectValue;
                    break;
                case ',':
                    if (!stack_.Empty() && stack_.Back().isObject) {
                        stack_.Back().state = TObjectState::ExpectKey;
                        stack_.Back().pendingKey = -1;
                    }
                    break;
                case ' ':
                case '\t':
                case '\r':
                case '\n':
                    break;
                default:
                    OnOtherValue();
                    break;
            }
            ++i;
        }
    }

    std::string_view s_;
    TFrameStack stack_;
    bool strayCloser_ = false;
};

// The folder paths of the arrays that hold bookmarks, each made once from
// its parent array's path and its owner's name.
class TFolderPaths {
public:
    explicit TFolderPaths(const TChromiumScan& scan) : scan_(scan), entries_(scan.arrays.size()) {}

    const std::string& Of(int array) {
        if (array < 0) return none_.text;
        TEntry& e = entries_[static_cast<std::size_t>(array)];
        if (!e.made) Make(array);
        // Below the folders left out only the asked paths are made: a deep
        // chain of long names would otherwise make a path of the full size
        // for every folder on it.
        if (!e.hasText) {
            e.path = LeftOutFolderPath(KeptText(e.keptOwner), Name(array));
            e.hasText = true;
        }
        return e.path.text;
    }

private:
    struct TEntry {
        bool made = false;
        // The path is made; below the folders left out it is made only
        // when asked for.
        bool hasText = false;
        bool leftOut = false;
        // For a left-out path: the array whose whole path is its outer
        // part (-1: none).
        int keptOwner = -1;
        TFolderPath path;
    };

    // Makes the entries from the array out to the first one made.
    void Make(int array) {
        std::vector<int> chain;
        for (int k = array; k >= 0 && !entries_[static_cast<std::size_t>(k)].made;
             k = scan_.arrays[static_cast<std::size_t>(k)].parent)
            chain.push_back(k);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const int parent = scan_.arrays[static_cast<std::size_t>(*it)].parent;
            TEntry& e = entries_[static_cast<std::size_t>(*it)];
            e.made = true;
            const TEntry* up = parent < 0 ? nullptr : &entries_[static_cast<std::size_t>(parent)];
            if (up != nullptr && up->leftOut) {
                e.leftOut = true;
                e.keptOwner = up->keptOwner;
                continue;
            }
            e.path = ChildFolderPath(up == nullptr ? none_ : up->path, Name(*it));
            e.hasText = true;
            if (e.path.leftOut) {
                e.leftOut = true;
                e.keptOwner = parent;
            }
        }
    }

    std::string_view KeptText(int owner) const {
        return owner < 0 ? std::string_view() : std::string_view(entries_[static_cast<std::size_t>(owner)].path.text);
    }

    std::string Name(int array) const { return UnescapeQuotesAndBackslashes(OwnerName(array)); }

    std::string_view OwnerName(int array) const {
        const int owner = scan_.arrays[static_cast<std::size_t>(array)].owner;
        if (owner < 0) return {};
        return scan_.Text(scan_.objects[static_cast<std::size_t>(owner)].value[kKeyName]);
    }

    const TChromiumScan& scan_;
    std::vector<TEntry> entries_;
    const TFolderPath none_;
};

// A string of the decoded text as the browser holds it
// (UnescapeQuotesAndBackslashes), kept until the next one: most strings hold
// no backslash and are taken as they stand in the text.
class TUnescaped {
public:
    std::string_view Of(std::string_view s) {
        if (s.find('\\') == std::string_view::npos) return s;
        text_ = UnescapeQuotesAndBackslashes(s);
        return text_;
    }

private:
    std::string text_;
};

void ShowErrorOpenFile() { Engine().Ui.ShowInfoMessage(TranslateText("Error open file")); }

void ShowFileNotRead(std::string_view file) {
    Engine().Ui.ShowInfoMessage(TranslateText("The bookmark file could not be read:") + std::string(CRLF) +
                                std::string(file));
}

}  // namespace

std::size_t FindUnescapedQuote(std::string_view s) {
    // Quote by quote: a run of backslashes begins where a backslash pair
    // would, so only the length of the run before a quote tells whether
    // the quote is escaped. Each backslash is looked at once.
    std::size_t from = 0;
    while (true) {
        const std::size_t quote = s.find('"', from);
        if (quote == std::string_view::npos) return 0;
        std::size_t run = 0;
        while (run < quote && s[quote - 1 - run] == '\\') ++run;
        if (run % 2 == 0) return quote + 1;
        from = quote + 1;
    }
}

bool ParseChromiumBookmarks() {
    const std::string& text = Engine().CheckFile.Text;
    // A file of another kind is not scanned at all; nor is a text too large
    // for the scanner's positions (the file reader refuses such files).
    if (!StartsWithObject(text) || text.size() > UINT32_MAX) return false;
    const TChromiumScan scan(text);
    if (!scan.Balanced()) return false;
    TFolderPaths folders(scan);
    TUnescaped url;
    TUnescaped name;
    TUnescaped dateAdded;
    for (const TClose& c : scan.closed) {
        const TObject& o = scan.objects[static_cast<std::size_t>(c.object)];
        if (!AsciiSameText(scan.Text(o.value[kKeyType]), "url")) continue;
        AddBookmark(folders.Of(c.folder), url.Of(scan.Text(o.value[kKeyUrl])), name.Of(scan.Text(o.value[kKeyName])),
                    dateAdded.Of(scan.Text(o.value[kKeyDateAdded])), "", "");
    }
    return true;
}

void ReadChromiumBookmarks(std::string_view source) {
    const TChromiumBrowser* browser = nullptr;
    for (const TChromiumBrowser& b : kBrowsers)
        if (b.source == source) browser = &b;
    if (browser == nullptr) return;

    TEngineState& s = Engine();
    std::string& setting = s.*(browser->setting);
    if (!MyFileExists(setting)) setting = browser->bookmarksFile();
    if (!MyFileExists(setting)) {
        std::string folder = browser->profileDir();
        if (!MyDirectoryExists(folder)) folder = GetAppDataFolder();
        setting = s.Ui.OpenFileDialog(folder, "Bookmarks (*.*)|*.*");
    }
    if (!MyFileExists(setting)) {
        ShowErrorOpenFile();
        return;
    }
    s.CheckFile.FileName = setting;
    if (!s.CheckFile.LoadFromFile(source)) {
        s.CheckFile.FileName.clear();
        ShowErrorOpenFile();
        return;
    }
    if (ParseChromiumBookmarks()) return;
    s.CheckFile.FileName.clear();
    s.CheckFile.Text.clear();
    ShowFileNotRead(setting);
}
