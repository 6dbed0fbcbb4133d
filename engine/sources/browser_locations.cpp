#include "engine/sources/browser_locations.h"

// Until the locations are known, no browser is found.
std::string ChromeProfileDir() { return {}; }
std::string EdgeProfileDir() { return {}; }
std::string BraveProfileDir() { return {}; }
std::string VivaldiProfileDir() { return {}; }
std::string FirefoxProfilesDir() { return {}; }

std::string ChromeBookmarksFile() { return {}; }
std::string EdgeBookmarksFile() { return {}; }
std::string BraveBookmarksFile() { return {}; }
std::string VivaldiBookmarksFile() { return {}; }
std::string FindFirefoxPlaces() { return {}; }

std::string ChromeExePath() { return {}; }
std::string EdgeExePath() { return {}; }
std::string FirefoxExePath() { return {}; }
std::string BraveExePath() { return {}; }
std::string VivaldiExePath() { return {}; }
