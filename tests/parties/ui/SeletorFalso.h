#pragma once

// A record picker for the window tests: it keeps the title of each opening
// and chooses the key in `escolha` (nothing when empty).

#include "core/Procura.h"

struct SeletorFalso {
    QString escolha;
    QStringList titulos;

    void instala() {
        InstalaSeletorRegistros([this](const QString& titulo, db::Dataset&, const QStringList&, const QStringList&,
                                       bool, QStringList& chaves, const QString&) {
            titulos << titulo;
            if (!escolha.isEmpty())
                chaves << escolha;
        });
    }
    ~SeletorFalso() { InstalaSeletorRegistros({}); }
};
