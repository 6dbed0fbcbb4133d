#pragma once
// A thin object layer over the SQLite C library: one connection
// (TSQLiteDatabase) and the rows of one prepared statement (TSQLiteTable).
// Failures are reported as ESQLiteException / ESQLiteFetchRowException.
// Main thread only.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class ESQLiteException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ESQLiteFetchRowException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TSQLiteDatabase {
public:
    // Closed, with an empty file name.
    TSQLiteDatabase() = default;
    ~TSQLiteDatabase();
    TSQLiteDatabase(const TSQLiteDatabase&) = delete;
    TSQLiteDatabase& operator=(const TSQLiteDatabase&) = delete;

    // The connection; nullptr when closed.
    sqlite3* Handle() const { return handle_; }
    // The name given to the last successful SqliteOpen.
    const std::string& FileName() const { return fileName_; }
    // The last open was of the in-memory name "file::memory:".
    bool InMemory() const { return inMemory_; }

    // Opens the file (a file whose head is readable must carry the SQLite
    // header text) and sets the connection's journal, locking and temp modes.
    // Never throws: every failure gives False and shows nothing. The handle of
    // a failed open stays until Close.
    bool SqliteOpen(const std::string& name);
    // Closes the connection and deletes FileName's "-journal" file when it is
    // empty; FileName stays.
    void Close();
    // Runs one statement that returns no rows; a text starting with "select"
    // is refused. True when the step ended well (row or done).
    bool ExecSQL(const std::string& sql);

    // Throws ESQLiteException with the message, followed by the text in
    // double quotes and SQLite's error text when the connection has an error.
    [[noreturn]] void RaiseError(std::string_view message, std::string_view text) const;
    // Throws ESQLiteException for the result codes that mean the file cannot
    // be used (busy, read-only, I/O, corrupt, cannot open, schema, format,
    // not a database); extended codes match none.
    static void CheckResultCode(int code);

private:
    sqlite3* handle_ = nullptr;
    std::string fileName_;
    bool inMemory_ = false;
};

class TSQLiteTable {
public:
    // Prepares the statement; throws ESQLiteException when it cannot.
    TSQLiteTable(TSQLiteDatabase& database, const std::string& sql);
    ~TSQLiteTable() = default;
    TSQLiteTable(const TSQLiteTable&) = delete;
    TSQLiteTable& operator=(const TSQLiteTable&) = delete;

    // The columns of the current row: their count, their names and their
    // declared types (both lower-cased; a column without a type has "").
    int ColCount() const { return colCount_; }
    const std::vector<std::string>& ColNames() const { return colNames_; }
    const std::vector<std::string>& ColTypes() const { return colTypes_; }
    sqlite3_stmt* Stmt() const { return stmt_.get(); }

    // Resets the statement and binds the text to its 1-based parameter; the
    // next FetchRow runs the statement afresh. Throws ESQLiteException when
    // the library refuses it.
    void BindText(int parameter, std::string_view text);
    // Steps to the next row: True on a row; False at the end (the statement
    // is reset). A busy database is tried 10 times, 10 ms apart; any other
    // result throws ESQLiteFetchRowException.
    bool FetchRow();
    // The first column whose name equals the name without regard to ASCII
    // case; -1 when none.
    int FieldIndex(std::string_view name) const;
    // The column's value: a "blob" column's bytes unchanged, any other column's
    // text up to its first zero byte; "" for NULL and for a negative index.
    std::string FieldAsString(int index) const;
    std::string FieldByName(std::string_view name) const;

private:
    void FillColumnLists();

    struct TFinalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };

    TSQLiteDatabase& database_;
    std::string sql_;
    std::unique_ptr<sqlite3_stmt, TFinalizer> stmt_;
    int colCount_ = 0;
    std::vector<std::string> colNames_;
    std::vector<std::string> colTypes_;
    // The lists hold the columns of the statement as prepared this often.
    bool listsFilled_ = false;
    int listsReprepared_ = 0;
};
