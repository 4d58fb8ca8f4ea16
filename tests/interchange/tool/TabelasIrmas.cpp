/*
 * Builds a company folder's sibling-program tables, each dropped and recreated, then filled with a
 * few rows of the requested month. Helpers recreate a table from a definition, from a list of
 * columns, or under another name with the program dictionary's TbLct layout, and run each
 * statement through the test support's SQL helper. CriaTabelasIrmas fills the tables shaped like
 * TbLct through one shared column list, then the CFOP records and the CFOP table, then the
 * financial tables the financial fixture builds. The rows use the request's two accounts and, in
 * the financial tables, its situation codes.
 */
#include "TabelasIrmas.h"

#include "core/Estrutura.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "tests/interchange/FinanceiroFixture.h"
#include "tests/support/ConsultaSupport.h"

#include <QVariantList>

#include <initializer_list>
#include <utility>

namespace {

using db::FieldType;

// Dropping an existing table of that name first means rows from an earlier run never survive into
// the new one.
void recria(const QString& pasta, db::TableDef def) {
    auto& d = db::Database::instance();
    if (d.exists(pasta, def.name))
        d.remove(pasta, def.name);
    d.createTable(pasta, def);
}

// Text columns are created 60 wide and every other type with width 0; the definition's two other
// lists stay empty.
void tabela(const QString& pasta, const char* nome, std::initializer_list<std::pair<const char*, FieldType>> campos) {
    db::TableDef def{QString::fromLatin1(nome), {}, {}};
    for (const auto& [campo, tipo] : campos)
        def.fields << db::FieldDef{QString::fromLatin1(campo), tipo, tipo == FieldType::Text ? 60 : 0};
    recria(pasta, def);
}

void comoDiario(const QString& pasta, const char* nome) {
    // Relies on TbLct being in the program's dictionary; only the name of its definition changes,
    // so the new table has the same columns as TbLct.
    db::TableDef def = DicionarioDoPrograma().find(QStringLiteral("TbLct"))->def;
    def.name = QString::fromLatin1(nome);
    recria(pasta, def);
}

void insere(const QString& pasta, const QString& sql, const QVariantList& valores) {
    testsupport::executaSql(pasta, sql, valores);
}

} // namespace

void CriaTabelasIrmas(const PedidoTabelasIrmas& p) {
    const QString& f = p.pasta;
    // Days 5, 15 and 25 keep every row inside the month whatever day mes holds: a mes of
    // 20/02/2024 gives 05/02, 15/02 and 25/02/2024.
    const QDate d1(p.mes.year(), p.mes.month(), 5);
    const QDate d2(p.mes.year(), p.mes.month(), 15);
    const QDate d3(p.mes.year(), p.mes.month(), 25);
    // CHD_LCT is fixed at 0 here, so the eleven parameters P0 to P10 fill the other columns in
    // order: in the first LF row, 101 lands in COR_LCT, the text in HVD_LCT and the last three
    // zeros in CRD_LCT, CRC_LCT and VIN_LCT.
    const QString lctCols = QStringLiteral("(NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, COR_LCT, CHD_LCT, "
                                           "HVD_LCT, CRD_LCT, CRC_LCT, VIN_LCT) "
                                           "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, 0, :P7, :P8, :P9, :P10)");

    // Tax books and DARF: prepared entries in the journal's layout.
    comoDiario(f, "TbLctLF");
    const QString lf = QStringLiteral("INSERT INTO TbLctLF ") + lctCols;
    insere(f, lf, {1, d1, 1500.0, "LFE", p.debito, p.credito, 101, "NF 101 COMPRA DE MERCADORIAS", 0, 0, 0});
    insere(f, lf, {2, d2, 980.5, "LFS", p.credito, p.debito, 102, "NF 102 VENDA DE MERCADORIAS", 0, 0, 0});
    insere(f, lf, {3, d2, 0.0, "LFE", p.debito, p.credito, 103, "NF 103 SEM VALOR", 0, 0, 0});
    insere(f, lf, {4, d3, 45.0, "LFI", p.debito, p.credito, 104, "NF 104 SERVICOS", 0, 0, 0});
    comoDiario(f, "TbLctDF");
    const QString df = QStringLiteral("INSERT INTO TbLctDF ") + lctCols;
    insere(f, df, {1, d2, 320.0, "DF", p.debito, p.credito, 201, "DARF IRPJ", 0, 0, 0});
    insere(f, df, {2, d3, 88.7, "DF", p.debito, p.credito, 202, "DARF CSLL", 0, 0, 0});

    // The commercial program: stock movements with their reduced codes.
    comoDiario(f, "TBLCTCM");
    const QString cm = QStringLiteral("INSERT INTO TBLCTCM ") + lctCols;
    insere(f, cm, {1, d1, 700.0, "CMC", p.debito, p.credito, 301, "COMPRA 301", 1, 2, 0});
    // The sale swaps the two accounts and the reduced codes (2 and 1) against the purchase and the
    // return.
    insere(f, cm, {2, d2, 410.0, "CMV", p.credito, p.debito, 302, "VENDA 302", 2, 1, 0});
    insere(f, cm, {3, d3, 35.0, "CDV", p.debito, p.credito, 303, "DEVOLUCAO 303", 1, 2, 0});

    // The tax books' records per CFOP and the company's CFOP table.
    tabela(f, "TBLEC", {{"NAT_LEC", FieldType::Text}, {"VAL_LEC", FieldType::Money}, {"DEN_LEC", FieldType::Date}});
    tabela(f, "TBLSC", {{"NAT_LSC", FieldType::Text}, {"VAL_LSC", FieldType::Money}, {"DEM_LSC", FieldType::Date},
                        {"CAN_LSC", FieldType::Text}});
    tabela(f, "TBSUM", {{"NAT_SUM", FieldType::Text}, {"VAL_SUM", FieldType::Money}, {"DAT_SUM", FieldType::Date},
                        {"TIP_SUM", FieldType::Integer}});
    // Unlike the other tables, TbCnl is only created when missing, so codes other than 1102 and
    // 5102 in an existing table are kept.
    if (!db::Database::instance().exists(f, QStringLiteral("TbCnl")))
        recria(f, DicionarioDoPrograma().find(QStringLiteral("TbCnl"))->def);
    insere(f, QStringLiteral("INSERT INTO TBLEC VALUES (:P0, :P1, :P2)"), {"1102", 1200.0, d1});
    insere(f, QStringLiteral("INSERT INTO TBLEC VALUES (:P0, :P1, :P2)"), {"1102", 300.0, d2});
    insere(f, QStringLiteral("INSERT INTO TBLSC VALUES (:P0, :P1, :P2, :P3)"), {"5102", 980.5, d2, "N"});
    insere(f, QStringLiteral("INSERT INTO TBLSC VALUES (:P0, :P1, :P2, :P3)"), {"5102", 50.0, d3, "S"});
    // Removing the two codes first lets the tool run again on the same folder without adding them
    // twice.
    insere(f, QStringLiteral("DELETE FROM TbCnl WHERE cod_cnl IN ('1102', '5102')"), {});
    insere(f, QStringLiteral("INSERT INTO TbCnl (cod_cnl, chi_cnl, cct_cnl) VALUES (:P0, 0, :P1)"), {"1102", p.debito});
    insere(f, QStringLiteral("INSERT INTO TbCnl (cod_cnl, chi_cnl, cct_cnl) VALUES (:P0, 0, :P1)"), {"5102", p.credito});

    // The financial program: payables and receivables (a provision and its
    // settlement each), cheques (one free, one settling a payable) and a
    // prepared entry with two linked rows.
    for (const char* t : {"TbLanPag", "TbLanRec", "TbChqPag", "TbChqRec"})
        if (db::Database::instance().exists(f, QString::fromLatin1(t)))
            db::Database::instance().remove(f, QString::fromLatin1(t));
    // The four financial tables were dropped just above, so the fixture builds them from nothing.
    financeirotest::criaLancamentos(f, QStringLiteral("TbLanPag"));
    financeirotest::criaLancamentos(f, QStringLiteral("TbLanRec"));
    financeirotest::criaCheques(f, QStringLiteral("TbChqPag"));
    financeirotest::criaCheques(f, QStringLiteral("TbChqRec"));
    comoDiario(f, "TBLCTFN");
    // %1 takes the table name; orl_lan is always stored empty and nop_lan takes the last
    // parameter.
    const QString lan = QStringLiteral("INSERT INTO %1 (num_lan, ven_lan, dat_lan, sit_lan, val_lan, cde_lan, ccr_lan, "
                                       "his_lan, nf_lan, ccf_lan, nop_lan, orl_lan) "
                                       "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, '')");
    insere(f, lan.arg("TbLanPag"), {1, d1, d1, p.provisao, 250.0, p.debito, p.credito, "ALUGUEL", 501, 1, 0});
    // nop_lan 7 matches the nop_chq of the first payable cheque, the one that settles this
    // payable; the other rows carry 0.
    insere(f, lan.arg("TbLanPag"), {2, d1, d2, p.baixa, 250.0, p.credito, p.debito, "PAGTO ALUGUEL", 501, 1, 7});
    insere(f, lan.arg("TbLanRec"), {1, d2, d2, p.provisao, 900.0, p.debito, p.credito, "DUPLICATA", 601, 1, 0});
    insere(f, lan.arg("TbLanRec"), {2, d2, d3, p.baixa, 900.0, p.credito, p.debito, "RECEBIMENTO DUPLICATA", 601, 1, 0});
    const QString chq = QStringLiteral("INSERT INTO %1 (lan_chq, dat_chq, ven_chq, val_chq, cct_chq, num_chq, his_chq, "
                                       "nop_chq) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7)");
    insere(f, chq.arg("TbChqPag"), {1, d1, d2, 250.0, p.credito, 123456, "CHEQUE ALUGUEL", 7});
    insere(f, chq.arg("TbChqPag"), {2, d2, d3, 80.0, p.credito, 123457, "CHEQUE AVULSO", 0});
    insere(f, chq.arg("TbChqRec"), {1, d2, d3, 900.0, p.debito, 98765, "CHEQUE CLIENTE", 0});
    const QString fn = QStringLiteral("INSERT INTO TBLCTFN ") + lctCols;
    insere(f, fn, {10, d2, 600.0, "FNP", p.debito, p.credito, 701, "RATEIO DE DESPESAS", 0, 0, 0});
    // Both parts carry VIN_LCT 10, the NUM_LCT of the apportioned entry, and their 400 and 200 add
    // up to its 600.
    insere(f, fn, {11, d2, 400.0, "FNP", p.debito, p.credito, 702, "RATEIO PARTE 1", 0, 0, 10});
    insere(f, fn, {12, d2, 200.0, "FNP", p.debito, p.credito, 703, "RATEIO PARTE 2", 0, 0, 10});
}
