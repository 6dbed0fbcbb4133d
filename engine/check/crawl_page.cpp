#include "engine/check/crawl_page.h"

#include <string>

#include <QCoreApplication>

#include "engine/check/check_scheduler.h"
#include "engine/engine_state.h"
#include "engine/http/response_headers.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/source_names.h"
#include "foundation/content_sniffing.h"
#include "foundation/file_paths.h"
#include "foundation/file_type_sniffing.h"
#include "foundation/html_parser_core.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/url_coding.h"
#include "foundation/url_parts.h"
#include "foundation/url_paths.h"

namespace {

// Files of a local site that are checked but never read as pages.
constexpr std::string_view kLocalNonPageExts =
    ".css.js.xml.dat.gif.png.jpg.jpeg.ico.bmp.tif.tiff.svg.webp..ZIP.GZ.7ZIP.7Z.RAR.EXE.MSI.ACE.ARC.PAK.ZOO."
    "DOC.DOCX.SXW.XLS.XLSX.SXC.PDF.MP3.MID.MPG.MPEG.WAV.WMA.WMV.SWF.CHM.HLP.RTF.AVI.WEBM.MP4.PPT.PPTX.DMG.QPKG."
    "APK.SPK.TXZ.";

bool IsLocalRoot(std::string_view rootUrl) { return IsLocalFileUrl(rootUrl) || IsPosixPath(rootUrl); }

// A Content-Type (lower case) of something that is not a page. A missing one
// passes.
bool IsNonPageContentType(const std::string& ct) {
    if (ct == "text/css" || ct == "text/javascript") return true;
    for (std::string_view prefix :
         {"image/", "multipart/", "message/", "model/", "haptics/", "audio/", "video/", "font/"}) {
        if (ct.starts_with(prefix)) return true;
    }
    return ct.starts_with("application/") && ct.find("html") == std::string::npos;
}

// A Content-Type (lower case) that says the body is an HTML page.
bool IsHtmlContentType(std::string_view ct) {
    const std::string_view type = TrimView(ct.substr(0, ct.find(';')));
    return type == "text/html" || type == "application/xhtml+xml";
}

// Whether the remote body is no page to parse, by its content and type
// (lower case).
bool IsNonPageResponse(const std::string& ct, std::string_view body) {
    if (GetBodyTextKind(body)) return true;
    if (ct.find("application/json") != std::string::npos) return true;
    if (LooksLikeJavaScript(body) && ct.find("javascript") != std::string::npos) return true;
    return IsNonPageContentType(ct);
}

int RowCount() {
    if (IResultGrid* grid = Engine().Ui.Grid) return grid->GetCount();
    const TBookmarkList* list = BookmarkList();
    return list == nullptr ? 0 : list->Count();
}

// Appends the link as a new queued row one level below the page.
void AddCrawledLink(const std::string& link, const TBookmark& page) {
    TEngineState& s = Engine();
    const int depth = page.Depth + 1;
    const std::string linkedFrom = page.Url();
    IResultGridRow* row = AddBookmark("", link, link, "", "", linkedFrom);
    if (row != nullptr) row->SetCellImageIndex(s.Ui.Columns.colImage, kImageQueued);
    // The new bookmark is the list's last; marked once its row is known, so
    // that the search for the next marked row starts at that row.
    if (TBookmarkList* list = BookmarkList(); list != nullptr && list->Count() > 0) {
        TBookmark* added = list->Item(list->Count() - 1);
        added->Depth = depth;
        added->SetMarked(true);
    }
    ++s.CheckTotal;
}

// Parses the page and adds the links that pass the filters; true when one
// was added.
bool AddPageLinks(const TBookmark& page, const std::string& pageUrl, std::string_view body, bool rootLocal,
                  const std::string& rootDomain) {
    const TEngineState& s = Engine();
    const TFollowFilter follow(s.CrawlDontFollowUrls);
    TGridUpdate update(s.Ui.Grid);
    TMyHtmlParserCore parser;
    // Parse rewrites the conditional-comment markers as it takes the page.
    parser.Parse(body);
    parser.ExtractLinks(pageUrl);
    parser.ExtractBackground(pageUrl);
    parser.ExtractStyleSheets(pageUrl);

    bool added = false;
    // Markup that a script builds in its strings (or a template or textarea
    // holds) got no link from the extraction. The elements are read through
    // their link views, which make no element objects.
    const TMyHtmlElementList& elements = parser.Elements;
    const std::size_t count = elements.size();
    for (std::size_t k = 0; k < count; ++k) {
        if (RowCount() >= kCrawlRowLimit) break;
        const TMyHtmlElementList::TLinkView e = elements.LinkView(k);
        if (e.Link.empty()) continue;

        // The tests only read, so their order is free: most links of a site
        // are known by the time a page is read, and the known test is the
        // cheapest, so it goes first. The site test reads the link as found.
        const std::string link =
            IsLocalFileUrl(e.Link) ? RemoveUrlAnchor(RemoveUrlQuery(e.Link)) : RemoveUrlAnchor(e.Link);
        if (IsKnownUrl(link)) continue;
        if (!s.CrawlExternalLinks && CrackUrl(e.Link).sDomain != rootDomain) continue;
        if (!follow.Allows(link)) continue;
        const bool http = IsHttpUrl(link);
        if (!(http || (rootLocal && IsLocalFileUrl(link)))) continue;
        AddCrawledLink(link, page);
        added = true;
    }
    return added;
}

}  // namespace

TFollowFilter::TFollowFilter(std::string_view dontFollowText) {
    for (const std::string& line : SplitTextLines(LowerCaseUtf8(dontFollowText))) {
        const std::string_view trimmed = TrimView(line);
        if (!trimmed.empty()) lines_.emplace_back(trimmed);
    }
}

bool TFollowFilter::Allows(std::string_view url) const {
    if (lines_.empty()) return true;
    const std::string lower = LowerCaseUtf8(url);
    for (const std::string& line : lines_)
        if (lower.find(line) != std::string::npos) return false;
    return true;
}

bool IsFollowAllowed(std::string_view url) {
    const std::string& text = Engine().CrawlDontFollowUrls;
    return text.empty() || TFollowFilter(text).Allows(url);
}

void CrawlPage(TBookmark* bookmark, std::string_view headers, std::string_view body) {
    const TEngineState& s = Engine();
    if (bookmark == nullptr || s.CurrentSource != kSourceWebsite) return;
    const bool rootLocal = IsLocalRoot(s.CrawlRootUrl);
    if (!SniffFileType(body).empty()) return;
    // A page the server calls HTML is one, with or without the tags that
    // mark a page whose type is not told.
    bool saysHtml = false;
    if (rootLocal) {
        const std::string path = UrlToFilePath(RemoveUrlQuery(RemoveUrlAnchor(bookmark->UrlAfterCheck)));
        if (IsExtInList(ExtractFileExt(path), kLocalNonPageExts)) return;
    } else {
        const std::string ct = AsciiLowerCase(GetHeaderValue(headers, "Content-Type"));
        if (IsNonPageResponse(ct, body)) return;
        saysHtml = IsHtmlContentType(ct);
    }
    if (bookmark->UrlAfterCheck.empty() || bookmark->Depth >= s.CrawlLinkDepth) return;
    if (!saysHtml && !LooksLikeHtml(body)) return;

    std::string pageUrl = bookmark->UrlAfterCheck;
    if (rootLocal && IsLocalFileUrl(pageUrl)) pageUrl = RemoveUrlQuery(pageUrl);
    pageUrl = RemoveUrlAnchor(pageUrl);
    // Pages of other sites are checked, never parsed.
    const std::string rootDomain =
        CrackUrl(IsPosixPath(s.CrawlRootUrl) ? MakeFileUrl(s.CrawlRootUrl) : s.CrawlRootUrl).sDomain;
    if (CrackUrl(pageUrl).sDomain != rootDomain) return;

    if (AddPageLinks(*bookmark, pageUrl, body, rootLocal, rootDomain)) DispatchChecks();
    // Local pages are read and crawled on the main thread: let the window
    // breathe between them.
    if (rootLocal) QCoreApplication::processEvents();
}
