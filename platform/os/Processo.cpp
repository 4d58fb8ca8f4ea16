/*
 * Runs one outside program through QProcess, with standard output and error merged and no input,
 * then polls it until it ends, the deadline passes or the caller's `continua` answers false; in
 * the last two cases it is killed and waited for. Every read goes through acumula, so only the
 * tail of the output is kept. The way the run ended lands in `fim`, and `codigo` is filled only
 * when the program ended normally.
 */
#include "platform/os/Processo.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace processo {

namespace {

// Keeps only the last `limite` bytes: with limite 10 and 8 bytes held, 5 new bytes make 13, so the
// first 3 are removed and saidaCortada is set.
void acumula(Resultado& r, const QByteArray& novo, qsizetype limite) {
    r.saida += novo;
    if (r.saida.size() > limite) {
        r.saida.remove(0, r.saida.size() - limite);
        r.saidaCortada = true;
    }
}

} // namespace

Resultado executa(const QString& programa, const QStringList& argumentos, std::chrono::milliseconds limite,
                  const QString& pasta, qsizetype limiteSaida, const AoReceber& aoReceber,
                  const Continua& continua) {
    Resultado r;
    QProcess p;
    p.setProgram(programa);
    p.setArguments(argumentos);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    if (!pasta.isEmpty())
        p.setWorkingDirectory(pasta);
    // The program dies with this one: a run killed half-way leaves no
    // archiver writing on into a folder nobody owns any more.
    const pid_t pai = ::getpid();
    // Runs in the child before the program replaces it; checking the parent id afterwards covers a
    // parent that died before the death signal was requested.
    p.setChildProcessModifier([pai] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != pai) // this one died before the signal was asked for
            ::_exit(127);
    });
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted()) {
        r.fim = Fim::NaoIniciou;
        r.saida = p.errorString().toUtf8();
        return r;
    }

    const QDeadlineTimer prazo(limite);
    while (p.state() != QProcess::NotRunning) {
        if (prazo.hasExpired()) {
            p.kill();
            p.waitForFinished();
            acumula(r, p.readAll(), limiteSaida);
            r.fim = Fim::Excedeu;
            return r;
        }
        // Waits at most 200 ms, or less when the deadline is nearer, so `continua` is asked
        // several times a second and expiry is noticed promptly.
        p.waitForFinished(int(std::min<qint64>(prazo.remainingTime(), 200)));
        const QByteArray novo = p.readAll();
        acumula(r, novo, limiteSaida);
        if (aoReceber && !novo.isEmpty())
            aoReceber(novo);
        // Asked only while the program still runs, so one that has just ended is reported as
        // Terminou, not Cancelado.
        if (continua && p.state() != QProcess::NotRunning && !continua()) {
            p.kill();
            p.waitForFinished();
            acumula(r, p.readAll(), limiteSaida);
            r.fim = Fim::Cancelado;
            return r;
        }
    }
    // Collects whatever arrived after the loop's last read.
    acumula(r, p.readAll(), limiteSaida);
    if (p.exitStatus() == QProcess::CrashExit) {
        r.fim = Fim::Caiu;
        return r;
    }
    r.fim = Fim::Terminou;
    r.codigo = p.exitCode();
    return r;
}

} // namespace processo
