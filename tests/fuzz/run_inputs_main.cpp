// Runs files through a fuzz target without the fuzzing engine, so that every
// compiler builds the targets and CTest replays their seed and regression
// inputs. Each argument is a file or a folder (every file below it, in name
// order). A file named *.recipe is not the input itself but a short program
// that builds it, so that inputs of many megabytes need not be kept in the
// tree; see recipe.h.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool ReadWhole(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void CollectFiles(const fs::path& path, std::vector<fs::path>& files) {
    if (fs::is_directory(path)) {
        std::vector<fs::path> inside;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(path))
            if (e.is_regular_file()) inside.push_back(e.path());
        std::sort(inside.begin(), inside.end());
        files.insert(files.end(), inside.begin(), inside.end());
    } else {
        files.push_back(path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!fs::exists(argv[i], ec)) {
            std::fprintf(stderr, "No such file or folder: %s\n", argv[i]);
            return 2;
        }
        CollectFiles(argv[i], files);
    }
    if (files.empty()) {
        std::fprintf(stderr, "No input files given.\n");
        return 2;
    }
    for (const fs::path& file : files) {
        std::string bytes;
        if (!ReadWhole(file, bytes)) {
            std::fprintf(stderr, "Cannot read %s\n", file.c_str());
            return 2;
        }
        if (file.extension() == ".recipe") {
            std::string error;
            std::string built;
            if (!bvfuzz::BuildRecipe(bytes, built, error)) {
                std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
                return 2;
            }
            bytes = std::move(built);
        }
        // Named before it runs: a crash or a hang must point at its input.
        std::printf("%s: %zu bytes\n", file.c_str(), bytes.size());
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("  done in %lld ms\n", static_cast<long long>(ms));
        std::fflush(stdout);
    }
    std::printf("%zu inputs run\n", files.size());
    return 0;
}
