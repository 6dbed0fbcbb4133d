#include "engine/sources/chromium_reader.h"

#include <array>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/browser_locations.h"
#include "engine/sources/folder_path.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/source_names.h"
#include "foundation/file_queries.h"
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

struct TObject {
    // The first value of each key; a value that is no string reads as "".
    std::array<std::string_view, kKeyCount> value{};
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
    int id;
    int folder;  // the innermost array at or around this frame
    TObjectState state = TObjectState::ExpectKey;
    int pendingKey = -1;
};

// One pass over the text that matches brackets with a stack: every object's
// own keys, the owner and parent of every array and the objects in the order
// in which they close.
class TChromiumScan {
public:
    explicit TChromiumScan(std::string_view text) : s_(text) { Run(); }

    std::vector<TObject> objects;
    std::vector<TArray> arrays;
    std::vector<TClose> closed;

private:
    int InnermostFolder() const { return stack_.empty() ? -1 : stack_.back().folder; }

    // A value other than a string starts at the object's level.
    void OnOtherValue() {
        if (stack_.empty() || !stack_.back().isObject) return;
        TFrame& f = stack_.back();
        if (f.state != TObjectState::ExpectValue) return;
        SetValue(f, {});
        f.state = TObjectState::AfterValue;
    }

    void SetValue(const TFrame& f, std::string_view value) {
        if (f.pendingKey < 0) return;
        TObject& o = objects[static_cast<std::size_t>(f.id)];
        const auto k = static_cast<std::size_t>(f.pendingKey);
        if (o.has[k]) return;
        o.has[k] = true;
        o.value[k] = value;
    }

    void OnString(std::string_view text) {
        if (stack_.empty() || !stack_.back().isObject) return;
        TFrame& f = stack_.back();
        if (f.state == TObjectState::ExpectValue) {
            SetValue(f, text);
            f.state = TObjectState::AfterValue;
        } else {
            f.pendingKey = KeyIndex(text);
            f.state = TObjectState::AfterKey;
        }
    }

    void OpenObject() {
        OnOtherValue();
        const int id = static_cast<int>(objects.size());
        objects.emplace_back();
        stack_.push_back({true, id, InnermostFolder()});
    }

    void OpenArray() {
        OnOtherValue();
        const int id = static_cast<int>(arrays.size());
        const int owner = !stack_.empty() && stack_.back().isObject ? stack_.back().id : -1;
        arrays.push_back({InnermostFolder(), owner});
        stack_.push_back({false, id, id});
    }

    // Closes the innermost frame of the kind, and whatever is still open
    // inside it; a bracket without its opening one does nothing.
    void Close(bool object) {
        std::size_t k = stack_.size();
        while (k > 0 && stack_[k - 1].isObject != object) --k;
        if (k == 0) return;
        const int id = stack_[k - 1].id;
        stack_.resize(k - 1);
        if (object) closed.push_back({id, InnermostFolder()});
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
                    OnString(rest.substr(0, len));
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
                    if (!stack_.empty() && stack_.back().isObject && stack_.back().state == TObjectState::AfterKey)
                        stack_.back().state = TObjectState::ExpectValue;
                    break;
                case ',':
                    if (!stack_.empty() && stack_.back().isObject) {
                        stack_.back().state = TObjectState::ExpectKey;
                        stack_.back().pendingKey = -1;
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
    std::vector<TFrame> stack_;
};

// The folder paths of the arrays that hold bookmarks, each made once from
// its parent array's path and its owner's name.
class TFolderPaths {
public:
    explicit TFolderPaths(const TChromiumScan& scan)
        : scan_(scan), paths_(scan.arrays.size()), made_(scan.arrays.size(), false) {}

    const std::string& Of(int array) {
        if (array < 0) return none_.text;
        // The arrays from this one out to the first whose path is made.
        std::vector<int> chain;
        for (int k = array; k >= 0 && !made_[static_cast<std::size_t>(k)];
             k = scan_.arrays[static_cast<std::size_t>(k)].parent)
            chain.push_back(k);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const auto a = static_cast<std::size_t>(*it);
            const int parent = scan_.arrays[a].parent;
            paths_[a] = ChildFolderPath(parent < 0 ? none_ : paths_[static_cast<std::size_t>(parent)], OwnerName(*it));
            made_[a] = true;
        }
        return paths_[static_cast<std::size_t>(array)].text;
    }

private:
    std::string_view OwnerName(int array) const {
        const int owner = scan_.arrays[static_cast<std::size_t>(array)].owner;
        if (owner < 0) return {};
        const TObject& o = scan_.objects[static_cast<std::size_t>(owner)];
        return o.value[kKeyName];
    }

    const TChromiumScan& scan_;
    std::vector<TFolderPath> paths_;
    std::vector<bool> made_;
    const TFolderPath none_;
};

void ShowErrorOpenFile() { Engine().Ui.ShowInfoMessage(TranslateText("Error open file")); }

}  // namespace

std::size_t FindUnescapedQuote(std::string_view s) {
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            return i + 1;
        }
    }
    return 0;
}

void ParseChromiumBookmarks() {
    const std::string& text = Engine().CheckFile.Text;
    const TChromiumScan scan(text);
    TFolderPaths folders(scan);
    for (const TClose& c : scan.closed) {
        const TObject& o = scan.objects[static_cast<std::size_t>(c.object)];
        if (!AsciiSameText(o.value[kKeyType], "url")) continue;
        AddBookmark(folders.Of(c.folder), o.value[kKeyUrl], o.value[kKeyName], o.value[kKeyDateAdded], "", "");
    }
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
    ParseChromiumBookmarks();
}
