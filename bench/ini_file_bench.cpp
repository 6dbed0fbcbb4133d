// The settings file at a size far beyond the program's own: load 10000 keys,
// read 1000 of them spread over the file, change 100 and save.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>

#include "foundation/file_io.h"
#include "foundation/ini_file.h"

namespace {

// Times a whole round on a generated settings file: construct the object, read, write, and save as
// it goes out of scope. The file is written once ahead of the loop, so from the second round on
// the input is what the previous round saved.
constexpr int kSections = 100;
constexpr int kKeysPerSection = 100;  // 10000 keys

std::string SectionName(int s) { return "Section" + std::to_string(s); }
std::string KeyName(int k) { return "key_" + std::to_string(k) + "_width"; }

// For s = 3 and k = 7 the line is key_7_width=3007\92value; a blank line parts the sections.
std::string SettingsText() {
    std::string text;
    for (int s = 0; s < kSections; ++s) {
        if (s > 0) text += "\r\n";
        text += "[" + SectionName(s) + "]\r\n";
        for (int k = 0; k < kKeysPerSection; ++k)
            text += KeyName(k) + "=" + std::to_string(s * 1000 + k) + "\\92value\r\n";
    }
    return text;
}

void BM_IniFileLoadReadChangeSave(benchmark::State& state) {
    QTemporaryDir dir(QDir::tempPath() + "/bvbench-XXXXXX");
    const std::string file = dir.path().toStdString() + "/brokvine.ini";
    if (!SaveTextFile(file, SettingsText(), false)) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        TMyIniFile ini(file);
        std::size_t total = 0;
        for (int i = 0; i < 1000; ++i) {
            // 7919 shares no factor with 10000, so the 1000 reads hit 1000 different keys: i = 1
            // gives 7919, which is key_19_width in Section79.
            const int n = (i * 7919) % (kSections * kKeysPerSection);  // spread over the file
            total += ini.ReadString(SectionName(n / kKeysPerSection), KeyName(n % kKeysPerSection), "").size();
        }
        benchmark::DoNotOptimize(total);
        // Raised ahead of the writes, so each round stores a number that differs from the one the
        // round before it stored.
        ++round;
        for (int i = 0; i < 100; ++i) {
            const int n = (i * 97) % (kSections * kKeysPerSection);
            ini.WriteInteger(SectionName(n / kKeysPerSection), KeyName(n % kKeysPerSection), round);
        }
    }  // the destructor saves
}

}  // namespace

BENCHMARK(BM_IniFileLoadReadChangeSave)->Unit(benchmark::kMillisecond);
