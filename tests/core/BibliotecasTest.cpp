// The run-time library interface against a recording library: each test
// copies the test library into its own program folder under the names of the
// real libraries and reads back what every export received, in order.

#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "platform/messages/ScriptedMessages.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace bibliotecas;

namespace {

// Lowercase hexadecimal with a 0x prefix, matching the form in which the record file writes each
// pointer argument.
QString hex(quintptr v) {
    return QStringLiteral("0x") + QString::number(v, 16);
}

// Points the library folder at a temporary folder and fills every service and reference with a
// fake address. The recording library writes a line per load, call and release, and the tests read
// those lines back.
class BibliotecasTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    // Fake handles: every table and routine gets an address of its own.
    QHash<QString, quintptr> enderecos;

    void SetUp() override {
        DefinePastaBibliotecas(pasta.path());
        // Tells the recording library the path of the record file it writes. The tests read the
        // same file through registro().
        qputenv("CONTAB_TESTLIB_REGISTRO", QFile::encodeName(pasta.file("registro.txt")));

        ServicosBiblioteca& s = Servicos();
        // Services get addresses from 0x5000 in steps of 0x10, so the second service in the list
        // gets 0x5010. The pointers are never called; the recording library only writes their
        // values.
        quintptr proximo = 0x5000;
#define FALSA_ROTINA(nome)                                                                                   \
    enderecos.insert(QStringLiteral(#nome), proximo);                                                        \
    s.nome = reinterpret_cast<ContabFn_##nome>(proximo);                                                     \
    proximo += 0x10;
        // Expands the macro once for each service named by CONTAB_LISTA_SERVICOS, storing the name
        // and overwriting that service in Servicos().
        CONTAB_LISTA_SERVICOS(FALSA_ROTINA)
#undef FALSA_ROTINA

        auto handle = [this](const QString& chave) -> void* {
            if (!enderecos.contains(chave))
                enderecos.insert(chave, 0x100000 + 0x10 * enderecos.size());
            return reinterpret_cast<void*>(enderecos.value(chave));
        };
        Referencias r;
        // The P_ and E_ prefixes and the Sessao key are the names that appear in the expected
        // argument lists.
        r.padroes = [handle](const QString& c) { return handle("P_" + c); };
        r.empresa = [handle](const QString& c) { return handle("E_" + c); };
        r.sessao = [handle]() { return handle(QStringLiteral("Sessao")); };
        DefineReferencias(r);

        // These globals are the sources of the values listed in proprios in the argument test.
        DiretorioRaiz = "/dados/";
        DiretorioEmpresa = "/dados/TABELAS\\007";
        DiretorioCentral = "/dados/TABELAS\\003";
        LoteAtual = "012/2024";
        VersaoPrograma = "3.21";
        CodigoOperador = 42;
        TemMatriz = true;
    }

    void TearDown() override {
        // All six libraries are released, whichever ones a test loaded, so no library stays loaded
        // for the next test.
        for (auto b : {Biblioteca::Cadastros, Biblioteca::Relatorios, Biblioteca::Ecd, Biblioteca::Fcont,
                       Biblioteca::Efd, Biblioteca::Manad})
            biblioteca(b).libera();
        // Restores the real routines, which later tests such as RotinasDeContasPelaInterfaceC call
        // for real.
        Servicos() = ServicosPadrao();
        DefineReferencias({});
        DefinePastaBibliotecas({});
        qunsetenv("CONTAB_TESTLIB_REGISTRO");
    }

    // Puts the recording library (or the one without exports) in the program folder as `nome`.
    void instala(const QString& nome, const QString& origem = QStringLiteral("TesteBiblioteca.so")) {
        const QString de = QDir(testsupport::testBinDir()).absoluteFilePath(origem);
        ASSERT_TRUE(QFile::exists(de)) << de.toStdString();
        ASSERT_TRUE(QFile::copy(de, pasta.file(nome)));
    }

    QStringList registro() const {
        const QString texto = QString::fromUtf8(pasta.read("registro.txt"));
        // Empty lines, including the one after the final newline, are dropped.
        return texto.split('\n', Qt::SkipEmptyParts);
    }

    // The lines of the record that are calls (not loads or unloads).
    QStringList chamadas() const {
        QStringList r;
        for (const QString& l : registro())
            if (!l.startsWith("carregada\t") && !l.startsWith("liberada\t"))
                r << l;
        return r;
    }

    int contaLinhas(const QString& linha) const {
        return registro().count(linha);
    }
};

// ---------------------------------------------------------------------------
// Argument lists

struct CasoArgs {
    const char* exportacao;
    const char* arquivo;
    std::function<bool()> chama;
    // Space-separated argument names. Each one must appear in the call's record line as
    // name=value, in the same position.
    const char* campos; // the export's arguments in order
};

// The nine fListagem exports share this list. They are added after the explicit cases in
// casosArgs.
const char* const kListagem =
    "P_TbOpr P_TbEmp Sessao CodigoAplicacao PosicionaOperador IconeDoOperador DiretorioCentral TrataErro "
    "GravaErroSQL PosicionaEmpresa PrimeiraLetraMaiuscula DiretorioRaiz TestaData DiretorioEmpresa "
    "AbreTabelasForm FechaTabelasForm LiberaListaTabelas SuspendeAtalhos RestauraAtalhos";
// Shared by fExporta_Quorvalindeto, its V3 form and fExporta_FCont.
const char* const kExportaSped =
    "P_TbEmp E_TbPla E_TbPlaG E_TbDREM E_TbDRED E_TbCen P_TbCTD E_TbHis E_TbEnc DiretorioEmpresa "
    "DiretorioCentral DiretorioRaiz LoteAtual TrataErro AlignText PosicionaEmpresa SelecionaRegistros "
    "AbreTabelasForm FechaTabelasForm LiberaListaTabelas SuspendeAtalhos RestauraAtalhos";
// Shared by the three configuration exports.
const char* const kConfigSped = "DiretorioEmpresa DiretorioCentral DiretorioRaiz TrataErro AlignText "
                                "PosicionaEmpresa AbreTabelasForm FechaTabelasForm LiberaListaTabelas "
                                "SuspendeAtalhos RestauraAtalhos";
// Shared by fBalanco and fBalancete.
const char* const kBalanco =
    "P_TbEmp E_TbPla E_TbPlaG E_TbCen P_TbCTD P_TbOpr DiretorioEmpresa DiretorioCentral DiretorioRaiz "
    "CodigoOperador TrataErro FormataReduzido GravaErroSQL CodigoNoNivel QuantidadeNiveis ContaDoGrupo "
    "SeparaNiveis PosicionaEmpresa PrimeiraLetraMaiuscula SelecionaRegistros TestaData ConfiguraImpressora "
    "AlignText FechaTabelasForm AbreTabelasForm LiberaListaTabelas SuspendeAtalhos RestauraAtalhos";
// Shared by fDeclaracao and fRessalva.
const char* const kDeclaracao =
    "P_TbEmp P_TbCTD DiretorioEmpresa DiretorioRaiz TestaData PosicionaEmpresa PrimeiraLetraMaiuscula "
    "FechaTabelasForm AbreTabelasForm LiberaListaTabelas ConfiguraImpressora AlignText SuspendeAtalhos "
    "RestauraAtalhos";

// Builds 25 explicit cases plus the 9 generic listings, 34 in all, which is the count the test
// asserts.
std::vector<CasoArgs> casosArgs() {
    std::vector<CasoArgs> c = {
        {"fDemonstrativo", "Quorvalindeto.so", [] { return fDemonstrativo("DOAR1", 2); },
         "P_TbEmp E_TbPla E_TbLinhas E_TbVinculos P_TbCTD ItemMenu TipoDemonstrativo DiretorioEmpresa "
         "DiretorioCentral DiretorioRaiz CodigoOperador TrataErro GravaErroSQL CodigoNoNivel "
         "QuantidadeNiveis "
         "TestaData PosicionaEmpresa PrimeiraLetraMaiuscula ContaSintetica StrToFloatDef ConfiguraImpressora "
         "AlignText FechaTabelasForm AbreTabelasForm LiberaListaTabelas SuspendeAtalhos RestauraAtalhos"},
        {"fDiario", "Quorvalindeto.so", [] { return fDiario(2); },
         "P_TbEmp E_TbPla E_TbPlaG E_TbCen P_TbCTD E_TbHis E_TbNpg DiretorioEmpresa DiretorioCentral "
         "DiretorioRaiz VersaoPrograma ModeloDiario TrataErro GravaErroSQL CodigoNoNivel QuantidadeNiveis "
         "SelecionaRegistros TestaData PosicionaEmpresa PrimeiraLetraMaiuscula ConfiguraImpressora AlignText "
         "FechaTabelasForm AbreTabelasForm LiberaListaTabelas SuspendeAtalhos RestauraAtalhos"},
        {"fRazao", "Quorvalindeto.so", [] { return fRazao(); },
         "P_TbEmp E_TbPla E_TbPlaG E_TbCen E_TbHis E_TbNpg DiretorioEmpresa DiretorioCentral TrataErro "
         "GravaErroSQL CodigoNoNivel QuantidadeNiveis SelecionaRegistros TestaData PosicionaEmpresa "
         "PrimeiraLetraMaiuscula FormataReduzido SeparaNiveis ConfiguraImpressora AlignText FechaTabelasForm "
         "AbreTabelasForm LiberaListaTabelas SuspendeAtalhos RestauraAtalhos"},
        {"fBalanco", "Quorvalindeto.so", [] { return fBalanco(); }, kBalanco},
        {"fBalancete", "Quorvalindeto.so", [] { return fBalancete(); }, kBalanco},
        {"fSaldos", "Quorvalindeto.so", [] { return fSaldos(); },
         "P_TbEmp E_TbPla E_TbPlaG E_TbCen P_TbCTD DiretorioEmpresa DiretorioCentral DiretorioRaiz "
         "CodigoOperador TrataErro FormataReduzido GravaErroSQL CodigoNoNivel QuantidadeNiveis ContaDoGrupo "
         "SeparaNiveis PosicionaEmpresa PrimeiraLetraMaiuscula SelecionaRegistros TestaData "
         "ConfiguraImpressora "
         "AlignText FechaTabelasForm AbreTabelasForm LiberaListaTabelas SuspendeAtalhos RestauraAtalhos"},
        {"fTermos", "Quorvalindeto.so", [] { return fTermos(); },
         "P_TbEmp E_TbNpg P_TbCTD DiretorioEmpresa DiretorioRaiz TestaData PosicionaEmpresa "
         "PrimeiraLetraMaiuscula FechaTabelasForm AbreTabelasForm LiberaListaTabelas ConfiguraImpressora "
         "AlignText SuspendeAtalhos RestauraAtalhos"},
        {"fNotasExp", "Quorvalindeto.so", [] { return fNotasExp(); },
         "P_TbEmp P_TbCTD DiretorioEmpresa DiretorioRaiz ConfiguraImpressora AlignText FechaTabelasForm "
         "AbreTabelasForm LiberaListaTabelas SuspendeAtalhos RestauraAtalhos"},
        {"fDeclaracao", "Quorvalindeto.so", [] { return fDeclaracao(); }, kDeclaracao},
        {"fRessalva", "Quorvalindeto.so", [] { return fRessalva(); }, kDeclaracao},
        {"fLancamentos", "Quorvalindeto.so", [] { return fLancamentos(); },
         "P_TbEmp E_TbPla E_TbPlaG E_TbCen E_TbHis E_TbLan DiretorioEmpresa LoteAtual TestaData "
         "CodigoNoNivel "
         "QuantidadeNiveis SelecionaRegistros FormataReduzido PosicionaEmpresa PrimeiraLetraMaiuscula "
         "TrataErro "
         "GravaErroSQL SuspendeAtalhos RestauraAtalhos"},
        {"fListagem_Enc", "Quorvalindeto.so", [] { return fListagem_Enc(); },
         "P_TbEmp E_TbPla E_TbPlaG E_TbHis E_TbEnc E_TbReD E_dsEnc DescricaoContaAtual PosicionaEmpresa "
         "PrimeiraLetraMaiuscula SuspendeAtalhos RestauraAtalhos"},
        {"fListagem_For", "Pelmora.so", [] { return fListagem_For(); },
         "P_TbOpr E_TbSitua P_TbEmp Sessao CodigoAplicacao DiretorioCentral IconeDoOperador "
         "PosicionaOperador "
         "PosicionaEmpresa PrimeiraLetraMaiuscula AbreTabelasForm FechaTabelasForm LiberaListaTabelas "
         "SuspendeAtalhos RestauraAtalhos DiretorioEmpresa"},
        {"fListagem_Cli", "Pelmora.so", [] { return fListagem_Cli(); },
         "P_TbOpr E_TbTit E_TbSitua E_TbCli P_TbEmp E_TbIte E_TbSer Sessao CodigoAplicacao DiretorioCentral "
         "IconeDoOperador TrataErro GravaErroSQL SelecionaRegistros PosicionaOperador PosicionaEmpresa "
         "PrimeiraLetraMaiuscula AbreTabelasForm FechaTabelasForm LiberaListaTabelas SuspendeAtalhos "
         "RestauraAtalhos DiretorioEmpresa"},
        {"fListagem_Pla", "Pelmora.so", [] { return fListagem_Pla(); },
         "P_TbEmp P_TbOpr E_TbPla Sessao CodigoAplicacao TemMatriz CodigoOperador DiretorioEmpresa "
         "ContaSintetica SeparaNiveis FormataReduzido TrataErro SelecionaRegistros CodigoNoNivel "
         "QuantidadeNiveis PosicionaOperador PosicionaEmpresa PrimeiraLetraMaiuscula AbreTabelasForm "
         "FechaTabelasForm LiberaListaTabelas SuspendeAtalhos RestauraAtalhos AlignText ConfiguraImpressora"},
        {"fListagem_PlaG", "Pelmora.so", [] { return fListagem_PlaG(); },
         "P_TbEmp P_TbOpr E_TbPlaG Sessao CodigoAplicacao TemMatriz CodigoOperador DiretorioEmpresa "
         "SeparaNiveis FormataReduzido TrataErro SelecionaRegistros CodigoNoNivel QuantidadeNiveis "
         "PosicionaOperador PosicionaEmpresa PrimeiraLetraMaiuscula AbreTabelasForm FechaTabelasForm "
         "LiberaListaTabelas SuspendeAtalhos RestauraAtalhos"},
        {"fListagem_Demo", "Pelmora.so", [] { return fListagem_Demo(3); },
         "P_TbEmp E_TbDREM E_TbDRED E_TbDELPAM E_TBDELPAD E_TbDOARM E_TbDOARD E_TbDMPLM E_TbDMPLD E_TbDVCCM "
         "E_TbDVCCD E_TbPla Sessao CodigoAplicacao DiretorioEmpresa PosicionaEmpresa PrimeiraLetraMaiuscula "
         "TrataErro GravaErroSQL QuantidadeNiveis TipoDemonstrativo AbreTabelasForm FechaTabelasForm "
         "LiberaListaTabelas SuspendeAtalhos RestauraAtalhos"},
        {"fExporta_Quorvalindeto", "Drevantil.so", [] { return fExporta_Quorvalindeto(); }, kExportaSped},
        {"fExporta_Quorvalindeto_V3", "Drevantil.so", [] { return fExporta_Quorvalindeto_V3(); },
         kExportaSped},
        {"fExporta_FCont", "Tarsk.so", [] { return fExporta_FCont(); }, kExportaSped},
        {"fExporta_EFDPis_Cofins", "Varnoquel.so", [] { return fExporta_EFDPis_Cofins(); },
         "P_TbEmp E_TbPla E_TbPlaG E_TbCen P_TbCTD E_TbHis E_TbCli E_TbFor E_TbIte E_TbUnidMed P_TbNat "
         "DiretorioEmpresa DiretorioCentral DiretorioRaiz LoteAtual TrataErro AlignText PosicionaEmpresa "
         "SelecionaRegistros AbreTabelasForm FechaTabelasForm LiberaListaTabelas SuspendeAtalhos "
         "RestauraAtalhos"},
        {"fConfig_Drevantil", "Drevantil.so", [] { return fConfig_Drevantil(); }, kConfigSped},
        {"fConfig_FCont", "Tarsk.so", [] { return fConfig_FCont(); }, kConfigSped},
        {"fConfig_EFDPis_Cofins", "Varnoquel.so", [] { return fConfig_EFDPis_Cofins(); }, kConfigSped},
        {"fProcessaPadMovimento", "Quilm.so", [] { return fProcessaPadMovimento(true); },
         "DiretorioEmpresa DiretorioRaiz AlignText SuspendeAtalhos RestauraAtalhos DiretorioCentral "
         "PosicaoCfg19 TrataErro GravaErroSQL"},
    };
    // Each generic listing is called by name through fListagem. The lambda captures the name so
    // that each case calls its own export.
    for (const char* n : {"fListagem_Emp", "fListagem_Ban", "fListagem_Opr", "fListagem_His", "fListagem_Cen",
                          "fListagem_Niv", "fListagem_Ctd", "fListagem_Lot", "fListagem_ReD"})
        c.push_back({n, "Pelmora.so", [n] { return fListagem(n); }, kListagem});
    return c;
}

TEST_F(BibliotecasTest, CadaExportacaoRecebeSeusArgumentosNaOrdem) {
    // All six libraries are installed at once because the cases use every one of them.
    for (const char* arquivo :
         {"Pelmora.so", "Quorvalindeto.so", "Drevantil.so", "Tarsk.so", "Varnoquel.so", "Quilm.so"})
        instala(arquivo);

    // Values the call itself gives; the rest come from the context and the fakes.
    const QHash<QString, QString> proprios = {
        {"DiretorioEmpresa", "/dados/TABELAS\\007"},
        {"DiretorioCentral", "/dados/TABELAS\\003"},
        {"DiretorioRaiz", "/dados/"},
        {"LoteAtual", "012/2024"},
        {"VersaoPrograma", "3.21"},
        {"CodigoOperador", "42"},
        {"CodigoAplicacao", "QV"},
        {"TemMatriz", "1"},
        {"ModeloDiario", "2"},
        {"PosicaoCfg19", "1"},
    };

    const auto casos = casosArgs();
    ASSERT_EQ(casos.size(), 34u); // every export the program calls
    for (const CasoArgs& caso : casos) {
        SCOPED_TRACE(caso.exportacao);
        // The record is removed before each call, so only that call's lines are read. Libraries
        // kept loaded from earlier cases write no new load line.
        QFile::remove(pasta.file("registro.txt"));
        ASSERT_TRUE(caso.chama());

        const QStringList linhas = chamadas();
        ASSERT_EQ(linhas.size(), 1);
        // A record line is the export name followed by one name=value field per argument,
        // separated by tabs.
        QStringList campos = linhas[0].split('\t');
        EXPECT_EQ(campos.takeFirst(), QString::fromLatin1(caso.exportacao));

        const QStringList esperados = QString::fromLatin1(caso.campos).split(' ');
        ASSERT_EQ(campos.size(), esperados.size());
        for (int i = 0; i < esperados.size(); ++i) {
            const QString& nome = esperados[i];
            QString valor;
            if (proprios.contains(nome))
                valor = proprios.value(nome);
            else if (nome == "ItemMenu")
                valor = "DOAR1";
            else if (nome == "TipoDemonstrativo")
                valor = caso.exportacao == QLatin1String("fDemonstrativo") ? "2" : "3";
            else if (nome == "E_TbLinhas")
                valor = hex(enderecos.value("E_TbDOARM")); // kind 2 = DOAR
            else if (nome == "E_TbVinculos")
                valor = hex(enderecos.value("E_TbDOARD"));
            else {
                // Any other argument must be a service or a reference the call asked for. If the
                // name is not in the map, the call did not obtain it from the fixture.
                ASSERT_TRUE(enderecos.contains(nome)) << nome.toStdString();
                valor = hex(enderecos.value(nome));
            }
            EXPECT_EQ(campos[i], nome + "=" + valor) << "argument " << i + 1;
        }
    }
}

// ---------------------------------------------------------------------------
// Missing files and exports

struct CasoFalta {
    std::function<bool()> chama;
    const char* arquivo;
    const char* semArquivo;
    const char* semExportacao;
};

// Three of the export-missing texts name the library file rather than the function; they are
// compared exactly as written.
std::vector<CasoFalta> casosFalta() {
    return {
        {[] { return fListagem("fListagem_His"); }, "Pelmora.so", "Listagem não disponível!",
         "Erro na carga da função fListagem_His"},
        {[] { return fDemonstrativo("RelDRE", 0); }, "Quorvalindeto.so", "Relatório não disponível!",
         "Erro na carga da função fDemonstrativo"},
        {[] { return fExporta_Quorvalindeto(); }, "Drevantil.so", "Quorvalindeto Digital não disponível!",
         "Erro na carga da função Drevantil.dll"},
        {[] { return fExporta_FCont(); }, "Tarsk.so", "Modulo FCONT não disponível!",
         "Erro na carga da função Tarsk.dll"},
        {[] { return fConfig_EFDPis_Cofins(); }, "Varnoquel.so", "EFD Pis Cofins não disponível!",
         "Erro na carga da função Varnoquel.dll"},
        {[] { return fProcessaPadMovimento(false); }, "Quilm.so",
         "Erro na carga da biblioteca do para gerar arquivos do PAD !",
         "Erro na carga da função fProcessaPadMovimento"},
    };
}

TEST_F(BibliotecasTest, ArquivoAusenteMostraSuaMensagemEMaisNada) {
    for (const CasoFalta& caso : casosFalta()) {
        SCOPED_TRACE(caso.arquivo);
        mensagens.clear();
        // With no file in the folder nothing is loaded, so the record file stays empty for every
        // case.
        EXPECT_FALSE(caso.chama());
        EXPECT_EQ(mensagens.texts(), QStringList{QString::fromUtf8(caso.semArquivo)});
    }
    EXPECT_TRUE(registro().isEmpty());
}

TEST_F(BibliotecasTest, ExportacaoAusenteMostraSuaMensagem) {
    for (const CasoFalta& caso : casosFalta()) {
        SCOPED_TRACE(caso.arquivo);
        // The library without exports loads under the real name, so the failure is the missing
        // export and not the missing file.
        instala(caso.arquivo, "TesteBibliotecaVazia.so");
        mensagens.clear();
        EXPECT_FALSE(caso.chama());
        EXPECT_EQ(mensagens.texts(), QStringList{QString::fromUtf8(caso.semExportacao)});
    }
}

TEST_F(BibliotecasTest, FalhaDeCargaSeRepeteACadaUso) {
    // A file that is not a library fails to load with its own message, different from the
    // missing-file text.
    pasta.write("Pelmora.so", "isto não é uma biblioteca");
    EXPECT_FALSE(fListagem("fListagem_Emp"));
    EXPECT_FALSE(fListagem("fListagem_Emp"));
    // The failure is not remembered: the second call tries the load again and shows the message
    // again. No library is left marked as loaded.
    EXPECT_EQ(mensagens.texts(), QStringList({"Erro na carga da biblioteca de listagens!",
                                              "Erro na carga da biblioteca de listagens!"}));
    EXPECT_FALSE(biblioteca(Biblioteca::Cadastros).carregada());
}

// ---------------------------------------------------------------------------
// Loading once and the release rules

TEST_F(BibliotecasTest, DoisRelatoriosSeguidosCarregamABibliotecaUmaVez) {
    instala("Quorvalindeto.so");
    EXPECT_TRUE(fBalancete());
    EXPECT_TRUE(fRazao());
    // Two reports in a row load their library once.
    EXPECT_EQ(contaLinhas("carregada\tQuorvalindeto.so"), 1);
    EXPECT_EQ(chamadas().size(), 2);
    EXPECT_TRUE(biblioteca(Biblioteca::Relatorios).carregada()); // kept until its windows close or the exit

    // After the release, the next report loads the library again. That is why the load count rises
    // to 2.
    LiberaBibliotecaRelatorios();
    EXPECT_FALSE(biblioteca(Biblioteca::Relatorios).carregada());
    EXPECT_EQ(contaLinhas("liberada\tQuorvalindeto.so"), 1);
    EXPECT_TRUE(fRazao());
    EXPECT_EQ(contaLinhas("carregada\tQuorvalindeto.so"), 2);
}

TEST_F(BibliotecasTest, ArquivosOficiaisSaoLiberadosLogoAposAExportacao) {
    instala("Tarsk.so");
    EXPECT_TRUE(fExporta_FCont());
    EXPECT_FALSE(biblioteca(Biblioteca::Fcont).carregada());
    EXPECT_TRUE(fExporta_FCont());
    // Each export loads the library, calls it and releases it right away, so two exports give two
    // full load, call and release sequences.
    EXPECT_EQ(registro(), QStringList({"carregada\tTarsk.so", chamadas().value(0), "liberada\tTarsk.so",
                                       "carregada\tTarsk.so", chamadas().value(1), "liberada\tTarsk.so"}));

    // The configuration call keeps the library.
    EXPECT_TRUE(fConfig_FCont());
    EXPECT_TRUE(biblioteca(Biblioteca::Fcont).carregada());
}

TEST_F(BibliotecasTest, ConfiguracoesSpedUsamOEcdQuandoPresente) {
    instala("Tarsk.so");
    EXPECT_TRUE(ConfiguracoesSped());
    // With only Tarsk.so present, the configuration goes to fConfig_FCont.
    EXPECT_TRUE(chamadas().value(0).startsWith("fConfig_FCont\t"));

    instala("Drevantil.so");
    EXPECT_TRUE(ConfiguracoesSped());
    // The record is not cleared between the two calls, so this call is the second line. Once
    // Drevantil.so is present it is used in preference, and it stays loaded.
    EXPECT_TRUE(chamadas().value(1).startsWith("fConfig_Drevantil\t"));
    EXPECT_TRUE(biblioteca(Biblioteca::Ecd).carregada());
}

TEST_F(BibliotecasTest, ItensDeMenuDosDemonstrativos) {
    EXPECT_EQ(ItemMenuDemonstrativo(1), "RelDRE");
    EXPECT_EQ(ItemMenuDemonstrativo(4), "DVCC1");
    EXPECT_EQ(ItemMenuDemonstrativo(6), "DFC");
    // A number outside the known items gives an empty string.
    EXPECT_EQ(ItemMenuDemonstrativo(7), "");
}

// The account-code routines handed to the libraries answer through their C forms.
TEST_F(BibliotecasTest, RotinasDeContasPelaInterfaceC) {
    // The real routines, reached through the same C pointers the libraries receive.
    const ServicosBiblioteca s = ServicosPadrao();
    EXPECT_EQ(s.QuantidadeNiveis("1.2.03.000"), 3);
    EXPECT_TRUE(s.ContaSintetica("1.2.00"));
    char buf[8];
    // The 8-byte buffer holds 7 characters plus the terminating zero, so the full 10-character
    // answer is cut to "1.2.00.". The return value still reports 10, the whole length.
    const size_t n = s.CodigoNoNivel("1.2.03.004", 2, true, buf, sizeof buf);
    EXPECT_EQ(n, 10u);            // the whole answer's length
    EXPECT_STREQ(buf, "1.2.00."); // cut to the buffer
    ContabNiveis niveis;
    // "1.2-3" gives three levels ending in "3", so the hyphen separates levels just as the dot
    // does.
    s.SeparaNiveis("1.2-3", &niveis);
    EXPECT_EQ(niveis.quantidade, 3);
    EXPECT_STREQ(niveis.nivel[2], "3");
}

} // namespace
