/*
 * Looks for signs of an error page or a redirect in a page's HTML and appends what it finds to a
 * text. AnalyzePageContent squeezes the body once into upper case without blanks, notes where the
 * title tags stand and tests the title patterns at those places. The redirect check works on the
 * original body instead, because a url needs its case and its colons. It takes the refresh target
 * from GetMetaRefreshUrl and compares host and folder with the page's own.
 */
#include "reference_page_analysis.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/http/idn_encoding.h"
#include "engine/sources/program_settings.h"
#include "foundation/file_paths.h"
#include "foundation/html_entities.h"
#include "foundation/markup_cleaning.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/tag_attributes.h"
#include "foundation/url_tools.h"

namespace bvref {
namespace {

// These lists are compared with the output of WorkText, so an entry must be upper case and free of
// blanks and colons, or it can never match. The title "Error: 400" is found through
// "<TITLE>ERROR400".
constexpr std::array<std::string_view, 5> k400Titles = {"<TITLE>400", "<TITLE>ERROR400", "<TITLE>HTTP400",
                                                        "<TITLE>BADREQUEST", "<TITLE>ERRORBADREQUEST"};
constexpr std::array<std::string_view, 4> k401Titles = {"<TITLE>401", "<TITLE>ERROR401", "<TITLE>HTTP401",
                                                        "<TITLE>AUTHENTICATIONFAILURE"};
constexpr std::array<std::string_view, 5> k403Titles = {"<TITLE>403", "<TITLE>ERROR403", "<TITLE>HTTP403",
                                                        "<TITLE>ACCESSFORBIDDEN", "<TITLE>FORBIDDEN"};
// Entries with the opening tag match the start of a title, those with the closing tag its end.
// "Page 404" is thus caught by "404</TITLE>".
constexpr std::array<std::string_view, 32> k404Titles = {
    "<TITLE>404-NOTFOUND",
    "<TITLE>404-NICHTGEFUNDEN",
    "<TITLE>404-FILE",
    "<TITLE>404-DATEI",
    "<TITLE>404NOTFOUND",
    "<TITLE>404NICHTGEFUNDEN",
    "<TITLE>404FILE",
    "<TITLE>404DATEI",
    "<TITLE>404",
    "<TITLE>ERROR404",
    "<TITLE>ERROR-404",
    "<TITLE>FEHLER404",
    "<TITLE>FEHLER-404",
    "<TITLE>HTTP404",
    "<TITLE>HTTP-404",
    "<TITLE>NOTFOUND",
    "<TITLE>FILENOTFOUND",
    "<TITLE>OBJECTNOTFOUND",
    "<TITLE>NICHTGEFUNDEN",
    "<TITLE>DATEINICHTGEFUNDEN",
    "<TITLE>NICHTVORHANDEN",
    "<TITLE>DATEINICHTVORHANDEN",
    "<TITLE>URLCURRENTLYNOTAVAILABLE",
    "<TITLE>URLNOTAVAILABLE",
    "<TITLE>URLCURRENTLYUNAVAILABLE",
    "<TITLE>URLUNAVAILABLE",
    "<TITLE>RESOURCENOTFOUND",
    "404</TITLE>",
    "FILENOTFOUND</TITLE>",
    "DATEINICHTGEFUNDEN</TITLE>",
    "URLNICHTGEFUNDEN</TITLE>",
    "OBJECTNOTFOUND</TITLE>",
};

constexpr std::string_view kTitleOpen = "<TITLE>";
constexpr std::string_view kTitleClose = "</TITLE>";

// Offsets into one particular work text, in ascending order; they mean nothing for another text.
struct TTitleMarks {
    std::vector<std::size_t> opens;
    std::vector<std::size_t> closes;
};

std::vector<std::size_t> Occurrences(std::string_view text, std::string_view what) {
    std::vector<std::size_t> at;
    for (std::size_t i = text.find(what); i != std::string_view::npos; i = text.find(what, i + 1)) at.push_back(i);
    return at;
}

TTitleMarks FindTitleMarks(std::string_view work) {
    return {Occurrences(work, kTitleOpen), Occurrences(work, kTitleClose)};
}

// A pattern can occur only where its title tag does, so testing the noted places gives the same
// answer as a search of the whole text, without repeating that search for every pattern. A pattern
// with neither tag falls back to a plain search.
bool ContainsPattern(std::string_view work, const TTitleMarks& marks, std::string_view p) {
    if (p.starts_with(kTitleOpen)) {
        for (const std::size_t at : marks.opens)
            if (work.substr(at).starts_with(p)) return true;
        return false;
    }
    if (p.ends_with(kTitleClose)) {
        // The length of the part before the closing tag. For "404</TITLE>" it is 3, so with the
        // tag at 14 the comparison starts at 11. The check against it below keeps the unsigned
        // subtraction from wrapping when the tag stands near the start.
        const std::size_t before = p.size() - kTitleClose.size();
        for (const std::size_t at : marks.closes)
            if (at >= before && work.substr(at - before).starts_with(p)) return true;
        return false;
    }
    return work.find(p) != std::string_view::npos;
}

template <std::size_t N>
bool ContainsAny(std::string_view work, const TTitleMarks& marks, const std::array<std::string_view, N>& patterns) {
    for (std::string_view p : patterns)
        if (ContainsPattern(work, marks, p)) return true;
    return false;
}

// The text may already hold findings of the caller; the comma is set only between entries.
void AddFinding(std::string& text, std::string_view finding) {
    if (!text.empty()) text += ", ";
    text += finding;
}

std::string TitleFinding(std::string_view what) {
    return TranslateText(what) + " (" + TranslateText("document title") + ")";
}

// Only the ASCII letters a to z change case, so the bytes of UTF-8 characters pass through as they
// are. "<title>Not Found" becomes "<TITLE>NOTFOUND".
std::string WorkText(std::string_view body) {
    std::string work;
    work.reserve(body.size());
    for (char c : body) {
        if (c == ':' || c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
        work.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return work;
}

// Empty for a path that is empty or ends in a slash, since such a url names no file. A path
// without any slash is the file name itself.
std::string UrlFileNamePart(std::string_view url) {
    const RCrackUrl parts = CrackUrl(url);
    const std::string& path = parts.sPath;
    if (path.empty() || path.back() == '/') return {};
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CutBefore(std::string_view s, char c) {
    const std::size_t p = s.find(c);
    return TrimText(p == std::string_view::npos ? s : s.substr(0, p));
}

}  // namespace

// A body that does not look like HTML leaves the text unchanged. Otherwise the order of the checks
// fixes the order of the findings. The file name comes from the final url, while a redirect is
// judged against the url that was checked.
void AnalyzePageContent(std::string_view body, std::string_view checkUrl, std::string_view finalUrl,
                        std::string& text) {
    const std::string fileName = UrlFileNamePart(finalUrl);

    const bool html =
        (ContainsText(body, "<html") || ContainsText(body, "<body")) && body.find('>') != std::string_view::npos;
    if (!html) return;

    const std::string work = WorkText(body);
    const TTitleMarks marks = FindTitleMarks(work);
    if (DetectHtmlRedirect(body, checkUrl)) AddFinding(text, "HTML-Redirection");
    if (ContainsAny(work, marks, k400Titles)) AddFinding(text, TitleFinding("bad request"));
    if (ContainsAny(work, marks, k401Titles)) AddFinding(text, TitleFinding("authentication failure"));
    if (ContainsAny(work, marks, k403Titles)) AddFinding(text, TitleFinding("access forbidden"));
    // The dot is part of the test: "404.html" counts, a file called plain "404" does not.
    if (fileName.find("404.") != std::string::npos)
        AddFinding(text, TranslateText("file not found") + " (" + TranslateText("file name") + " / " + fileName + ")");
    if (ContainsAny(work, marks, k404Titles)) AddFinding(text, TitleFinding("file not found"));
}

bool DetectHtmlRedirect(std::string_view body, std::string_view pageUrl) {
    std::string withoutNoFrames;
    std::string_view html = body;
    const int open = PosText("<noframes>", body);
    const int close = PosText("</noframes>", body);
    // Positions count from 1, and 0 means not found. The cut starts at the opening tag and stops
    // before the closing one, so a refresh meant for browsers without frames is not taken for a
    // redirect.
    if (open > 0 && close > open) {
        withoutNoFrames = std::string(body.substr(0, static_cast<std::size_t>(open - 1))) +
                          std::string(body.substr(static_cast<std::size_t>(close - 1)));
        html = withoutNoFrames;
    }

    std::int32_t delay = 0;
    std::string target = GetMetaRefreshUrl(html, pageUrl, delay);
    if (target.empty()) return false;

    const RCrackUrl page = CrackUrl(pageUrl);
    if (target.find("://") == std::string::npos) {
        const std::string origin = page.sScheme + "://" + page.sHostPort + "/";
        if (target.front() == '/')
            target = origin + RemoveLeadingSlashes(target);
        else
            target = origin + page.sPath + target;
    }
    // Another host or port is a redirect at once. On the same one only a different folder counts,
    // so a page that refreshes itself is no finding.
    if (AsciiLowerCase(CrackUrl(target).sHostPort) != AsciiLowerCase(page.sHostPort)) return true;
    return AsciiLowerCase(ExtractUrlDir(pageUrl)) != AsciiLowerCase(ExtractUrlDir(target));
}

std::string GetMetaRefreshUrl(std::string_view html, std::string_view pageUrl, std::int32_t& delay) {
    delay = 0;
    // Scripts and styles go first, so that a META tag inside script text is not taken for a real
    // one.
    const std::string page = RemoveScriptsAndStyles(html, false);
    const std::string base = ApplyBaseHref(page);

    std::string_view rest = page;
    int tagStart = 0;
    int tagEnd = 0;
    std::string equiv = FindTagAttribute(rest, "<META", "HTTP-EQUIV", tagStart, tagEnd);
    while (tagStart > 0 && tagEnd >= tagStart) {
        if (AsciiLowerCase(equiv) == "refresh") {
            const std::string_view tag =
                rest.substr(static_cast<std::size_t>(tagStart - 1), static_cast<std::size_t>(tagEnd - tagStart + 1));
            const std::string content = GetTagAttribute(tag, "CONTENT");
            // Upper-casing ASCII letters keeps the length, so the position found in the copy also
            // holds for the original, whose case the url needs.
            const std::size_t p = AsciiUpperCase(content).find("URL=");
            if (!content.empty() && p != std::string::npos) {
                const std::string_view before = std::string_view(content).substr(0, p);
                // For "5; URL=/new" the part before the url gives a delay of 5. Without digits the
                // delay is 0; digits that cannot be converted give the largest value.
                delay = KeepDigits(before).empty() ? 0 : DigitsToIntDef(before, INT32_MAX);
                std::string text = content.substr(p + 4);
                if (!text.empty()) {
                    // The cuts come before the decoding, so an escaped angle bracket within the
                    // url survives while stray markup after it is dropped.
                    text = DecodeAttributeValue(CutBefore(CutBefore(text, '>'), '<'));
                    return IdnEncodeUrl(RemoveUrlAnchor(ResolveLinkUrl(base, pageUrl, text)));
                }
            }
        }
        // tagEnd counts from 1 and so equals the number of characters up to the end of the tag.
        // Dropping them moves the search on, and the next positions are relative to the shortened
        // rest.
        rest.remove_prefix(std::min(rest.size(), static_cast<std::size_t>(tagEnd)));
        equiv = FindTagAttribute(rest, "<META", "HTTP-EQUIV", tagStart, tagEnd);
    }
    return {};
}

// The views point into the constant arrays above and stay valid after the vector is gone.
std::vector<std::string_view> TitlePatterns() {
    std::vector<std::string_view> all;
    all.insert(all.end(), k400Titles.begin(), k400Titles.end());
    all.insert(all.end(), k401Titles.begin(), k401Titles.end());
    all.insert(all.end(), k403Titles.begin(), k403Titles.end());
    all.insert(all.end(), k404Titles.begin(), k404Titles.end());
    return all;
}

}  // namespace bvref
