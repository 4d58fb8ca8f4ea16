#pragma once

// What a data folder holds, for comparing a folder before and after a backup,
// a restore or a repair: every table with its rows as text, sorted.

#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QMap>
#include <QStringList>

using Conteudo = QMap<QString, QStringList>; // table -> its rows, each as text

// Every table of `pasta` but those named in `fora` (the structure-check log,
// say), each row's fields joined by "|".
inline Conteudo conteudo(const QString& pasta, const QStringList& fora = {QStringLiteral("TbVerEstru")}) {
    Conteudo c;
    auto& banco = db::Database::instance();
    for (QString nome : banco.list(pasta, "*")) {
        nome.chop(3); // ".db"
        if (fora.contains(nome, Qt::CaseInsensitive))
            continue;
        db::Table t;
        t.setDatabaseName(pasta);
        t.setTableName(nome);
        t.open();
        QStringList linhas;
        for (t.first(); !t.eof(); t.next()) {
            QStringList valores;
            for (int i = 0; i < t.fieldCount(); ++i)
                valores << t.field(i).asString();
            linhas << valores.join('|');
        }
        linhas.sort();
        c.insert(nome, linhas);
    }
    return c;
}
