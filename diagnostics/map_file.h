#pragma once
// The address map: turns a code address of the own program into unit,
// source line and procedure. The map is appended to the program file
// (compressed, behind a marker) by the build, or given as a ".mymap" text.
// Unit and procedure names in it are "[$1:" tokens.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TMyMapLineItem {
    std::int32_t Address = 0;  // the code address's low 32 bits
    std::int32_t UnitIndex = -1;
    std::int32_t Line = 0;
};

struct TMyMapProcItem {
    std::int32_t Line = 0;  // first source line of the procedure
    std::int32_t UnitIndex = -1;
    std::string Name;
};

// The marker in front of the appended map: 22 fixed bytes and a zero byte.
std::string GetMapMarker();
// The bytes to append to a program: marker, 16 free bytes, the payload
// length as 16 decimal digits, the payload (a zlib stream of the map text,
// padded with zero bytes to at least 1000 bytes).
std::string BuildEmbeddedMapBlock(const std::string& zlibPayload, std::uint64_t textLength);

class TMyMapFile {
public:
    TMyMapFile();
    TMyMapFile(const TMyMapFile&) = delete;
    TMyMapFile& operator=(const TMyMapFile&) = delete;

    // Loads the map appended to the running program's file, once.
    void LoadEmbeddedMap();
    // Parses a map text into the lists (adds to them) and counts as loaded.
    void LoadMapText(std::string_view text);
    // Procedure name, unit name and line text for a hexadecimal address
    // (with or without a leading "$"); all '' when the map does not know it.
    void LookupAddress(std::string_view addressText, std::string& procName, std::string& unitName,
                       std::string& lineText);
    // "unit (line) - procedure"; '' when the address is not in the map.
    std::string AddressToText(std::string_view addressText);
    // The map text appended to that file, or ''.
    static std::string ReadEmbeddedMapText(const std::string& fileName);

    bool Loaded() const { return loaded_; }
    bool DbgFileExists() const { return dbgFileExists_; }
    const std::vector<TMyMapLineItem>& Lines() const { return lines_; }
    const std::vector<TMyMapProcItem>& Procs() const { return procs_; }
    const std::vector<std::string>& UnitNames() const { return unitNames_; }

    // The program file the embedded map is read from (tests point it elsewhere).
    void SetProgramFile(const std::string& fileName) { programFile_ = fileName; }

private:
    void Parse(std::string_view text);

    bool loaded_ = false;
    std::vector<TMyMapLineItem> lines_;
    std::vector<TMyMapProcItem> procs_;
    std::vector<std::string> unitNames_;
    bool dbgFileExists_ = false;
    std::string programFile_;
};
