/*
 * Builds the list of targets, content types and bodies that the check benchmarks serve and
 * request. Corpus pages come first, then other files from the corpus folder, and generated files
 * fill the list up to kRoadUrls before it is shuffled. The list is built on the first call and
 * kept, so callers may hold pointers to its entries.
 */
#include "check_road_files.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corpus.h"

std::string RoadContentType(const std::string& path) {
    // Only the last extension counts, with its dot and in exact case: "a.tar.gz" gives ".gz",
    // while "A.PNG" falls through to the octet-stream default.
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".css") return "text/css";
    if (ext == ".js") return "application/javascript";
    if (ext == ".png") return "image/png";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".json") return "application/json";
    if (ext == ".xml") return "application/xml";
    if (ext == ".gz") return "application/gzip";
    if (ext == ".zip") return "application/zip";
    return "application/octet-stream";
}

std::vector<TRoadFile> CorpusOtherFiles() {
    namespace fs = std::filesystem;
    std::vector<TRoadFile> files;
    std::error_code ec;
    const std::string folder = BenchCorpus().Source;
    // Without the folder the list is empty, and RoadFiles fills those places with generated files.
    if (!fs::is_directory(folder, ec)) return files;
    // An error during the walk ends it quietly, keeping the files read so far.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // HTML pages are left out here because RoadFiles takes them from the corpus's page list.
        if (it->path().extension() == ".html" || !it->is_regular_file(ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        if (!in) continue;
        TRoadFile f;
        // The path below the folder with forward slashes, such as "/_static/a.css"; RoadFiles
        // relies on the leading slash when it looks for "/_sources/".
        f.Target = "/" + it->path().lexically_relative(folder).generic_string();
        f.ContentType = RoadContentType(f.Target);
        f.Body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        files.push_back(std::move(f));
    }
    // Directory iteration has no fixed order, and RoadFiles may take only the front of this list,
    // so sorting keeps the choice stable.
    std::sort(files.begin(), files.end(), [](const TRoadFile& a, const TRoadFile& b) { return a.Target < b.Target; });
    return files;
}

namespace {

// A corpus page with its title replaced, or with a meta refresh in its head:
// a soft error page of real size, which the classification reports.
std::string VariantPage(int n, bool refresh) {
    const std::vector<TBenchPage>& pages = BenchCorpus().Pages;
    // Steps through the corpus 37 pages at a time, wrapping at its end: with 100 pages, n = 3
    // takes index 111 % 100 = 11. The corpus must hold at least one page.
    std::string page = pages[static_cast<std::size_t>(n) * 37 % pages.size()].Bytes;
    if (refresh) {
        static const char* const targets[] = {"/", "other.html", "http://elsewhere.test/", "../up/index.html"};
        const std::size_t head = page.find("<head>");
        // The tag goes right after the 6 characters of "<head>", or at the very start of a page
        // without one.
        page.insert(head == std::string::npos ? 0 : head + 6,
                    "<meta http-equiv=\"refresh\" content=\"0; url=" + std::string(targets[n % 4]) + "\">");
        return page;
    }
    static const char* const titles[] = {"404 Not Found",        "Error 403 - Forbidden",  "400 Bad Request",
                                         "Datei nicht gefunden", "Authentication failure", "Welcome"};
    const std::size_t open = page.find("<title>");
    const std::size_t close = page.find("</title>");
    // Only the text between the tags is replaced: in "<title>Home</title>" open is 0 and close 11,
    // so 4 characters from position 7 go. A page without a title stays as it is.
    if (open != std::string::npos && close != std::string::npos && close > open)
        page.replace(open + 7, close - open - 7, titles[n % 6]);
    return page;
}

// Generated bodies: archives (cut to 1000 bytes by the worker's header
// filter), style sheets and scripts (read whole), and corpus pages turned
// into soft error pages.
TRoadFile GeneratedFile(int n, TBenchRandom& random) {
    TRoadFile f;
    // Five consecutive values of n give one file of each kind, and n in the target keeps the
    // generated names distinct.
    switch (n % 5) {
        case 0: {
            f.Target = "/gen/archive" + std::to_string(n) + ".zip";
            f.Body.resize(64 * 1024);
            for (char& c : f.Body) c = static_cast<char>(random.Next());
            break;
        }
        case 1: {
            f.Target = "/gen/style" + std::to_string(n) + ".css";
            for (int k = 0; f.Body.size() < 12 * 1024; ++k)
                f.Body += ".c" + std::to_string(k) + " { color: #" + std::to_string(100 + random.Below(800)) +
                          "; margin: " + std::to_string(random.Below(20)) + "px; }\n";
            break;
        }
        case 2: {
            f.Target = "/gen/script" + std::to_string(n) + ".js";
            for (int k = 0; f.Body.size() < 20 * 1024; ++k)
                f.Body += "function f" + std::to_string(k) + "(a, b) { if (a < b) { return '<p>' + a; } return b; }\n";
            break;
        }
        case 3: {
            f.Target = "/gen/moved/page" + std::to_string(n) + ".html";
            f.Body = VariantPage(n, true);
            f.Html = true;
            break;
        }
        default: {
            // Of the values that reach this case, every third gets the "-404" name: 4 gives
            // "page4.html", 9 gives "page9-404.html".
            f.Target = "/gen/errors/page" + std::to_string(n) + (n % 3 == 0 ? "-404.html" : ".html");
            f.Body = VariantPage(n, false);
            f.Html = true;
            break;
        }
    }
    f.ContentType = RoadContentType(f.Target);
    return f;
}

}  // namespace

const std::vector<TRoadFile>& RoadFiles() {
    static const std::vector<TRoadFile> files = [] {
        std::vector<TRoadFile> road;
        const TBenchCorpus& corpus = BenchCorpus();
        for (const TBenchPage& page : corpus.Pages) {
            if (road.size() == 600) break;
            road.push_back({"/" + page.Path, RoadContentType(page.Path), page.Bytes, true});
        }
        // One generator serves both the generated bodies and the final shuffle, so changing the
        // draws in GeneratedFile also changes the order of the road.
        TBenchRandom random(0x2545f4914f6cdd1dULL);
        constexpr int kGenerated = 60;
        std::vector<TRoadFile> others = CorpusOtherFiles();
        // The sources come last in path order: keep every kind of file.
        std::stable_partition(others.begin(), others.end(),
                              [](const TRoadFile& f) { return f.Target.rfind("/_sources/", 0) != 0; });
        for (TRoadFile& f : others) {
            // Keeps the last 60 places for generated files: with 1000 URLs, copying stops at 940.
            // The equality test works because the list starts at no more than 600 and grows by
            // one.
            if (road.size() + kGenerated == static_cast<std::size_t>(kRoadUrls)) break;
            road.push_back(std::move(f));
        }
        for (int n = 0; road.size() < static_cast<std::size_t>(kRoadUrls); ++n)
            road.push_back(GeneratedFile(n, random));
        // Fisher-Yates shuffle from the back; without it the corpus pages would all come before
        // the other files.
        for (std::size_t i = road.size(); i > 1; --i) std::swap(road[i - 1], road[random.Below(i)]);
        return road;
    }();
    return files;
}
