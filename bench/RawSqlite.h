#pragma once

// The plain-SQLite side of the benchmarks: a folder's database opened as the
// engine opens its own (no connection mutex: one thread uses it), with the
// engine's durability settings and collation, and a statement that must work.
#include "platform/db/Database.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

inline sqlite3* rawOpen(const QString& f) {
    sqlite3* h = nullptr;
    sqlite3_open_v2((f + "/Dados.db").toUtf8().constData(), &h,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(h, 10000);
    db::registerFunctions(h);
    return h;
}

inline void exec(sqlite3* h, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err);
        sqlite3_free(err);
        std::abort();
    }
}
