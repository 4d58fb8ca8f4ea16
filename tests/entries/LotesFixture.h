/*
 * Adds to the entries fixture a system folder next to the company folder. It holds operators,
 * their session table, the structure table and the program's dictionary, and the company folder
 * gains TbEnc. Tests build an EmpresaDeLotes and register operators and batches. They write rows
 * straight into journal-layout tables, then hand ambienteLotes() to ServicoLotes. The read helpers
 * query storage directly, so their answers can be compared with what the services report.
 * Operators logged in keep their session cursors in sessoes until the fixture is destroyed.
 */
#pragma once

// A company folder for the batch register: the entries fixture plus the
// system folder (operators, their logins and the dictionary the batch's own
// tables are made from).

#include "LancamentosFixture.h"
#include "core/Estrutura.h"
#include "core/Sessao.h"
#include "entries/Lotes.h"
#include "platform/db/Table.h"

#include <memory>
#include <vector>

namespace entriestest {

class EmpresaDeLotes : public EmpresaDeLancamentos {
public:
    // The base constructor puts the company at Tabelas/001, so the system folder is its parent
    // Tabelas; DiretorioRaiz keeps its trailing slash because ambienteLotes passes it on as raiz.
    EmpresaDeLotes() : EmpresaDeLancamentos(QStringLiteral("Tabelas/001")) {
        DiretorioRaiz = folder.path() + u'/';
        sistema = folder.path() + QStringLiteral("/Tabelas");
        for (const char* t : {"TbOpr", "TbOprLog", "TbVerEstru"})
            criaTabela(sistema, QString::fromLatin1(t), QString::fromLatin1(t));
        GravaDicionario(sistema, DicionarioDoPrograma());
        criaTabela(empresa, QStringLiteral("TbEnc"), QStringLiteral("TbEnc"));
        CodigoEmpresa = 1;
        operador(1, "ANA");
    }

    // Writes one TbOpr row in the system folder; lote goes to lot_opr, which loteDoOperador reads
    // back.
    void operador(int codigo, const char* nome, const QString& lote = {}, int empresaDoOperador = 1,
                  bool logado = false) {
        db::Query q;
        q.setDatabaseName(sistema);
        q.addLine(QStringLiteral("INSERT INTO TbOpr (cod_opr, nom_opr, emp_opr, lot_opr) VALUES (:C, :N, :E, :L)"));
        q.setParam("C", codigo);
        q.setParam("N", QString::fromLatin1(nome));
        q.setParam("E", empresaDoOperador);
        q.setParam("L", lote);
        q.exec();
        if (logado) {
            // Logged in at a live station: its session row held, as a login
            // holds it, by a cursor of its own kept open with the fixture.
            auto& sessao = sessoes.emplace_back(std::make_unique<db::Table>());
            sessao->setDatabaseName(sistema);
            sessao->setTableName(QStringLiteral("TbOprLog"));
            sessao->open();
            TomaSessao(*sessao, codigo);
        }
    }
    QString loteDoOperador(int codigo) const {
        db::Query q;
        q.setDatabaseName(sistema);
        q.addLine(QStringLiteral("SELECT lot_opr FROM TbOpr WHERE cod_opr = :C"));
        q.setParam("C", codigo);
        q.open();
        q.first();
        return q.field("lot_opr").asString();
    }
    // A batch key with no TbCtl row answers "-", so a missing batch is told apart from a status
    // such as "A" or "E".
    QString status(const QString& chave) const {
        db::Query q;
        q.setDatabaseName(empresa);
        q.addLine(QStringLiteral("SELECT STA_LOT FROM TbCtl WHERE NUM_LOT = :L"));
        q.setParam("L", chave);
        q.open();
        if (q.recordCount() == 0)
            return QStringLiteral("-");
        q.first();
        return q.field("STA_LOT").asString();
    }
    bool existe(const QString& tabela) const { return db::Database::instance().exists(empresa, tabela); }
    QStringList tabelas() const { return db::Database::instance().list(empresa); }

    // A row written straight into a journal-layout table.
    Lancamento linha(qint64 numero, const char* valor, const char* debito, const char* credito,
                     qint64 vinculo = 0, QDate data = QDate(2024, 3, 15)) {
        // vinculo ties a counter-entry to its main entry's number: linha(2, "5,00", "", "2.1.01",
        // 1) is the credit side of entry 1; plano is always 1.
        Lancamento l;
        l.numero = numero;
        l.data = data;
        l.valor = R(valor);
        l.contaFiscalDebito = QString::fromLatin1(debito);
        l.contaFiscalCredito = QString::fromLatin1(credito);
        l.vinculo = vinculo;
        l.plano = 1;
        return l;
    }
    // Unlike insereNoDiario this leaves TbTot untouched, which is why the tests run
    // RecalculaTotais after inserting; the column and parameter lists come from the same
    // ColunasDoLancamento() call order, so they line up.
    void insere(const QString& tabela, const Lancamento& l) {
        QStringList p;
        for (const QString& c : ColunasDoLancamento())
            p << u':' + c;
        db::Query q;
        q.setDatabaseName(empresa);
        q.addLine("INSERT INTO " + tabela + " (" + ColunasDoLancamento().join(u',') + ") VALUES (" + p.join(u',') +
                  ")");
        DefineParametros(q, l);
        q.exec();
    }

    // empresa and operador are 1 to match the CodigoEmpresa and the operator "ANA" the constructor
    // sets up.
    AmbienteLotes ambienteLotes(const QString& loteAtual = {}) const {
        AmbienteLotes a;
        a.pastaEmpresa = empresa;
        a.pastaSistema = sistema;
        a.raiz = DiretorioRaiz;
        a.empresa = 1;
        a.operador = 1;
        a.loteAtual = loteAtual;
        return a;
    }

    // Balance of every account (debits less credits) summed straight from
    // the journal and the batches' own tables, independently of TbTot.
    std::map<QString, Money> saldos() const {
        std::map<QString, Money> s;
        QStringList fontes{QStringLiteral("TbLct")};
        // Every TbLcl table except the _x companions is a source; the name is cut at the first dot
        // before use.
        for (const QString& t : tabelas())
            if (t.startsWith(QStringLiteral("TbLcl"), Qt::CaseInsensitive) && !t.contains(QStringLiteral("_x"), Qt::CaseInsensitive))
                fontes << t.section(u'.', 0, 0);
        for (const QString& t : fontes) {
            db::Query q;
            q.setDatabaseName(empresa);
            // Debits add the value and credits subtract it, so a 5,00 pair debiting 1.1.01 and
            // crediting 2.1.01 gives 1.1.01=5,00 and 2.1.01=-5,00; null accounts are skipped.
            q.addLine("SELECT CONTA, SUM(V) SALDO FROM (SELECT CFD_LCT CONTA, VAL_LCT V FROM " + t +
                      " WHERE CFD_LCT IS NOT NULL UNION ALL SELECT CFC_LCT CONTA, -VAL_LCT V FROM " + t +
                      " WHERE CFC_LCT IS NOT NULL) GROUP BY CONTA");
            q.open();
            for (q.first(); !q.eof(); q.next())
                s[q.field("CONTA").asString()] += q.field("SALDO").asMoney();
        }
        return s;
    }

    QString sistema;
    std::vector<std::unique_ptr<db::Table>> sessoes; // the session rows of operators logged in
};

} // namespace entriestest
