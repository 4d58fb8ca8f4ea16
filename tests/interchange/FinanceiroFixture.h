/*
 * Builders of the financial import's source data. D and V turn the dd/MM/yyyy and money texts of
 * the row structs into the values that are stored. criaLancamentos and criaCheques create their
 * tables under any name the caller gives. lan, cheque and preparado each insert one struct as one
 * row, into a table that must already exist: TBLCTFN, which preparado writes, is created by the
 * caller.
 */
#pragma once

// The financial program's tables in a company folder, with only the columns
// the financial import reads: payables and receivables (plain or a batch's
// own table), cheques, the prepared entries (TBLCTFN, the journal's layout)
// and a configuration with provision "A" and settlement "B".

#include "core/ConfigEmpresa.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/text/Money.h"
#include "tests/support/ConsultaSupport.h"

#include <QDate>

namespace financeirotest {

// A text that does not match dd/MM/yyyy gives an invalid QDate, which is bound as it is.
inline QDate D(const char* data) {
    return QDate::fromString(QString::fromLatin1(data), QStringLiteral("dd/MM/yyyy"));
}

// Reads the money text with Money's typed parser and gives the double that the inserts bind for
// Money columns.
inline double V(const char* valor) {
    Money m;
    Money::parseTyped(QString::fromLatin1(valor), m);
    return m.toDouble();
}

// Provisions "A", settlements "B", separate debit and credit histories.
inline QString configuracao(QChar provisao = u'A', QChar baixa = u'B') {
    // Starts from a new company's settings and changes only positions 19, 21 and 22, so every
    // other option keeps its new-company default.
    ConfiguracaoEmpresa c = ConfiguracaoEmpresa::novaEmpresa();
    c.defineCaractere(19, u'S');
    c.defineCaractere(21, provisao);
    c.defineCaractere(22, baixa);
    return c.codifica();
}

inline void criaLancamentos(const QString& pasta, const QString& nome) {
    using T = db::FieldType;
    db::TableDef def;
    def.name = nome;
    // CON_LAN and RED_LAN are there because lan writes 0 into both. The Text lengths are the
    // widths that the inserted codes must fit.
    def.fields = {{"NUM_LAN", T::Integer}, {"VEN_LAN", T::Date},     {"DAT_LAN", T::Date},     {"SIT_LAN", T::Text, 1},
                  {"VAL_LAN", T::Money},   {"CDE_LAN", T::Text, 30}, {"CCR_LAN", T::Text, 30}, {"CEN_LAN", T::Text, 10},
                  {"CON_LAN", T::Integer}, {"HIS_LAN", T::Text, 60}, {"RED_LAN", T::Integer},  {"NF_LAN", T::Integer},
                  {"CCF_LAN", T::Integer}, {"NOP_LAN", T::Integer},  {"LOT_LAN", T::Integer},  {"ORL_LAN", T::Text, 3}};
    db::Database::instance().createTable(pasta, def);
}

// num through credito have no default, so each test sets them. origem is a QVariant, so a value
// other than text can also be bound for ORL_LAN.
struct Lan {
    int num;
    const char* sit;
    const char* data;
    const char* vencimento;
    const char* valor;
    QString debito, credito;
    int operacao = 0;
    QVariant origem = QString();
    int lote = 0;
    QString historico = QStringLiteral("HIST");
    int parte = 0;
    int documento = 0;
    QString centro{};
};

// The binding list must follow the column list: parte goes to CCF_LAN, documento to NF_LAN and
// centro to CEN_LAN. CON_LAN and RED_LAN are always 0.
inline void lan(const QString& pasta, const QString& tabela, const Lan& l) {
    testsupport::executaSql(pasta,
                            "INSERT INTO " + tabela +
                                " (NUM_LAN, SIT_LAN, DAT_LAN, VEN_LAN, VAL_LAN, CDE_LAN, CCR_LAN, NOP_LAN, ORL_LAN, "
                                "LOT_LAN, HIS_LAN, CCF_LAN, NF_LAN, CEN_LAN, CON_LAN, RED_LAN) "
                                "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, 0, 0)",
                            {l.num, l.sit, D(l.data), D(l.vencimento), V(l.valor), l.debito, l.credito, l.operacao,
                             l.origem, l.lote, l.historico, l.parte, l.documento, l.centro});
}

inline void criaCheques(const QString& pasta, const QString& nome) {
    using T = db::FieldType;
    db::TableDef def;
    def.name = nome;
    def.fields = {{"LAN_CHQ", T::Integer},   {"DAT_CHQ", T::Date},    {"VEN_CHQ", T::Date},
                  {"VAL_CHQ", T::Money},     {"CCT_CHQ", T::Text, 30}, {"CEN_CHQ", T::Text, 10},
                  {"NUM_CHQ", T::Integer},   {"HIS_CHQ", T::Text, 60}, {"NOP_CHQ", T::Integer},
                  {"LOT_CHQ", T::Integer}};
    // Same pattern as criaLancamentos: the caller chooses the table's name, so a batch's own
    // cheque table can be made too.
    db::Database::instance().createTable(pasta, def);
}

struct Chq {
    int lancamento;
    const char* data;
    const char* vencimento;
    const char* valor;
    QString conta;
    int operacao = 0;
    int lote = 0;
};

// Every cheque gets the history 'CHEQUE'. Its number is derived from its entry: lancamento 7 gives
// NUM_CHQ 1007.
inline void cheque(const QString& pasta, const QString& tabela, const Chq& c) {
    testsupport::executaSql(pasta,
                            "INSERT INTO " + tabela +
                                " (LAN_CHQ, DAT_CHQ, VEN_CHQ, VAL_CHQ, CCT_CHQ, NOP_CHQ, LOT_CHQ, NUM_CHQ, HIS_CHQ) "
                                "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, 'CHEQUE')",
                            {c.lancamento, D(c.data), D(c.vencimento), V(c.valor), c.conta, c.operacao, c.lote,
                             c.lancamento + 1000});
}

// A prepared row of TBLCTFN (created by the caller in the journal's layout).
struct Preparado {
    int num;
    int registro;
    const char* origem;
    const char* data;
    const char* valor;
    QString debito, credito;
    int vinculo = 0;
};

// registro fills COR_LCT, the source record of the prepared entry. Every row gets the debit
// history text 'PREPARADO'.
inline void preparado(const QString& pasta, const Preparado& p) {
    testsupport::executaSql(pasta,
                            "INSERT INTO TBLCTFN (NUM_LCT, COR_LCT, ORL_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CFC_LCT, "
                            "VIN_LCT, HVD_LCT) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, 'PREPARADO')",
                            {p.num, p.registro, p.origem, D(p.data), V(p.valor), p.debito, p.credito, p.vinculo});
}

} // namespace financeirotest
