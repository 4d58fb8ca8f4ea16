// The DARF import on a company folder built in code: the prepared table
// TbLctDF in the journal's layout next to the journal and its totals.

#include "interchange/ImportaDarf.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/support/ConsultaSupport.h"

using entriestest::EmpresaDeLancamentos;
using entriestest::R;
using entriestest::criaTabela;
using entriestest::tbtotRecontado;

namespace {

struct Preparada {
    QVariant num;
    const char* data;
    const char* valor;
    const char* origem;
    qint64 registro;
    bool entra; // selected and written
};

class EmpresaComDarf : public EmpresaDeLancamentos {
public:
    EmpresaComDarf() {
        criaTabela(empresa, "TbLctDF", "TbLct");
        criaTabela(empresa, "TbEnc", "TbEnc");
    }
    void prepara(const Preparada& p) {
        testsupport::executaSql(empresa,
                                "INSERT INTO TbLctDF (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, COR_LCT, "
                                "DTV_LCT) VALUES (:P0, :P1, :P2, :P3, '1.1.01', '2.1.01', :P4, :P5)",
                                {p.num, QDate::fromString(p.data, "dd/MM/yyyy"), R(p.valor).toDouble(),
                                 QString::fromLatin1(p.origem), p.registro, QDate(2024, 3, 1)});
    }
    ResultadoImportacao importa(const QDate& inicio, const QDate& fim) {
        AmbienteImportacao a{empresa, empresa, ConfiguracaoEmpresa::novaEmpresa().codifica()};
        ServicoImportacao s(a);
        s.direitoDeInclusao = [](const QString& modulo) { return modulo == "IMPORTA_DARF"; };
        PedidoImportacao p;
        p.filtro.inicio = inicio;
        p.filtro.fim = fim;
        return s.executa(ImportaDarf(), p);
    }
    QStringList diarioResumido() const {
        QStringList r;
        for (const Lancamento& l : diario())
            r << QString("%1 %2 %3 %4 %5 %6")
                     .arg(l.numero)
                     .arg(l.origem)
                     .arg(l.registroOrigem)
                     .arg(l.data.toString("dd/MM"))
                     .arg(l.lote)
                     .arg(l.vencimento.isValid() ? "venc" : "");
        return r;
    }
};

// Which prepared rows a run takes: origin "DF", a number, the period. What
// it takes is what the next run recognises as its own.
const Preparada kPreparadas[] = {
    {1, "05/01/2024", "10,00", "DF", 11, true},
    {2, "31/01/2024", "20,00", "DF", 12, true},
    {3, "06/01/2024", "30,00", "LFE", 13, false},     // another program's tag
    {QVariant(), "07/01/2024", "40,00", "DF", 14, false}, // no number
    {5, "01/02/2024", "50,00", "DF", 15, false},       // after the period
    {6, "31/12/2023", "60,00", "DF", 16, false},       // before it
};

} // namespace

TEST(ImportaDarf, SelecionaEReconheceAsMesmasLinhas) {
    EmpresaComDarf e;
    for (const Preparada& p : kPreparadas)
        e.prepara(p);
    msg::ScriptedMessages script;
    const ResultadoImportacao r = e.importa(QDate(2024, 1, 1), QDate(2024, 1, 31));
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    QList<qint64> escritos;
    for (const TImportacao& t : r.registros)
        if (t.importado())
            escritos << t.COR_LCT;
    QList<qint64> esperados;
    for (const Preparada& p : kPreparadas)
        if (p.entra)
            esperados << p.registro;
    EXPECT_EQ(escritos, esperados);
    EXPECT_EQ(r.naoImportados, 0);
    // Each entry keeps its prepared date, the batch tag "0" and no due date.
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1 DF 11 05/01 0 ", "2 DF 12 31/01 0 "}));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// A second run of the period replaces exactly the first run's entries: a
// typed entry and another program's entry of the period stay, the totals
// equal the recount after each run.
TEST(ImportaDarf, ReimportacaoSubstituiExatamenteAPrimeira) {
    EmpresaComDarf e;
    for (const Preparada& p : kPreparadas)
        e.prepara(p);
    Lancamento digitado;
    digitado.numero = 1;
    digitado.data = QDate(2024, 1, 8);
    digitado.valor = R("3,00");
    digitado.contaFiscalDebito = "1.1.01";
    entriestest::insereNoDiario(e.empresa, digitado);
    Lancamento outro = digitado;
    outro.numero = 2;
    outro.origem = "LFE";
    outro.registroOrigem = 13;
    entriestest::insereNoDiario(e.empresa, outro);

    msg::ScriptedMessages script;
    ResultadoImportacao r = e.importa(QDate(2024, 1, 1), QDate(2024, 1, 31));
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.importados, 2);
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {}));

    e.prepara({7, "20/01/2024", "1,00", "DF", 17, true});
    script.expect(msg::Answer::Yes);
    r = e.importa(QDate(2024, 1, 1), QDate(2024, 1, 31));
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, 2);
    EXPECT_TRUE(script.texts().join("|").contains("Serão eliminados 2 lançamentos de 01/01/2024 a 31/01/2024"));
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1  0 08/01  ", "2 LFE 13 08/01  ", "3 DF 11 05/01 0 ",
                                               "4 DF 12 31/01 0 ", "5 DF 17 20/01 0 "}));
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {}));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// The prepared reduced codes go in unchanged with their own check digits,
// whatever the chart holds for the accounts (or whether it holds them at
// all); the entry is tagged "0" and counts in the company's totals.
TEST(ImportaDarf, CodigosReduzidosDaOrigemELote0) {
    EmpresaComDarf e;
    testsupport::executaSql(e.empresa,
                            "INSERT INTO TbLctDF (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, COR_LCT, "
                            "CRD_LCT, CRC_LCT) VALUES (1, :P0, 10.0, 'DF', '1.1.01', '9.9.99', 21, 123, 5)",
                            {QDate(2024, 1, 5)});
    msg::ScriptedMessages script;
    const ResultadoImportacao r = e.importa(QDate(2024, 1, 1), QDate(2024, 1, 31));
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].reduzidoDebito, 123); // the chart's 1.1.01 is 101, digit 7
    EXPECT_EQ(d[0].digitoDebito, 6);
    EXPECT_EQ(d[0].reduzidoCredito, 5);  // 9.9.99 is in no chart
    EXPECT_EQ(d[0].digitoCredito, 1);
    EXPECT_EQ(d[0].lote, "0");
    EXPECT_EQ(testsupport::valorSql(e.empresa, "SELECT LOT_LCT FROM TbLct").toString(), "0");
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {}));
    EXPECT_EQ(e.tbtot().size(), 1); // the company's row only
}
