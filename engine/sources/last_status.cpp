#include "engine/sources/last_status.h"

// Until the browser sources keep their results, no source has a file.
std::string LastStatusFileName(std::string_view) { return {}; }

void LoadLastStatus(std::string_view) {}

void SaveLastStatus(std::string_view) {}
