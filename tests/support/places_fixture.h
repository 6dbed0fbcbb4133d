#pragma once
// places.sqlite fixtures made through the SQLite C API: the two tables as
// Firefox lays them out, its five root folders, and rows added as SQL text so
// that the same rows can be written here or by a child process. No gtest in
// here: the child program and the bench use it too.

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace bvtest {

inline constexpr const char* kPlacesSchema =
    "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, "
    "rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, "
    "typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER, "
    "guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 NOT NULL, "
    "description TEXT, preview_image_url TEXT, origin_id INTEGER);"
    "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, "
    "parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT, "
    "dateAdded INTEGER, lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0, "
    "syncChangeCounter INTEGER NOT NULL DEFAULT 1);";

// An SQL text literal.
inline std::string SqlText(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// INSERT statements for moz_bookmarks and moz_places. Parents are written
// as text literals: digits become integers, anything else stays text.
class PlacesRows {
public:
    // 1 "" (parent 0), 2 "menu", 3 "toolbar", 4 "tags", 5 "unfiled".
    PlacesRows& Roots() {
        Folder(1, "0", "");
        Folder(2, "1", "menu");
        Folder(3, "1", "toolbar");
        Folder(4, "1", "tags");
        return Folder(5, "1", "unfiled");
    }
    PlacesRows& Folder(long long id, std::string_view parent, std::string_view title) {
        sql_ += "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title) VALUES (" + std::to_string(id) +
                ", 2, NULL, " + SqlText(parent) + ", 0, " + SqlText(title) + ");\n";
        return *this;
    }
    // The place gets the id placeId; a title of nullopt is NULL.
    PlacesRows& Bookmark(long long id, std::string_view parent, long long placeId, std::string_view url,
                         std::optional<std::string_view> title) {
        sql_ += "INSERT INTO moz_places (id, url, title) VALUES (" + std::to_string(placeId) + ", " + SqlText(url) +
                ", 'place title');\n";
        sql_ += "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title) VALUES (" + std::to_string(id) +
                ", 1, " + std::to_string(placeId) + ", " + SqlText(parent) + ", 0, " +
                (title ? SqlText(*title) : std::string("NULL")) + ");\n";
        return *this;
    }
    const std::string& Sql() const { return sql_; }

private:
    std::string sql_;
};

// Runs the statements; the error text when one fails, else "".
inline std::string ExecSql(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return {};
    std::string text = error != nullptr ? error : "sqlite3_exec failed";
    sqlite3_free(error);
    return text;
}

// Creates a places database with the schema and the rows in one
// transaction (rollback journal, closed afterwards): the error text or "".
inline std::string CreatePlacesDb(const std::string& path, const std::string& rowsSql, std::string_view pragmas = "") {
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) error = "cannot create " + path;
    if (error.empty()) error = ExecSql(db, std::string(pragmas) + kPlacesSchema);
    if (error.empty()) error = ExecSql(db, "BEGIN;" + rowsSql + "COMMIT;");
    sqlite3_close(db);
    return error;
}

}  // namespace bvtest
