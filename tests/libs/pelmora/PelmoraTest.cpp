// The listings library as the program calls it: loaded from the build's
// program folder by the program's own loader, handed the program's cursors
// and working folders, and read back from the PDF it writes (pdftotext).

#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "core/Estrutura.h"
#include "core/Inicio.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/os/Paths.h"
#include "platform/text/Encoding.h"

#include "PdfSupport.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

using namespace bibliotecas;

namespace {

class PelmoraTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    QString raiz, sistema, empresa, central;
    // The program's cursors, by "P_TbEmp" / "E_TbCli".
    std::map<QString, std::unique_ptr<db::Table>> cursores;

    void SetUp() override {
        raiz = pasta.path() + "/dados/";
        sistema = paths::join(raiz, "Tabelas");
        empresa = paths::join(sistema, "001");
        central = paths::join(sistema, "002");
        ASSERT_TRUE(paths::mkpath(empresa));
        ASSERT_TRUE(paths::mkpath(central));
        GravaDicionario(sistema, DicionarioDoPrograma());
        DiretorioRaiz = raiz;
        DiretorioEmpresa = empresa;
        DiretorioCentral = central;

        DefinePastaBibliotecas(testsupport::programDir());
        ASSERT_TRUE(QFile::exists(QDir(testsupport::programDir()).filePath("Pelmora.so")));
        qputenv("CONTAB_PASTA_LISTAGENS", QFile::encodeName(pasta.file("listagens")));

        // The system data module's tables every listing receives.
        cursor("P_TbEmp", sistema, "TbEmp");
        cursor("P_TbOpr", sistema, "TbOpr");
        Referencias r;
        r.padroes = [this](const QString& c) { return handle("P_" + c); };
        r.empresa = [this](const QString& c) { return handle("E_" + c); };
        DefineReferencias(r);
    }

    void TearDown() override {
        biblioteca(Biblioteca::Cadastros).libera();
        DefineReferencias({});
        DefinePastaBibliotecas({});
        qunsetenv("CONTAB_PASTA_LISTAGENS");
        cursores.clear();
        db::Database::instance().closeAll();
    }

    void* handle(const QString& chave) {
        auto it = cursores.find(chave);
        return it == cursores.end() ? nullptr : it->second.get();
    }

    // Creates the table as the dictionary describes it.
    void cria(const QString& folder, const QString& nome) {
        const TabelaDicionario* t = DicionarioDoPrograma().find(nome);
        ASSERT_NE(t, nullptr) << nome.toStdString();
        if (!db::Database::instance().exists(folder, nome))
            db::Database::instance().createTable(folder, t->def);
    }

    // Creates the table and opens a cursor of the program on it under `chave`.
    db::Table& cursor(const QString& chave, const QString& folder, const QString& nome) {
        cria(folder, nome);
        auto t = std::make_unique<db::Table>();
        t->setDatabaseName(folder);
        t->setTableName(nome);
        t->open();
        return *(cursores[chave] = std::move(t));
    }

    // A row with `valores` (field -> value) and every other required field filled.
    void insere(const QString& folder, const QString& nome, const QVariantMap& valores) {
        cria(folder, nome);
        db::Table t;
        t.setDatabaseName(folder);
        t.setTableName(nome);
        t.open();
        t.append();
        for (const db::FieldInfo& f : t.fieldInfos()) {
            if (!f.required || valores.contains(f.name))
                continue;
            if (f.type == db::FieldType::Text)
                t.field(f.name).setString(QString::number(t.recordCount() + 1));
            else if (f.type == db::FieldType::Date)
                t.field(f.name).setDate(QDate(2024, 1, 1));
            else if (f.type != db::FieldType::AutoInc)
                t.field(f.name).setInteger(t.recordCount() + 1);
        }
        for (auto it = valores.begin(); it != valores.end(); ++it)
            t.field(it.key()).setValue(it.value());
        ASSERT_TRUE(t.post());
    }

    // Stores `logotipo` as company 1's logo; empty: the company has none.
    void gravaLogotipo(const QByteArray& logotipo) {
        db::Table emp;
        emp.setDatabaseName(sistema);
        emp.setTableName("TbEmp");
        emp.open();
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        if (logotipo.isEmpty())
            emp.field("imag_emp").clear();
        else
            emp.field("imag_emp").setValue(logotipo);
        ASSERT_TRUE(emp.post());
    }

    // "CLIENTE EXEMPLAR" in the clients' table handed over, "FORNECEDORA SA"
    // in the central folder's suppliers.
    void umClienteEUmFornecedor() {
        insere(central, "TbCli", {{"nom_cli", "CLIENTE EXEMPLAR"}});
        cursor("E_TbCli", central, "TbCli");
        insere(central, "TbFor", {{"nom_for", "FORNECEDORA SA"}});
    }

    QStringList pdfs() const {
        return QDir(pasta.file("listagens")).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    }

    // The text of the only PDF written, one entry per page.
    QStringList paginasDoPdf() {
        const QStringList arquivos = pdfs();
        EXPECT_EQ(arquivos.size(), 1) << arquivos.join(' ').toStdString();
        if (arquivos.isEmpty())
            return {};
        QProcess p;
        p.start("/usr/bin/pdftotext",
                {"-layout", QDir(pasta.file("listagens")).filePath(arquivos.first()), "-"});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
        if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
            paginas.removeLast();
        return paginas;
    }

    // The listing's title: the table's caption with capital initials.
    static QString titulo(const QString& nome) {
        return PrimeiraLetraMaiuscula(DicionarioDoPrograma().find(nome)->caption);
    }
};

TEST_F(PelmoraTest, HistoricosSaoListadosComTituloLegendasEPagina) {
    insere(central, "TbHis", {{"cod_his", 1}, {"nom_his", "PAGAMENTO DE FORNECEDOR"}, {"ass_opr", 77}});
    insere(central, "TbHis", {{"cod_his", 2}, {"nom_his", "Tarifa bancária sobre saque"}});

    ASSERT_TRUE(fListagem("fListagem_His"));
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();

    ASSERT_EQ(pdfs().size(), 1);
    EXPECT_TRUE(pdfs().first().startsWith("Listagem_His_")) << pdfs().first().toStdString();
    const QStringList paginas = paginasDoPdf();
    ASSERT_EQ(paginas.size(), 1);
    const QString& t = paginas.first();
    EXPECT_TRUE(t.contains("Históricos Padrões")) << t.toStdString();
    EXPECT_TRUE(t.contains("Página 1 de 1")) << t.toStdString();
    EXPECT_TRUE(t.contains("Código")) << t.toStdString();
    EXPECT_TRUE(t.contains("Descrição")) << t.toStdString();
    EXPECT_TRUE(t.contains("PAGAMENTO DE FORNECEDOR")) << t.toStdString();
    EXPECT_TRUE(t.contains("Tarifa bancária sobre saque")) << t.toStdString();
    // The record signature is no registry data.
    EXPECT_FALSE(t.contains("Assinatura")) << t.toStdString();
    EXPECT_FALSE(t.contains("77")) << t.toStdString();
}

TEST_F(PelmoraTest, TabelaLongaOcupaVariasPaginasNumeradas) {
    const int linhas = 90;
    {
        cria(central, "TbHis");
        db::Table his;
        his.setDatabaseName(central);
        his.setTableName("TbHis");
        his.open();
        for (int i = 1; i <= linhas; ++i) {
            his.append();
            his.field("cod_his").setInteger(i);
            his.field("nom_his").setString(QString("HISTORICO NUMERO %1").arg(i, 3, 10, QChar('0')));
            his.post();
        }
    }

    ASSERT_TRUE(fListagem("fListagem_His"));
    const QStringList paginas = paginasDoPdf();
    const int n = int(paginas.size());
    ASSERT_GE(n, 2);
    const QString tudo = paginas.join('\n');
    for (int p = 0; p < n; ++p) {
        EXPECT_TRUE(paginas[p].contains(QString("Página %1 de %2").arg(p + 1).arg(n))) << p;
        EXPECT_TRUE(paginas[p].contains("Descrição")) << "caption row on page " << p + 1;
    }
    for (int i = 1; i <= linhas; ++i)
        EXPECT_EQ(tudo.count(QString("HISTORICO NUMERO %1").arg(i, 3, 10, QChar('0'))), 1) << i;
    // In order: the first row on the first page, the last on the last.
    EXPECT_TRUE(paginas.first().contains("HISTORICO NUMERO 001"));
    EXPECT_TRUE(paginas.last().contains(QString("HISTORICO NUMERO %1").arg(linhas, 3, 10, QChar('0'))));
}

TEST_F(PelmoraTest, TabelaVaziaDaUmaPaginaSoComOCabecalho) {
    cria(central, "TbHis");
    ASSERT_TRUE(fListagem("fListagem_His"));
    EXPECT_EQ(mensagens.count(), 0);
    const QStringList paginas = paginasDoPdf();
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas.first().contains("Página 1 de 1"));
    EXPECT_TRUE(paginas.first().contains("Descrição"));
}

// Each export lists its own registry, from the folder it lives in or from
// the cursor handed over; every column is printed, wide tables wrapping
// onto further lines of the record.
struct Caso {
    const char* nome;
    std::function<bool()> chama;
    const char* chave; // cursor handed over ("E_TbCli"), or null: the table is found by name
    char pasta;        // 's' system, 'e' company, 'c' central
    const char* tabela;
    const char* campo;
    const char* valor;
};

TEST_F(PelmoraTest, CadaListagemImprimeSuaTabela) {
    const auto cadastro = [](const char* e) { return [e] { return fListagem(e); }; };
    const Caso casos[] = {
        {"Emp", cadastro("fListagem_Emp"), "P_TbEmp", 's', "TbEmp", "nom_emp", "EMPRESA MODELO LTDA"},
        {"Opr", cadastro("fListagem_Opr"), "P_TbOpr", 's', "TbOpr", "nom_opr", "MARIA"},
        {"Niv", cadastro("fListagem_Niv"), nullptr, 's', "TbNiv", "mod_niv", "CAD_HIS"},
        {"Ctd", cadastro("fListagem_Ctd"), nullptr, 's', "TbCtd", "nom_ctd", "JOAO CONTADOR"},
        {"Cen", cadastro("fListagem_Cen"), nullptr, 'c', "TbCen", "nom_cen", "ADMINISTRATIVO"},
        {"ReD", cadastro("fListagem_ReD"), nullptr, 'c', "TbReD", "nom_ReD", "ALUGUEL"},
        {"Ban", cadastro("fListagem_Ban"), nullptr, 'c', "TbBan", "nom_ban", "BANCO CENTRAL"},
        {"Lot", cadastro("fListagem_Lot"), nullptr, 'e', "TbCtl", "NUM_LOT", "007/2024"},
        {"For", fListagem_For, nullptr, 'c', "TbFor", "nom_for", "FORNECEDORA SA"},
        {"Cli", fListagem_Cli, "E_TbCli", 'c', "TbCli", "nom_cli", "CLIENTE EXEMPLAR"},
        {"Pla", fListagem_Pla, "E_TbPla", 'c', "TbPla", "nom_pla", "CAIXA GERAL"},
        {"PlaG", fListagem_PlaG, "E_TbPlaG", 'c', "TbPlaG", "nom_pla", "CAIXA GERENCIAL"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString folder = c.pasta == 's' ? sistema : c.pasta == 'e' ? empresa : central;
        const TabelaDicionario* def = DicionarioDoPrograma().find(c.tabela);
        ASSERT_NE(def, nullptr);
        ASSERT_TRUE(def->fieldCaptions.contains(c.campo) ||
                    std::any_of(def->def.fields.begin(), def->def.fields.end(),
                                [&](const db::FieldDef& f) {
                                    return f.name.compare(c.campo, Qt::CaseInsensitive) == 0;
                                }))
            << c.campo;
        insere(folder, c.tabela, {{c.campo, c.valor}});
        if (c.chave)
            cursor(c.chave, folder, c.tabela);
        QDir(pasta.file("listagens")).removeRecursively();

        ASSERT_TRUE(c.chama());
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
        const QString t = paginasDoPdf().join('\n');
        EXPECT_TRUE(t.contains(titulo(c.tabela))) << t.toStdString();
        EXPECT_TRUE(t.contains(c.valor)) << t.toStdString();
        for (const db::FieldDef& f : def->def.fields) {
            const QString n = f.name.toLower();
            if (n.startsWith("sen_") || n == "ass_opr" || f.type == db::FieldType::Blob)
                continue;
            const QString legenda = def->fieldCaptions.value(f.name, f.name);
            EXPECT_TRUE(t.contains(legenda)) << legenda.toStdString();
        }
    }
}

// A statement model is listed line by line, each line followed by its links
// with the linked account's name or the linked line's description.
TEST_F(PelmoraTest, ModeloListaLinhasComSeusVinculos) {
    insere(empresa, "TbDELPAM", {{"COD_DELPAM", "1.0"}, {"DES_DELPAM", "ATIVO CIRCULANTE"}, {"ORG_DELPAM", "1"}});
    insere(empresa, "TbDELPAM", {{"COD_DELPAM", "2.0"}, {"DES_DELPAM", "TOTAL GERAL"}, {"ORG_DELPAM", "2"}});
    insere(empresa, "TbDELPAD", {{"COD_DELPAD", "1.0"}, {"VIN_DELPAD", "1.1.01"}});
    insere(empresa, "TbDELPAD", {{"COD_DELPAD", "2.0"}, {"VIN_DELPAD", "1.0"}});
    insere(central, "TbPla", {{"cde_pla", "1.1.01"}, {"cdr_pla", 1}, {"nom_pla", "CAIXA GERAL"}});
    cursor("E_TbDELPAM", empresa, "TbDELPAM");
    cursor("E_TBDELPAD", empresa, "TbDELPAD");
    cursor("E_TbPla", central, "TbPla");

    ASSERT_TRUE(fListagem_Demo(1));
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    const QStringList linhas = paginasDoPdf().join('\n').split('\n');
    auto linha = [&](const QStringList& partes) {
        for (const QString& l : linhas)
            if (std::all_of(partes.begin(), partes.end(), [&](const QString& p) { return l.contains(p); }))
                return true;
        return false;
    };
    EXPECT_TRUE(linha({"Modelo do DELPA"})) << linhas.join('\n').toStdString();
    EXPECT_TRUE(linha({"Código", "Descrição", "Origem", "Vínculo", "Descrição do vínculo"}));
    EXPECT_TRUE(linha({"1.0", "ATIVO CIRCULANTE", "Plano de Contas"}));
    EXPECT_TRUE(linha({"1.1.01", "CAIXA GERAL"}));
    EXPECT_TRUE(linha({"2.0", "TOTAL GERAL", "Demonstrativo"}));
    EXPECT_TRUE(linha({"1.0", "ATIVO CIRCULANTE"}) && linhas.filter("ATIVO CIRCULANTE").size() == 2);
}

TEST_F(PelmoraTest, SenhasNaoVaoParaOPapelEOCursorDoProgramaNaoSeMove) {
    const QString hash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaGRvb3BlcmFkb3I";
    insere(sistema, "TbOpr", {{"cod_opr", 1}, {"nom_opr", "ANA"}, {"sen_opr", hash}});
    insere(sistema, "TbOpr", {{"cod_opr", 2}, {"nom_opr", "BRUNO"}, {"sen_opr", hash}});
    db::Table& opr = cursor("P_TbOpr", sistema, "TbOpr");
    opr.last();
    ASSERT_EQ(opr.field("nom_opr").asString(), "BRUNO");

    ASSERT_TRUE(fListagem("fListagem_Opr"));
    const QString t = paginasDoPdf().join('\n');
    EXPECT_TRUE(t.contains("ANA")) << t.toStdString();
    EXPECT_TRUE(t.contains("BRUNO")) << t.toStdString();
    EXPECT_FALSE(t.contains("argon2id")) << t.toStdString();
    EXPECT_FALSE(t.contains("Senha")) << t.toStdString();
    EXPECT_EQ(opr.field("nom_opr").asString(), "BRUNO");
    EXPECT_EQ(opr.recNo(), 2);
}

TEST_F(PelmoraTest, FalhaEInformadaPelaRotinaDeErroSemArquivo) {
    // TbCen was never created in the central folder.
    ASSERT_TRUE(fListagem("fListagem_Cen"));
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().startsWith("Erro ao gerar a listagem."))
        << mensagens.lastText().toStdString();
    EXPECT_TRUE(mensagens.lastText().contains("TbCen", Qt::CaseInsensitive))
        << mensagens.lastText().toStdString();
    EXPECT_TRUE(pdfs().isEmpty());

    // A statement kind the library does not know.
    ASSERT_TRUE(fListagem_Demo(9));
    ASSERT_EQ(mensagens.count(), 2);
    EXPECT_TRUE(pdfs().isEmpty());

    // The folders the library used are free again: the table can be created now and listed.
    insere(central, "TbCen", {{"cod_cen", "1.01"}, {"nom_cen", "VENDAS"}});
    ASSERT_TRUE(fListagem("fListagem_Cen"));
    EXPECT_TRUE(paginasDoPdf().join('\n').contains("VENDAS"));
}

// The table imports' record list as the program hands it over.
struct Importados {
    QString titulo = QStringLiteral("Importação do Sistema Comercial");
    QString periodo = QStringLiteral("Período de : 01/03/2024 a 31/03/2024");
    QStringList colunas{"Cód. Origem", "Cód. Destino", "Data", "Valor", "Conta Fiscal Débito",
                        "Conta Fiscal Crédito", "Conta Gerencial Débito", "Conta Gerencial Crédito", "Importado"};
    QList<QStringList> linhas;
    QStringList resumo{"Total de registros importados : 79", "Total de registros não importados : 1"};

    explicit Importados(int quantas) {
        for (int i = 1; i <= quantas; ++i)
            linhas << QStringList{QString::number(i == 1 ? 909 : 10000 + i), QString::number(i), "15/03/2024",
                                  i == 1 ? "5,00" : QString("%1,25").arg(10000 + i), "1.1.01", "2.1.01", "", "",
                                  i == quantas ? "Não" : "Sim"};
    }
    bool imprime() const { return fListagem_Importacao(titulo, periodo, colunas, linhas, resumo); }
};

// The import listing's page: A4 portrait, 6.35 mm margins, a serif of Times
// New Roman's metrics, the title centred with the period centred under it,
// "Data:" and today's date at the right, the codes centred, the amounts on
// the right, and a line at the foot of every page but the last.
TEST_F(PelmoraTest, ListagemDaImportacaoComOLeiauteDoRelatorio) {
    const Importados importados(80);
    ASSERT_TRUE(importados.imprime());
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    ASSERT_EQ(pdfs().size(), 1);
    const QString arquivo = QDir(pasta.file("listagens")).filePath(pdfs().first());

    const auto [largura, altura] = pdfsupport::tamanhoDaPagina(arquivo);
    EXPECT_NEAR(largura, 595.28, 1);
    EXPECT_NEAR(altura, 841.89, 1);
    const QString fontes = QString::fromUtf8(pdfsupport::roda("pdffonts", {arquivo}));
    EXPECT_TRUE(fontes.contains("LiberationSerif") || fontes.contains("TimesNewRoman")) << fontes.toStdString();
    const int n = pdfsupport::paginas(arquivo);
    ASSERT_GE(n, 2);

    const QList<pdfsupport::Palavra> p1 = pdfsupport::palavras(arquivo, 1);
    ASSERT_FALSE(p1.isEmpty());
    const auto acha = [&](const QString& texto, int depois = 0) {
        for (int i = depois; i < p1.size(); ++i)
            if (p1[i].texto == texto)
                return i;
        return -1;
    };
    const double centro = largura / 2;
    const double margem = 6.35 / 25.4 * 72;
    // The title, centred; the period centred under it.
    const int titulo = acha("Importação");
    ASSERT_GE(titulo, 0);
    const pdfsupport::Palavra& ultimaDoTitulo = p1[acha("Comercial", titulo)];
    EXPECT_NEAR((p1[titulo].x0 + ultimaDoTitulo.x1) / 2, centro, 2);
    const int periodo = acha("Período");
    ASSERT_GE(periodo, 0);
    const int fimDoPeriodo = acha("31/03/2024", periodo);
    ASSERT_GT(fimDoPeriodo, periodo);
    EXPECT_NEAR((p1[periodo].x0 + p1[fimDoPeriodo].x1) / 2, centro, 2);
    EXPECT_GT(p1[periodo].y0, p1[titulo].y1 - 1);
    // "Data:" and the date of printing at the right, on the title's line.
    const int data = acha("Data:");
    ASSERT_GE(data, 0);
    ASSERT_LT(data + 1, p1.size());
    EXPECT_EQ(p1[data + 1].texto, QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_NEAR(p1[data + 1].x1, largura - margem, 2);
    EXPECT_NEAR(p1[data].y0, p1[titulo].y0, 3);

    // The codes centred under their captions, the amounts on the right.
    const pdfsupport::Palavra& origem = p1[acha("Origem")];
    const pdfsupport::Palavra& curto = p1[acha("909")];
    const pdfsupport::Palavra& longo = p1[acha("10002")];
    EXPECT_NEAR(curto.centro(), longo.centro(), 1);
    EXPECT_NEAR((p1[acha("Origem") - 1].x0 + origem.x1) / 2, curto.centro(), 2);
    const pdfsupport::Palavra& pequeno = p1[acha("5,00")];
    const pdfsupport::Palavra& grande = p1[acha("10002,25")];
    EXPECT_NEAR(pequeno.x1, grande.x1, 1);
    EXPECT_GT(pequeno.x0, grande.x0 + 5);
    EXPECT_NEAR(p1[acha("Valor")].x1, grande.x1, 1);

    // A line at the foot of every page but the last.
    for (int pagina = 1; pagina <= n; ++pagina) {
        SCOPED_TRACE(pagina);
        EXPECT_EQ(pdfsupport::linhaNoPe(pdfsupport::pagina(arquivo, pagina)), pagina < n);
    }
    // The summary on the last page.
    const QStringList textos = paginasDoPdf();
    ASSERT_EQ(textos.size(), n);
    EXPECT_TRUE(textos.last().contains("Total de registros não importados : 1")) << textos.last().toStdString();
    EXPECT_TRUE(textos.first().contains(QString("Página 1 de %1").arg(n))) << textos.first().toStdString();
}

// The working company's logo heads the listings; with none, or with one that
// does not read (told in the log only), the listing is printed without it.
TEST_F(PelmoraTest, LogotipoDaEmpresaNoCabecalhoDasListagens) {
    static QStringList avisos;
    const QtMessageHandler anterior = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& texto) { avisos << texto; });
    insere(central, "TbHis", {{"cod_his", 1}, {"nom_his", "PAGAMENTO"}});
    struct Caso {
        const char* nome;
        QByteArray logotipo;
        int imagens;
        bool aviso;
    };
    const Caso casos[] = {
        {"com logotipo", pdfsupport::logotipoBmp(), 1, false},
        {"sem logotipo", {}, 0, false},
        {"logotipo ilegivel", QByteArray("isto nao e uma imagem"), 0, true},
    };
    // The clients' and suppliers' registries are not in the company folder:
    // their listings find the company by the folder the call names.
    umClienteEUmFornecedor();
    const std::pair<const char*, std::function<bool()>> listagens[] = {
        {"historicos", [] { return fListagem("fListagem_His"); }},
        {"importacao", [] { return Importados(3).imprime(); }},
        {"clientes", fListagem_Cli},
        {"fornecedores", fListagem_For},
    };
    insere(sistema, "TbEmp", {{"cod_emp", 1}, {"nom_emp", "EMPRESA"}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_NO_FATAL_FAILURE(gravaLogotipo(c.logotipo));
        for (const auto& [nome, lista] : listagens) {
            SCOPED_TRACE(nome);
            QDir(pasta.file("listagens")).removeRecursively();
            avisos.clear();
            ASSERT_TRUE(lista());
            EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
            ASSERT_EQ(pdfs().size(), 1);
            EXPECT_EQ(pdfsupport::imagens(QDir(pasta.file("listagens")).filePath(pdfs().first())), c.imagens);
            EXPECT_EQ(!avisos.filter("Logotipo da empresa 1").isEmpty(), c.aviso) << avisos.join('\n').toStdString();
        }
    }
    qInstallMessageHandler(anterior);
}

// The listings' header stays readable whatever the logo's shape and the
// title's length: no two words on top of each other, none on the logo.
TEST_F(PelmoraTest, CabecalhoLegivelComLogotipoETituloLongo) {
    insere(sistema, "TbEmp", {{"cod_emp", 1}, {"nom_emp", "EMPRESA"}});
    umClienteEUmFornecedor();
    Importados longa(3);
    longa.titulo = "Importação do Sistema Comercial de Todas as Filiais e Depósitos da Empresa no Estado";
    const struct {
        const char* nome;
        std::function<bool()> lista;
        const char* primeiraColuna;
    } listagens[] = {
        {"clientes", fListagem_Cli, "Código"},
        {"importação de título longo", [&] { return longa.imprime(); }, "Cód."},
    };
    const struct {
        const char* nome;
        int largura, altura;
    } logotipos[] = {{"largo", 400, 40}, {"alto", 40, 400}};
    for (const auto& logotipo : logotipos) {
        ASSERT_NO_FATAL_FAILURE(gravaLogotipo(pdfsupport::logotipoBmp(logotipo.largura, logotipo.altura)));
        for (const auto& listagem : listagens) {
            SCOPED_TRACE(std::string(listagem.nome) + ", logotipo " + logotipo.nome);
            QDir(pasta.file("listagens")).removeRecursively();
            ASSERT_TRUE(listagem.lista());
            EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
            ASSERT_EQ(pdfs().size(), 1);
            const QString arquivo = QDir(pasta.file("listagens")).filePath(pdfs().first());
            const QList<pdfsupport::Palavra> palavras = pdfsupport::palavras(arquivo, 1);
            const QList<pdfsupport::Palavra> cabecalho =
                pdfsupport::acimaDe(palavras, listagem.primeiraColuna);
            ASSERT_LT(cabecalho.size(), palavras.size());
            QStringList textos;
            for (const auto& p : cabecalho)
                textos << p.texto;
            EXPECT_TRUE(textos.join(' ').contains("Página 1 de 1")) << textos.join(' ').toStdString();
            const QStringList sobrepostas = pdfsupport::sobrepostas(cabecalho);
            EXPECT_TRUE(sobrepostas.isEmpty()) << sobrepostas.join(" | ").toStdString();
            const QList<QRectF> imagens = pdfsupport::caixasDasImagens(arquivo, 1);
            ASSERT_EQ(imagens.size(), 1);
            for (const auto& p : cabecalho)
                EXPECT_FALSE(pdfsupport::caixa(p).intersects(imagens.first())) << p.texto.toStdString();
        }
    }
}

// A call that names no company folder still lists the clients and the
// suppliers, with no logo and no message.
TEST_F(PelmoraTest, ListagemSemPastaDaEmpresaSaiSemLogotipo) {
    insere(sistema, "TbEmp", {{"cod_emp", 1}, {"nom_emp", "EMPRESA"}});
    ASSERT_NO_FATAL_FAILURE(gravaLogotipo(pdfsupport::logotipoBmp()));
    umClienteEUmFornecedor();
    DiretorioEmpresa.clear();
    const std::pair<const char*, std::function<bool()>> listagens[] = {
        {"CLIENTE EXEMPLAR", fListagem_Cli},
        {"FORNECEDORA SA", fListagem_For},
    };
    for (const auto& [valor, lista] : listagens) {
        SCOPED_TRACE(valor);
        QDir(pasta.file("listagens")).removeRecursively();
        ASSERT_TRUE(lista());
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
        ASSERT_EQ(pdfs().size(), 1);
        EXPECT_TRUE(paginasDoPdf().join('\n').contains(valor));
        EXPECT_EQ(pdfsupport::imagens(QDir(pasta.file("listagens")).filePath(pdfs().first())), 0);
    }
}

int suspensos = 0, restaurados = 0;

// Without the direct folder a listing shows in the program's own print
// preview, as the books do, whether or not the desktop has a program for
// PDF files; the window's keys are suspended while it is open; nothing is
// written unless the operator prints or saves it.
TEST_F(PelmoraTest, ListagemAbreNaPreviaSemProgramaDePdf) {
    insere(central, "TbHis", {{"cod_his", 1}, {"nom_his", "PAGAMENTO"}});
    umClienteEUmFornecedor();
    qunsetenv("CONTAB_PASTA_LISTAGENS");
    const ServicosBiblioteca antes = Servicos();
    suspensos = restaurados = 0;
    Servicos().SuspendeAtalhos = [] { ++suspensos; };
    Servicos().RestauraAtalhos = [] { ++restaurados; };
    const QByteArray caminho = qgetenv("PATH");
    QDir().mkpath(pasta.file("vazia"));
    qputenv("PATH", QFile::encodeName(pasta.file("vazia"))); // no xdg-open, no viewer

    QStringList vistos;
    int paginas = -1;
    QTimer operador;
    QObject::connect(&operador, &QTimer::timeout, [&] {
        if (auto* previa = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            vistos << previa->objectName() + ":" + previa->windowTitle();
            paginas = previa->findChild<QPrintPreviewWidget*>()->pageCount();
            EXPECT_EQ(suspensos, restaurados + 1);
            previa->reject();
        }
    });
    operador.start(20);
    const std::pair<const char*, std::function<bool()>> listagens[] = {
        {"TForPreviaLivro:Históricos Padrões", [] { return fListagem("fListagem_His"); }},
        {"TForPreviaLivro:Cadastro De Clientes", fListagem_Cli},
    };
    for (const auto& [previa, lista] : listagens) {
        SCOPED_TRACE(previa);
        vistos.clear();
        paginas = -1;
        suspensos = restaurados = 0;
        ASSERT_TRUE(lista());
        ASSERT_EQ(vistos.size(), 1);
        EXPECT_EQ(vistos.first(), QString::fromUtf8(previa));
        EXPECT_EQ(paginas, 1);
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
        EXPECT_EQ(suspensos, 1);
        EXPECT_EQ(restaurados, 1);
    }
    qputenv("PATH", caminho);
    Servicos() = antes;
    EXPECT_FALSE(QDir(pasta.file("listagens")).exists());
}

// The import listing shows in a preview that leaves the program usable: the
// call returns with the preview open, maximised and not modal; it keeps the
// program's keys out only while it is the active window, paints its rows
// after the call returned, and goes with its window when closed.
TEST_F(PelmoraTest, ListagemDaImportacaoNumaPreviaQueNaoPrendeOPrograma) {
    qunsetenv("CONTAB_PASTA_LISTAGENS");
    const ServicosBiblioteca antes = Servicos();
    suspensos = restaurados = 0;
    Servicos().SuspendeAtalhos = [] { ++suspensos; };
    Servicos().RestauraAtalhos = [] { ++restaurados; };
    QWidget programa;
    programa.setObjectName("ForPri");
    programa.show();
    programa.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&programa));
    bool modal = false;
    QTimer guarda; // a preview that holds the call is closed, so that the test ends
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modal = true;
            d->reject();
        }
    });
    guarda.start(300);
    ASSERT_TRUE(Importados(3).imprime());
    guarda.stop();
    EXPECT_FALSE(modal);
    QPointer<QPrintPreviewDialog> previa;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QPrintPreviewDialog*>(w); d && d->isVisible())
            previa = d;
    ASSERT_FALSE(previa.isNull());
    EXPECT_EQ(previa->objectName(), "TForPreviaLivro");
    EXPECT_EQ(previa->windowTitle(), "Importação do Sistema Comercial");
    EXPECT_FALSE(previa->isModal());
    EXPECT_TRUE(previa->windowState() & Qt::WindowMaximized);
    auto* paginas = previa->findChild<QPrintPreviewWidget*>();
    paginas->updatePreview();
    EXPECT_EQ(paginas->pageCount(), 1);
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();

    // Its keys are its own while it is active, the program's once another window is.
    // (The window system tells a window it is active a moment after it is.)
    previa->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(previa));
    QTRY_COMPARE(suspensos, restaurados + 1);
    programa.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&programa));
    QTRY_COMPARE(suspensos, restaurados);
    previa->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(previa));
    QTRY_COMPARE(suspensos, restaurados + 1);
    QTest::keyClick(previa, Qt::Key_Escape);
    QTRY_VERIFY(previa.isNull());
    EXPECT_EQ(suspensos, restaurados);
    EXPECT_GE(suspensos, 2);
    Servicos() = antes;
}

} // namespace

// Text mode: the chart's listing goes to the program's text printer, here a
// port that is a file, as fixed-width pages: the title and "Página n de N",
// the captions, every row once, a form feed closing each page, the accents
// as the special-characters box says; a port that cannot be written is
// refused in words and nothing is printed.
TEST_F(PelmoraTest, PlanoEmModoTextoNumaPortaQueEUmArquivo) {
    testsupport::TempFolder programa;
    DefinePrograma(programa.file("Contab"));
    qputenv("CONTAB_PARAMETROS_RELATORIO", "modo=texto");
    cursor("E_TbPla", central, "TbPla");
    const int contas = 60;
    for (int i = 1; i <= contas; ++i)
        insere(central, "TbPla",
               {{"cde_pla", QString("1.1.%1").arg(i, 3, 10, QChar('0'))},
                {"nom_pla", QString("CONTA DE AÇÃO %1").arg(i, 3, 10, QChar('0'))}});
    const QString saida = programa.file("saida.prn");
    const auto estacao = [&](const QString& porta, const char* caracter) {
        programa.write("Impressoras.ini",
                       QString("[CONFIGURACOES]\r\nESTACAO=S\r\nIMPRESSORA=16\r\nPORTA=%1\r\n"
                               "ESTADO=S\r\nCARACTER=%2\r\n")
                           .arg(porta, caracter)
                           .toLatin1());
    };
    for (const bool especiais : {true, false}) {
        SCOPED_TRACE(especiais);
        estacao(saida, especiais ? "S" : "N");
        ASSERT_TRUE(fListagem_Pla());
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
        EXPECT_FALSE(QDir(pasta.file("listagens")).exists()) << "no PDF";
        QFile f(saida);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString t = especiais ? encoding::fromWindows1252(bytes) : QString::fromLatin1(bytes);
        QStringList paginas = t.split('\f');
        ASSERT_TRUE(paginas.last().isEmpty());
        paginas.removeLast();
        const int n = int(paginas.size());
        ASSERT_GE(n, 2);
        for (int p = 0; p < n; ++p) {
            SCOPED_TRACE(p);
            const QStringList l = paginas[p].split("\r\n");
            EXPECT_TRUE(l[0].startsWith(titulo("TbPla"))) << paginas[p].toStdString();
            EXPECT_TRUE(
                l[0].endsWith(QString(especiais ? "Página %1 de %2" : "Pagina %1 de %2").arg(p + 1).arg(n)));
            EXPECT_LE(l.size() - 1, 66);
        }
        for (int i = 1; i <= contas; ++i)
            EXPECT_EQ(
                t.count(
                    QString(especiais ? "CONTA DE AÇÃO %1" : "CONTA DE ACAO %1").arg(i, 3, 10, QChar('0'))),
                1)
                << i;
        EXPECT_FALSE(t.contains(especiais ? "ACAO" : "AÇÃO"));
    }

    const QString semPasta = programa.file("nao-existe/saida.prn");
    estacao(semPasta, "S");
    ASSERT_TRUE(fListagem_Pla());
    EXPECT_EQ(mensagens.lastText(),
              "A listagem de " + titulo("TbPla") + " não foi impressa em modo texto.\nA impressora em " +
                  semPasta + " não está pronta: a porta ou a pasta não existe. Nada foi impresso.");
    EXPECT_FALSE(QFile::exists(semPasta));
    qunsetenv("CONTAB_PARAMETROS_RELATORIO");
    DefinePrograma({});
}

// The chart's listing in the print preview offers the text printer beside
// the paper: pressing "Imprimir em modo texto" sends its pages to the port
// (here a file), says so and closes the preview; a listing the text printer
// does not serve shows no such button.
TEST_F(PelmoraTest, PreviaDoPlanoImprimeEmModoTexto) {
    testsupport::TempFolder programa;
    DefinePrograma(programa.file("Contab"));
    qunsetenv("CONTAB_PASTA_LISTAGENS");
    cursor("E_TbPla", central, "TbPla");
    insere(central, "TbPla", {{"cde_pla", "1.1.001"}, {"nom_pla", "CAIXA GERAL"}});
    insere(central, "TbHis", {{"cod_his", 1}, {"nom_his", "PAGAMENTO"}});
    const QString saida = programa.file("saida.prn");
    programa.write("Impressoras.ini", QString("[CONFIGURACOES]\r\nESTACAO=S\r\nIMPRESSORA=16\r\nPORTA=%1\r\n"
                                              "ESTADO=S\r\nCARACTER=S\r\n")
                                          .arg(saida)
                                          .toLatin1());

    QStringList vistos;
    QTimer operador;
    QObject::connect(&operador, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
            vistos << caixa->text();
            caixa->accept();
        } else if (auto* previa = qobject_cast<QPrintPreviewDialog*>(w)) {
            if (!vistos.isEmpty() && vistos.last() == previa->windowTitle())
                return;
            vistos << previa->windowTitle();
            QAction* texto = previa->findChild<QAction*>("Bt_ModoTexto");
            if (texto)
                QTimer::singleShot(0, texto, &QAction::trigger);
            else
                previa->reject();
        }
    });
    operador.start(20);
    ASSERT_TRUE(fListagem_Pla());
    EXPECT_EQ(vistos,
              QStringList({titulo("TbPla"),
                           "Relatório impresso em modo texto: 1 página enviada para " + saida + "."}));
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString t = encoding::fromWindows1252(f.readAll());
    EXPECT_TRUE(t.startsWith(titulo("TbPla"))) << t.toStdString();
    EXPECT_TRUE(t.contains("CAIXA GERAL"));
    EXPECT_TRUE(t.endsWith('\f'));

    vistos.clear();
    ASSERT_TRUE(fListagem("fListagem_His"));
    EXPECT_EQ(vistos, QStringList({"Históricos Padrões"})) << "no text printer for it";
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    DefinePrograma({});
}
