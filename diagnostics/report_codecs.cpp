// CRC-tagged values, XOR, the 4-digit text hash, salts and the decoder of
// developer tokens.

#include "diagnostics/report_codecs.h"

#include <random>

#include <zlib.h>

// Turns report values into checked or masked text and back. TraceMakeChecked puts a decimal CRC
// and a colon before the text and encodes both, and TraceReadChecked reverses that, giving '' on a
// mismatch. DecodeDeveloperToken combines the hash, the XOR and the RC4 functions to open a token.
std::uint32_t TraceCrc32(const void* buf, std::size_t length) {
    if (length == 0) return 0;
    return static_cast<std::uint32_t>(
        crc32_z(0L, static_cast<const Bytef*>(buf), static_cast<z_size_t>(length)));
}

std::string Crc32Decimal(std::string_view s) {
    if (s.empty()) return {};
    return std::to_string(TraceCrc32(s.data(), s.size()));
}

std::string TraceMakeChecked(std::string_view s) {
    std::string plain = Crc32Decimal(s);
    plain += ':';
    plain += s;
    return Base64Encode(plain);
}

std::string TraceReadChecked(std::string_view v) {
    const std::string t = Base64Decode(v);
    // The CRC is all digits, so the first colon is the separator even when the data holds colons
    // of its own. Without a colon crc stays empty, which no non-empty data matches.
    const std::size_t colon = t.find(':');
    std::string_view crc, data = t;
    if (colon != std::string::npos) {
        crc = data.substr(0, colon);
        data.remove_prefix(colon + 1);
    }
    if (Crc32Decimal(data) != crc) return {};
    return std::string(data);
}

std::string XorWithKey(std::string_view data, std::string_view key) {
    std::string out(data);
    if (key.empty()) return out;  // nothing to mix in
    for (std::size_t i = 0, k = 0; i < out.size(); ++i) {
        out[i] = static_cast<char>(out[i] ^ key[k]);
        if (++k == key.size()) k = 0;
    }
    return out;
}

std::string XorCrypt(std::string_view data, std::string_view key) {
    return XorWithKey(data, key);
}

std::string TextHash4(std::string_view s) {
    std::int32_t h = 5381;
    for (unsigned char b : s) {
        // h is at most 999999 before this step, so the product fits 32 bits. For "a": 5381 * 6 +
        // 97 = 32383, then 32383 % 5381 + 7 = 104, doubled four times to 1664.
        h = h * 6 + b;
        if (h > 999999) h = h % 5381 + 7;
    }
    while (h > 9999) h = h % 5381 + 7;
    while (h < 1000) h *= 2;
    return std::to_string(h);
}

std::string RandomSalt() {
    std::random_device rd;
    std::uniform_int_distribution<int> code(0, 126);
    std::string raw(16, '\0');
    for (char& c : raw) c = static_cast<char>(code(rd));
    return Base64Encode(raw).substr(0, 8);
}

std::string DecodeDeveloperToken(std::string_view token, std::string_view password) {
    constexpr std::size_t kSkip = 8;  // the length of a salt
    // Each round turns n characters into 2n + 4 (0, 4, 12, 28, 60), so both 16-byte key offsets
    // below exist even for an empty password.
    std::string pass(password);
    while (pass.size() < 32) pass = pass + TextHash4(pass) + pass;

    const std::size_t x = token.find('x');
    if (x == std::string_view::npos) return std::string(token);
    const std::string_view hash = token.substr(0, x);
    const std::string_view rest = token.substr(x + 1);
    if (TextHash4(rest) != hash) return std::string(token);
    // A token too short to hold its skipped part and a whole salt cannot
    // have been made by the encoder (and would leave the salt keys empty).
    if (rest.size() < 2 * kSkip) return std::string(token);

    const std::string_view salt = rest.substr(kSkip, 8);
    const std::string_view body = rest.substr(2 * kSkip);
    // The order of these layers is fixed, and each has its own key: the salt's first half, the
    // password from byte 16, its first 16 bytes, then the whole salt.
    std::string d = Base64Decode(body);
    d = Rc4Crypt(d, salt.substr(0, 4));
    d = Rc4VariantCrypt(d, std::string_view(pass).substr(16));
    d = Rc4Crypt(d, std::string_view(pass).substr(0, 16));
    d = XorCrypt(d, salt);
    return d;
}
