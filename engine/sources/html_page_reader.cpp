#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/file_readers.h"
#include "foundation/html_entities.h"
#include "foundation/html_parser_core.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/tag_attributes.h"
#include "foundation/url_coding.h"
#include "foundation/url_parts.h"
#include "foundation/url_resolve.h"
#include "platform/ascii_case.h"

namespace {

bool IsLocalFileLink(std::string_view url) {
    return IsFileUrl(url) || IsDrivePath(url) || IsUncPath(url) || IsPosixPath(url);
}

// A local file is one file whatever its anchor or query asks of it.
std::string WithoutAnchorAndQuery(std::string url) {
    if (!IsLocalFileLink(url)) return url;
    return RemoveUrlQuery(RemoveUrlAnchor(url));
}

// The URLs in the list, lower-cased: whether a URL is there without regard
// to case, in constant time (a page may add a hundred thousand links).
class TAddedUrls {
public:
    TAddedUrls() {
        if (const TBookmarkList* list = BookmarkList()) {
            for (int i = 0; i < list->Count(); ++i) urls_.insert(LowerCaseUtf8(list->Item(i)->Url()));
        }
    }
    // Whether the URL is there; its key is kept for an Add of the same URL
    // (url must stay alive until then).
    bool Contains(std::string_view url) {
        asked_ = url;
        key_ = LowerCaseUtf8(url);
        return urls_.count(key_) != 0;
    }
    // AddBookmark, and the URL is there from now on.
    void Add(std::string_view folder, std::string_view url, std::string_view name) {
        AddBookmark(folder, url, name, "", "", "");
        urls_.insert(url == asked_ ? std::move(key_) : LowerCaseUtf8(url));
        asked_ = {};
        key_.clear();
    }

private:
    std::unordered_set<std::string> urls_;
    std::string_view asked_;
    std::string key_;
};

// The attribute of an element that the link extraction leaves alone but
// that names a file the page needs; empty for other elements.
std::string_view ResourceAttribute(std::uint8_t code) {
    switch (code) {
        case tcImg:
        case tcImage:
        case tcScript:
            return "src";
        case tcLink:
            return "href";
        default:
            return {};
    }
}

void ReadHtmlPage() {
    TEngineUi& ui = Engine().Ui;
    ui.UpdateSourceCaption();
    TBusyCursorScope cursor(ui);
    TMyHtmlParserCore parser;
    parser.Html = Engine().CheckFile.Text;
    parser.Parse();
    const std::string pageUrl = "file://" + Engine().CheckFile.FileName;
    parser.ExtractLinks(pageUrl);
    // Markup inside a script, template, textarea or the like is text.
    const std::vector<TMyHtmlParserCore::TRawTextKind> rawText = parser.RawTextKinds();
    TAddedUrls added;
    for (std::size_t k = 0; k < parser.Elements.size(); ++k) {
        if (rawText[k] != TMyHtmlParserCore::kOutsideRawText) continue;
        const TMyHtmlElementList::TLinkView e = parser.Elements.LinkView(k);
        // Form actions are never marked as done; script targets are no pages.
        const bool link =
            e.LinkDone && !e.Link.empty() && e.TagCode != tcForm && !AsciiStartsText(e.Link, "javascript:");
        if (link) {
            if (added.Contains(e.Link)) continue;
            const std::string url = WithoutAnchorAndQuery(std::string(e.Link));
            // The tag text holds the resolved address; show it as written.
            added.Add(StrReplaceAll(e.TagText, url, e.RawLink, true), url, e.RawLink);
            continue;
        }
        const std::string_view attr = ResourceAttribute(e.TagCode);
        if (attr.empty()) continue;
        const std::string value = DecodeAttributeValue(GetTagAttribute(e.TagText, attr));
        if (value.empty()) continue;
        const std::string url = WithoutAnchorAndQuery(ResolveLinkUrl(parser.BaseHref, pageUrl, value));
        if (added.Contains(url)) continue;
        added.Add(e.TagText, url, value);
    }
}

}  // namespace

void ReadHtmlBookmarks() {
    TEngineState& s = Engine();
    if (!s.CmdLineFile.empty()) {
        s.CheckFile.FileName = std::move(s.CmdLineFile);
        s.CmdLineFile.clear();
    } else {
        s.CheckFile.FileName = s.Ui.OpenFileDialog("", "HTML (*.htm,*.html)|*.htm;*.html");
    }
    if (!LoadCheckFile()) return;
    if (IsNetscapeBookmarkFile(s.CheckFile.Text)) {
        ParseNetscapeBookmarks();
        return;
    }
    ReadHtmlPage();
}
