#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"

#include <algorithm>
#include <memory>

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
    case QMetaType::QString: {
        const QString s = v.toString();
        if (std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.isSpace(); }))
            return QVariant();
        return v;
    }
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

sqlite3_stmt* Query::prepare(QStringList& parameterNames) {
    const QString written = sqlText();
    if (written.trimmed().isEmpty())
        raise(QStringLiteral("texto SQL vazio"));
    QString sqlite;
    try {
#ifdef CONTAB_HAVE_SQLDIALECT
        const TableResolver resolver = [this](const QString& folder, const QString& table) {
            return db().reference(folder.trimmed().isEmpty() ? m_folder : folder, table);
        };
        // The columns in the file's order ("INSERT INTO t VALUES (...)" with
        // fewer values than t has columns fills the leading ones, as the
        // desktop engine did), typed by the table's definition (date literals
        // read as dates against date columns only).
        const ColumnLister columns = [this](const QString& reference) {
            // A reference reads schema."Table"; schema names carry no dots.
            const int dot = reference.indexOf(QLatin1Char('.'));
            const QString schema = reference.left(dot).remove(QLatin1Char('"'));
            const QString table = reference.mid(dot + 1).remove(QLatin1Char('"'));
            QList<FieldDef> found;
            TableDef def;
            try {
                const QString folder = db().folderOfSchema(schema);
                if (!folder.isEmpty())
                    def = db().tableDef(folder, table);
            } catch (const Error&) {
                // untyped: every column reads as text
            }
            sqlite3_stmt* info = nullptr;
            const QByteArray sql = "SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid";
            if (sqlite3_prepare_v2(db().handle(), sql.constData(), int(sql.size()), &info, nullptr) !=
                SQLITE_OK)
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
        const TranslatedSql t = translateSql(written, resolver, columns);
        sqlite = t.sql;
        parameterNames = t.parameterNames;
#else
        // Without the dialect translator the text must already be SQLite's;
        // its bare table names are resolved in the query's folder.
        db().schemaOf(m_folder);
        sqlite = written;
        parameterNames.clear();
#endif
    } catch (const Error& e) {
        raise(e.message());
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sqlite.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db().handle(), utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK)
        raise(QString::fromUtf8(sqlite3_errmsg(db().handle())));
    if (!stmt)
        raise(QStringLiteral("texto SQL vazio"));
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(stmt);
        raise(QStringLiteral("mais de um comando no mesmo texto"));
    }
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        QString name;
        if (i - 1 < parameterNames.size()) {
            name = parameterNames[i - 1];
        } else {
            const char* raw = sqlite3_bind_parameter_name(stmt, i);
            name = raw ? QString::fromUtf8(raw + 1).toUpper() : QString();
        }
        const auto it = m_params.constFind(name.toUpper());
        if (it == m_params.constEnd()) {
            sqlite3_finalize(stmt);
            raise(QStringLiteral("parâmetro %1 sem valor").arg(name));
        }
        sql::bind(stmt, i, parameterValue(*it));
    }
    return stmt;
}

void Query::open() {
    close();
    QStringList names;
    sqlite3_stmt* stmt = prepare(names);
    const int n = sqlite3_column_count(stmt);
    m_fields.clear();
    QHash<QString, TableDef> defs;
    for (int i = 0; i < n; ++i) {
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
    try {
        while (sql::step(db().handle(), stmt)) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = sql::column(stmt, i);
            m_rows.append(row);
        }
    } catch (const Error& e) {
        sqlite3_finalize(stmt);
        m_rows.clear();
        raise(e.message());
    }
    sqlite3_finalize(stmt);
    // Expressions take the type of their values.
    for (int i = 0; i < n; ++i) {
        if (m_fields[i].type != FieldType::Memo)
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
    m_values = QVector<QVariant>(n);
    m_modified = QVector<bool>(n, false);
    m_state = State::Browse;
    first();
}

void Query::close() {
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
    sqlite3* h = db().handle();
    for (auto it = touched.cbegin(); it != touched.cend(); ++it) {
        const QString folder = db().folderOfSchema(it.key().first);
        if (folder.isEmpty() || it.key().second.startsWith(QLatin1String("_contab")))
            continue;
        TableDef def;
        try {
            def = db().tableDef(folder, it.key().second);
        } catch (const Error&) {
            continue;
        }
        QList<FieldInfo> texts;
        QStringList columns, sets;
        for (const FieldDef& f : std::as_const(def.fields)) {
            if (f.type != FieldType::Text && f.type != FieldType::Memo)
                continue;
            FieldInfo info;
            info.name = f.name;
            info.type = f.type;
            info.size = f.size;
            texts.append(info);
            columns.append(quoteName(f.name));
            sets.append(QStringLiteral("%1 = ?%2").arg(quoteName(f.name)).arg(texts.size() + 1));
        }
        if (texts.isEmpty())
            continue;
        const QString table = it.key().first + QLatin1Char('.') + quoteName(def.name);
        try {
            sql::Statement read(
                h, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(columns.join(u','), table));
            sql::Statement write(h, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?1")
                                        .arg(table, sets.join(QLatin1Char(','))));
            for (qint64 rowid : it.value()) {
                read.bind(1, rowid);
                if (!read.step()) {
                    sqlite3_reset(read);
                    continue; // written and removed again by the same statement
                }
                QVariantList fitted;
                bool changed = false;
                for (int i = 0; i < texts.size(); ++i) {
                    const QVariant value = read.value(i);
                    // A blob written into a text column is kept as it is.
                    const QVariant fit =
                        value.typeId() == QMetaType::QString ? toStorage(texts[i], value) : value;
                    changed = changed || fit != value || fit.isNull() != value.isNull();
                    fitted.append(fit);
                }
                sqlite3_reset(read);
                if (!changed)
                    continue;
                write.bind(1, rowid);
                for (int i = 0; i < fitted.size(); ++i)
                    write.bind(i + 2, fitted[i]);
                write.step();
                sqlite3_reset(write);
            }
        } catch (const Error& e) {
            raise(e.message());
        }
    }
}

int Query::exec() {
    close();
    QStringList names;
    sqlite3_stmt* stmt = prepare(names);
    sqlite3* h = db().handle();
    if (sqlite3_stmt_readonly(stmt)) {
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_finalize(stmt);
            raise(msg);
        }
        sqlite3_finalize(stmt);
        return 0;
    }
    std::unique_ptr<sql::Savepoint> unit;
    try {
        unit = std::make_unique<sql::Savepoint>(h);
    } catch (const Error& e) {
        sqlite3_finalize(stmt);
        raise(e.message());
    }
    TouchedRows touched;
    sqlite3_update_hook(h, noteTouched, &touched);
    const int rc = sqlite3_step(stmt);
    sqlite3_update_hook(h, nullptr, nullptr);
    const qint64 changed = sqlite3_changes64(h);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(stmt);
        unit.reset(); // rolls the statement back
        raise(msg);
    }
    sqlite3_finalize(stmt);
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
    show(m_rows.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void Query::last() {
    show(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void Query::next() {
    if (m_pos + 1 < m_rows.size()) {
        show(m_pos + 1);
        m_eof = m_bof = false;
    } else {
        m_eof = true;
    }
}

void Query::prior() {
    if (m_pos > 0) {
        show(m_pos - 1);
        m_eof = m_bof = false;
    } else {
        m_bof = true;
    }
}

bool Query::locate(const QString& fields, const QVariantList& values, int options) {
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
