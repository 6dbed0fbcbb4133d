#pragma once
// Codecs behind report tokens and CRC-tagged values: Base64, CRC-32 text,
// XOR, the 4-digit hash, RC4 and its variant, developer-token decoding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The key of thread-name tokens.
inline constexpr std::string_view ThreadNameTokenKey = "pindowkest";

std::string Base64Encode(std::string_view data);
std::string Base64Decode(std::string_view text);
inline std::string TraceBase64Encode(std::string_view d) { return Base64Encode(d); }
inline std::string TraceBase64Decode(std::string_view t) { return Base64Decode(t); }

std::uint32_t TraceCrc32(const void* buf, std::size_t length);
std::string Crc32Decimal(std::string_view s);
std::string TraceMakeChecked(std::string_view s);
std::string TraceReadChecked(std::string_view v);

std::string XorWithKey(std::string_view data, std::string_view key);
std::string XorCrypt(std::string_view data, std::string_view key);
std::string TextHash4(std::string_view s);
std::string RandomSalt();
std::string Rc4Crypt(std::string_view data, std::string_view key);
std::string Rc4VariantCrypt(std::string_view data, std::string_view key);
std::string DecodeDeveloperToken(std::string_view token, std::string_view password);
