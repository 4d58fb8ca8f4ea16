// The connections the program makes at start between the run-time libraries
// and the core services, and the readers the system data module installs:
// each is reached the way a library or a service reaches it.

#include "SistemaDeTeste.h"

#include "core/Assinaturas.h"
#include "core/Bibliotecas.h"
#include "core/Descricoes.h"
#include "core/Impressora.h"
#include "core/Ligacoes.h"
#include "core/Procura.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "platform/db/Table.h"
#include "platform/text/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>
#include <cstring>

namespace {

class LigacoesTest : public SistemaDeTeste {
protected:
    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
        CriaRegistroTabelas();
        LigaServicosBibliotecas();
        NomeOperador = "ZUVARU";
        SenhaOperador = TabPadroes->TbOpr.lookup("cod_opr", {1}, "sen_opr").toString();
        CodigoOperador = 1;
        mensagens.clear();
    }
    void TearDown() override {
        bibliotecas::biblioteca(bibliotecas::Biblioteca::Cadastros).libera();
        bibliotecas::Servicos() = bibliotecas::ServicosPadrao();
        bibliotecas::DefineReferencias({});
        bibliotecas::DefinePastaBibliotecas({});
        InstalaSeletorRegistros({});
        qunsetenv("CONTAB_PASTA_LISTAGENS");
        LiberaTabEmpresa();
        DestroiRegistroTabelas();
        SistemaDeTeste::TearDown();
    }

    void novaEmpresa(int codigo, int central = 0) {
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.append());
        emp.field("cod_emp").setInteger(codigo);
        emp.field("nom_emp").setString(QString("EMPRESA %1").arg(codigo));
        emp.field("cen_emp").setInteger(central);
        emp.field("cfg_emp").setString(ConfiguracaoEmpresa::novaEmpresa().codifica());
        ASSERT_TRUE(emp.post());
    }
    // Makes the company the working one and rebuilds the company data module,
    // as the company selection does.
    void trabalhaNa(int codigo) {
        const int central = int(TabPadroes->TbEmp.lookup("cod_emp", {codigo}, "cen_emp").toInt());
        ASSERT_TRUE(TabPadroes->TbEmp.locate("cod_emp", {codigo}));
        DefineEmpresaDeTrabalho(codigo, central >= 1 ? central : codigo, empresa(codigo),
                                empresa(central >= 1 ? central : codigo));
        ASSERT_TRUE(RecriaTabEmpresa());
    }
    // An analytic account in the working company's chart, opened through the registry.
    void conta(const QString& janela, int reduzido, const QString& nome) {
        db::Table& pla = TabEmpresa->TbPla;
        ASSERT_TRUE(AbreTabelasForm(janela, {{&pla, "TbPla", DiretorioCentral}}));
        ASSERT_TRUE(pla.append());
        pla.field("cdr_pla").setInteger(reduzido);
        pla.field("cde_pla").setString("1.1.01");
        pla.field("nom_pla").setString(nome);
        ASSERT_TRUE(pla.post());
    }

    // The listing library of the build, writing its PDFs into this test's folder.
    void usaPelmora() {
        bibliotecas::DefinePastaBibliotecas(testsupport::programDir());
        ASSERT_TRUE(QFile::exists(QDir(testsupport::programDir()).filePath("Pelmora.so")));
        qputenv("CONTAB_PASTA_LISTAGENS", QFile::encodeName(pasta.file("listagens")));
    }
    // The text of the listings written so far, oldest first.
    QStringList listagens() {
        QStringList textos;
        const QDir dir(pasta.file("listagens"));
        for (const QString& pdf : dir.entryList({"*.pdf"}, QDir::Files, QDir::Time | QDir::Reversed)) {
            QProcess p;
            p.start("/usr/bin/pdftotext", {"-layout", dir.filePath(pdf), "-"});
            EXPECT_TRUE(p.waitForFinished(30000));
            textos << QString::fromUtf8(p.readAllStandardOutput());
        }
        return textos;
    }
};

// The listings that print a table handed over by the program find the data
// modules' cursors; the company module's are looked up at each call, so a
// listing after a company change prints the new company's chart.
TEST_F(LigacoesTest, ListagensRecebemOsCursoresDosModulos) {
    usaPelmora();
    novaEmpresa(1);
    novaEmpresa(2);
    ASSERT_TRUE(bibliotecas::fListagem("fListagem_Emp"));
    ASSERT_TRUE(bibliotecas::fListagem("fListagem_Opr"));

    trabalhaNa(1);
    conta("ForPla", 11, "CAIXA DA EMPRESA UM");
    ASSERT_TRUE(bibliotecas::fListagem_Pla());
    trabalhaNa(2);
    conta("ForPla", 22, "CAIXA DA EMPRESA DOIS");
    ASSERT_TRUE(bibliotecas::fListagem_Pla());

    for (const QString& t : mensagens.texts())
        EXPECT_FALSE(t.contains("A tabela a listar não foi informada.")) << t.toStdString();
    const QStringList textos = listagens();
    ASSERT_EQ(textos.size(), 4) << mensagens.texts().join('\n').toStdString();
    EXPECT_TRUE(textos[0].contains("EMPRESA 2"));
    EXPECT_TRUE(textos[1].contains("ZUVARU"));
    EXPECT_TRUE(textos[2].contains("CAIXA DA EMPRESA UM"));
    EXPECT_TRUE(textos[3].contains("CAIXA DA EMPRESA DOIS"));
    EXPECT_FALSE(textos[3].contains("CAIXA DA EMPRESA UM"));
}

// The argument blocks carry the components by the names the blocks give
// them, in any case; a name no module has goes as a null handle.
TEST_F(LigacoesTest, BlocosLevamOsComponentesPeloNome) {
    const QString programa = pasta.file("Programa");
    ASSERT_TRUE(QFile::copy(QDir(testsupport::testBinDir()).filePath("TesteBiblioteca.so"),
                            programa + "/Varnoquel.so"));
    bibliotecas::DefinePastaBibliotecas(programa);
    qputenv("CONTAB_TESTLIB_REGISTRO", QFile::encodeName(pasta.file("registro.txt")));
    novaEmpresa(1);
    const auto endereco = [](const void* p) { return "0x" + QString::number(quintptr(p), 16); };
    const auto chamada = [&] {
        QStringList linhas = QString::fromUtf8(pasta.read("registro.txt")).split('\n', Qt::SkipEmptyParts);
        linhas = linhas.filter(QRegularExpression("^fExporta_EFDPis_Cofins\t"));
        QHash<QString, QString> campos;
        for (const QString& campo : linhas.value(linhas.size() - 1).split('\t'))
            campos.insert(campo.section('=', 0, 0), campo.section('=', 1));
        return campos;
    };

    trabalhaNa(1);
    ASSERT_TRUE(bibliotecas::fExporta_EFDPis_Cofins());
    const auto a = chamada();
    EXPECT_EQ(a["P_TbEmp"], endereco(&TabPadroes->TbEmp));
    EXPECT_EQ(a["P_TbCTD"], endereco(&TabPadroes->TbCTD));
    EXPECT_EQ(a["E_TbPla"], endereco(&TabEmpresa->TbPla));
    EXPECT_EQ(a["E_TbUnidMed"], endereco(&TabEmpresa->TbUnidMed));
    EXPECT_EQ(a["P_TbNat"], "0x0") << "no component of that name";
    EXPECT_EQ(a["AbreTabelasForm"],
              endereco(reinterpret_cast<const void*>(bibliotecas::Servicos().AbreTabelasForm)));
    qunsetenv("CONTAB_TESTLIB_REGISTRO");
}

// The open-table registry through the libraries' table list: the list the
// library allocates opens the program's component, registers it under the
// library's window, closes with it, and is freed by the program.
TEST_F(LigacoesTest, BibliotecaAbreEFechaTabelasPeloRegistro) {
    novaEmpresa(1);
    trabalhaNa(1);
    const ServicosBiblioteca& s = bibliotecas::Servicos();
    db::Table& his = TabEmpresa->TbHis;
    ContabListaTabelas lista{static_cast<ContabTabela*>(std::malloc(sizeof(ContabTabela))), 1};
    const QByteArray pastaCentral = DiretorioCentral.toUtf8();
    lista.itens[0] = {&his, "TbHis", pastaCentral.constData()};
    status.clear();

    ASSERT_TRUE(s.AbreTabelasForm("ForLisHis", &lista));
    EXPECT_TRUE(his.isOpen());
    ASSERT_NE(RegistroTabelas(), nullptr);
    ASSERT_EQ(RegistroTabelas()->size(), 1) << "no deleted-rows companion for TbHis";
    EXPECT_EQ(RegistroTabelas()->at(0).Tabela, &his);
    EXPECT_EQ(RegistroTabelas()->at(0).NomeForm, "ForLisHis");
    EXPECT_TRUE(status.contains("Abrindo " + DescricaoTabela("TbHis"))) << status.join('|').toStdString();
    EXPECT_FALSE(DescricaoTabela("TbHis").isEmpty());

    s.FechaTabelasForm("FORLISHIS");
    EXPECT_FALSE(his.isOpen());
    EXPECT_TRUE(RegistroTabelas()->isEmpty());

    s.LiberaListaTabelas(&lista);
    EXPECT_EQ(lista.itens, nullptr);
    EXPECT_EQ(lista.quantidade, 0);

    // A request without a table fails as a whole, after telling the operator.
    ContabTabela itens[] = {{&his, "TbHis", pastaCentral.constData()}, {nullptr, "TbCen", "x"}};
    const ContabListaTabelas falha{itens, 2};
    mensagens.clear();
    EXPECT_FALSE(s.AbreTabelasForm("ForLisCen", &falha));
    EXPECT_FALSE(his.isOpen());
    EXPECT_TRUE(RegistroTabelas()->isEmpty());
    EXPECT_FALSE(mensagens.texts().isEmpty());
}

// The picker, the current account, the SQL log and the positioning routines
// as a library calls them.
TEST_F(LigacoesTest, RotinasDoConjuntoChegamAosServicos) {
    novaEmpresa(1);
    trabalhaNa(1);
    conta("ForPla", 7, "BANCO CONTA MOVIMENTO");
    const ServicosBiblioteca& s = bibliotecas::Servicos();

    QString titulo;
    QStringList campos, titulos;
    db::Dataset* dados = nullptr;
    InstalaSeletorRegistros([&](const QString& t, db::Dataset& d, const QStringList& c, const QStringList& ti,
                                bool, QStringList& chaves, const QString& chave) {
        titulo = t;
        dados = &d;
        campos = c;
        titulos = ti;
        chaves << "7"
               << "9";
        EXPECT_EQ(chave, "cdr_pla");
    });
    const char* const nomes[] = {"cdr_pla", "nom_pla"};
    const char* const cabecalhos[] = {"Reduzido", "Descrição"};
    QStringList recebidas;
    ContabListaTextos chaves{&recebidas, [](void* c, const char* t) {
                                 static_cast<QStringList*>(c)->append(QString::fromUtf8(t));
                             }};
    s.SelecionaRegistros("Contas", &TabEmpresa->TbPla, nomes, 2, cabecalhos, 2, true, &chaves, "cdr_pla");
    EXPECT_EQ(titulo, "Contas");
    EXPECT_EQ(dados, &TabEmpresa->TbPla);
    EXPECT_EQ(campos, QStringList({"cdr_pla", "nom_pla"}));
    EXPECT_EQ(titulos, QStringList({"Reduzido", "Descrição"}));
    EXPECT_EQ(recebidas, QStringList({"7", "9"}));

    char texto[64];
    const size_t n = s.DescricaoContaAtual("F", texto, sizeof texto);
    EXPECT_EQ(QString::fromUtf8(texto), DescricaoContaAtual("F"));
    EXPECT_TRUE(QString::fromUtf8(texto).endsWith("  BANCO CONTA MOVIMENTO")) << texto;
    EXPECT_EQ(n, std::strlen(texto));
    EXPECT_EQ(s.DescricaoContaAtual("X", texto, sizeof texto), 0u);

    s.GravaErroSQL("QBalancete", "SELECT *\nFROM TbPla", "ForBalancete");
    bool lido = false;
    const QStringList log = textfile::readLines(ArquivoErrosSQL(), &lido);
    ASSERT_TRUE(lido) << ArquivoErrosSQL().toStdString();
    EXPECT_EQ(log.value(0), "Consulta  : QBalancete");
    EXPECT_EQ(log.value(1), "Form      : ForBalancete");
    EXPECT_EQ(log.mid(6, 2), QStringList({"SELECT *", "FROM TbPla"}));

    TabPadroes->TbEmp.first();
    TabPadroes->TbEmp.last();
    EXPECT_TRUE(s.PosicionaEmpresa());
    EXPECT_EQ(TabPadroes->TbEmp.field("cod_emp").asInteger(), 1);
    EXPECT_TRUE(s.PosicionaOperador());
    EXPECT_EQ(TabPadroes->TbOpr.field("nom_opr").asString(), "ZUVARU");
    NomeOperador = "NINGUEM";
    CodigoOperador = 99; // no such operator
    EXPECT_FALSE(s.PosicionaOperador());
    EXPECT_EQ(mensagens.lastText(), "Operador não encontrado : NINGUEM");
}

// The printer settings and the signature messages read the operators'
// table through the system data module.
TEST_F(LigacoesTest, LeitoresDoModuloDoSistema) {
    db::Table& opr = TabPadroes->TbOpr;
    ASSERT_TRUE(opr.locate("cod_opr", {1}));
    ASSERT_EQ(opr.edit(), db::EditResult::Granted);
    opr.field("imp_opr").setString("DeskJet 500");
    opr.field("lpt_opr").setString("COM2");
    opr.field("adr_opr").setString("fila_contab");
    opr.field("spi_opr").setString("N");
    opr.field("vei_opr").setString("S");
    ASSERT_TRUE(opr.post());
    ASSERT_TRUE(opr.append());
    opr.field("cod_opr").setInteger(2);
    opr.field("nom_opr").setString("MARIA");
    ASSERT_TRUE(opr.post());
    ASSERT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + "/Impressoras.ini"));

    ImpressoraTexto impressora{};
    ASSERT_TRUE(bibliotecas::Servicos().ConfiguraImpressora(&impressora));
    EXPECT_EQ(impressora.modelo, 1);
    EXPECT_STREQ(impressora.porta, "COM2");
    EXPECT_STREQ(impressora.endereco, "fila_contab");
    EXPECT_FALSE(impressora.spool);
    EXPECT_TRUE(impressora.verificaEstado);
    NomeOperador = "NINGUEM";
    CodigoOperador = 99; // no such operator
    EXPECT_FALSE(bibliotecas::Servicos().ConfiguraImpressora(&impressora));
    EXPECT_EQ(mensagens.lastText(), "Operador não encontrado : NINGUEM");

    // Names by code, with TbOpr left on the row it stands on.
    ASSERT_TRUE(opr.locate("cod_opr", {1}));
    EXPECT_EQ(TextoDoDetentor(2), "pelo usuário MARIA");
    EXPECT_EQ(TextoDoDetentor(9), "por outro usuário.");
    EXPECT_EQ(opr.field("cod_opr").asInteger(), 1);

    // The module gone, its readers go with it.
    encerra();
    EXPECT_EQ(TextoDoDetentor(2), "por outro usuário.");
}

} // namespace
