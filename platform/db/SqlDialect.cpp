/*
 * Translates the program's SQL text into SQLite SQL. A tokenizer splits the text, and a
 * recursive-descent Translator walks the tokens, appending output fragments to a string list that
 * joinFragments finally joins with spaces. Table names in FROM, JOIN, INTO and UPDATE position go
 * through the caller's TableResolver. Each parenthesised level gets its own State, while
 * parameters, tables, aliases, cached column lists and pending dates are shared by the whole text.
 * Named parameters become numbered ?N placeholders. 'MM/DD/YYYY' literals stay as marks until the
 * end, when the column or value they meet decides their form.
 */
#include "platform/db/SqlDialect.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Lexing.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <optional>

#include <sqlite3.h>

namespace db {

namespace {

// Token classes. Word covers keywords and identifiers alike; the Translator tells them apart with
// its keyword sets.
enum class Kind {
    Word,   // identifier or keyword
    Quoted, // "..." : a file name in table position, a string literal elsewhere
    String, // '...'
    Number,
    Param,  // :name
    Symbol, // operators and punctuation
    End,
};

// pos is where the token starts in the text; error messages report it plus one.
struct Token {
    Kind kind = Kind::End;
    QString text; // unquoted content for Quoted/String, the name for Param
    int pos = 0;
};

// Every lexical or syntactic failure is a db::Error with no query name, carrying the whole SQL
// text.
[[noreturn]] void fail(const QString& message, const QString& sql) {
    throw Error(message, {}, sql);
}

// Words and parameter names start with a letter or underscore; a digit starts a Number instead.
bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}
// '$' and '#' may appear inside a word. identifier sends a word with '#' through quoteName, and a
// function name containing '#' is refused.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// The callback reads one token starting at i and moves i past it. Returning false drops what was
// read (a comment); returning true keeps t.
QList<Token> tokenize(const QString& sql) {
    const int n = int(sql.size());
    // Only ASCII digits, so digits of other scripts never start or extend a Number.
    const auto isDigit = [](QChar d) { return d >= u'0' && d <= u'9'; };
    return lexing::tokenize<Token>(sql, [&](int& i, Token& t) {
        const QChar c = sql[i];
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int close = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            if (close < 0)
                fail(QStringLiteral("Comentário não terminado na instrução SQL"), sql);
            i = close + 2;
            return false;
        }
        // A line comment is dropped up to, but not including, its newline.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            lexing::readWhile(sql, i, [](QChar d) { return d != u'\n'; });
            return false;
        }
        // Single quotes make a String and double quotes a Quoted token; t.text gets the content
        // without the quotes, and an unclosed quote fails.
        if (c == u'\'' || c == u'"') {
            t.kind = c == u'\'' ? Kind::String : Kind::Quoted;
            if (!lexing::readQuoted(sql, i, t.text))
                fail(QStringLiteral("Texto entre aspas não terminado na instrução SQL"), sql);
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(sql[i + 1]))) {
            // Example: ".5e-3" starts here because a digit follows the dot. The first readWhile
            // takes no digits, the dot and 5 are taken, then e, the sign and 3, giving the text
            // ".5e-3".
            t.kind = Kind::Number;
            int j = i;
            lexing::readWhile(sql, j, isDigit);
            if (j < n && sql[j] == u'.') {
                ++j;
                lexing::readWhile(sql, j, isDigit);
            }
            // An exponent is taken only when digits follow the e and its optional sign. In "2e+x"
            // the number ends at 2, and e is read next as a Word.
            if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
                int k = j + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-'))
                    ++k;
                if (k < n && isDigit(sql[k])) {
                    lexing::readWhile(sql, k, isDigit);
                    j = k;
                }
            }
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && isWordStart(sql[i + 1])) {
            // The colon is dropped: ":Cod" gives a Param whose text is "Cod".
            t.kind = Kind::Param;
            ++i;
            t.text = lexing::readWhile(sql, i, isWordChar);
        } else if (isWordStart(c)) {
            t.kind = Kind::Word;
            t.text = lexing::readWhile(sql, i, isWordChar);
        } else {
            // Only the listed characters and the pair || form symbols. An empty result means an
            // unknown character, which ends translation with an error.
            t.kind = Kind::Symbol;
            t.text = lexing::readSymbol(sql, i, u"(),.*=<>+-/;", {u"||"});
            if (t.text.isEmpty())
                fail(QStringLiteral("Caractere inesperado '%1' na instrução SQL").arg(c), sql);
        }
        return true;
    });
}

// Words passed through as keywords of the statement (upper-cased).
const QSet<QString>& keywords() {
    // Words in this set are upper-cased on output, never taken as function names even before '(',
    // and drive the clause state in sequence. Any other word is copied as an identifier.
    static const QSet<QString> set = {
        QStringLiteral("SELECT"),
        QStringLiteral("DISTINCT"),
        QStringLiteral("ALL"),
        QStringLiteral("FROM"),
        QStringLiteral("WHERE"),
        QStringLiteral("GROUP"),
        QStringLiteral("BY"),
        QStringLiteral("ORDER"),
        QStringLiteral("HAVING"),
        QStringLiteral("UNION"),
        QStringLiteral("AS"),
        QStringLiteral("AND"),
        QStringLiteral("OR"),
        QStringLiteral("NOT"),
        QStringLiteral("IN"),
        QStringLiteral("IS"),
        QStringLiteral("NULL"),
        QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"),
        QStringLiteral("ESCAPE"),
        QStringLiteral("ASC"),
        QStringLiteral("DESC"),
        QStringLiteral("JOIN"),
        QStringLiteral("INNER"),
        QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),
        QStringLiteral("OUTER"),
        QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"),
        QStringLiteral("ON"),
        QStringLiteral("USING"),
        QStringLiteral("INSERT"),
        QStringLiteral("INTO"),
        QStringLiteral("VALUES"),
        QStringLiteral("UPDATE"),
        QStringLiteral("SET"),
        QStringLiteral("DELETE"),
        QStringLiteral("EXISTS"),
        QStringLiteral("CASE"),
        QStringLiteral("WHEN"),
        QStringLiteral("THEN"),
        QStringLiteral("ELSE"),
        QStringLiteral("END"),
        QStringLiteral("CURRENT_DATE"),
        QStringLiteral("CURRENT_TIME"),
        QStringLiteral("CURRENT_TIMESTAMP"),
    };
    return set;
}

// Words that end a table reference instead of naming its alias.
const QSet<QString>& tableFollowers() {
    // After a table reference, a word in this set is read as the next clause word instead of as an
    // alias. "FROM t WHERE" keeps WHERE, while in "FROM t c WHERE" c becomes the alias of t.
    static const QSet<QString> set = {
        QStringLiteral("WHERE"),  QStringLiteral("GROUP"), QStringLiteral("ORDER"), QStringLiteral("HAVING"),
        QStringLiteral("UNION"),  QStringLiteral("LEFT"),  QStringLiteral("RIGHT"), QStringLiteral("INNER"),
        QStringLiteral("OUTER"),  QStringLiteral("FULL"),  QStringLiteral("CROSS"), QStringLiteral("NATURAL"),
        QStringLiteral("JOIN"),   QStringLiteral("ON"),    QStringLiteral("SET"),   QStringLiteral("VALUES"),
        QStringLiteral("SELECT"), QStringLiteral("USING"), QStringLiteral("AS"),
    };
    return set;
}

// Words that close the FROM list of a select.
const QSet<QString>& clauseStarters() {
    // Each of these resets the FROM, select-list and ORDER/GROUP state in sequence. SET also
    // starts the assignments in which "= ''" becomes "= NULL".
    static const QSet<QString> set = {
        QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("ORDER"),  QStringLiteral("HAVING"),
        QStringLiteral("UNION"), QStringLiteral("SET"),   QStringLiteral("VALUES"), QStringLiteral("SELECT"),
    };
    return set;
}

// Asks SQLite whether the word is one of its keywords; such a word used as a name must go out
// quoted.
bool isSqliteKeyword(const QString& word) {
    const QByteArray bytes = word.toUtf8();
    return sqlite3_keyword_check(bytes.constData(), int(bytes.size())) != 0;
}

// An identifier of the text, kept as written unless SQLite would read it
// otherwise: as a keyword, or, for a word with '#' (a field name of the
// desktop engine), as a name followed by one of its own parameters.
QString identifier(const QString& word) {
    // A word with '#', or one SQLite treats as a keyword, goes through quoteName; any other word
    // is output exactly as written.
    return word.contains(u'#') || isSqliteKeyword(word) ? quoteName(word) : word;
}

// A name as written in the output: the identifier without its quotes.
QString unquoted(const QString& fragment) {
    // Undoes double-quote quoting, so a quoted a""b gives a"b. Any other fragment is returned
    // unchanged.
    if (fragment.size() >= 2 && fragment.startsWith(u'"') && fragment.endsWith(u'"'))
        return fragment.mid(1, fragment.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return fragment;
}

// The six comparison operators as the output spells them. A date literal beside one of them is
// read against the operand on the other side.
bool isComparison(const QString& fragment) {
    return fragment == u"=" || fragment == u"<>" || fragment == u"<" || fragment == u">" || fragment == u"<=" ||
           fragment == u">=";
}

// Functions whose SQLite namesakes know ASCII letters only: the session's
// own, with the capitals of the case-insensitive collation.
QString functionName(const QString& upper, const QString& written) {
    // UPPER and LOWER are matched in any case and become the session's functions. Any other name
    // keeps the case it was written in.
    if (upper == u"UPPER")
        return QStringLiteral("contab_upper");
    if (upper == u"LOWER")
        return QStringLiteral("contab_lower");
    return written;
}

// Doubles each single quote: O'Neil becomes 'O''Neil'.
QString stringLiteral(const QString& value) {
    QString escaped = value;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

// 'MM/DD/YYYY' is how the texts write dates; the tables hold ISO dates.
QString isoDateOf(const QString& literal) {
    // Requires exactly two digits, two digits and four digits. Ranges are checked only loosely
    // (month 1 to 12, day 1 to 31), not against the month's length, so a 31st of February still
    // converts.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const auto match = pattern.match(literal);
    if (!match.hasMatch())
        return {};
    const int month = match.captured(1).toInt();
    const int day = match.captured(2).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    // Month and day swap places around the year, keeping their digits as written, so MM/DD/YYYY
    // becomes YYYY-MM-DD with leading zeros kept.
    return match.captured(3) + u'-' + match.captured(1) + u'-' + match.captured(2);
}

// The text of a fragment written by stringLiteral, or an empty text for any other fragment.
QString unquotedLiteral(const QString& fragment) {
    // A fragment that is not one whole '...' literal gives an empty text, which isoDateOf then
    // rejects.
    if (fragment.size() < 2 || !fragment.startsWith(u'\'') || !fragment.endsWith(u'\''))
        return {};
    QString text = fragment.mid(1, fragment.size() - 2);
    text.replace(QStringLiteral("''"), QStringLiteral("'"));
    return text;
}

// Every fragment that opens a group ends with '(': a bare parenthesis, or an opener such as
// substr( or CAST(.
bool opensGroup(const QString& fragment) {
    return fragment.endsWith(u'(');
}

// Fragments are separated by single spaces, except after a group opener or a dot and before ')',
// ',' or '.'. Example: substr(, a, ., b, ",", 1, ) gives "substr(a.b, 1)".
QString joinFragments(const QStringList& fragments) {
    QString sql;
    for (qsizetype k = 0; k < fragments.size(); ++k) {
        const QString& fragment = fragments[k];
        if (k > 0) {
            const QString& before = fragments[k - 1];
            const bool tight = opensGroup(before) || before == u"." || fragment == u")" || fragment == u"," ||
                               fragment == u".";
            if (!tight)
                sql += u' ';
        }
        sql += fragment;
    }
    return sql;
}

// One translation of one text: the tokens with a read position, plus what every nesting level
// shares (parameters, tables and aliases, cached columns, pending dates). run does not reset any
// of these, so each translateSql call builds a new Translator.
class Translator {
public:
    // tokenize runs in the initializer, so a lexical error is thrown before any translation
    // starts.
    Translator(const QString& sql, const TableResolver& resolver, const ColumnLister& columns)
        : sql_(sql), resolver_(resolver), columns_(columns), tokens_(tokenize(sql)) {}

    // Translates the whole text, then turns each date mark into its literal now that every table
    // and alias is known. The result lists parameter names in placeholder order: the name at index
    // k fills ?k+1.
    TranslatedSql run() {
        QStringList out;
        sequence(out, false, {});
        if (peek().kind != Kind::End)
            fail(QStringLiteral("Parêntese fechado sem abertura na instrução SQL"));
        // Every table and alias is known now: the date literals get their form.
        for (QString& fragment : out)
            if (fragment.startsWith(DateMark))
                fragment = dateLiteral(dates_[fragment.mid(1).toInt()]);
        TranslatedSql result;
        result.sql = joinFragments(out);
        result.parameterNames = parameters_;
        return result;
    }

private:
    // The clause one nesting level is in. Each parenthesis or function call starts a fresh State,
    // so a subquery's FROM, SET or VALUES never leaks into the outer level.
    struct State {
        // inFrom: a comma in the FROM list expects another table.
        bool inFrom = false;
        // expectTable: the next non-symbol token is read as a table reference.
        bool expectTable = false;
        // afterTable: the word right after a table may be its alias.
        bool afterTable = false;
        bool inSelectList = false;
        // Set by UNION; after it, ORDER BY and GROUP BY names are no longer rewritten to qualified
        // select items.
        bool compound = false;
        // Set by the BY of ORDER BY or GROUP BY; cleared by the next clause word.
        bool inOrderOrGroup = false;
        bool inSet = false;     // UPDATE ... SET assignments
        bool inValues = false;  // the value list of INSERT ... VALUES
        bool intoTable = false; // the table expected is the one INSERT INTO writes
        // INSERT INTO t VALUES (...) without a column list: where the list goes.
        qsizetype insertColumnsAt = -1;
        QString insertTable;
        QString intoReference;     // the table INSERT INTO writes
        QStringList valueColumns;  // inValues: the columns the values fill (empty: by position)
        QString valueTable;        // inValues: their table
        int valueIndex = 0;        // inValues: the place of the value being read
        // Output index of the current select item's first fragment. It is set one past the size
        // because SELECT, DISTINCT, ALL or the comma is appended right after.
        qsizetype itemStart = 0;
        // Output name -> qualified column, for select items written as alias.column.
        QHash<QString, QString> qualifiedItems;
    };

    // Attaches the statement's text to every error thrown while translating.
    [[noreturn]] void fail(const QString& message) const { db::fail(message, sql_); }

    // What a 'MM/DD/YYYY' literal meets: it reads as a date against a date
    // column, a parameter or a date value, and stays text elsewhere.
    struct Partner {
        // None leaves the literal as written text, with no date conversion.
        enum Kind { None, Parameter, DateValue, Column } kind = None;
        QString qualifier; // Column: the alias or table written before it
        QString name;      // Column: as written
        QString table;     // Column of INSERT: the table's reference
        // -1 unless the INSERT names no columns; then it is the value's place in its list, matched
        // to the table's column at the same place.
        int position = -1; // Column of INSERT without a column list: its place
    };
    // iso is the converted form and written the literal as it appeared; the partner decides which
    // one goes out.
    struct PendingDate {
        QString iso, written;
        Partner partner;
    };
    // Marks the place of a date literal in the output until the tables and
    // aliases of the whole text are known (an alias may be used before FROM).
    static constexpr QChar DateMark = QChar(1);

    // Lookahead past the last token returns the last token again, so reading ahead near the end
    // never indexes out of range.
    const Token& peek(int ahead = 0) const {
        const qsizetype k = qMin(pos_ + ahead, tokens_.size() - 1);
        return tokens_[k];
    }
    // Returns the current token and advances. pos_ may move past the end while the token returned
    // stays the last one.
    const Token& next() { return tokens_[qMin(pos_++, tokens_.size() - 1)]; }

    // Matches only Word tokens, in any case, so a quoted "FROM" is never taken as the keyword.
    bool peekWord(const char* word, int ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool peekSymbol(const char* symbol, int ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == Kind::Symbol && t.text == QLatin1String(symbol);
    }
    // Consumes the symbol, or throws with the 1-based position of the token found instead.
    void expectSymbol(const char* symbol) {
        if (!peekSymbol(symbol))
            fail(QStringLiteral("Esperado '%1' na posição %2 da instrução SQL")
                     .arg(QLatin1String(symbol))
                     .arg(peek().pos + 1));
        ++pos_;
    }
    void expectWord(const char* word) {
        if (!peekWord(word))
            fail(QStringLiteral("Esperado %1 na posição %2 da instrução SQL")
                     .arg(QLatin1String(word))
                     .arg(peek().pos + 1));
        ++pos_;
    }

    // Names are matched without regard to case and numbered by first appearance. In ":a = :B OR
    // :A", both :a and :A become ?1 and :B becomes ?2.
    QString parameter(const QString& name) {
        const QString upper = name.toUpper();
        qsizetype index = parameters_.indexOf(upper);
        if (index < 0) {
            parameters_.append(upper);
            index = parameters_.size() - 1;
        }
        return u'?' + QString::number(index + 1);
    }

    // Rethrows the resolver's error with this statement's text, keeping the resolver's message and
    // query name.
    QString resolve(const QString& folder, const QString& table) {
        try {
            return resolver_(folder, table);
        } catch (const Error& e) {
            throw Error(e.message(), e.queryName(), sql_);
        }
    }

    // Drops a trailing .db in any case: "Contas.DB" gives "Contas".
    static QString withoutDbExtension(const QString& file) {
        if (file.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
            return file.left(file.size() - 3);
        return file;
    }

    // A table in FROM/JOIN/INTO/UPDATE position: a quoted file path or a bare
    // name, with or without the .db extension.
    void tableReference(QStringList& out) {
        // The resolver gets the folder (empty for a bare name) and the name without .db. The
        // reference it returns is what the output and the alias table hold.
        const Token& t = next();
        if (t.kind == Kind::Quoted) {
            QString path = t.text.trimmed();
            // The last slash of either kind splits a path: C:\dados\Contas.db gives folder
            // C:\dados and the name Contas.
            const qsizetype cut = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
            const QString folder = cut >= 0 ? path.left(cut) : QString();
            const QString file = cut >= 0 ? path.mid(cut + 1) : path;
            // A path ending in a slash names no file.
            if (file.isEmpty())
                fail(QStringLiteral("Nome de tabela vazio na instrução SQL: \"%1\"").arg(t.text));
            out.append(noteTable(withoutDbExtension(file), resolve(folder, withoutDbExtension(file))));
            return;
        }
        if (t.kind == Kind::Word) {
            QString name = t.text;
            // A bare name may carry .db, which is skipped, so Contas.db and Contas resolve alike.
            // Only a following dot plus the word db is consumed.
            if (peekSymbol(".") && peek(1).kind == Kind::Word &&
                peek(1).text.compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
                pos_ += 2;
            out.append(noteTable(name, resolve(QString(), name)));
            return;
        }
        // String, Number and Param tokens cannot name a table.
        fail(QStringLiteral("Tabela esperada na posição %1 da instrução SQL").arg(t.pos + 1));
    }

    // Remembers a table of the text under its name, for columns qualified by it.
    QString noteTable(const QString& name, const QString& reference) {
        // names_ keys are upper-cased so qualifiers match in any case. tables_ keeps each
        // reference in reading order, repeats included, for the search of unqualified columns.
        tables_.append(reference);
        names_.insert(name.toUpper(), reference);
        lastTable_ = reference;
        return reference;
    }

    // An alias maps to the table read last. After a derived table lastTable_ is empty, so that
    // alias maps to an empty reference, whose column list columnsOf keeps empty.
    void noteAlias(const QString& alias) { names_.insert(alias.toUpper(), lastTable_); }

    // The start, in out, of the operand that ends the output so far.
    static qsizetype operandStart(const QStringList& out) { return operandStart(out, out.size()); }

    // The start of the operand that ends right before out[end].
    static qsizetype operandStart(const QStringList& out, qsizetype end) {
        // Steps back over one operand and returns -1 when nothing precedes it. Example: in [WHERE,
        // t, ., c], the operand before the end starts at t (index 1).
        qsizetype j = end - 1;
        if (j < 0)
            return -1;
        // A group: the index of the fragment that opens it. Depth counts the ')' met, so the
        // 'substr(' of substr( a , f( b ) ) is found past the inner group.
        if (out[j] == u")") {
            int depth = 0;
            for (; j >= 0; --j) {
                if (out[j] == u")")
                    ++depth;
                else if (opensGroup(out[j]) && --depth == 0)
                    break;
            }
            return j;
        }
        // A dotted name: each '.' two places back extends it, so a . b . c starts at a.
        while (j >= 2 && out[j - 1] == u".")
            j -= 2;
        return j;
    }

    // col = '' and col <> '': blank text is stored as NULL, so both spellings
    // of a blank value are covered.
    void blankComparison(QStringList& out, const QString& op) {
        // c = '' becomes ( c IS NULL OR c = '' ), and c <> '' becomes ( c IS NOT NULL AND c <> ''
        // ). The parentheses keep the OR from binding with a neighbouring AND. The operand's
        // fragments are repeated as they are.
        const qsizetype start = operandStart(out);
        if (start < 0)
            fail(QStringLiteral("Operando esperado antes de '%1' na instrução SQL").arg(op));
        const QStringList operand = out.mid(start);
        out.erase(out.begin() + start, out.end());
        out.append(QStringLiteral("("));
        out += operand;
        if (op == u"=") {
            out << QStringLiteral("IS") << QStringLiteral("NULL") << QStringLiteral("OR");
            out += operand;
            out << QStringLiteral("=") << QStringLiteral("''");
        } else {
            out << QStringLiteral("IS") << QStringLiteral("NOT") << QStringLiteral("NULL")
                << QStringLiteral("AND");
            out += operand;
            out << QStringLiteral("<>") << QStringLiteral("''");
        }
        out.append(QStringLiteral(")"));
    }

    // What the operand that ends right before out[end] is, for a date literal.
    static Partner operandPartner(const QStringList& out, qsizetype end) {
        // Classifies the operand by its fragments. A lone ?N is a parameter; a date( group (from
        // CAST AS DATE or a lowercase date call) or CURRENT_DATE is a date value; a lone name or
        // name . name is a column. Anything else, such as an arithmetic expression, gives None.
        Partner p;
        const qsizetype start = operandStart(out, end);
        if (start < 0 || start >= end)
            return p;
        // A name starts with a quote, a letter or an underscore, and is neither a group opener nor
        // a keyword.
        const auto isName = [](const QString& f) {
            return !f.isEmpty() && (f.startsWith(u'"') || isWordStart(f[0])) && !f.endsWith(u'(') &&
                   !keywords().contains(f.toUpper());
        };
        const QString& first = out[start];
        if (end - start == 1 && first.startsWith(u'?')) {
            p.kind = Partner::Parameter;
        } else if (first == u"date(" || (end - start == 1 && first == u"CURRENT_DATE")) {
            p.kind = Partner::DateValue;
        } else if (end - start == 1 && isName(first)) {
            p.kind = Partner::Column;
            p.name = unquoted(first);
        } else if (end - start == 3 && out[start + 1] == u"." && isName(first) && isName(out[start + 2])) {
            p.kind = Partner::Column;
            p.qualifier = unquoted(first);
            p.name = unquoted(out[start + 2]);
        }
        return p;
    }

    // The partner of a literal about to be appended to out: what it is
    // compared with, the subject of its BETWEEN or IN, the column it is
    // assigned or inserted into; else the operand compared with it next.
    Partner datePartner(const QStringList& out, const State& s) const {
        // Looks back first. After a comparison the partner is its left operand. After BETWEEN, or
        // after the AND following a BETWEEN's low bound, it is BETWEEN's subject. Inside an IN
        // list it is IN's subject; in a VALUES list, the column the value fills. Otherwise it
        // looks ahead for a comparison.
        const qsizetype n = out.size();
        // keyword is BETWEEN or IN. A NOT before it belongs to the operator, so the subject ends
        // before the NOT.
        const auto subject = [&](qsizetype keyword) {
            if (keyword > 0 && out[keyword - 1] == u"NOT")
                --keyword;
            return operandPartner(out, keyword);
        };
        if (n > 0 && isComparison(out[n - 1]))
            return operandPartner(out, n - 1);
        if (n > 0 && out[n - 1] == u"BETWEEN")
            return subject(n - 1);
        // For d BETWEEN lo AND followed by the literal: the operand before AND is lo, and the
        // fragment before lo is BETWEEN, so the partner is d.
        if (n > 0 && out[n - 1] == u"AND") {
            const qsizetype low = operandStart(out, n - 1);
            if (low > 0 && out[low - 1] == u"BETWEEN")
                return subject(low - 1);
        }
        // Walks back to the opener of the group the value sits in. depth counts groups closed on
        // the way, so an inner ( ... ) is skipped.
        if (n > 0 && (out[n - 1] == u"(" || out[n - 1] == u",")) {
            qsizetype open = n - 1;
            for (int depth = 0; open >= 0; --open) {
                if (out[open] == u")")
                    ++depth;
                else if (opensGroup(out[open]) && depth-- == 0)
                    break;
            }
            if (open > 0 && out[open] == u"(" && out[open - 1] == u"IN")
                return subject(open - 1);
            // A VALUES value stands alone only when ',' or ')' follows; otherwise it starts an
            // expression and falls to the look-ahead below.
            if (s.inValues && !s.valueTable.isEmpty() && (peekSymbol(",") || peekSymbol(")"))) {
                Partner p;
                p.kind = Partner::Column;
                p.table = s.valueTable;
                // Without a column list the value is matched by its position. With a list it is
                // matched by the name at its index, and a value beyond the list has no partner.
                if (s.valueColumns.isEmpty())
                    p.position = s.valueIndex;
                else if (s.valueIndex < s.valueColumns.size())
                    p.name = s.valueColumns[s.valueIndex];
                else
                    p.kind = Partner::None;
                return p;
            }
            // else: the first operand of a comparison, looked at below
        }
        Partner p;
        // The literal as left operand: only a comparison symbol next counts. A word followed by
        // '(' is a function call and gives no partner. "literal = t.c" takes t as qualifier and c
        // as name.
        const Token& op = peek();
        if (op.kind != Kind::Symbol || !isComparison(op.text))
            return p;
        const Token& other = peek(1);
        if (other.kind == Kind::Param) {
            p.kind = Partner::Parameter;
        } else if (other.kind == Kind::Word && !peekSymbol("(", 2)) {
            // CURRENT_DATE counts as a date value; any other keyword gives no partner.
            if (other.text.compare(QLatin1String("CURRENT_DATE"), Qt::CaseInsensitive) == 0) {
                p.kind = Partner::DateValue;
            } else if (!keywords().contains(other.text.toUpper())) {
                p.kind = Partner::Column;
                if (peekSymbol(".", 2) && peek(3).kind == Kind::Word) {
                    p.qualifier = other.text;
                    p.name = peek(3).text;
                } else {
                    p.name = other.text;
                }
            }
        }
        return p;
    }

    // The columns of a table of the text, asked once.
    const QList<FieldDef>& columnsOf(const QString& reference) {
        // An empty reference, or no lister, caches an empty list, so each reference is asked of
        // the lister at most once. The reference returned points into the cache and is good only
        // until the next insertion.
        auto it = columnCache_.find(reference);
        if (it == columnCache_.end())
            it = columnCache_.insert(reference, columns_ && !reference.isEmpty() ? columns_(reference)
                                                                                 : QList<FieldDef>());
        return *it;
    }

    // A table on the partner decides first; next a qualifier is looked up among names and aliases.
    // An unqualified name is searched in each table of the text in reading order, and the first
    // table with that column decides. Over FROM A, B, A's column wins when both have one.
    std::optional<FieldType> columnType(const Partner& p) {
        const auto find = [&](const QString& reference) -> std::optional<FieldType> {
            const QList<FieldDef>& columns = columnsOf(reference);
            if (p.position >= 0)
                return p.position < columns.size() ? std::optional(columns[p.position].type) : std::nullopt;
            for (const FieldDef& column : columns)
                if (column.name.compare(p.name, Qt::CaseInsensitive) == 0)
                    return column.type;
            return std::nullopt;
        };
        if (!p.table.isEmpty())
            return find(p.table);
        if (!p.qualifier.isEmpty())
            return find(names_.value(p.qualifier.toUpper()));
        for (const QString& reference : std::as_const(tables_))
            if (const auto type = find(reference))
                return type;
        return std::nullopt;
    }

    // Parameters and CURRENT_DATE count as dates. A Date column gets the ISO date, a DateTime
    // column the ISO date at midnight (YYYY-MM-DDT00:00:00), and any other or unknown partner the
    // text as written.
    QString dateLiteral(const PendingDate& d) {
        std::optional<FieldType> type;
        if (d.partner.kind == Partner::Parameter || d.partner.kind == Partner::DateValue)
            type = FieldType::Date;
        else if (d.partner.kind == Partner::Column)
            type = columnType(d.partner);
        if (type == FieldType::Date)
            return stringLiteral(d.iso);
        if (type == FieldType::DateTime)
            return stringLiteral(d.iso + QStringLiteral("T00:00:00"));
        return stringLiteral(d.written);
    }

    // Called for each String and Quoted token outside table position. A date literal with no
    // partner at all goes out as text at once; one with a partner is deferred behind a mark.
    QString literal(const QString& value, const QStringList& out, const State& s) {
        const QString iso = isoDateOf(value);
        if (!iso.isEmpty()) {
            const Partner partner = datePartner(out, s);
            if (partner.kind == Partner::None)
                return stringLiteral(value);
            dates_.append(PendingDate{iso, value, partner});
            return DateMark + QString::number(dates_.size() - 1);
        }
        // Logical columns hold 0/1; the texts compare them with "TRUE"/"FALSE".
        if (!out.isEmpty() && (out.last() == u"=" || out.last() == u"<>")) {
            if (value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("1");
            if (value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("0");
        }
        return stringLiteral(value);
    }

    // INSERT INTO t VALUES (...) may give fewer values than t has columns:
    // the values fill the first columns and the others stay empty. SQLite
    // wants the columns named for that.
    void nameInsertedColumns(QStringList& out, qsizetype groupStart, qsizetype at,
                             const QString& table) const {
        // Counts the values of the group at groupStart by commas at depth 1. When they are fewer
        // than the table's columns, it inserts ( c1 , ... , cN ) at `at`, naming the first N
        // columns. A table with A, B, C and VALUES (1, 2) gives (A, B) VALUES (1, 2).
        if (!columns_)
            return;
        int depth = 0;
        // Counting starts at one, since commas separate the values; an empty () also counts as one
        // value.
        qsizetype values = 1;
        for (qsizetype k = groupStart; k < out.size(); ++k) {
            if (opensGroup(out[k]))
                ++depth;
            else if (out[k] == u")")
                --depth;
            else if (depth == 1 && out[k] == u",")
                ++values;
        }
        QStringList names;
        for (const FieldDef& column : columns_(table))
            names.append(column.name);
        if (values >= names.size())
            return;
        QStringList list;
        list.append(QStringLiteral("("));
        for (qsizetype k = 0; k < values; ++k) {
            if (k > 0)
                list.append(QStringLiteral(","));
            list.append(quoteName(names[k]));
        }
        list.append(QStringLiteral(")"));
        // Inserting each fragment at the same index, from last to first, leaves them in order.
        for (qsizetype k = list.size() - 1; k >= 0; --k)
            out.insert(at, list[k]);
    }

    // Record select items written as alias.column without an AS name, so
    // that ORDER BY / GROUP BY column can name them as the desktop engine allowed.
    static void noteSelectItem(State& s, const QStringList& out) {
        // Only an item of exactly three fragments, qualifier . column, is kept, and the first item
        // for a name wins. With SELECT a.Cod, b.Cod, a later ORDER BY Cod becomes ORDER BY a.Cod.
        const QStringList item = out.mid(s.itemStart);
        if (item.size() == 3 && item[1] == u".") {
            const QString key = item[2].toUpper();
            if (!s.qualifiedItems.contains(key))
                s.qualifiedItems.insert(key, item[0] + u'.' + item[2]);
        }
    }

    // Reads with a fresh State from the shared tokens until ')' or a stop word at this level,
    // consuming neither.
    QStringList subExpression(const QSet<QString>& stopWords) {
        QStringList fragment;
        sequence(fragment, true, stopWords);
        return fragment;
    }

    // SUBSTRING(s FROM a FOR b) becomes substr(s, a, b). The comma form substring(s, 1, 2) passes
    // whole through the first part. A FOR without FROM is left unread, so the ')' check then
    // fails.
    void substring(QStringList& out) {
        expectSymbol("(");
        out.append(QStringLiteral("substr("));
        out += subExpression({QStringLiteral("FROM"), QStringLiteral("FOR")});
        if (peekWord("FROM")) {
            ++pos_;
            out.append(QStringLiteral(","));
            out += subExpression({QStringLiteral("FOR")});
            if (peekWord("FOR")) {
                ++pos_;
                out.append(QStringLiteral(","));
                out += subExpression({});
            }
        }
        expectSymbol(")");
        out.append(QStringLiteral(")"));
    }

    // Reads the type and any sizes in parentheses. Only the character types use a size, as a
    // substr length: CAST(x AS VARCHAR(10)) gives substr(CAST(x AS TEXT), 1, 10).
    void cast(QStringList& out) {
        expectSymbol("(");
        const QStringList value = subExpression({QStringLiteral("AS")});
        expectWord("AS");
        const Token& type = next();
        if (type.kind != Kind::Word)
            fail(QStringLiteral("Tipo esperado em CAST na posição %1 da instrução SQL").arg(type.pos + 1));
        QList<int> sizes;
        if (peekSymbol("(")) {
            ++pos_;
            while (peek().kind == Kind::Number) {
                sizes.append(next().text.toInt());
                if (peekSymbol(","))
                    ++pos_;
            }
            expectSymbol(")");
        }
        expectSymbol(")");
        const QString name = type.text.toUpper();
        QStringList inner = value;
        // A date written as the texts write them ('MM/DD/YYYY') and cast to a
        // date is that date: SQLite's date functions read only ISO text.
        if ((name == u"DATE" || name == u"TIMESTAMP") && inner.size() == 1) {
            const QString iso = isoDateOf(unquotedLiteral(inner.first()));
            if (!iso.isEmpty())
                inner.first() = stringLiteral(iso);
        }
        if (name == u"CHAR" || name == u"VARCHAR" || name == u"CHARACTER") {
            if (!sizes.isEmpty())
                out << QStringLiteral("substr(") << QStringLiteral("CAST(") << inner
                    << QStringLiteral("AS TEXT") << QStringLiteral(")") << QStringLiteral(",")
                    << QStringLiteral("1") << QStringLiteral(",") << QString::number(sizes.first())
                    << QStringLiteral(")");
            else
                out << QStringLiteral("CAST(") << inner << QStringLiteral("AS TEXT") << QStringLiteral(")");
        } else if (name == u"INTEGER" || name == u"SMALLINT" || name == u"INT" || name == u"BIGINT") {
            out << QStringLiteral("CAST(") << inner << QStringLiteral("AS INTEGER") << QStringLiteral(")");
        } else if (name == u"NUMERIC" || name == u"FLOAT" || name == u"DOUBLE" || name == u"DECIMAL" ||
                   name == u"MONEY" || name == u"REAL" || name == u"BCD") {
            out << QStringLiteral("CAST(") << inner << QStringLiteral("AS REAL") << QStringLiteral(")");
        } else if (name == u"DATE") {
            out << QStringLiteral("date(") << inner << QStringLiteral(")");
        } else if (name == u"TIME") {
            out << QStringLiteral("time(") << inner << QStringLiteral(")");
        } else if (name == u"TIMESTAMP") {
            // TIMESTAMP gives the ISO form with a T between date and time, the shape DateTime
            // columns hold.
            out << QStringLiteral("strftime(") << QStringLiteral("'%Y-%m-%dT%H:%M:%S'") << QStringLiteral(",")
                << inner << QStringLiteral(")");
        } else {
            fail(QStringLiteral("Tipo %1 não suportado em CAST").arg(type.text));
        }
    }

    // EXTRACT(MONTH FROM d) becomes CAST(strftime('%m', d) AS INTEGER). The cast drops leading
    // zeros, so a month of '03' gives 3. Any part not in the table fails.
    void extract(QStringList& out) {
        expectSymbol("(");
        const Token& field = next();
        static const QHash<QString, QString> formats = {
            {QStringLiteral("YEAR"), QStringLiteral("'%Y'")},
            {QStringLiteral("MONTH"), QStringLiteral("'%m'")},
            {QStringLiteral("DAY"), QStringLiteral("'%d'")},
            {QStringLiteral("HOUR"), QStringLiteral("'%H'")},
            {QStringLiteral("MINUTE"), QStringLiteral("'%M'")},
            {QStringLiteral("SECOND"), QStringLiteral("'%S'")},
        };
        const QString format = field.kind == Kind::Word ? formats.value(field.text.toUpper()) : QString();
        if (format.isEmpty())
            fail(QStringLiteral("Parte de data inválida em EXTRACT na posição %1 da instrução SQL")
                     .arg(field.pos + 1));
        expectWord("FROM");
        const QStringList value = subExpression({});
        expectSymbol(")");
        out << QStringLiteral("CAST(") << QStringLiteral("strftime(") << format << QStringLiteral(",");
        out += value;
        out << QStringLiteral(")") << QStringLiteral("AS INTEGER") << QStringLiteral(")");
    }

    // Reads three forms: TRIM(s), TRIM(c FROM s), and TRIM(BOTH, LEADING or TRAILING, optional c,
    // FROM s). They give trim(, ltrim( or rtrim( with s first and the characters second. A mode
    // word with no FROM fails.
    void trim(QStringList& out) {
        expectSymbol("(");
        QString function = QStringLiteral("trim(");
        bool explicitForm = false;
        if (peekWord("BOTH") || peekWord("LEADING") || peekWord("TRAILING")) {
            const QString mode = next().text.toUpper();
            if (mode == u"LEADING")
                function = QStringLiteral("ltrim(");
            else if (mode == u"TRAILING")
                function = QStringLiteral("rtrim(");
            explicitForm = true;
        }
        QStringList characters;
        QStringList value;
        if (explicitForm && peekWord("FROM")) {
            ++pos_;
            value = subExpression({});
        } else {
            QStringList first = subExpression({QStringLiteral("FROM")});
            if (peekWord("FROM")) {
                ++pos_;
                characters = first;
                value = subExpression({});
            } else {
                if (explicitForm)
                    fail(QStringLiteral("Esperado FROM em TRIM na posição %1 da instrução SQL")
                             .arg(peek().pos + 1));
                value = first;
            }
        }
        expectSymbol(")");
        out.append(function);
        out += value;
        if (!characters.isEmpty()) {
            out.append(QStringLiteral(","));
            out += characters;
        }
        out.append(QStringLiteral(")"));
    }

    // Translates tokens up to the end of the text or, when nested, up to the
    // closing parenthesis (not consumed) or one of stopWords at this level.
    void sequence(QStringList& out, bool nested, const QSet<QString>& stopWords) {
        // The top level and the helper readers start from a blank State.
        sequence(out, nested, stopWords, State());
    }

    // The State is taken by value, so what this level changes ends with it. Each step handles one
    // token, or a whole table reference or nested group by recursion. A level stops at End, at ')'
    // left for the caller, or at a stop word.
    void sequence(QStringList& out, bool nested, const QSet<QString>& stopWords, State state) {
        // Each level counts against lexing::MaxNesting through depth_, so too deep a text fails
        // with an error rather than recursing on.
        const lexing::Nesting level(depth_, [this] {
            fail(QStringLiteral("Instrução SQL aninhada demais (mais de %1 níveis de parênteses)")
                     .arg(lexing::MaxNesting));
        });
        State& s = state;
        for (;;) {
            const Token& t = peek();
            // End closes only the top level; a nested level reaching it has an unclosed
            // parenthesis.
            if (t.kind == Kind::End) {
                if (nested)
                    fail(QStringLiteral("Parêntese não fechado na instrução SQL"));
                return;
            }
            if (t.kind == Kind::Symbol && t.text == u")") {
                if (!nested)
                    fail(QStringLiteral("Parêntese fechado sem abertura na instrução SQL"));
                return;
            }
            // Stop words end a level only as Words, so a quoted "FROM" inside SUBSTRING stays a
            // literal.
            if (t.kind == Kind::Word && stopWords.contains(t.text.toUpper()))
                return;

            // Any non-symbol token where a table is expected is read as one; a '(' there is
            // handled below as a derived table.
            if (s.expectTable && t.kind != Kind::Symbol) {
                tableReference(out);
                s.expectTable = false;
                s.afterTable = true;
                // After INSERT INTO t, intoReference is kept for the VALUES partner search. When
                // VALUES follows at once (no column list), insertColumnsAt marks where
                // nameInsertedColumns may add one.
                if (s.intoTable)
                    s.intoReference = out.last();
                if (s.intoTable && peekWord("VALUES")) {
                    s.insertColumnsAt = out.size();
                    s.insertTable = out.last();
                }
                s.intoTable = false;
                continue;
            }

            switch (t.kind) {
            case Kind::Word: {
                ++pos_;
                const QString upper = t.text.toUpper();
                // A word right after a table is its alias when it is AS plus a name, or a bare
                // word not in tableFollowers. A follower falls through and is handled as usual.
                if (s.afterTable) {
                    s.afterTable = false;
                    if (upper == u"AS") {
                        out.append(QStringLiteral("AS"));
                        const Token& alias = next();
                        if (alias.kind != Kind::Word && alias.kind != Kind::Quoted)
                            fail(QStringLiteral("Apelido esperado na posição %1 da instrução SQL")
                                     .arg(alias.pos + 1));
                        out.append(alias.kind == Kind::Quoted ? quoteName(alias.text)
                                                              : identifier(alias.text));
                        noteAlias(alias.text);
                        break;
                    }
                    if (!tableFollowers().contains(upper)) {
                        out.append(identifier(t.text));
                        noteAlias(t.text);
                        break;
                    }
                }
                // A non-keyword word before '(' is a function call. Its arguments get a fresh
                // State, so their commas are neither select items nor VALUES positions.
                if (peekSymbol("(") && !keywords().contains(upper)) {
                    if (upper == u"SUBSTRING") {
                        substring(out);
                        break;
                    }
                    if (upper == u"CAST") {
                        cast(out);
                        break;
                    }
                    if (upper == u"EXTRACT") {
                        extract(out);
                        break;
                    }
                    if (upper == u"TRIM") {
                        trim(out);
                        break;
                    }
                    // Any other function call: name and arguments as written.
                    if (t.text.contains(u'#'))
                        fail(QStringLiteral("Nome de função inválido na posição %1 da instrução SQL: %2")
                                 .arg(t.pos + 1)
                                 .arg(t.text));
                    // Moves past the '(' that peekSymbol only looked at.
                    ++pos_;
                    out.append(functionName(upper, t.text) + u'(');
                    State inner;
                    sequence(out, true, {}, inner);
                    expectSymbol(")");
                    out.append(QStringLiteral(")"));
                    break;
                }
                if (keywords().contains(upper)) {
                    // Reaching FROM closes the last select item.
                    if (s.inSelectList && upper == u"FROM")
                        noteSelectItem(s, out);
                    if (clauseStarters().contains(upper)) {
                        s.inFrom = false;
                        s.inSelectList = false;
                        s.inOrderOrGroup = false;
                        s.inSet = upper == u"SET";
                    }
                    if (upper == u"UNION")
                        s.compound = true;
                    // itemStart points one past SELECT, which is appended below.
                    if (upper == u"SELECT") {
                        s.inSelectList = true;
                        s.itemStart = out.size() + 1;
                    } else if (upper == u"DISTINCT" || upper == u"ALL") {
                        if (s.inSelectList)
                            s.itemStart = out.size() + 1;
                    } else if (upper == u"FROM") {
                        s.inFrom = true;
                        s.expectTable = true;
                        s.inSelectList = false;
                    } else if (upper == u"JOIN" || upper == u"INTO" || upper == u"UPDATE") {
                        s.expectTable = true;
                        s.intoTable = upper == u"INTO";
                    } else if (upper == u"BY" && !out.isEmpty() &&
                               (out.last() == u"ORDER" || out.last() == u"GROUP")) {
                        s.inOrderOrGroup = true;
                    }
                    // Keywords always go out upper-cased.
                    out.append(upper);
                    break;
                }
                // ASCENDING and DESCENDING become SQL's short forms.
                if (upper == u"ASCENDING") {
                    out.append(QStringLiteral("ASC"));
                    break;
                }
                if (upper == u"DESCENDING") {
                    out.append(QStringLiteral("DESC"));
                    break;
                }
                // A bare column named in ORDER BY / GROUP BY that the select list
                // wrote as alias.column.
                if (s.inOrderOrGroup && !s.compound && !(out.size() && out.last() == u".") &&
                    !peekSymbol(".")) {
                    const QString qualified = s.qualifiedItems.value(upper);
                    if (!qualified.isEmpty()) {
                        const qsizetype dot = qualified.indexOf(u'.');
                        out << qualified.left(dot) << QStringLiteral(".") << qualified.mid(dot + 1);
                        break;
                    }
                }
                // Any other word is a name, quoted by identifier when SQLite would misread it.
                out.append(identifier(t.text));
                break;
            }
            case Kind::Quoted:
            case Kind::String: {
                ++pos_;
                s.afterTable = false;
                // A blank value written into a row is stored as NULL.
                if (t.text.isEmpty() && s.inValues && !out.isEmpty() &&
                    (out.last() == u"(" || out.last() == u",") && (peekSymbol(",") || peekSymbol(")"))) {
                    out.append(QStringLiteral("NULL"));
                    break;
                }
                // A double-quoted word outside table position is read as a literal, and one used
                // as a column qualifier is refused.
                if (t.kind == Kind::Quoted && peekSymbol("."))
                    fail(QStringLiteral("Nome de arquivo como qualificador de coluna não é suportado: \"%1\"")
                             .arg(t.text));
                out.append(literal(t.text, out, s));
                break;
            }
            case Kind::Number:
                // Numbers go out exactly as written.
                ++pos_;
                s.afterTable = false;
                out.append(t.text);
                break;
            case Kind::Param:
                // The name becomes its ?N placeholder, shared by every use of the same name.
                ++pos_;
                s.afterTable = false;
                out.append(parameter(t.text));
                break;
            case Kind::Symbol: {
                ++pos_;
                s.afterTable = false;
                if (t.text == u"(") {
                    // Where a table is expected, '(' opens a subquery or a parenthesised join. The
                    // inner level starts out expecting a table unless SELECT follows, and the
                    // group then counts as a table that may take an alias.
                    if (s.expectTable) {
                        // A derived table or a parenthesised join.
                        out.append(QStringLiteral("("));
                        State inner;
                        if (!peekWord("SELECT")) {
                            inner.inFrom = true;
                            inner.expectTable = true;
                        }
                        sequence(out, true, {}, inner);
                        expectSymbol(")");
                        out.append(QStringLiteral(")"));
                        s.expectTable = false;
                        s.afterTable = true;
                        lastTable_.clear(); // its alias names no table of a folder
                    } else {
                        // Otherwise a plain group: a VALUES list, a column list, a subquery or an
                        // expression.
                        const bool valueList = !out.isEmpty() && out.last() == u"VALUES";
                        const qsizetype groupStart = out.size();
                        State inner;
                        inner.inValues = valueList;
                        if (valueList) {
                            inner.valueTable = s.intoReference;
                            // INSERT INTO t (a, b) VALUES: the list names the columns.
                            const qsizetype list = out.size() >= 2 && out[out.size() - 2] == u")"
                                                       ? operandStart(out, out.size() - 1)
                                                       : -1;
                            if (list > 0 && out[list] == u"(" && out[list - 1] == s.intoReference)
                                for (qsizetype k = list + 1; k < out.size() - 2; ++k)
                                    if (out[k] != u",")
                                        inner.valueColumns.append(unquoted(out[k]));
                        }
                        out.append(QStringLiteral("("));
                        sequence(out, true, {}, inner);
                        expectSymbol(")");
                        out.append(QStringLiteral(")"));
                        // Cleared after use, so a column list is added at most once.
                        if (valueList && s.insertColumnsAt >= 0) {
                            nameInsertedColumns(out, groupStart, s.insertColumnsAt, s.insertTable);
                            s.insertColumnsAt = -1;
                        }
                        // after "(... JOIN ... ON ...)" inside a FROM list an alias
                        // cannot follow, but a JOIN can: nothing to change.
                    }
                    break;
                }
                if (t.text == u",") {
                    // A comma moves to the next VALUES position, closes a select item, and in a
                    // FROM list expects another table.
                    if (s.inValues)
                        ++s.valueIndex;
                    if (s.inSelectList) {
                        noteSelectItem(s, out);
                        s.itemStart = out.size() + 1;
                    }
                    out.append(QStringLiteral(","));
                    if (s.inFrom)
                        s.expectTable = true;
                    break;
                }
                // A trailing ';' is dropped; anything after it is a second statement and fails.
                if (t.text == u";") {
                    if (peek().kind != Kind::End)
                        fail(QStringLiteral("Mais de uma instrução no mesmo texto SQL"));
                    break;
                }
                // = '' and <> '' are rewritten unless the empty quote is a qualifier followed by a
                // dot. In SET, c = '' assigns NULL; elsewhere blankComparison widens the test.
                if ((t.text == u"=" || t.text == u"<>") &&
                    (peek().kind == Kind::String || peek().kind == Kind::Quoted) && peek().text.isEmpty() &&
                    !peekSymbol(".", 1)) {
                    ++pos_;
                    if (s.inSet && t.text == u"=")
                        out << QStringLiteral("=") << QStringLiteral("NULL"); // assignment of a blank value
                    else
                        blankComparison(out, t.text);
                    break;
                }
                // Every other symbol is copied as read.
                out.append(t.text);
                break;
            }
            // Never reached: End returns at the top of the loop.
            case Kind::End:
                break;
            }
        }
    }

    // The original text, attached to every error.
    QString sql_;
    // References to the caller's callbacks, so the Translator must not outlive them.
    const TableResolver& resolver_;
    const ColumnLister& columns_;
    QList<Token> tokens_;
    qsizetype pos_ = 0;
    // Current nesting level, kept by lexing::Nesting in sequence.
    int depth_ = 0;
    // Upper-cased parameter names; the one at index k is ?k+1.
    QStringList parameters_;
    // Tables of the text in order, by name and alias; the columns asked of them.
    QStringList tables_;
    // Upper-cased table name or alias mapped to its resolved reference.
    QHash<QString, QString> names_;
    // The reference the next alias attaches to; empty after a derived table.
    QString lastTable_;
    QHash<QString, QList<FieldDef>> columnCache_;
    // Indexed by the number that follows DateMark in the output.
    QList<PendingDate> dates_;
};

} // namespace

// Without a column lister, a date literal converts only against parameters and date values, and
// INSERT gets no column list added.
TranslatedSql translateSql(const QString& systemSql, const TableResolver& resolver) {
    return translateSql(systemSql, resolver, ColumnLister());
}

TranslatedSql translateSql(const QString& systemSql, const TableResolver& resolver,
                           const ColumnLister& columns) {
    // Text that is empty or only white space is refused before tokenizing.
    if (systemSql.trimmed().isEmpty())
        throw Error(QStringLiteral("Instrução SQL vazia"), {}, systemSql);
    Translator translator(systemSql, resolver, columns);
    return translator.run();
}

} // namespace db
