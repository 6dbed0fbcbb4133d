/*
 * Turns the dialog's answer into the crawl settings of the engine state, seeds the list with the
 * root address and starts the check through the main window.
 */
#include "engine/sources/website_source.h"

#include <string>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/bookmark_sources.h"
#include "foundation/string_routines.h"
#include "foundation/url_parts.h"

void ReadWebsiteSource() {
    TEngineState& s = Engine();
    const TWebsiteDialogAnswer answer = s.Ui.WebsiteDialog();
    if (!answer.Accepted) {
        // No site was loaded before: nothing of another source may stay.
        if (s.CrawlRootUrl.empty()) ClearBookmarks();
        return;
    }
    ClearBookmarks();
    const std::string& url = answer.Url;
    s.CheckFile.FileName = url;
    s.CrawlRootUrl = url;
    s.CrawlLinkDepth = answer.LinkDepth;
    s.CrawlExternalLinks = answer.ExternalLinks;
    s.CrawlDontFollowUrls = answer.DontFollow ? TrimText(answer.DontFollowText) : std::string();
    // The list is already empty and the settings are stored by now, so an unsupported address
    // leaves no rows.
    if (!IsHttpUrl(url) && !IsLocalFileUrl(url)) {
        s.Ui.ShowInfoMessage("Supported protocols: HTTPS, HTTP and local files.");
        return;
    }
    s.Ui.UpdateSourceCaption();
    AddBookmark("", url, url, "", "", "");
    // Comes last because the check needs the settings and the root row.
    s.Ui.ExecuteCheckAll();
}
