#pragma once

// The sibling programs' tables of a company folder, built with a few rows of
// one month, so the table imports can be tried from the running program and
// exercised together by a test: the tax-books program's prepared entries
// (TbLctLF), the DARF program's (TbLctDF), the commercial program's
// (TBLCTCM), the tax books' records per CFOP (TBLEC, TBLSC, TBSUM) with the
// company's CFOP table (TbCnl), and the financial program's payables,
// receivables, cheques and prepared entries (TbLanPag, TbLanRec, TbChqPag,
// TbChqRec, TBLCTFN). Existing tables are replaced.

#include <QDate>
#include <QString>

struct PedidoTabelasIrmas {
    QString pasta;          // the company folder
    QDate mes;              // any day of the month the rows fall in
    QString debito, credito; // two analytic accounts of the company's chart
    QString provisao = QStringLiteral("P"), baixa = QStringLiteral("B"); // the financial situation codes
};

void CriaTabelasIrmas(const PedidoTabelasIrmas& pedido);
