#pragma once

#include <QDate>
#include <QString>

// Dates as the program shows and types them ("dd/mm/yyyy") and as storage
// keeps them (ISO "YYYY-MM-DD"), whatever the machine's locale.
namespace datas {

// Two-digit years below 75 are 20xx, the others 19xx ("74" is 2074, "75" is 1975).
int fullYear(int twoDigitYear);
bool isLeapYear(int year);
// Days of the month (1..12) of `year`; 0 for a month out of range.
int daysInMonth(int month, int year);

// "dd/mm/yyyy"; empty for an invalid date.
QString toText(const QDate& date);
// Reads "dd/mm/yyyy" or "dd/mm/yy" as typed in a date field (day and month
// of one or two digits, blanks or '_' of the edit mask around the parts).
// An invalid or blank date gives an invalid QDate.
QDate fromText(const QString& text);
// True for the text of a date field where nothing was typed: empty, blanks,
// or the bare mask ("  /  /    ", "__/__/____").
bool isBlank(const QString& text);

// Storage form "YYYY-MM-DD"; empty for an invalid date.
QString toIso(const QDate& date);
// Reads "YYYY-MM-DD" (a time part after it, as in "2024-03-01T10:00:00" or
// "2024-03-01 10:00:00", is ignored); invalid QDate for anything else.
QDate fromIso(const QString& text);

} // namespace datas
