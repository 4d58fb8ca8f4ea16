#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include <QVarLengthArray>

#ifdef CONTAB_HAVE_SQLDIALECT
#include "platform/db/SqlDialect.h"
#endif

namespace db {

namespace {

// A parameter in the form it is written: blank text is NULL, as in every
// row the cursors write (so "x IS NULL" finds what a statement stored), and
// an empty date is NULL rather than an empty text.
QVariant parameterValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return isBlank(v.toString()) ? QVariant() : v;
    case QMetaType::QDate:
        return v.toDate().isValid() ? v : QVariant();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid()
                   ? QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                   : QVariant();
    case QMetaType::QTime:
        return v.toTime().isValid() ? QVariant(v.toTime().toString(QStringLiteral("HH:mm:ss"))) : QVariant();
    default:
        return v;
    }
}

} // namespace

Query::Query(Database* database) : m_database(database) {}

Query::~Query() = default;

Database& Query::db() const {
    return m_database ? *m_database : Database::instance();
}

void Query::raise(const QString& message) const {
    throw Error(QStringLiteral("%1: %2").arg(displayName(), message), m_name, sqlText());
}

void Query::clearSql() {
    close();
    m_lines.clear();
}

void Query::addLine(const QString& line) {
    m_lines.append(line);
}
void Query::setSql(const QString& text) {
    m_lines = text.split(QLatin1Char('\n'));
}
void Query::setSql(const QStringList& lines) {
    m_lines = lines;
}

void Query::setLine(int index, const QString& line) {
    if (index < 0 || index >= m_lines.size())
        raise(QStringLiteral("linha %1 inexistente no texto").arg(index));
    m_lines[index] = line;
}

void Query::replaceLastLine(const QString& line) {
    if (m_lines.isEmpty())
        m_lines.append(line);
    else
        m_lines.last() = line;
}

void Query::setParam(const QString& name, const QVariant& value) {
    QString n = name.trimmed().toUpper();
    if (n.startsWith(QLatin1Char(':')))
        n.remove(0, 1);
    m_params.insert(n, value);
}

QVariant Query::param(const QString& name) const {
    return m_params.value(name.trimmed().toUpper());
}

// ---------------------------------------------------------------------------
// Translation and statement cache
//
// Translating a text and preparing it cost more than running the small
// statements a save is made of, so both are kept per text. A translation
// depends on the text, on where its tables resolve (the attached schema of
// each folder) and on the columns of those tables (their order and types:
// date literals, INSERT without a column list); the columns change only with
// the schema of their folder, whose version SQLite keeps. So an entry is good
// while every table it resolved resolves the same and every schema it read
// from has the version it had. The statement itself SQLite re-prepares when
// its schema changes.

namespace {

struct TableUse {
    QString folder, table, reference;
};

// A text as the program wrote it, for a session and a folder. Kept line by
// line: the lines a query is given are compared and hashed as they stand,
// with no text joined or copied for the lookup.
struct QueryKey {
    const Database* database = nullptr;
    QString folder;
    QStringList lines;
    bool operator==(const QueryKey& o) const {
        return database == o.database && folder == o.folder && lines == o.lines;
    }
};

struct QueryKeyHash {
    size_t operator()(const QueryKey& k) const noexcept {
        size_t h = qHash(quintptr(k.database));
        h = qHashMulti(h, k.folder);
        for (const QString& line : k.lines)
            h = qHashMulti(h, line);
        return h;
    }
};

struct CachedQuery {
    QueryKey key;
    sqlite3* handle = nullptr;
    QString sqlite;
    QStringList parameterNames;
    QList<TableUse> tables;
    QList<QPair<QString, int>> schemaVersions;
    QList<FieldInfo> fields; // the result's columns, as open() types them before reading rows
    bool fieldsKnown = false;
    quint64 namesEpoch = 0; // the session's, when the tables were last resolved
    quint64 checkedInUnit = 0; // the running unit that found it good (0: none)
    // Whether running it may write a text column of a folder's table (and so
    // the written rows must be fitted), as SQLite told when preparing it.
    bool writesText = true;
    bool writesKnown = false;
    sqlite3_stmt* stmt = nullptr;
    bool busy = false; // the statement is being run
    quint64 lastUse = 0;
    ~CachedQuery() {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

struct QueryCache {
    static constexpr int Limit = 256;
    std::unordered_map<QueryKey, std::unique_ptr<CachedQuery>, QueryKeyHash> entries;
    quint64 clock = 0;
    quint64 generation = 0; // moves whenever an entry goes

    void erase(CachedQuery* entry) {
        const QueryKey key = entry->key; // the entry's own copy goes with it
        entries.erase(key);
        ++generation;
    }

    void evictOne() {
        auto victim = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (!it->second->busy && (victim == entries.end() || it->second->lastUse < victim->second->lastUse))
                victim = it;
        if (victim != entries.end()) {
            entries.erase(victim);
            ++generation;
        }
    }
};

// One cache per thread (the connection is the thread's too); its statements
// are finalized before the session's connection is closed at exit.
QueryCache& queryCache() {
    thread_local QueryCache cache;
    return cache;
}

std::optional<int> schemaVersion(Database& d, const QString& schema) {
    try {
        return d.schemaVersion(schema);
    } catch (const Error&) {
        return std::nullopt;
    }
}

bool stillGood(Database& d, CachedQuery& e) {
    const bool inUnit = d.unitDepth() > 0 && d.inTransaction();
    if (e.namesEpoch == d.namesEpoch() && e.handle == d.handle()) {
        // Nothing detached or reopened since the names were resolved: they
        // resolve the same while each folder's schema keeps its version
        // (read again unless the running unit has read it). Once found good
        // inside a unit it stays so until the unit ends: no other station
        // changes a schema while the unit's transaction runs, and this
        // session's own changes move the epoch.
        if (inUnit && e.checkedInUnit == d.unitSerial())
            return true;
        try {
            for (const auto& [schema, version] : e.schemaVersions)
                if (d.schemaVersion(schema) != version)
                    return false;
        } catch (const Error&) {
            return false;
        }
        e.checkedInUnit = inUnit ? d.unitSerial() : 0;
        return true;
    }
    try {
        // Resolving first: it may attach a folder, and so reopen the connection.
        for (const TableUse& u : e.tables)
            if (d.reference(u.folder, u.table) != u.reference)
                return false;
    } catch (const Error&) {
        return false; // translated anew, the failure is reported as it was
    }
    if (e.handle != d.handle())
        return false;
    // Resolving each table has just read its folder's schema version.
    for (const auto& [schema, version] : e.schemaVersions)
        if (d.lastSchemaVersion(schema) != version)
            return false;
    e.namesEpoch = d.namesEpoch();
    return true;
}

// What a statement writes, as SQLite's authorizer reports it while the
// statement is prepared: each column an UPDATE sets, each table an INSERT
// fills (every column).
struct Written {
    QByteArray schema, table, column; // no column: the whole row
};

int noteWrite(void* context, int action, const char* a, const char* b, const char* schema, const char*) {
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE) && a && schema)
        static_cast<QList<Written>*>(context)->append(
            {QByteArray(schema), QByteArray(a), action == SQLITE_UPDATE && b ? QByteArray(b) : QByteArray()});
    return SQLITE_OK;
}

// True when one of the writes may put a text into a text column of a
// folder's table: only those rows need fitting afterwards (fitWrittenRows
// looks at nothing else).
bool writesText(Database& d, const QList<Written>& writes) {
    for (const Written& w : writes) {
        const QString folder = d.folderOfSchema(QString::fromUtf8(w.schema));
        const QString table = QString::fromUtf8(w.table);
        if (folder.isEmpty() || table.startsWith(QLatin1String("_contab")))
            continue;
        TableDef def;
        try {
            def = d.tableDef(folder, table);
        } catch (const Error&) {
            continue;
        }
        const QString column = QString::fromUtf8(w.column);
        for (const FieldDef& f : std::as_const(def.fields))
            if ((f.type == FieldType::Text || f.type == FieldType::Memo) &&
                (column.isEmpty() || f.name.compare(column, Qt::CaseInsensitive) == 0))
                return true;
    }
    return false;
}

} // namespace

class Query::Statement {
public:
    Statement(sqlite3_stmt* stmt, CachedQuery* entry) : m_stmt(stmt), m_entry(entry) {}
    Statement(Statement&& o) noexcept
        : writesText(o.writesText), m_stmt(std::exchange(o.m_stmt, nullptr)), m_entry(o.m_entry),
          m_texts(std::move(o.m_texts)) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { done(); }
    operator sqlite3_stmt*() const { return m_stmt; }
    CachedQuery* entry() const { return m_entry; }
    bool writesText = true; // see CachedQuery
    // Binds a parameter as it is written (parameterValue); a text from a
    // buffer of its own, kept until the statement is given back.
    void bind(int index, const QVariant& value) {
        if (value.typeId() != QMetaType::QString) {
            sql::bind(m_stmt, index, parameterValue(value));
            return;
        }
        const QString& text = *static_cast<const QString*>(value.constData());
        if (isBlank(text)) {
            sqlite3_bind_null(m_stmt, index);
            return;
        }
        QByteArray& utf8 = m_texts.emplace_back();
        sql::toUtf8Into(text, utf8);
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    }
    // Gives the statement back: reset for the next run of its text, or
    // finalized when it is not the cached one.
    void done() {
        if (!m_stmt)
            return;
        if (m_entry && m_entry->stmt == m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
            m_entry->busy = false;
        } else {
            sqlite3_finalize(m_stmt);
        }
        m_stmt = nullptr;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    CachedQuery* m_entry = nullptr;
    // The texts bound; moving them keeps their bytes where SQLite reads them.
    QVarLengthArray<QByteArray, 4> m_texts;
};

Query::Statement Query::prepare() {
    if (std::all_of(m_lines.cbegin(), m_lines.cend(), [](const QString& l) { return isBlank(l); }))
        raise(QStringLiteral("texto SQL vazio"));
    Database& d = db();
    QueryCache& cache = queryCache();
    CachedQuery* entry = nullptr;
    QStringList parameterNames;
    QString sqlite;
#ifdef CONTAB_HAVE_SQLDIALECT
    // The entry this query ran last, while the cache holds it and the text
    // is the one it was made for (lines changed since are a copy of their
    // own, no longer shared with the entry's key); otherwise the lookup.
    CachedQuery* found = nullptr;
    if (m_last.cache == &cache && m_last.generation == cache.generation) {
        auto* last = static_cast<CachedQuery*>(m_last.entry);
        if (last->key.database == &d && m_lines.isSharedWith(last->key.lines) && last->key.folder == m_folder)
            found = last;
    }
    QueryKey key{&d, m_folder, m_lines};
    if (!found)
        if (auto it = cache.entries.find(key); it != cache.entries.end()) {
            found = it->second.get();
            m_lines = found->key.lines; // the same lines, now shared with the key
        }
    bool keep = true; // a stale entry still running (never, on one thread) is left alone
    if (found) {
        if (stillGood(d, *found))
            entry = found;
        else if (found->busy)
            keep = false;
        else
            cache.erase(found);
    }
    if (!entry) {
        auto fresh = std::make_unique<CachedQuery>();
        try {
            QList<TableUse>& uses = fresh->tables;
            const TableResolver resolver = [this, &d, &uses](const QString& folder, const QString& table) {
                const QString f = folder.trimmed().isEmpty() ? m_folder : folder;
                const QString reference = d.reference(f, table);
                const bool known = std::any_of(uses.cbegin(), uses.cend(), [&](const TableUse& u) {
                    return u.folder == f && u.table == table;
                });
                if (!known)
                    uses.append({f, table, reference});
                return reference;
            };
            // The columns in the file's order ("INSERT INTO t VALUES (...)" with
            // fewer values than t has columns fills the leading ones, as the
            // desktop engine did), typed by the table's definition (date literals
            // read as dates against date columns only).
            const ColumnLister columns = [&d](const QString& reference) {
                // A reference reads schema."Table"; schema names carry no dots.
                const int dot = reference.indexOf(QLatin1Char('.'));
                const QString schema = reference.left(dot).remove(QLatin1Char('"'));
                const QString table = reference.mid(dot + 1).remove(QLatin1Char('"'));
                QList<FieldDef> found;
                TableDef def;
                try {
                    const QString folder = d.folderOfSchema(schema);
                    if (!folder.isEmpty())
                        def = d.tableDef(folder, table);
                } catch (const Error&) {
                    // untyped: every column reads as text
                }
                sqlite3_stmt* info = nullptr;
                const QByteArray sql = "SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid";
                if (sqlite3_prepare_v2(d.handle(), sql.constData(), int(sql.size()), &info, nullptr) != SQLITE_OK)
                    return found;
                const QByteArray t = table.toUtf8(), s = schema.toUtf8();
                sqlite3_bind_text(info, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(info, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
                while (sqlite3_step(info) == SQLITE_ROW) {
                    FieldDef column;
                    column.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)));
                    for (const FieldDef& declared : std::as_const(def.fields))
                        if (declared.name.compare(column.name, Qt::CaseInsensitive) == 0)
                            column = declared;
                    found.append(column);
                }
                sqlite3_finalize(info);
                return found;
            };
            const TranslatedSql t = translateSql(sqlText(), resolver, columns);
            fresh->sqlite = t.sql;
            fresh->parameterNames = t.parameterNames;
            fresh->namesEpoch = d.namesEpoch();
        } catch (const Error& e) {
            raise(e.message());
        }
        // The schemas the tables live in, at the versions the columns were read.
        bool versioned = true;
        for (const TableUse& u : std::as_const(fresh->tables)) {
            const QString schema = u.reference.left(u.reference.indexOf(QLatin1Char('.'))).remove(u'"');
            const bool known = std::any_of(fresh->schemaVersions.cbegin(), fresh->schemaVersions.cend(),
                                           [&](const auto& v) { return v.first == schema; });
            if (known)
                continue;
            const std::optional<int> v = schemaVersion(d, schema);
            if (!v) {
                versioned = false;
                break;
            }
            fresh->schemaVersions.append({schema, *v});
        }
        fresh->handle = d.handle();
        parameterNames = fresh->parameterNames;
        sqlite = fresh->sqlite;
        if (versioned && keep) {
            if (int(cache.entries.size()) >= QueryCache::Limit)
                cache.evictOne();
            fresh->key = key;
            entry = cache.entries.emplace(std::move(key), std::move(fresh)).first->second.get();
        }
        // Otherwise run once from a translation of its own, kept nowhere.
    } else {
        parameterNames = entry->parameterNames;
        sqlite = entry->sqlite;
    }
    if (entry) {
        entry->lastUse = ++cache.clock;
        m_last = {&cache, entry, cache.generation};
    }
#else
    // Without the dialect translator the text must already be SQLite's;
    // its bare table names are resolved in the query's folder.
    try {
        d.schemaOf(m_folder);
    } catch (const Error& e) {
        raise(e.message());
    }
    sqlite = sqlText();
#endif
    sqlite3_stmt* stmt = nullptr;
    bool writes = true;
    if (entry && entry->stmt && !entry->busy) {
        stmt = entry->stmt;
        writes = entry->writesText;
    } else {
        const QByteArray utf8 = sqlite.toUtf8();
        const char* tail = nullptr;
        QList<Written> written;
        sqlite3_set_authorizer(d.handle(), noteWrite, &written);
        const int rc = sqlite3_prepare_v3(d.handle(), utf8.constData(), int(utf8.size()),
                                          entry && !entry->stmt ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
        sqlite3_set_authorizer(d.handle(), nullptr, nullptr);
        if (rc != SQLITE_OK)
            raise(QString::fromUtf8(sqlite3_errmsg(d.handle())));
        if (!stmt)
            raise(QStringLiteral("texto SQL vazio"));
        if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
            sqlite3_finalize(stmt);
            raise(QStringLiteral("mais de um comando no mesmo texto"));
        }
        if (entry && !entry->stmt)
            entry->stmt = stmt;
        if (entry && entry->writesKnown) {
            writes = entry->writesText;
        } else {
            writes = !sqlite3_stmt_readonly(stmt) && writesText(d, written);
            if (entry) {
                entry->writesText = writes;
                entry->writesKnown = true;
            }
        }
    }
    if (entry && entry->stmt == stmt)
        entry->busy = true;
    Statement use(stmt, entry);
    use.writesText = writes;
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        QString name;
        if (i - 1 < parameterNames.size()) {
            name = parameterNames[i - 1]; // in capitals already
        } else {
            const char* raw = sqlite3_bind_parameter_name(stmt, i);
            name = raw ? QString::fromUtf8(raw + 1).toUpper() : QString();
        }
        const auto it = m_params.constFind(name);
        if (it == m_params.constEnd())
            raise(QStringLiteral("parâmetro %1 sem valor").arg(name));
        use.bind(i, *it);
    }
    return use;
}

void Query::open() {
    close();
    Statement stmt = prepare();
    const int n = sqlite3_column_count(stmt);
    CachedQuery* entry = stmt.entry();
    const bool known = entry && entry->fieldsKnown && entry->fields.size() == n;
    // The same columns as the last open of this query: its name lookup holds.
    const bool same = known && m_fields.isSharedWith(entry->fields);
    if (!same)
        m_fields.clear();
    if (known)
        m_fields = entry->fields;
    QHash<QString, TableDef> defs;
    for (int i = 0; i < n && !known; ++i) {
        FieldInfo f;
        f.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        const char* schema = sqlite3_column_database_name(stmt, i);
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        bool typed = false;
        if (schema && table && origin) {
            const QString folder = db().folderOfSchema(QString::fromUtf8(schema));
            const QString key = folder + QLatin1Char('|') + QString::fromUtf8(table);
            if (!folder.isEmpty()) {
                if (!defs.contains(key)) {
                    try {
                        defs.insert(key, db().tableDef(folder, QString::fromUtf8(table)));
                    } catch (const Error&) {
                        defs.insert(key, TableDef{});
                    }
                }
                for (const FieldDef& fd : defs[key].fields)
                    if (fd.name.compare(QString::fromUtf8(origin), Qt::CaseInsensitive) == 0) {
                        f.type = fd.type;
                        f.size = fd.size;
                        typed = true;
                    }
            }
        }
        if (!typed) {
            const QString decl = QString::fromUtf8(sqlite3_column_decltype(stmt, i)).toUpper();
            f.type = decl.contains(QLatin1String("INT"))    ? FieldType::Integer
                     : decl.contains(QLatin1String("REAL")) ? FieldType::Float
                     : decl.contains(QLatin1String("BLOB")) ? FieldType::Blob
                                                            : FieldType::Text;
            if (decl.isEmpty())
                f.type = FieldType::Memo; // an expression: typed by its values below
        }
        m_fields.append(f);
    }
    if (entry && !known) {
        entry->fields = m_fields;
        entry->fieldsKnown = true;
    }
    if (!same)
        fieldsReset();
    m_values = QVector<QVariant>(n);
    m_modified = QVector<bool>(n, false);
    if (m_unidirectional) {
        // The folder stays open while the statement runs.
        m_running.database = &db();
        if (!m_folder.trimmed().isEmpty()) {
            try {
                m_running.schema = db().schemaOf(m_folder);
                db().cursorOpened(m_running.schema);
            } catch (const Error&) {
                m_running.schema.clear(); // the statement names its folders itself
            }
        }
        m_running.statement = std::make_unique<Statement>(std::move(stmt));
        m_state = State::Browse;
        m_pos = -1;
        m_bof = true;
        m_eof = !readRow();
        if (!m_eof)
            m_pos = 0;
        // Expressions take the type of the first row's values.
        for (int i = 0; i < n; ++i)
            if (std::as_const(m_fields)[i].type == FieldType::Memo)
                m_fields[i].type = m_values[i].typeId() == QMetaType::LongLong     ? FieldType::Integer
                                   : m_values[i].typeId() == QMetaType::Double     ? FieldType::Float
                                   : m_values[i].typeId() == QMetaType::QByteArray ? FieldType::Blob
                                                                                   : FieldType::Text;
        return;
    }
    try {
        while (sql::step(db().handle(), stmt)) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = sql::column(stmt, i);
            m_rows.append(row);
        }
    } catch (const Error& e) {
        stmt.done();
        m_rows.clear();
        raise(e.message());
    }
    stmt.done();
    // Expressions take the type of their values.
    for (int i = 0; i < n; ++i) {
        if (std::as_const(m_fields)[i].type != FieldType::Memo)
            continue;
        m_fields[i].type = FieldType::Text;
        for (const auto& row : std::as_const(m_rows)) {
            if (row[i].isNull())
                continue;
            m_fields[i].type = row[i].typeId() == QMetaType::LongLong     ? FieldType::Integer
                               : row[i].typeId() == QMetaType::Double     ? FieldType::Float
                               : row[i].typeId() == QMetaType::QByteArray ? FieldType::Blob
                                                                          : FieldType::Text;
            break;
        }
    }
    m_state = State::Browse;
    first();
}

Query::Running::Running() = default;

Query::Running::Running(const Running&) {}

Query::Running& Query::Running::operator=(const Running& other) {
    if (this != &other)
        release();
    return *this;
}

Query::Running::~Running() {
    release();
}

void Query::Running::release() {
    if (!statement)
        return;
    statement.reset(); // reset for the next run of its text, or finalized
    if (database && !schema.isEmpty())
        database->cursorClosed(schema);
    schema.clear();
}

bool Query::readRow(bool fill) {
    if (!m_running.statement)
        return false;
    sqlite3_stmt* stmt = *m_running.statement;
    bool row = false;
    try {
        row = sql::step(db().handle(), stmt);
    } catch (const Error& e) {
        m_running.release();
        raise(e.message());
    }
    if (!row) {
        m_running.release();
        return false;
    }
    if (fill) {
        QVariant* values = m_values.data();
        for (int i = 0; i < m_values.size(); ++i)
            sql::readColumn(stmt, i, values[i]);
    }
    return true;
}

Query::Row Query::row() const {
    if (!m_unidirectional || !m_running.statement || m_eof)
        raise(QStringLiteral("consulta sem linha corrente para leitura direta"));
    return Row(*m_running.statement);
}

void Query::advance() {
    if (!m_unidirectional)
        raise(QStringLiteral("leitura direta só em consulta unidirecional"));
    if (m_eof)
        return;
    if (readRow(false)) {
        ++m_pos;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

bool Query::Row::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Query::Row::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double Query::Row::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

QByteArrayView Query::Row::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

void Query::forwardOnly(const char* what) const {
    raise(QStringLiteral("consulta unidirecional não permite %1").arg(QLatin1String(what)));
}

void Query::close() {
    m_running.release();
    m_rows.clear();
    m_pos = -1;
    m_state = State::Inactive;
    m_eof = m_bof = true;
}

namespace {

// Rows a statement inserted or changed, by (schema, table).
using TouchedRows = QHash<QPair<QString, QString>, QList<qint64>>;

void noteTouched(void* context, int operation, const char* schema, const char* table, sqlite3_int64 rowid) {
    if (operation != SQLITE_INSERT && operation != SQLITE_UPDATE)
        return;
    (*static_cast<TouchedRows*>(context))[{QString::fromUtf8(schema), QString::fromUtf8(table)}].append(
        rowid);
}

} // namespace

// The rows a statement wrote follow the same rules as the rows a cursor
// writes: text cut to its column's width, blank text NULL. The statement's
// own values may come from anywhere (literals, expressions, other tables), so
// the rows it touched are brought into line afterwards, inside the same
// savepoint: nobody ever sees them otherwise. Each text goes through the
// cursors' own rule (toStorage) whole: SQLite's substr() and length() stop
// at a NUL inside a text, so fitting in SQL cut such a text at the NUL and
// missed one too wide behind it.
void Query::fitWrittenRows(const QHash<QPair<QString, QString>, QList<qint64>>& touched) {
    Database& d = db();
    sqlite3* h = d.handle();
    // The text columns of a table and the two statements that fit them, kept
    // while the table's schema keeps its version.
    struct TextColumns {
        int version = -1;
        QList<FieldInfo> texts;
        QString read, write;
    };
    thread_local QHash<QString, TextColumns> known;
    for (auto it = touched.cbegin(); it != touched.cend(); ++it) {
        const QString folder = d.folderOfSchema(it.key().first);
        if (folder.isEmpty() || it.key().second.startsWith(QLatin1String("_contab")))
            continue;
        const std::optional<int> version = schemaVersion(d, it.key().first);
        const QString key = QString::number(quintptr(h), 16) + QChar(0x1F) + folder + QChar(0x1F) +
                            it.key().first + QChar(0x1F) + it.key().second;
        auto k = known.find(key);
        if (!version || k == known.end() || k->version != *version) {
            TableDef def;
            try {
                def = d.tableDef(folder, it.key().second);
            } catch (const Error&) {
                continue;
            }
            TextColumns c;
            c.version = version.value_or(-1);
            QStringList columns, sets;
            for (const FieldDef& f : std::as_const(def.fields)) {
                if (f.type != FieldType::Text && f.type != FieldType::Memo)
                    continue;
                c.texts.append(fieldInfo(f));
                columns.append(quoteName(f.name));
                sets.append(QStringLiteral("%1 = ?%2").arg(quoteName(f.name)).arg(c.texts.size() + 1));
            }
            const QString table = it.key().first + QLatin1Char('.') + quoteName(def.name);
            if (!c.texts.isEmpty()) {
                c.read = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(columns.join(u','), table);
                c.write = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?1").arg(table, sets.join(QLatin1Char(',')));
            }
            if (known.size() > 256)
                known.clear();
            k = known.insert(key, c);
        }
        const TextColumns& c = *k;
        if (c.texts.isEmpty())
            continue;
        try {
            sqlite3_stmt* read = d.cached(c.read);
            sqlite3_stmt* write = d.cached(c.write);
            for (qint64 rowid : it.value()) {
                sql::bind(read, 1, rowid);
                if (!sql::step(h, read)) {
                    sqlite3_reset(read);
                    continue; // written and removed again by the same statement
                }
                QVariantList fitted;
                bool changed = false;
                for (int i = 0; i < c.texts.size(); ++i) {
                    const QVariant value = sql::column(read, i);
                    // A blob written into a text column is kept as it is.
                    const QVariant fit =
                        value.typeId() == QMetaType::QString ? toStorage(c.texts[i], value) : value;
                    changed = changed || fit != value || fit.isNull() != value.isNull();
                    fitted.append(fit);
                }
                sqlite3_reset(read);
                if (!changed)
                    continue;
                sql::bind(write, 1, rowid);
                for (int i = 0; i < fitted.size(); ++i)
                    sql::bind(write, i + 2, fitted[i]);
                sql::step(h, write);
                sqlite3_reset(write);
            }
            sqlite3_reset(read);
            sqlite3_reset(write);
        } catch (const Error& e) {
            raise(e.message());
        }
    }
}

int Query::exec() {
    close();
    Statement stmt = prepare();
    sqlite3* h = db().handle();
    if (sqlite3_stmt_readonly(stmt)) {
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(h));
            stmt.done();
            raise(msg);
        }
        return 0;
    }
    if (!stmt.writesText) {
        // Nothing to fit afterwards: the statement alone, which SQLite keeps
        // whole (a failure undoes what it wrote).
        const int rc = sqlite3_step(stmt);
        const qint64 changed = sqlite3_changes64(h);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(h));
            stmt.done();
            raise(msg);
        }
        stmt.done();
        db().noteChange();
        return int(changed);
    }
    std::unique_ptr<sql::Savepoint> unit;
    try {
        unit = std::make_unique<sql::Savepoint>(h, &db());
    } catch (const Error& e) {
        stmt.done();
        raise(e.message());
    }
    TouchedRows touched;
    sqlite3_update_hook(h, noteTouched, &touched);
    const int rc = sqlite3_step(stmt);
    sqlite3_update_hook(h, nullptr, nullptr);
    const qint64 changed = sqlite3_changes64(h);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(h));
        stmt.done();
        unit.reset(); // rolls the statement back
        raise(msg);
    }
    stmt.done();
    fitWrittenRows(touched); // on failure the savepoint rolls everything back
    try {
        unit->release();
    } catch (const Error& e) {
        raise(e.message());
    }
    db().noteChange();
    return int(changed);
}

void Query::show(int pos) {
    m_pos = pos;
    if (pos >= 0 && pos < m_rows.size())
        m_values = m_rows[pos];
    else
        m_values.fill(QVariant());
}

void Query::first() {
    if (m_unidirectional && m_state != State::Inactive) {
        if (m_pos > 0)
            forwardOnly("voltar ao primeiro registro");
        m_bof = true;
        return;
    }
    show(m_rows.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void Query::last() {
    if (m_unidirectional)
        forwardOnly("ir ao último registro");
    show(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void Query::next() {
    if (m_unidirectional) {
        if (m_eof)
            return;
        if (readRow()) {
            ++m_pos;
            m_bof = false;
        } else {
            m_eof = true;
        }
        return;
    }
    if (m_pos + 1 < m_rows.size()) {
        show(m_pos + 1);
        m_eof = m_bof = false;
    } else {
        m_eof = true;
    }
}

void Query::prior() {
    if (m_unidirectional)
        forwardOnly("voltar");
    if (m_pos > 0) {
        show(m_pos - 1);
        m_eof = m_bof = false;
    } else {
        m_bof = true;
    }
}

bool Query::locate(const QString& fields, const QVariantList& values, int options) {
    if (m_unidirectional)
        forwardOnly("localizar");
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        raise(QStringLiteral("localizar com %1 campos e %2 valores").arg(names.size()).arg(values.size()));
    QList<int> cols;
    for (const QString& n : names) {
        const int i = fieldIndex(n);
        if (i < 0)
            raise(QStringLiteral("campo %1 não encontrado").arg(n));
        cols.append(i);
    }
    const Qt::CaseSensitivity cs =
        (options & LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int r = 0; r < m_rows.size(); ++r) {
        bool match = true;
        for (int k = 0; k < cols.size() && match; ++k) {
            const QVariant stored = m_rows[r][cols[k]];
            const QVariant wanted = toStorage(m_fields[cols[k]], values[k]);
            if (wanted.isNull()) {
                match = stored.isNull();
            } else if (stored.isNull()) {
                match = false;
            } else if (stored.typeId() == QMetaType::QString) {
                const QString s = stored.toString(), w = wanted.toString();
                match = (options & LocatePartialKey) ? s.startsWith(w, cs) : s.compare(w, cs) == 0;
            } else {
                match = stored.toDouble() == wanted.toDouble();
            }
        }
        if (match) {
            show(r);
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

} // namespace db
