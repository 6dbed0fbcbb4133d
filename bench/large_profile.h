#pragma once
// A large Chromium profile, as the benches that load a large list share it:
// a "Bookmarks" file of 100000 url objects in 1000 folders (folders and
// bookmarks with "meta_info"), and the stored results of the same bookmarks.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

inline std::string UrlOf(int i) {
    const unsigned h = static_cast<unsigned>(i) * 2654435761u;
    return "https://www.site" + std::to_string(h % 9973) + ".example/docs/" + std::to_string(h % 100003) + "/page-" +
           std::to_string(i) + ".html";
}

inline std::string UrlObject(int i) {
    return R"({"date_added": "13300000000)" + std::to_string(100000 + i) + R"(", "guid": "00000000-0000-4000-a000-)" +
           std::to_string(100000000000 + i) + R"(", "id": ")" + std::to_string(i) +
           R"(", "meta_info": {"last_visited_desktop": "13300000000000100"}, "name": "Bookmark \")" +
           std::to_string(i) + R"(\" caf\u00E9", "type": "url", "url": ")" + UrlOf(i) + R"("})";
}

// A folder object around its children text.
inline std::string FolderObject(const std::string& children, int i) {
    return R"({"children": [ )" + children + R"( ], "date_added": "13300000000000001", "id": "f)" + std::to_string(i) +
           R"(", "meta_info": {"name": "not the folder"}, "name": "Folder )" + std::to_string(i) +
           R"(", "type": "folder"})";
}

inline std::string Document(const std::string& barChildren) {
    return R"({"checksum": "0f3c", "roots": {"bookmark_bar": )" + FolderObject(barChildren, -1) +
           R"(, "other": {"children": [], "name": "Other bookmarks", "type": "folder"}}, "version": 1})";
}

// 100000 url objects in 1000 folders of 100.
inline std::string LargeProfile() {
    std::string folders;
    for (int f = 0; f < 1000; ++f) {
        std::string children;
        for (int k = 0; k < 100; ++k) children += (k ? ", " : "") + UrlObject(f * 100 + k);
        folders += (f ? ", " : "") + FolderObject(children, f);
    }
    return Document(folders);
}

// The text of a last-status file for every bookmark of LargeProfile: "<url>
// TAB <code> TAB OK" CR LF, in shuffled order.
inline std::string LargeProfileStatusText() {
    std::vector<std::string> lines;
    for (int i = 0; i < 100000; ++i) lines.push_back(UrlOf(i) + "\t" + std::to_string(200 + i % 300) + "\tOK");
    std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}
