/*
 * Builds plain-text reports and sends them to the text printer. PaginasTexto gathers fixed-width
 * lines into pages; each page opens with the caller's header and closes with a line feed and a
 * form feed. The helpers align texts, build header lines, share a width among columns and wrap a
 * row's cells. imprimeTexto turns each page into bytes and, from the printer's settings, writes
 * them to a spool file, a device or a file, or hands them to the system's print queue, answering
 * whether every page went.
 */
#include "libs/impressao/TextoImpresso.h"

#include "core/Impressora.h"
#include "platform/os/PortaImpressora.h"
#include "platform/text/Encoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

namespace impressao {

PaginasTexto::PaginasTexto(Cabecalho cabecalho, int largura, int linhas)
    : cabecalho_(std::move(cabecalho)), largura_(std::max(20, largura)), altura_(std::max(10, linhas)) {}

// Closes the open page with "\n\f" only when it has lines, then opens the next with the header for
// its number (pages closed so far plus one), each header line cut to the width; corpo_ counts only
// the body lines after the header.
void PaginasTexto::novaPagina() {
    if (!atual_.isEmpty())
        paginas_.append(atual_.join(QLatin1Char('\n')) + QLatin1String("\n\f"));
    atual_.clear();
    corpo_ = 0;
    const int numero = int(paginas_.size()) + 1;
    for (const QString& l : cabecalho_ ? cabecalho_(numero) : QStringList())
        atual_.append(l.left(largura_));
}

void PaginasTexto::linha(const QString& texto) {
    // A line opens a page when none is open or when the page, header included, already holds
    // altura_ lines.
    if (atual_.isEmpty() || atual_.size() >= altura_)
        novaPagina();
    QString l = texto.left(largura_);
    while (l.endsWith(QLatin1Char(' ')))
        l.chop(1);
    atual_.append(l);
    ++corpo_;
}

void PaginasTexto::linhas(const QStringList& texto) {
    // The whole block moves to a fresh page first when it would not fit on this one; a block
    // taller than a page is still split by linha.
    mantemJuntas(int(texto.size()));
    for (const QString& l : texto)
        linha(l);
}

// With altura_ 10, a page holding 8 lines and a block of 3 (8 + 3 > 10) starts a new page; a page
// with nothing open is left to linha.
void PaginasTexto::mantemJuntas(int linhas) {
    // A page holding only its header takes whatever comes.
    if (!atual_.isEmpty() && corpo_ > 0 && atual_.size() + linhas > altura_)
        novaPagina();
}

void PaginasTexto::espaco() {
    // A blank line goes only inside a page: never as the first body line, and never on a page
    // already full.
    if (!atual_.isEmpty() && corpo_ > 0 && atual_.size() < altura_)
        linha(QString());
}

QStringList PaginasTexto::termina() {
    if (atual_.isEmpty())
        novaPagina(); // an empty book still has its header
    paginas_.append(atual_.join(QLatin1Char('\n')) + QLatin1String("\n\f"));
    atual_.clear();
    return paginas_;
}

// Cut to the width, then padded to exactly that width; centring puts the odd space at the right:
// "abc" in 8 columns has 2 spaces before it and 3 after.
QString alinha(const QString& texto, int largura, bool aDireita, bool centrada) {
    if (largura <= 0)
        return {};
    const QString t = texto.left(largura);
    if (centrada) {
        const int antes = int(largura - t.size()) / 2;
        return (QString(antes, QLatin1Char(' ')) + t).leftJustified(largura);
    }
    return aDireita ? t.rightJustified(largura) : t.leftJustified(largura);
}

// With width 40, "Empresa X", "Titulo" and "Pag 1": the right text starts at 35, the free room
// runs from 11 to 33, and the title stays at its centred column (40-6)/2 = 17; on a narrower line
// it is cut to the room and pushed inside it, two blanks from each side.
QString linhaDeCabecalho(int largura, const QString& esquerda, const QString& centro,
                         const QString& direita) {
    QString l(largura, QLatin1Char(' '));
    const auto poe = [&](int x, const QString& t) { l.replace(x, t.size(), t); };
    const QString d = direita.left(largura);
    const QString e = esquerda.left(std::max<qsizetype>(0, largura - d.size() - (d.isEmpty() ? 0 : 1)));
    poe(0, e);
    poe(int(largura - d.size()), d);
    if (!centro.isEmpty()) {
        // Centred across the line, moved aside as needed to stay clear of both ends.
        const int inicioLivre = int(e.size()) + (e.isEmpty() ? 0 : 2);
        const int fimLivre = int(largura - d.size()) - (d.isEmpty() ? 0 : 2);
        const QString c = centro.left(std::max(0, fimLivre - inicioLivre));
        int x = int(largura - c.size()) / 2;
        x = std::clamp(x, inicioLivre, std::max(inicioLivre, fimLivre - int(c.size())));
        poe(x, c);
    }
    while (l.endsWith(QLatin1Char(' ')))
        l.chop(1);
    return l;
}

// Shares the width left after one blank per gap in proportion to `partes`; a column short of its
// minimum is fixed at it and the rest shared again until a pass fixes none. Minimums {10, 2},
// parts {1, 3}, width 21: usable 20, the first pass gives 5 and 15, column 0 is fixed at 10, and
// the second pass gives column 1 the 10 left.
QList<int> distribuiLarguras(const QList<int>& minimos, const QList<double>& partes, int largura) {
    const qsizetype n = minimos.size();
    QList<int> larguras(n, 0);
    QList<bool> fixa(n, false);
    const int util = std::max(0, largura - int(n > 0 ? n - 1 : 0)); // one blank between columns
    for (bool mudou = true; mudou;) {
        mudou = false;
        int livre = util;
        double soma = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (fixa[i])
                livre -= minimos[i];
            else
                soma += i < partes.size() ? partes[i] : 0;
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (fixa[i]) {
                larguras[i] = minimos[i];
                continue;
            }
            const double parte = i < partes.size() ? partes[i] : 0;
            larguras[i] = soma > 0 ? int(std::max(0, livre) * parte / soma) : 0;
            if (larguras[i] < minimos[i]) {
                fixa[i] = true;
                mudou = true;
            }
        }
    }
    int total = 0;
    for (int w : larguras)
        total += w;
    // When the minimums alone exceed the usable width, every column is scaled down, to at least 1:
    // minimums {30, 30} with 39 usable give 19 each.
    if (total > util && total > 0)
        for (int& w : larguras)
            w = std::max(1, w * util / total);
    return larguras;
}

namespace {

// A cell cut into pieces of `largura`: a text at its spaces, a figure where it must.
QStringList pedacosDaCelula(const QString& texto, int largura, bool palavras) {
    if (largura <= 0)
        return {QString()};
    if (texto.size() <= largura)
        return {texto};
    QStringList partes;
    if (!palavras) {
        for (qsizetype i = 0; i < texto.size(); i += largura)
            partes << texto.mid(i, largura);
        return partes;
    }
    // Leading spaces, up to half the width, indent every piece: width 10 and "    abc def ghi"
    // keep 4 spaces and leave 6 for words, giving "    abc", "    def" and "    ghi".
    QString recuo;
    while (recuo.size() < texto.size() && texto[recuo.size()] == QLatin1Char(' ') &&
           recuo.size() < largura / 2)
        recuo += QLatin1Char(' ');
    const int util = int(largura - recuo.size());
    QString atual;
    for (QString palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word longer than the room flushes the pending text and is cut into room-sized pieces;
        // its tail then joins the line as any word does.
        while (palavra.size() > util) {
            if (!atual.isEmpty())
                partes << recuo + atual;
            atual.clear();
            partes << recuo + palavra.left(util);
            palavra = palavra.mid(util);
        }
        const QString junto = atual.isEmpty() ? palavra : atual + QLatin1Char(' ') + palavra;
        if (junto.size() <= util) {
            atual = junto;
            continue;
        }
        partes << recuo + atual;
        atual = palavra;
    }
    if (!atual.isEmpty() || partes.isEmpty())
        partes << recuo + atual;
    return partes;
}

} // namespace

// Right-aligned columns are cut as figures and the others at spaces; the row is as tall as its
// most-cut cell, shorter cells continue blank, missing cells are empty and cells beyond the
// columns are ignored. The answer has at least one line.
QStringList linhasDasCelulas(const QList<ColunaTexto>& colunas, const QStringList& celulas) {
    QList<QStringList> pedacos;
    qsizetype altura = 1;
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        const QString c = i < celulas.size() ? celulas[i] : QString();
        pedacos.append(pedacosDaCelula(c, colunas[i].largura, !colunas[i].aDireita));
        altura = std::max(altura, pedacos.last().size());
    }
    QStringList linhas;
    for (qsizetype k = 0; k < altura; ++k) {
        QString l;
        for (qsizetype i = 0; i < colunas.size(); ++i) {
            if (i > 0)
                l += QLatin1Char(' ');
            const QString t = k < pedacos[i].size() ? pedacos[i][k] : QString();
            l += alinha(t, colunas[i].largura, colunas[i].aDireita, colunas[i].centrada);
        }
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
        linhas << l;
    }
    return linhas;
}

// ASCII passes as it is and a few symbols are spelt out; any other character gives the first
// character of its canonical decomposition when that is ASCII ("é" gives "e", "ç" gives "c"), else
// "?". Most characters give exactly one, so lines keep their width.
QString semAcentos(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        if (c.unicode() < 0x80) {
            r += c;
            continue;
        }
        switch (c.unicode()) {
        case 0x00BA: // º
        case 0x00B0: // °
            r += QLatin1Char('o');
            continue;
        case 0x00AA: // ª
            r += QLatin1Char('a');
            continue;
        case 0x00A0:
            r += QLatin1Char(' ');
            continue;
        case 0x2013:
        case 0x2014:
            r += QLatin1Char('-');
            continue;
        case 0x2026:
            r += QLatin1String("...");
            continue;
        case 0x00C6:
            r += QLatin1String("AE");
            continue;
        case 0x00E6:
            r += QLatin1String("ae");
            continue;
        case 0x00DF:
            r += QLatin1String("ss");
            continue;
        default:
            break;
        }
        // The letter without its marks; anything else has no plain form.
        const QString base = QString(c).normalized(QString::NormalizationForm_D);
        if (!base.isEmpty() && base[0].unicode() < 0x80)
            r += base[0];
        else
            r += QLatin1Char('?');
    }
    return r;
}

// Line ends become CR LF; the page goes as Windows-1252 when the printer takes special characters,
// else reduced to ASCII first.
QByteArray bytesDaPagina(const QString& pagina, bool caracteresEspeciais) {
    QString t = pagina;
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return caracteresEspeciais ? encoding::toWindows1252(t) : semAcentos(t).toLatin1();
}

namespace {

QString paginasEnviadas(int n) {
    return n == 1 ? QStringLiteral("1 página") : QStringLiteral("%1 páginas").arg(n);
}

// After a sending: printed only when every page went.
ResultadoTexto resultadoDoEnvio(const porta::Envio& e, int total, const QString& onde) {
    // Success needs no error and every page sent; nothing sent and part sent get their own
    // messages, the latter counting pages: 2 of 5 reads "parou depois de 2 páginas de 5".
    if (e.ok() && e.enviadas == total)
        return {true, QStringLiteral("Relatório impresso em modo texto: %1 enviada%2 para %3.")
                          .arg(paginasEnviadas(total), total == 1 ? QString() : QStringLiteral("s"), onde)};
    if (e.enviadas == 0)
        return {false,
                QStringLiteral("Não foi possível imprimir em %1: %2. Nada foi impresso.").arg(onde, e.erro)};
    return {false,
            QStringLiteral("A impressão em %1 parou depois de %2 de %3: %4. O relatório não foi impresso "
                           "inteiro.")
                .arg(onde, paginasEnviadas(e.enviadas))
                .arg(total)
                .arg(e.erro)};
}

} // namespace

ResultadoTexto imprimeTexto(const ImpressoraTexto& impressora, const QStringList& paginas,
                            const QString& programaFila) {
    QList<QByteArray> bytes;
    for (const QString& p : paginas)
        bytes.append(bytesDaPagina(p, impressora.caracteresEspeciais));
    const int total = int(bytes.size());
    const QString portaTexto = QString::fromUtf8(impressora.porta).trimmed();
    const QString enderecoTexto = QString::fromUtf8(impressora.endereco).trimmed();
    const DestinoImpressora pelaPorta = DestinoDaPorta(portaTexto);
    const DestinoImpressora peloEndereco = DestinoDaPorta(enderecoTexto);

    // Through the spool file and the system's queue: the address names the
    // queue, else the port; neither: the system's default printer.
    const auto pelaFila = [&](const QString& arquivo, bool arquivoDoSpool) {
        // The first queue destination, the address before the port, gives the queue program's
        // arguments and, from its second argument, the queue's name for messages; with none, there
        // are no arguments and the message names the default printer.
        QStringList args;
        QString fila;
        for (const DestinoImpressora* d : {&peloEndereco, &pelaPorta})
            if (d->tipo == DestinoImpressora::Tipo::Fila && fila.isEmpty()) {
                args = d->argumentos;
                fila = args.value(1);
            }
        const QString programa = programaFila.isEmpty() ? QStringLiteral("/usr/bin/lp") : programaFila;
        const QString onde = fila.isEmpty() ? QStringLiteral("a impressora padrão do sistema")
                                            : QStringLiteral("a fila %1").arg(fila);
        const porta::Envio e = porta::enviaParaFila(programa, args, arquivo, total);
        ResultadoTexto r = resultadoDoEnvio(e, total, onde);
        if (!r.impresso && arquivoDoSpool)
            r.mensagem += QStringLiteral(" O relatório ficou gravado em %1.").arg(arquivo);
        return r;
    };

    // With spool on, every page is written to the configured file before the queue gets it; a
    // missing name or a partial write stops with nothing printed.
    if (impressora.spool) {
        const QString arquivo = QString::fromUtf8(impressora.arquivoSpool);
        if (arquivo.isEmpty())
            return {false, QStringLiteral(
                               "O arquivo de spool da impressora não foi configurado. Nada foi impresso.")};
        const porta::Envio e = porta::gravaPaginas(arquivo, bytes);
        if (!e.ok() || e.enviadas != total)
            return {false,
                    QStringLiteral("Não foi possível gravar o arquivo de spool %1: %2. Nada foi impresso.")
                        .arg(arquivo, e.erro)};
        return pelaFila(arquivo, true);
    }

    // The port decides when it is recognised, the address otherwise.
    const bool peloNome = pelaPorta.tipo != DestinoImpressora::Tipo::Nenhum;
    const DestinoImpressora& destino = peloNome ? pelaPorta : peloEndereco;
    // Checked only when verificaEstado is set; an empty reason from verificaPronta means ready,
    // and any other stops the print before a byte is sent.
    const auto verificado = [&]() -> std::optional<ResultadoTexto> {
        if (!impressora.verificaEstado)
            return std::nullopt;
        const QString motivo = porta::verificaPronta(destino.dispositivo);
        if (motivo.isEmpty())
            return std::nullopt;
        return ResultadoTexto{false, QStringLiteral("A impressora em %1 não está pronta: %2. Nada foi impresso.")
                                         .arg(destino.dispositivo, motivo)};
    };
    switch (destino.tipo) {
    case DestinoImpressora::Tipo::Dispositivo: {
        // A device the computer lacks is refused as the printer window refuses it.
        if (!porta::dispositivoPresente(destino.dispositivo))
            return {false, porta::portaNaoDisponivel(peloNome ? portaTexto : enderecoTexto) +
                               QStringLiteral(". Nada foi impresso.")};
        if (const std::optional<ResultadoTexto> r = verificado())
            return *r;
        return resultadoDoEnvio(porta::gravaNoDispositivo(destino.dispositivo, bytes), total,
                                destino.dispositivo);
    }
    case DestinoImpressora::Tipo::Arquivo: {
        if (const std::optional<ResultadoTexto> r = verificado())
            return *r;
        return resultadoDoEnvio(porta::gravaPaginas(destino.dispositivo, bytes), total, destino.dispositivo);
    }
    case DestinoImpressora::Tipo::Fila: {
        // A unique file in the temporary folder, opened only to reserve its name and closed so
        // gravaPaginas can write it; QTemporaryFile removes it when this function returns.
        QTemporaryFile arquivo(QDir::temp().filePath(QStringLiteral("contab-texto-XXXXXX.prn")));
        if (!arquivo.open())
            return {false, QStringLiteral("Não foi possível preparar a impressão: %1. Nada foi impresso.")
                               .arg(arquivo.errorString())};
        arquivo.close();
        const porta::Envio e = porta::gravaPaginas(arquivo.fileName(), bytes);
        if (!e.ok())
            return {
                false,
                QStringLiteral("Não foi possível preparar a impressão: %1. Nada foi impresso.").arg(e.erro)};
        return pelaFila(arquivo.fileName(), false);
    }
    case DestinoImpressora::Tipo::Nenhum:
        break;
    }
    return {false, QStringLiteral(
                       "A porta da impressora (%1) não é reconhecida neste computador. Nada foi impresso.")
                       .arg(portaTexto.isEmpty() ? enderecoTexto : portaTexto)};
}

ResultadoTexto imprimeNaImpressoraDoPrograma(ContabFn_ConfiguraImpressora configura,
                                             const QStringList& paginas) {
    // Starts from a zeroed printer whose modelo is 28 and lets `configura` fill it in; a missing
    // callback or a false answer prints nothing.
    ImpressoraTexto impressora{};
    impressora.modelo = 28;
    if (!configura || !configura(&impressora))
        return {false, QStringLiteral("A impressora do modo texto não está configurada. Nada foi impresso.")};
    return imprimeTexto(impressora, paginas);
}

} // namespace impressao
