// The books' figures on the model company: the trial balance against SQL
// sums written here independently (by code prefix, not by the engine's
// walk up the levels), the ledger against the trial balance, the diary
// against the journal's rows.

#include "EmpresaModelo.h"

#include "core/CodigosConta.h"
#include "libs/quorvalindeto/Impressos.h"
#include "platform/db/Query.h"

#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <map>

namespace {

using modelo::EmpresaModelo;

livros::ServicosContas servicosDoPrograma() {
    return {[](const QString& c) { return QuantidadeNiveis(c); },
            [](const QString& c, int n, bool completa) { return CodigoNoNivel(c, n, completa); }};
}

// The code's leading levels above zero, each followed by "." ("1.1.00.000" -> "1.1."):
// every account of the group begins with it.
QString prefixoDoGrupo(const QString& conta) {
    QString prefixo;
    for (const QString& nivel : conta.split('.')) {
        if (nivel.toInt() == 0)
            break;
        prefixo += nivel + '.';
    }
    return prefixo;
}

struct Figuras {
    Money anterior, debitos, creditos;
};

// The figures of an account (or of a whole group, by prefix) from one SQL sum per figure.
Figuras figurasPorSql(const EmpresaModelo& m, const livros::LinhaBalancete& l, bool encerramentos = true) {
    const auto soma = [&](const char* coluna, const char* datas) {
        db::Query q;
        q.setDatabaseName(m.empresa);
        q.addLine(QString("SELECT SUM(VAL_LCT) S FROM TbLct WHERE %1 %2 :CONTA AND %3")
                      .arg(coluna, l.sintetica ? "LIKE" : "=", datas));
        q.addLine("AND (PLA_LCT IS NULL OR PLA_LCT <> 2)");
        if (!encerramentos)
            q.addLine("AND ENC_LCT = 0");
        q.setParam("CONTA", l.sintetica ? prefixoDoGrupo(l.conta) + "%" : l.conta);
        q.setParam("INI", QDate(2024, 1, 1));
        q.setParam("FIM", QDate(2024, 12, 31));
        q.open();
        return q.field("S").asMoney();
    };
    Figuras f;
    f.anterior = soma("CFD_LCT", "DAT_LCT < :INI") - soma("CFC_LCT", "DAT_LCT < :INI");
    f.debitos = soma("CFD_LCT", "DAT_LCT BETWEEN :INI AND :FIM");
    f.creditos = soma("CFC_LCT", "DAT_LCT BETWEEN :INI AND :FIM");
    return f;
}

Money somaDoLado(const EmpresaModelo& m, const char* coluna) {
    db::Query q;
    q.setDatabaseName(m.empresa);
    q.addLine(QString("SELECT SUM(VAL_LCT) S FROM TbLct WHERE %1 IS NOT NULL").arg(coluna));
    q.addLine("AND DAT_LCT BETWEEN '01/01/2024' AND '12/31/2024' AND (PLA_LCT IS NULL OR PLA_LCT <> 2)");
    q.open();
    return q.field("S").asMoney();
}

class LivrosTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    EmpresaModelo m{pasta.path()};

    void TearDown() override { db::Database::instance().closeAll(); }

    static std::map<QString, livros::LinhaBalancete> porConta(const livros::Balancete& b) {
        std::map<QString, livros::LinhaBalancete> r;
        for (const auto& l : b.linhas)
            r[l.conta] = l;
        return r;
    }
};

TEST_F(LivrosTest, BalanceteIgualASomasSqlPorContaEPorGrupo) {
    const livros::Balancete b = livros::calculaBalancete(m.escopo(), servicosDoPrograma());
    ASSERT_FALSE(b.linhas.isEmpty());
    int sinteticas = 0;
    for (const livros::LinhaBalancete& l : b.linhas) {
        SCOPED_TRACE(l.conta.toStdString());
        const Figuras f = figurasPorSql(m, l);
        EXPECT_EQ(l.anterior, f.anterior) << l.anterior.format().toStdString();
        EXPECT_EQ(l.debitos, f.debitos) << l.debitos.format().toStdString();
        EXPECT_EQ(l.creditos, f.creditos) << l.creditos.format().toStdString();
        EXPECT_EQ(l.atual(), f.anterior + f.debitos - f.creditos);
        sinteticas += l.sintetica;
    }
    EXPECT_EQ(sinteticas, 8); // every group of the chart has figures

    const auto c = porConta(b);
    // Hand-made figures: cash opens with the capital, ten 0,10 sum to exactly 1,00.
    const auto& caixa = c.at("1.1.01.001");
    EXPECT_EQ(caixa.anterior, Money::fromInt(10000));
    EXPECT_EQ(caixa.debitos, Money::fromInt(1));
    EXPECT_EQ(caixa.creditos.format(), "515,05"); // 500,05 + 10,00 + 5,00
    EXPECT_EQ(caixa.atual().format(), "9.485,95");
    EXPECT_FALSE(caixa.sintetica);
    EXPECT_EQ(caixa.reduzido, 11);
    // The group carries its accounts, the one the chart lacks included.
    const auto& disponivel = c.at("1.1.01.000");
    EXPECT_TRUE(disponivel.sintetica);
    EXPECT_EQ(disponivel.debitos.format(), "1.516,25"); // 1.500,25 + 1,00 + 10,00 + 5,00
    ASSERT_TRUE(c.count("1.1.01.009"));
    EXPECT_FALSE(c.at("1.1.01.009").noPlano);
    // A missing level is skipped; the level above still sums.
    EXPECT_EQ(c.at("1.2.00.000").debitos, Money::fromInt(2000));
    // Closed result accounts end at zero; accounts without figures are left out.
    EXPECT_TRUE(c.at("3.0.00.000").atual().isZero());
    EXPECT_FALSE(c.count("3.2.01.002"));

    // Totals: each entry once, debits and credits agree, and equal the journal's sums.
    EXPECT_EQ(b.totalDebitos, somaDoLado(m, "CFD_LCT"));
    EXPECT_EQ(b.totalCreditos, somaDoLado(m, "CFC_LCT"));
    EXPECT_EQ(b.totalDebitos, b.totalCreditos);
    EXPECT_TRUE(b.totalAnterior.isZero());
    // The first-level groups add up to the totals.
    EXPECT_EQ(c.at("1.0.00.000").debitos + c.at("2.0.00.000").debitos + c.at("3.0.00.000").debitos,
              b.totalDebitos);
}

TEST_F(LivrosTest, BalanceteSemEncerramentoEOutrosPlanosEPeriodos) {
    livros::Escopo e = m.escopo();
    e.incluiEncerramentos = false;
    const auto semEnc = porConta(livros::calculaBalancete(e, servicosDoPrograma()));
    for (const auto& [conta, l] : semEnc) {
        SCOPED_TRACE(conta.toStdString());
        const Figuras f = figurasPorSql(m, l, false);
        EXPECT_EQ(l.debitos, f.debitos);
        EXPECT_EQ(l.creditos, f.creditos);
    }
    EXPECT_EQ(semEnc.at("3.1.01.001").atual().format(), "-1.501,25");

    // The secondary chart's book sees only its own entry.
    e = m.escopo();
    e.planoSecundario = true;
    const livros::Balancete b2 = livros::calculaBalancete(e, servicosDoPrograma());
    EXPECT_EQ(b2.totalDebitos.format(), "999,00");
    EXPECT_EQ(b2.totalCreditos.format(), "999,00");

    // The next year opens with the closing balances; the result accounts open at zero.
    const auto seguinte =
        porConta(livros::calculaBalancete(m.escopo(QDate(2025, 1, 1), QDate(2025, 12, 31)), servicosDoPrograma()));
    EXPECT_EQ(seguinte.at("1.1.01.001").anterior.format(), "9.485,95");
    EXPECT_TRUE(seguinte.at("3.1.01.001").anterior.isZero());

    // Unticking the box leaves out the period's own closing entries only:
    // last year's closings still make the opening balances, so the result
    // accounts open at zero and the year's closing stays out of the period.
    for (const bool caixa : {true, false}) {
        SCOPED_TRACE(caixa);
        livros::Escopo proximo = m.escopo(QDate(2025, 1, 1), QDate(2025, 12, 31));
        proximo.incluiEncerramentos = caixa;
        const auto p = porConta(livros::calculaBalancete(proximo, servicosDoPrograma()));
        EXPECT_TRUE(p.at("3.1.01.001").anterior.isZero()) << p.at("3.1.01.001").anterior.format().toStdString();
        EXPECT_TRUE(p.at("3.0.00.000").anterior.isZero());
        EXPECT_EQ(p.at("2.3.01.002").anterior.format(), "-701,15");
        EXPECT_EQ(livros::percorreRazao(proximo, "3.1.01.001").anterior, Money());
        EXPECT_EQ(livros::percorreRazao(proximo, "2.3.01.002").anterior.format(), "-701,15");
    }

    // All accounts on request, figures or not.
    const livros::Balancete todas = livros::calculaBalancete(m.escopo(), servicosDoPrograma(), true);
    EXPECT_EQ(todas.linhas.size(), 18); // 17 of the chart and the one it lacks

    e.fim = e.inicio.addDays(-1);
    EXPECT_THROW(livros::calculaBalancete(e, servicosDoPrograma()), db::Error);
}

TEST_F(LivrosTest, RazaoTerminaNoSaldoDoBalancete) {
    const livros::Balancete b = livros::calculaBalancete(m.escopo(), servicosDoPrograma());
    int contas = 0;
    for (const livros::LinhaBalancete& l : b.linhas) {
        if (l.sintetica)
            continue;
        SCOPED_TRACE(l.conta.toStdString());
        ++contas;
        QDate anterior;
        qint64 numeroAnterior = 0;
        Money ultimo = Money::fromUnits(-1);
        const livros::Razao r = livros::percorreRazao(m.escopo(), l.conta, [&](const livros::LinhaRazao& x) {
            EXPECT_TRUE(!anterior.isValid() || anterior < x.data ||
                        (anterior == x.data && numeroAnterior <= x.numero));
            anterior = x.data;
            numeroAnterior = x.numero;
            ultimo = x.saldo;
        });
        EXPECT_EQ(r.anterior, l.anterior);
        EXPECT_EQ(r.debitos, l.debitos);
        EXPECT_EQ(r.creditos, l.creditos);
        EXPECT_EQ(r.atual(), l.atual());
        if (r.movimentos > 0) {
            EXPECT_EQ(ultimo, l.atual());
        }
    }
    EXPECT_EQ(contas, 9);

    // The expense account: the split entry's debit with its history, then the closing.
    std::vector<livros::LinhaRazao> linhas;
    livros::percorreRazao(m.escopo(), "3.2.01.001", [&](const livros::LinhaRazao& x) { linhas.push_back(x); });
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].numero, 3);
    EXPECT_EQ(linhas[0].historico, "PAGAMENTO DE ALUGUEL REF. FEVEREIRO");
    EXPECT_EQ(linhas[0].contrapartida, "");
    EXPECT_EQ(linhas[1].numero, 41);
    EXPECT_EQ(linhas[1].contrapartida, "2.3.01.002");
    EXPECT_TRUE(linhas[1].saldo.isZero());
}

TEST_F(LivrosTest, DiarioListaCadaLancamentoUmaVezComContrapartidasSobOLancamento) {
    std::vector<std::pair<qint64, bool>> ordem;
    const livros::ResumoDiario r =
        livros::percorreDiario(m.escopo(), [&](const livros::LancamentoDiario& l, bool contrapartida) {
            ordem.emplace_back(l.numero, contrapartida);
        });

    // Exactly the main chart's entries of the period, each once.
    QSet<qint64> esperados, listados;
    for (const auto& l : m.lancamentos)
        if (l.plano != 2 && l.data >= QDate(2024, 1, 1) && l.data <= QDate(2024, 12, 31))
            esperados.insert(l.numero);
    for (const auto& [numero, contrapartida] : ordem) {
        EXPECT_FALSE(listados.contains(numero)) << numero;
        listados.insert(numero);
    }
    EXPECT_EQ(listados, esperados);
    EXPECT_EQ(r.lancamentos, esperados.size());
    EXPECT_EQ(r.debitos, r.creditos);

    // The split entry is followed by its counter-entries; the orphan stands in its own place.
    const auto pos = [&](qint64 n) {
        return std::find_if(ordem.begin(), ordem.end(), [n](const auto& p) { return p.first == n; }) - ordem.begin();
    };
    EXPECT_EQ(pos(4), pos(3) + 1);
    EXPECT_EQ(pos(5), pos(3) + 2);
    EXPECT_TRUE(ordem[pos(4)].second);
    EXPECT_FALSE(ordem[pos(12)].second);
    EXPECT_LT(pos(6), pos(12)); // 1 March before 1 April
    EXPECT_EQ(ordem.back().first, 41);

    // A counter-entry dated after its main entry's period is listed once, in
    // the book of its own date: not under its entry in the entry's book.
    m.insere(m.empresa, "TbLct",
             {{"NUM_LCT", 50}, {"DAT_LCT", QDate(2024, 7, 1)}, {"CFD_LCT", "1.1.01.001"}, {"VAL_LCT", 3.0}});
    m.insere(m.empresa, "TbLct",
             {{"NUM_LCT", 51}, {"DAT_LCT", QDate(2024, 7, 2)}, {"CFC_LCT", "1.1.01.002"}, {"VAL_LCT", 3.0},
              {"VIN_LCT", 50}});
    ordem.clear();
    livros::percorreDiario(m.escopo(QDate(2024, 7, 1), QDate(2024, 7, 1)),
                           [&](const livros::LancamentoDiario& l, bool c) { ordem.emplace_back(l.numero, c); });
    ASSERT_EQ(ordem.size(), 1u);
    EXPECT_EQ(ordem[0], std::make_pair(qint64(50), false));
    ordem.clear();
    livros::percorreDiario(m.escopo(QDate(2024, 7, 2), QDate(2024, 7, 2)),
                           [&](const livros::LancamentoDiario& l, bool c) { ordem.emplace_back(l.numero, c); });
    ASSERT_EQ(ordem.size(), 1u);
    EXPECT_EQ(ordem[0], std::make_pair(qint64(51), false));
    // A period holding both dates lists it under its entry.
    ordem.clear();
    livros::percorreDiario(m.escopo(QDate(2024, 7, 1), QDate(2024, 7, 2)),
                           [&](const livros::LancamentoDiario& l, bool c) { ordem.emplace_back(l.numero, c); });
    ASSERT_EQ(ordem.size(), 2u);
    EXPECT_EQ(ordem[1], std::make_pair(qint64(51), true));
}

// The diary's lines are those of one statement joining each row to the entry
// it belongs to and sorting by that entry (the plain form of the book's
// order), line for line, whatever the counter-entries' dates and numbers.
TEST_F(LivrosTest, DiarioNaOrdemDaConsultaQueJuntaCadaLinhaASeuLancamento) {
    const struct {
        int numero;
        QDate data;
        int vinculo;
        int plano;
    } casos[] = {
        {70, QDate(2024, 3, 10), 0, 1},     // an entry ...
        {73, QDate(2024, 3, 10), 70, 1},    // ... its counter-entries in number order,
        {71, QDate(2024, 3, 9), 70, 1},     // one dated the day before it,
        {75, QDate(2024, 3, 12), 70, 1},    // one linked to in turn:
        {74, QDate(2024, 3, 11), 75, 1},    // its own counter-entry stands in its own place
        {77, QDate(2024, 3, 5), 0, 2},      // an entry of the other chart:
        {76, QDate(2024, 3, 5), 77, 1},     // its counter-entry in its own place
        {78, QDate(2024, 3, 6), 99999, 1},  // an entry that is not there
        {80, QDate(2024, 4, 2), 0, 1},      // an entry of April ...
        {79, QDate(2024, 3, 31), 80, 1},    // ... its counter-entry of March
        {90, QDate(2024, 3, 20), 0, 1},     // an entry numbered after
        {84, QDate(2024, 3, 20), 90, 1},    // its counter-entry
    };
    for (const auto& c : casos)
        m.insere(m.empresa, "TbLct",
                 {{"NUM_LCT", c.numero},
                  {"DAT_LCT", c.data},
                  {"CFD_LCT", c.vinculo ? "" : "1.1.01.001"},
                  {"CFC_LCT", c.vinculo ? "1.1.01.002" : ""},
                  {"VAL_LCT", 10.0 + c.numero / 100.0},
                  {"VIN_LCT", c.vinculo},
                  {"PLA_LCT", c.plano},
                  {"LOT_LCT", c.numero % 2 ? "002/2024" : ""}});
    for (const auto& [inicio, fim] : {std::pair{QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                      std::pair{QDate(2024, 3, 10), QDate(2024, 4, 30)},
                                      std::pair{QDate(2024, 1, 1), QDate(2024, 12, 31)}}) {
        SCOPED_TRACE(inicio.toString(Qt::ISODate).toStdString() + " " + fim.toString(Qt::ISODate).toStdString());
        db::Query q;
        q.setDatabaseName(m.empresa);
        q.addLine("SELECT L.NUM_LCT, L.DAT_LCT, L.CFD_LCT, L.CFC_LCT, L.VAL_LCT, L.VIN_LCT, L.LOT_LCT,");
        q.addLine("P.NUM_LCT PRINCIPAL FROM TbLct L LEFT JOIN TbLct P ON P.NUM_LCT = L.VIN_LCT AND L.VIN_LCT <> 0");
        q.addLine("AND (P.VIN_LCT IS NULL OR P.VIN_LCT = 0) AND P.DAT_LCT BETWEEN :INI AND :FIM");
        q.addLine("AND (P.PLA_LCT IS NULL OR P.PLA_LCT <> 2)");
        q.addLine("WHERE L.DAT_LCT BETWEEN :INI AND :FIM AND (L.PLA_LCT IS NULL OR L.PLA_LCT <> 2)");
        q.addLine("ORDER BY COALESCE(P.DAT_LCT, L.DAT_LCT), COALESCE(P.NUM_LCT, L.NUM_LCT),");
        q.addLine("CASE WHEN P.NUM_LCT IS NULL THEN 0 ELSE 1 END, L.NUM_LCT");
        q.setParam("INI", inicio);
        q.setParam("FIM", fim);
        q.open();
        QStringList esperadas, lidas;
        for (q.first(); !q.eof(); q.next())
            esperadas << QString("%1 %2 %3 %4 %5 %6 %7 %8")
                             .arg(q.field("NUM_LCT").asInteger())
                             .arg(q.field("DAT_LCT").asDate().toString(Qt::ISODate), q.field("CFD_LCT").asString(),
                                  q.field("CFC_LCT").asString(), q.field("VAL_LCT").asMoney().format())
                             .arg(q.field("VIN_LCT").asInteger())
                             .arg(q.field("LOT_LCT").asString())
                             .arg(!q.field("PRINCIPAL").isNull());
        livros::percorreDiario(m.escopo(inicio, fim), [&](const livros::LancamentoDiario& l, bool contrapartida) {
            lidas << QString("%1 %2 %3 %4 %5 %6 %7 %8")
                         .arg(l.numero)
                         .arg(l.data.toString(Qt::ISODate), l.contaDebito, l.contaCredito, l.valor.format())
                         .arg(l.vinculo)
                         .arg(l.lote)
                         .arg(contrapartida);
        });
        EXPECT_GE(esperadas.size(), 9);
        EXPECT_EQ(lidas.join('\n').toStdString(), esperadas.join('\n').toStdString());
    }
}

// Each month's diary holds exactly that month's rows, so its totals equal the
// month's trial balance, and the months' books together list every row once.
TEST_F(LivrosTest, DiariosDosMesesSomamComoOBalanceteDeCadaMes) {
    // An entry of January split into counter-entries of January and February.
    m.lanca({60, QDate(2024, 1, 30), "1.1.01.001", "", "70,00"});
    m.lanca({61, QDate(2024, 1, 30), "", "2.1.01.001", "30,00", 60});
    m.lanca({62, QDate(2024, 2, 2), "", "2.1.01.001", "40,00", 60});
    QSet<qint64> listados;
    for (int mes = 1; mes <= 12; ++mes) {
        SCOPED_TRACE(mes);
        const livros::Escopo e = m.escopo(QDate(2024, mes, 1), QDate(2024, mes, 1).addMonths(1).addDays(-1));
        const livros::ResumoDiario d = livros::percorreDiario(e, [&](const livros::LancamentoDiario& l, bool) {
            EXPECT_FALSE(listados.contains(l.numero)) << l.numero;
            EXPECT_TRUE(l.data >= e.inicio && l.data <= e.fim) << l.numero;
            listados.insert(l.numero);
        });
        const livros::Balancete b = livros::calculaBalancete(e, servicosDoPrograma());
        EXPECT_EQ(d.debitos, b.totalDebitos);
        EXPECT_EQ(d.creditos, b.totalCreditos);
    }
    EXPECT_TRUE(listados.contains(62));
}

// A caller that is slow with the lines (a book being painted) does not keep
// the journal's folder locked: once the read has run a while, the rest of
// its lines are handed on after it has ended, and another station's save
// goes through at once (no busy wait) while they are.
TEST_F(LivrosTest, ChamadorLentoNaoPrendeOsLancamentosDasOutrasEstacoes) {
    sqlite3* outra = nullptr;
    const QString arquivo = db::Database::folderPath(m.empresa) + "/Dados.db";
    ASSERT_EQ(sqlite3_open(arquivo.toUtf8().constData(), &outra), SQLITE_OK) << arquivo.toStdString();
    db::registerFunctions(outra);
    sqlite3_busy_timeout(outra, 0);
    const auto grava = [&](int numero) {
        const QByteArray sql = QString("UPDATE TbLct SET HVC_LCT = 'X%1' WHERE NUM_LCT = 2").arg(numero).toUtf8();
        return sqlite3_exec(outra, sql.constData(), nullptr, nullptr, nullptr);
    };
    const auto verifica = [&](auto percorre) {
        int linhas = 0, gravadas = 0;
        percorre([&] {
            if (linhas++ == 0)
                QThread::msleep(1100);
            else if (grava(linhas) == SQLITE_OK)
                ++gravadas;
        });
        return std::make_pair(linhas, gravadas);
    };
    std::vector<qint64> ordem;
    const auto [diario, gravadasNoDiario] = verifica([&](const std::function<void()>& f) {
        livros::percorreDiario(m.escopo(), [&](const livros::LancamentoDiario& l, bool) {
            ordem.push_back(l.numero);
            f();
        });
    });
    EXPECT_GT(diario, 10);
    EXPECT_EQ(gravadasNoDiario, diario - 1);
    // The same lines in the same order as a quick caller gets them.
    std::vector<qint64> rapida;
    livros::percorreDiario(m.escopo(), [&](const livros::LancamentoDiario& l, bool) { rapida.push_back(l.numero); });
    EXPECT_EQ(ordem, rapida);

    Money ultimo;
    livros::Razao r;
    const auto [razao, gravadasNoRazao] = verifica([&](const std::function<void()>& f) {
        r = livros::percorreRazao(m.escopo(), "1.1.01.001", [&](const livros::LinhaRazao& l) {
            ultimo = l.saldo;
            f();
        });
    });
    EXPECT_EQ(razao, r.movimentos);
    EXPECT_EQ(gravadasNoRazao, razao - 1);
    EXPECT_EQ(ultimo, r.atual());
    sqlite3_close(outra);
}

TEST_F(LivrosTest, DreDoModeloDaOsValoresDasLinhas) {
    m.criaDre();
    livros::ModeloDemonstrativo modelo;
    modelo.pasta = m.empresa;
    const auto linhas = livros::calculaDemonstrativo(m.escopo(), servicosDoPrograma(), modelo);
    ASSERT_EQ(linhas.size(), 5);
    const struct {
        const char* codigo;
        bool temValor;
        const char* valor;
    } esperado[] = {{"1.00", true, "1.501,25"},
                    {"2.00", false, "0,00"},
                    {"2.01", true, "-800,10"},
                    {"3.00", true, "701,15"},
                    {"4.00", true, "701,15"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(esperado[i].codigo);
        EXPECT_EQ(linhas[i].codigo, esperado[i].codigo);
        EXPECT_EQ(linhas[i].temValor, esperado[i].temValor);
        EXPECT_EQ(linhas[i].valor.format(), esperado[i].valor);
    }
    EXPECT_EQ(linhas[0].descricao, "RECEITA BRUTA");
    EXPECT_EQ(linhas[2].nivel, 2);
    // The next year has no movement: every line is zero.
    for (const auto& l : livros::calculaDemonstrativo(m.escopo(QDate(2025, 1, 1), QDate(2025, 1, 2)),
                                                      servicosDoPrograma(), modelo))
        EXPECT_TRUE(l.valor.isZero()) << l.codigo.toStdString();
}

// One account's credits minus debits over the rows a WHERE clause picks, summed by SQL.
Money creditoMenosDebitoPorSql(const EmpresaModelo& m, const QString& conta, const QString& onde) {
    db::Query q;
    q.setDatabaseName(m.empresa);
    q.addLine("SELECT SUM(CASE WHEN CFC_LCT = :CONTA THEN VAL_LCT END) C,");
    q.addLine("SUM(CASE WHEN CFD_LCT = :CONTA THEN VAL_LCT END) D FROM TbLct");
    q.addLine("WHERE (PLA_LCT IS NULL OR PLA_LCT <> 2) AND (" + onde + ")");
    q.setParam("CONTA", conta);
    q.setParam("INI", QDate(2024, 1, 1));
    q.setParam("FIM", QDate(2024, 12, 31));
    q.open();
    return q.field("C").asMoney() - q.field("D").asMoney();
}

TEST_F(LivrosTest, LinhasComSaldoAnteriorEApenasEncerramentosETitulos) {
    EmpresaModelo::cria(m.empresa, "TbDOARM");
    EmpresaModelo::cria(m.empresa, "TbDOARD");
    const struct {
        const char* codigo;
        const char* origem;
        const char* spa;
        const char* enc;
        const char* tit;
        const char* conta;
        QString ondeSql; // the rows whose credits minus debits the line shows
    } casos[] = {
        {"1.00", "0", "N", "N", "S", "", ""},
        // the period's movement, the closing entries left out
        {"1.01", "1", "N", "N", "N", "2.3.01.002", "DAT_LCT BETWEEN :INI AND :FIM AND ENC_LCT = 0"},
        // the balance before the period, every entry counted
        {"1.02", "1", "S", "N", "N", "1.1.01.001", "DAT_LCT < :INI"},
        // that balance plus the period's closing entries only
        {"1.03", "1", "S", "S", "N", "2.3.01.002", "DAT_LCT < :INI OR (DAT_LCT <= :FIM AND ENC_LCT <> 0)"},
        {"1.04", "1", "S", "S", "N", "3.1.01.001", "DAT_LCT < :INI OR (DAT_LCT <= :FIM AND ENC_LCT <> 0)"},
        // the closing flag counts only with the previous balance's
        {"1.05", "1", "N", "S", "N", "3.1.01.001", "DAT_LCT BETWEEN :INI AND :FIM AND ENC_LCT = 0"},
        {"2.00", "0", "N", "N", "S", "", ""},
    };
    for (const auto& c : casos) {
        m.insere(m.empresa, "TbDOARM",
                 {{"COD_DOARM", c.codigo}, {"DES_DOARM", QString("LINHA %1").arg(c.codigo)}, {"ORG_DOARM", c.origem},
                  {"SPA_doarm", c.spa}, {"ENC_doarm", c.enc}, {"tit_doarm", c.tit}});
        if (*c.conta)
            m.insere(m.empresa, "TbDOARD", {{"COD_DOARD", c.codigo}, {"VIN_DOARD", c.conta}});
    }
    livros::ModeloDemonstrativo modelo{m.empresa, "TbDOARM", "TbDOARD"};
    EXPECT_TRUE(livros::modeloMarcaTitulos(modelo));
    const auto linhas = livros::calculaDemonstrativo(m.escopo(), servicosDoPrograma(), modelo);
    ASSERT_EQ(linhas.size(), std::size(casos));
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const auto& c = casos[i];
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(linhas[i].titulo, QString(c.tit) == "S");
        if (*c.conta) {
            EXPECT_EQ(linhas[i].valor, creditoMenosDebitoPorSql(m, c.conta, c.ondeSql))
                << linhas[i].valor.format().toStdString();
        }
    }
    // The figures by hand: the retained earnings take the year's result only at the closing.
    EXPECT_TRUE(linhas[1].valor.isZero());
    EXPECT_EQ(linhas[2].valor.format(), "-10.000,00");
    EXPECT_EQ(linhas[3].valor.format(), "701,15");
    EXPECT_EQ(linhas[4].valor.format(), "-1.501,25"); // the closing's debit to the revenue, its sales apart
    EXPECT_EQ(linhas[5].valor.format(), "1.501,25");
    // The DRE has no title flag.
    m.criaDre();
    EXPECT_FALSE(livros::modeloMarcaTitulos({m.empresa, "TbDREM", "TbDRED"}));
}

TEST_F(LivrosTest, TotaisMensaisPorContaIguaisASomasSql) {
    std::vector<livros::TotalMensal> totais;
    livros::percorreTotaisMensais(m.escopo(), [&](const livros::TotalMensal& t) { totais.push_back(t); });
    ASSERT_FALSE(totais.empty());
    Money debitos, creditos;
    for (size_t i = 0; i < totais.size(); ++i) {
        const livros::TotalMensal& t = totais[i];
        SCOPED_TRACE((t.conta + " " + t.mes.toString("MM/yyyy")).toStdString());
        if (i > 0) { // months in order, accounts in code order inside each
            EXPECT_TRUE(totais[i - 1].mes < t.mes || (totais[i - 1].mes == t.mes && totais[i - 1].conta < t.conta));
        }
        const auto soma = [&](const char* coluna) {
            db::Query q;
            q.setDatabaseName(m.empresa);
            q.addLine(QString("SELECT SUM(VAL_LCT) S FROM TbLct WHERE %1 = :CONTA").arg(coluna));
            q.addLine("AND DAT_LCT BETWEEN :INI AND :FIM AND (PLA_LCT IS NULL OR PLA_LCT <> 2)");
            q.setParam("CONTA", t.conta);
            q.setParam("INI", t.mes);
            q.setParam("FIM", t.mes.addMonths(1).addDays(-1));
            q.open();
            return q.field("S").asMoney();
        };
        EXPECT_EQ(t.debitos, soma("CFD_LCT"));
        EXPECT_EQ(t.creditos, soma("CFC_LCT"));
        debitos += t.debitos;
        creditos += t.creditos;
    }
    EXPECT_EQ(debitos, somaDoLado(m, "CFD_LCT"));
    EXPECT_EQ(creditos, somaDoLado(m, "CFC_LCT"));
    // May: ten sales of 0,10 in one line of cash.
    const auto maio = std::find_if(totais.begin(), totais.end(), [](const livros::TotalMensal& t) {
        return t.mes == QDate(2024, 5, 1) && t.conta == "1.1.01.001";
    });
    ASSERT_NE(maio, totais.end());
    EXPECT_EQ(maio->debitos, Money::fromInt(1));
}

TEST_F(LivrosTest, GrupoNoBalancoPelaNaturezaDaConta) {
    const QHash<QString, int> naturezas = {{"2.0.00.000", 2}, {"2.3.00.000", 3}, {"9.0.00.000", 5}};
    const struct {
        const char* conta;
        int natureza;
        livros::GrupoBalanco grupo;
    } casos[] = {
        {"1.1.01.001", 0, livros::GrupoBalanco::Ativo},             // no nature anywhere: first level 1
        {"2.1.01.001", 0, livros::GrupoBalanco::Passivo},           // the group's nature
        {"2.3.01.002", 0, livros::GrupoBalanco::PatrimonioLiquido}, // the nearest group's nature
        {"2.3.01.003", 1, livros::GrupoBalanco::Ativo},             // the account's own nature first
        {"3.1.01.001", 4, livros::GrupoBalanco::Resultado},
        {"4.1.01.001", 6, livros::GrupoBalanco::Resultado},
        {"9.1.01.001", 0, livros::GrupoBalanco::Compensacao},
        {"5.1.01.001", 0, livros::GrupoBalanco::Resultado},         // first level other than 1 and 2
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conta);
        livros::LinhaBalancete l;
        l.conta = c.conta;
        l.natureza = c.natureza;
        EXPECT_EQ(livros::grupoNoBalanco(l, naturezas, servicosDoPrograma()), c.grupo);
    }
}

} // namespace
