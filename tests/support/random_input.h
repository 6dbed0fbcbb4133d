#pragma once
// Deterministic random inputs for the robustness tests of the routines that
// read untrusted text: random bytes, mutations of realistic seed texts and a
// few structured nasties. Every generator draws from a caller-owned
// std::mt19937 with a fixed seed, so a failure repeats exactly.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace bvtest {

// A number in [low, high].
inline std::size_t RandomIn(std::mt19937& rng, std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(rng);
}

// Bytes of any value, up to maxLength of them.
inline std::string RandomBytes(std::mt19937& rng, std::size_t maxLength) {
    std::string s(RandomIn(rng, 0, maxLength), '\0');
    for (char& c : s) c = static_cast<char>(RandomIn(rng, 0, 255));
    return s;
}

// Bytes drawn from an alphabet, so that the characters a reader reacts to
// come up often.
inline std::string RandomFrom(std::mt19937& rng, std::string_view alphabet,
                              std::size_t maxLength) {
    std::string s(RandomIn(rng, 0, maxLength), '\0');
    for (char& c : s) c = alphabet[RandomIn(rng, 0, alphabet.size() - 1)];
    return s;
}

// One random piece: a byte, a token of the alphabet's kind or a chunk of the
// text itself.
inline std::string RandomPiece(std::mt19937& rng, std::string_view text,
                               const std::vector<std::string>& tokens) {
    switch (RandomIn(rng, 0, 3)) {
        case 0: return std::string(1, static_cast<char>(RandomIn(rng, 0, 255)));
        case 1:
            if (!tokens.empty()) return tokens[RandomIn(rng, 0, tokens.size() - 1)];
            return "<";
        case 2: {
            if (text.empty()) return {};
            std::size_t from = RandomIn(rng, 0, text.size() - 1);
            return std::string(text.substr(from, RandomIn(rng, 1, 16)));
        }
        default: {
            static const char* const nasties[] = {
                "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xFF", "\xC0\xAF", "\xED\xA0\x80",
                "" /* NUL, below */, "&", "&#", "&#x", "%", "%G", "\\", "\"",
                "'", "<", ">", "<!--", "-->", "</", "=", ";", ":", "//", "#", "?", "\r\n",
                "\n", " ", "\t", "99999999999999999999", "-2147483648", "4294967296"};
            std::size_t i = RandomIn(rng, 0, std::size(nasties) - 1);
            if (i == 6) return std::string(1, '\0');  // the NUL byte
            return nasties[i];
        }
    }
}

// The seed text with a few random edits: insert, delete, duplicate a range,
// flip a byte, cut the end.
inline std::string Mutate(std::mt19937& rng, std::string_view seed,
                          const std::vector<std::string>& tokens = {}) {
    std::string s(seed);
    const std::size_t edits = RandomIn(rng, 1, 8);
    for (std::size_t e = 0; e < edits; ++e) {
        const std::size_t at = s.empty() ? 0 : RandomIn(rng, 0, s.size());
        switch (RandomIn(rng, 0, 5)) {
            case 0:  // insert
                s.insert(at, RandomPiece(rng, s, tokens));
                break;
            case 1:  // delete
                if (at < s.size()) s.erase(at, RandomIn(rng, 1, 12));
                break;
            case 2:  // duplicate a range
                if (at < s.size()) {
                    std::string part = s.substr(at, RandomIn(rng, 1, 40));
                    const std::size_t times = RandomIn(rng, 1, 4);
                    for (std::size_t t = 0; t < times; ++t) s.insert(at, part);
                }
                break;
            case 3:  // flip a byte
                if (at < s.size()) s[at] = static_cast<char>(s[at] ^ (1 << RandomIn(rng, 0, 7)));
                break;
            case 4:  // replace a byte
                if (at < s.size()) s[at] = static_cast<char>(RandomIn(rng, 0, 255));
                break;
            default:  // cut the end
                if (RandomIn(rng, 0, 3) == 0) s.resize(at);
                break;
        }
    }
    return s;
}

// A seed text, mutated most of the time and kept as it is sometimes.
inline std::string MutatedSeed(std::mt19937& rng, const std::vector<std::string>& seeds,
                               const std::vector<std::string>& tokens = {}) {
    const std::string& seed = seeds[RandomIn(rng, 0, seeds.size() - 1)];
    if (RandomIn(rng, 0, 9) == 0) return seed;
    return Mutate(rng, seed, tokens);
}

// A run of one text repeated: long runs, unterminated constructs, deep nesting.
inline std::string Repeat(std::string_view piece, std::size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) s.append(piece);
    return s;
}

// count distinct characters from U+4E00 on (3 UTF-8 bytes each), a "." after
// every labelLength of them: a host name that is hard for IDN encoding.
inline std::string DistinctCharacterHost(int count, int labelLength) {
    std::string host;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && i % labelLength == 0) host += '.';
        const unsigned c = 0x4E00u + static_cast<unsigned>(i);
        host += static_cast<char>(0xE0u | (c >> 12));
        host += static_cast<char>(0x80u | ((c >> 6) & 0x3Fu));
        host += static_cast<char>(0x80u | (c & 0x3Fu));
    }
    return host;
}

}  // namespace bvtest
