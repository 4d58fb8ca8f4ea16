#pragma once

#include <QDate>
#include <QString>

// A date field once read: nothing typed, a date, or something typed that is
// no date. A window reads each date field once into this and hands it on;
// the rules and the save never parse the text again, and each tells the
// blank field (often allowed) from the unreadable one (refused in its turn).
struct DataDigitada {
    QDate data;              // valid when a date was typed
    bool preenchida = false; // something was typed (a blank field or the bare mask is nothing)
    DataDigitada() = default;
    DataDigitada(const QDate& d) : data(d), preenchida(d.isValid()) {} // NOLINT: a date is a typed date
    static DataDigitada ilegivel() {
        DataDigitada d;
        d.preenchida = true;
        return d;
    }
    bool valida() const { return data.isValid(); }
    bool ilegivelDigitada() const { return preenchida && !data.isValid(); }
    bool operator==(const DataDigitada&) const = default;
};

// True when something was typed in a date field (not blank, not the bare mask).
bool DataPreenchida(const QString& texto);
// A date field as typed, "dd/mm/yyyy" or "dd/mm/yy" (the edit mask's blanks
// and '_' allowed).
DataDigitada LeDataDigitada(const QString& texto);
// A date field that takes the year in full: only "dd/mm/yyyy" is a date.
DataDigitada LeDataDigitadaCompleta(const QString& texto);
