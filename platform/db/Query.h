#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/Table.h"

#include <QHash>

#include <memory>

struct sqlite3_stmt;

// A query in the program's own SQL dialect. The text is kept exactly as the
// program writes it (line by line, the last line replaceable) and translated
// to SQLite when run: quoted file paths with aliases ("<folder>\TBLCT.DB" LCT),
// bare table names resolved in the query's folder in any letter case (other
// folders are attached as needed), :name parameters bound by name in any
// letter case. SUM and TOTAL of amounts are exact.
//
//   db::Query q;
//   q.setName("QSoma");
//   q.setDatabaseName(companyFolder);
//   q.addLine("SELECT SUM(val_lct) TOTAL FROM TbLct");
//   q.addLine("WHERE dat_lct >= :ini");
//   q.setParam("INI", QDate(2024, 1, 1));
//   q.open();                       // read-only result: field("TOTAL").asMoney()
//   int n = q.exec();               // a statement: the rows it changed
//
// A failure raises db::Error carrying the query's name and its text as
// written, for the SQL error log. Results are read when the query opens and
// then browsed in memory, so keep result sets to what a window shows.
//
// A unidirectional query (setUnidirectional) reads its rows one at a time
// instead: open() reads the first and next() each following one from the
// running statement, so a selection of any size takes the memory of a row.
// It only moves forward: first() is allowed on the first row only, and
// prior(), last() and locate() raise; recordCount() counts the rows read so
// far. The statement runs (and its folder stays open) until the last row is
// passed or the query closes; a copy of the query does not take it along.
//
// A pass over many rows can read them without the record: row() is the
// current row as the running statement holds it (no value copied), and
// advance() moves to the next row without filling the record, so after it
// only row() reads the row. Both need an open unidirectional query.
//
//   q.setUnidirectional(true);
//   q.open();
//   for (; !q.eof(); q.advance()) {
//       const db::Query::Row r = q.row();
//       somas[r.text(0)] += r.money(1);   // valid until the query moves
//   }
//
// A text run again (by this query or any other of the session, on the same
// folder) is not translated again, and its prepared statement is reused
// (reset and bound anew), while the tables it names resolve to the same
// attached folders and the schema of those folders is unchanged; a restructure
// or a folder attached under another name makes it translate and prepare anew.
namespace db {

class Database;

class Query : public Dataset {
public:
    explicit Query(Database* database = nullptr);
    ~Query() override;

    void setName(const QString& name) { m_name = name; }
    QString name() const { return m_name; }
    QString displayName() const override { return m_name.isEmpty() ? QStringLiteral("consulta") : m_name; }
    // The folder of tables named without a path.
    void setDatabaseName(const QString& folder) { m_folder = folder; }
    QString databaseName() const { return m_folder; }

    // --- Text ---------------------------------------------------------------
    void clearSql();
    void addLine(const QString& line);
    void setSql(const QString& text);
    void setSql(const QStringList& lines);
    QStringList lines() const { return m_lines; }
    int lineCount() const { return int(m_lines.size()); }
    void setLine(int index, const QString& line);
    void replaceLastLine(const QString& line);
    QString sqlText() const { return m_lines.join(QLatin1Char('\n')); }

    // --- Parameters (names without the colon, any letter case) --------------
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams() { m_params.clear(); }

    // --- Running ------------------------------------------------------------
    // Forward-only reading of the result (before open()).
    void setUnidirectional(bool on) { m_unidirectional = on; }
    bool isUnidirectional() const { return m_unidirectional; }
    void open(); // runs a SELECT and reads its rows (the first, when unidirectional)
    void close();
    int exec(); // runs a statement; returns the rows it inserted, changed or deleted

    // --- Reading a unidirectional result without the record -----------------
    // Column values of the current row by position, valid until the query
    // moves: NULL reads as 0 or as an empty text.
    class Row {
    public:
        bool isNull(int column) const;
        qint64 integer(int column) const;
        double real(int column) const;
        Money money(int column) const { return storedMoney(real(column)); }
        QByteArrayView text(int column) const; // UTF-8, as stored

    private:
        friend class Query;
        explicit Row(sqlite3_stmt* stmt) : m_stmt(stmt) {}
        sqlite3_stmt* m_stmt;
    };
    // The current row; raises db::Error unless the query is unidirectional,
    // open and on a row.
    Row row() const;
    // next() without filling the record.
    void advance();

    // --- Browsing the result ------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    int recordCount() const { return m_unidirectional ? m_pos + 1 : int(m_rows.size()); }
    int recNo() const { return m_pos + 1; }
    bool locate(const QString& fields, const QVariantList& values, int options = LocateDefault);

private:
    // A prepared statement in use: the cached one of this text (reset and
    // given back when done) or one of its own (finalized).
    class Statement;
    Statement prepare();
    // The statement of an open unidirectional query, with the schema of the
    // folder it keeps open; a copy of the query starts without one.
    struct Running {
        std::unique_ptr<Statement> statement;
        Database* database = nullptr;
        QString schema;
        Running();
        Running(const Running&);
        Running& operator=(const Running&);
        ~Running();
        void release();
    };
    // The running statement's next row, into the current record when `fill`.
    bool readRow(bool fill = true);
    void forwardOnly(const char* what) const;
    void show(int pos);
    Database& db() const;
    [[noreturn]] void raise(const QString& message) const;
    void fitWrittenRows(const QHash<QPair<QString, QString>, QList<qint64>>& touched);

    Database* m_database = nullptr;
    QString m_name, m_folder;
    QStringList m_lines;
    QHash<QString, QVariant> m_params; // by upper-cased name
    QList<QVector<QVariant>> m_rows;
    int m_pos = -1;
    bool m_unidirectional = false;
    Running m_running;
    // The cached translation this query last ran, for the next run of the
    // same text (checked against the cache before use).
    struct LastEntry {
        const void* cache = nullptr;
        void* entry = nullptr;
        quint64 generation = 0;
    } m_last;
};

} // namespace db
