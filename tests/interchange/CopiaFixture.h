/*
 * Builds two companies for the copy tests: SetUp starts the system, registers company 1 and the
 * empty company 2 under the same central value 0, makes company 1 the working company and gives
 * only company 1 its table structures and sample rows. The sample rows carry nonzero ASS_OPR
 * values so tests can see signatures cleared in the destination. Tests then read and write company
 * folders through the public helpers. Those helpers are also what guard setups use, since they
 * receive the fixture by reference.
 */
#pragma once

// Two companies of one data folder: 001, the working company with a small
// chart, histories, income/expense items and a DRE model (rows carrying
// record signatures), and 002, the empty destination.

#include "tests/core/SistemaDeTeste.h"
#include "tests/support/ConsultaSupport.h"

#include "core/Contexto.h"
#include "core/CodigosConta.h"
#include "core/Estrutura.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QDir>

class CopiaFixture : public SistemaDeTeste {
protected:
    // The base setup runs first. ASSERT_TRUE stops SetUp if inicia fails, so no company is
    // registered on a system that did not start.
    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
        DefineOperador(1, "ZUVARU", QString(), 0);
        // Both companies get mat_emp 0, which is what lets a copy between them pass the
        // same-central check.
        for (int codigo : {1, 2})
            empresaNova(codigo, 0);
        DefineEmpresaDeTrabalho(1, 1, empresa(1), empresa(1));
        // Only company 1 gets these structures, so a destination table exists only when a test
        // creates it or the copy writes it.
        for (const char* t : {"TbPla", "TbPla2", "TbPlaG", "TbHis", "TbReD", "TbCen", "TbDreM", "TbDreD"})
            ASSERT_TRUE(VerificaEstrutura(t, t, empresa(1), DiretorioRaiz)) << t;
        // conta fixes ASS_OPR at 7, so the four accounts sum to 4 × 7 = 28 in the source.
        conta("1", 1, "ATIVO");
        conta("1.1", 2, "CIRCULANTE");
        conta("1.1.01", 3, "D'AVILA & FILHOS");
        conta("2", 40, "PASSIVO");
        sql(empresa(1), "INSERT INTO TbPlaG (CDE_PLA, CDR_PLA, NOM_PLA, ASS_OPR) VALUES ('9', 9, 'GER', 5)");
        // The doubled quote in the SQL literal stores the name PAGO A 'FULANO'.
        sql(empresa(1), "INSERT INTO TbHis (COD_HIS, NOM_HIS) VALUES (1, 'PAGO A ''FULANO''')");
        sql(empresa(1), "INSERT INTO TbReD (COD_RED, NOM_RED) VALUES (3, 'ALUGUEL')");
        sql(empresa(1), "INSERT INTO TbDreM (COD_DREM, DES_DREM, ASS_OPR) VALUES ('01', 'RECEITA', 4)");
        sql(empresa(1), "INSERT INTO TbDreD (COD_DRED, VIN_DRED) VALUES ('01', '3.1')");
        // Clears the messages raised during setup, so each test sees only its own.
        mensagens.clear();
    }

public:
    QString pastaEmpresa(int codigo) const { return empresa(codigo); }
    // The folder name is padded to three digits, so company 2 gets "002". The TbEmp row takes the
    // given central company in mat_emp.
    void empresaNova(int codigo, int matriz) {
        QDir().mkpath(db::Database::folderPath(DiretorioRaiz + "Tabelas") + "/" +
                      QString::number(codigo).rightJustified(3, '0'));
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.append());
        emp.field("cod_emp").setInteger(codigo);
        emp.field("nom_emp").setString(QString("EMPRESA %1").arg(codigo));
        emp.field("mat_emp").setInteger(matriz);
        ASSERT_TRUE(emp.post());
    }
    // P0 to P3 bind code, reduced code, name and date in that order. DIG_PLA is stored as 0, so a
    // check digit found in a copy was computed by the copy.
    void conta(const QString& codigo, int reduzido, const QString& nome, const QString& tabela = "TbPla") {
        sql(empresa(1),
            QString("INSERT INTO %1 (CDE_PLA, CDR_PLA, NOM_PLA, ASS_OPR, DAT_PLA, DIG_PLA) "
                    "VALUES (:P0, :P1, :P2, 7, :P3, 0)")
                .arg(tabela),
            {codigo, reduzido, nome, QDate(2024, 5, 6)});
    }
    int sql(const QString& pasta, const QString& texto, const QVariantList& valores = {}) {
        return testsupport::executaSql(pasta, texto, valores);
    }
    QVariant valor(const QString& pasta, const QString& texto, const QVariantList& valores = {}) {
        return testsupport::valorSql(pasta, texto, valores);
    }
};
