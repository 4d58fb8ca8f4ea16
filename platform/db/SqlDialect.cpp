#include "platform/db/SqlDialect.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Lexing.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

namespace db {

namespace {

enum class Kind {
    Word,   // identifier or keyword
    Quoted, // "..." : a file name in table position, a string literal elsewhere
    String, // '...'
    Number,
    Param,  // :name
    Symbol, // operators and punctuation
    End,
};

struct Token {
    Kind kind = Kind::End;
    QString text; // unquoted content for Quoted/String, the name for Param
    int pos = 0;
};

[[noreturn]] void fail(const QString& message, const QString& sql) {
    throw Error(message, {}, sql);
}

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

QList<Token> tokenize(const QString& sql) {
    const int n = int(sql.size());
    const auto isDigit = [](QChar d) { return d.isDigit(); };
    return lexing::tokenize<Token>(sql, [&](int& i, Token& t) {
        const QChar c = sql[i];
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int close = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            if (close < 0)
                fail(QStringLiteral("Comentário não terminado na instrução SQL"), sql);
            i = close + 2;
            return false;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            lexing::readWhile(sql, i, [](QChar d) { return d != u'\n'; });
            return false;
        }
        if (c == u'\'' || c == u'"') {
            t.kind = c == u'\'' ? Kind::String : Kind::Quoted;
            if (!lexing::readQuoted(sql, i, t.text))
                fail(QStringLiteral("Texto entre aspas não terminado na instrução SQL"), sql);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            t.kind = Kind::Number;
            int j = i;
            lexing::readWhile(sql, j, isDigit);
            if (j < n && sql[j] == u'.') {
                ++j;
                lexing::readWhile(sql, j, isDigit);
            }
            if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
                int k = j + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-'))
                    ++k;
                if (k < n && sql[k].isDigit()) {
                    lexing::readWhile(sql, k, isDigit);
                    j = k;
                }
            }
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && isWordStart(sql[i + 1])) {
            t.kind = Kind::Param;
            ++i;
            t.text = lexing::readWhile(sql, i, isWordChar);
        } else if (isWordStart(c)) {
            t.kind = Kind::Word;
            t.text = lexing::readWhile(sql, i, isWordChar);
        } else {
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
    static const QSet<QString> set = {
        QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("ORDER"),  QStringLiteral("HAVING"),
        QStringLiteral("UNION"), QStringLiteral("SET"),   QStringLiteral("VALUES"), QStringLiteral("SELECT"),
    };
    return set;
}

bool isSqliteKeyword(const QString& word) {
    const QByteArray bytes = word.toUtf8();
    return sqlite3_keyword_check(bytes.constData(), int(bytes.size())) != 0;
}

// An identifier of the text, kept as written unless SQLite would read it as a keyword.
QString identifier(const QString& word) {
    return isSqliteKeyword(word) ? quoteName(word) : word;
}

QString stringLiteral(const QString& value) {
    QString escaped = value;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

// 'MM/DD/YYYY' is how the texts write dates; the tables hold ISO dates.
QString isoDateOf(const QString& literal) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const auto match = pattern.match(literal);
    if (!match.hasMatch())
        return {};
    const int month = match.captured(1).toInt();
    const int day = match.captured(2).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    return match.captured(3) + u'-' + match.captured(1) + u'-' + match.captured(2);
}

bool opensGroup(const QString& fragment) {
    return fragment.endsWith(u'(');
}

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

class Translator {
public:
    Translator(const QString& sql, const TableResolver& resolver, const ColumnLister& columns)
        : sql_(sql), resolver_(resolver), columns_(columns), tokens_(tokenize(sql)) {}

    TranslatedSql run() {
        QStringList out;
        sequence(out, false, {});
        if (peek().kind != Kind::End)
            fail(QStringLiteral("Parêntese fechado sem abertura na instrução SQL"));
        TranslatedSql result;
        result.sql = joinFragments(out);
        result.parameterNames = parameters_;
        return result;
    }

private:
    struct State {
        bool inFrom = false;
        bool expectTable = false;
        bool afterTable = false;
        bool inSelectList = false;
        bool compound = false;
        bool inOrderOrGroup = false;
        bool inSet = false;     // UPDATE ... SET assignments
        bool inValues = false;  // the value list of INSERT ... VALUES
        bool intoTable = false; // the table expected is the one INSERT INTO writes
        // INSERT INTO t VALUES (...) without a column list: where the list goes.
        qsizetype insertColumnsAt = -1;
        QString insertTable;
        qsizetype itemStart = 0;
        // Output name -> qualified column, for select items written as alias.column.
        QHash<QString, QString> qualifiedItems;
    };

    [[noreturn]] void fail(const QString& message) const { db::fail(message, sql_); }

    const Token& peek(int ahead = 0) const {
        const qsizetype k = qMin(pos_ + ahead, tokens_.size() - 1);
        return tokens_[k];
    }
    const Token& next() { return tokens_[qMin(pos_++, tokens_.size() - 1)]; }

    bool peekWord(const char* word, int ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool peekSymbol(const char* symbol, int ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == Kind::Symbol && t.text == QLatin1String(symbol);
    }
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

    QString parameter(const QString& name) {
        const QString upper = name.toUpper();
        qsizetype index = parameters_.indexOf(upper);
        if (index < 0) {
            parameters_.append(upper);
            index = parameters_.size() - 1;
        }
        return u'?' + QString::number(index + 1);
    }

    QString resolve(const QString& folder, const QString& table) {
        try {
            return resolver_(folder, table);
        } catch (const Error& e) {
            throw Error(e.message(), e.queryName(), sql_);
        }
    }

    static QString withoutDbExtension(const QString& file) {
        if (file.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
            return file.left(file.size() - 3);
        return file;
    }

    // A table in FROM/JOIN/INTO/UPDATE position: a quoted file path or a bare
    // name, with or without the .db extension.
    void tableReference(QStringList& out) {
        const Token& t = next();
        if (t.kind == Kind::Quoted) {
            QString path = t.text.trimmed();
            const qsizetype cut = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
            const QString folder = cut >= 0 ? path.left(cut) : QString();
            const QString file = cut >= 0 ? path.mid(cut + 1) : path;
            if (file.isEmpty())
                fail(QStringLiteral("Nome de tabela vazio na instrução SQL: \"%1\"").arg(t.text));
            out.append(resolve(folder, withoutDbExtension(file)));
            return;
        }
        if (t.kind == Kind::Word) {
            QString name = t.text;
            if (peekSymbol(".") && peek(1).kind == Kind::Word &&
                peek(1).text.compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
                pos_ += 2;
            out.append(resolve(QString(), name));
            return;
        }
        fail(QStringLiteral("Tabela esperada na posição %1 da instrução SQL").arg(t.pos + 1));
    }

    // The start, in out, of the operand that ends the output so far.
    static qsizetype operandStart(const QStringList& out) {
        qsizetype j = out.size() - 1;
        if (j < 0)
            return -1;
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
        while (j >= 2 && out[j - 1] == u".")
            j -= 2;
        return j;
    }

    // col = '' and col <> '': blank text is stored as NULL, so both spellings
    // of a blank value are covered.
    void blankComparison(QStringList& out, const QString& op) {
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

    QString literal(const QString& value, const QStringList& out) const {
        const QString iso = isoDateOf(value);
        if (!iso.isEmpty())
            return stringLiteral(iso);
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
        if (!columns_)
            return;
        int depth = 0;
        qsizetype values = 1;
        for (qsizetype k = groupStart; k < out.size(); ++k) {
            if (opensGroup(out[k]))
                ++depth;
            else if (out[k] == u")")
                --depth;
            else if (depth == 1 && out[k] == u",")
                ++values;
        }
        const QStringList names = columns_(table);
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
        for (qsizetype k = list.size() - 1; k >= 0; --k)
            out.insert(at, list[k]);
    }

    // Record select items written as alias.column without an AS name, so
    // that ORDER BY / GROUP BY column can name them as the desktop engine allowed.
    static void noteSelectItem(State& s, const QStringList& out) {
        const QStringList item = out.mid(s.itemStart);
        if (item.size() == 3 && item[1] == u".") {
            const QString key = item[2].toUpper();
            if (!s.qualifiedItems.contains(key))
                s.qualifiedItems.insert(key, item[0] + u'.' + item[2]);
        }
    }

    QStringList subExpression(const QSet<QString>& stopWords) {
        QStringList fragment;
        sequence(fragment, true, stopWords);
        return fragment;
    }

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
        const QString inner = joinFragments(value);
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
            out << QStringLiteral("strftime(") << QStringLiteral("'%Y-%m-%dT%H:%M:%S'") << QStringLiteral(",")
                << inner << QStringLiteral(")");
        } else {
            fail(QStringLiteral("Tipo %1 não suportado em CAST").arg(type.text));
        }
    }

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
        sequence(out, nested, stopWords, State());
    }

    void sequence(QStringList& out, bool nested, const QSet<QString>& stopWords, State state) {
        State& s = state;
        for (;;) {
            const Token& t = peek();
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
            if (t.kind == Kind::Word && stopWords.contains(t.text.toUpper()))
                return;

            if (s.expectTable && t.kind != Kind::Symbol) {
                tableReference(out);
                s.expectTable = false;
                s.afterTable = true;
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
                        break;
                    }
                    if (!tableFollowers().contains(upper)) {
                        out.append(identifier(t.text));
                        break;
                    }
                }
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
                    ++pos_;
                    out.append(t.text + u'(');
                    State inner;
                    sequence(out, true, {}, inner);
                    expectSymbol(")");
                    out.append(QStringLiteral(")"));
                    break;
                }
                if (keywords().contains(upper)) {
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
                    out.append(upper);
                    break;
                }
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
                if (t.kind == Kind::Quoted && peekSymbol("."))
                    fail(QStringLiteral("Nome de arquivo como qualificador de coluna não é suportado: \"%1\"")
                             .arg(t.text));
                out.append(literal(t.text, out));
                break;
            }
            case Kind::Number:
                ++pos_;
                s.afterTable = false;
                out.append(t.text);
                break;
            case Kind::Param:
                ++pos_;
                s.afterTable = false;
                out.append(parameter(t.text));
                break;
            case Kind::Symbol: {
                ++pos_;
                s.afterTable = false;
                if (t.text == u"(") {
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
                    } else {
                        const bool valueList = !out.isEmpty() && out.last() == u"VALUES";
                        const qsizetype groupStart = out.size();
                        out.append(QStringLiteral("("));
                        State inner;
                        inner.inValues = valueList;
                        sequence(out, true, {}, inner);
                        expectSymbol(")");
                        out.append(QStringLiteral(")"));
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
                    if (s.inSelectList) {
                        noteSelectItem(s, out);
                        s.itemStart = out.size() + 1;
                    }
                    out.append(QStringLiteral(","));
                    if (s.inFrom)
                        s.expectTable = true;
                    break;
                }
                if (t.text == u";") {
                    if (peek().kind != Kind::End)
                        fail(QStringLiteral("Mais de uma instrução no mesmo texto SQL"));
                    break;
                }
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
                out.append(t.text);
                break;
            }
            case Kind::End:
                break;
            }
        }
    }

    QString sql_;
    const TableResolver& resolver_;
    const ColumnLister& columns_;
    QList<Token> tokens_;
    qsizetype pos_ = 0;
    QStringList parameters_;
};

} // namespace

TranslatedSql translateSql(const QString& systemSql, const TableResolver& resolver) {
    return translateSql(systemSql, resolver, ColumnLister());
}

TranslatedSql translateSql(const QString& systemSql, const TableResolver& resolver,
                           const ColumnLister& columns) {
    if (systemSql.trimmed().isEmpty())
        throw Error(QStringLiteral("Instrução SQL vazia"), {}, systemSql);
    Translator translator(systemSql, resolver, columns);
    return translator.run();
}

} // namespace db
