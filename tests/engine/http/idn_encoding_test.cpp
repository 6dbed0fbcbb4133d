// Punycode host names.

#include <gtest/gtest.h>

#include <string>

#include "engine/http/idn_encoding.h"

TEST(IdnEncodingTest, HostTable) {
    struct Case {
        const char* host;
        const char* expected;
    };
    const Case cases[] = {
        {"bücher.de", "xn--bcher-kva.de"},
        {"www.münchen.de", "www.xn--mnchen-3ya.de"},
        {"example.com", "example.com"},
        {"xn--bcher-kva.de", "xn--bcher-kva.de"},
        {"XN--bücher.de", "XN--bücher.de"},          // already marked: left alone
        {"my_bücher.de", "my_bücher.de"},            // "_" is no host character
        {"bü cher.de", "bü cher.de"},
        {"ü.de", "xn--tda.de"},                      // no basic character: no "-" after xn--
        {"a..ü", "a..xn--tda"},                      // empty labels stay
        // RFC 3492, 7.1 (B) Chinese (simplified).
        {"他们为什么不说中文", "xn--ihqwcrb4cv8a8dqg056pqjye"},
        // Outside the basic plane: the two UTF-16 units are the code points.
        {"a😀", "xn--a-8f4gp1m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdnEncodeHost(c.host), c.expected) << c.host;
    }
}

TEST(IdnEncodingTest, AsciiLettersKeepTheirCase) {
    const std::string upper = IdnEncodeHost("BÜCHER");
    // U+00DC is another code point than U+00FC, so the digits differ too.
    EXPECT_EQ(upper, "xn--BCHER-2pa");
}

TEST(IdnEncodingTest, LabelAsUtf16) {
    EXPECT_EQ(PunycodeEncodeLabel(u"b\u00fccher"), u"xn--bcher-kva");
    EXPECT_EQ(PunycodeEncodeLabel(u""), u"");
    EXPECT_EQ(PunycodeEncodeLabel(u"Xn--\u00fc"), u"Xn--\u00fc");
}

TEST(IdnEncodingTest, UrlTable) {
    struct Case {
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        {"http://bücher.de", "http://xn--bcher-kva.de/"},
        {"https://user:pw@bücher.de:8443/a?b=ü", "https://xn--bcher-kva.de:8443/a?b=ü"},
        {"HTTP://example.com/ü", "HTTP://example.com/ü"},  // nothing to encode: as given
        {"not a url at all", "not a url at all"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdnEncodeUrl(c.url), c.expected) << c.url;
    }
}
