#pragma once
// Where the installed browsers keep their default profile, their bookmark
// file and their program file, whether they came as the distribution's
// package, a snap or a flatpak. Chromium, the browser the distributions
// ship, stands in for Google Chrome when Chrome itself has no profile or
// program. Every function computes its answer afresh and creates nothing;
// "" when nothing was found.

#include <string>

// The profile folder that holds the bookmark file; without one, the first
// profile folder that exists (where a file dialog may start).
std::string ChromeProfileDir();
std::string EdgeProfileDir();
std::string BraveProfileDir();
std::string VivaldiProfileDir();
// The Firefox folder of the profiles: the one that holds the places file
// found; without one, the first in the order of the search that exists.
std::string FirefoxProfilesDir();

std::string ChromeBookmarksFile();
std::string EdgeBookmarksFile();
std::string BraveBookmarksFile();
std::string VivaldiBookmarksFile();
// places.sqlite of the profile profiles.ini names as default, else the first
// in name order; the first Firefox folder with a profiles.ini goes first.
std::string FindFirefoxPlaces();

// On PATH by each of the browser's names in turn, then in the snap and
// flatpak program folders, then in the browser's fixed folder under /opt.
std::string ChromeExePath();
std::string EdgeExePath();
std::string FirefoxExePath();
std::string BraveExePath();
std::string VivaldiExePath();
