#include "platform/db/Database.h"

#include "platform/db/BulkInsert.h"

#include "platform/db/Dataset.h"
#include "platform/db/RowLocks.h"
#include "platform/db/Sqlite.h"
#include "platform/os/Paths.h"

#ifdef CONTAB_HAVE_EXACTSUM
#include "platform/db/ExactSum.h"
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <random>
#include <utility>

namespace db {

namespace {

// When this many folders are attached, schemaOf detaches the one with no open cursor that was used
// longest ago before attaching another.
constexpr int MaxFolders = 10; // SQLite's limit of attached databases
// One row per table: its name (a NOCASE key) and its TableDef as compact JSON from defToJson.
// schemaOf creates it in a folder the first time that folder is opened.
const QString SchemaTable = QStringLiteral("_contab_schema");
// Row stamps (stampRow): kept beside the tables, keyed by table and rowid.
const QString StampTable = QStringLiteral("_contab_stamp");

// Table names may arrive as file names: "TbLct.db", "TbLct.DB" and " TbLct " all become "TbLct".
QString stripExtension(const QString& name) {
    QString n = name.trimmed();
    if (n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        n.chop(3);
    return n;
}

// The adapter's own tables and SQLite's catalogue tables. knownTable and list hide them, so a
// caller can neither open them as tables nor see them listed.
bool isInternal(const QString& name) {
    return name.startsWith(QLatin1String("_contab"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// These names are what the JSON definition stores, and typeFromName reverses them. A name changed
// here would make every stored definition read that type back as Text.
QString typeName(FieldType t) {
    switch (t) {
    case FieldType::Text:
        return QStringLiteral("Text");
    case FieldType::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Money:
        return QStringLiteral("Money");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::Time:
        return QStringLiteral("Time");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::Logical:
        return QStringLiteral("Logical");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    case FieldType::AutoInc:
        return QStringLiteral("AutoInc");
    }
    return QStringLiteral("Text");
}

// An unknown or missing type name falls back to Text instead of failing, so a damaged definition
// still yields a usable field.
FieldType typeFromName(const QString& n) {
    static const FieldType all[] = {FieldType::Text,  FieldType::SmallInt, FieldType::Integer,
                                    FieldType::Float, FieldType::Money,    FieldType::Date,
                                    FieldType::Time,  FieldType::DateTime, FieldType::Logical,
                                    FieldType::Memo,  FieldType::Blob,     FieldType::AutoInc};
    for (FieldType t : all)
        if (typeName(t) == n)
            return t;
    return FieldType::Text;
}

// Serializes a definition for SchemaTable. IndexDef::blankIsKey travels under the key "blankKey",
// and defFromJson must read exactly the keys written here.
QByteArray defToJson(const TableDef& def) {
    QJsonObject o;
    o[QStringLiteral("name")] = def.name;
    QJsonArray fields;
    for (const FieldDef& f : def.fields)
        fields.append(QJsonObject{{QStringLiteral("name"), f.name},
                                  {QStringLiteral("type"), typeName(f.type)},
                                  {QStringLiteral("size"), f.size},
                                  {QStringLiteral("required"), f.required}});
    o[QStringLiteral("fields")] = fields;
    QJsonArray indexes;
    for (const IndexDef& i : def.indexes)
        indexes.append(QJsonObject{{QStringLiteral("name"), i.name},
                                   {QStringLiteral("fields"), QJsonArray::fromStringList(i.fields)},
                                   {QStringLiteral("primary"), i.primary},
                                   {QStringLiteral("unique"), i.unique},
                                   {QStringLiteral("caseInsensitive"), i.caseInsensitive},
                                   {QStringLiteral("descending"), i.descending},
                                   {QStringLiteral("blankKey"), i.blankIsKey}});
    o[QStringLiteral("indexes")] = indexes;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Missing keys read as QJsonValue's defaults (empty, 0, false), and malformed JSON gives an empty
// object, so the result is a definition with no fields rather than an error. tableDef then
// replaces the name with the table's real one.
TableDef defFromJson(const QByteArray& json) {
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    TableDef def;
    def.name = o.value(QStringLiteral("name")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject f = v.toObject();
        def.fields.append(FieldDef{f.value(QStringLiteral("name")).toString(),
                                   typeFromName(f.value(QStringLiteral("type")).toString()),
                                   f.value(QStringLiteral("size")).toInt(),
                                   f.value(QStringLiteral("required")).toBool()});
    }
    for (const QJsonValue& v : o.value(QStringLiteral("indexes")).toArray()) {
        const QJsonObject i = v.toObject();
        IndexDef idx;
        idx.name = i.value(QStringLiteral("name")).toString();
        for (const QJsonValue& f : i.value(QStringLiteral("fields")).toArray())
            idx.fields.append(f.toString());
        idx.primary = i.value(QStringLiteral("primary")).toBool();
        idx.unique = i.value(QStringLiteral("unique")).toBool();
        idx.caseInsensitive = i.value(QStringLiteral("caseInsensitive")).toBool();
        idx.descending = i.value(QStringLiteral("descending")).toBool();
        idx.blankIsKey = i.value(QStringLiteral("blankKey")).toBool();
        def.indexes.append(idx);
    }
    return def;
}

// Index names are derived from the table name, which is why rename drops indexes under the old
// name and recreates them under the new one. An unnamed index takes its 1-based position: TbLct's
// third index with no name becomes "TbLct$3", and its primary key "TbLct$pk".
QString indexSqlName(const QString& table, const IndexDef& idx, int n) {
    if (idx.primary)
        return table + QStringLiteral("$pk");
    return table + QLatin1Char('$') + (idx.name.isEmpty() ? QString::number(n) : idx.name);
}

// The companion index that keeps a blank key unique (IndexDef::blankIsKey).
QString blankIndexSqlName(const QString& table, const IndexDef& idx, int n) {
    return indexSqlName(table, idx, n) + QStringLiteral("$blank");
}

// Date, Time, DateTime, Text and Memo are all stored as TEXT, so all count as text here.
// createIndexes uses this to choose '' or 0 as the blank value of a key part.
bool holdsText(FieldType t) {
    return sqlType(t) == QLatin1String("TEXT");
}

// SQLite's affinity of a column declared with `declared` (its own rules), as
// the keyword a rebuilt column keeps it with.
QString affinityOf(const QString& declared) {
    // The tests run in SQLite's order of precedence, so a declared "CHARINT" holds INT and comes
    // out INTEGER, and an empty declaration comes out BLOB.
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return QStringLiteral("BLOB");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

// Refuses a definition before any SQL runs: a blank name or no fields, a blank or repeated field
// name (compared without case, so "Num" and "NUM" clash), or an index naming a field the table
// does not declare.
void checkDef(const TableDef& def) {
    if (def.name.trimmed().isEmpty() || def.fields.isEmpty())
        throw Error(QStringLiteral("Definição de tabela incompleta: %1").arg(def.name));
    QStringList seen;
    for (const FieldDef& f : def.fields) {
        if (f.name.trimmed().isEmpty() || seen.contains(f.name, Qt::CaseInsensitive))
            throw Error(QStringLiteral("Campo inválido ou repetido na tabela %1: %2").arg(def.name, f.name));
        seen.append(f.name);
    }
    for (const IndexDef& i : def.indexes)
        for (const QString& f : i.fields)
            if (!seen.contains(f, Qt::CaseInsensitive))
                throw Error(QStringLiteral("Índice %1 da tabela %2 usa campo inexistente: %3")
                                .arg(i.name, def.name, f));
}

// Expression that converts an old column to a new field's storage form.
QString convertExpr(const QString& col, const FieldDef& from, const FieldDef& to) {
    const QString c = quoteName(col);
    // The cast follows the new type. Text and Memo go through contab_fit with the new width, and
    // Memo passes 0 for no cut. Date and time types pass unchanged when the type stays the same
    // and are cast to text otherwise. All integer kinds, Logical included, are cast to INTEGER,
    // and Float and Money to REAL, which SQLite applies to a text as its leading number.
    switch (to.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        // Cut to the new width; what is blank after the cut is stored as NULL.
        // contab_fit applies the cursors' own rule (cut, blank = NULL) to
        // the whole text: SQLite's substr() and trim() stop at a NUL.
        return QStringLiteral("contab_fit(CAST(%1 AS TEXT),%2)")
            .arg(c)
            .arg(to.type == FieldType::Text ? to.size : 0);
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return from.type == to.type ? c : QStringLiteral("CAST(%1 AS TEXT)").arg(c);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Logical:
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(c);
    case FieldType::Float:
    case FieldType::Money:
        return QStringLiteral("CAST(%1 AS REAL)").arg(c);
    case FieldType::Blob:
        return c;
    }
    return c;
}

// Case-insensitive order of text keys. SQLite's NOCASE folds ASCII only, so
// "ÉRICA" and "érica" would be two keys far apart, and every accented name
// would sort after "Z". Here letters compare by their capitals with the
// accents set aside first ("Ábaco" beside "Abaco", before "Bruno"); names
// that differ only by accents follow each other, and two keys are equal
// exactly when their capitals are. Pure ASCII keys (the usual case) compare
// without decoding; no key is ever copied.
struct Folding {
    static constexpr char32_t Tabled = 0x250; // Latin-1 and the Latin extensions
    char32_t upper[Tabled];
    char32_t base[Tabled];
    // Filled once, through folding(). For each code point below Tabled it stores Qt's capital and
    // a base letter, found by following canonical decompositions to their first character until
    // none is left: "Á" decomposes to "A" plus a combining mark, so its base is "A".
    Folding() {
        for (char32_t c = 0; c < Tabled; ++c) {
            upper[c] = QChar::toUpper(c);
            char32_t b = c; // the letter without its accents
            while (QChar::decompositionTag(b) == QChar::Canonical) {
                const QString d = QChar::decomposition(b);
                if (d.isEmpty())
                    break;
                // A decomposition may start with a surrogate pair, which is joined into one code
                // point before the next round.
                b = d.at(0).isHighSurrogate() && d.size() > 1 ? QChar::surrogateToUcs4(d.at(0), d.at(1))
                                                              : char32_t(d.at(0).unicode());
            }
            base[c] = b;
        }
    }
};

// A function-local static, so the tables are built once, at the first comparison or case mapping;
// C++ makes that initialization thread-safe.
const Folding& folding() {
    static const Folding table;
    return table;
}

// Next code point of UTF-8 text; a stray byte stands for itself.
char32_t nextCodePoint(const unsigned char* p, int n, int& i) {
    const unsigned char c = p[i++];
    if (c < 0x80)
        return c;
    // The lead byte gives the number of continuation bytes: 0xC0 to 0xDF one, 0xE0 to 0xEF two,
    // 0xF0 and up three. A byte from 0x80 to 0xBF met as a lead gets zero.
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = more == 3 ? c & 0x07 : more == 2 ? c & 0x0F : c & 0x1F;
    // A sequence cut short by the end of the text, or by a byte that is not 10xxxxxx, returns the
    // lead byte alone with i just past it, so decoding resumes at the next byte and never reads
    // beyond n.
    if (more == 0 || i + more > n)
        return c;
    for (int k = 0; k < more; ++k) {
        if ((p[i + k] & 0xC0) != 0x80)
            return c;
        cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    i += more;
    return cp;
}

// The capital of a letter, and with `primary` the capital without accents.
char32_t foldedOf(char32_t c, bool primary) {
    // Code points past the table ask Qt for their capital and keep their accent, since base covers
    // only the table. The base is looked up from the capital: "é" gives "É", then "E" in the
    // primary pass.
    const char32_t u = c < Folding::Tabled ? folding().upper[c] : QChar::toUpper(c);
    return primary && u < Folding::Tabled ? folding().base[u] : u;
}

// Compares the folded forms: `primary` sets accents (combining marks and
// precomposed accents) aside, the secondary pass compares plain capitals.
int compareFolded(const unsigned char* a, int n1, const unsigned char* b, int n2, bool primary) {
    // Each round moves both sides to their next code point that is not skipped. The side that runs
    // out first sorts first ("ABC" before "ABCD"), and both ending together means equal. In the
    // primary pass a combining mark is skipped, so "E" followed by U+0301 matches "E".
    int i = 0, j = 0;
    for (;;) {
        char32_t ca = 0, cb = 0;
        bool ha = false, hb = false;
        while (i < n1) {
            const char32_t c = nextCodePoint(a, n1, i);
            if (primary && QChar::isMark(c))
                continue;
            ca = foldedOf(c, primary);
            ha = true;
            break;
        }
        while (j < n2) {
            const char32_t c = nextCodePoint(b, n2, j);
            if (primary && QChar::isMark(c))
                continue;
            cb = foldedOf(c, primary);
            hb = true;
            break;
        }
        if (!ha || !hb)
            return ha == hb ? 0 : ha ? 1 : -1;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
}

// contab_upper(x) and contab_lower(x), the statements' UPPER and LOWER
// (SQLite's own know ASCII only): each letter by itself, with the capitals
// of the collation above, so "ação" becomes "AÇÃO" and two texts the
// collation finds equal have the same UPPER. What no letter maps (digits,
// stray bytes, NUL) stays byte for byte.
template <bool Upper> void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // NULL stays NULL, as SQLite's UPPER and LOWER keep it. contab_upper uses the collation's
    // capitals (foldedOf without the primary flag), so its result agrees with compareCaseless.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    QByteArray out;
    out.reserve(n);
    for (int i = 0; i < n;) {
        const int start = i;
        const char32_t c = nextCodePoint(text, n, i);
        // A stray byte decodes to its own value with one byte consumed. It is flagged so it is
        // copied raw instead of being re-encoded as the character of that value, which would
        // change the bytes.
        const bool stray = c >= 0x80 && i - start == 1;
        const char32_t mapped = Upper ? foldedOf(c, false) : QChar::toLower(c);
        // Characters the mapping leaves alone are copied as their original bytes, so a text with
        // nothing to map comes back byte for byte.
        if (mapped == c || stray)
            out.append(reinterpret_cast<const char*>(text + start), i - start);
        else
            out.append(QString::fromUcs4(&mapped, 1).toUtf8());
    }
    // SQLITE_TRANSIENT makes SQLite copy the result, because `out` is freed when the function
    // returns.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// contab_money_add(x, units): the money stored in x (NULL as zero) moved by
// `units` 1/10000 units, stored again as the double nearest to its four
// decimals: a column moved in place by an exact delta, read and written as a
// cursor reads and writes money.
void moneyAddFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A NULL column counts as zero, so contab_money_add(NULL, 25000) stores the double for 2.5
    // (25000 ten-thousandths). The sum is taken in Money, not in doubles, before it is turned back
    // into the stored form.
    const double stored = sqlite3_value_type(argv[0]) == SQLITE_NULL ? 0.0 : sqlite3_value_double(argv[0]);
    const Money moved = storedMoney(stored) + Money::fromUnits(sqlite3_value_int64(argv[1]));
    sqlite3_result_double(ctx, moved.toDouble());
}

// contab_fit(x, width): x cut to `width` characters (0 = no limit) and
// stored as NULL when blank, exactly as a cursor stores a typed text.
void fitFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // NULL passes through untouched. Any other value is read as UTF-8 text, whatever its storage
    // class, before it is fitted.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString value = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    // Only the type and width are set, which is enough for toStorage to apply a cursor's cut and
    // its blank-to-NULL rule. A blank result becomes SQL NULL; anything else comes back as its
    // UTF-8 text.
    FieldInfo field;
    field.type = FieldType::Text;
    field.size = sqlite3_value_int(argv[1]);
    const QVariant stored = toStorage(field, value);
    if (stored.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray out = stored.toString().toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// The function behind CaseInsensitiveCollation. The loop first compares bytes while both are
// ASCII, raising a to z to capitals, and stops at the first byte with the high bit set on either
// side.
int compareCaseless(void*, int n1, const void* p1, int n2, const void* p2) {
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    const int n = std::min(n1, n2);
    int i = 0;
    for (; i < n; ++i) {
        unsigned char ca = a[i], cb = b[i];
        if ((ca | cb) & 0x80)
            break;
        if (ca >= 'a' && ca <= 'z')
            ca -= 32;
        if (cb >= 'a' && cb <= 'z')
            cb -= 32;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    const auto ascii = [](const unsigned char* p, int from, int to) {
        for (int k = from; k < to; ++k)
            if (p[k] & 0x80)
                return false;
        return true;
    };
    // Both texts all ASCII: after an equal common part the shorter sorts first, so "abc" equals
    // "ABC" and sorts before "ABCD", with nothing decoded.
    if (i == n && ascii(a, n, n1) && ascii(b, n, n2))
        return n1 == n2 ? 0 : n1 < n2 ? -1 : 1;
    // The equal ASCII lead compares equal in both passes: start after it.
    const int primary = compareFolded(a + i, n1 - i, b + i, n2 - i, true);
    // The secondary pass runs only when the primary pass ties. It compares the capitals with their
    // accents, so "ABACO" sorts just before "ÁBACO", and two keys are equal only when their
    // capitals are.
    return primary != 0 ? primary : compareFolded(a + i, n1 - i, b + i, n2 - i, false);
}

// Waits for another station's lock with short, jittered sleeps: SQLite's own
// handler backs off to 100 ms polls, and a station polling that slowly keeps
// losing the lock to stations that commit every few milliseconds.
int busyHandler(void* ctx, int attempt) {
    // ctx is m_busyState, which holds the timeout in milliseconds and a timer restarted at attempt
    // 0 of each wait. Once the timeout has passed, returning 0 makes SQLite give up with
    // SQLITE_BUSY.
    auto* state = static_cast<QPair<int, QElapsedTimer>*>(ctx);
    if (attempt == 0)
        state->second.start();
    if (state->second.elapsed() >= state->first)
        return 0;
    // Each thread has its own generator, seeded once. Sleeps are 500 to 2499 µs for the first
    // twenty attempts and 500 to 8499 µs after them.
    static thread_local std::minstd_rand rng(std::random_device{}());
    QThread::usleep(500 + rng() % (attempt < 20 ? 2000 : 8000));
    return 1;
}

} // namespace

// Doubles any embedded quote, so ab"c becomes "ab""c". Every table, column and index name built
// into statement text goes through here; the schema names f1, f2 and so on are written bare.
QString quoteName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Storage class of each field type; Text, Memo and the date and time types fall to TEXT.
// holdsText, createTable, copy and restructure all rely on this mapping.
QString sqlType(FieldType type) {
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Logical:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
    case FieldType::Money:
        return QStringLiteral("REAL");
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("TEXT");
    }
}

Database::Database() {
    open();
}

// Cached statements are finalized first. sqlite3_close_v2 defers the real close while any other
// statement on the handle is still unfinalized.
Database::~Database() {
    finalizeCache();
    sqlite3_close_v2(m_db);
}

// A function-local static, so the session is built at first use. BulkInsert::db falls back to it
// when no Database was given.
Database& Database::instance() {
    static Database session;
    return session;
}

void Database::open(const QString& mainFolder) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    // The caller has already closed any earlier handle (schemaOf does so before reopening), so
    // only the fields are reset here.
    m_db = nullptr;
    m_mainFolder.clear();
    ++m_namesEpoch;
    if (!mainFolder.isEmpty()) {
        // Read-only, so a statement that names no folder can never leave a
        // table in this file shared by every station; the folders attached
        // later are opened for writing all the same.
        const QString file = QDir(mainFolder).filePath(QStringLiteral("Dados.sj"));
        QFile anchor(file);
        // The anchor file is created empty when missing, so the read-only open finds a file. If it
        // can be neither found nor created, or the open fails, m_db stays null and the session
        // runs on an in-memory main database.
        if (anchor.exists() || anchor.open(QIODevice::WriteOnly)) {
            anchor.close();
            // Percent-encoded except for slashes, so characters such as '?' or '#' in a folder
            // path cannot end the file part of the URI.
            const QByteArray uri =
                "file:" + QUrl::toPercentEncoding(file, "/") + "?mode=ro";
            if (sqlite3_open_v2(uri.constData(), &m_db, flags, nullptr) == SQLITE_OK)
                m_mainFolder = mainFolder;
            else {
                sqlite3_close_v2(m_db);
                m_db = nullptr;
            }
        }
    }
    if (!m_db && sqlite3_open_v2(":memory:", &m_db, flags, nullptr) != SQLITE_OK)
        throw Error(QStringLiteral("Não foi possível iniciar o banco de dados"));
    // With extended result codes off, step results and sqlite3_errcode carry only the primary
    // codes the callers compare against.
    sqlite3_extended_result_codes(m_db, 0);
    // The super-journal is written only when the main database keeps a
    // rollback journal with a real sync, like the folders.
    execute(QStringLiteral("PRAGMA main.journal_mode=DELETE"));
    execute(QStringLiteral("PRAGMA main.synchronous=FULL"));
    setBusyTimeout(m_busyTimeout);
    execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
    // LIKE tells capitals from small letters, as the desktop engine's did
    // (SQLite's own LIKE folds ASCII letters only, so "ç" and "Ç" differed
    // while "c" and "C" did not).
    execute(QStringLiteral("PRAGMA case_sensitive_like=ON"));
    registerFunctions(m_db);
#ifdef CONTAB_HAVE_EXACTSUM
    registerExactAggregates(m_db);
#endif
}

// Registered on each new handle. SQLITE_DETERMINISTIC lets the functions appear in index
// expressions and partial-index conditions, and any connection that uses an index built with this
// collation needs the collation registered.
void registerFunctions(sqlite3* handle) {
    sqlite3_create_function_v2(handle, "contab_upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               caseFunction<true>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "contab_lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               caseFunction<false>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "contab_fit", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fitFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "contab_money_add", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               moneyAddFunction, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(handle, CaseInsensitiveCollation, SQLITE_UTF8, nullptr, compareCaseless,
                                nullptr);
}

// The handler keeps a pointer to the member m_busyState. open calls this again on each new handle,
// because a fresh handle starts without the handler.
void Database::setBusyTimeout(int milliseconds) {
    m_busyTimeout = milliseconds;
    m_busyState.first = milliseconds;
    sqlite3_busy_handler(m_db, busyHandler, &m_busyState);
}

sqlite3* Database::handle() {
    return m_db;
}

// Always throws. The message is read from the connection at once, before another call can replace
// it.
void Database::fail(const QString& what, const QString& queryName, const QString& sqlText) {
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    throw Error(what.isEmpty() ? msg : what + QStringLiteral(": ") + msg, queryName, sqlText);
}

void Database::execute(const QString& sql, const QString& what) {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw Error(what.isEmpty() ? msg : what + QStringLiteral(": ") + msg);
    }
}

// Statements are keyed by their SQL text and live until finalizeCache. A hit is reset and its
// bindings cleared, so each caller starts from the first step; a second fetch of the same text
// therefore resets whatever the first holder was stepping.
sqlite3_stmt* Database::cached(const QString& sql) {
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) {
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK)
        fail({}, {}, sql);
    m_cache.insert(sql, stmt);
    return stmt;
}

// Steps to the end and discards any rows. The statement is reset whether it failed or not, so it
// keeps no lock or open read afterwards.
void Database::run(const QString& sql, const QString& what) {
    sqlite3_stmt* s = nullptr;
    try {
        s = cached(sql);
    } catch (const Error& e) {
        throw Error(what.isEmpty() ? e.message() : what + QStringLiteral(": ") + e.message());
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_reset(s);
        throw Error(what.isEmpty() ? msg : what + QStringLiteral(": ") + msg);
    }
    sqlite3_reset(s);
}

// An UPDATE that matches no row (WHERE 0) still makes SQLite take the folder's write lock in the
// open transaction, without changing data. The prepared statement is kept per schema in m_names.
void Database::takeWriteLock(const QString& schema) {
    SchemaNames& n = m_names[schema];
    if (!n.lockStmt)
        n.lockStmt = cached(QStringLiteral("UPDATE %1._contab_schema SET tab = tab WHERE 0").arg(schema));
    if (sqlite3_step(n.lockStmt) != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_reset(n.lockStmt);
        throw Error(msg);
    }
    sqlite3_reset(n.lockStmt);
}

void Database::finalizeCache() {
    // Structural changes and detach call this before their DDL, so no cached statement outlives
    // the layout it was prepared for. The per-schema statements held in m_names are among those
    // finalized, which is why that map is cleared too.
    for (sqlite3_stmt* s : std::as_const(m_cache))
        sqlite3_finalize(s);
    m_cache.clear();
    m_names.clear(); // every schema change of this session passes here
    ++m_namesEpoch;
}

int Database::schemaVersion(const QString& schema, const QString& what) {
    SchemaNames& n = m_names[schema];
    if (n.read && m_unitDepth > 0 && n.unitSerial == m_unitSerial && inTransaction())
        return n.version;
    if (!n.versionStmt)
        n.versionStmt = cached(QStringLiteral("PRAGMA %1.schema_version").arg(schema));
    if (sqlite3_step(n.versionStmt) != SQLITE_ROW) {
        sqlite3_reset(n.versionStmt);
        fail(what);
    }
    const int version = sqlite3_column_int(n.versionStmt, 0);
    sqlite3_reset(n.versionStmt);
    if (n.read && version != n.version) {
        n.tables.clear();
        n.listed = false;
    }
    n.read = true;
    n.version = version;
    n.unitSerial = m_unitDepth > 0 ? m_unitSerial : 0;
    return version;
}

namespace {

// The key SQLite's NOCASE compares by: ASCII letters in capitals, every
// other character as it is.
QString nocaseKey(const QString& name) {
    QString key = name;
    for (QChar& c : key)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return key;
}

} // namespace

// Returns null for a blank folder, a blank name or an internal name. The pointer points into
// m_names, so it is valid only until that schema's table map next changes; callers read it at
// once.
Database::KnownTable* Database::knownTable(const QString& folder, const QString& name, QString* schemaOut) {
    if (folder.trimmed().isEmpty())
        return nullptr;
    const QString schema = schemaOf(folder);
    if (schemaOut)
        *schemaOut = schema;
    const QString bare = stripExtension(name);
    if (bare.isEmpty() || isInternal(bare))
        return nullptr;
    // The version is read first, so a stale list is cleared before the listing below is reused or
    // rebuilt.
    schemaVersion(schema, bare);
    SchemaNames& n = m_names[schema];
    if (!n.listed) {
        sqlite3_stmt* s =
            cached(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table'").arg(schema));
        n.tables.clear();
        while (sql::step(m_db, s, bare)) {
            const QString real = sql::column(s, 0).toString();
            if (!isInternal(real))
                n.tables.insert(nocaseKey(real), KnownTable{real, schema + QLatin1Char('.') + quoteName(real), {}});
        }
        n.listed = true;
    }
    // Looked up by nocaseKey, as SQLite compares table names, so "tblct" finds "TbLct" while
    // "TBLÇT" does not find "tblçt".
    const auto it = n.tables.find(nocaseKey(bare));
    return it == n.tables.end() ? nullptr : &*it;
}

bool Database::inTransaction() const {
    return !sqlite3_get_autocommit(m_db);
}

// The key of m_folders: the path is resolved by paths::resolve, made absolute against the current
// directory, cleaned, and stripped of trailing slashes except for "/" itself.
QString Database::folderPath(const QString& systemPath) {
    QString p = paths::resolve(systemPath.trimmed());
    p = QDir::cleanPath(QDir::current().absoluteFilePath(p));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

// Maps a folder to the schema it is attached under, attaching it on first use and recording its
// path text so later calls skip the disk. Each hit moves the folder's lastUse, the clock the
// eviction below reads.
QString Database::schemaOf(const QString& folder) {
    // Resolving a path looks at the disk; a folder already open keeps its text.
    const auto known = m_pathCache.constFind(folder);
    const QString path = known != m_pathCache.constEnd() ? *known : folderPath(folder);
    auto it = m_folders.find(path);
    if (it != m_folders.end()) {
        it->lastUse = ++m_useClock;
        if (known == m_pathCache.constEnd())
            m_pathCache.insert(folder, path);
        return it->schema;
    }
    // No folder named is no folder at all, not the process's current one.
    if (folder.trimmed().isEmpty() || !QFileInfo(path).isDir())
        throw Error(QStringLiteral("Pasta não encontrada: %1").arg(folder));
    // SQLite itself cannot attach a database within a transaction; this check comes first so the
    // error names the folder.
    if (inTransaction())
        throw Error(
            QStringLiteral("A pasta %1 não pode ser aberta durante uma gravação em andamento").arg(folder));
    if (m_folders.isEmpty() && m_mainFolder != path) {
        // Nothing is open (no cursor, no prepared statement): the connection
        // starts again with its main database in this folder.
        finalizeCache();
        m_pathCache.clear();
        sqlite3_close_v2(m_db);
        // The main database becomes Dados.sj in this folder, opened read-only. prepareSuperJournal
        // relies on that folder still existing.
        open(path);
    }
    if (m_folders.size() >= MaxFolders) {
        // Make room by closing the folder unused the longest.
        const FolderEntry* victim = nullptr;
        // Only a folder with no open cursor may be chosen. When every attached folder has one, the
        // new folder is refused.
        for (const FolderEntry& e : std::as_const(m_folders))
            if (e.cursors == 0 && (!victim || e.lastUse < victim->lastUse))
                victim = &e;
        if (!victim)
            throw Error(QStringLiteral("Pastas demais abertas ao mesmo tempo (%1)").arg(folder));
        detach(victim->schema);
    }
    QString schema;
    // The lowest free name is reused, so after a detach a schema name can stand for another
    // folder. This is why detach also empties the path cache.
    for (int n = 1;; ++n) {
        schema = QStringLiteral("f%1").arg(n);
        bool used = false;
        for (const FolderEntry& e : std::as_const(m_folders))
            used = used || e.schema == schema;
        if (!used)
            break;
    }
    {
        sql::Statement attach(m_db, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(schema));
        // Bound as a parameter, so the path needs no quoting. With SQLITE_OPEN_CREATE on the
        // connection, a missing Dados.db is created.
        attach.bind(1, QDir(path).filePath(QStringLiteral("Dados.db")));
        try {
            attach.step();
        } catch (const Error& e) {
            throw Error(QStringLiteral("Não foi possível abrir o banco de dados da pasta %1: %2")
                            .arg(folder, e.message()));
        }
    }
    m_folders.insert(path, FolderEntry{path, schema, 0, ++m_useClock});
    m_pathCache.insert(folder, path);
    try {
        execute(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema));
        execute(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(schema));
        // The adapter's own tables of a folder, made at its first open.
        const auto ensureOwnTable = [&](const QString& table, const QString& definition) {
            sql::Statement has(
                m_db,
                QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type='table' AND name=?1").arg(schema));
            has.bind(1, table);
            if (!has.step())
                execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2%3").arg(schema, table, definition));
        };
        ensureOwnTable(SchemaTable, QStringLiteral("(tab TEXT PRIMARY KEY COLLATE NOCASE, def TEXT NOT NULL)"));
        // WITHOUT ROWID and keyed by (table, rowid): one stamp per row, with table names compared
        // without case.
        ensureOwnTable(StampTable, QStringLiteral("(tab TEXT COLLATE NOCASE, linha INTEGER, carimbo INTEGER NOT NULL, "
                                                  "PRIMARY KEY(tab, linha)) WITHOUT ROWID"));
    } catch (const Error& e) {
        detach(schema);
        throw Error(QStringLiteral("Não foi possível abrir o banco de dados da pasta %1: %2")
                        .arg(folder, e.message()));
    }
    return schema;
}

// Every cached statement is finalized first, since some name this schema. The path cache goes too,
// because the schema name may later be reused for another folder.
void Database::detach(const QString& schema) {
    finalizeCache();
    m_pathCache.clear();
    execute(QStringLiteral("DETACH DATABASE %1").arg(schema));
    for (auto it = m_folders.begin(); it != m_folders.end(); ++it)
        if (it->schema == schema) {
            m_folders.erase(it);
            break;
        }
}

// A folder that is not attached is no error. One with open cursors, or with a transaction running,
// is refused.
void Database::closeFolder(const QString& folder) {
    auto it = m_folders.find(folderPath(folder));
    if (it == m_folders.end())
        return;
    if (it->cursors > 0)
        throw Error(QStringLiteral("Há tabelas abertas na pasta %1").arg(folder));
    if (inTransaction())
        throw Error(QStringLiteral("Há uma gravação em andamento na pasta %1").arg(folder));
    detach(it->schema);
}

// Works on a copy, since each detach erases from m_folders. The first folder that refuses stops
// the loop and leaves the rest attached.
void Database::closeAll() {
    const QList<FolderEntry> all = m_folders.values();
    for (const FolderEntry& e : all)
        closeFolder(e.path);
}

// Counts open cursors per folder. A counted folder is never detached by schemaOf or closeFolder.
// Each call must be paired with cursorClosed, which never goes below zero.
void Database::cursorOpened(const QString& schema) {
    for (FolderEntry& e : m_folders)
        if (e.schema == schema)
            ++e.cursors;
}

void Database::cursorClosed(const QString& schema) {
    for (FolderEntry& e : m_folders)
        if (e.schema == schema && e.cursors > 0)
            --e.cursors;
}

// Empty when no attached folder uses the schema.
QString Database::folderOfSchema(const QString& schema) const {
    for (const FolderEntry& e : m_folders)
        if (e.schema == schema)
            return e.path;
    return {};
}

// The stored spelling of a table, found regardless of case or a ".db" suffix; empty when there is
// no such table.
QString Database::tableName(const QString& folder, const QString& name) {
    const KnownTable* t = knownTable(folder, name);
    return t ? t->real : QString();
}

bool Database::exists(const QString& folder, const QString& name) {
    return !tableName(folder, name).isEmpty();
}

QString Database::reference(const QString& folder, const QString& name) {
    const KnownTable* t = knownTable(folder, name);
    if (!t)
        throw Error(QStringLiteral("Tabela não encontrada: %1 (pasta %2)").arg(stripExtension(name), folder));
    return t->reference;
}

// Names come back as file names with ".db", sorted without case. A mask without a dot is also
// tried against the bare name, so "Tb*" and "Tb*.db" both find "TbLct.db", while "*.txt" finds
// nothing. An empty mask means "*".
QStringList Database::list(const QString& folder, const QString& mask) {
    const QString schema = schemaOf(folder);
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                    mask.trimmed().isEmpty() ? QStringLiteral("*") : mask.trimmed()),
                                QRegularExpression::CaseInsensitiveOption);
    const bool maskHasDot = mask.contains(QLatin1Char('.'));
    QStringList out;
    sql::Statement s(m_db,
                     QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table'").arg(schema));
    while (s.step()) {
        const QString name = s.value(0).toString();
        if (isInternal(name))
            continue;
        const QString file = name + QStringLiteral(".db");
        if (re.match(file).hasMatch() || (!maskHasDot && re.match(name).hasMatch()))
            out.append(file);
    }
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

void Database::createIndexes(const QString& schema, const TableDef& def) {
    // n counts every index, skipped ones included, so each keeps its position as dropIndexes
    // numbers it.
    int n = 0;
    for (const IndexDef& idx : def.indexes) {
        ++n;
        if (idx.fields.isEmpty())
            continue;
        QStringList cols;
        for (const QString& f : idx.fields) {
            // An index column takes the declared spelling of the field that matches it without
            // case; an undeclared one keeps its own text.
            QString real = f;
            for (const FieldDef& fd : def.fields)
                if (fd.name.compare(f, Qt::CaseInsensitive) == 0)
                    real = fd.name;
            cols.append(quoteName(real) +
                        (idx.caseInsensitive
                             ? QStringLiteral(" COLLATE ") + QLatin1String(CaseInsensitiveCollation)
                             : QString()) +
                        (idx.descending ? QStringLiteral(" DESC") : QString()));
        }
        const QString what = QStringLiteral("Índice %1 da tabela %2")
                                 .arg(idx.primary ? QStringLiteral("primário") : idx.name, def.name);
        execute(QStringLiteral("CREATE %1INDEX %2.%3 ON %4(%5)")
                    .arg(idx.primary || idx.unique ? QStringLiteral("UNIQUE ") : QString(), schema,
                         quoteName(indexSqlName(def.name, idx, n)), quoteName(def.name),
                         cols.join(QLatin1Char(','))),
                what);
        if (!idx.blankIsKey || !(idx.primary || idx.unique))
            continue;
        // The rows whose key has a blank part, keyed with blanks as values
        // (text NULL as "", a NULL or 0 number as 0): one such key per value.
        // Only those rows enter it, so it costs nothing to the others.
        QStringList keys, blanks;
        // A plain UNIQUE index lets rows with NULL in the key repeat, since NULLs never compare
        // equal. For a key (CODE text, NUM integer), two rows (NULL, 5) both enter the companion
        // index as ('', 5) and clash, while (NULL, 5) and (NULL, 6) stay apart.
        for (const QString& f : idx.fields) {
            const FieldDef* fd = nullptr;
            for (const FieldDef& d : def.fields)
                if (d.name.compare(f, Qt::CaseInsensitive) == 0)
                    fd = &d;
            const QString c = quoteName(fd ? fd->name : f);
            const bool text = !fd || holdsText(fd->type);
            keys.append((text ? QStringLiteral("ifnull(%1,'')") : QStringLiteral("ifnull(%1,0)")).arg(c) +
                        (idx.caseInsensitive
                             ? QStringLiteral(" COLLATE ") + QLatin1String(CaseInsensitiveCollation)
                             : QString()));
            blanks.append((text ? QStringLiteral("%1 IS NULL") : QStringLiteral("ifnull(%1,0)=0")).arg(c));
        }
        execute(QStringLiteral("CREATE UNIQUE INDEX %1.%2 ON %3(%4) WHERE %5")
                    .arg(schema, quoteName(blankIndexSqlName(def.name, idx, n)), quoteName(def.name),
                         keys.join(QLatin1Char(',')), blanks.join(QStringLiteral(" OR "))),
                what);
    }
}

// Follows createIndexes' numbering and drops with IF EXISTS, so an index never built (no fields,
// or no blank companion) is no error.
void Database::dropIndexes(const QString& schema, const QString& table, const TableDef& def) {
    int n = 0;
    for (const IndexDef& idx : def.indexes) {
        ++n;
        execute(
            QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(schema, quoteName(indexSqlName(table, idx, n))));
        execute(QStringLiteral("DROP INDEX IF EXISTS %1.%2")
                    .arg(schema, quoteName(blankIndexSqlName(table, idx, n))));
    }
}

void Database::dropDef(const QString& schema, const QString& table) {
    sql::Statement del(m_db, QStringLiteral("DELETE FROM %1.%2 WHERE tab=?1").arg(schema, SchemaTable));
    del.bind(1, table);
    del.step();
}

void Database::dropStamps(const QString& schema, const QString& table) {
    sql::Statement del(m_db, QStringLiteral("DELETE FROM %1.%2 WHERE tab=?1").arg(schema, StampTable));
    del.bind(1, table);
    del.step();
}

qint64 Database::stampRow(const QString& folder, const QString& name, qint64 rowid) {
    const QString schema = schemaOf(folder);
    const QString real = tableName(folder, name);
    if (real.isEmpty())
        throw Error(QStringLiteral("Tabela não encontrada: %1 (pasta %2)").arg(stripExtension(name), folder));
    // Random, never 0: two stamps of one row never match by chance.
    static std::mt19937_64 gerador{std::random_device{}()};
    qint64 stamp = 0;
    // The shift keeps the stamp non-negative in a qint64. 0 is redrawn because rowStamp returns 0
    // for a row with no stamp.
    while (stamp == 0)
        stamp = qint64(gerador() >> 1);
    sqlite3_stmt* s = cached(QStringLiteral("INSERT INTO %1.%2(tab, linha, carimbo) VALUES(?1, ?2, ?3) "
                                            "ON CONFLICT(tab, linha) DO UPDATE SET carimbo = excluded.carimbo")
                                 .arg(schema, StampTable));
    sql::bind(s, 1, real);
    sql::bind(s, 2, rowid);
    sql::bind(s, 3, stamp);
    sql::step(m_db, s, real);
    sqlite3_reset(s);
    return stamp;
}

// Returns 0 when the table is missing or the row has no stamp, never an error.
qint64 Database::rowStamp(const QString& folder, const QString& name, qint64 rowid) {
    const QString schema = schemaOf(folder);
    const QString real = tableName(folder, name);
    if (real.isEmpty())
        return 0;
    sqlite3_stmt* s =
        cached(QStringLiteral("SELECT carimbo FROM %1.%2 WHERE tab=?1 AND linha=?2").arg(schema, StampTable));
    sql::bind(s, 1, real);
    sql::bind(s, 2, rowid);
    qint64 stamp = 0;
    if (sql::step(m_db, s, real))
        stamp = sql::column(s, 0).toLongLong();
    sqlite3_reset(s);
    return stamp;
}

void Database::lockExclusive(LockFile& lock, const QString& folder, const QString& real) {
    lock.open(folderPath(folder));
    if (!lock.lockTableExclusive(real))
        throw Error(QStringLiteral("Tabela em uso: %1 (pasta %2)").arg(real, folder));
}

// Delete, then insert: the row is replaced whatever case it was filed under, since tab compares
// NOCASE.
void Database::writeDef(const QString& schema, const TableDef& def) {
    dropDef(schema, def.name);
    sql::Statement ins(m_db,
                       QStringLiteral("INSERT INTO %1.%2(tab, def) VALUES(?1, ?2)").arg(schema, SchemaTable));
    ins.bind(1, def.name);
    ins.bind(2, QString::fromUtf8(defToJson(def)));
    ins.step();
}

// Columns are declared with a type only; widths and required fields live in the stored definition.
// The table, its indexes and its definition are written in one savepoint, released only once all
// three succeed.
void Database::createTable(const QString& folder, const TableDef& def) {
    checkDef(def);
    const QString schema = schemaOf(folder);
    if (exists(folder, def.name))
        throw Error(QStringLiteral("A tabela %1 já existe (pasta %2)").arg(def.name, folder));
    QStringList cols;
    for (const FieldDef& f : def.fields)
        cols.append(quoteName(f.name) + QLatin1Char(' ') + sqlType(f.type));
    finalizeCache();
    sql::Savepoint sp(m_db);
    execute(QStringLiteral("CREATE TABLE %1.%2(%3)")
                .arg(schema, quoteName(def.name), cols.join(QLatin1Char(','))),
            QStringLiteral("Criação da tabela %1").arg(def.name));
    createIndexes(schema, def);
    writeDef(schema, def);
    sp.release();
    noteChange();
}

TableDef Database::tableDef(const QString& folder, const QString& name) {
    QString schema;
    KnownTable* known = knownTable(folder, name, &schema);
    if (!known)
        throw Error(QStringLiteral("Tabela não encontrada: %1 (pasta %2)").arg(stripExtension(name), folder));
    if (known->def)
        return *known->def; // written with the table's schema change, so good at its version
    const QString real = known->real;
    sqlite3_stmt* s = cached(QStringLiteral("SELECT def FROM %1.%2 WHERE tab=?1").arg(schema, SchemaTable));
    sql::bind(s, 1, real);
    if (sql::step(m_db, s, real)) {
        TableDef def = defFromJson(sql::column(s, 0).toString().toUtf8());
        sqlite3_reset(s);
        // The stored name is replaced by the table's real one, so a definition filed under another
        // case or an old name still matches the table.
        def.name = real;
        // Read after the version: a definition newer than it is dropped with
        // the entry at the next use, never kept past a change.
        known->def = std::make_shared<const TableDef>(def);
        return def;
    }
    // A table made by plain SQL: describe it from SQLite's own catalogue.
    TableDef def;
    def.name = real;
    sql::Statement info(m_db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quoteName(real)));
    // Declared types map as affinity does: INT to Integer; REAL, FLOA or DOUB to Float; BLOB to
    // Blob; anything else to Text. Sizes are 0 and no field is required. This definition is not
    // cached, so it is rebuilt on each call.
    while (info.step()) {
        const QString t = info.value(2).toString().toUpper();
        FieldType ft = FieldType::Text;
        if (t.contains(QLatin1String("INT")))
            ft = FieldType::Integer;
        else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
                 t.contains(QLatin1String("DOUB")))
            ft = FieldType::Float;
        else if (t.contains(QLatin1String("BLOB")))
            ft = FieldType::Blob;
        def.fields.append(FieldDef{info.value(1).toString(), ft, 0, false});
    }
    return def;
}

// A partial index over the rows whose field is not 0; NULL <> 0 is not true, so NULLs stay out as
// well. Nothing is done when an index of that name already belongs to this table.
void Database::ensureSetIndex(const QString& folder, const QString& name, const QString& field) {
    const QString schema = schemaOf(folder);
    const QString real = tableName(folder, name);
    if (real.isEmpty())
        throw Error(QStringLiteral("Tabela não encontrada: %1 (pasta %2)").arg(stripExtension(name), folder));
    // The name depends on the lower-cased field: field NUM of TbLct gives "TbLct$num$set".
    const QString index = real + QLatin1Char('$') + field.toLower() + QStringLiteral("$set");
    sqlite3_stmt* s = cached(
        QStringLiteral("SELECT tbl_name FROM %1.sqlite_master WHERE type='index' AND name=?1").arg(schema));
    sql::bind(s, 1, index);
    QString owner;
    if (sql::step(m_db, s, real))
        owner = sql::column(s, 0).toString();
    sqlite3_reset(s);
    if (owner == real)
        return;
    const QString what = QStringLiteral("Índice %1 da tabela %2").arg(field, real);
    finalizeCache();
    sql::Savepoint sp(m_db);
    // The name may be left on a table renamed since: that one loses it.
    if (!owner.isEmpty())
        execute(QStringLiteral("DROP INDEX %1.%2").arg(schema, quoteName(index)), what);
    execute(QStringLiteral("CREATE INDEX %1.%2 ON %3(%4) WHERE %4 <> 0")
                .arg(schema, quoteName(index), quoteName(real), quoteName(field)),
            what);
    sp.release();
    noteChange();
}

void Database::restructure(const QString& folder, const TableDef& wanted) {
    checkDef(wanted);
    const QString schema = schemaOf(folder);
    const QString real = tableName(folder, wanted.name);
    if (real.isEmpty())
        throw Error(QStringLiteral("Tabela não encontrada: %1 (pasta %2)").arg(wanted.name, folder));
    LockFile lock;
    // The lock file is held until the function returns, covering the whole rebuild.
    lockExclusive(lock, folder, real);
    const TableDef old = tableDef(folder, real);
    const auto declared = [](const TableDef& d, const QString& name) {
        return std::any_of(d.fields.begin(), d.fields.end(),
                           [&](const FieldDef& f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
    };
    // What `wanted` does not declare stays, with its data, as it was: another
    // program of the suite, or a newer version of this one, may keep columns
    // of its own in the table.
    TableDef def = wanted;
    const QString temp = def.name + QStringLiteral("$restructure");
    QStringList cols, targets, sources;
    // Fields that match an old field without case are copied through convertExpr; new fields have
    // no source and start as NULL.
    for (const FieldDef& f : def.fields) {
        cols.append(quoteName(f.name) + QLatin1Char(' ') + sqlType(f.type));
        for (const FieldDef& o : old.fields)
            if (o.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                targets.append(quoteName(f.name));
                sources.append(convertExpr(o.name, o, f));
            }
    }
    // Old declared fields that wanted leaves out are added to def as well, so they stay in the
    // stored definition and keep their indexes' names apart.
    for (const FieldDef& o : old.fields)
        if (!declared(wanted, o.name)) {
            def.fields.append(o);
            cols.append(quoteName(o.name) + QLatin1Char(' ') + sqlType(o.type));
            targets.append(quoteName(o.name));
            sources.append(quoteName(o.name));
        }
    {
        // Columns added by plain SQL, outside any definition: kept with
        // their affinity, and still outside the definition.
        sql::Statement info(m_db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quoteName(real)));
        while (info.step()) {
            const QString name = info.value(1).toString();
            if (declared(def, name))
                continue;
            cols.append(quoteName(name) + QLatin1Char(' ') + affinityOf(info.value(2).toString()));
            targets.append(quoteName(name));
            sources.append(quoteName(name));
        }
    }
    finalizeCache();
    try {
        sql::Savepoint sp(m_db);
        execute(QStringLiteral("CREATE TABLE %1.%2(%3)")
                    .arg(schema, quoteName(temp), cols.join(QLatin1Char(','))));
        // rowid is copied along, so the row stamps keyed by rowid still point to the same rows
        // after the rebuild.
        execute(QStringLiteral("INSERT INTO %1.%2(rowid%3) SELECT rowid%4 FROM %1.%5")
                    .arg(schema, quoteName(temp),
                         targets.isEmpty() ? QString() : QLatin1Char(',') + targets.join(QLatin1Char(',')),
                         sources.isEmpty() ? QString() : QLatin1Char(',') + sources.join(QLatin1Char(',')),
                         quoteName(real)));
        // The old table's indexes go with it, which frees their names for createIndexes to rebuild
        // on the renamed table.
        execute(QStringLiteral("DROP TABLE %1.%2").arg(schema, quoteName(real)));
        // The rebuilt table takes wanted's spelling of the name, so a restructure can also change
        // its case.
        execute(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3")
                    .arg(schema, quoteName(temp), quoteName(def.name)));
        createIndexes(schema, def);
        dropDef(schema, real);
        // The definition is dropped under the old spelling and written under the new one, so no
        // stale row remains after a change of case.
        writeDef(schema, def);
        sp.release();
    } catch (const Error& e) {
        throw Error(QStringLiteral("Não foi possível reestruturar a tabela %1: %2").arg(real, e.message()));
    }
    noteChange();
}

// A missing table gives false, not an error. The table's definition and stamps go with it in the
// same savepoint.
bool Database::remove(const QString& folder, const QString& name) {
    const QString real = tableName(folder, name);
    if (real.isEmpty())
        return false;
    const QString schema = schemaOf(folder);
    LockFile lock;
    lockExclusive(lock, folder, real);
    finalizeCache();
    sql::Savepoint sp(m_db);
    execute(QStringLiteral("DROP TABLE %1.%2").arg(schema, quoteName(real)),
            QStringLiteral("Exclusão da tabela %1").arg(real));
    dropDef(schema, real);
    dropStamps(schema, real);
    sp.release();
    noteChange();
    return true;
}

void Database::rename(const QString& folder, const QString& from, const QString& to) {
    const QString real = tableName(folder, from);
    const QString target = stripExtension(to);
    if (real.isEmpty())
        throw Error(QStringLiteral("Tabela não encontrada: %1 (pasta %2)").arg(stripExtension(from), folder));
    // A change of case alone is allowed: the target then equals the real name without case, and
    // the existence check is skipped.
    if (real.compare(target, Qt::CaseInsensitive) != 0 && exists(folder, target))
        throw Error(QStringLiteral("A tabela %1 já existe (pasta %2)").arg(target, folder));
    TableDef def = tableDef(folder, real);
    const QString schema = schemaOf(folder);
    LockFile lock;
    lockExclusive(lock, folder, real);
    finalizeCache();
    sql::Savepoint sp(m_db);
    // Indexes are named after the table, so they are dropped under the old name here and rebuilt
    // under the new one below.
    dropIndexes(schema, real, def);
    execute(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(schema, quoteName(real), quoteName(target)),
            QStringLiteral("Renomear a tabela %1").arg(real));
    dropDef(schema, real);
    // Stamps already filed under the target name are cleared before the table's own stamps move to
    // it, so the (tab, linha) key cannot clash.
    dropStamps(schema, target);
    {
        sql::Statement moves(m_db, QStringLiteral("UPDATE %1.%2 SET tab=?2 WHERE tab=?1").arg(schema, StampTable));
        moves.bind(1, real);
        moves.bind(2, target);
        moves.step();
    }
    def.name = target;
    createIndexes(schema, def);
    writeDef(schema, def);
    sp.release();
    noteChange();
}

void Database::copy(const QString& fromFolder, const QString& fromName, const QString& toFolder,
                    const QString& toName) {
    const QString real = tableName(fromFolder, fromName);
    if (real.isEmpty())
        throw Error(
            QStringLiteral("Tabela não encontrada: %1 (pasta %2)").arg(stripExtension(fromName), fromFolder));
    TableDef def = tableDef(fromFolder, real);
    const QString fromSchema = schemaOf(fromFolder);
    const QString toSchema = schemaOf(toFolder);
    def.name = stripExtension(toName);
    if (fromSchema == toSchema && def.name.compare(real, Qt::CaseInsensitive) == 0)
        throw Error(QStringLiteral("Uma tabela não pode ser copiada sobre si mesma: %1").arg(real));
    LockFile lock;
    lock.open(folderPath(toFolder));
    const QString existing = tableName(toFolder, def.name);
    // The destination is locked exclusively only when a table of that name already exists; the
    // source takes no lock.
    if (!existing.isEmpty() && !lock.lockTableExclusive(existing))
        throw Error(QStringLiteral("Tabela em uso: %1 (pasta %2)").arg(existing, toFolder));
    QStringList cols;
    for (const FieldDef& f : def.fields)
        cols.append(quoteName(f.name));
    finalizeCache();
    sql::Savepoint sp(m_db);
    const QString what = QStringLiteral("Cópia da tabela %1").arg(real);
    if (!existing.isEmpty()) {
        execute(QStringLiteral("DROP TABLE %1.%2").arg(toSchema, quoteName(existing)), what);
        dropDef(toSchema, existing);
        dropStamps(toSchema, existing);
    }
    QStringList decl;
    for (const FieldDef& f : def.fields)
        decl.append(quoteName(f.name) + QLatin1Char(' ') + sqlType(f.type));
    execute(QStringLiteral("CREATE TABLE %1.%2(%3)")
                .arg(toSchema, quoteName(def.name), decl.join(QLatin1Char(','))),
            what);
    // Only declared fields are copied, with their rowids. Columns added by plain SQL stay behind,
    // and the source's stamps are not copied.
    execute(QStringLiteral("INSERT INTO %1.%2(rowid,%3) SELECT rowid,%3 FROM %4.%5")
                .arg(toSchema, quoteName(def.name), cols.join(QLatin1Char(',')), fromSchema, quoteName(real)),
            what);
    createIndexes(toSchema, def);
    writeDef(toSchema, def);
    sp.release();
    noteChange();
}

// With an empty table name the whole folder is checked. Each line SQLite reports becomes one line
// of the text, which is "ok" when nothing is wrong.
QString Database::integrityCheck(const QString& folder, const QString& table) {
    const QString schema = schemaOf(folder);
    QString sqlText;
    if (table.isEmpty()) {
        sqlText = QStringLiteral("PRAGMA %1.integrity_check").arg(schema);
    } else {
        const QString real = tableName(folder, table);
        if (real.isEmpty())
            throw Error(
                QStringLiteral("Tabela não encontrada: %1 (pasta %2)").arg(stripExtension(table), folder));
        sqlText = QStringLiteral("PRAGMA %1.integrity_check(%2)").arg(schema, quoteName(real));
    }
    sql::Statement s(m_db, sqlText);
    QStringList lines;
    while (s.step())
        lines.append(s.value(0).toString());
    return lines.join(QLatin1Char('\n'));
}

} // namespace db

#include "platform/db/Table.h"

namespace db {

// Acts only when the main database's folder no longer exists on disk. If no transaction and no
// cursor is open, every folder is detached, so the next schemaOf reopens the main database in a
// folder that exists; otherwise it refuses.
void Database::prepareSuperJournal() {
    if (m_mainFolder.isEmpty() || QFileInfo(m_mainFolder).isDir())
        return;
    const bool idle = !inTransaction() && std::all_of(m_folders.cbegin(), m_folders.cend(),
                                                      [](const FolderEntry& e) { return e.cursors == 0; });
    if (!idle)
        throw Error(QStringLiteral("A pasta %1, onde se anotam as gravações em mais de uma pasta, não existe mais")
                        .arg(m_mainFolder));
    closeAll();
}

// The schema, a NUL, then the table name in capitals, so cursors on "TbLct" and "TBLCT" of one
// folder share one unit entry.
QString Database::unitKey(const QString& schema, const QString& table) { // also Table::m_unitKey
    return schema + QLatin1Char('\0') + table.toUpper();
}

bool Database::lockRow(Table* table, qint64 rowid) {
    // Reset on each attempt; giveBackRow reads these flags to learn how the row was taken.
    table->m_pendingCovered = table->m_pendingAdded = false;
    // While this session's unit holds the whole table, rows are tracked in memory instead of by
    // row bytes in the lock file.
    if (!m_unitTables.isEmpty()) {
        const auto unit = m_unitTables.find(table->m_unitKey);
        if (unit != m_unitTables.end() && unit->whole) {
            const auto row = unit->rows.constFind(rowid);
            if (row != unit->rows.constEnd() && row.value() != table)
                return false; // changed by another cursor of this unit
            // A row byte another descriptor (station or cursor) took before
            // the unit held the table: that edit goes on. One taken later is
            // given back by its holder, who finds the unit lock. Once no other
            // descriptor holds the table's editing byte, no such row exists
            // for this cursor until the unit ends.
            if (!unit->clearFor.contains(table)) {
                if (!table->m_locks.editingElsewhere(table->m_realName))
                    unit->clearFor.append(table);
                else if (table->m_locks.rowHeldElsewhere(table->m_realName, rowid))
                    return false;
            }
            // A row the unit has not changed yet is recorded now and flagged as added, so
            // giveBackRow can forget it if the edit is dropped.
            if (row == unit->rows.constEnd()) {
                unit->rows.insert(rowid, table);
                table->m_pendingAdded = true;
            }
            table->m_pendingCovered = true;
            table->m_lockPending = true;
            return true;
        }
    }
    // The editing byte before the row's, so a unit that finds it free finds
    // every row byte taken after it refused (see LockFile::lockEditing).
    table->holdEditing();
    bool granted = table->m_locks.lockRow(table->m_realName, rowid);
    // Even with its byte granted, the row is refused when another cursor of this unit changed it
    // or another station's unit holds the table; the byte is then released again.
    if (granted && rowHeldByUnit(table, rowid)) {
        table->m_locks.unlockRow(table->m_realName, rowid);
        granted = false;
    }
    if (granted)
        table->m_lockPending = true;
    else if (m_unitDepth == 0)
        table->dropEditing(); // outside a unit no row byte of its own remains
    return granted;
}

bool Database::rowHeldByUnit(const Table* table, qint64 rowid) const {
    if (!m_unitTables.isEmpty()) {
        const auto unit = m_unitTables.constFind(table->m_unitKey);
        if (unit != m_unitTables.constEnd()) {
            const auto row = unit->rows.constFind(rowid);
            if (row != unit->rows.constEnd() && row.value() != table)
                return true; // changed by another cursor of this unit
            if (unit->whole)
                return false; // the unit lock is this session's own
        }
    }
    // Checked after the row's own lock is taken: a unit takes the table's
    // unit lock before it gives back its rows' locks, so no row slips between.
    return table->m_locks.unitTableHeldElsewhere(table->m_realName);
}

// True while this session's unit, still holding rows one at a time, has this row recorded for this
// cursor. The row's lock must then survive until the unit ends.
bool Database::unitKeepsRowLock(const Table* table, qint64 rowid) const {
    const auto unit = m_unitTables.constFind(table->m_unitKey);
    return unit != m_unitTables.constEnd() && !unit->whole && unit->rows.value(rowid) == table;
}

// Undoes lockRow for a row the cursor ends up not changing: it either forgets the unit's record
// made by lockRow or releases the row byte. A row the unit keeps is left held.
void Database::giveBackRow(Table* table, qint64 rowid) {
    if (table->m_pendingCovered) {
        // Counted among the unit's rows by lockRow alone: forget it. A row
        // the unit had already changed stays held.
        if (table->m_pendingAdded) {
            const auto unit = m_unitTables.find(table->m_unitKey);
            if (unit != m_unitTables.end())
                unit->rows.remove(rowid);
        }
    } else if (!unitKeepsRowLock(table, rowid)) {
        table->m_locks.unlockRow(table->m_realName, rowid);
    }
    table->m_pendingCovered = table->m_pendingAdded = table->m_lockPending = false;
    if (m_unitDepth == 0)
        table->dropEditing();
}

// A cursor's change to a row inside a unit keeps the row's lock until the unit ends. Past
// UnitRowLimit rows in one table the unit tries to take the table's unit lock and let the row
// locks go.
void Database::deferUnlock(Table* table, qint64 rowid, bool covered) {
    if (covered)
        return; // lockRow counted the row among the unit's
    auto it = m_unitTables.find(table->m_unitKey);
    if (it == m_unitTables.end())
        it = m_unitTables.insert(table->m_unitKey, UnitTable{table->m_schema, table->m_realName, {}, false, {}});
    it->rows.insert(rowid, table);
    if (it->whole) {
        table->releaseDeferred(rowid); // the table's unit lock covers the row
    } else if (it->rows.size() > UnitRowLimit) {
        holdWholeTable(*it);
    }
}

// One lock file per folder for the unit's table locks, opened at first need and kept in
// m_unitLocks until releaseDeferred.
void Database::holdWholeTable(UnitTable& unit) {
    std::shared_ptr<LockFile>& locks = m_unitLocks[unit.schema];
    if (!locks) {
        locks = std::make_shared<LockFile>();
        locks->open(folderOfSchema(unit.schema));
    }
    // Refused only while another station's unit of this folder is ending;
    // the rows keep their own locks and the next post tries again.
    if (!locks->lockUnitTable(unit.table))
        return;
    unit.whole = true;
    // Rows whose cursor has closed have a null owner (forgetTable); their locks closed with that
    // cursor's lock file, so they are skipped.
    for (auto row = unit.rows.cbegin(); row != unit.rows.cend(); ++row)
        if (row.value())
            row.value()->releaseDeferred(row.key());
    for (Table* owner : std::as_const(unit.rows))
        if (owner)
            owner->dropEditing(); // kept while it edits a row by the row's own lock
}

// Runs as the unit ends. m_unitTables is emptied first, so calls made below already see no unit,
// and lockRow goes back to row bytes.
void Database::releaseDeferred() {
    const auto units = std::exchange(m_unitTables, {});
    QSet<Table*> owners;
    for (const UnitTable& unit : units)
        for (auto row = unit.rows.cbegin(); row != unit.rows.cend(); ++row)
            if (Table* owner = row.value()) {
                if (!unit.whole)
                    owner->releaseDeferred(row.key());
                else if (owner->m_lockCovered && owner->m_lockedRow == row.key())
                    owner->takeCoveredLock(); // still editing: the row's own lock from now on
                owners.insert(owner);
            }
    for (Table* owner : std::as_const(owners))
        owner->dropEditing(); // kept while the cursor still holds a row
    m_unitLocks.clear(); // closing the descriptors gives back the tables' unit locks
}

void Database::forgetTable(Table* table) {
    // A cursor closed inside a unit closes its lock file and with it the
    // rows it changed: the unit holds their table instead.
    for (UnitTable& unit : m_unitTables) {
        bool owned = false;
        for (Table* owner : std::as_const(unit.rows))
            owned = owned || owner == table;
        if (!owned)
            continue;
        unit.clearFor.removeAll(table);
        // A cursor still open that changed rows under single-row locks has its table held whole
        // before its rows lose their owner.
        if (!unit.whole && table->isOpen())
            holdWholeTable(unit);
        for (auto row = unit.rows.begin(); row != unit.rows.end(); ++row)
            if (row.value() == table)
                row.value() = nullptr;
    }
}

// Registered once, however many times a writer opens.
void Database::bulkOpened(BulkInsert* writer) {
    if (!m_bulk.contains(writer))
        m_bulk.append(writer);
}

void Database::bulkClosed(BulkInsert* writer) {
    m_bulk.removeAll(writer);
}

// Writes the rows every open writer holds, in the order they opened. An exception from one writer
// propagates at once and leaves the writers after it unwritten.
void Database::flushBulk() {
    for (BulkInsert* writer : std::as_const(m_bulk))
        writer->flush();
}

// The held rows are discarded without being written: only the count goes to zero, and the next
// posts overwrite the stored values.
void Database::dropBulk() {
    for (BulkInsert* writer : std::as_const(m_bulk))
        writer->m_pending = 0;
}

} // namespace db
