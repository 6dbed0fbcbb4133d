// The settings file on a hostile file: load, read, write, erase and save,
// with the promises of reading and writing checked on the way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <QString>

#include "foundation/ini_file.h"
#include "foundation/string_routines.h"
#include "foundation/text_encoding.h"
#include "fuzz_support.h"

namespace {

constexpr std::string_view kSection = "Fuzz Section";
constexpr std::string_view kKey = "FuzzKey";
constexpr std::string_view kErased = "Fuzz Erased";

// The part of a line before "=" and inside "[...]", for probing what the
// file itself names.
void ProbeNames(const TMyIniFile& ini) {
    std::string section;
    const std::size_t lines = std::min<std::size_t>(ini.Lines().size(), 32);
    for (std::size_t i = 0; i < lines; ++i) {
        const std::string_view line = ini.Lines()[i];
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = std::string(line.substr(1, line.size() - 2));
            ini.FindSection(section);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key(line.substr(0, eq));
        ini.ReadString(section, key, "");
        ini.ReadInteger(section, key, 7);
        ini.ReadBool(section, key, true);
        ini.FindKey(section, key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = bvfuzz::AsText(data, size);
    const std::string path = bvfuzz::WriteInputFile("settings.ini", text);
    // The value written is the input's last bytes, as the engine's texts are:
    // valid UTF-8. (AnyTextToUtf8 passes encoded surrogates through, which
    // saving then replaces; the strict pass through QString keeps such
    // values out of the comparison.)
    const std::string piece =
        AnyTextToUtf8(std::string(text.substr(text.size() - std::min<std::size_t>(text.size(), 40))));
    const std::string value(TrimView(QString::fromStdString(piece).toStdString()));
    {
        TMyIniFile ini(path);
        ProbeNames(ini);
        ini.WriteString(kSection, kKey, value);
        BV_FUZZ_CHECK(ini.ReadString(kSection, kKey, "") == value);
        ini.WriteInteger(kSection, "Number", -123);
        BV_FUZZ_CHECK(ini.ReadInteger(kSection, "Number", 0) == -123);
        ini.WriteBool(kErased, "Flag", true);
        BV_FUZZ_CHECK(ini.ReadBool(kErased, "Flag", false));
        ini.GetText();
        // The destructor saves the changed file.
    }
    {
        TMyIniFile ini(path);
        BV_FUZZ_CHECK(ini.ReadString(kSection, kKey, "") == value);
        BV_FUZZ_CHECK(ini.ReadBool(kErased, "Flag", false));
        ini.EraseSection(kErased);
        // A file that already had the section may have it more than once.
        if (text.find(kErased) == std::string_view::npos) BV_FUZZ_CHECK(ini.FindSection(kErased) == -1);
    }
    return 0;
}
