#pragma once
// The sectioned settings file: the file's lines in memory, read and changed by
// section and key, written back tidied when the object goes away and its text
// has changed. Lines it does not touch are kept as they are.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMyIniFile {
public:
    // Loads the file when the name is not empty; an empty name is never
    // loaded or saved.
    explicit TMyIniFile(std::string fileName);
    // Saves (tidied) when the lines' text differs from the text last loaded
    // or saved, unless loading an existing file failed.
    ~TMyIniFile();
    TMyIniFile(const TMyIniFile&) = delete;
    TMyIniFile& operator=(const TMyIniFile&) = delete;

    // False when the file does not exist (lines unchanged) or exists but
    // cannot be read; the latter also keeps this object from ever saving, so
    // a file we could not read is never replaced by the few keys set here.
    bool LoadFromFile(const std::string& fileName);

    // Unescaped and trimmed; def when empty or missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t def) const;
    // Exactly "0" or "1"; def for anything else.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // The value as stored; "" when missing.
    std::string ReadRaw(std::string_view section, std::string_view key) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void WriteRaw(std::string_view section, std::string_view key, std::string_view value);
    void EraseSection(std::string_view section);

    // Index of the section's header line, or -1.
    int FindSection(std::string_view section) const;
    // Index of the key's line inside the section, or -1.
    int FindKey(std::string_view section, std::string_view key) const;

    // Every line followed by CR LF.
    std::string GetText() const;
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    int FindOrAddSection(std::string_view section);
    void WriteValueAt(int header, std::string_view key, std::string_view value);
    void Tidy();
    void Save();

    std::vector<std::string> lines_;
    std::string fileName_;
    std::string savedText_;
    bool loadFailed_ = false;
};

// One-shot reads under MyToolLock for the whole open-read-free sequence.
std::string IniReadString(const std::string& fileName, std::string_view section,
                          std::string_view key, std::string_view def);
// True exactly when the value read is "1".
bool IniReadBool(const std::string& fileName, std::string_view section,
                 std::string_view key, bool def);
