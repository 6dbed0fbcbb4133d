/*
 * Checks how TMyIniFile reads, edits and saves settings text. Most tests write a file, change it
 * through the object and compare either GetText(), the lines as they stand in memory, or the bytes
 * on disk after the object is destroyed. The two can differ, because blank lines are tidied only
 * on saving, and saving happens only if a value really changed. Inner scopes in the tests
 * therefore matter: they end the object's life before the file is examined.
 */
#include "foundation/ini_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "foundation/file_io.h"
#include "support/test_support.h"

using bvtest::Bytes;
using bvtest::ReadFileBytes;
using bvtest::TempDir;
using bvtest::WriteFileBytes;

namespace {

// Lines of a settings text, each ended by CR LF.
std::string Text(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
}

// The settings object over a file, destroyed (and so saved) by Close().
class IniOn {
public:
    IniOn(const std::string& file, std::string_view content) : file_(file) {
        // The content has to be on disk before the object is created over it.
        WriteFileBytes(file, content);
        ini_.emplace(file);
    }
    // Not to be used after Close(), when the optional is empty.
    TMyIniFile* operator->() { return &*ini_; }
    std::string Close() {
        // Destroying the object is what saves, so this must come before the read; the other way
        // round would return the old bytes.
        ini_.reset();
        return ReadFileBytes(file_);
    }

private:
    std::string file_;
    std::optional<TMyIniFile> ini_;
};

}  // namespace

TEST(IniFile, SavesTidiedAfterAChange) {
    TempDir dir;
    // Covers each tidying step at once: leading and trailing blank lines go, the one after
    // [MainWindow] goes, the pair before [Window] shrinks to one, a missing one is added before
    // [MainWindow], and bare LF becomes CR LF.
    IniOn ini(dir.File("a.ini"),
              "\r\n[General]\r\nversion=1\r\n\r\n\r\n[Window]\nleft=5\n[MainWindow]\r\n\r\nurl_width=80\r\n\r\n");
    ini->WriteString("general", "version", "2");
    EXPECT_EQ(ini.Close(), Text({"[General]", "version=2", "", "[Window]", "left=5", "", "[MainWindow]",
                                 "url_width=80"}));
}

TEST(IniFile, OnlyReadUntidyFileStaysUntouched) {
    TempDir dir;
    const std::string f = dir.File("untidy.ini");
    const std::string content = "\n\n[General]\nversion = 1\nversion=1\n\n\n[Other]\r\nx=1";
    WriteFileBytes(f, content);
    // An old modification time reveals a rewrite even if it produced identical bytes.
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), old, 0), 0);
    {
        TMyIniFile ini(f);
        // The value comes from the second line: the key of "version = 1" is "version " with its
        // blank, which is a different key.
        EXPECT_EQ(ini.ReadString("General", "version", "-"), "1");
        ini.WriteString("General", "version", "1");  // the same value again
        ini.WriteInteger("Other", "x", 1);
    }
    EXPECT_EQ(ReadFileBytes(f), content);
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
}

TEST(IniFile, SectionAndKeyCaseRules) {
    TempDir dir;
    // Names match without regard to case, and the first match wins. "PORTABLE=1" and "Portable =
    // 2" are separate keys, since the second ends in a blank; the blank after "=" is not part of
    // the value read.
    IniOn on(dir.File("c.ini"), Text({"[General]", "PORTABLE=1", "Portable = 2", "MultiUser=0",
                                      "[ Spaced ]", "a=1", "  [Indented]", "b=2", "[Last", "c=3"}));
    EXPECT_EQ(on->ReadString("general", "Portable", "-"), "1");
    EXPECT_EQ(on->ReadString("GENERAL", "Portable ", "-"), "2");  // the key keeps its blank
    EXPECT_EQ(on->ReadString("General", "multiuser", "-"), "0");
    EXPECT_EQ(on->ReadString(" Spaced ", "a", "-"), "1");  // not trimmed inside the brackets
    EXPECT_EQ(on->ReadString("Spaced", "a", "-"), "-");
    // The result is a line index counted from zero: [General] is 0, [ Spaced ] is 4 and [Indented]
    // is 6.
    EXPECT_EQ(on->FindSection("Indented"), 6);
    EXPECT_EQ(on->ReadString("Indented", "b", "-"), "2");
    EXPECT_EQ(on->ReadString("Las", "c", "-"), "3");  // the last character is not checked
    EXPECT_EQ(on->ReadString("General", "a", "-"), "-");
    EXPECT_EQ(on->FindKey("Missing", "a"), -1);
}

// A header written with blanks or tabs around it is a header for every
// operation: it ends the section before it for reading and writing keys, for
// erasing, and gets its blank line when the file is tidied.
TEST(IniFile, IndentedHeaderEndsTheSectionEverywhere) {
    for (const char* header : {"[B]", " [B]", "\t[B]", "   [B]  "}) {
        SCOPED_TRACE(header);
        TempDir dir;
        const std::string f = dir.File("i.ini");
        {
            IniOn ini(f, Text({"[A]", "x=0", header, "k=1"}));
            EXPECT_EQ(ini->ReadString("A", "k", "-"), "-");
            EXPECT_EQ(ini->ReadString("B", "k", "-"), "1");
            // Section A has no k, so a line is added before the header. If the header went
            // unnoticed, the k=1 of section B would be overwritten instead.
            ini->WriteRaw("A", "k", "2");
            EXPECT_EQ(ini->GetText(), Text({"[A]", "x=0", "k=2", header, "k=1"}));
            EXPECT_EQ(ini->ReadString("B", "k", "-"), "1");
            // The blank line before the header appears only now, on saving; GetText() above did
            // not have it.
            EXPECT_EQ(ini.Close(), Text({"[A]", "x=0", "k=2", "", header, "k=1"}));
        }
        IniOn again(f, ReadFileBytes(f));
        again->EraseSection("b");
        // Erasing the last section also takes the blank line that stood before it.
        EXPECT_EQ(again->GetText(), Text({"[A]", "x=0", "k=2"}));
    }
}

TEST(IniFile, WritingPlacesLinesWhereTheyBelong) {
    TempDir dir;
    IniOn ini(dir.File("w.ini"), Text({"[A]", "x=1", "", "[B]", "y=2"}));
    ini->WriteRaw("a", "New", "n");          // before [B], after the blank line
    ini->WriteRaw("b", "z", "3");            // appended at the end
    ini->WriteRaw("C", "k", "v");            // new section at the end
    ini->WriteRaw("A", "X", "9");            // the key takes the new spelling
    EXPECT_EQ(ini->GetText(), Text({"[A]", "X=9", "", "New=n", "[B]", "y=2", "z=3", "", "[C]", "k=v"}));
    // Saving moves the blank line: "New=n" was inserted below it, directly against [B], and
    // tidying closes the gap inside [A] and reopens it before [B].
    EXPECT_EQ(ini.Close(), Text({"[A]", "X=9", "New=n", "", "[B]", "y=2", "z=3", "", "[C]", "k=v"}));
}

TEST(IniFile, NewFileStartsWithItsHeader) {
    TempDir dir;
    const std::string f = dir.File("new.ini");
    {
        TMyIniFile ini(f);
        ini.WriteBool("General", "AlwaysOnTop", true);
    }
    // The first header of a new file gets no blank line before it, and true is stored as 1.
    EXPECT_EQ(ReadFileBytes(f), Text({"[General]", "AlwaysOnTop=1"}));
}

TEST(IniFile, ValuesEscapesAndBooleans) {
    TMyIniFile ini("");
    ini.WriteString("S", "path", "C:\\a\\b\r\nnext");
    // A backslash, CR or LF is stored as a backslash and its decimal code, 92, 13 or 10. A line
    // break in a value therefore cannot split its line in the file.
    EXPECT_EQ(ini.ReadRaw("S", "path"), "C:\\92a\\92b\\13\\10next");
    EXPECT_EQ(ini.ReadString("S", "path", "-"), "C:\\a\\b\r\nnext");
    ini.WriteRaw("S", "empty", "");
    // A key that is present but empty reads as the default, just like a missing one.
    EXPECT_EQ(ini.ReadString("S", "empty", "def"), "def");
    ini.WriteRaw("S", "blank1", " 1");
    // " 1" is not taken as a boolean because of its blank, so each call returns the default it was
    // given.
    EXPECT_TRUE(ini.ReadBool("S", "blank1", true));
    EXPECT_FALSE(ini.ReadBool("S", "blank1", false));
    ini.WriteBool("S", "off", false);
    EXPECT_FALSE(ini.ReadBool("S", "off", true));
    EXPECT_TRUE(ini.ReadBool("S", "missing", true));
    ini.WriteRaw("S", "abc", "abc");
    EXPECT_EQ(ini.ReadInteger("S", "abc", 42), 42);
    ini.WriteInteger("S", "n", -17);
    EXPECT_EQ(ini.ReadInteger("S", "n", 0), -17);
    EXPECT_EQ(ini.ReadInteger("Nope", "n", 5), 5);
}

TEST(IniFile, EraseSection) {
    TempDir dir;
    // Erasing runs from the header to the next one, so the blank line after x=1 goes with [A]. The
    // indented [C] is found by its name alone.
    IniOn a(dir.File("e.ini"), Text({"[A]", "x=1", "", "[B]", "y=2", "", "  [C]", "z=3"}));
    a->EraseSection("c");
    EXPECT_EQ(a->GetText(), Text({"[A]", "x=1", "", "[B]", "y=2"}));
    a->EraseSection("A");
    EXPECT_EQ(a->GetText(), Text({"[B]", "y=2"}));
    a->EraseSection("missing");
    EXPECT_EQ(a->GetText(), Text({"[B]", "y=2"}));
}

TEST(IniFile, EncodingsOnRead) {
    TempDir dir;
    // UTF-16 with the low byte first, as the mark FF FE says. The value E9 00 is U+00E9, which is
    // returned as the UTF-8 bytes C3 A9.
    WriteFileBytes(dir.File("u16.ini"),
                   Bytes({0xFF, 0xFE, '[', 0, 'G', 0, ']', 0, '\r', 0, '\n', 0, 'k', 0, '=', 0, 0xE9, 0}));
    EXPECT_EQ(IniReadString(dir.File("u16.ini"), "g", "k", "-"), "\xC3\xA9");
    // The UTF-8 mark must be dropped, or the first line would not begin with "[" and the section
    // would not be found.
    WriteFileBytes(dir.File("u8.ini"), Bytes({0xEF, 0xBB, 0xBF, '[', 'G', ']', '\n', 'k', '=', '1'}));
    EXPECT_TRUE(IniReadBool(dir.File("u8.ini"), "G", "k", false));
    EXPECT_FALSE(IniReadBool(dir.File("missing.ini"), "G", "k", false));
    EXPECT_TRUE(IniReadBool(dir.File("missing.ini"), "G", "k", true));
}

TEST(IniFile, UnreadableExistingFileIsNeverOverwritten) {
    TempDir dir;
    const std::string f = dir.File("locked.ini");
    ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);  // exists, but no read ever succeeds
    // Our own reading end: a save would not block but land in the pipe.
    const int reader = ::open(f.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Retries of the failing read then take no time; the previous function is put back below so
    // that other tests keep it.
    auto previous = SetFileRetrySleep([](int) {});
    {
        TMyIniFile ini(f);
        ini.WriteString("General", "version", "2");
    }
    SetFileRetrySleep(previous);
    char buf[64];
    // An untouched pipe gives 0 at its end or -1 when no data is waiting; a positive count means
    // that settings were written into it.
    EXPECT_LE(::read(reader, buf, sizeof buf), 0) << "the settings were written over the file";
    ::close(reader);
}
