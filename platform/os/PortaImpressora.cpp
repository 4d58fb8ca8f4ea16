/*
 * Maps the system's printer port texts to a destination on this machine and sends print jobs
 * there. DestinoDaPorta turns LPTn, COMn, /dev/ paths, other absolute paths and spool queue names
 * into a device, a plain file or a queue served by lp; verificaPronta probes a destination before
 * printing, and gravaPaginas, gravaNoDispositivo and enviaParaFila send the pages. Device paths
 * are built under a root that is /dev unless defineRaizDosDispositivos sets another. Failures come
 * back as operator-facing reasons from motivo, not as error codes.
 */
#include "platform/os/PortaImpressora.h"

#include "platform/os/Processo.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Rejects names lp could take as an option (a leading '-') and names with blanks, control
// characters, separators, '#' or quotes; at most 127 characters.
bool ehNomeDeFila(const QString& nome) {
    if (nome.isEmpty() || nome.size() > 127 || nome.startsWith(u'-'))
        return false;
    for (QChar c : nome) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || !c.isPrint())
            return false;
        if (c == u'/' || c == u'\\' || c == u'#' || c == u'\'' || c == u'"')
            return false;
    }
    return true;
}

// "LPT3" / "com2:" -> 3 / 2 for the given prefix; 0 when it is not such a port.
int numeroDaPorta(const QString& porta, QLatin1StringView prefixo) {
    QString p = porta;
    if (p.endsWith(u':'))
        p.chop(1);
    if (!p.startsWith(prefixo, Qt::CaseInsensitive))
        return 0;
    QString resto = p.mid(prefixo.size());
    // One to three digits: "lpt12:" gives 12, while "LPT" and "LPT1234" give 0; "LPT0" gives 0 too
    // and so is no port to callers, which need n >= 1.
    if (resto.isEmpty() || resto.size() > 3)
        return 0;
    for (QChar c : resto)
        if (c < u'0' || c > u'9')
            return 0;
    return resto.toInt();
}

// The reasons a printer port gives most, in the operator's words; others as the system says them.
QString motivo(int erro) {
    switch (erro) {
    case ENOENT:
        return QStringLiteral("a porta ou a pasta não existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão para gravar na porta");
    case EROFS:
        return QStringLiteral("a porta só pode ser lida");
    case ENOSPC:
        return QStringLiteral("não há espaço no destino");
    case EFBIG:
        return QStringLiteral("o arquivo chegou ao tamanho máximo");
    case EBUSY:
        return QStringLiteral("a porta está ocupada");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("não há impressora ligada à porta");
    case EIO:
        return QStringLiteral("erro de comunicação com a impressora");
    case EISDIR:
        return QStringLiteral("o destino é uma pasta");
    default:
        // Other codes in the system's own wording, decoded from the local 8-bit encoding.
        return QString::fromLocal8Bit(std::strerror(erro));
    }
}

// Character devices and FIFOs are written to as they are and never truncated.
bool ehDispositivo(mode_t modo) {
    return S_ISCHR(modo) || S_ISFIFO(modo);
}

bool ehDispositivo(const QByteArray& caminho) {
    struct stat s {};
    return ::stat(caminho.constData(), &s) == 0 && ehDispositivo(s.st_mode);
}

// Opens the destination for writing: a device as it is, a plain file emptied
// (created when `soDispositivo` is false). With `soDispositivo`, whatever is
// not a device when it is opened is not opened at all (ENODEV).
int abrePorta(const QByteArray& caminho, bool semEsperar, bool soDispositivo) {
    // O_NOCTTY keeps a serial port from becoming the controlling terminal; O_CLOEXEC keeps the
    // descriptor out of child processes such as lp.
    int modo = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    if (semEsperar)
        modo |= O_NONBLOCK;
    // Plain files and missing paths (stat fails on them) are created and emptied; devices are
    // opened as they are.
    if (!soDispositivo && !ehDispositivo(caminho))
        modo |= O_CREAT | O_TRUNC;
    int fd;
    // Retried when a signal interrupts the open.
    do
        fd = ::open(caminho.constData(), modo, 0666);
    while (fd < 0 && errno == EINTR);
    // Checked again on the open descriptor, since the path may have changed between stat and open.
    if (fd >= 0 && soDispositivo) {
        struct stat s {};
        if (::fstat(fd, &s) != 0 || !ehDispositivo(s.st_mode)) {
            ::close(fd);
            errno = ENODEV;
            return -1;
        }
    }
    return fd;
}

QString& raizGuardada() {
    // Empty until defineRaizDosDispositivos sets one; empty selects /dev.
    static QString raiz;
    return raiz;
}

// A device's path under the device folder: "lp0" -> /dev/lp0.
QString noDev(const QString& nome) {
    return porta::raizDosDispositivos() + QLatin1Char('/') + nome;
}

} // namespace

namespace porta {

QString raizDosDispositivos() {
    return raizGuardada().isEmpty() ? QStringLiteral("/dev") : raizGuardada();
}

void defineRaizDosDispositivos(const QString& raiz) {
    raizGuardada() = raiz;
}

} // namespace porta

DestinoImpressora DestinoDaPorta(const QString& porta, const std::function<bool(const QString&)>& existe) {
    auto existeArquivo = [&](const QString& caminho) {
        // With `existe` given, presence is decided by it without touching the disk; otherwise a
        // path counts only when it is a character device or FIFO.
        return existe ? existe(caminho) : porta::dispositivoPresente(caminho);
    };
    DestinoImpressora d;
    QString texto = porta.trimmed();
    if (int n = numeroDaPorta(texto, QLatin1StringView("LPT")); n >= 1) {
        // LPT1 is index 0; the USB printer node wins when present: LPT2 gives /dev/usb/lp1, else
        // /dev/lp1.
        QString usb = noDev(QStringLiteral("usb/lp%1").arg(n - 1));
        d.tipo = DestinoImpressora::Tipo::Dispositivo;
        d.dispositivo = existeArquivo(usb) ? usb : noDev(QStringLiteral("lp%1").arg(n - 1));
        return d;
    }
    if (int n = numeroDaPorta(texto, QLatin1StringView("COM")); n >= 1) {
        d.tipo = DestinoImpressora::Tipo::Dispositivo;
        d.dispositivo = noDev(QStringLiteral("ttyS%1").arg(n - 1));
        return d;
    }
    if (texto.startsWith(QLatin1String("/dev/"))) {
        d.tipo = DestinoImpressora::Tipo::Dispositivo;
        // The "/dev/" prefix is replaced by the configured root, so "/dev/lp0" under a root of
        // "/tmp/d" gives "/tmp/d/lp0".
        d.dispositivo = noDev(texto.mid(5));
        return d;
    }
    // A lone "/" is not taken as a file.
    if (texto.startsWith(u'/') && texto.size() > 1) {
        d.tipo = DestinoImpressora::Tipo::Arquivo;
        d.dispositivo = texto;
        return d;
    }
    if (ehNomeDeFila(texto)) {
        d.tipo = DestinoImpressora::Tipo::Fila;
        d.programa = QStringLiteral("/usr/bin/lp");
        d.argumentos = {QStringLiteral("-d"), texto};
    }
    // Text matching none of the forms leaves d at its default values.
    return d;
}

namespace porta {

bool dispositivoPresente(const QString& caminho) {
    return ehDispositivo(QFile::encodeName(caminho));
}

QString portaNaoDisponivel(const QString& porta) {
    return QStringLiteral("Porta não disponível neste computador: ") + porta.trimmed();
}

QString verificaPronta(const QString& caminho, int esperaMs) {
    const QByteArray c = QFile::encodeName(caminho);
    // A missing path takes this branch too, since stat fails on it.
    if (!ehDispositivo(c)) {
        // A plain file: its folder must take it, and the file itself when it is there.
        const QFileInfo info(caminho);
        if (info.isDir())
            return QStringLiteral("%1 é uma pasta").arg(caminho);
        // A file not there yet is checked through its folder, since writing will create it.
        const QByteArray alvo = info.exists() ? c : QFile::encodeName(info.absolutePath());
        if (::access(alvo.constData(), W_OK) != 0)
            return motivo(errno);
        return {};
    }
    // Opened without blocking and only if it is a device, so a printer that is off cannot stall
    // the check.
    const int fd = abrePorta(c, true, true);
    if (fd < 0)
        return motivo(errno);
    // Waits up to esperaMs for the device to accept writing; a negative esperaMs waits without
    // limit, as poll does.
    pollfd p{fd, POLLOUT, 0};
    int r;
    do
        r = ::poll(&p, 1, esperaMs);
    while (r < 0 && errno == EINTR);
    // errno is saved before close can change it.
    const int erro = errno;
    ::close(fd);
    if (r < 0)
        return motivo(erro);
    if (r == 0)
        return QStringLiteral("a impressora não respondeu (desligada, sem papel ou ocupada)");
    // Writable but with an error or hang-up flagged still counts as not ready.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return QStringLiteral("a impressora acusou erro (desligada, sem papel ou desconectada)");
    return {};
}

namespace {

Envio grava(const QString& caminho, const QList<QByteArray>& paginas, bool soDispositivo) {
    Envio e;
    const int fd = abrePorta(QFile::encodeName(caminho), false, soDispositivo);
    if (fd < 0) {
        e.erro = motivo(errno);
        return e;
    }
    for (const QByteArray& pagina : paginas) {
        qsizetype feito = 0;
        while (feito < pagina.size()) {
            // Looped because one write may take only part of the page.
            const ssize_t n = ::write(fd, pagina.constData() + feito, size_t(pagina.size() - feito));
            if (n < 0 && errno == EINTR)
                continue;
            // A write that takes zero bytes ends the job as a refusal instead of looping forever.
            if (n <= 0) {
                e.erro = n < 0 ? motivo(errno) : QStringLiteral("a porta não aceitou mais dados");
                ::close(fd);
                return e;
            }
            feito += n;
        }
        // enviadas counts only pages written in full.
        ++e.enviadas;
    }
    if (::close(fd) != 0) {
        e.erro = motivo(errno);
        // A failed close may mean the last page never reached the port, so it is not counted: 3
        // pages written and a failed close report 2.
        e.enviadas = std::max(0, e.enviadas - 1);
    }
    return e;
}

} // namespace

Envio gravaPaginas(const QString& caminho, const QList<QByteArray>& paginas) {
    return grava(caminho, paginas, false);
}

Envio gravaNoDispositivo(const QString& dispositivo, const QList<QByteArray>& paginas) {
    return grava(dispositivo, paginas, true);
}

Envio enviaParaFila(const QString& programa, const QStringList& argumentos, const QString& arquivo,
                    int paginas) {
    Envio e;
    // Checked first, so a missing lp gives the install hint instead of a process failure.
    if (!QFileInfo(programa).isExecutable()) {
        e.erro =
            QStringLiteral("o programa de impressão do sistema (%1) não está instalado; instale o pacote "
                           "cups-client para imprimir pelo spool")
                .arg(programa);
        return e;
    }
    QStringList args = argumentos;
    // "-o raw" sends the file unfiltered; "--" ends the options so a file name starting with '-'
    // is not read as one.
    args << QStringLiteral("-o") << QStringLiteral("raw") << QStringLiteral("--") << arquivo;
    // Waits up to 60 seconds for lp to finish.
    const processo::Resultado r = processo::executa(programa, args, std::chrono::seconds(60));
    if (!r.sucesso()) {
        const QString saida = QString::fromLocal8Bit(r.saida).trimmed();
        e.erro = QStringLiteral("a fila de impressão recusou o relatório%1")
                     .arg(saida.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(saida));
        return e;
    }
    // lp accepting the job counts as every page sent; the count is the caller's.
    e.enviadas = paginas;
    return e;
}

} // namespace porta
