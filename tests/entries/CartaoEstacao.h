#pragma once

// The entry the second-station programs save over and over: 1,00 on
// 15/03/2024, debit 1.1.01, against two counter-entries (0,40 to 2.1.01 and
// 0,60 to 3.1.01).

#include "entries/GravacaoLancamento.h"

namespace entriestest {

inline CartaoLancamento cartaoDaEstacao() {
    const auto linha = [](const char* valor, const char* credito) {
        LinhaContraPartida g;
        g.data = QDate(2024, 3, 15);
        Money::parseTyped(QString::fromLatin1(valor), g.valor);
        g.contaFiscalCredito = QString::fromLatin1(credito);
        return g;
    };
    CartaoLancamento c;
    c.data = QDate(2024, 3, 15);
    c.valor = Money::fromInt(1);
    c.contaFiscalDebito = QStringLiteral("1.1.01");
    c.contraPartidas << linha("0,40", "2.1.01") << linha("0,60", "3.1.01");
    return c;
}

} // namespace entriestest
