#include "engine/sources/browser_locations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "foundation/file_io.h"
#include "foundation/file_queries.h"
#include "foundation/string_routines.h"
#include "platform/ascii_case.h"
#include "platform/special_folders.h"

namespace {

std::string HomeFolder() { return QDir::homePath().toStdString(); }

// ---- Chromium family ----

// A browser's user-data folder: below the per-user configuration folder
// (the distribution's package) or below the home folder (snap, flatpak).
enum class TBase { Config, Home };

struct TDataFolder {
    TBase base;
    std::string_view below;
};

constexpr TDataFolder kChromeFolders[] = {
    {TBase::Config, "google-chrome"},
    {TBase::Home, ".var/app/com.google.Chrome/config/google-chrome"},
    // Chromium, after Chrome itself: what Debian and Ubuntu install.
    {TBase::Config, "chromium"},
    {TBase::Home, "snap/chromium/common/chromium"},
    {TBase::Home, ".var/app/org.chromium.Chromium/config/chromium"},
};
constexpr TDataFolder kEdgeFolders[] = {
    {TBase::Config, "microsoft-edge"},
    {TBase::Home, ".var/app/com.microsoft.Edge/config/microsoft-edge"},
};
constexpr TDataFolder kBraveFolders[] = {
    {TBase::Config, "BraveSoftware/Brave-Browser"},
    {TBase::Home, "snap/brave/current/.config/BraveSoftware/Brave-Browser"},
    {TBase::Home, ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser"},
};
constexpr TDataFolder kVivaldiFolders[] = {
    {TBase::Config, "vivaldi"},
    {TBase::Home, ".var/app/com.vivaldi.Vivaldi/config/vivaldi"},
};

// The default profile of the data folder; "" when its base is unknown.
std::string DefaultProfileOf(const TDataFolder& folder) {
    const std::string base = folder.base == TBase::Config ? GetAppDataFolder() : HomeFolder();
    if (base.empty()) return {};
    return base + "/" + std::string(folder.below) + "/Default";
}

// Only a file named "Bookmarks" (no extension) counts.
std::string BookmarksIn(const std::string& profile) { return FindFileRecursive(profile, "bookmarks."); }

struct TChromiumProfile {
    std::string folder;
    std::string bookmarks;
};

// The first profile that holds a bookmark file; without one, the first
// profile folder that exists and no file.
TChromiumProfile FindChromiumProfile(std::span<const TDataFolder> folders) {
    std::string firstExisting;
    for (const TDataFolder& folder : folders) {
        const std::string profile = DefaultProfileOf(folder);
        if (profile.empty() || !MyDirectoryExists(profile)) continue;
        std::string bookmarks = BookmarksIn(profile);
        if (!bookmarks.empty()) return {profile, std::move(bookmarks)};
        if (firstExisting.empty()) firstExisting = profile;
    }
    return {firstExisting, {}};
}

// ---- Firefox ----

// Below the home folder: the distribution's package, the snap, the flatpak.
constexpr std::string_view kFirefoxFolders[] = {
    ".mozilla/firefox",
    "snap/firefox/common/.mozilla/firefox",
    ".var/app/org.mozilla.firefox/.mozilla/firefox",
};

// The profile folder that profiles.ini names: the default of an install
// section, else the profile marked as default. "" when none is named.
std::string ProfileNamedByIni(const std::string& firefox) {
    std::vector<std::string> lines;
    LoadTextFileToStrings(firefox + "/profiles.ini", lines);
    std::string installDefault;
    std::string profileDefault;
    bool inInstall = false;
    bool inProfile = false;
    std::string path;
    bool isDefault = false;
    auto endProfile = [&] {
        if (inProfile && isDefault && profileDefault.empty()) profileDefault = path;
        path.clear();
        isDefault = false;
    };
    for (const std::string& raw : lines) {
        const std::string line = TrimText(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            endProfile();
            inInstall = AsciiStartsText(line, "[Install");
            inProfile = AsciiStartsText(line, "[Profile");
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = TrimText(line.substr(0, eq));
        const std::string value = TrimText(line.substr(eq + 1));
        if (inInstall && AsciiSameText(key, "Default") && installDefault.empty()) installDefault = value;
        if (inProfile && AsciiSameText(key, "Path")) path = value;
        if (inProfile && AsciiSameText(key, "Default")) isDefault = value == "1";
    }
    endProfile();
    const std::string named = !installDefault.empty() ? installDefault : profileDefault;
    if (named.empty()) return {};
    return named.front() == '/' ? named : firefox + "/" + named;
}

// The places file of one Firefox folder: the profile profiles.ini names,
// else the first in name order.
std::string PlacesIn(const std::string& firefox) {
    const std::string profile = ProfileNamedByIni(firefox);
    if (!profile.empty() && MyFileExists(profile + "/places.sqlite")) return profile + "/places.sqlite";
    return FindFileRecursive(firefox, "places.sqlite");
}

// The Firefox folders that exist, in the order they are searched. The first
// with a profiles.ini goes first: that is the Firefox in use, a folder
// without one is left over. An old layout kept its profiles right below
// ~/.mozilla, searched last when ~/.mozilla/firefox is missing.
std::vector<std::string> FirefoxFoldersInSearchOrder() {
    const std::string home = HomeFolder();
    std::vector<std::string> folders;
    for (std::string_view below : kFirefoxFolders) {
        std::string folder = home + "/" + std::string(below);
        if (MyDirectoryExists(folder)) folders.push_back(std::move(folder));
    }
    const auto withIni = std::find_if(folders.begin(), folders.end(),
                                      [](const std::string& folder) { return MyFileExists(folder + "/profiles.ini"); });
    if (withIni != folders.end()) std::rotate(folders.begin(), withIni, withIni + 1);
    const std::string mozilla = home + "/.mozilla";
    if (!MyDirectoryExists(mozilla + "/firefox") && MyDirectoryExists(mozilla)) folders.push_back(mozilla);
    return folders;
}

struct TFirefoxPlaces {
    std::string profilesDir;
    std::string places;
};

TFirefoxPlaces FindFirefoxProfile() {
    const std::vector<std::string> folders = FirefoxFoldersInSearchOrder();
    for (const std::string& folder : folders) {
        std::string places = PlacesIn(folder);
        if (!places.empty()) return {folder, std::move(places)};
    }
    return {folders.empty() ? std::string() : folders.front(), {}};
}

// ---- Programs ----

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Where snap and flatpak put the programs they install; often, but not
// always, on PATH.
QStringList PackageProgramFolders() {
    return {QStringLiteral("/snap/bin"), QStringLiteral("/var/lib/flatpak/exports/bin"),
            QString::fromStdString(HomeFolder() + "/.local/share/flatpak/exports/bin")};
}

// The first of the names found in the folders (PATH when none are given).
std::string FindFirstName(std::span<const char* const> names, const QStringList& folders = {}) {
    for (const char* name : names) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name), folders);
        if (!found.isEmpty()) return found.toStdString();
    }
    return {};
}

// The program by one of its names, in the order of the names: on PATH, then
// in the package folders, then in its fixed folder.
std::string FindProgram(std::span<const char* const> names, const char* fixedPath) {
    std::string found = FindFirstName(names);
    if (found.empty()) found = FindFirstName(names, PackageProgramFolders());
    if (found.empty() && IsExecutableFile(fixedPath)) found = fixedPath;
    return found;
}

constexpr const char* kChromeNames[] = {"google-chrome", "google-chrome-stable", "com.google.Chrome",
                                        "chromium",      "chromium-browser",     "org.chromium.Chromium"};
constexpr const char* kEdgeNames[] = {"microsoft-edge", "microsoft-edge-stable", "com.microsoft.Edge"};
constexpr const char* kBraveNames[] = {"brave-browser", "brave", "com.brave.Browser"};
constexpr const char* kVivaldiNames[] = {"vivaldi", "vivaldi-stable", "com.vivaldi.Vivaldi"};
constexpr const char* kFirefoxNames[] = {"firefox", "firefox-esr", "org.mozilla.firefox"};

}  // namespace

std::string ChromeProfileDir() { return FindChromiumProfile(kChromeFolders).folder; }
std::string EdgeProfileDir() { return FindChromiumProfile(kEdgeFolders).folder; }
std::string BraveProfileDir() { return FindChromiumProfile(kBraveFolders).folder; }
std::string VivaldiProfileDir() { return FindChromiumProfile(kVivaldiFolders).folder; }
std::string FirefoxProfilesDir() { return FindFirefoxProfile().profilesDir; }

std::string ChromeBookmarksFile() { return FindChromiumProfile(kChromeFolders).bookmarks; }
std::string EdgeBookmarksFile() { return FindChromiumProfile(kEdgeFolders).bookmarks; }
std::string BraveBookmarksFile() { return FindChromiumProfile(kBraveFolders).bookmarks; }
std::string VivaldiBookmarksFile() { return FindChromiumProfile(kVivaldiFolders).bookmarks; }
std::string FindFirefoxPlaces() { return FindFirefoxProfile().places; }

std::string ChromeExePath() { return FindProgram(kChromeNames, "/opt/google/chrome/google-chrome"); }
std::string EdgeExePath() { return FindProgram(kEdgeNames, "/opt/microsoft/msedge/microsoft-edge"); }
std::string FirefoxExePath() { return FindProgram(kFirefoxNames, "/opt/firefox/firefox"); }
std::string BraveExePath() { return FindProgram(kBraveNames, "/opt/brave.com/brave/brave-browser"); }
std::string VivaldiExePath() { return FindProgram(kVivaldiNames, "/opt/vivaldi/vivaldi"); }
