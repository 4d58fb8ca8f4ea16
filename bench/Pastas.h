#pragma once

// What the benchmarks that build company folders share: a new folder at each
// call (repetitions run a benchmark again) under one temporary folder that is
// removed at the end, tables made with the dictionary's structure, and the
// process's peak resident memory.
#include "core/Estrutura.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>
#include <sys/resource.h>

inline QTemporaryDir& PastasDosBenchmarks() {
    static QTemporaryDir dir;
    return dir;
}

// "<temporary folder>/<prefix><n>", made, a new n at each call.
inline QString NovaPasta(const QString& prefixo) {
    static int serial = 0;
    const QString f = PastasDosBenchmarks().path() + u'/' + prefixo + QString::number(++serial);
    QDir().mkpath(f);
    return f;
}

// Each table with its own structure from the dictionary.
inline void CriaTabelas(const QString& pasta, std::initializer_list<const char*> tabelas) {
    for (const char* t : tabelas)
        db::Database::instance().createTable(pasta, DicionarioDoPrograma().find(QLatin1String(t))->def);
}

// `nome` with the structure of `estrutura` ("TbLctLF" as "TbLct").
inline void CriaTabelaComo(const QString& pasta, const QString& nome, const QString& estrutura) {
    db::TableDef def = DicionarioDoPrograma().find(estrutura)->def;
    def.name = nome;
    db::Database::instance().createTable(pasta, def);
}

inline double PicoMemoriaMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}
