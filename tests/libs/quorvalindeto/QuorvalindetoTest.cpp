// The books library as the program calls it: loaded from the build's program
// folder by the program's own loader, handed the program's cursors and
// working folders, its PDFs read back with pdftotext and checked against the
// figures of the journal.

#include "ConsultaSaldos.h"
#include "EmpresaModelo.h"

#include "core/Bibliotecas.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/os/Paths.h"
#include "platform/text/Dates.h"
#include "platform/text/Encoding.h"
#include "tests/support/ConsultaSupport.h"
#include "tests/support/PdfSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace bibliotecas;

namespace {

// Answers a box the library shows by itself as an operator does, and gives
// the window under it back its activation, as the window manager does when a
// real box closes (the offscreen platform does not).
void aceitaCaixa(QMessageBox* box) {
    QWidget* debaixo = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    box->accept();
    if (debaixo)
        debaixo->activateWindow();
}

// The window `w` is active and has given the focus to one of its controls.
bool temFoco(const QWidget* w) {
    const QWidget* foco = QApplication::focusWidget();
    return foco && w->isAncestorOf(foco);
}

// Calls the library with `chama` while an operator answers, with `responde`,
// each window it holds modal (looked at every 20 ms); answers the call's result.
bool comOperador(const std::function<bool()>& chama, const std::function<void(QWidget*)>& responde) {
    QTimer operador;
    QObject::connect(&operador, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget())
            responde(w);
    });
    operador.start(20);
    return chama();
}

// Accepts every box the library shows by itself (the boxes of the program's
// message service are the script's), keeping their texts.
struct CaixasDaBiblioteca {
    QStringList textos;
    QTimer timer;
    CaixasDaBiblioteca() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                textos << box->text();
                aceitaCaixa(box);
            }
        });
        timer.start(20);
    }
    void para() { timer.stop(); }
};

using modelo::EmpresaModelo;

QString saldoDC(Money m) {
    if (m.isZero())
        return "0,00";
    return m > Money() ? m.format() + " D" : (-m).format() + " C";
}

class QuorvalindetoTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    EmpresaModelo m{pasta.path()};
    std::map<QString, std::unique_ptr<db::Table>> cursores;

    void SetUp() override {
        DiretorioRaiz = m.raiz;
        DiretorioEmpresa = m.empresa;
        DiretorioCentral = m.central;
        LoteAtual = "";
        DefinePastaBibliotecas(testsupport::programDir());
        ASSERT_TRUE(QFile::exists(QDir(testsupport::programDir()).filePath("Quorvalindeto.so")));
        qputenv("CONTAB_PASTA_RELATORIOS", QFile::encodeName(pasta.file("relatorios")));
        parametros("inicio=01/01/2024;fim=31/12/2024");

        cursor("P_TbEmp", m.sistema, "TbEmp");
        cursor("P_TbOpr", m.sistema, "TbOpr");
        cursor("P_TbCTD", m.sistema, "TbCtd");
        cursor("E_TbPla", m.central, "TbPla");
        cursor("E_TbPlaG", m.central, "TbPlaG");
        cursor("E_TbHis", m.central, "TbHis");
        cursor("E_TbCen", m.central, "TbCen");
        cursor("E_TbNpg", m.empresa, "TbNpg");
        Referencias r;
        r.padroes = [this](const QString& c) { return handle("P_" + c); };
        r.empresa = [this](const QString& c) { return handle("E_" + c); };
        DefineReferencias(r);
    }

    void TearDown() override {
        biblioteca(Biblioteca::Relatorios).libera();
        DefineReferencias({});
        DefinePastaBibliotecas({});
        qunsetenv("CONTAB_PASTA_RELATORIOS");
        qunsetenv("CONTAB_PARAMETROS_RELATORIO");
        cursores.clear();
        db::Database::instance().closeAll();
    }

    static void parametros(const QString& p) { qputenv("CONTAB_PARAMETROS_RELATORIO", p.toUtf8()); }

    void* handle(const QString& chave) {
        auto it = cursores.find(chave);
        return it == cursores.end() ? nullptr : it->second.get();
    }

    void cursor(const QString& chave, const QString& folder, const QString& nome) {
        auto t = std::make_unique<db::Table>();
        t->setDatabaseName(folder);
        t->setTableName(nome);
        t->open();
        cursores[chave] = std::move(t);
    }

    QStringList pdfs() const {
        return QDir(pasta.file("relatorios")).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    }

    // The text of the only PDF written (removed afterwards), one entry per page.
    QStringList paginasDoPdf() {
        const QStringList arquivos = pdfs();
        EXPECT_EQ(arquivos.size(), 1) << arquivos.join(' ').toStdString();
        if (arquivos.isEmpty())
            return {};
        const QString arquivo = QDir(pasta.file("relatorios")).filePath(arquivos.first());
        QProcess p;
        p.start("/usr/bin/pdftotext", {"-layout", arquivo, "-"});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
        if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
            paginas.removeLast();
        QFile::remove(arquivo);
        return paginas;
    }

    static QStringList linhas(const QStringList& paginas) {
        return paginas.join('\n').split('\n');
    }

    // Every page carries the company header, the title, the period and its number.
    static void confereCabecalhos(const QStringList& paginas, const QString& titulo, int primeira = 1) {
        for (int i = 0; i < paginas.size(); ++i) {
            SCOPED_TRACE(i);
            const QString& t = paginas[i];
            EXPECT_TRUE(t.contains("COMERCIO MODELO LTDA")) << t.toStdString();
            EXPECT_TRUE(t.contains("CNPJ: 12.345.678/0001-95")) << t.toStdString();
            EXPECT_TRUE(t.contains(titulo)) << t.toStdString();
            EXPECT_TRUE(t.contains("Período: 01/01/2024 a 31/12/2024")) << t.toStdString();
            EXPECT_TRUE(t.contains(QString("Página %1").arg(primeira + i))) << t.toStdString();
        }
    }

    // `n` sales entries in August 2024, numbered from 100.
    void vendas(int n) {
        db::Table lct;
        lct.setDatabaseName(m.empresa);
        lct.setTableName("TbLct");
        lct.open();
        for (int i = 0; i < n; ++i) {
            lct.append();
            lct.field("NUM_LCT").setInteger(100 + i);
            lct.field("DAT_LCT").setDate(QDate(2024, 8, 1 + i % 28));
            lct.field("CFD_LCT").setString("1.1.01.002");
            lct.field("CFC_LCT").setString("3.1.01.001");
            lct.field("VAL_LCT").setMoney(Money::fromUnits(12345 + i));
            lct.field("HVD_LCT").setString(QString("VENDA %1").arg(i));
            ASSERT_TRUE(lct.post());
        }
    }

    static livros::ServicosContas contas() {
        return {[](const QString& c) { return QuantidadeNiveis(c); },
                [](const QString& c, int n, bool completa) { return CodigoNoNivel(c, n, completa); }};
    }
};

TEST_F(QuorvalindetoTest, BalanceteImprimeAsFigurasDeCadaContaEOsTotais) {
    ASSERT_TRUE(fBalancete());
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    const QStringList paginas = paginasDoPdf();
    ASSERT_EQ(paginas.size(), 1);
    confereCabecalhos(paginas, "Balancete de Verificação");

    const livros::Balancete b = livros::calculaBalancete(m.escopo(), contas());
    const QStringList texto = linhas(paginas);
    for (const livros::LinhaBalancete& l : b.linhas) {
        SCOPED_TRACE(l.conta.toStdString());
        const auto it = std::find_if(texto.begin(), texto.end(),
                                     [&](const QString& x) { return x.trimmed().startsWith(l.conta + ' '); });
        ASSERT_NE(it, texto.end());
        const QString x = it->simplified();
        EXPECT_TRUE(x.endsWith(QString("%1 %2 %3 %4")
                                   .arg(saldoDC(l.anterior), l.debitos.format(), l.creditos.format(),
                                        saldoDC(l.atual()))))
            << x.toStdString();
    }
    EXPECT_TRUE(texto.join('\n').contains("9.485,95 D")); // cash
    EXPECT_TRUE(texto.join('\n').simplified().contains(
        QString("Total de débitos: %1 Total de créditos: %1 Diferença: 0,00").arg(b.totalDebitos.format())));
    EXPECT_TRUE(texto.join('\n').contains("NÃO CADASTRADA NO PLANO"));

    // Without the closing entries the result accounts keep their balances.
    parametros("inicio=01/01/2024;fim=31/12/2024;encerramento=N");
    ASSERT_TRUE(fBalancete());
    const QString sem = paginasDoPdf().join('\n');
    const QStringList l2 = sem.split('\n');
    const auto receita = std::find_if(l2.begin(), l2.end(),
                                      [](const QString& x) { return x.trimmed().startsWith("3.1.01.001 "); });
    ASSERT_NE(receita, l2.end());
    EXPECT_TRUE(receita->simplified().endsWith("1.501,25 C")) << receita->toStdString();
}

// The company's logo heads every page of its books; with none, or with one
// that does not read (told in the log only), the book is printed without it.
TEST_F(QuorvalindetoTest, LogotipoDaEmpresaNoCabecalhoDoBalancete) {
    static QStringList avisos;
    const QtMessageHandler anterior = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& texto) { avisos << texto; });
    struct Caso {
        const char* nome;
        QVariant logotipo;
        int imagens;
        bool aviso;
    };
    const Caso casos[] = {
        {"com logotipo", pdfsupport::logotipoBmp(), 1, false},
        {"sem logotipo", QVariant(), 0, false},
        {"logotipo ilegivel", QByteArray("isto nao e uma imagem"), 0, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::executaSql(m.sistema, "UPDATE TbEmp SET imag_emp = :P0 WHERE cod_emp = 1", {c.logotipo});
        avisos.clear();
        ASSERT_TRUE(fBalancete());
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
        ASSERT_EQ(pdfs().size(), 1);
        const QString arquivo = QDir(pasta.file("relatorios")).filePath(pdfs().first());
        EXPECT_EQ(pdfsupport::imagens(arquivo), c.imagens);
        EXPECT_EQ(!avisos.filter("Logotipo da empresa 1").isEmpty(), c.aviso) << avisos.join('\n').toStdString();
        // The header's texts stay whole beside the logo.
        confereCabecalhos(paginasDoPdf(), "Balancete de Verificação");
    }
    qInstallMessageHandler(anterior);
}

// With a logo of any shape and a long company name and CNPJ, the header of
// the portrait and landscape books stays readable: no two of its words on
// top of each other, none on the logo, and the logo there in its proportions.
TEST_F(QuorvalindetoTest, CabecalhoLegivelComLogotipoNomeECnpjLongos) {
    testsupport::executaSql(
        m.sistema, "UPDATE TbEmp SET nom_emp = :P0, cgc_emp = :P1 WHERE cod_emp = 1",
        {"COMERCIO E INDUSTRIA DE PRODUTOS ALIMENTICIOS E BEBIDAS DO VALE DO PARAIBA LTDA",
         "12.345.678/0001-95"});
    m.criaDre();
    cursor("E_TbDREM", m.empresa, "TbDREM");
    cursor("E_TbDRED", m.empresa, "TbDRED");
    parametros("inicio=01/01/2024;fim=31/12/2024;pagina=1"); // each print from page 1
    struct Livro {
        const char* nome;
        std::function<bool()> imprime;
        const char* titulo;
        const char* primeiraColuna; // the first column's caption: the header is above it
        bool deitado;
    };
    const Livro livros[] = {
        {"balanço", fBalanco, "Balanço Patrimonial em 31/12/2024", "Conta", false},
        {"DRE", [] { return fDemonstrativo(ItemMenuDemonstrativo(1), 0); },
         "Demonstração do Resultado do Exercício", "Código", false},
        {"razão", fRazao, "Livro Razão", "Data", true},
    };
    const struct {
        const char* nome;
        int largura, altura;
    } logotipos[] = {{"largo", 400, 40}, {"alto", 40, 400}};
    for (const auto& logotipo : logotipos) {
        testsupport::executaSql(m.sistema, "UPDATE TbEmp SET imag_emp = :P0 WHERE cod_emp = 1",
                                {pdfsupport::logotipoBmp(logotipo.largura, logotipo.altura)});
        for (const Livro& livro : livros) {
            SCOPED_TRACE(std::string(livro.nome) + ", logotipo " + logotipo.nome);
            ASSERT_TRUE(livro.imprime());
            EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
            ASSERT_EQ(pdfs().size(), 1);
            const QString arquivo = QDir(pasta.file("relatorios")).filePath(pdfs().first());
            const auto [largura, altura] = pdfsupport::tamanhoDaPagina(arquivo);
            EXPECT_EQ(largura > altura, livro.deitado);

            const QList<pdfsupport::Palavra> palavras = pdfsupport::palavras(arquivo, 1);
            const QList<pdfsupport::Palavra> cabecalho = pdfsupport::acimaDe(palavras, livro.primeiraColuna);
            ASSERT_LT(cabecalho.size(), palavras.size());
            const QStringList textos = [&] {
                QStringList t;
                for (const auto& p : cabecalho)
                    t << p.texto;
                return t;
            }();
            const QString lido = textos.join(' ');
            for (const char* texto : {"COMERCIO E INDUSTRIA DE PRODUTOS", "LTDA", "CNPJ: 12.345.678/0001-95",
                                      "Período: 01/01/2024 a 31/12/2024", "Página 1", livro.titulo})
                EXPECT_TRUE(lido.contains(texto)) << texto << "\n" << lido.toStdString();
            const QStringList sobrepostas = pdfsupport::sobrepostas(cabecalho);
            EXPECT_TRUE(sobrepostas.isEmpty()) << sobrepostas.join(" | ").toStdString();

            const QList<QRectF> imagens = pdfsupport::caixasDasImagens(arquivo, 1);
            ASSERT_EQ(imagens.size(), 1);
            const QRectF logo = imagens.first();
            // In proportion, within the whole points pdftohtml gives.
            const qreal proporcao = qreal(logotipo.largura) / logotipo.altura;
            EXPECT_GE(proporcao, (logo.width() - 1) / (logo.height() + 1))
                << logo.width() << "x" << logo.height();
            EXPECT_LE(proporcao, (logo.width() + 1) / (logo.height() - 1))
                << logo.width() << "x" << logo.height();
            for (const auto& p : cabecalho)
                EXPECT_FALSE(pdfsupport::caixa(p).intersects(logo)) << p.texto.toStdString();
            QFile::remove(arquivo);
        }
    }
}

TEST_F(QuorvalindetoTest, DiarioListaCadaLancamentoUmaVezEmPaginasNumeradas) {
    // Enough entries for several pages.
    ASSERT_NO_FATAL_FAILURE(vendas(150));
    parametros("inicio=01/01/2024;fim=31/12/2024;pagina=5");
    ASSERT_TRUE(fDiario(0));
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    const QStringList paginas = paginasDoPdf();
    ASSERT_GE(paginas.size(), 3);
    confereCabecalhos(paginas, "Livro Diário", 5);

    // Each entry's line begins with its date and number.
    const QRegularExpression entrada(R"(^\s*(\d\d/\d\d/\d\d\d\d)\s+(\d+)\s)");
    std::map<qint64, int> vezes;
    std::vector<qint64> ordem;
    for (const QString& x : linhas(paginas)) {
        const auto r = entrada.match(x);
        if (r.hasMatch()) {
            ++vezes[r.captured(2).toLongLong()];
            ordem.push_back(r.captured(2).toLongLong());
        }
    }
    std::map<qint64, int> esperado;
    livros::percorreDiario(m.escopo(), [&](const livros::LancamentoDiario& l, bool) { ++esperado[l.numero]; });
    EXPECT_EQ(esperado.size(), m.lancamentos.size() - 3 + 150); // 2023's, 2025's and the secondary chart's left out
    EXPECT_EQ(vezes, esperado);
    // The split entry's counter-entries follow it.
    const auto pos = [&](qint64 n) { return std::find(ordem.begin(), ordem.end(), n) - ordem.begin(); };
    EXPECT_EQ(pos(4), pos(3) + 1);
    EXPECT_EQ(pos(5), pos(3) + 2);

    const QString tudo = paginas.join('\n');
    EXPECT_TRUE(tudo.contains("3.2.01.001 DESPESA DE ALUGUEL")) << tudo.toStdString();
    EXPECT_TRUE(tudo.contains("PAGAMENTO DE ALUGUEL REF. FEVEREIRO"));
    EXPECT_TRUE(tudo.contains("1.500,25"));

    // The custom models carry their own title.
    ASSERT_TRUE(fDiario(2));
    EXPECT_TRUE(paginasDoPdf().first().contains("Livro Diário - Modelo Personalizado 2"));
}

// A histories cursor handed over without a folder (a caller that never
// pointed it anywhere): the books read the standard histories in the
// central folder the call names, as they read the chart there.
TEST_F(QuorvalindetoTest, HistoricosPadraoSemPastaNoCursorVemDaPastaCentral) {
    cursores["E_TbHis"] = std::make_unique<db::Table>();
    cursores["E_TbHis"]->setTableName("TbHis.DB");
    parametros("inicio=01/01/2024;fim=31/12/2024;pagina=1;conta_inicial=3.2.01.001;conta_final=3.2.01.001");
    const struct {
        const char* nome;
        std::function<bool()> imprime;
    } livros[] = {{"diário", [] { return fDiario(0); }},
                  {"diário personalizado 1", [] { return fDiario(1); }},
                  {"razão", fRazao}};
    for (const auto& l : livros) {
        SCOPED_TRACE(l.nome);
        ASSERT_TRUE(l.imprime());
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
        const QString texto = paginasDoPdf().join('\n');
        EXPECT_TRUE(texto.contains("PAGAMENTO DE ALUGUEL REF. FEVEREIRO")) << texto.toStdString();
    }
}

TEST_F(QuorvalindetoTest, RazaoTerminaCadaContaNoSaldoDoBalancete) {
    ASSERT_TRUE(fRazao());
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    const QStringList paginas = paginasDoPdf();
    ASSERT_GE(paginas.size(), 1);
    confereCabecalhos(paginas, "Livro Razão");
    const QStringList texto = linhas(paginas);

    const livros::Balancete b = livros::calculaBalancete(m.escopo(), contas());
    int contas = 0;
    for (const livros::LinhaBalancete& l : b.linhas) {
        if (l.sintetica)
            continue;
        SCOPED_TRACE(l.conta.toStdString());
        ++contas;
        const auto cabeca = std::find_if(texto.begin(), texto.end(), [&](const QString& x) {
            return x.trimmed().startsWith("Conta: " + l.conta + " ");
        });
        ASSERT_NE(cabeca, texto.end());
        const auto totais = std::find_if(cabeca, texto.end(),
                                         [](const QString& x) { return x.contains("TOTAIS DA CONTA"); });
        ASSERT_NE(totais, texto.end());
        EXPECT_TRUE(totais->simplified().endsWith(
            QString("%1 %2 %3").arg(l.debitos.format(), l.creditos.format(), saldoDC(l.atual()))))
            << totais->toStdString();
        // The last movement's running balance is the closing balance.
        if (!l.debitos.isZero() || !l.creditos.isZero()) {
            EXPECT_TRUE((totais - 1)->simplified().endsWith(saldoDC(l.atual()))) << (totais - 1)->toStdString();
        }
    }
    EXPECT_EQ(contas, 9);

    // One account by its code.
    parametros("inicio=01/01/2024;fim=31/12/2024;conta_inicial=3.2.01.001;conta_final=3.2.01.001");
    ASSERT_TRUE(fRazao());
    const QString uma = paginasDoPdf().join('\n');
    EXPECT_TRUE(uma.simplified().contains("Conta: 3.2.01.001 DESPESA DE ALUGUEL")) << uma.toStdString();
    EXPECT_FALSE(uma.contains("Conta: 1.1.01.001"));
    EXPECT_TRUE(uma.contains("PAGAMENTO DE ALUGUEL REF. FEVEREIRO"));
    EXPECT_TRUE(uma.contains("DIVERSOS"));
}

TEST_F(QuorvalindetoTest, LivrosContinuamSuaNumeracaoDePaginas) {
    m.insere(m.empresa, "TbNpg", {{"cod_npg", 1}, {"des_npg", "DIARIO"}, {"pag_npg", 41}});
    m.insere(m.empresa, "TbNpg", {{"cod_npg", 2}, {"des_npg", "RAZAO"}, {"pag_npg", 9}});
    const auto ultimaPagina = [&](int livro) {
        return testsupport::valorSql(m.empresa, "SELECT pag_npg FROM TbNpg WHERE cod_npg = :P0", {livro});
    };
    // Each printing goes on from the book's last page and keeps its own last page;
    // every model of the diary is the same book.
    const struct {
        std::function<bool()> imprime;
        const char* titulo;
        int livro;
        int primeira;
    } impressoes[] = {{[] { return fDiario(0); }, "Livro Diário", 1, 42},
                      {fRazao, "Livro Razão", 2, 10},
                      {[] { return fDiario(1); }, "Livro Diário - Modelo Personalizado 1", 1, 0},
                      {[] { return fDiario(2); }, "Livro Diário - Modelo Personalizado 2", 1, 0}};
    int proxima[3] = {0, 42, 10};
    for (const auto& x : impressoes) {
        SCOPED_TRACE(x.titulo);
        ASSERT_TRUE(x.imprime());
        const QStringList paginas = paginasDoPdf();
        ASSERT_FALSE(paginas.isEmpty());
        confereCabecalhos(paginas, x.titulo, proxima[x.livro]);
        proxima[x.livro] += int(paginas.size());
        EXPECT_EQ(ultimaPagina(x.livro).toInt(), proxima[x.livro] - 1);
    }
    // A book without its row starts on page 1 and gets its row; the trial balance keeps none.
    ASSERT_EQ(1, testsupport::executaSql(m.empresa, "DELETE FROM TbNpg WHERE cod_npg = 2"));
    ASSERT_TRUE(fRazao());
    const int razao = int(paginasDoPdf().size());
    EXPECT_EQ(ultimaPagina(2).toInt(), razao);
    ASSERT_TRUE(fBalancete());
    confereCabecalhos(paginasDoPdf(), "Balancete de Verificação", 1);
    EXPECT_EQ(testsupport::valorSql(m.empresa, "SELECT COUNT(*) FROM TbNpg").toInt(), 2);
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
}

// The custom diaries: by debit and credit lines with each day's totals, and
// by monthly totals per account; their figures against SQL sums.
TEST_F(QuorvalindetoTest, DiariosPersonalizadosComSeusLeiautes) {
    const auto somaSql = [&](const char* coluna, QDate inicio, QDate fim) {
        db::Query q;
        q.setDatabaseName(m.empresa);
        q.addLine(QString("SELECT SUM(VAL_LCT) S FROM TbLct WHERE %1 IS NOT NULL").arg(coluna));
        q.addLine("AND DAT_LCT BETWEEN :INI AND :FIM AND (PLA_LCT IS NULL OR PLA_LCT <> 2)");
        q.setParam("INI", inicio);
        q.setParam("FIM", fim);
        q.open();
        return q.field("S").asMoney();
    };

    ASSERT_TRUE(fDiario(1));
    const QStringList partidas = paginasDoPdf();
    confereCabecalhos(partidas, "Livro Diário - Modelo Personalizado 1 - Partidas com totais do dia");
    QStringList texto = linhas(partidas);
    // Each entry once, its date and number on its first line only.
    const QRegularExpression entrada(R"(^\s*\d\d/\d\d/\d\d\d\d\s+(\d+)(\s|$))");
    std::map<qint64, int> vezes, esperado;
    for (const QString& x : texto)
        if (const auto r = entrada.match(x); r.hasMatch())
            ++vezes[r.captured(1).toLongLong()];
    livros::percorreDiario(m.escopo(), [&](const livros::LancamentoDiario& l, bool) { ++esperado[l.numero]; });
    EXPECT_EQ(vezes, esperado);
    // The debit and the credit of an entry on lines of their own.
    const auto linha = [&](const QString& inicio) {
        const auto it = std::find_if(texto.begin(), texto.end(),
                                     [&](const QString& x) { return x.simplified().startsWith(inicio); });
        return it == texto.end() ? QString() : it->simplified();
    };
    EXPECT_TRUE(linha("10/01/2024 2 1.1.01.002 BANCO MOVIMENTO").endsWith("1.500,25")) << texto.join('\n').toStdString();
    EXPECT_EQ(linha("3.1.01.001 RECEITA DE VENDAS 1.500,25"), "3.1.01.001 RECEITA DE VENDAS 1.500,25");
    // Every day's totals.
    for (const QDate dia : {QDate(2024, 1, 10), QDate(2024, 2, 5), QDate(2024, 5, 3), QDate(2024, 12, 31)}) {
        SCOPED_TRACE(dia.toString().toStdString());
        EXPECT_EQ(linha("TOTAL DO DIA " + dia.toString("dd/MM/yyyy")),
                  QString("TOTAL DO DIA %1 %2 %3")
                      .arg(dia.toString("dd/MM/yyyy"), somaSql("CFD_LCT", dia, dia).format(),
                           somaSql("CFC_LCT", dia, dia).format()));
    }

    ASSERT_TRUE(fDiario(2));
    const QStringList paginas = paginasDoPdf();
    // The same book: its pages follow the first model's.
    confereCabecalhos(paginas, "Livro Diário - Modelo Personalizado 2 - Totais mensais por conta",
                      int(partidas.size()) + 1);
    texto = linhas(paginas);
    for (int mes = 1; mes <= 12; ++mes) {
        const QDate inicio(2024, mes, 1), fim = inicio.addMonths(1).addDays(-1);
        const Money d = somaSql("CFD_LCT", inicio, fim), c = somaSql("CFC_LCT", inicio, fim);
        SCOPED_TRACE(mes);
        const QString total = linha("TOTAL DE " + inicio.toString("MM/yyyy"));
        if (d.isZero() && c.isZero())
            EXPECT_TRUE(total.isEmpty()) << total.toStdString();
        else
            EXPECT_EQ(total, QString("TOTAL DE %1 %2 %3").arg(inicio.toString("MM/yyyy"), d.format(), c.format()));
    }
    EXPECT_TRUE(texto.join('\n').contains(QRegularExpression(R"(Mês: 05/2024\n\s*1\.1\.01\.001\s+11\s+CAIXA\s+1,00\n)")))
        << texto.join('\n').toStdString(); // May's ten sales in one line
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
}

TEST_F(QuorvalindetoTest, PeriodoInvalidoEInformadoSemArquivo) {
    parametros("inicio=31/12/2024;fim=01/01/2024");
    ASSERT_TRUE(fBalancete());
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().startsWith("Erro ao gerar o relatório Balancete de Verificação."))
        << mensagens.lastText().toStdString();
    EXPECT_TRUE(mensagens.lastText().contains("Período inválido.")) << mensagens.lastText().toStdString();
    EXPECT_TRUE(pdfs().isEmpty());

    // A company folder without a journal: the failure is reported, nothing is written.
    parametros("inicio=01/01/2024;fim=31/12/2024");
    const QString vazia = paths::join(m.sistema, "003");
    ASSERT_TRUE(paths::mkpath(vazia));
    DiretorioEmpresa = vazia;
    ASSERT_TRUE(fDiario(0));
    ASSERT_EQ(mensagens.count(), 2);
    EXPECT_TRUE(mensagens.lastText().startsWith("Erro ao gerar o relatório Livro Diário."))
        << mensagens.lastText().toStdString();
    EXPECT_TRUE(pdfs().isEmpty());
}

// The closing window's listing: each closing with the entries it generated.
TEST_F(QuorvalindetoTest, ListagemDosEncerramentosComSeusLancamentos) {
    EmpresaModelo::cria(m.empresa, "TbEnc");
    m.insere(m.empresa, "TbEnc",
             {{"num_enc", 1}, {"ini_enc", QDate(2024, 1, 1)}, {"fim_enc", QDate(2024, 12, 31)},
              {"dle_enc", QDate(2024, 12, 31)}, {"cla_enc", "2.3.01.002"}});
    cursor("E_TbEnc", m.empresa, "TbEnc");
    ASSERT_TRUE(fListagem_Enc());
    EXPECT_EQ(mensagens.count(), 0);
    const QStringList paginas = paginasDoPdf();
    ASSERT_EQ(paginas.size(), 1);
    const QString t = paginas.first().simplified();
    EXPECT_TRUE(t.contains("Listagem de Encerramentos de Exercícios")) << t.toStdString();
    EXPECT_TRUE(t.contains("COMERCIO MODELO LTDA")) << t.toStdString();
    EXPECT_TRUE(t.contains("Encerramento nº 1 - período de 01/01/2024 a 31/12/2024")) << t.toStdString();
    EXPECT_TRUE(t.contains("Lucros: 2.3.01.002 LUCROS ACUMULADOS")) << t.toStdString();
    EXPECT_TRUE(t.contains("31/12/2024 40 3.1.01.001 RECEITA DE VENDAS")) << t.toStdString();
    EXPECT_TRUE(t.contains("31/12/2024 41 2.3.01.002 LUCROS ACUMULADOS")) << t.toStdString();
    EXPECT_TRUE(t.contains("Lançamentos: 2 Total a débito: 2.301,35 Total a crédito: 2.301,35")) << t.toStdString();
    EXPECT_FALSE(t.contains("1.500,25")); // not a closing entry
}

int suspensos = 0, restaurados = 0;

// Without the direct folder the operator is asked for the period, then sees
// the book in a print preview; the main window's keys are suspended meanwhile.
TEST_F(QuorvalindetoTest, OperadorEscolheOPeriodoEVeAPrevia) {
    qunsetenv("CONTAB_PASTA_RELATORIOS");
    const ServicosBiblioteca antes = Servicos();
    suspensos = restaurados = 0;
    Servicos().SuspendeAtalhos = [] { ++suspensos; };
    Servicos().RestauraAtalhos = [] { ++restaurados; };

    QStringList vistos;
    int paginas = -1;
    bool confirma = true;
    QTimer operador;
    QObject::connect(&operador, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (w->objectName() == "TForParametrosLivro") {
            vistos << "parametros";
            testsupport::digitaData(w, "Ed_Inicio", QDate(2024, 1, 1));
            testsupport::digitaData(w, "Ed_Fim", QDate(2024, 12, 31));
            w->findChild<QPushButton*>(confirma ? "Bt_Ok" : "Bt_Sair")->click();
        } else if (auto* previa = qobject_cast<QPrintPreviewDialog*>(w)) {
            vistos << "previa:" + previa->windowTitle();
            paginas = previa->findChild<QPrintPreviewWidget*>()->pageCount();
            previa->reject();
        }
    });
    operador.start(20);

    ASSERT_TRUE(fBalancete());
    EXPECT_EQ(vistos, QStringList({"parametros", "previa:Balancete de Verificação"}));
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    EXPECT_EQ(suspensos, 2);
    EXPECT_EQ(restaurados, 2);

    // A diary left in its preview was not printed: its numbering stays as it was.
    vistos.clear();
    ASSERT_TRUE(fDiario(0));
    EXPECT_EQ(vistos, QStringList({"parametros", "previa:Livro Diário"}));
    EXPECT_EQ(testsupport::valorSql(m.empresa, "SELECT COUNT(*) FROM TbNpg").toInt(), 0);

    // Giving up in the dialog ends the command.
    vistos.clear();
    confirma = false;
    ASSERT_TRUE(fRazao());
    EXPECT_EQ(vistos, QStringList({"parametros"}));
    EXPECT_EQ(mensagens.count(), 0);
    EXPECT_EQ(suspensos, restaurados);

    Servicos() = antes;
}

// The parameter dialog's dates take a date typed whole, whichever part of
// the field the operator clicked; the preview closes with its "Fechar"
// button or with Esc.
TEST_F(QuorvalindetoTest, DataDigitadaInteiraEPreviaFechadaPeloBotaoOuEsc) {
    qunsetenv("CONTAB_PASTA_RELATORIOS");
    for (const QString modo : {"Fechar", "Esc"}) {
        SCOPED_TRACE(modo.toStdString());
        QStringList vistos;
        QDate inicio, fim;
        QTimer operador;
        QObject::connect(&operador, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            if (w->objectName() == "TForParametrosLivro") {
                vistos << "parametros";
                auto* ini = w->findChild<QLineEdit*>("Ed_Inicio");
                auto* fi = w->findChild<QLineEdit*>("Ed_Fim");
                ini->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                QTest::keyClicks(QApplication::focusWidget(), "15032024");
                // A click on the year, then the whole date.
                QTest::mouseClick(fi, Qt::LeftButton, {}, QPoint(fi->width() - 30, fi->height() / 2));
                QCoreApplication::processEvents();
                QTest::keyClicks(QApplication::focusWidget(), "20112024");
                inicio = datas::fromText(ini->text());
                fim = datas::fromText(fi->text());
                w->findChild<QPushButton*>("Bt_Ok")->click();
            } else if (auto* previa = qobject_cast<QPrintPreviewDialog*>(w)) {
                if (vistos.contains("previa")) {
                    vistos << "ainda aberta";
                    previa->reject();
                    return;
                }
                vistos << "previa";
                if (modo == "Esc") {
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : previa,
                                    Qt::Key_Escape);
                    return;
                }
                auto* fechar = previa->findChild<QAction*>("Bt_Fechar");
                ASSERT_NE(fechar, nullptr);
                EXPECT_EQ(fechar->text(), "Fechar");
                QTimer::singleShot(0, fechar, &QAction::trigger);
            }
        });
        operador.start(20);
        ASSERT_TRUE(fBalancete());
        EXPECT_EQ(vistos, QStringList({"parametros", "previa"}));
        EXPECT_EQ(inicio, QDate(2024, 3, 15));
        EXPECT_EQ(fim, QDate(2024, 11, 20));
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    }
}

// The balance inquiry shows the trial balance of the period chosen on screen.
TEST_F(QuorvalindetoTest, ConsultaDeSaldosMostraOBalanceteNaTela) {
    const testsupport::SaldosNaTela tela = testsupport::consultaSaldos2024([] { ASSERT_TRUE(fSaldos()); });
    const std::vector<QStringList>& linhasDaGrade = tela.linhas;
    const QString& totais = tela.totais;
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();

    const livros::Balancete b = livros::calculaBalancete(m.escopo(), contas());
    ASSERT_EQ(linhasDaGrade.size(), size_t(b.linhas.size()));
    for (qsizetype i = 0; i < b.linhas.size(); ++i) {
        const livros::LinhaBalancete& l = b.linhas[i];
        EXPECT_EQ(linhasDaGrade[i][0], l.conta);
        EXPECT_EQ(linhasDaGrade[i][4], l.debitos.format());
        EXPECT_EQ(linhasDaGrade[i][5], l.creditos.format());
        EXPECT_EQ(linhasDaGrade[i][6], saldoDC(l.atual()));
    }
    EXPECT_EQ(totais, QString("Total de débitos: %1    Total de créditos: %1").arg(b.totalDebitos.format()));
}

// In the year after a closing, unticking the closing entries' box leaves the
// opening balances as they are: the result accounts open at zero.
TEST_F(QuorvalindetoTest, ConsultaDeSaldosSemEncerramentosAbreOAnoSeguinteComOFechamento) {
    const testsupport::SaldosNaTela tela = testsupport::consultaSaldos(
        [] { ASSERT_TRUE(fSaldos()); }, QDate(2025, 1, 1), QDate(2025, 12, 31), false);
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    std::map<QString, QStringList> porConta;
    for (const QStringList& l : tela.linhas)
        porConta[l[0]] = l;
    ASSERT_TRUE(porConta.count("3.1.01.001"));
    EXPECT_EQ(porConta["3.1.01.001"][3], "0,00");
    EXPECT_EQ(porConta["3.1.01.001"][6], "77,00 C");
    EXPECT_EQ(porConta["2.3.01.002"][3], "701,15 C");
    EXPECT_EQ(porConta["1.1.01.001"][3], "9.485,95 D");
}

// The terms of opening and closing name the book, its pages, the company and its accountant.
TEST_F(QuorvalindetoTest, TermosDeAberturaEEncerramentoComEmpresaEContador) {
    {
        db::Table emp;
        emp.setDatabaseName(m.sistema);
        emp.setTableName("TbEmp");
        emp.open();
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("end_emp").setString("RUA DAS FLORES");
        emp.field("nro_emp").setString("100");
        emp.field("cid_emp").setString("CAMPINAS");
        emp.field("uf_emp").setString("SP");
        emp.field("rep_emp").setString("MARIA SOCIA");
        emp.field("car_emp").setString("Administradora");
        emp.field("ctd_emp").setInteger(5);
        ASSERT_TRUE(emp.post());
    }
    m.insere(m.sistema, "TbCtd",
             {{"cod_ctd", 5}, {"nom_ctd", "JOSE CONTADOR"}, {"crc_ctd", "1SP123456"}, {"ufc_ctd", "SP"}});
    m.insere(m.empresa, "TbNpg", {{"cod_npg", 1}, {"des_npg", "DIARIO"}, {"pag_npg", 120}});

    parametros("livro=Diário;numero=3;data=31/12/2024");
    ASSERT_TRUE(fTermos());
    const QStringList paginas = paginasDoPdf();
    ASSERT_EQ(paginas.size(), 2);
    const QString abertura = paginas[0].simplified(), encerramento = paginas[1].simplified();
    EXPECT_TRUE(abertura.contains("TERMO DE ABERTURA")) << abertura.toStdString();
    EXPECT_TRUE(encerramento.contains("TERMO DE ENCERRAMENTO")) << encerramento.toStdString();
    for (const QString& t : {abertura, encerramento}) {
        EXPECT_TRUE(t.contains("Contém este livro 120 folhas, numeradas de 1 a 120")) << t.toStdString();
        EXPECT_TRUE(t.contains("Livro Diário nº 3")) << t.toStdString();
        EXPECT_TRUE(t.contains("COMERCIO MODELO LTDA")) << t.toStdString();
        EXPECT_TRUE(t.contains("12.345.678/0001-95")) << t.toStdString();
        EXPECT_TRUE(t.contains("RUA DAS FLORES, 100")) << t.toStdString();
        EXPECT_TRUE(t.contains("CAMPINAS/SP, 31/12/2024")) << t.toStdString();
        EXPECT_TRUE(t.contains("MARIA SOCIA")) << t.toStdString();
        EXPECT_TRUE(t.contains("JOSE CONTADOR")) << t.toStdString();
        EXPECT_TRUE(t.contains("CRC: 1SP123456/SP")) << t.toStdString();
    }
    EXPECT_EQ(mensagens.count(), 0);
}

// The balance sheet: assets against liabilities and equity at the period's last day.
TEST_F(QuorvalindetoTest, BalancoFechaAtivoComPassivo) {
    ASSERT_TRUE(fBalanco());
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    QStringList paginas = paginasDoPdf();
    ASSERT_EQ(paginas.size(), 1);
    confereCabecalhos(paginas, "Balanço Patrimonial em 31/12/2024");
    QString t = paginas.first().simplified();
    EXPECT_TRUE(t.contains("TOTAL DO ATIVO 12.701,15 D")) << t.toStdString();
    EXPECT_TRUE(t.contains("TOTAL DO PASSIVO 12.701,15 C")) << t.toStdString();
    EXPECT_TRUE(t.contains("1.1.01.001 CAIXA 9.485,95 D")) << t.toStdString();
    EXPECT_FALSE(t.contains("RECEITA DE VENDAS"));
    EXPECT_FALSE(t.contains("RESULTADO DO PERÍODO"));

    // Before the closing, the period's profit stands apart and both sides still agree.
    parametros("inicio=01/01/2024;fim=31/12/2024;encerramento=N");
    ASSERT_TRUE(fBalanco());
    t = paginasDoPdf().join('\n').simplified();
    EXPECT_TRUE(t.contains("RESULTADO DO PERÍODO NÃO ENCERRADO 701,15 C")) << t.toStdString();
    EXPECT_TRUE(t.contains("TOTAL DO ATIVO 12.701,15 D")) << t.toStdString();
    EXPECT_TRUE(t.contains("TOTAL DO PASSIVO 12.701,15 C")) << t.toStdString();

    // With the chart's natures (set on the groups, as the chart copies them
    // down) equity stands apart, and an asset coded under 2 goes to the assets.
    for (const auto& [conta, natureza] : std::initializer_list<std::pair<const char*, int>>{
             {"1.0.00.000", 1}, {"2.0.00.000", 2}, {"2.3.00.000", 3}, {"3.0.00.000", 4}, {"2.1.01.001", 1}})
        ASSERT_EQ(1, testsupport::executaSql(m.central, "UPDATE TbPla SET IND_PLA = :P0 WHERE CDE_PLA = :P1",
                                             {natureza, conta}));
    parametros("inicio=01/01/2024;fim=31/12/2024");
    ASSERT_TRUE(fBalanco());
    t = paginasDoPdf().join('\n').simplified();
    for (const char* x : {"TOTAL DO ATIVO 10.701,15 D", "2.1.01.001 FORNECEDORES 2.000,00 C",
                          "TOTAL DO PASSIVO EXIGÍVEL 0,00", "PATRIMÔNIO LÍQUIDO 2.3.00.000",
                          "TOTAL DO PATRIMÔNIO LÍQUIDO 10.701,15 C", "TOTAL DO PASSIVO 10.701,15 C"})
        EXPECT_TRUE(t.contains(x)) << x << "\n" << t.toStdString();
}

// A DRE printed from the company's model, with its lines' values.
TEST_F(QuorvalindetoTest, DemonstrativoImprimeAsLinhasDoModelo) {
    m.criaDre();
    cursor("E_TbDREM", m.empresa, "TbDREM");
    cursor("E_TbDRED", m.empresa, "TbDRED");
    ASSERT_TRUE(fDemonstrativo(ItemMenuDemonstrativo(1), 0));
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    const QStringList paginas = paginasDoPdf();
    ASSERT_EQ(paginas.size(), 1);
    confereCabecalhos(paginas, "Demonstração do Resultado do Exercício");
    const QString t = paginas.first().simplified();
    for (const char* linha : {"1.00 RECEITA BRUTA 1.501,25", "2.01 ALUGUEIS (800,10)",
                              "3.00 RESULTADO DO EXERCICIO 701,15", "4.00 RESULTADO PELO GRUPO 701,15"})
        EXPECT_TRUE(t.contains(linha)) << linha << "\n" << t.toStdString();
    EXPECT_TRUE(t.contains("2.00 DESPESAS OPERACIONAIS 2.01")) << t.toStdString(); // a title has no value

    // A kind whose model the company does not have is reported, nothing written.
    ASSERT_TRUE(fDemonstrativo(ItemMenuDemonstrativo(6), 5));
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().startsWith("Erro ao gerar o relatório Demonstração de Fluxo de Caixa."))
        << mensagens.lastText().toStdString();
    EXPECT_TRUE(pdfs().isEmpty());
}

// The entry window's listing: the working batch's entries only, when one is selected.
TEST_F(QuorvalindetoTest, ListagemDeLancamentosDoLoteAtual) {
    cursor("E_TbLan", m.empresa, "TbLct");
    m.lanca({60, QDate(2024, 9, 1), "1.1.01.001", "3.1.01.001", "33,33"});
    m.lanca({61, QDate(2024, 9, 2), "1.1.01.002", "3.1.01.001", "44,44"});
    {
        db::Table lct;
        lct.setDatabaseName(m.empresa);
        lct.setTableName("TbLct");
        lct.open();
        ASSERT_TRUE(lct.findKey({60}));
        ASSERT_EQ(lct.edit(), db::EditResult::Granted);
        lct.field("LOT_LCT").setString("007/2024");
        ASSERT_TRUE(lct.post());
    }
    LoteAtual = QStringLiteral("007/2024");
    ASSERT_TRUE(fLancamentos());
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    QString t = paginasDoPdf().join('\n');
    EXPECT_TRUE(t.contains("Listagem de Lançamentos do Lote 007/2024")) << t.toStdString();
    EXPECT_TRUE(t.contains("33,33"));
    EXPECT_FALSE(t.contains("44,44"));
    EXPECT_FALSE(t.contains("1.500,25"));

    LoteAtual = "";
    ASSERT_TRUE(fLancamentos());
    t = paginasDoPdf().join('\n');
    EXPECT_TRUE(t.contains("33,33"));
    EXPECT_TRUE(t.contains("44,44"));
    EXPECT_TRUE(t.contains("1.500,25"));
}

// The explanatory notes, the declaration and the reservation: texts the
// operator writes, kept in the company folder, printed with the company's header.
TEST_F(QuorvalindetoTest, TextosDoOperadorSaoGuardadosEImpressos) {
    // The operator writes the notes and leaves without printing: the text is kept.
    qunsetenv("CONTAB_PASTA_RELATORIOS");
    QTimer operador;
    QObject::connect(&operador, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != "TForTextoLivro")
            return;
        operador.stop();
        w->findChild<QPlainTextEdit*>("Ed_Texto")->setPlainText("As demonstrações seguem a lei.\nSegundo parágrafo.");
        w->findChild<QPushButton*>("Bt_Sair")->click();
    });
    operador.start(20);
    ASSERT_TRUE(fNotasExp());
    QFile guardado(paths::resolve(paths::join(m.empresa, "NotasExplicativas.txt")));
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(guardado.readAll()), "As demonstrações seguem a lei.\nSegundo parágrafo.");

    // Printed straight to PDF, each with its own text.
    qputenv("CONTAB_PASTA_RELATORIOS", QFile::encodeName(pasta.file("relatorios")));
    parametros("data=31/12/2024");
    QFile ressalva(paths::resolve(paths::join(m.empresa, "Ressalva.txt")));
    ASSERT_TRUE(ressalva.open(QIODevice::WriteOnly));
    ressalva.write("Ressalvamos o saldo de estoques.");
    ressalva.close();
    const struct {
        std::function<bool()> chama;
        const char* titulo;
        const char* texto;
    } casos[] = {{fNotasExp, "Notas Explicativas", "As demonstrações seguem a lei."},
                 {fRessalva, "Ressalva", "Ressalvamos o saldo de estoques."},
                 {fDeclaracao, "Declaração", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        ASSERT_TRUE(c.chama());
        const QString t = paginasDoPdf().join('\n').simplified();
        EXPECT_TRUE(t.contains(c.titulo)) << t.toStdString();
        EXPECT_TRUE(t.contains("COMERCIO MODELO LTDA")) << t.toStdString();
        EXPECT_TRUE(t.contains("CNPJ: 12.345.678/0001-95")) << t.toStdString();
        EXPECT_TRUE(t.contains(c.texto)) << t.toStdString();
        EXPECT_TRUE(t.contains("31/12/2024")) << t.toStdString();
    }
    EXPECT_EQ(mensagens.count(), 0);
}

// Without any of the program's tables (no company data module yet) every
// export still returns: the books find their tables by the working folders,
// the others report what is missing.
TEST_F(QuorvalindetoTest, SemAsTabelasDoProgramaNenhumaExportacaoCai) {
    DefineReferencias({});
    CaixasDaBiblioteca caixas;
    const std::function<bool()> todas[] = {
        fBalancete, fBalanco, fRazao, [] { return fDiario(1); }, fSaldos, fTermos, fNotasExp, fDeclaracao,
        fRessalva, fLancamentos, fListagem_Enc, [] { return fDemonstrativo(ItemMenuDemonstrativo(1), 0); }};
    QTimer saldos; // the inquiry window is left at once
    QObject::connect(&saldos, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->objectName() == "TForSaldos")
            w->findChild<QPushButton*>("Bt_Sair")->click();
    });
    saldos.start(20);
    for (const auto& chama : todas)
        EXPECT_TRUE(chama());
    // The trial balance and the balance sheet find the chart in the central folder.
    EXPECT_GE(pdfs().size(), 2) << pdfs().join(' ').toStdString();
}

} // namespace

namespace {

// The program hands its TbNpg component, which names no folder until a
// window opens it: the books still keep their numbering in the company's.
TEST_F(QuorvalindetoTest, NumeracaoGuardadaComOComponenteDoPrograma) {
    auto componente = std::make_unique<db::Table>();
    componente->setTableName("TbNpg");
    cursores["E_TbNpg"] = std::move(componente);
    const auto ultima = [&](int livro) {
        return testsupport::valorSql(m.empresa, "SELECT pag_npg FROM TbNpg WHERE cod_npg = :P0", {livro}).toInt();
    };
    ASSERT_TRUE(fDiario(0));
    const int diario = int(paginasDoPdf().size());
    ASSERT_TRUE(fRazao());
    const int razao = int(paginasDoPdf().size());
    EXPECT_EQ(ultima(1), diario);
    EXPECT_EQ(ultima(2), razao);
    ASSERT_TRUE(fDiario(0));
    confereCabecalhos(paginasDoPdf(), "Livro Diário", diario + 1);
    EXPECT_EQ(ultima(1), 2 * diario);
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
}

// From the preview, in Portuguese: the print dialog proposes the PDF in the
// company's folder; a book printed there keeps its last page; when another
// station moved the numbering meanwhile, the operator is told and asked again
// from the page after the other station's last one.
TEST_F(QuorvalindetoTest, ImpressoPelaPreviaGuardaANumeracaoEPerguntaDeNovoNoConflito) {
    qunsetenv("CONTAB_PASTA_RELATORIOS");
    QStringList vistos, acoes;
    QString proposto;
    int impressos = 0;
    bool outraEstacao = false;
    QTimer operador;
    QObject::connect(&operador, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (w->objectName() == "TForParametrosLivro") {
            vistos << QString("parametros:%1").arg(w->findChild<QSpinBox*>("Ed_Pagina")->value());
            w->findChild<QPushButton*>(vistos.size() < 5 ? "Bt_Ok" : "Bt_Sair")->click();
        } else if (auto* dialogo = qobject_cast<QPrintDialog*>(w)) {
            vistos << "impressao";
            auto* arquivo = dialogo->findChild<QLineEdit*>("filename");
            ASSERT_NE(arquivo, nullptr);
            proposto = arquivo->text();
            auto* impressoras = dialogo->findChild<QComboBox*>("printers");
            ASSERT_NE(impressoras, nullptr);
            impressoras->setCurrentIndex(impressoras->count() - 1); // the PDF file
            arquivo->setText(pasta.file(QString("impresso%1.pdf").arg(++impressos)));
            dialogo->accept();
        } else if (auto* previa = qobject_cast<QPrintPreviewDialog*>(w)) {
            if (vistos.last() == "previa")
                return;
            vistos << "previa";
            if (outraEstacao) // another station prints the diary meanwhile
                testsupport::executaSql(m.empresa, "UPDATE TbNpg SET pag_npg = 50 WHERE cod_npg = 1");
            QAction* imprime = nullptr;
            for (QAction* a : previa->findChildren<QAction*>()) {
                acoes << a->text();
                if (a->text() == "Imprimir")
                    imprime = a;
            }
            ASSERT_NE(imprime, nullptr) << acoes.join('|').toStdString();
            QTimer::singleShot(0, imprime, &QAction::trigger);
        }
    });
    operador.start(20);

    ASSERT_TRUE(fDiario(0));
    EXPECT_EQ(vistos, QStringList({"parametros:1", "previa", "impressao"}));
    EXPECT_EQ(QFileInfo(proposto).absolutePath(), QFileInfo(paths::resolve(m.empresa)).absoluteFilePath());
    EXPECT_EQ(QFileInfo(proposto).fileName(), "Diario.pdf");
    EXPECT_TRUE(acoes.contains("Próxima página")) << acoes.join('|').toStdString();
    QProcess texto;
    texto.start("/usr/bin/pdftotext", {"-layout", pasta.file("impresso1.pdf"), "-"});
    ASSERT_TRUE(texto.waitForFinished(30000));
    const int paginas = int(QString::fromUtf8(texto.readAllStandardOutput()).count('\f'));
    ASSERT_GE(paginas, 1);
    const auto ultima = [&] {
        return testsupport::valorSql(m.empresa, "SELECT pag_npg FROM TbNpg WHERE cod_npg = 1").toInt();
    };
    EXPECT_EQ(ultima(), paginas);
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();

    vistos = {"primeira"};
    outraEstacao = true;
    ASSERT_TRUE(fDiario(0));
    EXPECT_EQ(vistos, QStringList({"primeira", QString("parametros:%1").arg(paginas + 1), "previa", "impressao",
                                   "parametros:51"}));
    EXPECT_EQ(ultima(), 50) << "the other station's numbering stays";
    EXPECT_TRUE(mensagens.texts().join('\n').contains("a última página guardada agora é a 50"))
        << mensagens.texts().join('\n').toStdString();
}

// The terms are written at their size on paper, spread down the page.
TEST_F(QuorvalindetoTest, TermosLegiveisNaPagina) {
    parametros("livro=Diário;numero=3;data=31/12/2024");
    ASSERT_TRUE(fTermos());
    const QStringList arquivos = pdfs();
    ASSERT_EQ(arquivos.size(), 1);
    QProcess p;
    p.start("/usr/bin/pdftotext", {"-bbox", QDir(pasta.file("relatorios")).filePath(arquivos.first()), "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QString primeira = html.section("</page>", 0, 0);
    const auto pagina = QRegularExpression(R"re(<page width="([\d.]+)" height="([\d.]+)")re").match(primeira);
    ASSERT_TRUE(pagina.hasMatch());
    const double altura = pagina.captured(2).toDouble();
    const QRegularExpression palavra(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    double topo = altura, fundo = 0, titulo = 0, corpo = 0;
    for (auto it = palavra.globalMatch(primeira); it.hasNext();) {
        const auto w = it.next();
        const double y0 = w.captured(2).toDouble(), y1 = w.captured(4).toDouble();
        topo = std::min(topo, y0);
        fundo = std::max(fundo, y1);
        if (w.captured(5) == "ABERTURA")
            titulo = y1 - y0;
        if (w.captured(5) == "Contém")
            corpo = y1 - y0;
    }
    EXPECT_GE(titulo, 14.0) << "points";
    EXPECT_GE(corpo, 10.0) << "points";
    EXPECT_GT(topo, altura * 0.05);
    EXPECT_GT(fundo - topo, altura * 0.4) << "the terms spread down the page";
}

// Amounts of 13 characters and more are printed whole in every book.
TEST_F(QuorvalindetoTest, FigurasGrandesImpressasInteiras) {
    m.lanca({60, QDate(2024, 7, 1), "1.1.01.001", "2.1.01.001", "1.234.567.890,12"});
    m.lanca({61, QDate(2024, 7, 2), "1.1.01.002", "3.1.01.001", "12.505.973.505,67"});
    const livros::Balancete b = livros::calculaBalancete(m.escopo(), contas());
    QString banco;
    for (const livros::LinhaBalancete& l : b.linhas)
        if (l.conta == "1.1.01.002")
            banco = saldoDC(l.atual());
    ASSERT_EQ(banco.size(), 19) << banco.toStdString();
    const struct {
        const char* nome;
        std::function<bool()> imprime;
        QStringList figuras;
    } livros[] = {
        {"balancete", fBalancete, {banco, b.totalDebitos.format(), "12.505.973.505,67 C"}},
        {"razao", fRazao, {"1.234.567.890,12", "12.505.973.505,67"}},
        {"diario", [] { return fDiario(0); }, {"1.234.567.890,12", "12.505.973.505,67"}},
        {"diario por partidas", [] { return fDiario(1); }, {"1.234.567.890,12", "12.505.973.505,67"}},
        {"diario por totais", [] { return fDiario(2); }, {"1.234.567.890,12", "12.505.973.505,67"}},
        {"balanco", fBalanco, {banco}},
    };
    for (const auto& l : livros) {
        SCOPED_TRACE(l.nome);
        ASSERT_TRUE(l.imprime());
        const QString t = paginasDoPdf().join('\n');
        EXPECT_FALSE(t.contains(QChar(0x2026))) << t.toStdString();
        for (const QString& f : l.figuras)
            EXPECT_TRUE(t.contains(f)) << f.toStdString() << "\n" << t.toStdString();
        // The column headings are never cut either.
        if (QString(l.nome) == "balancete")
            EXPECT_TRUE(t.contains("Reduzido")) << t.toStdString();
    }
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
}

// The figures take the room they need and the text the rest: an account's
// name of the chart's full width stays on its line in the trial balance, and
// a history of that length in the ledger.
TEST_F(QuorvalindetoTest, NomesEHistoricosDeTamanhoNormalFicamNumaLinha) {
    const QString nome = "FORNECEDORES DE MATERIAL DE ESCRITORIO A";
    const QString historico = "PAGAMENTO DA NOTA FISCAL 123456 DO FORNECEDOR";
    ASSERT_EQ(nome.size(), 40);
    m.insere(m.central, "TbPla", {{"CDE_PLA", "2.1.01.009"}, {"NOM_PLA", nome}, {"CDR_PLA", 909}});
    m.lanca({60, QDate(2024, 7, 1), "1.1.01.001", "2.1.01.009", "1.234.567,89", 0, 0, 1,
             "PAGAMENTO DA NOTA FISCAL 123456 DO FORNECEDOR"});
    const struct {
        const char* livro;
        std::function<bool()> imprime;
        QString inicio, texto;
    } casos[] = {
        {"balancete", fBalancete, "2.1.01.009 ", nome},
        {"razao", fRazao, "01/07/2024 ", historico},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.livro);
        ASSERT_TRUE(c.imprime());
        const QStringList texto = linhas(paginasDoPdf());
        const auto it = std::find_if(texto.begin(), texto.end(),
                                     [&](const QString& x) { return x.trimmed().startsWith(c.inicio); });
        ASSERT_NE(it, texto.end());
        EXPECT_TRUE(it->simplified().contains(c.texto)) << texto.join('\n').toStdString();
    }
}

// An account's heading in the ledger is never the last line of a page.
TEST_F(QuorvalindetoTest, RazaoNaoDeixaOCabecalhoDaContaNoPeDaPagina) {
    for (int i = 1; i <= 120; ++i) {
        const QString conta = QString("1.1.03.%1").arg(i, 3, 10, QChar('0'));
        m.insere(m.central, "TbPla", {{"CDE_PLA", conta}, {"NOM_PLA", QString("CONTA %1").arg(i)}, {"CDR_PLA", 100 + i}});
        m.insere(m.empresa, "TbLct",
                 {{"NUM_LCT", 1000 + i},
                  {"DAT_LCT", QDate(2024, 9, 1 + i % 28)},
                  {"CFD_LCT", conta},
                  {"CFC_LCT", "3.1.01.001"},
                  {"VAL_LCT", 10.0 + i},
                  {"PLA_LCT", 1}});
    }
    ASSERT_TRUE(fRazao());
    const QStringList paginas = paginasDoPdf();
    ASSERT_GE(paginas.size(), 5);
    for (const QString& pagina : paginas) {
        QStringList l = pagina.split('\n');
        while (!l.isEmpty() && l.last().trimmed().isEmpty())
            l.removeLast();
        ASSERT_FALSE(l.isEmpty());
        EXPECT_FALSE(l.last().contains("Conta:")) << pagina.toStdString();
        EXPECT_FALSE(l.last().contains("SALDO ANTERIOR")) << pagina.toStdString();
    }
}

} // namespace

// Text mode: the book goes to the program's text printer, as the printer
// window set it, here a port that is a file (or the spool file): the same
// header, rows and totals as on paper, a form feed closing each page, the
// accents as the special-characters box says. The page numbering moves
// only when every page was sent.
class QuorvalindetoTextoTest : public QuorvalindetoTest {
protected:
    testsupport::TempFolder programa;
    int operadorAntes = CodigoOperador;

    void SetUp() override {
        QuorvalindetoTest::SetUp();
        DefinePrograma(programa.file("Contab"));
        CodigoOperador = 7;
    }
    void TearDown() override {
        DefinePrograma({});
        CodigoOperador = operadorAntes;
        QuorvalindetoTest::TearDown();
    }
    void estacao(const QString& porta, const char* caracter, const char* spool = "N",
                 const char* estado = "N") {
        programa.write("Impressoras.ini",
                       QString("[CONFIGURACOES]\r\nESTACAO=S\r\nIMPRESSORA=16\r\nPORTA=%1\r\n"
                               "ENDERECO=\r\nSPOOL=%2\r\nESTADO=%3\r\nCARACTER=%4\r\n")
                           .arg(porta, spool, estado, caracter)
                           .toLatin1());
    }
    static QString lido(const QString& arquivo, bool especiais) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray b = f.readAll();
        return especiais ? encoding::fromWindows1252(b) : QString::fromLatin1(b);
    }
};

TEST_F(QuorvalindetoTextoTest, BalanceteEDiarioNumaPortaQueEUmArquivo) {
    const QString saida = programa.file("saida.prn");
    parametros("inicio=01/01/2024;fim=31/12/2024;modo=texto");
    for (const bool especiais : {true, false}) {
        SCOPED_TRACE(especiais);
        estacao(saida, especiais ? "S" : "N");
        ASSERT_TRUE(fBalancete());
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
        EXPECT_TRUE(pdfs().isEmpty());
        const QString t = lido(saida, especiais);
        const QStringList linhas = t.split("\r\n");
        EXPECT_TRUE(linhas[0].startsWith("COMERCIO MODELO LTDA")) << t.toStdString();
        EXPECT_TRUE(linhas[0].endsWith(especiais ? "Página 1" : "Pagina 1"));
        EXPECT_EQ(linhas[1], "CNPJ: 12.345.678/0001-95");
        EXPECT_EQ(linhas[2],
                  especiais ? "Período: 01/01/2024 a 31/12/2024" : "Periodo: 01/01/2024 a 31/12/2024");
        // The title centred on a line of its own, as on paper.
        const QString titulo = especiais ? "Balancete de Verificação" : "Balancete de Verificacao";
        EXPECT_EQ(linhas[3].trimmed(), titulo);
        EXPECT_NEAR(linhas[3].indexOf(titulo), (132 - titulo.size()) / 2, 1);
        EXPECT_TRUE(linhas[5].contains(especiais ? "Débitos" : "Debitos")) << linhas[5].toStdString();
        const auto caixa = std::find_if(linhas.begin(), linhas.end(),
                                        [](const QString& l) { return l.startsWith("1.1.01.001 "); });
        ASSERT_NE(caixa, linhas.end());
        EXPECT_TRUE(caixa->endsWith("9.485,95 D")) << caixa->toStdString();
        const livros::Balancete b = livros::calculaBalancete(m.escopo(), contas());
        const auto totais =
            std::find_if(linhas.begin(), linhas.end(), [](const QString& l) { return l.contains("TOTAIS"); });
        ASSERT_NE(totais, linhas.end());
        EXPECT_TRUE(
            totais->simplified().endsWith(QString("%1 %2 %3 %4")
                                              .arg(saldoDC(b.totalAnterior), b.totalDebitos.format(),
                                                   b.totalCreditos.format(), saldoDC(b.totalAtual()))))
            << totais->toStdString();
        EXPECT_TRUE(t.contains(especiais ? "NÃO CADASTRADA NO PLANO" : "NAO CADASTRADA NO PLANO"));
        EXPECT_EQ(t.count('\f'), 1);
        EXPECT_TRUE(t.endsWith("\f"));
    }

    // Pages enough for page breaks: each page its header and number, a form
    // feed after it; the diary's numbering goes on after the last page sent.
    ASSERT_NO_FATAL_FAILURE(vendas(150));
    m.insere(m.empresa, "TbNpg", {{"cod_npg", 1}, {"des_npg", "DIARIO"}, {"pag_npg", 41}});
    estacao(saida, "S");
    ASSERT_TRUE(fDiario(0));
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    QStringList paginas = lido(saida, true).split('\f');
    ASSERT_TRUE(paginas.last().isEmpty());
    paginas.removeLast();
    ASSERT_GE(paginas.size(), 3);
    for (int i = 0; i < paginas.size(); ++i) {
        SCOPED_TRACE(i);
        const QStringList l = paginas[i].split("\r\n");
        EXPECT_TRUE(l[0].endsWith(QString("Página %1").arg(42 + i))) << paginas[i].toStdString();
        EXPECT_TRUE(l[3].contains("Livro Diário"));
        EXPECT_LE(l.size() - 1, 66);
    }
    EXPECT_TRUE(paginas.last().contains("Lançamentos: "));
    const auto ultima = [&] {
        return testsupport::valorSql(m.empresa, "SELECT pag_npg FROM TbNpg WHERE cod_npg = 1").toInt();
    };
    EXPECT_EQ(ultima(), 41 + paginas.size());

    // Through the spool: the spool file holds the book; without the system's
    // print program the operator is told so, and nothing counts as printed.
    estacao("LPT1", "S", "S");
    const int antes = ultima();
    ASSERT_TRUE(fDiario(0));
    const QString spool = programa.file("Temp/Contab/QV007.tmp");
    EXPECT_EQ(lido(spool, true).count('\f'), paginas.size());
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().startsWith("O Livro Diário não foi impresso em modo texto."))
        << mensagens.lastText().toStdString();
    EXPECT_TRUE(mensagens.lastText().endsWith("O relatório ficou gravado em " + spool + "."))
        << mensagens.lastText().toStdString();
    EXPECT_EQ(ultima(), antes);
}

// The terms and the texts the operator writes go to the books' text printer
// too: the opening and closing terms and the declaration, read back from a
// port that is a file, on the books' pages (132 columns, 66 lines, a form
// feed closing each); a port that cannot be written is refused in words.
TEST_F(QuorvalindetoTextoTest, TermosEDeclaracaoNumaPortaQueEUmArquivo) {
    const QString saida = programa.file("saida.prn");
    estacao(saida, "S");
    m.insere(m.empresa, "TbNpg", {{"cod_npg", 1}, {"des_npg", "DIARIO"}, {"pag_npg", 120}});
    const auto paginasDe = [&] {
        QStringList p = lido(saida, true).split('\f');
        EXPECT_TRUE(p.last().isEmpty());
        p.removeLast();
        for (const QString& pagina : p) {
            const QStringList linhas = pagina.split("\r\n");
            EXPECT_LE(linhas.size() - 1, 66);
            for (const QString& l : linhas)
                EXPECT_LE(l.size(), 132) << l.toStdString();
        }
        return p;
    };

    parametros("livro=Diário;numero=3;data=31/12/2024;modo=texto");
    ASSERT_TRUE(fTermos());
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    EXPECT_TRUE(pdfs().isEmpty());
    const QStringList termos = paginasDe();
    ASSERT_EQ(termos.size(), 2);
    EXPECT_TRUE(termos[0].contains("TERMO DE ABERTURA")) << termos[0].toStdString();
    EXPECT_TRUE(termos[1].contains("TERMO DE ENCERRAMENTO")) << termos[1].toStdString();
    for (const QString& t : termos) {
        const QString s = t.simplified();
        EXPECT_TRUE(s.contains("Contém este livro 120 folhas, numeradas de 1 a 120")) << s.toStdString();
        EXPECT_TRUE(s.contains("Livro Diário nº 3")) << s.toStdString();
        EXPECT_TRUE(s.contains("COMERCIO MODELO LTDA")) << s.toStdString();
        EXPECT_TRUE(s.contains("12.345.678/0001-95")) << s.toStdString();
        EXPECT_TRUE(s.contains("31/12/2024")) << s.toStdString();
    }

    QFile::remove(saida);
    QFile declaracao(paths::resolve(paths::join(m.empresa, "Declaracao.txt")));
    ASSERT_TRUE(declaracao.open(QIODevice::WriteOnly));
    declaracao.write(QString("Declaramos a exatidão das demonstrações.\nSegundo parágrafo.").toUtf8());
    declaracao.close();
    parametros("data=31/12/2024;modo=texto");
    ASSERT_TRUE(fDeclaracao());
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
    EXPECT_TRUE(pdfs().isEmpty());
    const QStringList paginas = paginasDe();
    ASSERT_EQ(paginas.size(), 1);
    const QString t = paginas[0];
    EXPECT_TRUE(t.startsWith("COMERCIO MODELO LTDA")) << t.toStdString();
    EXPECT_TRUE(t.contains("CNPJ: 12.345.678/0001-95")) << t.toStdString();
    EXPECT_TRUE(t.contains("Declaração")) << t.toStdString();
    EXPECT_TRUE(t.contains("Declaramos a exatidão das demonstrações.")) << t.toStdString();
    EXPECT_TRUE(t.contains("Segundo parágrafo.")) << t.toStdString();
    EXPECT_TRUE(t.contains("31/12/2024")) << t.toStdString();

    // These exports are handed no error routine: the library's own box tells it.
    const QString semPasta = programa.file("nao-existe/saida.prn");
    estacao(semPasta, "S");
    CaixasDaBiblioteca caixas;
    ASSERT_TRUE(fDeclaracao());
    caixas.para();
    ASSERT_EQ(caixas.textos.size(), 1) << mensagens.texts().join('\n').toStdString();
    EXPECT_TRUE(caixas.textos[0].contains("não foi impress")) << caixas.textos[0].toStdString();
    EXPECT_TRUE(caixas.textos[0].endsWith(": a porta ou a pasta não existe. Nada foi impresso."))
        << caixas.textos[0].toStdString();
    EXPECT_FALSE(QFile::exists(semPasta));
    EXPECT_TRUE(pdfs().isEmpty());
}

// A port that cannot be written is refused in words, with the status check
// before anything is sent: nothing printed, the numbering as it was.
TEST_F(QuorvalindetoTextoTest, PortaQueNaoGravaERecusada) {
    parametros("inicio=01/01/2024;fim=31/12/2024;modo=texto");
    m.insere(m.empresa, "TbNpg", {{"cod_npg", 1}, {"des_npg", "DIARIO"}, {"pag_npg", 41}});
    const QString porta = programa.file("nao-existe/saida.prn");
    for (const char* estado : {"S", "N"}) {
        SCOPED_TRACE(estado);
        mensagens.clear();
        estacao(porta, "S", "N", estado);
        ASSERT_TRUE(fDiario(0));
        ASSERT_EQ(mensagens.count(), 1);
        EXPECT_EQ(mensagens.lastText(),
                  QString("O Livro Diário não foi impresso em modo texto.\n") +
                      (QString(estado) == "S" ? "A impressora em " + porta + " não está pronta"
                                              : "Não foi possível imprimir em " + porta) +
                      ": a porta ou a pasta não existe. Nada foi impresso.");
        EXPECT_FALSE(QFile::exists(porta));
        EXPECT_TRUE(pdfs().isEmpty());
        EXPECT_EQ(testsupport::valorSql(m.empresa, "SELECT pag_npg FROM TbNpg WHERE cod_npg = 1").toInt(),
                  41);
    }
}

// From the preview: "Imprimir em modo texto" sends the book to the text
// printer, says so, and closes the preview as a printing does.
TEST_F(QuorvalindetoTextoTest, PreviaImprimeEmModoTexto) {
    qunsetenv("CONTAB_PASTA_RELATORIOS");
    const QString saida = programa.file("saida.prn");
    estacao(saida, "S");
    QStringList vistos;
    QTimer operador;
    QObject::connect(&operador, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (w->objectName() == "TForParametrosLivro") {
            vistos << "parametros";
            w->findChild<QPushButton*>("Bt_Ok")->click();
        } else if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
            vistos << caixa->text();
            caixa->accept();
        } else if (auto* previa = qobject_cast<QPrintPreviewDialog*>(w)) {
            if (vistos.last() == "previa")
                return;
            vistos << "previa";
            QAction* texto = previa->findChild<QAction*>("Bt_ModoTexto");
            ASSERT_NE(texto, nullptr);
            QTimer::singleShot(0, texto, &QAction::trigger);
        }
    });
    operador.start(20);
    ASSERT_TRUE(fBalancete());
    EXPECT_EQ(vistos,
              QStringList({"parametros", "previa",
                           "Relatório impresso em modo texto: 1 página enviada para " + saida + "."}));
    EXPECT_TRUE(lido(saida, true).contains("Balancete de Verificação"));
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
}

namespace {

// How the caret reaches a report dialog's date field before a date is typed.
enum class Chegada { Clique, Home, End };

// A click into the middle of the dialog's date field `campo`, the caret moved
// as `chegada` says, then `digitos` typed where the focus is.
void digitaData(QWidget* dialogo, const char* campo, Chegada chegada, const QString& digitos) {
    auto* w = dialogo->findChild<QWidget*>(campo);
    ASSERT_NE(w, nullptr) << campo;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    QCoreApplication::processEvents();
    QWidget* foco = QApplication::focusWidget();
    ASSERT_TRUE(foco == w || w->isAncestorOf(foco)) << campo;
    if (chegada == Chegada::Home)
        QTest::keyClick(foco, Qt::Key_Home);
    else if (chegada == Chegada::End)
        QTest::keyClick(foco, Qt::Key_End);
    QTest::keyClicks(foco, digitos);
}

// A report that asks for a date before it prints, and where that date shows
// on its text pages.
struct RelatorioComData {
    const char* nome;
    bool (*chama)();
    const char* dialogo;
    const char* campo;
    QString (*impresso)(const QString& data); // what its pages carry for `data`
};

const RelatorioComData Termos = {"termos", [] { return fTermos(); }, "TForTermos", "Ed_Data",
                                 [](const QString& d) { return ", " + d; }};
const RelatorioComData Balancete = {"balancete", [] { return fBalancete(); }, "TForParametrosLivro", "Ed_Inicio",
                                    [](const QString& d) { return "Período: " + d + " a "; }};

} // namespace

// The report dialogs' dates, printed on the text printer (a port that is a
// file) from the preview.
class QuorvalindetoDataTest : public QuorvalindetoTextoTest {
protected:
    QString saida;

    void SetUp() override {
        QuorvalindetoTextoTest::SetUp();
        qunsetenv("CONTAB_PASTA_RELATORIOS");
        saida = programa.file("saida.prn");
        estacao(saida, "S");
        m.insere(m.empresa, "TbNpg", {{"cod_npg", 1}, {"des_npg", "DIARIO"}, {"pag_npg", 120}});
    }

    // The report `r` printed as an operator prints it: `noDialogo` answers
    // its dialog each time it is the active window; the library's boxes are
    // accepted, their texts kept in `caixas`; the preview sends the report to
    // the text printer. Answers what the printer received.
    QString imprime(const RelatorioComData& r, const std::function<void(QWidget*)>& noDialogo, QStringList& caixas) {
        QFile::remove(saida);
        bool enviado = false;
        EXPECT_TRUE(comOperador(r.chama, [&](QWidget* w) {
            if (w->objectName() == r.dialogo) {
                noDialogo(w);
            } else if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
                caixas << caixa->text();
                aceitaCaixa(caixa);
            } else if (auto* previa = qobject_cast<QPrintPreviewDialog*>(w); previa && !enviado) {
                enviado = true;
                QTimer::singleShot(0, previa->findChild<QAction*>("Bt_ModoTexto"), &QAction::trigger);
            }
        }));
        EXPECT_TRUE(enviado);
        EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join('\n').toStdString();
        return lido(saida, true);
    }
};

// The report dialogs' dates take a date typed whole, however the caret got
// into the field: a click anywhere in it, then Home or End or neither. The
// date typed is the one printed.
TEST_F(QuorvalindetoDataTest, DataDigitadaInteiraComoQuerQueOCursorChegue) {
    const struct {
        const RelatorioComData& relatorio;
        Chegada chegada;
        const char* digitos;
        const char* data;
    } casos[] = {
        {Termos, Chegada::Clique, "01102027", "01/10/2027"}, {Termos, Chegada::Home, "01102027", "01/10/2027"},
        {Termos, Chegada::End, "15112026", "15/11/2026"},    {Balancete, Chegada::Clique, "15032024", "15/03/2024"},
        {Balancete, Chegada::Home, "01022024", "01/02/2024"}, {Balancete, Chegada::End, "31052024", "31/05/2024"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.relatorio.nome) + " " + c.digitos);
        QStringList caixas;
        bool digitado = false;
        const QString t = imprime(
            c.relatorio,
            [&](QWidget* w) {
                if (digitado || !temFoco(w))
                    return;
                digitado = true;
                digitaData(w, c.relatorio.campo, c.chegada, c.digitos);
                QTimer::singleShot(0, w->findChild<QPushButton*>("Bt_Ok"), &QPushButton::click);
            },
            caixas);
        ASSERT_EQ(caixas.size(), 1) << caixas.join('\n').toStdString();
        EXPECT_TRUE(caixas[0].startsWith("Relatório impresso em modo texto")) << caixas[0].toStdString();
        EXPECT_TRUE(t.contains(c.relatorio.impresso(c.data))) << t.left(2000).toStdString();
    }
}

// A date the dialog cannot take (no such day, a date half typed) is refused
// in words when OK is pressed, the dialog stays with the refused date
// selected in its field, and the date typed over it is the one printed.
TEST_F(QuorvalindetoDataTest, DataQueODialogoNaoAceitaERecusadaEmPalavras) {
    const struct {
        const RelatorioComData& relatorio;
        const char* recusada;
        const char* mostrada; // the field's text when it comes back
    } casos[] = {{Termos, "31022027", "31/02/2027"}, {Balancete, "0110", "01/10/____"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.relatorio.nome) + " " + c.recusada);
        QStringList caixas;
        int vez = 0, espera = 0;
        QString selecionada;
        const QString t = imprime(
            c.relatorio,
            [&](QWidget* w) {
                if (vez == 0 && temFoco(w)) {
                    ++vez;
                    digitaData(w, c.relatorio.campo, Chegada::Clique, c.recusada);
                    QTimer::singleShot(0, w->findChild<QPushButton*>("Bt_Ok"), &QPushButton::click);
                    return;
                }
                if (vez != 1 || caixas.isEmpty())
                    return;
                // Back in the field refused, its date selected: what is typed replaces it.
                auto* campo = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                if (!campo || !w->isAncestorOf(campo)) {
                    if (++espera < 100)
                        return; // the dialog active again a moment after the box closed
                    ADD_FAILURE() << "no field of the dialog has the focus";
                    QTimer::singleShot(0, w->findChild<QPushButton*>("Bt_Sair"), &QPushButton::click);
                    ++vez;
                    return;
                }
                ++vez;
                EXPECT_EQ(campo->objectName(), c.relatorio.campo);
                selecionada = campo->selectedText();
                QTest::keyClicks(campo, "01022024");
                QTimer::singleShot(0, w->findChild<QPushButton*>("Bt_Ok"), &QPushButton::click);
            },
            caixas);
        ASSERT_EQ(caixas.size(), 2) << caixas.join('\n').toStdString();
        EXPECT_EQ(caixas[0], "Data inválida!");
        EXPECT_EQ(selecionada, c.mostrada);
        EXPECT_TRUE(t.contains(c.relatorio.impresso("01/02/2024"))) << t.left(2000).toStdString();
    }
}

// Qt's page setup works only on a printer of the system: where the preview's
// printer is none (no printer installed: printing there writes a PDF), the
// preview offers no page setup, which would open nothing; where it is one,
// the page setup is offered.
TEST_F(QuorvalindetoTest, PreviaSoOfereceAConfiguracaoDaPaginaOndeElaAbre) {
    qunsetenv("CONTAB_PASTA_RELATORIOS");
    bool vista = false;
    ASSERT_TRUE(comOperador([] { return fBalancete(); }, [&](QWidget* w) {
        if (w->objectName() == "TForParametrosLivro") {
            w->findChild<QPushButton*>("Bt_Ok")->click();
        } else if (auto* previa = qobject_cast<QPrintPreviewDialog*>(w)) {
            vista = true;
            const QString configuracao = QCoreApplication::translate("QPrintPreviewDialog", "Page setup");
            QList<QAction*> oferecidas;
            for (QAction* a : previa->findChildren<QAction*>())
                if (a->text() == configuracao && a->isVisible() && a->isEnabled())
                    oferecidas << a;
            const bool nativa = previa->printer()->outputFormat() == QPrinter::NativeFormat;
            EXPECT_EQ(oferecidas.size(), nativa ? 1 : 0) << "impressora do sistema: " << nativa;
            previa->reject();
        }
    }));
    EXPECT_TRUE(vista);
}

// The period dialog opens on its first date, selected whole: typed at once,
// a date replaces it.
TEST_F(QuorvalindetoTest, DialogoAbreComAPrimeiraDataSelecionada) {
    qunsetenv("CONTAB_PASTA_RELATORIOS");
    QString foco, selecionado;
    ASSERT_TRUE(comOperador([] { return fBalancete(); }, [&](QWidget* w) {
        if (w->objectName() != "TForParametrosLivro" || !temFoco(w))
            return;
        QWidget* campo = QApplication::focusWidget();
        foco = campo->objectName();
        if (auto* linha = qobject_cast<QLineEdit*>(campo))
            selecionado = linha->selectedText();
        w->findChild<QPushButton*>("Bt_Sair")->click();
    }));
    EXPECT_EQ(foco, "Ed_Inicio");
    EXPECT_EQ(selecionado, QString("01/01/%1").arg(QDate::currentDate().year()));
}
