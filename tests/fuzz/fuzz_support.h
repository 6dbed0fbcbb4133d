#pragma once
// What the fuzz targets share: a private folder for the files a target
// writes, a private home so that nothing touches the real profile, and the
// Qt application object the targets that need one create once.
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

namespace bvfuzz {

// A folder of this process, made on first use, removed at exit; HOME and
// XDG_CONFIG_HOME point into it from then on.
const std::string& PrivateFolder();

// Writes the bytes to a file of the private folder; its full path.
std::string WriteInputFile(std::string_view name, std::string_view bytes);

// Makes the QCoreApplication (QGuiApplication when gui is true, drawn
// offscreen) on first use; later calls do nothing.
void EnsureApplication(bool gui = false);

// The input as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits an input made of parts: the text up to the first separator (all of
// it when there is none); rest moves on behind the separator.
inline std::string_view NextPart(std::string_view& rest, char separator) {
    const std::size_t end = rest.find(separator);
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

// Stops the run with a message when an invariant does not hold, so that the
// fuzzer keeps the input as a finding.
[[noreturn]] void InvariantBroken(const char* what, const char* file = nullptr, int line = 0);

}  // namespace bvfuzz

#define BV_FUZZ_CHECK(condition)                                                     \
    do {                                                                             \
        if (!(condition)) ::bvfuzz::InvariantBroken(#condition, __FILE__, __LINE__); \
    } while (false)
