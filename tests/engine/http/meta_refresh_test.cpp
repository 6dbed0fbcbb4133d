// The target of an HTML meta refresh.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/http/meta_refresh.h"

TEST(MetaRefreshTest, Table) {
    struct Case {
        const char* label;
        const char* html;
        const char* target;
        std::int32_t delay;
    };
    const Case cases[] = {
        {"relative", "<html><head><meta http-equiv=\"refresh\" content=\"0; URL=next.html\">",
         "http://host/a/next.html", 0},
        {"delay and case", "<META HTTP-EQUIV=Refresh CONTENT=\"5;url=/x.html\">",
         "http://host/x.html", 5},
        {"base href", "<base href=\"http://other.org/dir/page.htm\">"
                      "<meta http-equiv=\"refresh\" content=\"0;url=go.html\">",
         "http://other.org/dir/go.html", 0},
        {"entities",
         "<meta http-equiv=\"refresh\" content=\"0;url=/caf&eacute;?a=1&amp;b=&#50;&c=3456\">",
         "http://host/caf\u00e9?a=1&b=2&c=3456", 0},
        {"anchor removed", "<meta http-equiv=\"refresh\" content=\"1;url=/doc.html#part\">",
         "http://host/doc.html", 1},
        {"other meta tags first",
         "<meta charset=\"utf-8\"><meta http-equiv=\"content-type\" content=\"text/html\">"
         "<meta http-equiv=\"refresh\" content=\"2; url=/third\">",
         "http://host/third", 2},
        {"refresh without url is skipped",
         "<meta http-equiv=\"refresh\" content=\"30\">"
         "<meta http-equiv=\"refresh\" content=\"0;url=/second\">",
         "http://host/second", 0},
        {"host name encoded", "<meta http-equiv=\"refresh\" content=\"0;url=http://bücher.de/\">",
         "http://xn--bcher-kva.de/", 0},
        {"none", "<html><body>no refresh</body></html>", "", 0},
    };
    for (const Case& c : cases) {
        std::int32_t delay = -7;
        EXPECT_EQ(GetMetaRefreshUrl(c.html, "http://host/a/page.html", delay), c.target) << c.label;
        EXPECT_EQ(delay, c.delay) << c.label;
    }
}

TEST(MetaRefreshTest, ScriptsAndCommentsAreNotSearched) {
    const std::string html =
        "<script>document.write('<meta http-equiv=\"refresh\" content=\"0;url=/s\">');</script>"
        "<noscript><meta http-equiv=\"refresh\" content=\"0;url=/n\"></noscript>"
        "<!-- <meta http-equiv=\"refresh\" content=\"0;url=/c\"> -->"
        "<p>text</p>";
    std::int32_t delay = 0;
    EXPECT_EQ(GetMetaRefreshUrl(html, "http://host/", delay), "");

    const std::string after = html + "<meta http-equiv=\"refresh\" content=\"0;url=/real\">";
    EXPECT_EQ(GetMetaRefreshUrl(after, "http://host/", delay), "http://host/real");
}
