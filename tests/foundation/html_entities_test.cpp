/*
 * Compares the entity decoders, the encoder and the link maker with fixed pairs of input and
 * output, the non-ASCII results written as UTF-8 bytes. One pass decodes named and numeric
 * references but leaves the four markup characters to a second, basic pass, and the order of the
 * two passes changes the result for doubly escaped text. The plain decoder wants eight bytes
 * behind the "&" of a numeric reference, while the variant that reads to the end does not. The
 * tests share constants alone, so they run in any order.
 */
#include "foundation/html_entities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both fields are C strings, so a row cannot hold a zero byte.
struct Case {
    const char* in;
    const char* out;
};

// Tail that keeps a numeric reference's eight-byte look-ahead inside the text.
const std::string kTail = " and more text";

TEST(DecodeHtmlEntitiesTest, NamedReferencesAreCaseExact) {
    // Case tells two characters apart here: "Eacute" and "eacute" both exist, so "EACUTE" matches
    // neither and stays as written. In "&&copy;" the first "&" is copied and the search goes on at
    // the second.
    const Case cases[] = {
        {"&Eacute;&eacute;", "\xC3\x89\xC3\xA9"},
        {"&EACUTE;", "&EACUTE;"},
        {"&Auml;&auml;", "\xC3\x84\xC3\xA4"},
        {"&euro;", "\xE2\x82\xAC"},
        {"&EURO;", "&EURO;"},
        {"&thinsp;", " "},
        {"&apos;", "'"},
        {"&starf;", "\xE2\x98\x85"},
        {"&frac12;", "\xC2\xBD"},
        {"&yuml;&Yuml;", "\xC3\xBF\xC5\xB8"},
        {"&eacute", "&eacute"},          // no ";"
        {"&eacute ;", "&eacute ;"},
        {"&unknown;", "&unknown;"},
        {"&lt;&gt;&amp;&quot;", "&lt;&gt;&amp;&quot;"},  // left to the basic pass
        {"a & b", "a & b"},
        {"&&copy;", "&\xC2\xA9"},
        {"no reference at all", "no reference at all"},
        {"&", "&"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeHtmlEntities(c.in), c.out) << c.in;
}

TEST(DecodeHtmlEntitiesTest, BlankEntitiesAndNumericValues) {
    // 150 gives U+2013 as in Windows-1252, not the control character with that number. U+FEFF
    // (65279) vanishes, and the control character 12 stays a reference. The numbers 60, 62, 38 and
    // 34 are markup characters and wait for the basic pass. A seventh digit ends a decimal
    // reference without ";", and the blank behind it is kept.
    const Case cases[] = {
        {"a&nbsp;b&ensp;c&emsp;d", "a b c d"},
        {"&NBSP;", "&NBSP;"},
        {"&#160; and more", "  and more"},
        {"&#8364; and more", "\xE2\x82\xAC and more"},
        {"&#x41; and more", "A and more"},
        {"&#X41; and more", "A and more"},
        {"&#x20AC; and more", "\xE2\x82\xAC and more"},
        {"&#150; and more", "\xE2\x80\x93 and more"},
        {"&#130;&#159; and more", "\xE2\x80\x9A\xC5\xB8 and more"},
        {"&#141; and more", "\xC2\x8D and more"},  // not mapped: its own code point
        {"&#128; and more", "\xC2\x80 and more"},
        {"&#65279; and more", " and more"},
        {"&#12; and more", "&#12; and more"},
        {"&#60; and more", "&#60; and more"},
        {"&#62;&#38;&#34; and more", "&#62;&#38;&#34; and more"},
        {"&#128512; and more", "\xF0\x9F\x98\x80 and more"},
        {"&#128512;", "\xF0\x9F\x98\x80"},  // exactly eight bytes behind "&"
        {"&#12a; and more", "&#12a; and more"},
        {"&#; and more", "&#; and more"},
        {"&#x; and more", "&#x; and more"},
        {"&#1000000 and more", "\xF3\xB4\x89\x80 and more"},  // seven digits, no ";"
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeHtmlEntities(c.in), c.out) << c.in;
}

TEST(DecodeHtmlEntitiesTest, NumericReferenceNeedsEightBytesBehindIt) {
    // Behind this "&" stand six bytes, "#8364;", so the reference stays. Further down "#x41;xxx"
    // makes exactly eight and decodes, while "#x41;xx" has seven and does not.
    EXPECT_EQ(DecodeHtmlEntities("Price: &#8364;"), "Price: &#8364;");
    EXPECT_EQ(DecodeHtmlEntities("&#x41;"), "&#x41;");
    EXPECT_EQ(DecodeHtmlEntities("&#x41;xxx"), "Axxx");
    EXPECT_EQ(DecodeHtmlEntities("&#x41;xx"), "&#x41;xx");
}

TEST(DecodeHtmlEntitiesToEndTest, NumericReferencesDecodeUpToTheLastByte) {
    // "&#187;" has five bytes behind the "&" and still decodes here. The ";" remains necessary for
    // such short references: "&#187 x" is left alone.
    const Case cases[] = {
        {"&#187;", "\xC2\xBB"},
        {"Python &#187;", "Python \xC2\xBB"},
        {"&#x2014;", "\xE2\x80\x94"},
        {"&#X41;", "A"},
        {"&#171;quoted&#187;", "\xC2\xABquoted\xC2\xBB"},
        {"&#160;", " "},
        {"&raquo;&nbsp;", "\xC2\xBB "},
        // Left to the basic pass, outside Unicode, or no reference at all.
        {"&#38;", "&#38;"},
        {"&#55296;", "&#55296;"},
        {"&#x110000;", "&#x110000;"},
        {"&foo;", "&foo;"},
        {"a &", "a &"},
        // Cut off by the end of the text, as a blank behind the digits would.
        {"&#", "&#"},
        {"&#x", "&#x"},
        {"x &#;", "x &#;"},
        {"&#187", "&#187"},
        {"&#x2014", "&#x2014"},
        {"&#187 x", "&#187 x"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeHtmlEntitiesToEnd(c.in), c.out) << c.in;
    // Wherever eight bytes follow, both decoders agree.
    for (const char* in : {"&#8364;", "&#x41;", "&#12a;", "&#1000000", "&#x10FFFF;", "&#65279;", "&eacute;"})
        EXPECT_EQ(DecodeHtmlEntitiesToEnd(in + kTail), DecodeHtmlEntities(in + kTail)) << in;
}

TEST(DecodeHtmlEntitiesTest, ValuesOutsideUnicodeStayAsWritten) {
    // Surrogates (U+D800 to U+DFFF) and values above U+10FFFF have no valid UTF-8 form, so the
    // reference is kept byte for byte. The long digit runs would overflow an integer and must not
    // wrap round to some valid character.
    const char* cases[] = {
        "&#1114112; and more",          // U+110000
        "&#x110000; and more",
        "&#xFFFFFF; and more",
        "&#55296; and more",            // U+D800
        "&#xDFFF; and more",
        "&#9999999; and more",
        "&#99999999999999999999999999999999; and more",
        "&#xFFFFFFFFFFFFFFFFFFFFFFFF; and more",
    };
    for (const char* c : cases) EXPECT_EQ(DecodeHtmlEntities(c), c) << c;
    // Six hexadecimal digits end the reference; the ";" behind them stays.
    EXPECT_EQ(DecodeHtmlEntities("&#x10FFFF; and more"), "\xF4\x8F\xBF\xBF; and more");
    // The last code point before the surrogates still decodes, and with four digits the ";" is
    // consumed as usual.
    EXPECT_EQ(DecodeHtmlEntities("&#xD7FF; and more"), "\xED\x9F\xBF and more");
}

TEST(DecodeHtmlEntitiesTest, OptionFlagsSwitchBlankAndNumericReferencesOff) {
    // The second argument governs the blank reference and the third the numeric one; both are on
    // by default. Named letters such as "&eacute;" decode under all four settings. The tail gives
    // "&#65;" its eight bytes, without which the numeric flag would show no effect.
    const std::string in = "&nbsp;&#65;&eacute;" + kTail;
    EXPECT_EQ(DecodeHtmlEntities(in), " A\xC3\xA9" + kTail);
    EXPECT_EQ(DecodeHtmlEntities(in, false, true), "&nbsp;A\xC3\xA9" + kTail);
    EXPECT_EQ(DecodeHtmlEntities(in, true, false), " &#65;\xC3\xA9" + kTail);
    EXPECT_EQ(DecodeHtmlEntities(in, false, false), "&nbsp;&#65;\xC3\xA9" + kTail);
}

TEST(DecodeBasicEntitiesTest, Table) {
    // Names match in any case here, unlike in the full pass. Of the numbers, 60, 62, 38 and 34
    // alone are decoded. Leading zeros count as digits, so "&#000060;" with six of them is left as
    // it is.
    const Case cases[] = {
        {"&lt;&gt;&amp;&quot;", "<>&\""},
        {"&LT;&Gt;&AMP;&QUOT;", "<>&\""},
        {"&#60;&#62;&#38;&#34;", "<>&\""},
        {"&#65;", "&#65;"},
        // Five digits end the reference together with the byte behind them.
        {"&#00060;", "<"},
        {"&#00060x", "<"},
        {"&#00062;a", ">a"},
        {"&#00060", "<"},
        {"&#000060;", "&#000060;"},
        {"&#60", "&#60"},       // runs into the end of the text
        {"&lt", "&lt"},
        {"&#6a;", "&#6a;"},
        {"&eacute;", "&eacute;"},
        {"a&b", "a&b"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeBasicEntities(c.in), c.out) << c.in;
}

TEST(EntityPassesTest, EachReferenceIsDecodedOnceInTheCallersOrder) {
    // The full pass skips "&amp;", so "&amp;eacute;" becomes "&eacute;" in the basic pass, when no
    // named decoding follows any more. Swapping the two calls would decode it twice.
    auto fullThenBasic = [](std::string_view s) {
        return DecodeBasicEntities(DecodeHtmlEntities(s));
    };
    EXPECT_EQ(fullThenBasic("&amp;amp;"), "&amp;");
    EXPECT_EQ(fullThenBasic("&amp;eacute;"), "&eacute;");
    EXPECT_EQ(fullThenBasic("&amp;lt;"), "&lt;");
    // The caption renderer's order decodes an escaped name twice.
    EXPECT_EQ(DecodeHtmlEntities(DecodeBasicEntities("&amp;eacute;")), "\xC3\xA9");
    // Even in this order no bare "<" appears, because the full pass leaves "&lt;" alone.
    EXPECT_EQ(DecodeHtmlEntities(DecodeBasicEntities("&amp;lt;")), "&lt;");
}

TEST(EncodeHtmlEntitiesTest, EscapesTheFourMarkupCharacters) {
    EXPECT_EQ(EncodeHtmlEntities("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d'");
    // A reference already in the text is escaped again, so text must be encoded exactly once.
    EXPECT_EQ(EncodeHtmlEntities("&lt;"), "&amp;lt;");
    EXPECT_EQ(EncodeHtmlEntities(""), "");
    const std::string text = "x < y & \"z\" > w \xC3\xA9";
    // The basic pass is the inverse of the encoder; the two UTF-8 bytes at the end pass through
    // both untouched.
    EXPECT_EQ(DecodeBasicEntities(EncodeHtmlEntities(text)), text);
}

TEST(HtmlEscapeAndLinkifyTest, LinksUrlsAndKeepsEscapedBracketsOutside) {
    const Case cases[] = {
        {"See www.example.com.", "See <a href=\"www.example.com\">www.example.com</a>."},
        {"Go to https://example.com/a?b=1, then stop",
         "Go to <a href=\"https://example.com/a?b=1\">https://example.com/a?b=1</a>, then stop"},
        {"&lt;http://x.org/p&gt;", "&lt;<a href=\"http://x.org/p\">http://x.org/p</a>&gt;"},
        {"&LT;www.a.b&GT;", "&lt;<a href=\"www.a.b\">www.a.b</a>&gt;"},
        {"HTTP://Upper.Case/X", "<a href=\"HTTP://Upper.Case/X\">HTTP://Upper.Case/X</a>"},
        {"<b>bold</b> no link", "<b>bold</b> no link"},
        {"a & b", "a & b"},
    };
    for (const Case& c : cases) EXPECT_EQ(HtmlEscapeAndLinkify(c.in), c.out) << c.in;
}

}  // namespace
