/*
 * Gives a fuzz target one temporary folder per process, input files inside it and a single Qt
 * application. The first call of PrivateFolder creates the folder and redirects the home
 * variables; WriteInputFile and EnsureApplication both go through it. Failed setup, failed writes
 * and broken invariants abort the process.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QGuiApplication>

namespace bvfuzz {

namespace {

struct TPrivateFolder {
    std::string path;
    TPrivateFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bvfuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
        std::filesystem::create_directories(path + "/home");
        std::filesystem::create_directories(path + "/config");
        ::setenv("HOME", (path + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    }
    ~TPrivateFolder() {
        // With an error code remove_all reports failures without throwing, which would terminate
        // the process in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string& PrivateFolder() {
    static const TPrivateFolder folder;
    return folder.path;
}

std::string WriteInputFile(std::string_view name, std::string_view bytes) {
    const std::string path = PrivateFolder() + "/" + std::string(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // One check after close() covers opening, writing and flushing.
    if (!out) {
        std::fprintf(stderr, "Cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

void EnsureApplication(bool gui) {
    // Made once and never destroyed: the targets' static objects may still
    // hold Qt objects when the process ends.
    static QCoreApplication* app = nullptr;
    // The first call decides the kind: a later call with gui true keeps a QCoreApplication.
    if (app != nullptr) return;
    // The home variables must be set before Qt looks at them.
    PrivateFolder();
    // Qt keeps references to argc and argv, so they must live as long as the application.
    static int argc = 1;
    static char name[] = "bvfuzz";
    static char* argv[] = {name, nullptr};
    if (gui) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = new QGuiApplication(argc, argv);
    } else {
        app = new QCoreApplication(argc, argv);
    }
}

void InvariantBroken(const char* what, const char* file, int line) {
    if (file != nullptr)
        std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    else
        std::fprintf(stderr, "Invariant broken: %s\n", what);
    // abort() runs no static destructors, so the private folder stays on disk.
    std::abort();
}

}  // namespace bvfuzz
