#include "engine/sources/browser_locations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string_view>
#include <vector>

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include "foundation/file_io.h"
#include "foundation/file_queries.h"
#include "foundation/string_routines.h"
#include "platform/ascii_case.h"
#include "platform/special_folders.h"

namespace {

// A folder below the per-user configuration folder when it exists.
std::string ConfigProfile(std::string_view below) {
    const std::string config = GetAppDataFolder();
    if (config.empty()) return {};
    const std::string folder = config + "/" + std::string(below);
    return MyDirectoryExists(folder) ? folder : std::string();
}

// Only a file named "Bookmarks" (no extension) counts.
std::string BookmarksIn(const std::string& profile) {
    return profile.empty() ? std::string() : FindFileRecursive(profile, "bookmarks.");
}

std::string HomeFolder() { return QDir::homePath().toStdString(); }

std::string FirefoxFolder() { return HomeFolder() + "/.mozilla/firefox"; }

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program on PATH by one of its names, else in its fixed folder.
std::string FindProgram(std::initializer_list<const char*> names, const char* fixedPath) {
    for (const char* name : names) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found.toStdString();
    }
    return IsExecutableFile(fixedPath) ? std::string(fixedPath) : std::string();
}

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

}  // namespace

std::string ChromeProfileDir() { return ConfigProfile("google-chrome/Default"); }
std::string EdgeProfileDir() { return ConfigProfile("microsoft-edge/Default"); }
std::string BraveProfileDir() { return ConfigProfile("BraveSoftware/Brave-Browser/Default"); }
std::string VivaldiProfileDir() { return ConfigProfile("vivaldi/Default"); }

std::string FirefoxProfilesDir() {
    const std::string firefox = FirefoxFolder();
    if (MyDirectoryExists(firefox)) return firefox;
    const std::string mozilla = HomeFolder() + "/.mozilla";
    return MyDirectoryExists(mozilla) ? mozilla : std::string();
}

std::string ChromeBookmarksFile() { return BookmarksIn(ChromeProfileDir()); }
std::string EdgeBookmarksFile() { return BookmarksIn(EdgeProfileDir()); }
std::string BraveBookmarksFile() { return BookmarksIn(BraveProfileDir()); }
std::string VivaldiBookmarksFile() { return BookmarksIn(VivaldiProfileDir()); }

std::string FindFirefoxPlaces() {
    const std::string firefox = FirefoxFolder();
    if (MyDirectoryExists(firefox)) {
        const std::string profile = ProfileNamedByIni(firefox);
        if (!profile.empty() && MyFileExists(profile + "/places.sqlite")) return profile + "/places.sqlite";
        std::string found = FindFileRecursive(firefox, "places.sqlite");
        if (!found.empty()) return found;
    }
    const std::string profiles = FirefoxProfilesDir();
    if (profiles.empty() || profiles == firefox) return {};
    return FindFileRecursive(profiles, "places.sqlite");
}

std::string ChromeExePath() {
    return FindProgram({"google-chrome", "google-chrome-stable"}, "/opt/google/chrome/google-chrome");
}
std::string EdgeExePath() {
    return FindProgram({"microsoft-edge", "microsoft-edge-stable"}, "/opt/microsoft/msedge/microsoft-edge");
}
std::string FirefoxExePath() { return FindProgram({"firefox", "firefox-esr"}, "/opt/firefox/firefox"); }
std::string BraveExePath() { return FindProgram({"brave-browser"}, "/opt/brave.com/brave/brave-browser"); }
std::string VivaldiExePath() { return FindProgram({"vivaldi", "vivaldi-stable"}, "/opt/vivaldi/vivaldi"); }
