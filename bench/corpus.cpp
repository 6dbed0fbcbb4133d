/*
 * Builds the page set the benches run on, by one of two ways that fill the same TBenchCorpus:
 * reading the .html files under a folder, or writing synthetic pages with a seeded generator. Both
 * add each page's size to TotalBytes and sort by path at the end, so the page order does not
 * depend on how the pages were obtained. BenchCorpus tries the folder first, falls back to
 * generation when that yields no pages, and keeps the result for the life of the process. One
 * random sequence drives all synthetic text, so adding, removing or reordering a draw changes the
 * bytes that follow it.
 */
#include "corpus.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace {

// These words also become file names, fragments and attribute values, so an entry must hold no
// space, quote or angle bracket. Resizing the table changes the generated bytes, since an index is
// a draw modulo the table size.
constexpr std::string_view kWords[] = {
    "the",     "module",   "returns",  "object",  "value",    "list",     "string", "file",
    "path",    "function", "default",  "raises",  "argument", "optional", "new",    "socket",
    "thread",  "buffer",   "encoding", "unicode", "error",    "process",  "class",  "method",
    "keyword", "instance", "see",      "also",    "changed",  "version",  "added",  "data",
};
constexpr std::string_view kDirs[] = {"library", "reference", "tutorial", "howto", "c-api", "using", "faq", "whatsnew"};
constexpr std::string_view kEntities[] = {"&amp;",  "&lt;",   "&gt;",   "&#8212;", "&quot;",
                                          "&nbsp;", "&#x27;", "&para;", "&copy;",  "&eacute;"};

// Appends markup to a caller's string, drawing each choice from a caller's generator. Both are
// held by reference and must outlive the writer; the generator's state carries on from one page to
// the next.
class TPageWriter {
public:
    TPageWriter(TBenchRandom& random, std::string& out) : r_(random), out_(out) {}

    // Puts single spaces between words and none at either end, so the result can sit inside an
    // attribute; zero words append nothing. About one word in twelve gets an entity attached
    // directly behind it, as in "list&amp;".
    void Words(std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
            if (k > 0) out_ += ' ';
            out_ += kWords[r_.Below(std::size(kWords))];
            if (r_.Below(12) == 0) out_ += kEntities[r_.Below(std::size(kEntities))];
        }
    }

    // Returns the address instead of appending it, so callers can splice it into a larger
    // expression. Half the results carry a fragment, for example
    // "../library/socket.html#list.new".
    std::string Target() {
        std::string t = "../";
        t += kDirs[r_.Below(std::size(kDirs))];
        t += '/';
        t += kWords[r_.Below(std::size(kWords))];
        t += ".html";
        if (r_.Below(2) == 0) {
            t += "#";
            t += kWords[r_.Below(std::size(kWords))];
            t += '.';
            t += kWords[r_.Below(std::size(kWords))];
        }
        return t;
    }

    void Link() {
        // The four forms differ in what a parser must handle: nested markup inside the link, a
        // fragment-only address, single quotes with an entity in the query, and upper-case names
        // with an unquoted value.
        switch (r_.Below(4)) {
            case 0:
                out_ += "<a class=\"reference internal\" href=\"" + Target() +
                        "\" title=\"see\"><code class=\"xref py py-func docutils literal "
                        "notranslate\"><span class=\"pre\">";
                Words(1);
                out_ += "()</span></code></a>";
                break;
            case 1:
                out_ += "<a href=\"#";
                Words(1);
                out_ += "\">";
                Words(2);
                out_ += "</a>";
                break;
            case 2:
                out_ += "<a class='reference external' href='https://www.example.org/";
                Words(1);
                out_ += "?q=1&amp;p=2'>";
                Words(2);
                out_ += "</a>";
                break;
            default:
                // The missing quotes work only because Target never yields a space or a closing
                // bracket.
                out_ += "<A HREF=" + Target() + ">";
                Words(1);
                out_ += "</A>";
                break;
        }
    }

    void Paragraph() {
        out_ += "<p>";
        // Gives 2 to 7 pieces, each of 3 to 12 words followed by a link two times in three,
        // otherwise by an emphasised word.
        const std::size_t pieces = 2 + r_.Below(6);
        for (std::size_t k = 0; k < pieces; ++k) {
            Words(3 + r_.Below(10));
            out_ += ' ';
            if (r_.Below(3) != 0)
                Link();
            else
                out_ += "<em>" + std::string(kWords[r_.Below(std::size(kWords))]) + "</em>";
            out_ += ' ';
        }
        out_ += "</p>\n";
    }

    // Even depths are bulleted and odd ones numbered; the closing tag repeats the test on the same
    // depth, so the two tests must change together.
    void List(int depth) {
        out_ += depth % 2 == 0 ? "<ul class=\"simple\">\n" : "<ol>\n";
        const std::size_t items = 2 + r_.Below(6);
        for (std::size_t k = 0; k < items; ++k) {
            out_ += "<li><p>";
            Link();
            out_ += ' ';
            Words(2 + r_.Below(6));
            out_ += "</p>";
            // Nesting happens before the item is closed, which keeps the inner list inside it. The
            // depth test comes first, so recursion stops at depth 3, four levels in all, and no
            // number is drawn there.
            if (depth < 3 && r_.Below(3) == 0) List(depth + 1);
            out_ += "</li>\n";
        }
        out_ += depth % 2 == 0 ? "</ul>\n" : "</ol>\n";
    }

    void Table() {
        out_ +=
            "<table class=\"docutils align-default\">\n<thead><tr class=\"row-odd\">"
            "<th class=\"head\"><p>Name</p></th><th class=\"head\"><p>Meaning</p></th>"
            "</tr></thead>\n<tbody>\n";
        const std::size_t rows = 3 + r_.Below(10);
        for (std::size_t k = 0; k < rows; ++k) {
            // The heading row is already marked odd, so the body starts with even.
            out_ += k % 2 == 0 ? "<tr class=\"row-even\"><td><p>" : "<tr class=\"row-odd\"><td><p>";
            Link();
            out_ += "</p></td><td><p>";
            Words(4 + r_.Below(8));
            out_ += "</p></td></tr>\n";
        }
        out_ += "</tbody>\n</table>\n";
    }

    void Code() {
        out_ +=
            "<div class=\"highlight-python3 notranslate\"><div class=\"highlight\"><pre>"
            "<span></span>";
        const std::size_t lines = 2 + r_.Below(8);
        for (std::size_t k = 0; k < lines; ++k) {
            // Each line renders as a prompt and a call, such as >>> list('path'), with brackets
            // and quotes written as entities.
            out_ += "<span class=\"gp\">&gt;&gt;&gt; </span><span class=\"n\">";
            Words(1);
            out_ += "</span><span class=\"p\">(</span><span class=\"s1\">&#39;";
            Words(1);
            out_ += "&#39;</span><span class=\"p\">)</span>\n";
        }
        out_ += "</pre></div>\n</div>\n";
    }

    // Treats the requested size as a minimum: it is tested only between sections, so a page
    // overshoots by the rest of its last section plus the footer. Zero gives a page with head,
    // navigation and footer but no section. The script holds link-like text and bare angle
    // brackets that are not markup.
    void Page(std::size_t number, std::size_t bytes) {
        const std::size_t start = out_.size();
        out_ +=
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />\n"
            "<title>Page " +
            std::to_string(number) +
            " &#8212; Generated</title>\n"
            "<link rel=\"stylesheet\" href=\"../_static/pygments.css\" type=\"text/css\" />\n"
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"../_static/pydoctheme.css\" />\n"
            "<script data-url_root=\"../\" id=\"documentation_options\" "
            "src=\"../_static/documentation_options.js\"></script>\n"
            "<script type=\"text/javascript\">\nvar links = \"<a href='x.html'>\";\n"
            "if (a < b && c > d) { document.write('<p>'); }\n</script>\n"
            "<style>\nbody { background: url('../_static/bg.png'); }\n"
            "@import url(\"../_static/extra.css\");\n.note { color: #333; }\n</style>\n"
            "</head><body>\n<div class=\"related\" role=\"navigation\" "
            "aria-label=\"related navigation\"><h3>Navigation</h3><ul>\n";
        for (int k = 0; k < 4; ++k) {
            out_ += "<li class=\"right\"><a href=\"" + Target() + "\" title=\"";
            Words(2);
            out_ += "\" accesskey=\"N\">next</a> |</li>\n";
        }
        out_ += "</ul></div>\n<div class=\"document\"><div class=\"body\" role=\"main\">\n";
        int section = 0;
        // Subtracting the starting length counts this page alone, head included, even if the
        // string already held text.
        while (out_.size() - start < bytes) {
            out_ += "<section id=\"s" + std::to_string(section) + "\">\n<h2>";
            Words(3);
            out_ += "<a class=\"headerlink\" href=\"#s" + std::to_string(section) +
                    "\" title=\"Permalink to this headline\">&#182;</a></h2>\n";
            ++section;
            const std::size_t blocks = 3 + r_.Below(5);
            for (std::size_t k = 0; k < blocks; ++k) {
                switch (r_.Below(6)) {
                    case 0:
                        List(0);
                        break;
                    case 1:
                        Table();
                        break;
                    case 2:
                        Code();
                        break;
                    case 3:
                        out_ += "<img alt=\"figure\" src=\"../_images/fig" + std::to_string(r_.Below(50)) +
                                ".png\" style=\"width: 80%;\" />\n";
                        Paragraph();
                        break;
                    default:
                        Paragraph();
                        break;
                }
            }
            out_ += "</section>\n";
        }
        out_ +=
            "</div></div>\n<div class=\"footer\">&copy; <a href=\"../copyright.html\">"
            "Copyright</a> 2001-2023.</div>\n</body>\n</html>\n";
    }

private:
    TBenchRandom& r_;
    std::string& out_;
};

// Binary mode keeps the stored bytes unchanged, so sizes match the file. An empty file succeeds
// with empty bytes; one that cannot be opened returns false.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

TBenchCorpus LoadBenchCorpus(const std::string& folder) {
    namespace fs = std::filesystem;
    TBenchCorpus corpus;
    corpus.Source = folder;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return corpus;
    // The error-code overloads report failures without throwing; a failed step ends the walk and
    // keeps the pages read so far.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The extension match is exact, so "A.HTML" and "a.htm" are passed over.
        if (it->path().extension() != ".html" || !it->is_regular_file(ec)) continue;
        TBenchPage page;
        page.Path = it->path().lexically_relative(folder).generic_string();
        if (!ReadWholeFile(it->path(), page.Bytes)) continue;
        // The size has to be taken before the page is moved into the list.
        corpus.TotalBytes += page.Bytes.size();
        corpus.Pages.push_back(std::move(page));
    }
    // Directory iteration has no specified order; sorting makes it repeatable.
    std::sort(corpus.Pages.begin(), corpus.Pages.end(),
              [](const TBenchPage& a, const TBenchPage& b) { return a.Path < b.Path; });
    return corpus;
}

// Adds whole pages until the total is reached, so the last one may exceed it, and a total of zero
// gives no pages. With pageBytes 98304 the requested sizes run from 24576 to 196608, both
// included.
TBenchCorpus GenerateBenchCorpus(std::size_t totalBytes, std::size_t pageBytes) {
    TBenchCorpus corpus;
    corpus.Source = "generated";
    // Created anew on each call, which makes repeated calls give equal bytes. The seed must not be
    // zero, because the generator's shifts and xors would leave a zero state at zero forever.
    TBenchRandom random(0x9e3779b97f4a7c15ULL);
    for (std::size_t n = 0; corpus.TotalBytes < totalBytes; ++n) {
        TBenchPage page;
        // Directories are taken in turn and the number keeps paths unique: page 9 becomes
        // "reference/page9.html".
        page.Path = std::string(kDirs[n % std::size(kDirs)]) + "/page" + std::to_string(n) + ".html";
        // Page sizes vary between a quarter and twice the mean, as real ones do.
        const std::size_t bytes = pageBytes / 4 + random.Below(pageBytes * 7 / 4 + 1);
        TPageWriter(random, page.Bytes).Page(n, bytes);
        corpus.TotalBytes += page.Bytes.size();
        corpus.Pages.push_back(std::move(page));
    }
    // The order is textual, not numeric: "library/page16.html" comes before "library/page8.html".
    std::sort(corpus.Pages.begin(), corpus.Pages.end(),
              [](const TBenchPage& a, const TBenchPage& b) { return a.Path < b.Path; });
    return corpus;
}

const TBenchCorpus& BenchCorpus() {
    // A function-local static is initialised once, even with several threads calling. The first
    // caller pays for all the reading or generating, so make that call outside any timed section.
    static const TBenchCorpus corpus = [] {
        TBenchCorpus c = LoadBenchCorpus(kBenchCorpusFolder);
        if (c.Pages.empty()) {
            std::fprintf(stderr,
                         "bench corpus: %s not found (Debian package python3.11-doc); "
                         "using a generated corpus\n",
                         kBenchCorpusFolder);
            // Asks for 52428800 bytes in pages of about 98304. The whole object is replaced, so
            // Source becomes "generated" before the summary is printed.
            c = GenerateBenchCorpus(50u << 20, 96u << 10);
        }
        std::fprintf(stderr, "bench corpus: %s, %zu pages, %zu bytes\n", c.Source.c_str(), c.Pages.size(),
                     c.TotalBytes);
        return c;
    }();
    return corpus;
}
