#pragma once
// The error numbers of the HTTP layer (WinINet's numbers, which the callers
// test for) and the plain reason each one stands for, for log lines.

#include <cstdint>
#include <string_view>

inline constexpr std::uint32_t kInetErrorTimeout = 12002;
inline constexpr std::uint32_t kInetErrorInvalidUrl = 12005;
inline constexpr std::uint32_t kInetErrorUnrecognizedScheme = 12006;
inline constexpr std::uint32_t kInetErrorNameNotResolved = 12007;
inline constexpr std::uint32_t kInetErrorOperationCancelled = 12017;
inline constexpr std::uint32_t kInetErrorIncorrectHandleState = 12019;
inline constexpr std::uint32_t kInetErrorCannotConnect = 12029;
inline constexpr std::uint32_t kInetErrorConnectionAborted = 12030;
// The server's certificate was refused (unknown issuer, wrong name, expired).
inline constexpr std::uint32_t kInetErrorInvalidCa = 12045;
// The server closed the connection before any response came.
inline constexpr std::uint32_t kInetErrorInvalidServerResponse = 12152;
// A redirect chain went on past its limit.
inline constexpr std::uint32_t kInetErrorRedirectFailed = 12156;

// The reason of an error number in a few plain words ("connection refused");
// "request failed" for a number not listed above.
std::string_view InetErrorText(std::uint32_t error);
