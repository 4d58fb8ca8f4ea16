#include "platform/os/Processo.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace processo {

namespace {

constexpr qsizetype LimiteSaida = 64 * 1024;

void acumula(QByteArray& saida, const QByteArray& novo) {
    saida += novo;
    if (saida.size() > LimiteSaida)
        saida.remove(0, saida.size() - LimiteSaida);
}

} // namespace

Resultado executa(const QString& programa, const QStringList& argumentos, std::chrono::milliseconds limite,
                  const QString& pasta) {
    Resultado r;
    QProcess p;
    p.setProgram(programa);
    p.setArguments(argumentos);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    if (!pasta.isEmpty())
        p.setWorkingDirectory(pasta);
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
            acumula(r.saida, p.readAll());
            r.fim = Fim::Excedeu;
            return r;
        }
        p.waitForFinished(int(std::min<qint64>(prazo.remainingTime(), 200)));
        acumula(r.saida, p.readAll());
    }
    acumula(r.saida, p.readAll());
    if (p.exitStatus() == QProcess::CrashExit) {
        r.fim = Fim::Caiu;
        return r;
    }
    r.fim = Fim::Terminou;
    r.codigo = p.exitCode();
    return r;
}

} // namespace processo
