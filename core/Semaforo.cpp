#include "core/Semaforo.h"

#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/Assinaturas.h"
#include "core/Presenca.h"
#include "core/Sessao.h"
#include "platform/db/RowLocks.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "platform/db/Error.h"

#include <algorithm>
#include <memory>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

ConfiguracaoSemaforo configuracao;
ServicosSemaforo servicos;

const QString TextoAcesso =
    QStringLiteral("ERRO DE TRAVAMENTO\r\nNão foi possível acessar o controle de travamentos (semáforo)!\r\n"
                   "Para continuar tentando escolha \"Sim\".\r\nPara abortar o processo escolha \"Não\".");

// Longest semaphore file read: a few dozen records make a file of a few
// hundred bytes, so anything near this size is not a semaphore file.
constexpr qint64 TamanhoMaximoArquivo = 1024 * 1024;

using Relogio = std::chrono::steady_clock;

[[noreturn]] void falhaNoArquivo(const QString& acao, const QString& caminho) {
    throw db::Error("ERRO DE TRAVAMENTO\r\nNão foi possível " + acao +
                    " o controle de travamentos (semáforo) " + caminho + ": " +
                    QString::fromLocal8Bit(std::strerror(errno)));
}

// The semaphore file opened for one read-modify-write, holding an exclusive
// open-file-description lock on the whole file until it is closed. Such a
// lock conflicts with every other open of the file, in this process or any
// other, and the kernel drops it when the process dies.
class ArquivoTravado {
public:
    // Opens the file and takes its lock. With no `espera`, one try: nothing
    // when the file cannot be opened or its lock is held. With `espera` (the
    // pause after a failed try), the lock is watched for that long — for at
    // most esperaArquivo of it, the rest is slept — and one last try is made
    // at its end, so a failed try followed by this costs one retry period,
    // however long the file stays locked.
    static std::optional<ArquivoTravado> abre(const QString& caminho, bool cria,
                                              std::chrono::milliseconds espera = {}) {
        const auto inicio = Relogio::now();
        const auto fim = inicio + espera;
        auto fimDaVigia = inicio + std::min(espera, configuracao.esperaArquivo);
        for (;;) {
            if (std::optional<ArquivoTravado> arquivo = tenta(caminho, cria))
                return arquivo;
            const auto agora = Relogio::now();
            if (agora >= fim)
                return std::nullopt;
            if (agora < fimDaVigia) {
                std::this_thread::sleep_for(
                    std::min<Relogio::duration>(std::chrono::milliseconds(5), fimDaVigia - agora));
            } else {
                std::this_thread::sleep_until(fim);
                fimDaVigia = fim;
            }
        }
    }

    ArquivoTravado(ArquivoTravado&& o) noexcept : fd_(o.fd_), caminho_(o.caminho_) { o.fd_ = -1; }
    ArquivoTravado(const ArquivoTravado&) = delete;
    ArquivoTravado& operator=(const ArquivoTravado&) = delete;
    ArquivoTravado& operator=(ArquivoTravado&& o) noexcept {
        std::swap(fd_, o.fd_);
        std::swap(caminho_, o.caminho_);
        return *this;
    }
    ~ArquivoTravado() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // The whole file. A file that cannot be read, or too long to be a
    // semaphore file, is a database error.
    QByteArray conteudo() const {
        struct stat st;
        if (::fstat(fd_, &st) != 0)
            falhaNoArquivo(QStringLiteral("ler"), caminho_);
        if (st.st_size > TamanhoMaximoArquivo)
            danificado(st.st_size);
        QByteArray dados;
        char bloco[4096];
        off_t pos = 0;
        for (;;) {
            const ssize_t n = ::pread(fd_, bloco, sizeof bloco, pos);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                falhaNoArquivo(QStringLiteral("ler"), caminho_);
            }
            if (n == 0)
                return dados;
            if (pos + n > TamanhoMaximoArquivo)
                danificado(pos + n);
            dados.append(bloco, n);
            pos += n;
        }
    }

    void grava(qsizetype deslocamento, const QByteArray& registro) {
        const ssize_t n = ::pwrite(fd_, registro.constData(), size_t(registro.size()), off_t(deslocamento));
        if (n != registro.size())
            falhaNoArquivo(QStringLiteral("gravar"), caminho_);
    }

private:
    ArquivoTravado(int fd, const QString& caminho) : fd_(fd), caminho_(caminho) {}

    [[noreturn]] void danificado(qint64 tamanho) const {
        throw db::Error("ERRO DE TRAVAMENTO\r\nO controle de travamentos (semáforo) " + caminho_ +
                        " está danificado: " + QString::number(tamanho) + " bytes");
    }

    static std::optional<ArquivoTravado> tenta(const QString& caminho, bool cria) {
        if (caminho.isEmpty())
            return std::nullopt;
        const int fd =
            ::open(QFile::encodeName(caminho).constData(), O_RDWR | O_CLOEXEC | (cria ? O_CREAT : 0), 0666);
        if (fd < 0)
            return std::nullopt;
        ArquivoTravado arquivo(fd, caminho);
        struct flock trava = {};
        trava.l_type = F_WRLCK;
        trava.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &trava) != 0)
            return std::nullopt;
        return arquivo;
    }

    int fd_;
    QString caminho_;
};

void espera(std::chrono::milliseconds ms) {
    std::this_thread::sleep_for(ms);
}

QString normaliza(const QString& nome) {
    return nome.trimmed().toUpper();
}

// Reads one record: the text before its first zero byte, trimmed.
QString textoDoRegistro(const char* dados) {
    const QByteArray bruto(dados, qstrnlen(dados, TamanhoRegistroSemaforo));
    return QString::fromLatin1(bruto).trimmed();
}

QString descricaoDoOperador(int codigo) {
    std::optional<OperadorSemaforo> op;
    if (servicos.operador)
        op = servicos.operador(codigo);
    if (!op)
        return QStringLiteral("código ") + QString::number(codigo);
    QString d = op->nome;
    if (!op->departamento.trimmed().isEmpty())
        d += " do departamento " + op->departamento.trimmed();
    if (!op->ramal.trimmed().isEmpty())
        d += " ramal " + op->ramal.trimmed();
    return d;
}

// Asks whether to go on after the silent attempts ran out; the hourglass
// comes back when the operator goes on.
bool perguntaSeContinua(const QString& texto, bool confirmacao) {
    DefineCursor(Cursor::Normal);
    const bool sim =
        confirmacao ? msg::confirm(texto, {}, msg::Answer::No) : msg::askYesNo(texto, {}, msg::Answer::No);
    if (sim)
        DefineCursor(Cursor::Ampulheta);
    return sim;
}

// Turns: while a station holds a name it also holds the name's token in the
// folder's lock file (beside the folder's database), and a station that wants
// the name waits for that token in the kernel, in the order the stations
// came. The kernel drops the token when the holder dies, so the next station
// in line finds the name's record naming a station that is gone and takes it
// over. One descriptor per folder (by its real path) serves the whole
// process, and the names it holds are counted here, so a name taken again
// inside the same station never waits for itself.
struct VezesDaPasta {
    db::LockFile arquivo;
    QSet<QString> nomes; // names whose token this process holds
};

QHash<QString, VezesDaPasta*>& vezes() {
    static QHash<QString, VezesDaPasta*> mapa; // kept to the end of the process
    return mapa;
}

// The folder's turns; nothing when the folder has no lock file to hold them
// (then the semaphore works from the file alone, as before).
VezesDaPasta* vezesDe(const QString& caminhoSemaforo) {
    // By the file's path as the caller spelled it, then by the folder's real
    // path: two spellings of one folder share one descriptor.
    static QHash<QString, VezesDaPasta*> porCaminho;
    if (VezesDaPasta* v = porCaminho.value(caminhoSemaforo))
        return v;
    const QString pasta = QFileInfo(QFileInfo(caminhoSemaforo).absolutePath()).canonicalFilePath();
    if (pasta.isEmpty())
        return nullptr;
    if (VezesDaPasta* v = vezes().value(pasta)) {
        porCaminho.insert(caminhoSemaforo, v);
        return v;
    }
    auto nova = std::make_unique<VezesDaPasta>();
    try {
        nova->arquivo.open(pasta);
    } catch (...) {
        return nullptr;
    }
    VezesDaPasta* v = nova.release();
    vezes().insert(pasta, v);
    porCaminho.insert(caminhoSemaforo, v);
    return v;
}

QString fichaDoNome(const QString& nome) {
    return QStringLiteral("Semaforo\n") + nome;
}

// Gives the name's turn back when this process holds it.
void devolveVez(const QString& nome, const QString& caminho) {
    VezesDaPasta* v = vezesDe(caminho);
    if (!v || !v->nomes.remove(nome))
        return;
    try {
        v->arquivo.unlockToken(fichaDoNome(nome));
    } catch (...) {
    }
}

// Holder named by the record of `nome` in the file, for the question asked
// when the turn does not come; 0 when none can be read.
int donoNoArquivo(const QString& nome, const QString& caminho) {
    try {
        if (std::optional<ArquivoTravado> arquivo = ArquivoTravado::abre(caminho, false))
            return std::max(0, ProcuraSemaforo(nome, arquivo->conteudo()));
    } catch (...) {
    }
    return 0;
}

enum class Liberacao { Feita, Desistiu };

// Frees the record of `nome` in `caminho` when it is held by `codigo` (or by
// nobody). A missing file has nothing to free.
Liberacao liberaNome(const QString& nome, const QString& caminho, int codigo) {
    // The name's turn goes back on every way out, an error included: the
    // station is done with the name.
    struct DevolveAoSair {
        const QString& nome;
        const QString& caminho;
        ~DevolveAoSair() { devolveVez(nome, caminho); }
    } devolveAoSair{nome, caminho};
    int tentativas = 0;
    std::chrono::milliseconds pausa{0}; // before the next try: one period after a failed one
    for (;;) {
        if (!QFileInfo::exists(caminho))
            return Liberacao::Feita;
        std::optional<ArquivoTravado> arquivo = ArquivoTravado::abre(caminho, false, pausa);
        pausa = {};
        if (!arquivo) {
            if (++tentativas <= configuracao.tentativas) {
                pausa = configuracao.intervaloDestrava;
                continue;
            }
            if (!perguntaSeContinua(TextoAcesso, true))
                return Liberacao::Desistiu;
            tentativas = 0;
            continue;
        }
        qsizetype pos = -1;
        const int dono = ProcuraSemaforo(nome, arquivo->conteudo(), &pos);
        if (dono == codigo) // a record held by nobody needs no write
            arquivo->grava(pos, MontaRegistroSemaforo(nome + "=0"));
        return Liberacao::Feita;
    }
}

// Gives back, nearest first, the names a refused call had taken.
void devolve(const QList<std::pair<QString, QString>>& tomados) {
    for (auto it = tomados.crbegin(); it != tomados.crend(); ++it)
        liberaNome(it->first, it->second, CodigoOperador);
}

// Takes every name of the list (see TravaTabelas), recording in `tomados`
// each name it took.
bool travaNomes(const QStringList& nomes, QList<std::pair<QString, QString>>& tomados,
                QList<std::pair<QString, QString>>& vezesTomadas);

} // namespace

void DefineConfiguracaoSemaforo(const ConfiguracaoSemaforo& c) {
    configuracao = c;
}
ConfiguracaoSemaforo ConfiguracaoSemaforoAtual() {
    return configuracao;
}
void InstalaServicosSemaforo(ServicosSemaforo s) {
    servicos = std::move(s);
}

QByteArray MontaRegistroSemaforo(const QString& texto) {
    QByteArray registro(TamanhoRegistroSemaforo, '\0');
    const QByteArray bytes = texto.toLatin1().left(TamanhoRegistroSemaforo);
    std::copy(bytes.cbegin(), bytes.cend(), registro.begin());
    return registro;
}

int ProcuraSemaforo(const QString& nome, const QByteArray& conteudo, qsizetype* deslocamento) {
    // A partial record at the end (a write cut short) holds no table.
    for (qsizetype pos = 0; pos + TamanhoRegistroSemaforo <= conteudo.size();
         pos += TamanhoRegistroSemaforo) {
        const QString texto = textoDoRegistro(conteudo.constData() + pos);
        const qsizetype igual = texto.indexOf(u'=');
        const QString dono = igual < 0 ? texto : texto.left(igual);
        if (dono.compare(nome, Qt::CaseInsensitive) != 0)
            continue;
        if (deslocamento)
            *deslocamento = pos;
        // Operator codes are positive: anything else (not a number, or a
        // negative one that would read as "no record") counts as free.
        bool ok = false;
        const int codigo = igual < 0 ? 0 : texto.mid(igual + 1).toInt(&ok);
        return ok && codigo > 0 ? codigo : 0;
    }
    return -1;
}

int EmpresaDaTabela(const QString& nome) {
    if (servicos.empresaDoComponente)
        if (const std::optional<int> empresa = servicos.empresaDoComponente(nome))
            return *empresa;
    if (CodigoEmpresa > 0)
        return CodigoEmpresa;
    msg::error("ERRO DE TRAVAMENTO DE ARQUIVOS\r\nNão foi possível encontrar objeto " + nome);
    return -1;
}

QString ArquivoSemaforo(int empresa) {
    if (DiretorioRaiz.isEmpty())
        return {};
    QString texto = DiretorioRaiz + "Tabelas\\";
    if (empresa != 0)
        texto += QString::number(empresa).rightJustified(3, u'0') + "\\";
    return paths::resolve(texto + "Semaforo.trv");
}

bool TravaTabelas(const QStringList& nomes) {
    if (!TravamentoAtivo)
        return true;
    AmpulhetaTemporaria ampulheta;
    QList<std::pair<QString, QString>> tomados; // name and file, in the order taken
    QList<std::pair<QString, QString>> vezesTomadas; // turns this call took
    // A refusal or an error gives back what this call took, records and
    // turns, as far as it can; a name that was this operator's before the
    // call keeps its record.
    const auto devolveTudo = [&] {
        devolve(tomados);
        for (const auto& [nome, caminho] : vezesTomadas)
            devolveVez(nome, caminho);
    };
    try {
        if (travaNomes(nomes, tomados, vezesTomadas))
            return true;
        devolveTudo();
        return false;
    } catch (...) {
        // A damaged or unwritable file: the caller gets the first error.
        try {
            devolveTudo();
        } catch (...) {
        }
        throw;
    }
}

namespace {

QString textoDoDetentor(int dono) {
    return "ERRO DE TRAVAMENTO\r\nOperador " + descricaoDoOperador(dono) + "\r\n" +
           "está travando o registro desejado." + "\r\n" + "Para continuar tentando escolha \"Sim\"." + "\r\n" +
           "Para abortar o processo escolha \"Não\".";
}

// Waits for the name's turn: the patience of the retries (tentativas periods
// of intervaloTrava), then the question naming the holder; "Sim" waits again.
// True when this process holds the turn (or the folder keeps no turns).
bool esperaVez(const QString& nome, const QString& caminho) {
    VezesDaPasta* v = vezesDe(caminho);
    if (!v || v->nomes.contains(nome))
        return true;
    const auto paciencia = configuracao.intervaloTrava * std::max(1, configuracao.tentativas);
    for (;;) {
        if (v->arquivo.waitTurn(fichaDoNome(nome), paciencia)) {
            v->nomes.insert(nome);
            return true;
        }
        const int dono = donoNoArquivo(nome, caminho);
        if (!perguntaSeContinua(dono > 0 ? textoDoDetentor(dono) : TextoAcesso, false))
            return false;
    }
}

bool travaNomes(const QStringList& nomes, QList<std::pair<QString, QString>>& tomados,
                QList<std::pair<QString, QString>>& vezesTomadas) {
    const QString meu = QString::number(CodigoOperador);
    // Every station takes its names in one order, by name, whatever order
    // the list gives: two stations asking for the same names never each hold
    // what the other waits for.
    QStringList lista;
    for (const QString& bruto : nomes)
        if (const QString nome = normaliza(bruto); !nome.isEmpty())
            lista.append(nome);
    lista.sort();
    lista.removeDuplicates();

    MarcaPresenca(CodigoOperador);
    for (const QString& nome : lista) {
        const int empresa = EmpresaDaTabela(nome);
        if (empresa < 0)
            return false;
        const QByteArray registro = MontaRegistroSemaforo(nome + "=" + meu);
        if ((nome + "=" + meu).toLatin1().size() > TamanhoRegistroSemaforo) {
            msg::error("ERRO DE TRAVAMENTO DE ARQUIVOS\r\nNome de tabela longo demais para o semáforo: " +
                       nome);
            return false;
        }
        const QString caminho = ArquivoSemaforo(empresa);

        // The turn first: once it is ours, no live station of this program
        // holds the name, and a record naming another operator was left by a
        // station that died (or is held by a program that takes no turns).
        VezesDaPasta* vezesDaPasta = vezesDe(caminho);
        const bool vezJaEraMinha = !vezesDaPasta || vezesDaPasta->nomes.contains(nome);
        if (!esperaVez(nome, caminho))
            return false;
        if (!vezJaEraMinha)
            vezesTomadas.append({nome, caminho});

        int tentativas = 0;
        std::chrono::milliseconds pausa{0}; // before the next try: one period after a failed one
        for (;;) {
            std::optional<ArquivoTravado> arquivo = ArquivoTravado::abre(caminho, true, pausa);
            pausa = {};
            if (!arquivo) {
                if (++tentativas <= configuracao.tentativas) {
                    pausa = configuracao.intervaloTrava;
                    continue;
                }
                if (!perguntaSeContinua(TextoAcesso, false))
                    return false;
                tentativas = 0;
                continue;
            }
            const QByteArray conteudo = arquivo->conteudo();
            qsizetype pos = -1;
            const int dono = ProcuraSemaforo(nome, conteudo, &pos);
            // A holder with no live station: the station died holding it.
            const bool abandonado = dono > 0 && dono != CodigoOperador && !OperadorPresente(dono);
            if (dono == -1 || dono == 0 || dono == CodigoOperador || abandonado) {
                // A new record goes after the last whole one, over a partial one.
                const qsizetype fim = conteudo.size() - conteudo.size() % TamanhoRegistroSemaforo;
                arquivo->grava(dono == -1 ? fim : pos, registro);
                if (dono != CodigoOperador)
                    tomados.append({nome, caminho});
                break;
            }
            arquivo.reset();
            if (++tentativas <= configuracao.tentativas) {
                espera(configuracao.intervaloTrava);
                continue;
            }
            if (!perguntaSeContinua(textoDoDetentor(dono), false))
                return false;
            tentativas = 0;
        }
    }
    return true;
}

} // namespace

bool DestravaTabelas(const QStringList& nomes) {
    if (!TravamentoAtivo)
        return true;
    AmpulhetaTemporaria ampulheta;
    for (const QString& bruto : nomes) {
        const QString nome = normaliza(bruto);
        if (nome.isEmpty())
            continue;
        const int empresa = EmpresaDaTabela(nome);
        if (empresa < 0)
            return false;
        if (liberaNome(nome, ArquivoSemaforo(empresa), CodigoOperador) == Liberacao::Desistiu)
            return false;
    }
    return true;
}

bool LimpaTravasDoOperador(int codigoOperador) {
    if (DiretorioRaiz.isEmpty())
        return false;
    QStringList arquivos{ArquivoSemaforo(0)};
    const QDir tabelas(QFileInfo(arquivos.front()).absolutePath());
    static const QRegularExpression tresDigitos(QStringLiteral("^\\d{3}$"));
    for (const QString& pasta : tabelas.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (tresDigitos.match(pasta).hasMatch())
            arquivos << ArquivoSemaforo(pasta.toInt());

    bool tudo = true;
    for (const QString& caminho : arquivos) {
        if (!QFileInfo::exists(caminho))
            continue;
        std::optional<ArquivoTravado> arquivo = ArquivoTravado::abre(caminho, false);
        for (int i = 0; i < configuracao.tentativas && !arquivo; ++i)
            arquivo = ArquivoTravado::abre(caminho, false, configuracao.intervaloDestrava);
        if (!arquivo) {
            tudo = false;
            continue;
        }
        try {
            const QByteArray conteudo = arquivo->conteudo();
            for (qsizetype pos = 0; pos + TamanhoRegistroSemaforo <= conteudo.size();
                 pos += TamanhoRegistroSemaforo) {
                const QString texto = textoDoRegistro(conteudo.constData() + pos);
                const qsizetype igual = texto.indexOf(u'=');
                if (igual < 0)
                    continue;
                bool ok = false;
                if (texto.mid(igual + 1).toInt(&ok) == codigoOperador && ok && codigoOperador != 0)
                    arquivo->grava(pos, MontaRegistroSemaforo(texto.left(igual) + "=0"));
            }
        } catch (const db::Error&) {
            tudo = false;
        }
    }
    // The signatures his dead station left go too: with his session row
    // held, no other station of his holds them.
    if (!LimpaAssinaturasDoOperador(codigoOperador))
        tudo = false;
    // And the session rows of every station that died (whoever its operator
    // was, one since deleted too), so no dead session keeps a batch in use.
    try {
        LimpaSessoesMortas(PastaSistema());
    } catch (const std::exception&) {
        tudo = false;
    }
    return tudo;
}
