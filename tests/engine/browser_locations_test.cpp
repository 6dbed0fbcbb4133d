/*
 * Checks how browser profile folders, bookmark files and programs are located, using small file
 * trees built below a temporary home, configuration and PATH folder. The fixture points PATH at
 * its own bin folder, and BrowserInstalls also moves the configuration folder below the home
 * folder so that one call can wipe a whole case. A test creates files, calls the lookup functions
 * with no arguments and compares the returned paths, where "" means nothing was found. The tables
 * fix the search order among package, snap and flatpak installs, so reordering a search list shows
 * up here.
 */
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

// The parent folders are made first, because writing a file does not create them.
void MakeFile(const std::string& path, const std::string& content = "x") {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    bvtest::WriteFileBytes(path, content);
}

// Every entry below the folder, for "nothing was created".
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> entries;
    // Hidden is needed because folders such as .mozilla start with a dot; without it, something
    // created inside them would go unnoticed.
    QDirIterator it(QString::fromStdString(folder), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) entries.push_back(it.next().toStdString());
    return entries;
}

class BrowserLocations : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv may return null, which a std::string cannot be built from, and its pointer may
        // become invalid after setenv. The value is therefore copied before PATH is replaced. With
        // PATH reduced to one folder, browsers installed on the machine running the tests are not
        // found through it.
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
    // Taken after SetUp, so the bin folder and whatever the environment made are part of both
    // lists and do not count as created by a lookup.
    const std::vector<std::string> before = Entries(env_.Dir().Path());
    // The lookups share one signature without parameters, so a plain function pointer is enough to
    // run them through one loop.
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
        // The backup file comes first, so that the profile folder exists without a bookmark file.
        // At this point the profile lookup already answers, while the bookmark lookup must still
        // return "" instead of accepting a name that merely starts with "Bookmarks".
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
    // This profile lies outside the Firefox folder, so it can be reached only through an absolute
    // path in profiles.ini.
    const std::string elsewhere = env_.Dir().File("elsewhere/profile");
    MakeFile(elsewhere + "/places.sqlite");
    struct Case {
        const char* label;
        std::string ini;
        std::string found;
    };
    // Name order alone would give aaa.first, so the cases that expect zzz.default-release prove
    // that profiles.ini was read. In the second case Profile0 names aaa.first, but the Default of
    // the Install section wins; its CRLF line ends must not become part of the path. In the last
    // case missing.profile has no places.sqlite, and the search falls back to aaa.first.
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
        // An empty ini text stands for no file at all, so a profiles.ini left by another case has
        // to go. Removing a file that does not exist merely returns false.
        if (k.ini.empty())
            QFile::remove(QString::fromStdString(Firefox() + "/profiles.ini"));
        else
            bvtest::WriteFileBytes(Firefox() + "/profiles.ini", k.ini);
        EXPECT_EQ(FindFirefoxPlaces(), k.found) << k.label;
    }
    // The folder lookup does not depend on which profile the ini names, even with the last case's
    // broken reference still on disk.
    EXPECT_EQ(FirefoxProfilesDir(), Firefox());
}

TEST_F(BrowserLocations, FirefoxBelowMozillaIsStillFound) {
    // No firefox folder exists below .mozilla here, so the search settles for .mozilla itself and
    // finds the profile "old" directly inside it.
    MakeFile(env_.Home() + "/.mozilla/old/places.sqlite");
    EXPECT_EQ(FirefoxProfilesDir(), env_.Home() + "/.mozilla");
    EXPECT_EQ(FindFirefoxPlaces(), env_.Home() + "/.mozilla/old/places.sqlite");
}

// The locations of a table, written below a home folder that is emptied
// first; the configuration folder is the usual ~/.config.
class BrowserInstalls : public BrowserLocations {
protected:
    void SetUp() override {
        // The base SetUp must still run, since it isolates PATH. The configuration folder is then
        // placed below the home folder, because FreshHome empties only that one and a case would
        // otherwise see the profiles of the case before.
        BrowserLocations::SetUp();
        ::setenv("XDG_CONFIG_HOME", (env_.Home() + "/.config").c_str(), 1);
    }

    void FreshHome() const {
        // removeRecursively deletes the home folder itself as well, so it has to be made again.
        QDir(QString::fromStdString(env_.Home())).removeRecursively();
        QDir().mkpath(QString::fromStdString(env_.Home()));
    }
    // "" stays "": nothing found.
    std::string InHome(const std::string& below) const { return below.empty() ? below : env_.Home() + "/" + below; }
};

TEST_F(BrowserInstalls, ChromiumFamilyProfilesAreSearchedInOrder) {
    struct Case {
        const char* label;
        // Files to create, relative to the home folder. Their order is the order of creation and
        // must not influence the result.
        std::vector<std::string> files;
        TLocation profileDir, bookmarksFile;
        std::string profile;  // expected, below the home folder
        bool hasBookmarks;
    };
    // The same profile path appears below different roots: .config for a distribution package,
    // snap/... for a snap and .var/app/<id>/config for a flatpak.
    const std::string chrome = ".config/google-chrome/Default";
    const std::string chromeFlatpak = ".var/app/com.google.Chrome/config/google-chrome/Default";
    const std::string chromium = ".config/chromium/Default";
    const std::string chromiumSnap = "snap/chromium/common/chromium/Default";
    const std::string chromiumFlatpak = ".var/app/org.chromium.Chromium/config/chromium/Default";
    // A folder with a Bookmarks file beats an earlier folder without one. In "a profile without
    // bookmarks gives way", Chrome has only Preferences and the distribution's Chromium only
    // Bookmarks.bak, so the Chromium snap is chosen. If no folder has bookmarks, the first
    // existing one in search order is returned: the snap comes before the flatpak although its
    // file is created second.
    const Case cases[] = {
        {"Chromium of the distribution",
         {chromium + "/Bookmarks"},
         ChromeProfileDir,
         ChromeBookmarksFile,
         chromium,
         true},
        {"Chromium snap", {chromiumSnap + "/Bookmarks"}, ChromeProfileDir, ChromeBookmarksFile, chromiumSnap, true},
        {"Chromium flatpak",
         {chromiumFlatpak + "/Bookmarks"},
         ChromeProfileDir,
         ChromeBookmarksFile,
         chromiumFlatpak,
         true},
        {"Chrome before Chromium",
         {chromium + "/Bookmarks", chrome + "/Bookmarks"},
         ChromeProfileDir,
         ChromeBookmarksFile,
         chrome,
         true},
        {"Chrome flatpak before Chromium",
         {chromium + "/Bookmarks", chromeFlatpak + "/Bookmarks"},
         ChromeProfileDir,
         ChromeBookmarksFile,
         chromeFlatpak,
         true},
        {"a profile without bookmarks gives way",
         {chrome + "/Preferences", chromium + "/Bookmarks.bak", chromiumSnap + "/Bookmarks"},
         ChromeProfileDir,
         ChromeBookmarksFile,
         chromiumSnap,
         true},
        {"no bookmarks: the first profile folder",
         {chromiumFlatpak + "/Preferences", chromiumSnap + "/Preferences"},
         ChromeProfileDir,
         ChromeBookmarksFile,
         chromiumSnap,
         false},
        {"Chromium stands in for Chrome only", {chromium + "/Bookmarks"}, EdgeProfileDir, EdgeBookmarksFile, "", false},
        {"Edge flatpak",
         {".var/app/com.microsoft.Edge/config/microsoft-edge/Default/Bookmarks"},
         EdgeProfileDir,
         EdgeBookmarksFile,
         ".var/app/com.microsoft.Edge/config/microsoft-edge/Default",
         true},
        {"Brave snap",
         {"snap/brave/current/.config/BraveSoftware/Brave-Browser/Default/Bookmarks"},
         BraveProfileDir,
         BraveBookmarksFile,
         "snap/brave/current/.config/BraveSoftware/Brave-Browser/Default",
         true},
        {"Brave flatpak after the snap",
         {".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Bookmarks",
          "snap/brave/current/.config/BraveSoftware/Brave-Browser/Default/Bookmarks"},
         BraveProfileDir,
         BraveBookmarksFile,
         "snap/brave/current/.config/BraveSoftware/Brave-Browser/Default",
         true},
        {"Brave flatpak",
         {".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Bookmarks"},
         BraveProfileDir,
         BraveBookmarksFile,
         ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default",
         true},
        {"Vivaldi flatpak",
         {".var/app/com.vivaldi.Vivaldi/config/vivaldi/Default/Bookmarks"},
         VivaldiProfileDir,
         VivaldiBookmarksFile,
         ".var/app/com.vivaldi.Vivaldi/config/vivaldi/Default",
         true},
    };
    for (const Case& k : cases) {
        FreshHome();
        for (const std::string& file : k.files) MakeFile(InHome(file));
        // Both lookups have to settle on the same profile, so the bookmark path is expected inside
        // the folder that the profile lookup returned, or "" when that folder has no bookmarks.
        EXPECT_EQ(k.profileDir(), InHome(k.profile)) << k.label;
        EXPECT_EQ(k.bookmarksFile(), k.hasBookmarks ? InHome(k.profile) + "/Bookmarks" : "") << k.label;
    }
}

TEST_F(BrowserInstalls, FirefoxOfEachInstallIsFound) {
    // Profiles and profiles.ini vary independently, because the search weighs them separately: the
    // ini moves a folder forward, while a places.sqlite decides whether it can be used. Nothing
    // still creates the empty folder.
    enum class Content { ProfilesAndIni, ProfilesOnly, IniOnly, Nothing };
    struct Install {
        std::string folder;
        Content content;
    };
    struct Case {
        const char* label;
        std::vector<Install> installs;
        std::string profilesDir;  // expected, below the home folder
        std::string profile;      // "" when no places file is found
    };
    const std::string package = ".mozilla/firefox";
    const std::string snap = "snap/firefox/common/.mozilla/firefox";
    const std::string flatpak = ".var/app/org.mozilla.firefox/.mozilla/firefox";
    // Folders with a profiles.ini are tried first, then the rest in list order. In the fourth case
    // the package folder has profiles but no ini, so the snap wins although the package normally
    // precedes it. A folder whose ini leads to no places.sqlite gives way to a later one with
    // profiles. When no folder has profiles, the one with the ini is still reported as the
    // profiles folder and the places lookup returns "".
    const Case cases[] = {
        {"snap: the default beats name order", {{snap, Content::ProfilesAndIni}}, snap, "zzz.default-release"},
        {"flatpak", {{flatpak, Content::ProfilesAndIni}}, flatpak, "zzz.default-release"},
        {"package before snap",
         {{snap, Content::ProfilesAndIni}, {package, Content::ProfilesAndIni}},
         package,
         "zzz.default-release"},
        {"the first folder with profiles.ini goes first",
         {{package, Content::ProfilesOnly}, {snap, Content::ProfilesAndIni}, {flatpak, Content::ProfilesAndIni}},
         snap,
         "zzz.default-release"},
        {"no profiles.ini: list order, then name order",
         {{flatpak, Content::ProfilesOnly}, {snap, Content::ProfilesOnly}},
         snap,
         "aaa.first"},
        {"profiles.ini without profiles gives way",
         {{snap, Content::IniOnly}, {flatpak, Content::ProfilesOnly}},
         flatpak,
         "aaa.first"},
        {"no profiles: the folder searched first",
         {{flatpak, Content::IniOnly}, {snap, Content::Nothing}},
         flatpak,
         ""},
    };
    for (const Case& k : cases) {
        FreshHome();
        for (const Install& install : k.installs) {
            const std::string folder = InHome(install.folder);
            QDir().mkpath(QString::fromStdString(folder));
            if (install.content == Content::ProfilesAndIni || install.content == Content::ProfilesOnly) {
                MakeFile(folder + "/aaa.first/places.sqlite");
                MakeFile(folder + "/zzz.default-release/places.sqlite");
            }
            // The default profile is zzz.default-release while name order would pick aaa.first, so
            // the profile found tells whether this ini was used.
            if (install.content == Content::ProfilesAndIni || install.content == Content::IniOnly)
                MakeFile(folder + "/profiles.ini",
                         "[Profile1]\nName=a\nIsRelative=1\nPath=aaa.first\n\n"
                         "[Profile0]\nName=z\nIsRelative=1\nPath=zzz.default-release\nDefault=1\n");
        }
        const std::string profilesDir = InHome(k.profilesDir);
        EXPECT_EQ(FirefoxProfilesDir(), profilesDir) << k.label;
        // The places file must lie in the folder that FirefoxProfilesDir reports; two lookups that
        // disagreed about the install would fail here.
        EXPECT_EQ(FindFirefoxPlaces(), k.profile.empty() ? "" : profilesDir + "/" + k.profile + "/places.sqlite")
            << k.label;
    }
}

TEST_F(BrowserLocations, ProgramsAreFoundOnThePathByEachName) {
    struct Case {
        const char* name;
        TLocation exePath;
    };
    const Case cases[] = {
        {"google-chrome", ChromeExePath},
        {"google-chrome-stable", ChromeExePath},
        {"com.google.Chrome", ChromeExePath},
        {"chromium", ChromeExePath},
        {"chromium-browser", ChromeExePath},
        {"org.chromium.Chromium", ChromeExePath},
        {"microsoft-edge", EdgeExePath},
        {"microsoft-edge-stable", EdgeExePath},
        {"com.microsoft.Edge", EdgeExePath},
        {"brave-browser", BraveExePath},
        {"brave", BraveExePath},
        {"com.brave.Browser", BraveExePath},
        {"vivaldi", VivaldiExePath},
        {"vivaldi-stable", VivaldiExePath},
        {"com.vivaldi.Vivaldi", VivaldiExePath},
        {"firefox", FirefoxExePath},
        {"firefox-esr", FirefoxExePath},
        {"org.mozilla.firefox", FirefoxExePath},
    };
    for (const Case& k : cases) {
        const std::string program = Bin() + "/" + k.name;
        MakeFile(program, "#!/bin/sh\n");
        // The file exists under the right name but has no execute bit yet, so it must not count as
        // a program. The same lookup succeeds once chmod has added the bit.
        EXPECT_EQ(k.exePath(), "") << k.name << " not executable";
        ::chmod(program.c_str(), 0755);
        EXPECT_EQ(k.exePath(), program) << k.name;
        // Several names lead to the same browser, so a leftover program could answer for the next
        // case. For example, google-chrome would still be found when chromium is tested.
        QFile::remove(QString::fromStdString(program));
    }
}

TEST_F(BrowserLocations, TheEarlierNameWinsWhenTwoAreOnThePath) {
    struct Case {
        const char* first;
        const char* later;
        TLocation exePath;
    };
    const Case cases[] = {
        {"google-chrome-stable", "chromium", ChromeExePath},
        {"com.google.Chrome", "chromium", ChromeExePath},
        {"chromium", "org.chromium.Chromium", ChromeExePath},
        {"microsoft-edge-stable", "com.microsoft.Edge", EdgeExePath},
        {"brave-browser", "brave", BraveExePath},
        {"vivaldi-stable", "com.vivaldi.Vivaldi", VivaldiExePath},
        {"firefox-esr", "org.mozilla.firefox", FirefoxExePath},
    };
    for (const Case& k : cases) {
        const std::string first = Bin() + "/" + k.first;
        const std::string later = Bin() + "/" + k.later;
        // The later name is created first, so the expected winner cannot come from the order of
        // creation.
        for (const std::string& program : {later, first}) {
            MakeFile(program, "#!/bin/sh\n");
            ::chmod(program.c_str(), 0755);
        }
        EXPECT_EQ(k.exePath(), first) << k.first << " before " << k.later;
        for (const std::string& program : {first, later}) QFile::remove(QString::fromStdString(program));
    }
}

// A flatpak installed for the user alone puts its program in the home
// folder, which PATH need not name; PATH still goes first.
TEST_F(BrowserLocations, UserFlatpakProgramsAreFoundAfterThePath) {
    const std::string exports = env_.Home() + "/.local/share/flatpak/exports/bin";
    const std::string flatpak = exports + "/org.chromium.Chromium";
    MakeFile(flatpak, "#!/bin/sh\n");
    ::chmod(flatpak.c_str(), 0755);
    EXPECT_EQ(ChromeExePath(), flatpak);
    // The lookup in the exports folder goes by program name too: a Chromium there does not count
    // as Firefox.
    EXPECT_EQ(FirefoxExePath(), "");

    // The flatpak's program stays in place, so both candidates exist when the second lookup runs.
    const std::string onPath = Bin() + "/chromium-browser";
    MakeFile(onPath, "#!/bin/sh\n");
    ::chmod(onPath.c_str(), 0755);
    EXPECT_EQ(ChromeExePath(), onPath);
}

}  // namespace
