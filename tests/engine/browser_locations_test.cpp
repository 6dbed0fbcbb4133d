#include "engine/sources/browser_locations.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QString>

#include "engine_test_env.h"

namespace {

void MakeFile(const std::string& path, const std::string& content = "x") {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    bvtest::WriteFileBytes(path, content);
}

// Every entry below the folder, for "nothing was created".
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> entries;
    QDirIterator it(QString::fromStdString(folder), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) entries.push_back(it.next().toStdString());
    return entries;
}

class BrowserLocations : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        QDir().mkpath(QString::fromStdString(Bin()));
        ::setenv("PATH", Bin().c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

    std::string Bin() const { return env_.Dir().File("bin"); }
    std::string Firefox() const { return env_.Home() + "/.mozilla/firefox"; }

    bvtest::EngineTestEnv env_;
    std::string oldPath_;
};

using TLocation = std::string (*)();

TEST_F(BrowserLocations, NothingInstalledGivesEmptyAndCreatesNothing) {
    const std::vector<std::string> before = Entries(env_.Dir().Path());
    for (TLocation f : {ChromeProfileDir, EdgeProfileDir, BraveProfileDir, VivaldiProfileDir, FirefoxProfilesDir,
                        ChromeBookmarksFile, EdgeBookmarksFile, BraveBookmarksFile, VivaldiBookmarksFile,
                        FindFirefoxPlaces, ChromeExePath, EdgeExePath, FirefoxExePath, BraveExePath, VivaldiExePath})
        EXPECT_EQ(f(), "");
    EXPECT_EQ(Entries(env_.Dir().Path()), before);
}

TEST_F(BrowserLocations, OnlyAFileNamedBookmarksIsTheBookmarkFile) {
    struct Case {
        std::string profile;
        TLocation profileDir, bookmarksFile;
    };
    const Case cases[] = {
        {"google-chrome/Default", ChromeProfileDir, ChromeBookmarksFile},
        {"microsoft-edge/Default", EdgeProfileDir, EdgeBookmarksFile},
        {"BraveSoftware/Brave-Browser/Default", BraveProfileDir, BraveBookmarksFile},
        {"vivaldi/Default", VivaldiProfileDir, VivaldiBookmarksFile},
    };
    for (const Case& k : cases) {
        const std::string profile = env_.Config() + "/" + k.profile;
        MakeFile(profile + "/Bookmarks.bak");
        EXPECT_EQ(k.profileDir(), profile) << k.profile;
        EXPECT_EQ(k.bookmarksFile(), "") << k.profile;
        MakeFile(profile + "/Bookmarks");
        EXPECT_EQ(k.bookmarksFile(), profile + "/Bookmarks") << k.profile;
    }
}

TEST_F(BrowserLocations, ProfilesIniNamesTheFirefoxProfile) {
    MakeFile(Firefox() + "/aaa.first/places.sqlite");
    MakeFile(Firefox() + "/zzz.default-release/places.sqlite");
    const std::string elsewhere = env_.Dir().File("elsewhere/profile");
    MakeFile(elsewhere + "/places.sqlite");
    struct Case {
        const char* label;
        std::string ini;
        std::string found;
    };
    const Case cases[] = {
        {"no ini: the first in name order", "", Firefox() + "/aaa.first/places.sqlite"},
        {"install default, relative",
         "[Profile0]\r\nName=a\r\nIsRelative=1\r\nPath=aaa.first\r\n\r\n[Install4F96D1932A9F858E]\r\n"
         "Default=zzz.default-release\r\nLocked=1\r\n",
         Firefox() + "/zzz.default-release/places.sqlite"},
        {"default profile, relative",
         "[Profile1]\nName=a\nIsRelative=1\nPath=aaa.first\n\n[Profile0]\nName=z\nIsRelative=1\n"
         "Path=zzz.default-release\nDefault=1\n",
         Firefox() + "/zzz.default-release/places.sqlite"},
        {"default profile, absolute", "[Profile0]\nName=e\nIsRelative=0\nPath=" + elsewhere + "\nDefault=1\n",
         elsewhere + "/places.sqlite"},
        {"named profile without places", "[Install1]\nDefault=missing.profile\n",
         Firefox() + "/aaa.first/places.sqlite"},
    };
    for (const Case& k : cases) {
        if (k.ini.empty())
            QFile::remove(QString::fromStdString(Firefox() + "/profiles.ini"));
        else
            bvtest::WriteFileBytes(Firefox() + "/profiles.ini", k.ini);
        EXPECT_EQ(FindFirefoxPlaces(), k.found) << k.label;
    }
    EXPECT_EQ(FirefoxProfilesDir(), Firefox());
}

TEST_F(BrowserLocations, FirefoxBelowMozillaIsStillFound) {
    MakeFile(env_.Home() + "/.mozilla/old/places.sqlite");
    EXPECT_EQ(FirefoxProfilesDir(), env_.Home() + "/.mozilla");
    EXPECT_EQ(FindFirefoxPlaces(), env_.Home() + "/.mozilla/old/places.sqlite");
}

TEST_F(BrowserLocations, ProgramsAreFoundOnThePathByEachName) {
    struct Case {
        const char* name;
        TLocation exePath;
    };
    const Case cases[] = {
        {"google-chrome", ChromeExePath},   {"google-chrome-stable", ChromeExePath},
        {"microsoft-edge", EdgeExePath},    {"microsoft-edge-stable", EdgeExePath},
        {"brave-browser", BraveExePath},    {"vivaldi", VivaldiExePath},
        {"vivaldi-stable", VivaldiExePath}, {"firefox", FirefoxExePath},
        {"firefox-esr", FirefoxExePath},
    };
    for (const Case& k : cases) {
        const std::string program = Bin() + "/" + k.name;
        MakeFile(program, "#!/bin/sh\n");
        EXPECT_EQ(k.exePath(), "") << k.name << " not executable";
        ::chmod(program.c_str(), 0755);
        EXPECT_EQ(k.exePath(), program) << k.name;
        QFile::remove(QString::fromStdString(program));
    }
}

}  // namespace
