/*
 * Turns the rows of the results grid into one HTML page, saves it and opens it.
 * BuildBrokenLinkReport gets the page from PageText, which puts StyleBlock and BodyText into the
 * document frame. BodyText runs AppendSection three times, and each run walks the whole grid again
 * and keeps the rows that BelongsTo assigns to its section. The helpers append to one string
 * handed down by reference, so the order of the calls is the order of the markup.
 */
#include "app/broken_link_report.h"

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/source_names.h"
#include "foundation/file_io.h"
#include "foundation/html_entities.h"
#include "foundation/shell_open.h"
#include "foundation/string_routines.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The class names have to match those that BodyText, AppendSection and AppendItem write into the
// markup; "clicked" is the one the script sets and removes.
constexpr std::string_view kStyleRules[] = {
    "body,td,li {font-family: Verdana,Arial;  font-size: 10pt;  line-height: 1.25;}",
    ".largest {font-size: 20pt;  font-weight: bold;}",
    ".larger {font-size: 12pt; font-weight: bold;}",
    ".smaller {font-size: 8pt;color: #303030;}",
    "li {font-size: 9pt;}",
    "a:link, a:visited, a:active {color: #0044c0;text-decoration: underline;}",
    "a:hover {color: #ff0000;text-decoration: underline;}",
    "a.clicked {background-color: #d0e0ff;color: #0044c0;}",
};

// Marks the link that was clicked last.
constexpr std::string_view kScriptLines[] = {
    R"(document.addEventListener("DOMContentLoaded", function () {)",
    R"(    document.querySelectorAll(".link").forEach(link => {)",
    R"(        link.addEventListener("click", function () {)",
    R"(            document.querySelectorAll(".link").forEach(l => l.classList.remove("clicked"));)",
    R"(            this.classList.add("clicked");)",
    R"(        });)",
    R"(    });)",
    R"(});)",
};

// The style constants begin with a blank because they are appended straight after an unfinished
// tag such as "<td"; the caller adds the closing ">".
constexpr std::string_view kTableStyle =
    R"( style="width: 100%;max-width: 900px;border-collapse: collapse;word-wrap: break-word;table-layout: fixed;")";
constexpr std::string_view kCellStyle = R"( style="padding: 8px;word-break: break-word;overflow-wrap: break-word;")";
constexpr std::string_view kBorderedCellStyle =
    R"( style="border: 1px solid #d0d0d0;padding: 8px;word-break: break-word;overflow-wrap: break-word;")";

enum class TSection { Errors, Warnings, Redirections };

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Puts a bookmark into at most one section. An excluded status keeps it out of all three, and a
// status code makes it an error whatever its text says. Without a code it needs a text that is
// neither empty, "not checked" nor "OK".
bool BelongsTo(TSection section, const TBookmark& b) {
    if (IsExcludedStatus(b.StatusText)) return false;
    if (section == TSection::Errors) return !b.StatusCode.empty();
    if (!b.StatusCode.empty() || IsNotCheckedStatus(b.StatusText) || !IsNotOkStatus(b.StatusText)) return false;
    // The comparison serves both remaining sections: a redirect status fits only Redirections, and
    // a different one only Warnings. With no code, "redirected" therefore gives true for
    // Redirections and false for Warnings.
    return IsRedirectStatus(b.StatusText) == (section == TSection::Redirections);
}

// A link that opens in a new window and takes part in the last-clicked mark.
void AppendLink(std::string& out, std::string_view url) {
    out += R"(<a href=")";
    // The URL is written twice with different escaping. In the attribute a double quote must not
    // end the href, while "?x=1&y=2" has to stay as it is; the visible text gets full entity
    // encoding.
    out += HtmlEscape(url);
    out += R"(" target="_blank" class="link">)";
    out += EncodeHtmlEntities(url);
    out += "</a>";
}

void AppendItem(std::string& out, TSection section, const TBookmark& b, bool website) {
    out += "<li>";
    AppendLink(out, b.Url());
    out += "<br>";
    if (section == TSection::Errors) {
        out += R"(<span class="smaller">Error code: )";
        out += EncodeHtmlEntities(b.StatusCode);
        out += "</span><br>";
    }
    out += R"(<span class="smaller">Status: )";
    out += EncodeHtmlEntities(b.StatusText);
    out += "</span><br>";
    // A redirection whose target is not known is still listed, just without this line.
    if (section == TSection::Redirections && !b.UrlAfterCheck.empty()) {
        out += R"(<span class="smaller">Redirected to: )";
        out += EncodeHtmlEntities(b.UrlAfterCheck);
        out += "</span><br>";
    }
    if (website) {
        out += R"(<span class="smaller">Linked from page: )";
        AppendLink(out, b.LinkedFromPage);
        out += "</span><br>";
    }
    out += "<br></li>";
}

void AppendSection(std::string& out, TSection section, std::string_view heading, bool website) {
    out += R"(<span class="larger">)";
    // The heading goes in unescaped, so pass only fixed text from the code here.
    out += heading;
    out += "</span><br>";
    out += "<ul>";
    bool listed = false;
    // From the last row to the first: the newest crawled links come first.
    const IResultGrid* grid = Engine().Ui.Grid;
    // With no grid the loop starts at -1 and does not run, so the section shows "none" just as it
    // does when no row fits.
    for (int i = grid != nullptr ? grid->GetCount() - 1 : -1; i >= 0; --i) {
        const TBookmark* b = BookmarkOfRow(grid->GetItem(i));
        if (b == nullptr || !BelongsTo(section, *b)) continue;
        AppendItem(out, section, *b, website);
        listed = true;
    }
    if (!listed) out += "none";
    out += "</ul><br>";
}

std::string StyleBlock() {
    std::string out = "<style>";
    out += kCrLf;
    for (std::string_view rule : kStyleRules) {
        out += rule;
        out += kCrLf;
    }
    out += "</style>";
    out += kCrLf;
    return out;
}

std::string BodyText() {
    const TEngineState& e = Engine();
    const bool website = e.CurrentSource == kSourceWebsite;
    std::string out = "<center><br><br>";

    out += "<table cellspacing=0 cellpadding=0 border=0";
    out += kTableStyle;
    out += "><tr><td";
    out += kCellStyle;
    out += ">";
    out += R"(<span class="largest">Broken link report</span><br><br><br>)";
    out += R"(<span class="larger">Created with QV-Brokvine 7.1</span><br>)";
    out += "</td><td width=150>";
    out += "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
    out += R"(</td><td valign="top">)";
    out += "</td></tr></table>";
    out += "<br>";

    out += "<table border=0 cellpadding=0 cellspacing=0";
    out += kTableStyle;
    out += "><tr><td";
    out += kBorderedCellStyle;
    out += ">";
    if (website) {
        out += R"(Root URL: <a href=")";
        // This link is written without AppendLink and so lacks the class "link": the script leaves
        // it out of the last-clicked mark.
        out += HtmlEscape(e.CrawlRootUrl);
        out += R"(" target="_blank">)";
        out += EncodeHtmlEntities(e.CrawlRootUrl);
        out += "</a>";
        out += "<br>";
    } else {
        out += "<b>Source: ";
        out += EncodeHtmlEntities(e.CurrentSource);
        out += "</b><br>";
        out += R"(<span style="font-size: 9pt;color: #808080;">)";
        out += EncodeHtmlEntities(e.CheckFile.FileName);
        out += "</span><br>";
    }
    out += "<br><br>";

    AppendSection(out, TSection::Errors, "URLs with error codes:", website);
    AppendSection(out, TSection::Warnings, "URLs with warnings:", website);
    AppendSection(out, TSection::Redirections, "URLs with redirections:", website);

    out += "</td></tr></table><br><br></center>";
    out += kCrLf;
    // The handlers are attached on DOMContentLoaded, when the whole page has been parsed and the
    // links of all sections can be found.
    out += "<script>";
    out += kCrLf;
    for (std::string_view line : kScriptLines) {
        out += line;
        out += kCrLf;
    }
    out += "</script>";
    out += kCrLf;
    return out;
}

std::string PageText() {
    std::string out = "<!DOCTYPE HTML>";
    // Text that HtmlEscape passes through keeps its bytes, so URLs have to be UTF-8 to match the
    // charset declared here.
    out += R"(<html><head><META http-equiv="Content-Type" content="text/html; charset=UTF-8">)";
    out += R"(<meta name="viewport" content="width=device-width, initial-scale=1.0">)";
    out += StyleBlock();
    out += "</head><body>";
    out += BodyText();
    out += "</body></html>";
    return out;
}

}  // namespace

// Works byte by byte. That does not disturb UTF-8, because the bytes of a multi-byte character are
// all 128 or above and match none of the cases. The single quote stays too, so the result belongs
// in double-quoted attributes, as it is used here.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

bool IsExcludedStatus(std::string_view statusText) { return Contains(statusText, "excluded"); }

bool IsNotCheckedStatus(std::string_view statusText) {
    return statusText.empty() || Contains(statusText, "not checked");
}

// The comparison is exact: "ok" or "OK, cached" counts as not OK and can put a row among the
// warnings.
bool IsNotOkStatus(std::string_view statusText) { return !statusText.empty() && statusText != "OK"; }

bool IsRedirectStatus(std::string_view statusText) {
    return Contains(statusText, "redirected") || Contains(statusText, "HTML-Redirection");
}

void BuildBrokenLinkReport() {
    const TEngineUi& ui = Engine().Ui;
    // The busy cursor covers only the building of the page and is taken back before a message box
    // can appear.
    ui.SetBusyCursor(1);
    const std::string page = PageText();
    ui.SetBusyCursor(0);

    // The time stamp gives each report its own file, so earlier reports stay in the folder.
    const std::string fileName = Engine().ReportDir + "/bv" + UniqueTimestamp("") + ".htm";
    if (!SaveTextFile(fileName, page, false)) {
        ui.ShowInfoMessage(TranslateText("The report could not be written:") + std::string(kCrLf) + fileName);
        return;
    }
    // Without a browser to show it the report is still there: the user can
    // open it by hand.
    if (!OpenDocument(fileName))
        ui.ShowInfoMessage(TranslateText("The report could not be opened in a browser. It was saved as:") +
                           std::string(kCrLf) + fileName);
}
