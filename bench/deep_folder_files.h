#pragma once
// Bookmark files whose folders nest `levels` deep, each folder name 500
// bytes and one bookmark per level, as a Netscape export and as a Chromium
// "Bookmarks": what the benches of deep folder paths read. Zero levels give
// an empty file of the same kind.

#include <string>

inline std::string DeepFolderName(int level) { return std::to_string(level) + std::string(500, 'n'); }

inline std::string DeepNetscapeFile(int levels) {
    std::string text =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!-- DO NOT EDIT! -->\n<TITLE>Bookmarks</TITLE>\n<DL><p>\n";
    for (int i = 0; i < levels; ++i)
        text += "<DT><H3>" + DeepFolderName(i) + "</H3>\n<DL><p>\n<DT><A HREF=\"https://a.test/" + std::to_string(i) +
                "\">b</A>\n";
    for (int i = 0; i < levels; ++i) text += "</DL><p>\n";
    return text + "</DL><p>\n";
}

inline std::string DeepChromiumFile(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += R"({"type":"folder","name":")" + DeepFolderName(i) +
                R"(","children":[{"type":"url","name":"b","url":"https://a.test/)" + std::to_string(i) + "\"},";
        close += "]}";
    }
    if (levels > 0) open.pop_back();
    return R"({"roots":{"bookmark_bar":{"type":"folder","name":"Bar","children":[)" + open + close + "]}}}";
}
