#include "fixtures.h"

#include <fstream>

namespace e2e {

using bvtest::THttpRequestRecord;
using bvtest::THttpScript;

namespace {

const std::vector<std::string> kHtml = {"Content-Type: text/html; charset=utf-8"};

std::string Page(const std::string& title, const std::string& body) { return PageHtml(title, body); }

std::string Link(const std::string& href) { return "<a href=\"" + href + "\">" + href + "</a> "; }

}  // namespace

std::string PageHtml(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body><h1>" + title + "</h1>" + body +
           "<p>Some text so that the page is a page.</p></body></html>";
}

Site::Site(bvtest::THttpTestServer& server, const std::string& filesDir) : server_(server) {
    server.Answer("/missing.html", THttpScript::Response(404, kHtml, Page("Gone", "")));
    server.Answer("/forbidden.html", THttpScript::Response(403, kHtml, Page("Private", "")));
    server.Answer("/broken.html", THttpScript::Response(500, kHtml, Page("Broken", "")));
    // Turns away every client that does not send a browser's client hints.
    server.AnswerWith("/wall.html", [](const THttpRequestRecord& r) {
        if (r.Header("sec-ch-ua").empty()) return THttpScript::Response(403, kHtml, Page("Bots keep out", ""));
        return THttpScript::Response(200, kHtml, Page("Welcome, human", ""));
    });
    server.Answer("/redirect/start", THttpScript::Redirect(301, "/redirect/middle"));
    server.Answer("/redirect/middle", THttpScript::Redirect(302, "/ok/landing.html"));
    server.Answer("/moved.html", THttpScript::Redirect(301, "/missing.html"));
    server.Answer("/lost-page.html", THttpScript::Response(200, kHtml, Page("404 - Not Found", "")));
    server.Answer("/docs/refresh.html",
                  THttpScript::Response(200, kHtml,
                                        "<html><head><meta http-equiv=\"refresh\" content=\"0; "
                                        "url=/other/target.html\"><title>Moving</title></head><body>This page "
                                        "moved.</body></html>"));
    // The crawl's site: two levels below the root, and a third that a
    // depth of 2 must not reach.
    server.Answer("/crawl/index.html",
                  THttpScript::Response(200, kHtml,
                                        Page("Home", Link("a.html") + Link("b.html") + Link("../missing.html") +
                                                         Link("mailto:crawl@example.invalid"))));
    server.Answer("/crawl/a.html", THttpScript::Response(200, kHtml, Page("A", Link("a1.html") + Link("index.html"))));
    server.Answer("/crawl/b.html",
                  THttpScript::Response(200, kHtml, Page("B", Link("b1.html") + Link("/lost-page.html"))));
    server.Answer("/crawl/a1.html", THttpScript::Response(200, kHtml, Page("A1", Link("a2.html"))));
    server.Answer("/crawl/b1.html", THttpScript::Response(200, kHtml, Page("B1", "")));
    server.Answer("/crawl/a2.html", THttpScript::Response(200, kHtml, Page("A2", "")));
    // Every other page under /ok/ is a plain page.
    server.AnswerOthersWith([](const THttpRequestRecord& r) {
        if (r.target.rfind("/ok/", 0) == 0) return THttpScript::Response(200, kHtml, Page("Page " + r.target, ""));
        return THttpScript::Response(404, kHtml, Page("Not here", ""));
    });

    std::ofstream(filesDir + "/readme.txt") << "a local file\n";
    const std::string here = "file://" + filesDir + "/readme.txt";
    const std::string gone = "file://" + filesDir + "/gone.txt";

    specials_ = {
        {Url("/ok/start.html"), {"", "OK"}},
        {Url("/missing.html"), {"404", "file not found"}},
        {Url("/forbidden.html"), {"403", "access forbidden"}},
        {Url("/broken.html"), {"500", "error"}},
        {Url("/wall.html"), {"", "OK"}},
        {Url("/redirect/start"), {"", "redirected, OK"}},
        {Url("/moved.html"), {"404", "redirected, file not found"}},
        {Url("/lost-page.html"), {"", "file not found (document title)"}},
        {Url("/docs/refresh.html"), {"", "HTML-Redirection"}},
        {"mailto:someone@example.invalid", {"", "not checked"}},
        {here, {"", "OK"}},
        {gone, {"404", "file not found"}},
    };
}

int Site::BrowserRequests(const std::string& path) const {
    int n = 0;
    for (const THttpRequestRecord& r : server_.Requests())
        if (r.target == path && !r.Header("sec-ch-ua").empty()) ++n;
    return n;
}

namespace {

std::string JsonUrl(int& next, const std::string& jsonName, const std::string& url) {
    const int id = next++;
    return "{\n \"date_added\": \"13300000000000000\",\n \"guid\": \"00000000-0000-4000-8000-" +
           std::to_string(100000000000LL + id) + "\",\n \"id\": \"" + std::to_string(id) + "\",\n \"name\": \"" +
           jsonName + "\",\n \"type\": \"url\",\n \"url\": \"" + url + "\"\n}";
}

std::string JsonFolder(int& id, const std::string& name, const std::vector<std::string>& children) {
    std::string out = "{\n \"children\": [ ";
    for (std::size_t i = 0; i < children.size(); ++i) out += (i ? ",\n" : "") + children[i];
    out += " ],\n \"date_added\": \"13300000000000000\",\n \"date_modified\": \"0\",\n \"id\": \"" +
           std::to_string(id++) + "\",\n \"name\": \"" + name + "\",\n \"type\": \"folder\"\n}";
    return out;
}

}  // namespace

std::string ChromiumBookmarksJson(const Site& site, int total, std::vector<TFixtureBookmark>& bookmarks) {
    int id = 10;
    int made = 0;
    bookmarks.clear();
    const std::string bar = "Bookmarks bar";
    auto add = [&](std::vector<std::string>& into, const std::string& folder, const std::string& jsonName,
                   const std::string& shownName, const std::string& url) {
        into.push_back(JsonUrl(id, jsonName, url));
        bookmarks.push_back({folder, shownName, url});
        ++made;
    };

    // The bar: the special links first, then the names that test the
    // reader's escapes, then the runs of duplicates.
    std::vector<std::string> barItems;
    std::vector<std::string> specials;
    const std::string specialFolder = bar + "\tChecks";
    int n = 0;
    for (const auto& [url, pair] : site.Specials()) {
        const std::string name = url == site.WallUrl() ? "Botwall" : "Special " + std::to_string(n);
        ++n;
        add(specials, specialFolder, name, name, url);
    }
    barItems.push_back(JsonFolder(id, "Checks", specials));
    std::vector<std::string> names;
    const std::string namesFolder = bar + "\tNames";
    add(names, namesFolder, "Say \\\"hello\\\" twice", "Say \"hello\" twice", site.Url("/ok/quote.html"));
    add(names, namesFolder,
        "\xC3\x9C"
        "ber \xE6\x97\xA5\xE6\x9C\xAC \xE2\x80\x94 caf\xC3\xA9",
        "\xC3\x9C"
        "ber \xE6\x97\xA5\xE6\x9C\xAC \xE2\x80\x94 caf\xC3\xA9",
        site.Url("/ok/unicode.html"));
    // The browser writes "<" as \u003C, which the reader leaves as written.
    add(names, namesFolder, "less \\u003C more", "less \\u003C more", site.Url("/ok/less.html"));
    barItems.push_back(JsonFolder(id, "Names", names));
    std::vector<std::string> dups;
    const std::string dupFolder = bar + "\tTwice";
    for (const std::string copy : {"Copy A1", "Copy A2", "Copy A3"})
        add(dups, dupFolder, copy, copy, site.Url("/ok/dup-a.html"));
    for (const std::string copy : {"Copy B1", "Copy B2"}) add(dups, dupFolder, copy, copy, site.Url("/ok/dup-b.html"));
    barItems.push_back(JsonFolder(id, "Twice", dups));

    // The rest: plain pages in folders three levels deep.
    const int rest = total - made - 1;  // one more in Other bookmarks
    const int perLeaf = 50;
    std::vector<std::string> top;
    int page = 0;
    for (int f = 0; page < rest; ++f) {
        std::vector<std::string> subs;
        const std::string topName = "Topic " + std::to_string(f);
        for (int s = 0; s < 4 && page < rest; ++s) {
            std::vector<std::string> leaf;
            const std::string subName = "Part " + std::to_string(s);
            const std::string folder = bar + "\t" + topName + "\t" + subName;
            for (int i = 0; i < perLeaf && page < rest; ++i, ++page)
                // No file name may hold "404.": that alone makes a soft 404.
                add(leaf, folder, "Page " + std::to_string(page), "Page " + std::to_string(page),
                    site.Url("/ok/page-" + std::to_string(page) + "-x.html"));
            subs.push_back(JsonFolder(id, subName, leaf));
        }
        barItems.push_back(JsonFolder(id, topName, subs));
    }

    // Other bookmarks: a name ending in a backslash, last of the file.
    std::vector<std::string> other;
    add(other, "Other bookmarks", "Ends with \\\\", "Ends with \\\\", site.Url("/ok/backslash.html"));

    std::string json = "{\n \"checksum\": \"0123456789abcdef0123456789abcdef\",\n \"roots\": {\n \"bookmark_bar\": ";
    json += JsonFolder(id, bar, barItems);
    json += ",\n \"other\": " + JsonFolder(id, "Other bookmarks", other);
    json += ",\n \"synced\": " + JsonFolder(id, "Mobile bookmarks", {});
    json += "\n },\n \"version\": 1\n}\n";
    return json;
}

std::string NetscapeBookmarkFile(const Site& site, std::vector<std::string>& urls) {
    urls = {site.Url("/ok/netscape.html"), site.Url("/missing.html"), site.Url("/lost-page.html"),
            site.Url("/redirect/start"), "mailto:someone@example.invalid"};
    std::string html =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!-- This is an automatically generated file.\n     It will be "
        "read and overwritten.\n     DO NOT EDIT! -->\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
        "charset=UTF-8\">\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n    <DT><H3>Saved</H3>\n    "
        "<DL><p>\n";
    int i = 0;
    for (const std::string& url : urls)
        html += "        <DT><A HREF=\"" + url + "\" ADD_DATE=\"1700000000\">Saved " + std::to_string(++i) + "</A>\n";
    html += "    </DL><p>\n</DL><p>\n";
    return html;
}

}  // namespace e2e
