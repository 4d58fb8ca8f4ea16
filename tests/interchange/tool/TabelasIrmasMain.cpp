// tabelas_irmas <company folder> [yyyy-mm] [debit account] [credit account]
// Builds the sibling programs' tables in a company folder with a few rows of
// the month (the current one by default), for trying the table imports.
#include "TabelasIrmas.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream err(stderr);
    if (a.size() < 2) {
        err << "uso: tabelas_irmas <pasta da empresa> [aaaa-mm] [conta débito] [conta crédito]\n";
        return 2;
    }
    PedidoTabelasIrmas p;
    p.pasta = a[1];
    p.mes = a.size() > 2 ? QDate::fromString(a[2] + QStringLiteral("-01"), Qt::ISODate) : QDate::currentDate();
    p.debito = a.value(3, QStringLiteral("1.1.01.001"));
    p.credito = a.value(4, QStringLiteral("1.1.01.002"));
    if (!p.mes.isValid()) {
        err << "mês inválido: " << a[2] << '\n';
        return 2;
    }
    try {
        CriaTabelasIrmas(p);
    } catch (const db::Error& e) {
        err << e.message() << '\n';
        return 1;
    }
    db::Database::instance().closeAll();
    return 0;
}
