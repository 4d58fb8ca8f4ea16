// The commercial import on a company folder built in code: the prepared
// entries in TBLCTCM, the journal and its totals.

#include "interchange/ImportaComercial.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/support/ConsultaSupport.h"

using entriestest::EmpresaDeLancamentos;
using entriestest::R;
using entriestest::tbtotRecontado;

namespace {

class EmpresaComComercial : public EmpresaDeLancamentos {
public:
    EmpresaComComercial() { entriestest::criaTabela(empresa, "TBLCTCM", "TbLct"); }
    void fonte(qint64 num, const char* data, const char* valor, const char* origem, const char* debito,
               const char* credito) {
        testsupport::executaSql(empresa,
                                "INSERT INTO TBLCTCM (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, COR_LCT, "
                                "CRD_LCT) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7)",
                                {num, QDate::fromString(data, "dd/MM/yyyy"), R(valor).toDouble(), origem, debito,
                                 credito, 100 + num, 101});
    }
    ResultadoImportacao importa(TipoComercial tipo) const {
        ServicoImportacao s(AmbienteImportacao{empresa, empresa, ConfiguracaoEmpresa::novaEmpresa().codifica()});
        s.direitoDeInclusao = [](const QString&) { return true; };
        PedidoImportacao p;
        p.filtro.inicio = QDate(2024, 1, 1);
        p.filtro.fim = QDate(2024, 1, 31);
        return s.executa(ImportaComercial(tipo), p);
    }
    QStringList diarioResumido() const {
        QStringList r;
        for (const Lancamento& l : diario())
            r << QString("%1 %2 %3 %4").arg(l.numero).arg(l.origem).arg(l.registroOrigem).arg(l.valor.format());
        return r;
    }
};

} // namespace

TEST(ImportaComercial, OrigensEMovimentos) {
    EXPECT_EQ(OrigensDoComercial(TipoComercial::Entradas), (QStringList{"CMC", "CDV", "CBE"}));
    EXPECT_EQ(OrigensDoComercial(TipoComercial::Saidas), (QStringList{"CMV", "CMS", "CMO", "CMI", "CDC", "CBS"}));
    EXPECT_EQ(OrigensDoComercial(TipoComercial::Ambos).size(), 9);
    const std::pair<const char*, const char*> casos[] = {
        {"CMC", "Compras"},        {"CDV", "Devolução de Vendas"},  {"CBE", "Balanço de Entrada"},
        {"CMV", "Vendas"},         {"CMS", "Sucateamento"},         {"CMO", "Orçamento"},
        {"CMI", "Consumo Interno"}, {"CDC", "Devolução de Compras"}, {"CBS", "Balanço de Saída"},
        {"LFE", ""},               {"", ""},
    };
    for (const auto& [origem, descricao] : casos)
        EXPECT_EQ(DescricaoMovimento(origem), QString::fromUtf8(descricao)) << origem;
    const CondicaoSql c = *ImportaComercial(TipoComercial::Entradas).condicaoOrigem();
    EXPECT_FALSE(c.texto.contains("CMC")); // bound, not pasted
    EXPECT_EQ(c.parametros.size(), 3);
}

// "Entradas" neither reads nor replaces exits; a negative value is written,
// a zero value or a row without fiscal accounts is listed "NÃO"; a second
// run of the period with "Ambos" replaces exactly the first run's entries
// and the totals equal the recount before and after.
TEST(ImportaComercial, ReimportacaoSubstituiExatamenteAPrimeira) {
    EmpresaComComercial e;
    e.fonte(1, "05/01/2024", "100,00", "CMC", "1.1.01", "2.1.01");
    e.fonte(2, "06/01/2024", "-4,00", "CDV", "1.1.01", "");
    e.fonte(3, "07/01/2024", "0,00", "CBE", "1.1.01", "2.1.01");
    e.fonte(4, "08/01/2024", "9,00", "CBE", "", "");
    e.fonte(5, "09/01/2024", "50,00", "CMV", "2.1.01", "1.1.01");
    e.fonte(6, "10/01/2024", "7,00", "LFE", "1.1.01", "");
    msg::ScriptedMessages script;
    ResultadoImportacao r = e.importa(TipoComercial::Entradas);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.importados, 2);
    EXPECT_EQ(r.naoImportados, 2);
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1 CMC 101 100,00", "2 CDV 102 -4,00"}));
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {}));
    EXPECT_EQ(e.diario()[0].reduzidoDebito, 101);

    r = e.importa(TipoComercial::Saidas); // no earlier exits: nothing asked
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, 0);
    EXPECT_EQ(script.count(), 0);
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1 CMC 101 100,00", "2 CDV 102 -4,00", "3 CMV 105 50,00"}));

    e.fonte(7, "11/01/2024", "1,00", "CMI", "1.1.01", "");
    script.expect(msg::Answer::Yes);
    r = e.importa(TipoComercial::Ambos);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, 3);
    EXPECT_TRUE(script.texts().join("|").contains("Serão eliminados 3 lançamentos de 01/01/2024 a 31/01/2024"));
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1 CMC 101 100,00", "2 CDV 102 -4,00", "3 CMV 105 50,00",
                                               "4 CMI 107 1,00"}));
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {}));
    EXPECT_TRUE(script.unexpected().isEmpty());
}
