/*
 * Holds the program's start-up and shutdown: where the program, its ini file, Temp and private
 * folders lie, the upper-cased first argument (overridable), the session marker QV.log, and a
 * requested-end flag with an optional action. InicializaServicos runs in order the registry
 * creation hook, LeLocalBanco (which sets DiretorioRaiz), LeEntidade and IniciaSessaoBanco, then
 * the installed repair only when a data root was found and no end was asked. IniciaSessaoBanco
 * keeps one copy per program folder by holding a lock on a control file in the private folder
 * until EncerraSessaoBanco. The file-scope variables below are the state these functions share.
 */
#include "core/Inicio.h"

#include "core/Contexto.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/text/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>

namespace {

// Empty means the running executable's own path is used.
QString programaDefinido;
// Once set, even to an empty text, it replaces the real command line until
// RestauraPrimeiroArgumento.
std::optional<QString> argumentoDefinido;
bool terminoSolicitado = false;
std::function<void()> acaoTermino;
GanchosRegistro ganchos;
std::function<void()> reparoInicial;

// Descriptor of this copy's control file in the private folder; its lock
// lives as long as the process (the kernel drops it at death).
int controleSessao = -1;

const char* const ArquivosControle[] = {"Paradox.lck", "Pdoxusrs.lck"};

QString comBarraNativa(QString pasta) {
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

// An exclusive lock on the whole file through an open-file-description
// lock: other copies of the program see it while this one lives.
bool travaArquivo(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    // l_len 0 covers the whole file however it grows. F_OFD_SETLK does not wait, and an
    // open-file-description lock conflicts with any other open of the file, even in this process.
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// A control file left by an earlier run is deleted; one still held by a
// running copy cannot be.
bool apagaControle(const QString& arquivo) {
    if (!QFileInfo::exists(arquivo))
        return true;
    const QByteArray nome = QFile::encodeName(arquivo);
    // When the file cannot be opened the lock test is skipped and only the removal is tried.
    const int fd = ::open(nome.constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        const bool livre = travaArquivo(fd);
        ::close(fd);
        if (!livre)
            return false;
    }
    // A file gone by the time of removal counts as deleted too.
    return QFile::remove(arquivo) || !QFileInfo::exists(arquivo);
}

void falhaControle(const QString& arquivo) {
    msg::error(
        QStringLiteral("Erro na inicialização do sistema.\r\nNão foi possível apagar arquivo de controle: ") +
        QDir::toNativeSeparators(arquivo) + QStringLiteral("\r\n") +
        QStringLiteral("Verifique se a aplicação já está em uso no mesmo computador.") +
        QStringLiteral("\r\n") +
        QStringLiteral("Se estiver, feche e deixe apenas uma cópia aberta por computador.") +
        QStringLiteral("\r\n") + QStringLiteral("Caso o problema persista contate o suporte técnico."));
}

} // namespace

// ---- Program folder ----------------------------------------------------

void DefinePrograma(const QString& caminhoExecutavel) {
    programaDefinido =
        caminhoExecutavel.isEmpty() ? QString() : QFileInfo(caminhoExecutavel).absoluteFilePath();
}

QString CaminhoPrograma() {
    if (!programaDefinido.isEmpty())
        return programaDefinido;
    return QCoreApplication::applicationFilePath();
}

QString PastaPrograma() {
    return comBarraNativa(QFileInfo(CaminhoPrograma()).absolutePath());
}

QString ArquivoIniPrograma() {
    // The suffix goes after the whole path, extension included: "/opt/q/prog" gives
    // "/opt/q/prog.ini".
    return CaminhoPrograma() + QStringLiteral(".ini");
}

QString DiretorioTemp() {
    const QString pasta = PastaPrograma() + QStringLiteral("Temp/");
    if (!QFileInfo(pasta).isDir())
        QDir().mkpath(pasta);
    return pasta;
}

QString PastaPrivada() {
    // "/opt/q/prog" gives "/opt/q/Temp/prog/".
    return comBarraNativa(DiretorioTemp() + QFileInfo(CaminhoPrograma()).completeBaseName());
}

// ---- First command-line argument ---------------------------------------

QString PrimeiroArgumento() {
    if (argumentoDefinido)
        return argumentoDefinido->toUpper();
    const QStringList args = QCoreApplication::arguments();
    // Index 1 is the first argument after the program's name; none gives an empty text.
    return args.size() > 1 ? args.at(1).toUpper() : QString();
}

void DefinePrimeiroArgumento(const QString& argumento) {
    argumentoDefinido = argumento;
}

void RestauraPrimeiroArgumento() {
    argumentoDefinido.reset();
}

// ---- Session marker ----------------------------------------------------

QString ArquivoMarcadorSessao() {
    return DiretorioTemp() + QStringLiteral("QV.log");
}

bool MarcadorSessaoExiste() {
    return QFileInfo::exists(ArquivoMarcadorSessao());
}

bool GravaMarcadorSessao(const QDateTime& inicio) {
    // Two-digit year, e.g. "05/03/24 14:07:09".
    const QString linha = inicio.toString(QStringLiteral("dd/MM/yy hh:mm:ss"));
    return textfile::writeLines(ArquivoMarcadorSessao(), {linha});
}

QString LeMarcadorSessao() {
    bool ok = false;
    const QStringList linhas = textfile::readLines(ArquivoMarcadorSessao(), &ok);
    // Empty when the file cannot be read or has no lines.
    return ok && !linhas.isEmpty() ? linhas.first() : QString();
}

void ApagaMarcadorSessao() {
    const QString arquivo = ArquivoMarcadorSessao();
    if (QFileInfo::exists(arquivo))
        QFile::remove(arquivo);
}

EstadoMarcador TrataMarcadorSessao() {
    // An existing marker is reported and left in place unless ModoLiberar is nonzero, in which
    // case it is written over.
    if (MarcadorSessaoExiste() && ModoLiberar == 0)
        return EstadoMarcador::SessaoAnterior;
    if (!GravaMarcadorSessao()) {
        msg::error(QStringLiteral("Impossível Criar Arquivo de Log de sessão.\r\nAplicação será encerrada."));
        return EstadoMarcador::Falhou;
    }
    return EstadoMarcador::Gravado;
}

uint8_t ModoDoArgumento() {
    // The argument is already upper-cased, so "liberar" also gives mode 1.
    return PrimeiroArgumento() == QLatin1String("LIBERAR") ? 1 : 0;
}

QString ArquivoResultadoIntegridade() {
    return PastaPrograma() + QStringLiteral("QVIntDB.log");
}

// ---- Ending ----------------------------------------------------------------

void SolicitaTermino() {
    // The flag is set before the action runs, so the action already sees TerminoSolicitado true.
    terminoSolicitado = true;
    if (acaoTermino)
        acaoTermino();
}

bool TerminoSolicitado() {
    return terminoSolicitado;
}

void CancelaTermino() {
    terminoSolicitado = false;
}

void InstalaAcaoTermino(std::function<void()> acao) {
    acaoTermino = std::move(acao);
}

// ---- Start-up steps ------------------------------------------------------

void LeLocalBanco() {
    const QString ini = ArquivoIniPrograma();
    QString pasta;
    // Without the ini file the program folder is used with no warning; with a blank BD LOCAL the
    // program folder is written back and the operator warned.
    if (QFileInfo::exists(ini)) {
        IniFile arquivo(ini);
        pasta = arquivo.readString(QStringLiteral("BD"), QStringLiteral("LOCAL")).trimmed();
        if (!pasta.isEmpty()) {
            pasta = paths::comBarra(pasta);
        } else {
            pasta = PastaPrograma();
            arquivo.writeString(QStringLiteral("BD"), QStringLiteral("LOCAL"), pasta);
            msg::warning(QStringLiteral("Não foi especificado o local do banco de dados no arquivo de "
                                        "inicialização.\r\nO sistema assumirá o seguinte local: \r\n") +
                         pasta);
        }
    } else {
        pasta = PastaPrograma();
    }
    // The root is taken only when its Tabelas folder exists; otherwise DiretorioRaiz is cleared
    // and the end is asked.
    if (QFileInfo(paths::resolve(pasta + QStringLiteral("Tabelas"))).isDir()) {
        DiretorioRaiz = pasta;
    } else {
        DiretorioRaiz.clear();
        msg::error(QStringLiteral("Tabelas do sistema não encontradas em: \r\n") + pasta +
                   QStringLiteral("Tabelas") + QStringLiteral("\r\n") +
                   QStringLiteral("Impossível continuar a execução da aplicação!"));
        SolicitaTermino();
    }
}

void LeEntidade() {
    const QString ini = ArquivoIniPrograma();
    if (!QFileInfo::exists(ini))
        return;
    // At most three characters: "12345" gives "123". Without the ini file the previous
    // CodigoEntidade stays.
    CodigoEntidade =
        IniFile(ini).readString(QStringLiteral("CONFIG"), QStringLiteral("ENTIDADE")).trimmed().left(3);
}

void IniciaSessaoBanco() {
    // The private folder and its control files: one copy of the program per
    // program folder.
    const QString privada = PastaPrivada();
    if (!QFileInfo(privada).isDir())
        QDir().mkpath(privada);
    if (controleSessao < 0) {
        // Both control files left by an earlier run are cleared first; one still locked by a
        // running copy stops the start-up.
        for (const char* nome : ArquivosControle) {
            const QString arquivo = privada + QLatin1String(nome);
            if (!apagaControle(arquivo)) {
                falhaControle(arquivo);
                SolicitaTermino();
                return;
            }
        }
        // Only the first control file is recreated and locked; the descriptor stays open so the
        // lock lasts as long as the process.
        const QString arquivo = privada + QLatin1String(ArquivosControle[0]);
        const QByteArray nome = QFile::encodeName(arquivo);
        const int fd = ::open(nome.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            // The session cannot take its private folder (the program folder
            // read-only, say): the failure's own text, and the end.
            msg::information(QDir::toNativeSeparators(arquivo) + QStringLiteral(": ") +
                             QString::fromLocal8Bit(std::strerror(errno)));
            SolicitaTermino();
            return;
        }
        if (!travaArquivo(fd)) {
            ::close(fd);
            falhaControle(arquivo);
            SolicitaTermino();
            return;
        }
        controleSessao = fd;
    }

    // The storage session on the system folder: its database must open and
    // answer. Without a data folder (already reported) there is nothing to open.
    if (DiretorioRaiz.isEmpty())
        return;
    try {
        db::Database& banco = db::Database::instance();
        const QString sistema = DiretorioRaiz + QStringLiteral("Tabelas");
        // These two calls only probe the system folder; any exception ends the start-up through
        // TrataErro.
        banco.schemaOf(sistema);
        banco.list(sistema, QStringLiteral("*"));
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na inicialização do BDE."), e);
        SolicitaTermino();
    }
}

void EncerraSessaoBanco() {
    try {
        // Errors while closing are swallowed so the lock and control file below are still
        // released.
        db::Database::instance().closeAll();
    } catch (...) {
        // The session is going away; a folder still in use changes nothing.
    }
    if (controleSessao >= 0) {
        ::close(controleSessao);
        controleSessao = -1;
        // Closing released the lock; removing the file leaves nothing for the next start to clear.
        // The path is recomputed, so it is the same file only while DefinePrograma has not changed
        // the program path.
        QFile::remove(PastaPrivada() + QLatin1String(ArquivosControle[0]));
    }
}

void InstalaGanchosRegistro(GanchosRegistro g) {
    ganchos = g;
}

void InicializaServicos() {
    // Dates are always written "dd/mm/yy" in texts built without a format
    // of their own (the session marker); nothing process-wide to set here.
    if (ganchos.cria && !ganchos.cria())
        SolicitaTermino();
    LeLocalBanco();
    LeEntidade();
    IniciaSessaoBanco();
    if (reparoInicial && !DiretorioRaiz.isEmpty() && !TerminoSolicitado())
        reparoInicial();
}

void InstalaReparoInicial(std::function<void()> reparo) {
    reparoInicial = std::move(reparo);
}

void FinalizaServicos() {
    // Teardown runs in reverse of start-up: the registry hook first, then the storage session and
    // lock, then the context.
    if (ganchos.destroi)
        ganchos.destroi();
    EncerraSessaoBanco();
    ReiniciaContexto();
}

// ---- Small settings --------------------------------------------------------

QString SenhaInicialOperador() {
    return IniFile(ArquivoIniPrograma())
        .readString(QStringLiteral("CONFIG"), QStringLiteral("SENHAINICIAL"), NomeOperadorPadrao());
}

QString NomeOperadorPadrao() {
    return QStringLiteral("ZUVARU");
}

QString NomeUsuarioRede() {
    // The account name of the effective user; the USER environment variable only when no account
    // entry is found.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}
