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

// DNS allows no label longer than 63 units; a longer one stays as it is.
TEST(IdnEncodingTest, LabelsLongerThan63UnitsStayAsTheyAre) {
    struct Case {
        std::u16string label;
        std::u16string expected;
    };
    const std::u16string a62(62, u'a');
    const std::u16string emoji = u"\U0001F600";  // two UTF-16 units
    std::u16string emoji31;
    for (int i = 0; i < 31; ++i) emoji31 += emoji;
    const Case cases[] = {
        {std::u16string(63, u'\u00fc'), u"xn--td" + std::u16string(63, u'a')},
        {std::u16string(64, u'\u00fc'), std::u16string(64, u'\u00fc')},
        {a62 + u'\u00fc', u"xn--" + a62 + u"-8og"},
        {a62 + u"a\u00fc", a62 + u"a\u00fc"},
        // A character outside the basic plane counts as its two units.
        {u"a" + emoji31 + emoji, u"a" + emoji31 + emoji},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PunycodeEncodeLabel(c.label), c.expected) << c.label.size() << " units";
    }
    const std::u16string units63 = u"a" + emoji31;
    ASSERT_EQ(units63.size(), 63u);
    EXPECT_EQ(PunycodeEncodeLabel(units63).substr(0, 6), u"xn--a-");
    // In a host only the long label stays; the others are encoded.
    std::string u64;
    for (int i = 0; i < 64; ++i) u64 += "ü";
    EXPECT_EQ(IdnEncodeHost("bücher." + u64 + ".de"), "xn--bcher-kva." + u64 + ".de");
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
