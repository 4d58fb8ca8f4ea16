/*
 * Converts values between what callers assign and the storage forms a dataset keeps, and formats
 * them for display. It also gives Field handles typed read and write access to the current record,
 * and finds fields by name fast. Every write goes through one path: Field setters call
 * checkWritable, convert with toStorage (or a typed shortcut with the same result), then store,
 * which marks the field modified and calls fieldChanged. Name lookup keeps an open-addressing
 * table and a cache keyed by the address of Latin-1 names. Both are rebuilt by fieldsReset
 * whenever m_fields changes its storage address or size. FieldIndexes caches indexes against
 * fieldsVersion.
 */
#include "platform/db/Dataset.h"

#include "platform/text/Dates.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace db {

namespace {

// Builds the db::Error that every failed conversion throws, naming the field and the rejected
// value as text.
Error mismatch(const FieldInfo& f, const QVariant& v) {
    return Error(QStringLiteral("Valor inválido para o campo %1: %2").arg(f.name, v.toString()));
}

// Bool counts as numeric, so true converts to 1 and false to 0 wherever this check picks the
// direct conversion.
bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

// Reads a number from a variant of any kind; `blank` tells an empty or all-space text (returned as
// 0) apart from a real zero.
double parseNumber(const FieldInfo& f, const QVariant& v, bool& blank) {
    blank = false;
    if (isNumeric(v))
        return v.toDouble();
    // Only texts reach here; surrounding spaces are ignored, so "  12.5 " reads as 12.5.
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) {
        blank = true;
        return 0;
    }
    bool ok = false;
    double d = s.toDouble(&ok); // "12.5"
    if (ok)
        return d;
    // Texts the C-locale parse rejects get a second chance as a Money text, such as a
    // comma-decimal amount.
    Money m;
    if (Money::parse(s, m)) // "1.234,56"
        return m.toDouble();
    throw mismatch(f, v);
}

// Fixed output forms: Time fields are stored as "HH:mm:ss" text and DateTime fields as
// "yyyy-MM-ddTHH:mm:ss" text.
const QString IsoTime = QStringLiteral("HH:mm:ss");
const QString IsoDateTime = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// "10:30", "10:30:15", "10:30:15.250" (the fraction is dropped).
QTime parseTime(const QString& s) {
    // Formats are tried in order and the first valid parse wins, so "10:30:15.250" matches the
    // first format and comes back as 10:30:15.
    for (const char* format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(s, QLatin1String(format));
        if (t.isValid())
            return QTime(t.hour(), t.minute(), t.second());
    }
    return QTime();
}

// Maps the engine's display format tokens to Qt's, for example "dd/mm/yyyy hh:nn:ss" becomes
// "dd/MM/yyyy HH:mm:ss".
QString qtDateFormat(QString format) {
    // The engine's "mm" is the month in a date; "nn" the minutes.
    format.replace(QLatin1String("mm"), QLatin1String("MM"));
    // Must run after the "mm" replacement: done first, the minutes' new "mm" would be turned into
    // months.
    format.replace(QLatin1String("nn"), QLatin1String("mm"));
    format.replace(QLatin1String("hh"), QLatin1String("HH"));
    return format;
}

// A text in the storage form of a text or memo field: cut to the width,
// NULL when blank.
QVariant textStorage(const FieldInfo& f, QString s) {
    // A negative size means the kept part is blank, which is stored as NULL rather than an empty
    // string.
    const qsizetype n = storedTextSize(f, s);
    if (n < 0)
        return QVariant();
    s.truncate(n);
    return s;
}

// The field types whose storage form is a qint64.
bool isIntegerType(FieldType t) {
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc;
}

} // namespace

// Copies only the column's name, type, width and required flag; kind stays Data and the display
// format, default and lookup settings stay empty.
FieldInfo fieldInfo(const FieldDef& column) {
    FieldInfo info;
    info.name = column.name;
    info.type = column.type;
    info.size = column.size;
    info.required = column.required;
    return info;
}

// Only Text fields with a positive width are cut; Memo fields and widthless Text fields keep the
// whole text.
qsizetype storedTextSize(const FieldInfo& f, QStringView s) {
    qsizetype n = s.size();
    // Example: width 5 and "abcdefg" keeps "abcde"; if unit 5 is the low half of a surrogate pair
    // spanning units 4 and 5, only 4 units are kept.
    if (f.type == FieldType::Text && f.size > 0 && n > f.size)
        n = s[f.size].isLowSurrogate() ? f.size - 1 : f.size; // never half a character
    // The blank test covers just the kept prefix, so "   xyz" in a width-3 field keeps "   " and
    // stores NULL.
    return isBlank(s.first(n)) ? -1 : n;
}

// An empty text counts as blank, since all_of over no characters is true.
bool isBlank(QStringView text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

QVariant toStorage(const FieldInfo& f, const QVariant& value) {
    // Invalid and null variants become NULL for every field type before any conversion is tried.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo:
        // A QDate given to a text field is stored as its ISO text, not its locale form.
        return textStorage(f, value.typeId() == QMetaType::QDate ? datas::toIso(value.toDate()) : value.toString());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        // A qint64 is already the storage form and is returned unchanged.
        if (value.typeId() == QMetaType::LongLong)
            return value;
        // Reals are rounded to the nearest integer, halves away from zero: 2.5 stores 3 and -2.5
        // stores -3.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QVariant(qint64(std::llround(value.toDouble())));
        if (isNumeric(value))
            return QVariant(value.toLongLong());
        // Texts must be whole integers: "12" stores 12, a blank text stores NULL, and "12.5"
        // throws.
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (!ok)
            throw mismatch(f, value);
        return QVariant(n);
    }
    case FieldType::Logical: {
        // A number is true when its integer part or its boolean value is non-zero, so 0.5 stores 1
        // even though its integer part is 0.
        if (isNumeric(value))
            return QVariant(qint64(value.toLongLong() != 0 || value.toBool()));
        // Matching is case-insensitive after trimming, so " t " stores 1 and "n" stores 0.
        const QString s = value.toString().trimmed().toUpper();
        if (s.isEmpty())
            return QVariant();
        if (s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("S") ||
            s == QLatin1String("1"))
            return QVariant(qint64(1));
        if (s == QLatin1String("FALSE") || s == QLatin1String("F") || s == QLatin1String("N") ||
            s == QLatin1String("0"))
            return QVariant(qint64(0));
        throw mismatch(f, value);
    }
    // Float and Money are both stored as doubles; Money is rounded first through Money::fromDouble
    // to its fixed-point value.
    case FieldType::Float:
    case FieldType::Money: {
        bool blank = false;
        const double d = parseNumber(f, value, blank);
        if (blank)
            return QVariant();
        if (f.type == FieldType::Money)
            return QVariant(Money::fromDouble(d).toDouble());
        return QVariant(d);
    }
    case FieldType::Date: {
        // QDate and QDateTime values are stored as the ISO text of their date; invalid ones become
        // NULL and any time part is dropped.
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(datas::toIso(value.toDate())) : QVariant();
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? QVariant(datas::toIso(value.toDateTime().date()))
                                                : QVariant();
        const QString s = value.toString().trimmed();
        if (s.isEmpty() || datas::isBlank(s))
            return QVariant();
        // A text already shaped like yyyy-MM-dd is only validated and kept as given, so
        // "2024-02-30" throws and never reaches the other parsers.
        if (s.size() == 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
            if (!datas::fromIso(s).isValid())
                throw mismatch(f, value);
            return s; // already in storage form
        }
        // Other texts go through the ISO parser, then the text-date parser, and are stored in ISO
        // form.
        QDate d = datas::fromIso(s);
        if (!d.isValid())
            d = datas::fromText(s);
        if (!d.isValid())
            throw mismatch(f, value);
        return QVariant(datas::toIso(d));
    }
    // QTime and QDateTime values store their time as "HH:mm:ss"; texts go through parseTime, so
    // "9:05" stores "09:05:00".
    case FieldType::Time: {
        if (value.typeId() == QMetaType::QTime)
            return value.toTime().isValid() ? QVariant(value.toTime().toString(IsoTime)) : QVariant();
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? QVariant(value.toDateTime().time().toString(IsoTime))
                                                : QVariant();
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        const QTime t = parseTime(s);
        if (!t.isValid())
            throw mismatch(f, value);
        return QVariant(t.toString(IsoTime));
    }
    // QDateTime values keep their time; a QDate gets midnight, "T00:00:00".
    case FieldType::DateTime: {
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? QVariant(value.toDateTime().toString(IsoDateTime))
                                                : QVariant();
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid()
                       ? QVariant(datas::toIso(value.toDate()) + QStringLiteral("T00:00:00"))
                       : QVariant();
        // Texts are split at the first 'T' or space into a date part and a time part.
        const QString s = value.toString().trimmed();
        if (s.isEmpty() || datas::isBlank(s))
            return QVariant();
        // "2024-01-05T10:30:00", "2024-01-05 10:30", "05/01/2024 10:30:00", "05/01/2024".
        const qsizetype gap = s.indexOf(QRegularExpression(QStringLiteral("[T ]")));
        // Example: "05/01/2024 10:30" gives the date "05/01/2024" and the time "10:30", stored as
        // the ISO date followed by "T10:30:00".
        const QString datePart = gap < 0 ? s : s.left(gap);
        const QString timePart = gap < 0 ? QString() : s.mid(gap + 1).trimmed();
        QDate d = datas::fromIso(datePart);
        if (!d.isValid())
            d = datas::fromText(datePart);
        // A text without a time part is taken as midnight; a time part that does not parse throws
        // like a bad date.
        const QTime t = timePart.isEmpty() ? QTime(0, 0) : parseTime(timePart);
        if (!d.isValid() || !t.isValid())
            throw mismatch(f, value);
        return QVariant(QDateTime(d, t).toString(IsoDateTime));
    }
    // An empty byte array stores NULL, the same rule as blank text.
    case FieldType::Blob: {
        const QByteArray b = value.toByteArray();
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    }
    // Only a field type without a case above reaches here, and its value is kept as given.
    return value;
}

// NULL displays as an empty string for every type.
QString displayValue(const FieldInfo& f, const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QString();
    switch (f.type) {
    case FieldType::Money:
    case FieldType::Float: {
        QString fmt = f.displayFormat;
        // Money without a display format uses "#,0.00"; a Float without one uses the plain form
        // below.
        if (fmt.isEmpty() && f.type == FieldType::Money)
            fmt = QStringLiteral("#,0.00");
        if (fmt.isEmpty())
            return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
        return Money::fromDouble(v.toDouble()).format(fmt);
    }
    case FieldType::Date: {
        // A stored text that is not a valid ISO date is shown as it stands rather than blanked.
        const QDate d = datas::fromIso(v.toString());
        if (!d.isValid())
            return v.toString();
        // The default display goes through datas::toText; a custom format goes through
        // qtDateFormat first.
        return f.displayFormat.isEmpty() ? datas::toText(d) : d.toString(qtDateFormat(f.displayFormat));
    }
    case FieldType::DateTime: {
        // Unparsable stored text is shown raw, like dates; the default format is the engine's
        // dd/mm/yyyy hh:nn:ss.
        QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!dt.isValid())
            return v.toString();
        return dt.toString(qtDateFormat(f.displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss")
                                                                  : f.displayFormat));
    }
    case FieldType::Logical:
        // Any non-zero stored integer displays as "True".
        return v.toLongLong() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// --- Field ---------------------------------------------------------------

const FieldInfo& Field::info() const {
    // at() reads the field list through the owner, so the handle sees display-format changes made
    // by other handles.
    return m_owner->m_fields.at(m_index);
}
QString Field::name() const {
    return info().name;
}
FieldType Field::type() const {
    return info().type;
}
int Field::size() const {
    return info().size;
}
// The readers look at the stored value in place (no copy of the variant) and
// take the common storage forms (text, integer, real) straight from it.
const QVariant& Field::stored() const {
    // An index outside the current values (no record loaded yet) reads as this static null
    // variant, so every reader sees NULL. The returned reference is valid only until m_values
    // changes.
    static const QVariant none;
    const QVector<QVariant>& values = m_owner->m_values;
    return m_index >= 0 && m_index < values.size() ? values.at(m_index) : none;
}

QVariant Field::value() const {
    return stored();
}
bool Field::isNull() const {
    return stored().isNull();
}

QString Field::asString() const {
    // Each reader checks its own storage type first and reads it straight from the variant's data
    // without a conversion.
    const QVariant& v = stored();
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(v.constData());
    if (v.isNull())
        return QString();
    // Doubles use 15 significant digits, so a stored 0.1 reads "0.1" rather than a long binary
    // expansion.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// NULL reads 0, reals are rounded to the nearest integer, and other variant types use
// QVariant::toLongLong.
qint64 Field::asInteger() const {
    const QVariant& v = stored();
    if (v.typeId() == QMetaType::LongLong)
        return *static_cast<const qint64*>(v.constData());
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    // A text must hold a whole integer after trimming; "12.0" or "abc" throws a db::Error naming
    // the field.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(
                QStringLiteral("O campo %1 não contém um número inteiro: %2").arg(name(), v.toString()));
        return n;
    }
    return v.toLongLong();
}

double Field::asFloat() const {
    const QVariant& v = stored();
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double*>(v.constData());
    if (v.isNull())
        return 0;
    // Texts are read like assigned numbers; a blank text reads 0 because the blank flag is ignored
    // here.
    if (v.typeId() == QMetaType::QString) {
        bool blank = false;
        return parseNumber(info(), v, blank);
    }
    return v.toDouble();
}

Money storedMoney(double d) {
    // Money is stored as the double nearest to its four decimals: such a
    // value (below 10^11, fifteen digits at most) is those decimals, as
    // Money::fromDouble would find them through its text, at once.
    if (std::abs(d) < 1e11) {
        // Example: 12.3456 gives 123456 units, and 123456 / 10000.0 equals 12.3456, so the units
        // are used directly. 0.1 + 0.2 gives 3000 units, but 0.3 differs from that double, so it
        // falls through.
        const qint64 units = std::llround(d * 10000.0);
        if (double(units) / 10000.0 == d)
            return Money::fromUnits(units);
    }
    // Large amounts, and doubles that are not the nearest to any four-decimal value, take the
    // slower text-based conversion.
    return Money::fromDouble(d);
}

Money Field::asMoney() const {
    return storedMoney(asFloat());
}

// Only ISO text makes a valid date here; anything else gives an invalid QDate.
QDate Field::asDate() const {
    const QVariant& v = stored();
    if (v.typeId() == QMetaType::QString)
        return datas::fromIso(*static_cast<const QString*>(v.constData()));
    if (v.isNull())
        return QDate();
    return datas::fromIso(v.toString());
}

QDateTime Field::asDateTime() const {
    const QVariant& v = stored();
    if (v.isNull())
        return QDateTime();
    // A full ISO date-time is tried first, then a date-only ISO text at midnight; text that is
    // neither gives an invalid QDateTime.
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime(datas::fromIso(v.toString()), QTime(0, 0));
    return dt;
}

// Unlike toStorage, unknown texts read false here instead of throwing.
bool Field::asBoolean() const {
    const QVariant& v = stored();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("S") ||
               s == QLatin1String("1");
    }
    return v.toLongLong() != 0;
}

QString Field::displayText() const {
    return displayValue(info(), value());
}

// The caller has checked that the dataset takes the value (checkWritable).
void Field::store(QVariant&& value) {
    // Assumes the index is within the current values; the modified flags are guarded separately,
    // since that vector may be shorter.
    m_owner->m_values[m_index] = std::move(value);
    if (m_index < m_owner->m_modified.size())
        m_owner->m_modified[m_index] = true;
    // Called after the value and its modified flag are set, so an override reads the new value.
    m_owner->fieldChanged(m_index);
}

void Field::setValue(const QVariant& value) {
    // The state check comes before conversion, so a dataset not in edit or insert state throws
    // even for a value that would not convert.
    m_owner->checkWritable(m_index);
    store(toStorage(info(), value));
}

void Field::setString(const QString& v) {
    const FieldInfo& f = info();
    // Fields of other types take the full conversion, so "12" set into an Integer field stores 12.
    if (f.type != FieldType::Text && f.type != FieldType::Memo) {
        setValue(v);
        return;
    }
    // Text and memo fields skip toStorage and apply only the width cut and the blank-to-NULL rule.
    m_owner->checkWritable(m_index);
    store(textStorage(f, v));
}

void Field::setInteger(qint64 v) {
    // Non-integer fields convert through setValue: a Logical stores 0 or 1, a Text field stores
    // the digits.
    if (!isIntegerType(info().type)) {
        setValue(v);
        return;
    }
    m_owner->checkWritable(m_index);
    store(QVariant(v));
}

void Field::setMoney(Money v) {
    const FieldType type = info().type;
    // Other field types receive the amount as a double and convert it by their own rules.
    if (type != FieldType::Money && type != FieldType::Float) {
        setValue(v.toDouble());
        return;
    }
    // Already fixed point: stored as is, without the text round of a double.
    m_owner->checkWritable(m_index);
    // The value is stored as the double of the amount, as toStorage would store it after its own
    // rounding.
    store(QVariant(v.toDouble()));
}
void Field::setDate(const QDate& v) {
    // Non-date fields convert a valid date by their own rules, such as ISO text or midnight for
    // DateTime; an invalid date clears the field.
    if (info().type != FieldType::Date) {
        setValue(v.isValid() ? QVariant(v) : QVariant());
        return;
    }
    m_owner->checkWritable(m_index);
    // An invalid date stores NULL instead of throwing.
    store(v.isValid() ? QVariant(datas::toIso(v)) : QVariant());
}
void Field::setDateTime(const QDateTime& v) {
    // An invalid date-time clears the field; a valid one converts by the field's type.
    setValue(v.isValid() ? QVariant(v) : QVariant());
}
void Field::setDisplayFormat(const QString& format) {
    // Needs no writable state. If the field list is shared, for example with a RecordBuffer from
    // record(), this write detaches it, so the name table is rebuilt on the next lookup and
    // fieldsVersion changes.
    m_owner->m_fields[m_index].displayFormat = format;
}

// --- RecordBuffer --------------------------------------------------------

RecordBuffer::RecordBuffer(const QList<FieldInfo>& fields) : m_fields(fields), m_values(fields.size()) {}

// Linear and case-insensitive; with repeated names the first one wins.
int RecordBuffer::indexOf(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RecordBuffer::value(const QString& name) const {
    const int i = indexOf(name);
    // An unknown name reads as an invalid variant instead of throwing.
    return i < 0 ? QVariant() : m_values[i];
}

void RecordBuffer::setValue(const QString& name, const QVariant& value) {
    const int i = indexOf(name);
    // Unlike value(), assigning to an unknown name throws; known names are converted with
    // toStorage, with no state check.
    if (i < 0)
        throw Error(QStringLiteral("Campo não encontrado: %1").arg(name));
    m_values[i] = toStorage(m_fields[i], value);
}

void RecordBuffer::clear() {
    // Keeps one slot per field, now all NULL.
    m_values.fill(QVariant());
}

// --- Dataset -------------------------------------------------------------

namespace {

// Gives a QChar's and a Latin-1 char's text the same UTF-16 units, so both name kinds hash and
// compare alike.
char16_t unitOf(QChar c) {
    return c.unicode();
}
// Goes through uchar so bytes 128 and above map to U+0080 to U+00FF instead of sign-extending.
char16_t unitOf(char c) {
    return char16_t(uchar(c));
}

// A name's hash with ASCII letters in capitals: names equal but for the
// case of those letters hash alike (others may not; they are found by the
// full search).
template <typename Name>
size_t capitalsHash(Name name) {
    // Folds the case of each unit before mixing it in, xoring it into the hash and multiplying;
    // only a-z are folded.
    size_t h = 1469598103934665603ull;
    for (const auto c : name) {
        char16_t u = unitOf(c);
        if (u >= u'a' && u <= u'z')
            u -= 32;
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

// Equal names without regard to case, ASCII letters compared at once.
template <typename Name>
bool sameName(const QString& field, Name name) {
    // Equal length is required before the unit-by-unit comparison.
    if (field.size() != name.size()) // folding keeps every unit a unit
        return false;
    const QChar* f = field.constData();
    qsizetype i = 0;
    for (const auto c : name) {
        const char16_t a = f[i++].unicode(), b = unitOf(c);
        if (a == b)
            continue;
        // Setting bit 0x20 lowers an ASCII capital; the range check keeps non-letters such as '@'
        // and '`', which differ only in that bit, from matching.
        const char16_t la = a | 0x20;
        if (la == (b | 0x20) && la >= u'a' && la <= u'z')
            continue;
        // Two differing ASCII units that are not a case pair settle the answer; anything beyond
        // ASCII goes to Qt's full case-insensitive comparison.
        if (a < 128 && b < 128)
            return false;
        return QString::compare(field, name, Qt::CaseInsensitive) == 0;
    }
    return true;
}

} // namespace

namespace {
// Process-wide counter, so no two resets of any datasets, on any thread, share a version.
std::atomic<quint64> fieldLists{0};
} // namespace

// Rebuilds the name table, clears the Latin-1 cache and takes a fresh version; mutable state lets
// const lookups trigger it.
void Dataset::fieldsReset() const {
    // Pre-increment never yields 0, which marks "not yet built".
    m_fieldsVersion = ++fieldLists;
    m_recent.fill(RecentName{});
    m_lookupData = m_fields.constData();
    m_lookupSize = m_fields.size();
    // Smallest power of two, at least 8, holding twice the fields: 10 fields give 32 slots. At
    // most half the slots are used, so each probe ends at an empty slot.
    qsizetype size = 8;
    while (size < 2 * m_fields.size())
        size *= 2;
    m_lookup = QVector<NameSlot>(size);
    // Works as a modulo only because the size is a power of two.
    const size_t mask = size_t(size - 1);
    for (int i = 0; i < m_fields.size(); ++i) {
        const QStringView name = QStringView(m_fields[i].name).trimmed();
        const size_t h = capitalsHash(name);
        size_t s = h & mask;
        bool repeated = false;
        // Linear probing to the first empty slot, noting on the way whether the same name, in any
        // case, was already placed.
        for (; m_lookup[s].index >= 0; s = (s + 1) & mask)
            repeated = repeated || (m_lookup[s].hash == h &&
                                    QString::compare(m_fields[m_lookup[s].index].name, name, Qt::CaseInsensitive) == 0);
        // Later fields with a repeated name stay out of the table, so a probe finds the first.
        if (!repeated) // the first of a repeated name wins
            m_lookup[s] = {h, i};
    }
}

template <typename Name>
int Dataset::findField(Name name) const {
    // The table is rebuilt lazily when the field list's storage or size no longer matches what it
    // was built from.
    if (m_lookupData != m_fields.constData() || m_lookupSize != m_fields.size())
        fieldsReset();
    // Trimmed only when it has spaces at either end.
    const auto n = !name.isEmpty() && (QChar(name.front()).isSpace() || QChar(name.back()).isSpace()) ? name.trimmed() : name;
    // Slots are only candidates: a hash match must also pass the name comparison, and the index
    // bound guards a stale slot.
    const auto same = [&n](const QString& field) { return sameName(field, n); };
    const size_t h = capitalsHash(n);
    const size_t mask = size_t(m_lookup.size() - 1);
    // The probe stops at the first empty slot.
    for (size_t s = h & mask; m_lookup[s].index >= 0; s = (s + 1) & mask) {
        const NameSlot& slot = m_lookup[s];
        if (slot.hash == h && slot.index < m_fields.size() && same(m_fields[slot.index].name))
            return slot.index;
    }
    // A probe miss still searches every field, which finds names whose case differs outside ASCII
    // and so hashed differently.
    for (int i = 0; i < m_fields.size(); ++i)
        if (same(m_fields[i].name))
            return i;
    return -1;
}

int Dataset::fieldIndex(const QString& name) const {
    return findField(QStringView(name));
}

// For names as Latin-1 texts; the cache below is tried before the hash table.
int Dataset::fieldIndex(QLatin1String name) const {
    // The rebuild must come first: it clears the cache, so an entry from an older field list is
    // never used.
    if (m_lookupData != m_fields.constData() || m_lookupSize != m_fields.size())
        fieldsReset();
    // A name written in the code is the same text at the same address every
    // time: the field found for it last is checked first (by its name, so a
    // buffer reused for another name is never taken for the old one).
    RecentName& recent = m_recent[(quintptr(name.data()) >> 3 ^ quintptr(name.size())) % RecentNames];
    // A hit needs the same address and length and a re-checked name; the bound check covers an
    // entry pointing past a shorter list.
    if (recent.data == name.data() && recent.size == name.size() && recent.index < m_fields.size() &&
        sameName(m_fields[recent.index].name, name))
        return recent.index;
    const int i = findField(name);
    // Only names that are found are cached; a missing name is searched in full every time.
    if (i >= 0)
        recent = {name.data(), name.size(), i};
    return i;
}

// Both overloads throw a db::Error naming the field and the dataset instead of returning -1.
Field Dataset::field(const QString& name) {
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Campo %1 não encontrado em %2").arg(name, displayName()));
    return Field(this, i);
}

Field Dataset::field(QLatin1String name) {
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Campo %1 não encontrado em %2").arg(name, displayName()));
    return Field(this, i);
}

// A version of 0 means the table was never built, so the first call builds it; the returned
// version is never 0.
quint64 Dataset::fieldsVersion() const {
    if (m_fieldsVersion == 0 || m_lookupData != m_fields.constData() || m_lookupSize != m_fields.size())
        fieldsReset();
    return m_fieldsVersion;
}

// --- FieldIndexes ----------------------------------------------------------

FieldIndexes::FieldIndexes(std::initializer_list<const char*> names) {
    // Each Latin-1 name becomes a QString, so in() looks it up through the QString overload, not
    // the Latin-1 cache.
    for (const char* n : names)
        m_names.append(QLatin1String(n));
    // Every index starts at -1 until in() fills them.
    m_indexes = QVector<int>(m_names.size(), -1);
}

FieldIndexes::FieldIndexes(const QStringList& names) : m_names(names), m_indexes(names.size(), -1) {}

// A cached version starts at 0, which fieldsVersion never returns, so the first call always looks
// every name up.
FieldIndexes::Found FieldIndexes::in(const Dataset& dataset) {
    const quint64 version = dataset.fieldsVersion();
    // Unique versions mean a different dataset, or a changed field list, always triggers a new
    // lookup.
    if (version != m_version) {
        for (int i = 0; i < m_names.size(); ++i)
            m_indexes[i] = dataset.fieldIndex(m_names[i]);
        m_version = version;
    }
    return Found(*this, m_indexes.constData());
}

// The Found points into the owner's index array, so a later in() for another dataset changes what
// an earlier Found reads.
Field FieldIndexes::Found::field(Dataset& dataset, int i) const {
    const int index = m_indexes[i];
    // A missing index falls back to the name lookup only so the error names the field.
    return index >= 0 ? dataset.field(index) : dataset.field(m_owner->m_names.at(i)); // the latter throws
}

// Names are in field order, with repeats kept.
QStringList Dataset::fieldNames() const {
    QStringList out;
    for (const FieldInfo& f : m_fields)
        out.append(f.name);
    return out;
}

// Each value is set by name through toStorage, and the buffer gets its own copy of the field
// descriptions.
RecordBuffer Dataset::record() const {
    RecordBuffer b(m_fields);
    for (int i = 0; i < m_fields.size(); ++i)
        b.setValue(m_fields[i].name, m_values.value(i));
    return b;
}

// Buffer fields missing from the dataset, and calculated or lookup fields, are skipped.
void Dataset::setRecord(const RecordBuffer& buffer) {
    for (int i = 0; i < buffer.fields().size(); ++i) {
        // Each field goes through Field::setValue, so the dataset must be writable, and a failed
        // conversion throws with earlier fields already set.
        const int j = fieldIndex(buffer.fields()[i].name);
        if (j >= 0 && m_fields[j].kind == FieldKind::Data)
            Field(this, j).setValue(buffer.values()[i]);
    }
}

// Fields that are not data fields are writable while calculating; data fields then need edit or
// insert state like everywhere else.
void Dataset::checkWritable(int index) {
    if (m_state == State::Calculating && m_fields[index].kind != FieldKind::Data)
        return;
    if (m_state != State::Edit && m_state != State::Insert)
        throw Error(QStringLiteral("%1 não está em modo de edição").arg(displayName()));
}

} // namespace db
