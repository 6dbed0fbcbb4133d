#pragma once
// The names of the bookmark sources: display strings that are also the keys
// everywhere, compared exactly and never translated.

#include <string_view>

inline constexpr std::string_view kSourceChrome = "Google Chrome";
inline constexpr std::string_view kSourceEdge = "Microsoft Edge";
inline constexpr std::string_view kSourceBrave = "Brave";
inline constexpr std::string_view kSourceVivaldi = "Vivaldi";
inline constexpr std::string_view kSourceFirefox = "Firefox";
inline constexpr std::string_view kSourceTextFile = "Text file";
inline constexpr std::string_view kSourceCsvFile = "CSV file";
inline constexpr std::string_view kSourceTabFile = "Tab-delimited file";
inline constexpr std::string_view kSourceHtmlFile = "HTML file";
inline constexpr std::string_view kSourceWebsite = "Website / Homepage";

// The four browsers whose bookmarks are Chromium JSON files.
bool IsChromiumSourceName(std::string_view source);
// The five browsers: the four Chromium ones and Firefox.
bool IsBrowserSourceName(std::string_view source);
// IsBrowserSourceName of the current source.
bool IsBrowserSource();
