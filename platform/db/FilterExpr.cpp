/*
 * Compiles a filter typed by the user into a SQLite WHERE clause with positional bindings.
 * tokenize splits the text into words, bracketed field names, quoted strings, numbers and symbols.
 * Compiler parses these by recursive descent (OR over AND over NOT over comparison over primary)
 * into a Node tree, resolving field names through the caller's ColumnLookup. condition then walks
 * the tree and emits SQL, converting each literal to the stored form of the column it is compared
 * with and appending it to bindings_ in placeholder order. Each syntax or value error throws
 * db::Error.
 */
#include "platform/db/FilterExpr.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Lexing.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QTime>

#include <memory>
#include <vector>

namespace db {

namespace {

enum class Kind { Word, Field, String, Number, Symbol, End };

struct Token {
    Kind kind = Kind::End;
    QString text;
    // Offset in the filter text; messages show it plus one, as a 1-based position.
    int pos = 0;
};

// The whole filter text goes on a second line of the message.
[[noreturn]] void fail(const QString& message, const QString& filter) {
    throw Error(QStringLiteral("Filtro inválido: %1\n%2").arg(message, filter));
}

QList<Token> tokenize(const QString& text) {
    const int n = int(text.size());
    // Each branch leaves i just past the token it read; strings may use single or double quotes.
    return lexing::tokenize<Token>(text, [&](int& i, Token& t) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            t.kind = Kind::String;
            if (!lexing::readQuoted(text, i, t.text))
                fail(QStringLiteral("texto entre aspas não terminado"), text);
        } else if (c == u'[') {
            // Brackets let a field name hold spaces or keywords; the name is trimmed, so [ Valor ]
            // looks up Valor.
            const int close = int(text.indexOf(u']', i + 1));
            if (close < 0)
                fail(QStringLiteral("nome de campo entre colchetes não terminado"), text);
            t.kind = Kind::Field;
            t.text = text.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
            t.kind = Kind::Number;
            t.text = lexing::readWhile(text, i, [](QChar d) { return d.isDigit() || d == u'.'; });
        } else if (c.isLetter() || c == u'_') {
            t.kind = Kind::Word;
            t.text = lexing::readWhile(text, i, [](QChar d) { return d.isLetterOrNumber() || d == u'_'; });
        } else {
            t.kind = Kind::Symbol;
            t.text = lexing::readSymbol(text, i, u"()=<>-");
            // An empty symbol means the character fits none of ()=<>-, and compilation stops.
            if (t.text.isEmpty())
                fail(QStringLiteral("caractere inesperado '%1'").arg(c), text);
        }
        return true;
    });
}

// One node type for the whole tree; type decides which fields apply. Compare uses left, right and
// op; Not and IsNull use left only.
struct Node {
    enum Type { Field, Literal, Null, And, Or, Not, Compare, IsNull } type = Literal;
    FilterColumn column;         // Field
    QString value;               // Literal
    bool quoted = false;         // Literal written in quotes
    std::optional<bool> logical; // bare TRUE / FALSE
    QString op;                  // Compare
    bool negated = false;        // IsNull: IS NOT NULL
    std::unique_ptr<Node> left, right;
    // And, Or: the terms of one chain ("a = 1 OR a = 2 OR ..."), in the
    // text's order. A chain of thousands of terms (a client search) stays
    // one flat node: nesting a node per term would make the tree as deep as
    // the chain is long.
    std::vector<std::unique_ptr<Node>> terms;
};

using NodePtr = std::unique_ptr<Node>;

// Text and Memo columns treat '' and NULL alike in the generated SQL.
bool isTextType(FieldType type) {
    return type == FieldType::Text || type == FieldType::Memo;
}

// Mirrors an operator when the literal comes first: 5 < [Valor] is compiled as Valor > 5. = and <>
// come back unchanged.
QString flipped(const QString& op) {
    if (op == u"<")
        return QStringLiteral(">");
    if (op == u">")
        return QStringLiteral("<");
    if (op == u"<=")
        return QStringLiteral(">=");
    if (op == u">=")
        return QStringLiteral("<=");
    return op;
}

// Holds the tokens, the read position, the nesting depth and the bindings collected while emitting
// SQL. bindings_ only grows, so one Compiler compiles one filter.
class Compiler {
public:
    Compiler(const QString& text, const ColumnLookup& columns)
        : text_(text), columns_(columns), tokens_(tokenize(text)) {}

    // A filter with no tokens compiles to 1, matching every row with no bindings. Parsing must use
    // up every token, and a stray ')' gets its own message. SQL is only emitted after the whole
    // tree is built.
    CompiledFilter run() {
        CompiledFilter result;
        if (peek().kind == Kind::End) {
            result.whereSql = QStringLiteral("1");
            return result;
        }
        NodePtr root = orExpression();
        if (peek().kind != Kind::End) {
            if (peek().kind == Kind::Symbol && peek().text == u")")
                fail(QStringLiteral("parêntese fechado sem abertura"));
            fail(QStringLiteral("operador esperado na posição %1").arg(peek().pos + 1));
        }
        result.whereSql = condition(*root);
        result.bindings = bindings_;
        return result;
    }

private:
    [[noreturn]] void fail(const QString& message) const { db::fail(message, text_); }

    // Clamped to the last token, so peeking past the end never reads out of range.
    const Token& peek() const { return tokens_[qMin(pos_, tokens_.size() - 1)]; }
    // Keywords match in any case: or, Or and OR are the same.
    bool peekWord(const char* word) const {
        return peek().kind == Kind::Word &&
               peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool peekSymbol(const char* symbol) const {
        return peek().kind == Kind::Symbol && peek().text == QLatin1String(symbol);
    }

    NodePtr binary(Node::Type type, NodePtr left, NodePtr right) {
        auto node = std::make_unique<Node>();
        node->type = type;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // One more level of parentheses or NOT; refused past the limit.
    lexing::Nesting nested() {
        // Each NOT and each '(' holds one level while its inner part is parsed, so deep nesting
        // fails with a message instead of deep recursion.
        return lexing::Nesting(depth_, [this] {
            fail(QStringLiteral("expressão aninhada demais (mais de %1 níveis de parênteses ou NOT)")
                     .arg(lexing::MaxNesting));
        });
    }

    // term (word term)*, as one node when there are several terms.
    template <typename Term> NodePtr chain(Node::Type type, const char* word, Term term) {
        NodePtr first = term();
        if (!peekWord(word))
            return first;
        auto node = std::make_unique<Node>();
        node->type = type;
        node->terms.push_back(std::move(first));
        while (peekWord(word)) {
            ++pos_;
            node->terms.push_back(term());
        }
        return node;
    }

    NodePtr orExpression() {
        // AND binds tighter than OR: a OR b AND c parses as a OR (b AND c).
        return chain(Node::Or, "OR", [this] { return andExpression(); });
    }

    NodePtr andExpression() {
        return chain(Node::And, "AND", [this] { return notExpression(); });
    }

    NodePtr notExpression() {
        // NOT comes before the comparison, so NOT a = 1 means NOT (a = 1).
        if (peekWord("NOT")) {
            ++pos_;
            const lexing::Nesting level = nested();
            return binary(Node::Not, notExpression(), nullptr);
        }
        return comparison();
    }

    // At most one comparison per operand pair: in a = b = c the second = is left unconsumed and
    // run reports it. After IS, only NULL or NOT NULL is accepted.
    NodePtr comparison() {
        NodePtr left = primary();
        if (peekWord("IS")) {
            ++pos_;
            auto node = std::make_unique<Node>();
            node->type = Node::IsNull;
            if (peekWord("NOT")) {
                ++pos_;
                node->negated = true;
            }
            if (!peekWord("NULL"))
                fail(QStringLiteral("NULL esperado na posição %1").arg(peek().pos + 1));
            ++pos_;
            node->left = std::move(left);
            return node;
        }
        static const QStringList operators = {QStringLiteral("="),  QStringLiteral("<>"),
                                              QStringLiteral("<"),  QStringLiteral(">"),
                                              QStringLiteral("<="), QStringLiteral(">=")};
        if (peek().kind == Kind::Symbol && operators.contains(peek().text)) {
            const QString op = peek().text;
            ++pos_;
            NodePtr node = binary(Node::Compare, std::move(left), primary());
            node->op = op;
            return node;
        }
        return left;
    }

    // Reads one operand. A minus is accepted only right before a number. NULL is always the null
    // word. TRUE and FALSE become logical literals only when no column has that name. AND, OR, NOT
    // and IS are refused as bare words but work as field names in brackets.
    NodePtr primary() {
        const Token t = peek();
        switch (t.kind) {
        case Kind::End:
            fail(QStringLiteral("expressão incompleta"));
        case Kind::Symbol:
            if (t.text == u"(") {
                ++pos_;
                const lexing::Nesting level = nested();
                NodePtr inner = orExpression();
                if (!peekSymbol(")"))
                    fail(QStringLiteral("parêntese não fechado"));
                ++pos_;
                return inner;
            }
            if (t.text == u"-") {
                ++pos_;
                if (peek().kind != Kind::Number)
                    fail(QStringLiteral("número esperado na posição %1").arg(peek().pos + 1));
                auto node = std::make_unique<Node>();
                node->type = Node::Literal;
                // The sign joins the number's text: - 5 becomes the unquoted literal -5.
                node->value = u'-' + peek().text;
                ++pos_;
                return node;
            }
            fail(QStringLiteral("valor ou campo esperado na posição %1").arg(t.pos + 1));
        case Kind::String:
        case Kind::Number: {
            ++pos_;
            auto node = std::make_unique<Node>();
            node->type = Node::Literal;
            node->value = t.text;
            node->quoted = t.kind == Kind::String;
            return node;
        }
        case Kind::Word:
        case Kind::Field: {
            ++pos_;
            auto node = std::make_unique<Node>();
            if (t.kind == Kind::Word) {
                const QString upper = t.text.toUpper();
                if (upper == u"NULL") {
                    node->type = Node::Null;
                    return node;
                }
                if (upper == u"AND" || upper == u"OR" || upper == u"NOT" || upper == u"IS")
                    fail(QStringLiteral("valor ou campo esperado na posição %1").arg(t.pos + 1));
            }
            const std::optional<FilterColumn> column = columns_(t.text);
            if (!column) {
                const QString upper = t.text.toUpper();
                if (t.kind == Kind::Word && (upper == u"TRUE" || upper == u"FALSE")) {
                    node->type = Node::Literal;
                    node->value = upper;
                    node->logical = upper == u"TRUE";
                    return node;
                }
                // An unknown field name stops compilation with a message naming it.
                throw Error(QStringLiteral("Campo não encontrado no filtro: %1").arg(t.text));
            }
            node->type = Node::Field;
            node->column = *column;
            return node;
        }
        }
        fail(QStringLiteral("expressão inválida"));
    }

    // Each value becomes a ? placeholder, so bindings_ must be appended in the order the
    // placeholders appear in the final SQL.
    QString bind(const QVariant& value) {
        bindings_.append(value);
        return QStringLiteral("?");
    }

    // Accepts English and Portuguese yes/no words and 1/0, in any case: 'sim' gives true with ok
    // set, while 'x' leaves ok false.
    static bool isLogicalTrue(const QString& text, bool* ok) {
        const QString upper = text.trimmed().toUpper();
        static const QStringList yes = {QStringLiteral("T"),   QStringLiteral("TRUE"), QStringLiteral("S"),
                                        QStringLiteral("SIM"), QStringLiteral("Y"),    QStringLiteral("YES"),
                                        QStringLiteral("1")};
        static const QStringList no = {QStringLiteral("F"),   QStringLiteral("FALSE"), QStringLiteral("N"),
                                       QStringLiteral("NAO"), QStringLiteral("NÃO"),   QStringLiteral("NO"),
                                       QStringLiteral("0")};
        *ok = yes.contains(upper) || no.contains(upper);
        return yes.contains(upper);
    }

    // Amounts are typed with the Brazilian decimal comma ("1.234,56").
    static std::optional<double> numberOf(const QString& text) {
        QString s = text.trimmed();
        if (s.contains(u',')) {
            s.remove(u'.');
            s.replace(u',', u'.');
        }
        bool ok = false;
        const double value = s.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return value;
    }

    // Accepts day/month/year or ISO year-month-day; QDate refuses impossible days such as 31/02,
    // which then count as no date.
    static std::optional<QDate> dateOf(const QString& text) {
        const QString s = text.trimmed();
        static const QRegularExpression dayMonthYear(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
        static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
        QDate date;
        if (const auto m = dayMonthYear.match(s); m.hasMatch())
            date = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        else if (const auto m2 = iso.match(s); m2.hasMatch())
            date = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
        if (!date.isValid())
            return std::nullopt;
        return date;
    }

    // The hour may have one or two digits and the seconds are optional.
    static std::optional<QTime> timeOf(const QString& text) {
        const QString s = text.trimmed();
        for (const char* format : {"H:mm:ss", "H:mm"}) {
            const QTime time = QTime::fromString(s, QLatin1String(format));
            if (time.isValid())
                return time;
        }
        return std::nullopt;
    }

    // The value of a literal as the column stores it.
    QVariant valueFor(const FilterColumn& column, const Node& literal) const {
        const QString& text = literal.value;
        auto invalid = [&]() -> QVariant {
            throw Error(
                QStringLiteral("Valor inválido para o campo %1 no filtro: %2").arg(column.name, text));
        };
        switch (column.type) {
        case FieldType::Text:
        case FieldType::Memo:
            if (literal.logical)
                return QString(*literal.logical ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            return text;
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc: {
            if (literal.logical)
                return invalid();
            bool ok = false;
            // Whole numbers bind as integers; 2.5 (or '2,5') on an integer column falls back to a
            // double instead of failing.
            const qlonglong whole = text.trimmed().toLongLong(&ok);
            if (ok)
                return whole;
            if (const auto number = numberOf(text))
                return *number;
            return invalid();
        }
        case FieldType::Float:
        case FieldType::Money: {
            if (literal.logical)
                return invalid();
            if (const auto number = numberOf(text))
                return *number;
            return invalid();
        }
        case FieldType::Date: {
            if (const auto date = dateOf(text))
                return date->toString(QStringLiteral("yyyy-MM-dd"));
            return invalid();
        }
        case FieldType::Time: {
            if (const auto time = timeOf(text))
                return time->toString(QStringLiteral("HH:mm:ss"));
            return invalid();
        }
        case FieldType::DateTime: {
            const QString s = text.trimmed();
            const qsizetype space = s.indexOf(u' ');
            const auto date = dateOf(space < 0 ? s : s.left(space));
            // Without a space the literal is a date alone, and its time is taken as 00:00:00.
            const auto time = space < 0 ? std::optional<QTime>(QTime(0, 0)) : timeOf(s.mid(space + 1));
            if (!date || !time)
                return invalid();
            return date->toString(QStringLiteral("yyyy-MM-dd")) + u'T' +
                   time->toString(QStringLiteral("HH:mm:ss"));
        }
        case FieldType::Logical: {
            if (literal.logical)
                return *literal.logical ? 1 : 0;
            bool ok = false;
            const bool value = isLogicalTrue(text, &ok);
            if (!ok)
                return invalid();
            return value ? 1 : 0;
        }
        case FieldType::Blob:
            throw Error(QStringLiteral("O campo %1 não pode ser usado no filtro").arg(column.name));
        }
        return invalid();
    }

    // Builds the SQL for one column compared with one literal, binding the literal. A quoted empty
    // string means blank: with = or <> it becomes a null test, which on text columns also matches
    // ''. Ordering against blank is allowed only on text columns. A quoted text ending in * turns
    // = or <> on a text column into a prefix test.
    QString fieldVersusLiteral(const FilterColumn& column, QString op, const Node& literal) {
        const QString name = quoteName(column.name);
        const bool blank = literal.quoted && literal.value.isEmpty();
        if (blank) {
            // Blank and NULL are the same value in these tables.
            const bool text = isTextType(column.type);
            if (op == u"=")
                return text ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(name)
                            : name + QStringLiteral(" IS NULL");
            if (op == u"<>")
                return text ? QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(name)
                            : name + QStringLiteral(" IS NOT NULL");
            if (!text)
                throw Error(
                    QStringLiteral("Comparação com valor em branco inválida para o campo %1 no filtro")
                        .arg(column.name));
            return QStringLiteral("%1 %2 %3").arg(name, op, bind(QString()));
        }
        // 'ABC*' asks for the values that begin with ABC.
        if (isTextType(column.type) && literal.quoted && literal.value.endsWith(u'*') &&
            (op == u"=" || op == u"<>")) {
            // 'AB*' binds 2, then 'AB', giving substr(name, 1, ?) = ?; the length is bound first
            // because its placeholder comes first.
            const QString prefix = literal.value.left(literal.value.size() - 1);
            const QString length = bind(qlonglong(prefix.size()));
            return QStringLiteral("substr(%1, 1, %2) %3 %4").arg(name, length, op, bind(prefix));
        }
        return QStringLiteral("%1 %2 %3").arg(name, op, bind(valueFor(column, literal)));
    }

    // Emits the SQL for one node, recursing into its operands. Bindings are appended as each
    // placeholder is written, so operands must be emitted left to right.
    QString condition(const Node& node) {
        switch (node.type) {
        case Node::And:
        case Node::Or: {
            // A chain of one operator ("a = 1 OR a = 2 OR ...", hundreds of
            // terms in a client search) becomes one flat list, parenthesised
            // chains of the same operator included: nesting a pair of
            // parentheses per term overflows SQLite's parser.
            QList<const Node*> operands;
            // Same-type children are flattened, so (a OR b) OR c gives three operands; a child of
            // another type stays one operand with its own parentheses.
            const auto collect = [&](const auto& self, const Node& chain) -> void {
                for (const NodePtr& term : chain.terms) {
                    if (term->type == node.type)
                        self(self, *term);
                    else
                        operands.append(term.get());
                }
            };
            collect(collect, node);
            if (node.type == Node::Or) {
                // Equalities of one column with plain values, OR-ed, read as
                // one IN list: SQLite's expression depth is limited too.
                const auto plainEquality = [](const Node* n) {
                    return n->type == Node::Compare && n->op == u"=" && n->left &&
                           n->left->type == Node::Field && n->right && n->right->type == Node::Literal &&
                           !(n->right->quoted && (n->right->value.isEmpty() || n->right->value.endsWith(u'*')));
                };
                // Needs at least three plain equalities on one column: a = 1 OR a = 2 OR a = 3
                // becomes a IN (?, ?, ?) with bindings 1, 2, 3. Two terms, a literal on the left,
                // a blank or prefix literal, NULL, or mixed columns keep the OR list.
                bool sameColumn = operands.size() > 2;
                for (const Node* operand : operands)
                    sameColumn = sameColumn && plainEquality(operand) &&
                                 operand->left->column.name == operands.first()->left->column.name;
                if (sameColumn) {
                    const FilterColumn& column = operands.first()->left->column;
                    QStringList values;
                    for (const Node* operand : operands)
                        values << bind(valueFor(column, *operand->right));
                    return QStringLiteral("%1 IN (%2)").arg(quoteName(column.name), values.join(u", "));
                }
            }
            QStringList parts;
            // Bindings follow the text's order: left side first.
            for (const Node* operand : operands)
                parts << condition(*operand);
            const QString op = node.type == Node::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
            return QLatin1Char('(') + parts.join(op) + QLatin1Char(')');
        }
        case Node::Not: {
            // NOT NOT x is x: SQLite's parser takes few nested parentheses.
            const Node* inner = node.left.get();
            // Counts the NOTs: three give one NOT (...), two give the inner condition bare.
            bool negated = true;
            while (inner->type == Node::Not) {
                inner = inner->left.get();
                negated = !negated;
            }
            return negated ? QStringLiteral("NOT (%1)").arg(condition(*inner)) : condition(*inner);
        }
        case Node::IsNull: {
            // IS NULL on a literal or a condition is refused; on text columns a blank value also
            // counts as null.
            if (node.left->type != Node::Field)
                fail(QStringLiteral("IS NULL exige um campo"));
            const QString name = quoteName(node.left->column.name);
            if (isTextType(node.left->column.type))
                return node.negated ? QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(name)
                                    : QStringLiteral("(%1 IS NULL OR %1 = '')").arg(name);
            return name + (node.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        }
        case Node::Field:
            // A bare logical field is a condition by itself, read as that field = 1; any other
            // bare field is refused.
            if (node.column.type == FieldType::Logical)
                return quoteName(node.column.name) + QStringLiteral(" = 1");
            fail(QStringLiteral("comparação esperada após o campo %1").arg(node.column.name));
        case Node::Literal:
        case Node::Null:
            fail(QStringLiteral("comparação esperada"));
        case Node::Compare:
            break;
        }
        const Node& left = *node.left;
        const Node& right = *node.right;
        // Comparing two conditions, such as (a = 1) = (b = 2), is refused.
        const bool leftIsCondition = left.type == Node::And || left.type == Node::Or ||
                                     left.type == Node::Not || left.type == Node::Compare ||
                                     left.type == Node::IsNull;
        const bool rightIsCondition = right.type == Node::And || right.type == Node::Or ||
                                      right.type == Node::Not || right.type == Node::Compare ||
                                      right.type == Node::IsNull;
        if (leftIsCondition || rightIsCondition)
            fail(QStringLiteral("comparação entre condições"));
        if (left.type == Node::Field && right.type == Node::Field)
            return QStringLiteral("%1 %2 %3")
                .arg(quoteName(left.column.name), node.op, quoteName(right.column.name));
        // = NULL and <> NULL go through the IsNull branch, so text columns keep treating blank as
        // null; NULL compared with a literal, or with any other operator, is refused.
        if (left.type == Node::Null || right.type == Node::Null) {
            const Node& other = left.type == Node::Null ? right : left;
            if (other.type != Node::Field)
                fail(QStringLiteral("comparação com NULL exige um campo"));
            if (node.op != u"=" && node.op != u"<>")
                fail(QStringLiteral("NULL só pode ser comparado com = ou <>"));
            Node isNull;
            isNull.type = Node::IsNull;
            isNull.negated = node.op == u"<>";
            isNull.left = std::make_unique<Node>();
            isNull.left->type = Node::Field;
            isNull.left->column = other.column;
            return condition(isNull);
        }
        if (left.type == Node::Field && right.type == Node::Literal)
            return fieldVersusLiteral(left.column, node.op, right);
        // A literal on the left is moved to the right with the operator mirrored; two literals are
        // refused.
        if (left.type == Node::Literal && right.type == Node::Field)
            return fieldVersusLiteral(right.column, flipped(node.op), left);
        fail(QStringLiteral("comparação sem campo"));
    }

    QString text_;
    // Held by reference, so the lookup must outlive the Compiler; compileFilter uses it only
    // during its own call.
    const ColumnLookup& columns_;
    QList<Token> tokens_;
    qsizetype pos_ = 0;
    int depth_ = 0;
    QVariantList bindings_;
};

} // namespace

// One Compiler per call; whereSql holds one ? for each entry of bindings, in order.
CompiledFilter compileFilter(const QString& filterText, const ColumnLookup& columns) {
    Compiler compiler(filterText, columns);
    return compiler.run();
}

} // namespace db
