#pragma once
// Where the installed browsers keep their default profile, their bookmark
// file and their program file. Every function computes its answer afresh and
// creates nothing; "" when nothing was found.

#include <string>

std::string ChromeProfileDir();
std::string EdgeProfileDir();
std::string BraveProfileDir();
std::string VivaldiProfileDir();
std::string FirefoxProfilesDir();

std::string ChromeBookmarksFile();
std::string EdgeBookmarksFile();
std::string BraveBookmarksFile();
std::string VivaldiBookmarksFile();
std::string FindFirefoxPlaces();

std::string ChromeExePath();
std::string EdgeExePath();
std::string FirefoxExePath();
std::string BraveExePath();
std::string VivaldiExePath();
