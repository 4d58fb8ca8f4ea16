#pragma once

#include <QChar>
#include <QString>
#include <QVector>

namespace ui {

// The desktop edit-mask syntax, as the windows write it:
//   "!99/99/9999;1;_"   "999999999-99"   "!9.99.999;1;0"   "!\(99\)9999-9999;1;_"
// Mask characters: L letter, l optional letter, A letter or digit, a optional
// letter or digit, C any character, c optional any character, 0 digit,
// 9 optional digit, # optional digit or sign; > upper case from here,
// < lower case, <> no conversion; \ takes the next character as a literal;
// ! makes optional characters leading blanks instead of trailing ones when a
// short field is assigned. Every other character is a literal.
// Fields after ";": 1 (the default) keeps the literals in the text, 0 leaves
// them out; the third field is the character shown for a blank ("_").
//
// The edit text holds one character per position, literals included, blanks
// as spaces: the empty date is "  /  /    ", the empty batch "   /    ".
// Qt's inputMask reads 9, 0 and ! differently, so it is never used for these.
// The date fields' mask: day, month and year, "/" kept, "_" for a blank.
inline constexpr char DateMask[] = "!99/99/9999;1;_";

class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const QString& mask);

    const QString& mask() const { return mask_; }
    bool isEmpty() const { return positions_.isEmpty(); }
    int length() const { return positions_.size(); }
    bool savesLiterals() const { return saveLiterals_; }
    QChar blankChar() const { return blank_; }
    bool leadingBlanks() const { return leadingBlanks_; }
    // A date as the windows type it: two, two and four digits between two
    // "/" ("!99/99/9999;1;_", the date mask of every date field).
    bool isDate() const;

    bool isLiteral(int p) const { return positions_[p].kind == Kind::Literal; }
    bool isRequired(int p) const { return positions_[p].required; }
    QChar literal(int p) const { return positions_[p].literal; }
    // The character as it is stored at position p (case converted), or a
    // null QChar when the position does not take it.
    QChar accept(int p, QChar c) const;

    // The edit text of an empty field.
    QString blankText() const;
    // Edit text from a text as the field's Text holds it (with the literals
    // when the mask keeps them, without them otherwise).
    QString fromText(const QString& text) const;
    // Edit text from a text that holds the literals whatever the mask keeps.
    QString fromEditText(const QString& text) const;
    // The field's Text for an edit text.
    QString toText(const QString& editText) const;
    // What is shown: blanks replaced by the blank character.
    QString toDisplay(const QString& editText) const;
    // No position holds a character.
    bool isBlank(const QString& editText) const;
    // Every required position holds a character.
    bool isComplete(const QString& editText) const;

    // First position at or after p that takes a character, or -1.
    int nextEditable(int p) const;
    // Last position before p that takes a character, or -1.
    int previousEditable(int p) const;

    // The routine of the same name of the desktop library: the value (without
    // literals for a ";0" mask) placed into the mask, literals included:
    // formatMaskText("!9999/99/99;0", "20240315") == "2024/03/15".
    static QString formatMaskText(const QString& mask, const QString& value);

private:
    enum class Kind { Literal, Letter, AlphaNum, Any, Digit, DigitOrSign };
    enum class Case { None, Upper, Lower };
    struct Position {
        Kind kind = Kind::Literal;
        bool required = false;
        QChar literal;
        Case charCase = Case::None;
    };
    QString fillSections(const QString& text) const;
    QString fillSequential(const QString& text) const;

    QString mask_;
    QVector<Position> positions_;
    bool saveLiterals_ = true;
    bool leadingBlanks_ = false;
    QChar blank_ = QLatin1Char('_');
};

} // namespace ui
