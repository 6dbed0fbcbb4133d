#pragma once
// CRC-32 (zlib/PKZIP) of byte strings, CRC-tagged values and small number texts.

#include <cstdint>
#include <string>
#include <string_view>

std::uint32_t Crc32OfText(std::string_view s);
std::uint32_t Crc32Buf(const void* buf, std::uint32_t length);
std::string Crc32Text(std::string_view s);
std::string DecodeCrcBase64(std::string_view tagged);
std::string DecodeCheckedValue(std::string_view tagged);
std::int32_t SmallTextHash(std::string_view s);
std::string SmallTextHashStr(std::string_view s);
std::string HexPairsToStr(std::string_view s);
// Throws std::invalid_argument for a character that is not a hexadecimal digit.
std::int32_t HexStrToInt(std::string_view s);
