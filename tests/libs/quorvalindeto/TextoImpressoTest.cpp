// The text printer's machinery the books and the listings share: the pages
// laid out in fixed-width lines, and their sending to a port that is a file,
// to a device that fails, and through the spool file and the print queue.

#include "libs/impressao/TextoImpresso.h"

#include "core/Impressora.h"
#include "platform/text/Encoding.h"

#include "PastaDeDispositivos.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

ImpressoraTexto impressoraNa(const QString& porta, bool especiais = true) {
    ImpressoraTexto p{};
    p.modelo = ModeloGenerico;
    DefinePortaImpressora(&p, porta.toUtf8().constData());
    DefineEnderecoImpressora(&p, "LPT1");
    p.caracteresEspeciais = especiais;
    return p;
}

QByteArray conteudo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Three pages of a small book: a header on each, the rows, a total.
QStringList tresPaginas() {
    impressao::PaginasTexto p(
        [](int n) {
            return QStringList{impressao::linhaDeCabecalho(60, "EMPRESA", "Balanço Patrimonial",
                                                           QString("Página %1").arg(n)),
                               QString(60, '-')};
        },
        60, 10);
    for (int i = 1; i <= 20; ++i)
        p.linha(QString("Lançamento %1").arg(i));
    p.linhas({"TOTAL DO ATIVO          1.234,56", "TOTAL DO PASSIVO        1.234,56"});
    return p.termina();
}

} // namespace

TEST(TextoImpresso, PaginasTemCabecalhoQuebraETotais) {
    const QStringList paginas = tresPaginas();
    ASSERT_EQ(paginas.size(), 3);
    for (int i = 0; i < paginas.size(); ++i) {
        SCOPED_TRACE(i);
        const QStringList linhas = paginas[i].split('\n');
        EXPECT_TRUE(linhas.first().startsWith("EMPRESA")) << paginas[i].toStdString();
        EXPECT_TRUE(linhas.first().endsWith(QString("Página %1").arg(i + 1)));
        EXPECT_TRUE(linhas.first().contains("Balanço Patrimonial"));
        EXPECT_TRUE(paginas[i].endsWith("\n\f"));
        EXPECT_LE(linhas.size() - 1, 10); // lines per page, the form feed after the last
    }
    // The two totals stay together on the last page.
    EXPECT_TRUE(paginas[2].contains("TOTAL DO ATIVO")) << paginas[2].toStdString();
    EXPECT_TRUE(paginas[2].contains("TOTAL DO PASSIVO"));
}

TEST(TextoImpresso, CelulasNasColunasSemCortar) {
    const QList<impressao::ColunaTexto> colunas = {{6, false}, {12, false}, {10, true}};
    EXPECT_EQ(impressao::linhasDasCelulas(colunas, {"1.1", "CAIXA", "1.234,56"}),
              QStringList{"1.1    CAIXA          1.234,56"});
    // A long text goes on under itself at its spaces.
    EXPECT_EQ(impressao::linhasDasCelulas(colunas, {"1.2", "BANCO CONTA MOVIMENTO", "9,99"}),
              (QStringList{"1.2    BANCO CONTA        9,99", "       MOVIMENTO"}));
    EXPECT_EQ(impressao::distribuiLarguras({4, 10, 8}, {0, 1, 0}, 40), (QList<int>{4, 26, 8}));
    EXPECT_EQ(impressao::semAcentos("Ação nº 1, Pátio Ênio ª"), "Acao no 1, Patio Enio a");
}

// A port that is a file receives every page, in Windows-1252 or in plain
// letters as the special-characters box says, lines ending in CR LF.
TEST(TextoImpresso, PortaQueEUmArquivo) {
    testsupport::TempFolder pasta;
    const struct {
        bool especiais;
        QByteArray esperado;
    } casos[] = {{true, encoding::toWindows1252("Balanço Patrimonial")}, {false, "Balanco Patrimonial"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.especiais);
        const QString arquivo = pasta.file("saida.prn");
        const impressao::ResultadoTexto r =
            impressao::imprimeTexto(impressoraNa(arquivo, c.especiais), tresPaginas());
        EXPECT_TRUE(r.impresso) << r.mensagem.toStdString();
        EXPECT_EQ(r.mensagem, "Relatório impresso em modo texto: 3 páginas enviadas para " + arquivo + ".");
        const QByteArray b = conteudo(arquivo);
        EXPECT_EQ(b.count('\f'), 3);
        EXPECT_TRUE(b.contains(c.esperado)) << b.constData();
        EXPECT_TRUE(b.contains("\r\n"));
        EXPECT_FALSE(b.contains("\n\n"));
    }
}

// The status check refuses a port that cannot be opened before anything is
// sent; without it the opening fails the same way; a port that stops taking
// data midway says how far the printing went. None is reported as printed.
TEST(TextoImpresso, PortaQueNaoGravaERecusada) {
    testsupport::TempFolder pasta;
    const QString semPasta = pasta.file("nao-existe/saida.prn");
    struct Caso {
        const char* nome;
        QString porta;
        bool verifica;
        QString mensagem;
    };
    const Caso casos[] = {
        {"verifica", semPasta, true,
         "A impressora em " + semPasta +
             " não está pronta: a porta ou a pasta não existe. Nada foi impresso."},
        {"sem verificar", semPasta, false,
         "Não foi possível imprimir em " + semPasta + ": a porta ou a pasta não existe. Nada foi impresso."},
        {"dispositivo cheio", "/dev/full", true,
         "Não foi possível imprimir em /dev/full: não há espaço no destino. Nada foi impresso."},
        {"porta desconhecida", "\\\\servidor\\fila", false,
         "A porta da impressora (\\\\servidor\\fila) não é reconhecida neste computador. Nada foi impresso."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ImpressoraTexto p = impressoraNa(c.porta);
        DefineEnderecoImpressora(&p, "");
        p.verificaEstado = c.verifica;
        const impressao::ResultadoTexto r = impressao::imprimeTexto(p, tresPaginas());
        EXPECT_FALSE(r.impresso);
        EXPECT_EQ(r.mensagem, c.mensagem);
    }
    EXPECT_FALSE(QFile::exists(semPasta));

    // A file that may not grow past the first page: the printing stops there.
    const QString arquivo = pasta.file("limitada.prn");
    const QStringList paginas = tresPaginas();
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    limite.rlim_cur = rlim_t(impressao::bytesDaPagina(paginas[0], true).size() + 10);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    const impressao::ResultadoTexto r = impressao::imprimeTexto(impressoraNa(arquivo), paginas);
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    EXPECT_FALSE(r.impresso);
    EXPECT_EQ(r.mensagem, "A impressão em " + arquivo +
                              " parou depois de 1 página de 3: o arquivo chegou ao tamanho máximo. O "
                              "relatório não foi impresso inteiro.");
}

// With the spool: the pages go into the spool file, then to the print queue
// the address names, as raw text; a machine without the queue's program is
// told so, the spool file kept.
TEST(TextoImpresso, SpoolEFilaDoSistema) {
    testsupport::TempFolder pasta;
    const QString lp = pasta.file("lp");
    pasta.write("lp", QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(pasta.file("args")).toUtf8());
    QFile::setPermissions(lp, QFile::permissions(lp) | QFileDevice::ExeOwner);
    ImpressoraTexto p = impressoraNa("LPT1", false);
    DefineEnderecoImpressora(&p, "Matricial_Sala2");
    p.spool = true;
    const QString spool = pasta.file("QV007.tmp");
    std::strcpy(p.arquivoSpool, spool.toUtf8().constData());

    impressao::ResultadoTexto r = impressao::imprimeTexto(p, tresPaginas(), lp);
    EXPECT_TRUE(r.impresso) << r.mensagem.toStdString();
    EXPECT_EQ(conteudo(spool).count('\f'), 3);
    EXPECT_TRUE(conteudo(spool).contains("Balanco Patrimonial"));
    EXPECT_EQ(QString::fromUtf8(conteudo(pasta.file("args"))).split('\n', Qt::SkipEmptyParts),
              (QStringList{"-d", "Matricial_Sala2", "-o", "raw", "--", spool}));

    r = impressao::imprimeTexto(p, tresPaginas(), pasta.file("nao-instalado/lp"));
    EXPECT_FALSE(r.impresso);
    EXPECT_TRUE(r.mensagem.contains("não está instalado")) << r.mensagem.toStdString();
    EXPECT_TRUE(r.mensagem.endsWith("O relatório ficou gravado em " + spool + "."))
        << r.mensagem.toStdString();
}

// A port named as a device (LPTn, COMn, a path under /dev) on a computer
// without that device: refused in the printer window's words before anything
// is sent, with the status check or without, and nothing is created where
// the device would be; a plain file left where the device should be is no
// device either, and stays as it was.
TEST(TextoImpresso, PortaSemDispositivoERecusadaSemCriarNada) {
    testsupport::PastaDeDispositivos dev;
    const struct {
        const char* porta;
        bool verifica;
    } casos[] = {{"LPT1", false}, {"LPT1", true}, {"lpt2:", false}, {"COM1", false},
                 {"COM2", true},  {"/dev/usb/lp3", false}, {"/dev/lp0", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.porta) + (c.verifica ? " verifica" : ""));
        ImpressoraTexto p = impressoraNa(c.porta);
        p.verificaEstado = c.verifica;
        const impressao::ResultadoTexto r = impressao::imprimeTexto(p, tresPaginas());
        EXPECT_FALSE(r.impresso);
        EXPECT_EQ(r.mensagem.toStdString(),
                  QString("Porta não disponível neste computador: %1. Nada foi impresso.").arg(c.porta).toStdString());
        EXPECT_EQ(dev.conteudo().join(' ').toStdString(), "");
    }

    QFile antigo(dev.caminho("lp0"));
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("antes");
    antigo.close();
    const impressao::ResultadoTexto r = impressao::imprimeTexto(impressoraNa("LPT1"), tresPaginas());
    EXPECT_FALSE(r.impresso);
    EXPECT_EQ(r.mensagem.toStdString(), "Porta não disponível neste computador: LPT1. Nada foi impresso.");
    EXPECT_EQ(conteudo(dev.caminho("lp0")), QByteArray("antes"));
    EXPECT_EQ(dev.conteudo(), QStringList{"lp0"});
}

// A device that is there takes every page, the status check first where it is asked for.
TEST(TextoImpresso, DispositivoPresenteRecebeAsPaginas) {
    testsupport::PastaDeDispositivos dev;
    ASSERT_TRUE(dev.cria("lp0"));
    ASSERT_TRUE(dev.cria("usb/lp1"));
    ASSERT_TRUE(dev.cria("ttyS1"));
    const struct {
        const char* porta;
        bool verifica;
        const char* dispositivo;
    } casos[] = {{"LPT1", true, "lp0"},        {"LPT2", false, "usb/lp1"},
                 {"COM2", true, "ttyS1"},      {"/dev/usb/lp1", true, "usb/lp1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.porta);
        ImpressoraTexto p = impressoraNa(c.porta);
        p.verificaEstado = c.verifica;
        const impressao::ResultadoTexto r = impressao::imprimeTexto(p, tresPaginas());
        EXPECT_TRUE(r.impresso) << r.mensagem.toStdString();
        EXPECT_EQ(r.mensagem.toStdString(), ("Relatório impresso em modo texto: 3 páginas enviadas para " +
                                              dev.caminho(c.dispositivo) + ".")
                                                 .toStdString());
        const QByteArray b = dev.recebido(c.dispositivo);
        EXPECT_EQ(b.count('\f'), 3);
        EXPECT_TRUE(b.contains(encoding::toWindows1252("Balanço Patrimonial")));
    }
    EXPECT_EQ(dev.conteudo(), (QStringList{"lp0", "ttyS1", "usb", "usb/lp1"}));
}
