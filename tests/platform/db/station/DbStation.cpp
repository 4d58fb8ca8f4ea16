// A second station for the storage tests: a separate process working on the
// same folder. Commands (argv): <folder> <command> [args...]
//   hold <table> <key>          edit the row whose first key field is <key>;
//                               prints HELD or REFUSED, then waits for a stdin
//                               line: "post" sets nome to "Posto" and posts (prints POSTED), "quit" ends
//   open <table> [exclusive]    prints OPEN or FAILED, then waits for a stdin line
//   unit                        opens a write unit, prints LOCKED, waits for a stdin line
//   number <table> <field> <n>  n write units, each appending one row numbered
//                               highest + 1; prints DONE
//   units <table> <rows>        endless write units of <rows> rows each, all rows
//                               of a unit carrying the unit's number; prints the
//                               number of each committed unit
//   pair <other folder> <table> <n> [kill point]
//                               n write units over both folders, each adding one
//                               row numbered highest + 1 to the table in each
//                               folder, printing each committed number; with a
//                               kill point the last commit ends the process
//                               with SIGKILL: "journal" right after the first
//                               folder's journal is deleted, "super" right
//                               before the super-journal is deleted; prints
//                               DONE if it was never reached
//   schema <op> <table> [name]  create (cod, nome), widen (adds extra),
//                               rename to <name> or drop the table; prints DONE
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"

#include <QCoreApplication>
#include <QTextStream>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// The default file system of SQLite with a trap on file deletion: a commit
// ends by deleting journals (and, over several files, the super-journal first),
// so the trap stops the process at an exact point of a commit.
enum class KillPoint { None, AfterFirstJournal, BeforeSuperJournal };
KillPoint g_killPoint = KillPoint::None;
sqlite3_vfs* g_realVfs = nullptr;
sqlite3_vfs g_trapVfs;

bool endsWith(const char* text, const char* suffix) {
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

int trapDelete(sqlite3_vfs*, const char* path, int syncDir) {
    if (g_killPoint == KillPoint::BeforeSuperJournal && std::strstr(path, "-mj"))
        std::raise(SIGKILL);
    const int rc = g_realVfs->xDelete(g_realVfs, path, syncDir);
    if (g_killPoint == KillPoint::AfterFirstJournal && endsWith(path, "-journal"))
        std::raise(SIGKILL);
    return rc;
}

void installTrap() {
    g_realVfs = sqlite3_vfs_find(nullptr);
    g_trapVfs = *g_realVfs;
    g_trapVfs.zName = "contab_trap";
    g_trapVfs.xDelete = trapDelete;
    sqlite3_vfs_register(&g_trapVfs, 1);
}

void say(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

std::string waitLine() {
    std::string line;
    std::getline(std::cin, line);
    return line;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString folder = args[1];
    const QString command = args[2];
    installTrap(); // before the session opens its connection
    try {
        if (command == QLatin1String("hold")) {
            db::Table t;
            t.setDatabaseName(folder);
            t.setTableName(args[3]);
            t.open();
            if (!t.findKey({args[4].toLongLong()})) {
                say(QStringLiteral("MISSING"));
                return 1;
            }
            if (t.edit() != db::EditResult::Granted) {
                say(QStringLiteral("REFUSED"));
                return 0;
            }
            say(QStringLiteral("HELD"));
            if (waitLine() == "post") {
                t.field(QStringLiteral("nome")).setString(QStringLiteral("Posto"));
                t.post();
                say(QStringLiteral("POSTED"));
                waitLine();
            }
            return 0;
        }
        if (command == QLatin1String("open")) {
            db::Table t;
            t.setDatabaseName(folder);
            t.setTableName(args[3]);
            t.setExclusive(args.size() > 4 && args[4] == QLatin1String("exclusive"));
            try {
                t.open();
            } catch (const db::Error& e) {
                say(QStringLiteral("FAILED ") + e.message());
                return 0;
            }
            say(QStringLiteral("OPEN"));
            waitLine();
            return 0;
        }
        if (command == QLatin1String("unit")) {
            db::WriteUnit unit(folder);
            say(QStringLiteral("LOCKED"));
            waitLine();
            return 0;
        }
        if (command == QLatin1String("number")) {
            db::Table t;
            t.setDatabaseName(folder);
            t.setTableName(args[3]);
            t.open();
            const int count = args[5].toInt();
            for (int i = 0; i < count; ++i) {
                db::WriteUnit unit(folder);
                const qint64 n = unit.nextNumber(args[3], args[4]);
                t.append();
                t.field(args[4]).setInteger(n);
                t.field(QStringLiteral("sta")).setInteger(getpid());
                t.post();
                unit.commit();
            }
            say(QStringLiteral("DONE"));
            return 0;
        }
        if (command == QLatin1String("units")) {
            db::Table t;
            t.setDatabaseName(folder);
            t.setTableName(args[3]);
            t.open();
            const int rows = args[4].toInt();
            for (;;) {
                db::WriteUnit unit(folder);
                const qint64 n = unit.nextNumber(args[3], QStringLiteral("unit"));
                for (int r = 0; r < rows; ++r) {
                    t.append();
                    t.field(QStringLiteral("unit")).setInteger(n);
                    t.field(QStringLiteral("txt")).setString(QString(200, QLatin1Char('x')));
                    t.post();
                }
                unit.commit();
                say(QString::number(n));
            }
        }
        if (command == QLatin1String("pair")) {
            const QString other = args[3];
            const QString table = args[4];
            const int count = args[5].toInt();
            const QString kill = args.size() > 6 ? args[6] : QString();
            db::Database::instance().schemaOf(folder); // this folder first: its file commits first
            db::Database::instance().schemaOf(other);
            db::Table here, there;
            for (db::Table* t : {&here, &there}) {
                t->setDatabaseName(t == &here ? folder : other);
                t->setTableName(table);
                t->open();
            }
            for (int i = 1; i <= count; ++i) {
                db::WriteUnit unit(folder, {other});
                const qint64 n = unit.nextNumber(table, QStringLiteral("unit"));
                for (db::Table* t : {&here, &there}) {
                    t->append();
                    t->field(QStringLiteral("unit")).setInteger(n);
                    t->post();
                }
                if (i == count)
                    g_killPoint = kill == QLatin1String("journal") ? KillPoint::AfterFirstJournal
                                  : kill == QLatin1String("super") ? KillPoint::BeforeSuperJournal
                                                                   : KillPoint::None;
                unit.commit();
                g_killPoint = KillPoint::None;
                say(QString::number(n));
            }
            say(QStringLiteral("DONE"));
            return 0;
        }
        if (command == QLatin1String("schema")) {
            // One table made, given a third field, renamed or dropped; prints DONE.
            db::Database& d = db::Database::instance();
            const QString op = args[3], table = args[4];
            db::TableDef def;
            def.name = table;
            def.fields = {{QStringLiteral("cod"), db::FieldType::Integer, 0, true},
                          {QStringLiteral("nome"), db::FieldType::Text, 20, false}};
            if (op == QLatin1String("create")) {
                d.createTable(folder, def);
            } else if (op == QLatin1String("widen")) {
                def.fields.append({QStringLiteral("extra"), db::FieldType::Text, 5, false});
                d.restructure(folder, def);
            } else if (op == QLatin1String("rename")) {
                d.rename(folder, table, args[5]);
            } else if (op == QLatin1String("drop")) {
                d.remove(folder, table);
            }
            say(QStringLiteral("DONE"));
            return 0;
        }
    } catch (const db::Error& e) {
        say(QStringLiteral("ERROR ") + e.message());
        return 1;
    }
    return 2;
}
