// Robustness of the report-token codecs against random and damaged tokens:
// a token comes back from a user's pasted log or error report, so any text
// may arrive. Fixed seeds; the checks are invariants for any input, and the
// sanitizer build catches stray reads on the way.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/report_codecs.h"
#include "diagnostics/trace_log_text.h"
#include "support/random_input.h"

using namespace bvtest;
using namespace std::string_literals;

namespace {

const std::string kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// The inverse of DecodeDeveloperToken, as the developer's outside tool makes
// tokens, for realistic seeds to damage.
std::string EncodeDeveloperToken(std::string_view plain, std::string password,
                                 const std::string& salt) {
    while (password.size() < 32) password = password + TextHash4(password) + password;
    std::string d = XorCrypt(plain, salt);
    d = Rc4Crypt(d, password.substr(0, 16));
    d = Rc4VariantCrypt(d, password.substr(16));
    d = Rc4Crypt(d, salt.substr(0, 4));
    const std::string rest = "12345678" + salt + Base64Encode(d);
    return TextHash4(rest) + "x" + rest;
}

}  // namespace

TEST(RandomReportCodecInputTest, Base64RoundTripsAndDecodesAnything) {
    std::mt19937 rng(21001);
    for (int i = 0; i < 20000; ++i) {
        const std::string data = RandomBytes(rng, 64);
        const std::string encoded = Base64Encode(data);
        EXPECT_EQ(encoded.size() % 4, 0u);
        EXPECT_EQ(Base64Decode(encoded), data);
        // Any text decodes to at most three bytes per four characters (+3).
        const std::string text = (i % 2 == 0) ? RandomBytes(rng, 64) : RandomFrom(rng, kBase64Alphabet, 64);
        EXPECT_LE(Base64Decode(text).size(), text.size() * 3 / 4 + 3) << text;
        (void)Base64Decode(Mutate(rng, encoded, {"=", "==", "\r\n", " ", "-", "_"}));
    }
    for (const std::string& s : {std::string("="), std::string("===="), std::string("A"),
                                 std::string("AB=C"), Repeat("=", 5000), Repeat("A", 5001),
                                 std::string(100, '\0'), std::string(100, '\xFF')}) {
        (void)Base64Decode(s);
    }
}

TEST(RandomReportCodecInputTest, CheckedValues) {
    std::mt19937 rng(21002);
    for (int i = 0; i < 10000; ++i) {
        const std::string value = RandomBytes(rng, 40);
        const std::string checked = TraceMakeChecked(value);
        EXPECT_EQ(TraceReadChecked(checked), value);
        const std::string damaged = Mutate(rng, checked);
        const std::string read = TraceReadChecked(damaged);
        // A damaged value either still checks out or gives nothing.
        if (!read.empty()) {
            EXPECT_EQ(TraceMakeChecked(read).size() > 0, true);
            EXPECT_EQ(TraceReadChecked(TraceMakeChecked(read)), read);
        }
        (void)TraceReadChecked(RandomFrom(rng, kBase64Alphabet, 40));
        (void)TraceReadChecked(RandomBytes(rng, 40));
        EXPECT_EQ(Rc4Crypt(Rc4Crypt(value, "key"), "key"), value);
        (void)Rc4Crypt(value, "");
        (void)Rc4VariantCrypt(value, "");
        (void)Rc4VariantCrypt(value, RandomBytes(rng, 300));
        EXPECT_EQ(TextHash4(value).size(), 4u) << value;
    }
}

TEST(RandomReportCodecInputTest, DeveloperTokens) {
    std::mt19937 rng(21003);
    const std::vector<std::string> tokens = {
        EncodeDeveloperToken("TfrmMain.FormCreate", "pw", "AbCdEfGh"),
        EncodeDeveloperToken("", "", "saltsalt"),
        EncodeDeveloperToken("bin\0ary\xFF"s, "a-password-that-is-long-enough-already!",
                             "12345678"),
    };
    EXPECT_EQ(DecodeDeveloperToken(tokens[0], "pw"), "TfrmMain.FormCreate");
    for (int i = 0; i < 6000; ++i) {
        std::string token;
        switch (i % 3) {
            case 0: token = RandomBytes(rng, 60); break;
            case 1: token = RandomFrom(rng, "0123456789x" + kBase64Alphabet, 60); break;
            default: token = MutatedSeed(rng, tokens); break;
        }
        const std::string password = (i % 5 == 0) ? RandomBytes(rng, 40) : "pw";
        (void)DecodeDeveloperToken(token, password);
        // A token whose hash checks out but whose rest is short or odd.
        const std::string rest = RandomFrom(rng, kBase64Alphabet, 30);
        (void)DecodeDeveloperToken(TextHash4(rest) + "x" + rest, password);
    }
    for (const std::string& t : {std::string(""), std::string("x"), std::string("xx"),
                                 TextHash4("") + "x", TextHash4("a") + "xa",
                                 TextHash4(Repeat("A", 15)) + "x" + Repeat("A", 15),
                                 TextHash4(Repeat("A", 16)) + "x" + Repeat("A", 16)}) {
        (void)DecodeDeveloperToken(t, "pw");
    }
}

// Report texts with many name tokens, and hostile ones: the decoding stays
// linear. Each text is decoded at two sizes, n and 4n; the characters the
// decoder reads and compares may grow at most five times.
TEST(RandomReportCodecInputTest, DecodingTokensStaysLinear) {
    const std::string password = "pw";
    auto procedure = [&](int i) {
        return "[$1:" +
               EncodeDeveloperToken("TfrmMain.Proc" + std::to_string(i), password,
                                    "salt" + std::to_string(1000 + i % 9000)) +
               "]";
    };
    auto thread = [](int i) {
        return "[$2:" + TraceMakeChecked(XorWithKey("TCheckThread: " + std::to_string(i), ThreadNameTokenKey)) + "]";
    };
    const std::string repeated = procedure(7);
    struct Shape {
        const char* what;
        std::function<std::string(int)> text;  // the text with n tokens
    };
    const Shape shapes[] = {
        {"distinct procedure tokens on address lines",
         [&](int n) {
             std::string t;
             for (int i = 0; i < n; ++i)
                 t += "\r\n[x000000010000" + std::to_string(1000 + i % 9000) + "] " + procedure(i) + " (12)";
             return t;
         }},
        {"distinct thread tokens split by line breaks",
         [&](int n) {
             std::string t;
             for (int i = 0; i < n; ++i) t += "#" + std::to_string(i) + ": running\r\n" + thread(i) + "\r\n (1)";
             return t;
         }},
        {"one token again and again", [&](int n) { return Repeat(repeated + " ", n); }},
        {"deeply nested markers", [](int n) { return Repeat("[$1:", n) + Repeat("]", n); }},
        {"unclosed markers before one bracket", [](int n) { return Repeat("[$1:a[$2:b ", n) + "]"; }},
        {"markers that never close", [](int n) { return Repeat("[$1:[$2:[$", n); }},
        {"brackets and marker halves", [](int n) { return Repeat("] [$ 1:] [$\r\n2:]", n); }},
        {"failing tokens in both cases",
         [](int n) {
             std::string t;
             for (int i = 0; i < n; ++i) t += (i % 2 ? "[$1:AB" : "[$1:ab") + std::to_string(i % 50) + "] ";
             return t;
         }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        std::size_t small = 0, large = 0;
        (void)DecodeReportTokensWith(shape.text(4000), password, &small);
        (void)DecodeReportTokensWith(shape.text(16000), password, &large);
        EXPECT_GT(small, 0u);
        EXPECT_LE(large, 5 * small) << small << " steps for n, " << large << " for 4n";
    }
}
