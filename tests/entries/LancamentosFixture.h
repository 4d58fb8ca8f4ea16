#pragma once

// A company folder with the journal, its totals, the batch register and a
// small chart, built from the shipped dictionary, for the entry services.

#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "entries/GravacaoLancamento.h"
#include "entries/Totais.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/os/Paths.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace entriestest {

// An amount as the tests write it, in Brazilian notation, with up to the
// four decimals a stored amount keeps.
inline Money R(const char* texto) {
    Money m;
    EXPECT_TRUE(Money::parseTyped(QString::fromLatin1(texto), m, 4)) << texto;
    return m;
}

// Creates `tabela` in `pasta` with the dictionary's structure of `nome`.
inline void criaTabela(const QString& pasta, const QString& tabela, const QString& nome) {
    db::TableDef def = DicionarioDoPrograma().find(nome)->def;
    def.name = tabela;
    db::Database::instance().createTable(pasta, def);
}

// Inserts one journal row as written elsewhere and moves the totals by it.
inline void insereNoDiario(const QString& pasta, const Lancamento& l) {
    db::Query q;
    q.setDatabaseName(pasta);
    q.addLine("INSERT INTO TbLct (" + ColunasDoLancamento().join(", ") + ") VALUES (:" +
              ColunasDoLancamento().join(", :") + ")");
    DefineParametros(q, l);
    q.exec();
    MovimentoTotais m;
    m.entra("TbLct", l);
    m.aplica(pasta);
}

// The journal table `tabela` of `pasta` in number order.
inline QList<Lancamento> diarioDaPasta(const QString& pasta, const QString& tabela = QStringLiteral("TbLct")) {
    db::Query q;
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" ORDER BY NUM_LCT"));
    q.open();
    QList<Lancamento> linhas;
    for (q.first(); !q.eof(); q.next())
        linhas << LeLancamento(q);
    return linhas;
}

// Every TbTot row of `pasta` as "key=debit/credit", in key order.
inline QStringList tbtotDaPasta(const QString& pasta) {
    db::Query q;
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT COD_TOT, DEB_TOT, CRE_TOT FROM TbTot ORDER BY COD_TOT"));
    q.open();
    QStringList linhas;
    for (q.first(); !q.eof(); q.next())
        linhas << q.field("COD_TOT").asString() + u'=' + q.field("DEB_TOT").asMoney().format() + u'/' +
                      q.field("CRE_TOT").asMoney().format();
    return linhas;
}

class EmpresaDeLancamentos {
public:
    explicit EmpresaDeLancamentos(const QString& subpasta = QStringLiteral("Tabelas/001")) {
        ReiniciaContexto();
        empresa = folder.path() + u'/' + subpasta;
        paths::mkpath(empresa);
        for (const char* t : {"TbLct", "TbTot", "TbCtl", "TbPla"})
            criaTabela(empresa, QString::fromLatin1(t), QString::fromLatin1(t));
        DiretorioEmpresa = empresa;
        DiretorioCentral = empresa;
        CodigoOperador = 1;
        conta("1.1.01", 101, 7);
        conta("1.1.02", 102, 5);
        conta("2.1.01", 201, 3);
        conta("3.1.01", 301, 1);
    }
    ~EmpresaDeLancamentos() {
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }

    void conta(const QString& codigo, int reduzido, int digito) {
        db::Table t;
        t.setDatabaseName(empresa);
        t.setTableName(QStringLiteral("TbPla"));
        t.open();
        t.append();
        t.field("cde_pla").setString(codigo);
        t.field("cdr_pla").setInteger(reduzido);
        t.field("dig_pla").setInteger(digito);
        t.field("nom_pla").setString(QStringLiteral("CONTA ") + codigo);
        t.post();
    }

    void lote(const QString& numero, QDate inicio = {}, QDate fim = {}, Money deb = {}, Money cre = {},
              const QString& grd = {}, const QString& grc = {}) {
        db::Table t;
        t.setDatabaseName(empresa);
        t.setTableName(QStringLiteral("TbCtl"));
        t.open();
        t.append();
        t.field("num_lot").setString(numero);
        if (inicio.isValid())
            t.field("ini_lot").setDate(inicio);
        if (fim.isValid())
            t.field("fim_lot").setDate(fim);
        t.field("deb_lot").setMoney(deb);
        t.field("cre_lot").setMoney(cre);
        t.field("grd_lot").setString(grd);
        t.field("grc_lot").setString(grc);
        t.field("sta_lot").setString("A");
        t.post();
    }

    AmbienteLancamento ambiente(const QString& loteAtual = {}, const QString& cfg = {}) const {
        AmbienteLancamento a;
        a.pastaEmpresa = empresa;
        a.pastaCentral = empresa;
        a.loteAtual = loteAtual;
        a.configuracao = cfg.isEmpty() ? ConfiguracaoEmpresa::novaEmpresa().codifica() : cfg;
        a.operador = 1;
        return a;
    }

    // The journal in number order.
    QList<Lancamento> diario(const QString& tabela = QStringLiteral("TbLct")) const {
        return diarioDaPasta(empresa, tabela);
    }

    TotaisDaLinha totais(const QString& chave = {}) const { return LeTotais(empresa, chave); }

    // Every TbTot row as "key=debit/credit", in key order.
    QStringList tbtot() const { return tbtotDaPasta(empresa); }

    testsupport::TempFolder folder;
    QString empresa;
};

// The entry window's way to alter or delete entry `numero`: the row is
// signed first (with the signature dialogs), then the card's row is saved
// or deleted; a signing refused answers as the window's would stop.
inline RespostaGravacao alteraAssinado(ServicoLancamentos& s, qint64 numero, const CartaoLancamento& c) {
    RegistroDoCartao r;
    if (RespostaGravacao a = s.AssinaParaAlterar(numero, r); !a.gravado())
        return a;
    return s.gravaAlteracao(r, c);
}
inline RespostaGravacao excluiAssinado(ServicoLancamentos& s, qint64 numero) {
    RegistroDoCartao r;
    if (RespostaGravacao a = s.AssinaParaExcluir(numero, r); !a.gravado())
        return a;
    return s.exclui(r);
}

// A card with a date, a value and a debit account, the rest empty.
inline CartaoLancamento cartao(const char* valor, const QString& debito = QStringLiteral("1.1.01"),
                               const QString& credito = {}) {
    CartaoLancamento c;
    c.data = QDate(2024, 3, 15);
    c.valor = R(valor);
    c.contaFiscalDebito = debito;
    c.contaFiscalCredito = credito;
    return c;
}

inline LinhaContraPartida contraPartida(const char* valor, const QString& credito = QStringLiteral("2.1.01"),
                                        const QString& debito = {}) {
    LinhaContraPartida g;
    g.data = QDate(2024, 3, 15);
    g.valor = R(valor);
    g.contaFiscalCredito = credito;
    g.contaFiscalDebito = debito;
    return g;
}

// The totals recounted from the rows themselves, by the rules of the
// journal: key -> (debit, credit).
inline std::map<QString, std::pair<Money, Money>> recontagem(const QString& pasta, const QStringList& lotes) {
    std::map<QString, std::pair<Money, Money>> r;
    const auto conta = [&](const QString& chave, const Lancamento& l) {
        auto& [d, c] = r[chave];
        if (!l.contaFiscalDebito.trimmed().isEmpty())
            d += l.valor;
        if (!l.contaFiscalCredito.trimmed().isEmpty())
            c += l.valor;
    };
    r[QString()];
    for (const Lancamento& l : diarioDaPasta(pasta)) {
        conta(QString(), l);
        if (lotes.contains(l.lote))
            conta(l.lote, l);
    }
    for (const QString& lote : lotes) {
        r[lote];
        const QString tabela = "TbLcl" + lote.left(3) + lote.mid(4);
        if (db::Database::instance().exists(pasta, tabela))
            for (const Lancamento& l : diarioDaPasta(pasta, tabela))
                conta(lote, l);
    }
    return r;
}

inline std::map<QString, std::pair<Money, Money>> recontagem(const EmpresaDeLancamentos& e, const QStringList& lotes) {
    return recontagem(e.empresa, lotes);
}

// TbTot as the recount says it should read, in the form of tbtot().
inline QStringList tbtotRecontado(const QString& pasta, const QStringList& lotes) {
    QStringList linhas;
    for (const auto& [chave, somas] : recontagem(pasta, lotes))
        linhas << chave + u'=' + somas.first.format() + u'/' + somas.second.format();
    return linhas;
}

inline QStringList tbtotRecontado(const EmpresaDeLancamentos& e, const QStringList& lotes) {
    return tbtotRecontado(e.empresa, lotes);
}

// Where TbTot and a recount of the rows disagree (empty when they agree);
// the recount covers the company and every batch key TbTot has or the
// journal's rows name.
inline QString divergencias(const QString& pasta) {
    QStringList lotes;
    for (const QString& linha : tbtotDaPasta(pasta))
        if (!linha.startsWith(u'='))
            lotes << linha.section(u'=', 0, 0);
    for (const Lancamento& l : diarioDaPasta(pasta))
        if (ChaveDeLoteValida(l.lote) && !lotes.contains(l.lote))
            lotes << l.lote;
    const QStringList esperado = tbtotRecontado(pasta, lotes);
    const QStringList atual = tbtotDaPasta(pasta);
    return esperado == atual ? QString() : "TbTot " + atual.join(" ") + " recount " + esperado.join(" ");
}
inline QString divergencias(const EmpresaDeLancamentos& e) { return divergencias(e.empresa); }

} // namespace entriestest
