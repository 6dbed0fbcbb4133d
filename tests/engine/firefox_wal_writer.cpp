// Plays a running Firefox for the reader's tests: creates places.sqlite in
// write-ahead-log mode, checkpoints the schema into the database file, turns
// automatic checkpoints off and writes the rows of a SQL file, so that they
// live only in the log. Prints "ready" and keeps its connection open until
// its standard input ends.
//   firefox_wal_writer <places.sqlite> <rows.sql>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "support/places_fixture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: firefox_wal_writer <places.sqlite> <rows.sql>\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string rows((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 1;
    for (const std::string& sql :
         {std::string("PRAGMA journal_mode=WAL;"), std::string(bvtest::kPlacesSchema),
          std::string("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint=0;"), "BEGIN;" + rows + "COMMIT;"}) {
        const std::string error = bvtest::ExecSql(db, sql);
        if (!error.empty()) {
            std::cerr << error << "\n";
            sqlite3_close(db);
            return 1;
        }
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {}
    sqlite3_close(db);
    return 0;
}
