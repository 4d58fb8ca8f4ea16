#pragma once

// Pieces shared by the readers of SQL statements and of filter expressions.
// Each reader keeps its own token kinds and its own rules; what they read the
// same way (the token loop, quoted text, runs of characters, operators) is here.

#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>

namespace db::lexing {

// Splits `text` into tokens: blanks between tokens are skipped and each token
// starts at a non-blank character. `read(i, token)` reads one token whose
// `pos` is already i, moves i past it and returns true; or returns false when
// it only moved past something that is no token (a comment, say). The list
// ends with a default token (its kind the "end" one) placed at the text's end.
template <typename Token, typename Read> QList<Token> tokenize(const QString& text, Read read) {
    QList<Token> tokens;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (read(i, t))
            tokens.append(t);
    }
    Token end;
    end.pos = n;
    tokens.append(end);
    return tokens;
}

// Reads the quoted text that opens with the quote at text[i] and closes with
// the same quote; a doubled quote inside stands for one. Puts the content in
// `out` and moves i past the closing quote; false when the text ends first.
bool readQuoted(const QString& text, int& i, QString& out);

// Reads from i while `accept` holds for the character; returns what was read.
template <typename Accept> QString readWhile(const QString& text, int& i, Accept accept) {
    const int start = i;
    while (i < text.size() && accept(text[i]))
        ++i;
    return text.mid(start, i - start);
}

// Reads an operator or punctuation mark at i: a two-character comparison
// ("<>", "<=", ">=", and "!=" read as "<>"), one of `otherPairs`, or one of
// the characters of `singles`. Empty, with i unchanged, when none fits.
QString readSymbol(const QString& text, int& i, QStringView singles,
                   std::initializer_list<QStringView> otherPairs = {});

// How deep a reader may recurse (parentheses, function calls, NOT): far
// beyond any text the program writes, far below what overflows the stack.
inline constexpr int MaxNesting = 100;

// Marks one level of a reader's recursion while it lives. A level past
// MaxNesting calls `refuse`, which throws the reader's own error.
class Nesting {
public:
    template <typename Refuse> Nesting(int& depth, Refuse refuse) : depth_(depth) {
        if (depth_ >= MaxNesting)
            refuse();
        ++depth_;
    }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& depth_;
};

} // namespace db::lexing
