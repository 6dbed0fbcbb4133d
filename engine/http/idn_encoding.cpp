/*
 * Rewrites the non-ASCII labels of a host name in their ASCII "xn--" form. IdnEncodeUrl takes the
 * host out of a URL and hands it to IdnEncodeHost, which cuts it at the dots and sends a label
 * with non-ASCII bytes through UTF-16 to PunycodeEncodeLabel and back to UTF-8. A label that
 * cannot or need not be encoded passes through unchanged, so no step reports an error.
 */
#include "engine/http/idn_encoding.h"

#include <QString>

#include <cstdint>
#include <limits>

#include "foundation/url_parts.h"

namespace {

// RFC 3492's parameters for Punycode.
constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 128;

// DNS allows no longer label. The encoding scans the label once per distinct
// character, so without this bound a host built for it costs quadratic time.
constexpr std::size_t kMaxLabelUnits = 63;
// Within that bound no delta reaches 2^32: between two digits written it grows
// by less than (65536 + length) * (length + 1).
static_assert((0x10000 + kMaxLabelUnits) * (kMaxLabelUnits + 1) < std::numeric_limits<std::uint32_t>::max());

// Needs d below 36: 0 to 25 give "a" to "z", 26 to 35 give "0" to "9".
char16_t EncodeDigit(std::uint32_t d) {
    return static_cast<char16_t>(d < 26 ? u'a' + d : u'0' + (d - 26));
}

// Derives the bias for the next delta from the size of the one just written. The first delta is
// cut far more, as it holds the jump from 128 up to the first character: 745 with 6 points becomes
// 1, stays under the loop's limit of 455, and gives a bias of 36 * 1 / 39 = 0.
std::uint32_t Adapt(std::uint32_t delta, std::uint32_t numPoints, bool firstTime) {
    delta = firstTime ? delta / kDamp : delta / 2;
    delta += delta / numPoints;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

bool IsLdhAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-';
}

bool StartsWithAce(std::u16string_view label) {
    if (label.size() < 4) return false;
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
    return lower(label[0]) == u'x' && lower(label[1]) == u'n' && label[2] == u'-' &&
           label[3] == u'-';
}

std::u16string Utf8ToUtf16(std::string_view s) {
    const QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()),
                          static_cast<std::size_t>(q.size()));
}

std::string Utf16ToUtf8(std::u16string_view s) {
    const QByteArray b =
        QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()))
            .toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

bool HasNonAscii(std::string_view s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 128) return true;
    }
    return false;
}

}  // namespace

std::u16string PunycodeEncodeLabel(std::u16string_view label) {
    const std::u16string unchanged(label);
    // A label that already begins with "xn--" counts as encoded and must not be encoded twice.
    if (label.empty() || label.size() > kMaxLabelUnits || StartsWithAce(label)) return unchanged;
    bool hasNonBasic = false;
    for (const char16_t c : label) {
        if (c >= 128) {
            hasNonBasic = true;
        } else if (!IsLdhAscii(c)) {
            return unchanged;  // "_", blanks and the like: not a host label we encode
        }
    }
    if (!hasNonBasic) return unchanged;

    std::u16string out = u"xn--";
    std::uint32_t basicCount = 0;
    for (const char16_t c : label) {
        if (c < 128) {
            out += c;
            ++basicCount;
        }
    }
    // This hyphen parts the plain characters from the digits, so it is written only when there are
    // plain ones: "bücher" starts as "xn--bcher-".
    if (basicCount > 0) out += u'-';

    const auto length = static_cast<std::uint32_t>(label.size());
    std::uint32_t n = kInitialN;
    std::uint32_t delta = 0;
    std::uint32_t bias = kInitialBias;
    std::uint32_t handled = basicCount;
    while (handled < length) {
        std::uint32_t m = std::numeric_limits<std::uint32_t>::max();
        for (const char16_t c : label) {
            if (c >= n && c < m) m = c;
        }
        // Skips all values between n and m at once, one step per value and insert position: for
        // "bücher" (252 - 128) * 6 = 744, and the "b" before the "ü" then makes it 745.
        delta += (m - n) * (handled + 1);
        n = m;
        for (const char16_t c : label) {
            if (c < n) {
                ++delta;
            } else if (c == n) {
                std::uint32_t q = delta;
                for (std::uint32_t k = kBase;; k += kBase) {
                    // With bias 72 the threshold is 1 for k = 36 and 72, and 26 for k = 108, so
                    // 745 gives the digits 10, 21 and 0, written "kva". A digit below its
                    // threshold ends the number.
                    const std::uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
                    if (q < t) break;
                    out += EncodeDigit(t + (q - t) % (kBase - t));
                    q = (q - t) / (kBase - t);
                }
                out += EncodeDigit(q);
                bias = Adapt(delta, handled + 1, handled == basicCount);
                delta = 0;
                ++handled;
            }
        }
        ++delta;
        ++n;
    }
    return out;
}

std::string IdnEncodeHost(std::string_view host) {
    std::string result;
    result.reserve(host.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label =
            host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An ASCII label never changes, nor does one with more than 4 bytes
        // per unit DNS allows: no UTF-8 sequence is longer than 4 bytes, so
        // it has too many units, and it is not converted for nothing.
        if (HasNonAscii(label) && label.size() <= 4 * kMaxLabelUnits) {
            result += Utf16ToUtf8(PunycodeEncodeLabel(Utf8ToUtf16(label)));
        } else {
            result += label;
        }
        if (dot == std::string_view::npos) break;
        result += '.';
        start = dot + 1;
    }
    return result;
}

std::string IdnEncodeUrl(std::string_view url) {
    const RCrackUrl parts = CrackUrl(url);
    const std::string encoded = IdnEncodeHost(parts.sHost);
    // The URL is put together anew only when its host changed; otherwise it comes back byte for
    // byte.
    if (encoded == parts.sHost) return std::string(url);
    std::string result = parts.sScheme + "://" + encoded;
    if (!parts.sPort.empty()) result += ":" + parts.sPort;
    result += '/';
    result += parts.sPath;
    return result;
}
