/*
 * Tests the SQLite wrapper against the real library. TSQLiteDatabase opens a file or the in-memory
 * name and runs statements; TSQLiteTable prepares a query on it, and FetchRow moves to the next
 * row, whose fields are then read by name or index. The fixture tests share a new in-memory table
 * t, while the others work without it or with real files, as headers, journals and locks need one.
 * Failures show as a false result or as an exception, and ThrownText turns the second into a text
 * to compare.
 */
#include "engine/sources/sqlite_database.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <string>

#include "foundation/file_queries.h"
#include "support/test_support.h"

namespace {

// The exception's type and text, or "" when none left the call.
template <typename E>
std::string ThrownText(const std::function<void()>& call) {
    // Only an exception of type E is turned into text. One of another type leaves this function
    // and fails the test, so the comparison also checks the type.
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

// Every test starts with an open database and an empty table t. Its column n has no declared type
// on purpose, and Title is in mixed case to show the lower-casing.
class SQLiteDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db_.SqliteOpen("file::memory:"));
        ASSERT_TRUE(db_.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY, Title LONGVARCHAR, data BLOB, n);"));
    }

    bvtest::TempDir dir_;
    TSQLiteDatabase db_;
};

TEST_F(SQLiteDatabase, TheInMemoryNameOpensWithoutAFile) {
    EXPECT_TRUE(db_.InMemory());
    EXPECT_NE(db_.Handle(), nullptr);
    EXPECT_EQ(db_.FileName(), "file::memory:");
    // The in-memory name is recognised in capitals too, so no file of that name is made.
    TSQLiteDatabase upper;
    EXPECT_TRUE(upper.SqliteOpen("FILE::MEMORY:"));
    EXPECT_TRUE(upper.InMemory());
}

TEST_F(SQLiteDatabase, RowsComeBackWithLowerCasedNamesAndTypes) {
    ASSERT_TRUE(db_.ExecSQL("INSERT INTO t (id, Title, n) VALUES (1, 'one', 7), (2, NULL, NULL);"));
    TSQLiteTable table(db_, "select * from t order by id");
    ASSERT_TRUE(table.FetchRow());
    EXPECT_EQ(table.ColCount(), 4);
    EXPECT_EQ(table.ColNames(), (std::vector<std::string>{"id", "title", "data", "n"}));
    // These are the types as declared in CREATE TABLE, in lower case. Column n was declared
    // without one and gives an empty text.
    EXPECT_EQ(table.ColTypes(), (std::vector<std::string>{"integer", "longvarchar", "blob", ""}));
    EXPECT_EQ(table.FieldByName("TITLE"), "one");
    EXPECT_EQ(table.FieldByName("n"), "7");
    // An unknown name has index -1, and reading the field at -1 gives "". Reading a missing column
    // is therefore not an error.
    EXPECT_EQ(table.FieldIndex("missing"), -1);
    EXPECT_EQ(table.FieldAsString(-1), "");
    ASSERT_TRUE(table.FetchRow());
    // A NULL reads as an empty text, so callers can't tell it from a stored "".
    EXPECT_EQ(table.FieldByName("title"), "");
    EXPECT_EQ(table.FieldByName("data"), "");
    EXPECT_FALSE(table.FetchRow());
    // The end resets the statement: the next fetch starts again.
    ASSERT_TRUE(table.FetchRow());
    EXPECT_EQ(table.FieldByName("id"), "1");
}

TEST_F(SQLiteDatabase, BlobsKeepTheirZeroBytesAndTextsEndAtTheirs) {
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db_.Handle(), "INSERT INTO t (id, Title, data) VALUES (1, ?, ?)", -1, &insert, nullptr),
        SQLITE_OK);
    // The length is given because the text has zero bytes inside; without it the string would end
    // after the "a".
    const std::string bytes("a\0b\0\xff", 5);
    // Both parameters, counted from 1, get the same five bytes, so the difference below comes from
    // the column alone. SQLITE_TRANSIENT makes SQLite take its own copy.
    sqlite3_bind_text(insert, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    // The statement belongs to the test and is finalised before the table reads.
    sqlite3_finalize(insert);

    TSQLiteTable table(db_, "select * from t");
    ASSERT_TRUE(table.FetchRow());
    EXPECT_EQ(table.FieldByName("data"), bytes);
    // The text was stored with five bytes but is read up to its first zero, while the blob above
    // keeps all five.
    EXPECT_EQ(table.FieldByName("title"), "a");
}

TEST_F(SQLiteDatabase, AJoinFindsTheFirstOfTwoEqualNames) {
    ASSERT_TRUE(db_.ExecSQL("CREATE TABLE u (id INTEGER, title TEXT);"));
    ASSERT_TRUE(db_.ExecSQL("INSERT INTO t (id, Title) VALUES (1, 'first');"));
    ASSERT_TRUE(db_.ExecSQL("INSERT INTO u VALUES (1, 'second');"));
    TSQLiteTable table(db_, "select * from t, u where t.id = u.id");
    ASSERT_TRUE(table.FetchRow());
    // The joined row has the four columns of t and then the two of u, so the title stands at 1 and
    // again at 5. The name finds the lower index, even when asked in capitals.
    EXPECT_EQ(table.FieldIndex("TITLE"), 1);
    EXPECT_EQ(table.FieldByName("title"), "first");
}

TEST_F(SQLiteDatabase, BoundTextIsComparedAsAValue) {
    ASSERT_TRUE(db_.ExecSQL("INSERT INTO t (id, Title) VALUES (3, 'three'), (12, 'twelve');"));
    TSQLiteTable table(db_, "select * from t where id = ?");
    struct Case {
        std::string bound, title;
    };
    // SQLite compares a text with the INTEGER column as a number when it looks like one, so "3"
    // finds id 3. "12a" stays a text and finds nothing, as does the quoted condition, which is
    // never read as SQL. The repeated "3" shows that a miss leaves the statement usable.
    for (const Case& c : {Case{"3", "three"}, Case{"12", "twelve"}, Case{"12a", ""}, Case{"3\" OR \"1\"=\"1", ""},
                          Case{"3", "three"}}) {
        // The previous case may have stopped on a row, where SQLite refuses a new value. Binding
        // must therefore start the statement over.
        table.BindText(1, c.bound);
        EXPECT_EQ(table.FetchRow(), !c.title.empty()) << c.bound;
        // After a fetch without a row the field is empty; the title of the case before must not
        // remain.
        EXPECT_EQ(table.FieldByName("title"), c.title) << c.bound;
    }
}

TEST_F(SQLiteDatabase, StatementErrorsCarryTheTextAndSQLitesMessage) {
    // The word is found whatever its case, and the statement is refused before it runs.
    EXPECT_EQ(ThrownText<ESQLiteException>([&] { db_.ExecSQL("select 1"); }), "SELECT not allowed in ExecSQL");
    EXPECT_EQ(ThrownText<ESQLiteException>([&] { db_.ExecSQL("SeLeCt 1"); }), "SELECT not allowed in ExecSQL");
    // ExecSQL puts the result code inside the quotes, here 1 for SQLITE_ERROR. The same kind of
    // error from a table, below, comes without a code.
    EXPECT_EQ(ThrownText<ESQLiteException>([&] { db_.ExecSQL("CREATE TABEL x (a);"); }),
              "Error executing SQL \"CREATE TABEL x (a);(result=1)\" : near \"TABEL\": syntax error");
    EXPECT_EQ(ThrownText<ESQLiteException>([&] { TSQLiteTable table(db_, "select * from nowhere"); }),
              "Error executing SQL \"select * from nowhere\" : no such table: nowhere");
    // Only white space: the library gives no statement.
    EXPECT_EQ(ThrownText<ESQLiteException>([&] { TSQLiteTable table(db_, "  "); }), "Could not prepare SQL statement");
    // A failed step gives False but raises only for the listed codes.
    ASSERT_TRUE(db_.ExecSQL("CREATE TABLE k (a UNIQUE);"));
    ASSERT_TRUE(db_.ExecSQL("INSERT INTO k VALUES (1);"));
    // The second 1 breaks the UNIQUE rule. That is code 19, which raises nothing in the list
    // below, so callers have to look at the result.
    EXPECT_FALSE(db_.ExecSQL("INSERT INTO k VALUES (1);"));
}

// The codes are compared as whole numbers. SQLITE_BUSY_RECOVERY is 261, that is 5 with 256 added,
// and raises nothing although plain 5 does; the other two extended codes behave the same way.
TEST(SQLiteResultCodes, OnlyTheListedCodesRaise) {
    struct Case {
        int code;
        const char* message;
    };
    const Case cases[] = {
        {5, "The database file is locked"},
        {8, "Error writing to database (read-only or no permission)"},
        {10, "Some kind of disk I/O error occurred"},
        {11, "The database disk image is malformed"},
        {14, "Unable to open the database file"},
        {17, "The database schema changed"},
        {24, "Auxiliary database format error"},
        {26, "File opened that is not a database file"},
        {0, ""},
        {1, ""},
        {19, ""},
        {100, ""},
        {101, ""},
        {SQLITE_BUSY_RECOVERY, ""},
        {SQLITE_IOERR_READ, ""},
        {SQLITE_CORRUPT_VTAB, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThrownText<ESQLiteException>([&] { TSQLiteDatabase::CheckResultCode(c.code); }), c.message) << c.code;
}

TEST(SQLiteFiles, AFileWithoutTheHeaderIsNotOpened) {
    bvtest::TempDir dir;
    const std::string name = dir.File("places.sqlite");
    // The file has content but doesn't begin with SQLite's header text.
    bvtest::WriteFileBytes(name, "not a database at all, just text");
    TSQLiteDatabase db;
    EXPECT_FALSE(db.SqliteOpen(name));
    // The file is turned down before any handle is made, so nothing is left to close. Its bytes
    // stay as they were.
    EXPECT_EQ(db.Handle(), nullptr);
    EXPECT_EQ(db.FileName(), "");
    EXPECT_EQ(bvtest::ReadFileBytes(name), "not a database at all, just text");
}

TEST(SQLiteFiles, ADamagedFileFailsToOpenAndKeepsItsHandleUntilClose) {
    bvtest::TempDir dir;
    const std::string name = dir.File("damaged.sqlite");
    // The length 16 takes in the zero byte that ends the header. With 4080 more bytes the file is
    // 4096 long and passes the header check, so the failure comes later, from SQLite itself.
    bvtest::WriteFileBytes(name, std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f'));
    TSQLiteDatabase db;
    EXPECT_FALSE(db.SqliteOpen(name));
    // SQLite had made a handle by then, and it stays until Close. The empty file name shows that
    // the database doesn't count as open.
    EXPECT_NE(db.Handle(), nullptr);
    EXPECT_EQ(db.FileName(), "");
    db.Close();
    EXPECT_EQ(db.Handle(), nullptr);
}

TEST(SQLiteFiles, CloseRemovesOnlyAnEmptyJournal) {
    bvtest::TempDir dir;
    const std::string name = dir.File("a.sqlite");
    TSQLiteDatabase db;
    ASSERT_TRUE(db.SqliteOpen(name));
    EXPECT_FALSE(db.InMemory());
    ASSERT_TRUE(db.ExecSQL("CREATE TABLE t (a);"));
    ASSERT_TRUE(db.ExecSQL("INSERT INTO t VALUES (1);"));
    // The journal is still there after the statements while the database is open, so there is
    // something for Close to remove.
    EXPECT_TRUE(MyFileExists(name + "-journal"));
    db.Close();
    EXPECT_EQ(db.Handle(), nullptr);
    // The name outlives the handle, so a second Close below still knows which journal to look at.
    EXPECT_EQ(db.FileName(), name);
    EXPECT_FALSE(MyFileExists(name + "-journal"));

    // A journal with content may be needed to restore the database, so Close has to leave it, even
    // when the database is closed already.
    bvtest::WriteFileBytes(name + "-journal", "x");
    db.Close();
    EXPECT_TRUE(MyFileExists(name + "-journal"));
}

// Another connection holds the write lock: every step is busy.
TEST(SQLiteFiles, ABusyDatabaseGivesUpAfterTenSteps) {
    bvtest::TempDir dir;
    const std::string name = dir.File("busy.sqlite");
    TSQLiteDatabase db;
    ASSERT_TRUE(db.SqliteOpen(name));
    ASSERT_TRUE(db.ExecSQL("CREATE TABLE t (a);"));
    // Let go of the file between statements, so that the other connection can lock it.
    ASSERT_TRUE(db.ExecSQL("PRAGMA locking_mode=NORMAL;"));
    TSQLiteTable table(db, "select * from t");
    // The table is empty, so there is no row. The fetch still matters: after a change of the
    // locking mode, SQLite lets go of an exclusive lock only at its next access to the file.
    EXPECT_FALSE(table.FetchRow());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(name.c_str(), &other), SQLITE_OK);
    // An exclusive transaction keeps even readers out, so the fetch below can't begin.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    // The 5 is SQLITE_BUSY. A failed fetch has an exception type of its own and gives the number
    // instead of the message about a locked file.
    EXPECT_EQ(ThrownText<ESQLiteFetchRowException>([&] { table.FetchRow(); }), "Error in FetchRow (#5)");
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // With the lock gone the same table works again and reports no row, so the failed fetch didn't
    // spoil the statement.
    EXPECT_FALSE(table.FetchRow());
}

}  // namespace
