/*
 * Wraps a SQLite connection and a prepared statement so that destructors release both. A table
 * prepares its SQL on the database's handle, may get text bound to it, and is then stepped row by
 * row; the field readers look at the row that the last successful step left current. The table
 * keeps a reference to the database, which must therefore outlive it. Tables also have to be gone
 * before Close, because sqlite3_close does not close a connection that still has unfinalised
 * statements.
 */
#include "engine/sources/sqlite_database.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "foundation/file_delete.h"
#include "foundation/file_io.h"
#include "foundation/file_queries.h"
#include "foundation/string_case.h"

namespace {

constexpr int kFetchAttempts = 10;
constexpr auto kBusyPause = std::chrono::milliseconds(10);

// Finalises the statement when the scope ends, also on an exception.
class TStatementScope {
public:
    // sqlite3_finalize ignores a null pointer, so a prepare that failed needs no test here.
    ~TStatementScope() { sqlite3_finalize(stmt); }
    sqlite3_stmt* stmt = nullptr;
};

// Building a std::string from a null pointer is undefined, and SQLite returns null for a NULL
// value or a column without a declared type.
std::string TextOrEmpty(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

TSQLiteDatabase::~TSQLiteDatabase() { Close(); }

bool TSQLiteDatabase::SqliteOpen(const std::string& name) {
    try {
        inMemory_ = AsciiLowerCase(name) == "file::memory:";
        if (!inMemory_) {
            std::string head;
            // Only a head that could be read is tested. Otherwise the name goes on to
            // sqlite3_open, which creates a missing file.
            if (LoadFileHead(name, head, 20) && LowerCaseUtf8(head).find("sqlite format 3") == std::string::npos)
                return false;
        }
        const int result = sqlite3_open(name.c_str(), &handle_);
        CheckResultCode(result);
        // Catches the failures that CheckResultCode lets through, such as SQLITE_NOMEM; those it
        // throws for end in the handler below.
        if (result != SQLITE_OK) return false;
        ExecSQL("PRAGMA SYNCHRONOUS=FULL;");
        ExecSQL("PRAGMA journal_mode=TRUNCATE;");
        ExecSQL("PRAGMA locking_mode=EXCLUSIVE;");
        ExecSQL("PRAGMA temp_store = MEMORY;");
        // Set last, so a failed open leaves the earlier name in place.
        fileName_ = name;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// May be called repeatedly, and the destructor calls it too: the handle is cleared after closing.
// The journal is dealt with only after the connection has let go of it.
void TSQLiteDatabase::Close() {
    if (handle_ != nullptr) {
        sqlite3_close(handle_);
        handle_ = nullptr;
    }
    if (fileName_.empty()) return;
    // The truncating journal mode leaves an empty journal behind.
    const std::string journal = fileName_ + "-journal";
    // A journal with content is kept, since SQLite may need it to roll back an interrupted
    // transaction.
    if (GetFileSizeOf(journal) == 0) MyDeleteFile(journal);
}

bool TSQLiteDatabase::ExecSQL(const std::string& sql) {
    if (AsciiStartsText(sql, "select")) throw ESQLiteException("SELECT not allowed in ExecSQL");
    TStatementScope statement;
    const int prepared = sqlite3_prepare_v2(handle_, sql.c_str(), -1, &statement.stmt, nullptr);
    CheckResultCode(prepared);
    const std::string text = sql + "(result=" + std::to_string(prepared) + ")";
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff gives 10, SQLITE_IOERR.
    if ((prepared & 0xff) != SQLITE_OK) RaiseError("Error executing SQL", text);
    // SQL that is empty or only a comment prepares with SQLITE_OK but yields no statement.
    if (statement.stmt == nullptr) RaiseError("Could not prepare SQL statement", text);
    // One step runs a statement without rows to its end. A busy database throws at once in the
    // check that follows, without the retries of FetchRow, whereas a constraint failure matches no
    // case there and comes back as false.
    const int stepped = sqlite3_step(statement.stmt);
    CheckResultCode(stepped);
    const int low = stepped & 0xff;
    return low == SQLITE_OK || low == SQLITE_ROW || low == SQLITE_DONE;
}

void TSQLiteDatabase::RaiseError(std::string_view message, std::string_view text) const {
    std::string what(message);
    // The error code belongs to the connection's latest call, so this has to run before another
    // SQLite call replaces it. With no error pending, the text is left out and only the message is
    // thrown.
    if (handle_ != nullptr && sqlite3_errcode(handle_) != SQLITE_OK) {
        const char* error = sqlite3_errmsg(handle_);
        if (error != nullptr) {
            what += " \"";
            what += text;
            what += "\" : ";
            what += error;
        }
    }
    throw ESQLiteException(what);
}

void TSQLiteDatabase::CheckResultCode(int code) {
    switch (code) {
        case SQLITE_BUSY:
            throw ESQLiteException("The database file is locked");
        case SQLITE_READONLY:
            throw ESQLiteException("Error writing to database (read-only or no permission)");
        case SQLITE_IOERR:
            throw ESQLiteException("Some kind of disk I/O error occurred");
        case SQLITE_CORRUPT:
            throw ESQLiteException("The database disk image is malformed");
        case SQLITE_CANTOPEN:
            throw ESQLiteException("Unable to open the database file");
        case SQLITE_SCHEMA:
            throw ESQLiteException("The database schema changed");
        case SQLITE_FORMAT:
            throw ESQLiteException("Auxiliary database format error");
        case SQLITE_NOTADB:
            throw ESQLiteException("File opened that is not a database file");
        // SQLITE_ERROR also lands here, like SQLITE_OK, SQLITE_ROW and SQLITE_DONE, so callers
        // must still test the code themselves.
        default:
            return;
    }
}

void TSQLiteTable::TFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

TSQLiteTable::TSQLiteTable(TSQLiteDatabase& database, const std::string& sql) : database_(database), sql_(sql) {
    sqlite3_stmt* stmt = nullptr;
    const int result = sqlite3_prepare_v2(database.Handle(), sql.c_str(), -1, &stmt, nullptr);
    // Owned at once, so that a throw below finalises it.
    stmt_.reset(stmt);
    if (result != SQLITE_OK) database.RaiseError("Error executing SQL", sql);
    if (stmt_ == nullptr) database.RaiseError("Could not prepare SQL statement", sql);
}

void TSQLiteTable::BindText(int parameter, std::string_view text) {
    if (stmt_ == nullptr) return;
    // SQLite refuses to bind to a statement that has been stepped and not reset. The reset keeps
    // the values bound to other parameters.
    sqlite3_reset(stmt_.get());
    // A null pointer would bind SQL NULL; the literal makes a default-constructed view bind as
    // empty text.
    const char* data = text.data() != nullptr ? text.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need only last for this call.
    const int result = sqlite3_bind_text(stmt_.get(), parameter, data, static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (result != SQLITE_OK)
        database_.RaiseError("Could not bind SQL parameter", sql_ + "(result=" + std::to_string(result) + ")");
}

bool TSQLiteTable::FetchRow() {
    sqlite3_stmt* const stmt = stmt_.get();
    if (stmt == nullptr) return false;
    for (int attempt = 0; attempt < kFetchAttempts; ++attempt) {
        const int result = sqlite3_step(stmt);
        switch (result & 0xff) {
            case SQLITE_ROW:
                FillColumnLists();
                return true;
            case SQLITE_OK:
            case SQLITE_DONE:
                // The reset ends the run, so another FetchRow starts again at the first row.
                sqlite3_reset(stmt);
                return false;
            case SQLITE_BUSY:
                std::this_thread::sleep_for(kBusyPause);
                break;
            default:
                sqlite3_reset(stmt);
                throw ESQLiteFetchRowException("Error in FetchRow (#" + std::to_string(result) + ")");
        }
    }
    // Reached only when all ten tries were busy, after about 100 ms of pauses.
    throw ESQLiteFetchRowException("Error in FetchRow (#" + std::to_string(SQLITE_BUSY) + ")");
}

// A statement's columns stay the same from row to row unless the library
// prepared it again after a schema change, so the lists are rebuilt only
// for the first row and after such a change.
void TSQLiteTable::FillColumnLists() {
    sqlite3_stmt* const stmt = stmt_.get();
    // The final 0 leaves the counter running, so it can be compared with the value kept at the
    // last fill.
    const int reprepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (listsFilled_ && reprepared == listsReprepared_) return;
    colCount_ = sqlite3_column_count(stmt);
    colNames_.clear();
    colTypes_.clear();
    for (int i = 0; i < colCount_; ++i) {
        colNames_.push_back(LowerCaseUtf8(TextOrEmpty(sqlite3_column_name(stmt, i))));
        colTypes_.push_back(LowerCaseUtf8(TextOrEmpty(sqlite3_column_decltype(stmt, i))));
    }
    listsFilled_ = true;
    listsReprepared_ = reprepared;
}

int TSQLiteTable::FieldIndex(std::string_view name) const {
    // The names are filled by the first fetched row, so before that every name gives -1.
    if (stmt_ == nullptr) return -1;
    for (std::size_t i = 0; i < colNames_.size(); ++i)
        if (AsciiSameText(colNames_[i], name)) return static_cast<int>(i);
    return -1;
}

std::string TSQLiteTable::FieldAsString(int index) const {
    sqlite3_stmt* const stmt = stmt_.get();
    if (stmt == nullptr || index < 0) return {};
    // The declared type decides, not the stored value: an expression column has no declared type
    // and is read as text.
    const bool blob = static_cast<std::size_t>(index) < colTypes_.size() && colTypes_[index] == "blob";
    if (blob) {
        // The pointer first, then its length, as the library advises.
        const void* data = sqlite3_column_blob(stmt, index);
        const int bytes = sqlite3_column_bytes(stmt, index);
        if (bytes <= 0 || data == nullptr) return {};
        return std::string(static_cast<const char*>(data), static_cast<std::size_t>(bytes));
    }
    return TextOrEmpty(reinterpret_cast<const char*>(sqlite3_column_text(stmt, index)));
}

// An unknown name becomes index -1 and so reads as "", just like a NULL value.
std::string TSQLiteTable::FieldByName(std::string_view name) const { return FieldAsString(FieldIndex(name)); }
