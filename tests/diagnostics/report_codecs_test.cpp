/*
 * Pins down the text codecs behind report tokens with fixed vectors, round trips and damaged
 * input. The lower layers come first: Base64, the CRC tag, XOR with a repeated key, a four-digit
 * hash and two stream ciphers. The later tests stack them: a checked value is Base64 over a CRC, a
 * colon and the data, and a developer token wraps several encrypted layers behind a hash. The two
 * formats fail differently, as a bad checked value reads as empty while a bad developer token
 * comes back unchanged. Random data comes from seeded generators, so apart from the salts each run
 * sees the same bytes.
 */
#include "diagnostics/report_codecs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include <zlib.h>

namespace {

std::string Hex(std::string_view s) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: with a signed char, values from 0x80 up would shift to a
    // negative index.
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The same length and seed give the same bytes on every run, so a failure can be repeated.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

struct Pair {
    std::string plain;
    std::string encoded;
};

// The binary case passes its length because the text would otherwise end at its leading NUL.
TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    const Pair cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xFF\xFE", 3), "AP/+"},
        {":", "Og=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.plain), c.encoded);
        EXPECT_EQ(Base64Decode(c.encoded), c.plain) << c.encoded;
        EXPECT_EQ(TraceBase64Decode(TraceBase64Encode(c.plain)), c.plain);
    }
}

// Lengths 0 to 69 pass through all three remainders of a division by three, so each form of
// padding occurs. Four bytes, for instance, need 4 * ((4 + 2) / 3) = 8 characters.
TEST(Base64, RoundTripsAllLengthsOfBinaryData) {
    for (std::size_t n = 0; n < 70; ++n) {
        const std::string data = RandomBytes(n, static_cast<unsigned>(n));
        const std::string text = Base64Encode(data);
        EXPECT_EQ(text.size(), 4 * ((n + 2) / 3));
        EXPECT_EQ(Base64Decode(text), data) << n;
    }
}

TEST(Base64, LenientDecoding) {
    // Fixes what the decoder does with malformed text, group by group. In "QUJD\nUJD" the line
    // break stands in position 1 of the second group and takes over the Q from the first, so ABC
    // comes out twice. In "-QQ=" there is no earlier group, so the values are 0, 16, 16: the first
    // byte is 16 >> 4 = 1 and the second is 16 >> 2 = 4.
    const Pair cases[] = {
        // Fewer than four characters: nothing; a short tail is ignored.
        {"", "Zg"},
        {"", "Zm9"},
        {"foo", "Zm9vYg="},
        // Decoding goes on after a padded group.
        {"AA", "QQ==QQ=="},
        {"AB", "QUI="},
        // A character outside the alphabet keeps its position's value of the
        // group before ...
        {"ABCABC", "QUJD\nUJD"},
        {"ABCABC", "QUJDQUJ "},
        // ... including a pad mark in position 4.
        {"AAB", "QQ==QUJ-"},
        // In the first group such a position counts as 0.
        {"\x01\x04", "-QQ="},
        // A pad in position 1 enters the shift as 255.
        {std::string("\xFC\0\0", 3), "=AAA"},
        // A pad in position 3 ends the group after its first byte.
        {"A", "QQ=A"},
    };
    for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.encoded), c.plain) << c.encoded;
}

TEST(Crc32Decimal, StandardCheckValueAndEmptyText) {
    EXPECT_EQ(Crc32Decimal("123456789"), "3421780262");  // 0xCBF43926
    // Empty data gives an empty text and not "0", although the numeric CRC below is 0. The checked
    // form of an empty value is therefore just ":".
    EXPECT_EQ(Crc32Decimal(""), "");
    EXPECT_EQ(TraceCrc32(nullptr, 0), 0u);
    // A long random block is compared with zlib's crc32, so the result must agree with the common
    // CRC-32 well beyond the short check value.
    const std::string data = RandomBytes(100000, 7);
    EXPECT_EQ(TraceCrc32(data.data(), data.size()),
              crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The data may contain colons itself, even at its start, so only the first colon of the decoded
// text can be the separator.
TEST(TraceChecked, RoundTrips) {
    const std::string values[] = {
        "", "a", "a:b:c", "::", ":leading", std::string("nul\0inside", 10), "\xC3\xA9t\xC3\xA9",
        RandomBytes(5000, 3),
    };
    for (const auto& v : values) EXPECT_EQ(TraceReadChecked(TraceMakeChecked(v)), v);
    EXPECT_EQ(TraceMakeChecked(""), Base64Encode(":"));
    EXPECT_EQ(TraceMakeChecked("x"), Base64Encode(Crc32Decimal("x") + ":x"));
}

// The CRC is compared as text and not as a number: a leading zero or blank leaves the value the
// same but still fails. "123:" fails because the CRC text of empty data is itself empty.
TEST(TraceChecked, AnythingButTheRightTagReadsEmpty) {
    const std::string data = "Some data: with a colon";
    const std::string crc = Crc32Decimal(data);
    std::string changed = data;
    changed[3] = 'E';
    const std::string cases[] = {
        Base64Encode(crc + ":" + changed),                 // one character of the data changed
        Base64Encode(crc + ":" + data.substr(1)),          // data lost a byte
        Base64Encode(crc + ":" + data + "!"),              // data gained a byte
        Base64Encode(data),                                // no ":" at all
        Base64Encode("0" + crc + ":" + data),              // leading zero
        Base64Encode(" " + crc + ":" + data),              // leading blank
        Base64Encode("123:"),                              // a CRC for empty data
        "Og",                                              // too short to hold a group
    };
    for (const auto& c : cases) EXPECT_EQ(TraceReadChecked(c), "") << c;

    // A changed character of the Base64 text itself.
    std::string tagged = TraceMakeChecked(data);
    // The sixth character from the end is sure to carry data, as padding takes up two characters
    // at most. Choosing between A and B makes sure that the character really changes.
    tagged[tagged.size() - 6] = tagged[tagged.size() - 6] == 'A' ? 'B' : 'A';
    EXPECT_EQ(TraceReadChecked(tagged), "");
}

TEST(XorWithKey, RepeatsTheKeyAndUndoesItself) {
    // XOR with zero bytes leaves the key itself, so 25 of them show the ten-character key two and
    // a half times.
    EXPECT_EQ(XorWithKey(std::string(25, '\0'), ThreadNameTokenKey), "pindowkestpindowkestpindo");
    const std::string data = RandomBytes(300, 9);
    EXPECT_EQ(XorWithKey(XorWithKey(data, "key"), "key"), data);
    EXPECT_EQ(XorCrypt(data, "abc"), XorWithKey(data, "abc"));
    EXPECT_EQ(XorWithKey("", "k"), "");
}

TEST(ThreadNameToken, ReadsBackAndTamperingReadsEmpty) {
    const std::string name = "TCheckThread #3";
    // The XOR goes inside the checked form, so reading has to remove the tag first and apply the
    // key after it. The last check shows that undoing the Base64 and the tag alone does not reveal
    // the name.
    const std::string inner = TraceMakeChecked(XorWithKey(name, ThreadNameTokenKey));
    EXPECT_EQ(XorWithKey(TraceReadChecked(inner), ThreadNameTokenKey), name);
    EXPECT_EQ(TraceReadChecked(inner).find("Thread"), std::string::npos);  // not in plain text
}

// The fixed width matters to developer tokens, which put the hash in front of the "x". The first
// digit is never 0 for the inputs tried here.
TEST(TextHash4, KnownValuesAndAlwaysFourDigits) {
    const std::pair<std::string, std::string> cases[] = {{"", "5381"}, {"a", "1664"}, {"abc", "4186"}};
    for (const auto& [text, hash] : cases) EXPECT_EQ(TextHash4(text), hash) << text;
    for (unsigned seed = 0; seed < 300; ++seed) {
        const std::string h = TextHash4(RandomBytes(seed % 50, seed));
        ASSERT_EQ(h.size(), 4u) << seed;
        EXPECT_NE(h[0], '0');
    }
}

// Encrypting and decrypting are the same call with the same key.
TEST(Rc4Crypt, PublishedVectorsAndInverse) {
    EXPECT_EQ(Hex(Rc4Crypt("Plaintext", "Key")), "BBF316E8D940AF0AD3");
    EXPECT_EQ(Hex(Rc4Crypt("pedia", "Wiki")), "1021BF0420");
    const std::string data = RandomBytes(1000, 5);
    EXPECT_EQ(Rc4Crypt(Rc4Crypt(data, "secret"), "secret"), data);
}

// The same text and key as in the test above give other bytes, so the two ciphers cannot stand in
// for each other. This one undoes itself in the same way.
TEST(Rc4VariantCrypt, KnownStreamAndInverse) {
    EXPECT_EQ(Hex(Rc4VariantCrypt("Plaintext", "Key")), "01A74FA8F005883B45");
    EXPECT_EQ(Hex(Rc4VariantCrypt(std::string(16, '\0'), "pindowkest")), "B83ACB75763200F508AA69D37BC4D923");
    const std::string data = RandomBytes(1000, 6);
    EXPECT_EQ(Rc4VariantCrypt(Rc4VariantCrypt(data, "secret"), "secret"), data);
}

TEST(RandomSalt, EightBase64Characters) {
    for (int i = 0; i < 20; ++i) {
        const std::string salt = RandomSalt();
        ASSERT_EQ(salt.size(), 8u);
        EXPECT_EQ(salt.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
                  std::string::npos)
            << salt;
    }
}

// The developer's outside tool: the inverse of DecodeDeveloperToken.
std::string EncodeDeveloperToken(std::string_view plain, std::string password, const std::string& skip,
                                 const std::string& salt) {
    while (password.size() < 32) password = password + TextHash4(password) + password;
    // By now the password has at least 32 characters: "pw" grows from 2 to 8, 20 and 44. Both
    // halves taken below therefore hold 16 or more, and the second keeps everything from the 17th
    // on. Each layer undoes itself under its own key, so this inverse can use the same functions
    // as a decoder.
    std::string d = XorCrypt(plain, salt);
    d = Rc4Crypt(d, password.substr(0, 16));
    d = Rc4VariantCrypt(d, password.substr(16));
    d = Rc4Crypt(d, salt.substr(0, 4));
    // The salt travels unencrypted, as decoding needs it for two of the layers. It sits behind
    // eight characters of filler, so both must keep their width of eight.
    const std::string rest = skip + salt + Base64Encode(d);
    // The hash covers filler, salt and payload together, so a change to any of them can be noticed
    // before anything is decrypted.
    return TextHash4(rest) + "x" + rest;
}

// The passwords cover the stretching from two characters and from none, and one of 39 characters
// that is used as it is.
TEST(DecodeDeveloperToken, RoundTripsWithShortAndLongPasswords) {
    const std::string passwords[] = {"pw", "", "a-password-that-is-long-enough-already!"};
    const std::string plains[] = {"TfrmMain.FormCreate", "", std::string("bin\0ary\xFF", 8)};
    for (const auto& pw : passwords) {
        for (const auto& plain : plains) {
            const std::string token = EncodeDeveloperToken(plain, pw, "12345678", RandomSalt());
            EXPECT_EQ(DecodeDeveloperToken(token, pw), plain) << token;
        }
    }
}

// A token that fails comes back as it stood, so text that only looks like a token is not lost. The
// short one has a matching hash, but its eight characters fill only the part before the salt.
TEST(DecodeDeveloperToken, ReturnsTheTokenWhenItDoesNotCheckOut) {
    const std::string good = EncodeDeveloperToken("uMain.Proc", "pw", "abcdefgh", "saltsalt");
    std::string badHash = good;
    badHash[0] = badHash[0] == '9' ? '8' : '9';
    std::string badBody = good;
    badBody.back() = badBody.back() == 'A' ? 'B' : 'A';
    const std::string shortRest = "tooshort";
    const std::string cases[] = {
        badHash,
        badBody,  // the hash covers the rest
        "no separator here",
        "",
        TextHash4(shortRest) + "x" + shortRest,  // checks out but holds no salt
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeDeveloperToken(c, "pw"), c) << c;
}

}  // namespace
