#pragma once
// The last check result of every bookmark of a browser source, kept between
// runs in one small text file per browser. Main thread only.

#include <string>
#include <string_view>

// The full name of the source's file; "" for a source without one.
std::string LastStatusFileName(std::string_view source);

// Reads the source's stored results (only while the current source is a
// browser source).
void LoadLastStatus(std::string_view source);

// Writes the results of the bookmark list to the source's file.
void SaveLastStatus(std::string_view source);
