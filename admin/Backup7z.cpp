#include "admin/Backup7z.h"

#include "admin/Backup.h"
#include "admin/Restauracao.h"
#include "core/Contexto.h"
#include "core/Sessao.h"
#include "platform/archive/Compactador.h"
#include "platform/db/Database.h"
#include "platform/db/RowLocks.h"
#include "platform/db/WriteUnit.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace backup7z {

namespace {

// The header's section naming the tables of each custom item.
const QString SecaoTabelas = QStringLiteral("TABELAS_PERSONALIZADAS");

void falha(QString* erro, const QString& texto) {
    if (erro)
        *erro = texto;
}

QString tresDigitos(int n) { return QStringLiteral("%1").arg(n, 3, 10, QChar(u'0')); }

// The file system's path of an entry, with a mask's file part kept apart.
// False when a mask matches nothing or a folder is missing: the archiver
// is not asked for what is not there.
bool entradaPresente(const QString& entrada, QString& caminho) {
    QString e = entrada;
    e.replace(u'/', u'\\');
    const qsizetype barra = e.lastIndexOf(u'\\');
    const QString parte = e.mid(barra + 1);
    if (parte.contains(u'*') || parte.contains(u'?')) {
        const QString pasta = paths::resolve(e.left(barra + 1));
        if (QDir(pasta).entryList({parte}, QDir::Files | QDir::Hidden).isEmpty())
            return false;
        caminho = pasta + u'/' + parte;
        return true;
    }
    caminho = paths::resolve(e);
    return QFileInfo(caminho).isDir() || QFileInfo(caminho).isFile();
}

} // namespace

namespace {

// The header an update of `arquivo` writes: this run's lines, and the lines
// of the items the archive already holds that this run does not back up
// again (keyed then by their item's code, so none collide). The dictionary
// version is the oldest of the standard files kept; a custom item kept
// keeps the archive custom (restored table by table, nothing is lost).
struct CabecalhoNovo {
    QMap<int, QString> lista;
    int versao = 0;
    QSet<int> personalizados;             // the custom items
    QMap<int, QStringList> tabelas;       // the tables of each custom item, when known
    QStringList outrosCabecalhos;         // headers of other names, which go
};

// A header at the archive's top level (whatever name it was written under).
bool ehCabecalho(const QString& nome) {
    return !nome.contains(u'/') && !nome.contains(u'\\') && nome.endsWith(QStringLiteral(".ID"), Qt::CaseInsensitive);
}

// The archive's own names are untrusted: only a plain name is read or removed.
bool nomeSimples(const QString& nome) {
    static const QRegularExpression simples(QStringLiteral("^[^*?\\[\\]\\x00-\\x1f]{1,200}$"));
    return simples.match(nome).hasMatch() && compactador::nomeSeguro(nome);
}

bool itemNoArquivo(const QStringList& nomes, int codigo) {
    for (const QString& nome : nomes) {
        const QString topo = nome.section(u'/', 0, 0).section(u'\\', 0, 0);
        const int item = CodigoDaLinha(topo) > 0 && topo.size() == 3 ? CodigoDaLinha(topo) : 0;
        if (item == codigo && !ehCabecalho(nome))
            return true;
    }
    return false;
}

// Nothing when an archive of that name exists and cannot be read (`erro` says why).
std::optional<CabecalhoNovo> cabecalhoAtualizado(const QString& arquivo, const QMap<int, QString>& linhas,
                                                 int versao, bool personalizado,
                                                 const QMap<int, QStringList>& tabelas, QString* erro) {
    CabecalhoNovo novo;
    novo.lista = linhas;
    novo.versao = versao;
    for (const QString& linha : linhas)
        if (personalizado && CodigoDaLinha(linha) > 0) {
            novo.personalizados << CodigoDaLinha(linha);
            if (tabelas.contains(CodigoDaLinha(linha)))
                novo.tabelas.insert(CodigoDaLinha(linha), tabelas.value(CodigoDaLinha(linha)));
        }
    if (!QFileInfo(arquivo).isFile())
        return novo;
    // An archive that cannot be read is never written over: it may be the only copy.
    const std::optional<Cabecalho> antigo = LeCabecalho(arquivo, erro);
    const std::optional<QStringList> nomes = antigo ? compactador::entradas(arquivo) : std::nullopt;
    if (!antigo || !nomes) {
        if (antigo)
            falha(erro, ArquivoInvalido(arquivo));
        return std::nullopt;
    }
    // One header per archive, under its current name.
    for (const QString& nome : *nomes)
        if (ehCabecalho(nome) && nome != NomeCabecalho(arquivo) && nomeSimples(nome))
            novo.outrosCabecalhos << nome;
    QSet<int> desteBackup;
    for (const QString& linha : linhas)
        desteBackup << CodigoDaLinha(linha);
    QMap<int, QString> porItem;
    for (const QString& linha : antigo->linhas) {
        const int codigo = CodigoDaLinha(linha);
        if (codigo < 0 || desteBackup.contains(codigo) || porItem.contains(codigo) ||
            !itemNoArquivo(*nomes, codigo))
            continue;
        porItem.insert(codigo, linha);
        if (codigo == 0) {
            novo.versao = std::min(novo.versao, antigo->versao);
        } else if (antigo->itemPersonalizado(codigo)) {
            novo.personalizados << codigo;
            if (antigo->tabelasPersonalizadas.contains(codigo))
                novo.tabelas.insert(codigo, antigo->tabelasPersonalizadas.value(codigo));
        }
    }
    if (porItem.isEmpty())
        return novo;
    for (const QString& linha : linhas)
        porItem.insert(CodigoDaLinha(linha), linha);
    novo.lista = porItem;
    return novo;
}

} // namespace

QString ArquivoInvalido(const QString& arquivo) {
    const QFileInfo info(arquivo);
    return QStringLiteral("O arquivo ") + CaminhoNaMensagem(arquivo) +
           (info.isFile() && info.size() == 0 ? QStringLiteral(" está vazio: não é um arquivo de backup válido.")
                                              : QStringLiteral(" não é um arquivo de backup válido (vazio ou danificado)."));
}

QString EmPalavras(const QString& arquivo, const QString& erro) {
    return compactador::falhaDoArquivador(erro) ? ArquivoInvalido(arquivo) : erro;
}

bool EhArquivo7z(const QString& arquivo) {
    return arquivo.endsWith(QStringLiteral(".mbk"), Qt::CaseSensitive);
}

QString NomeCabecalho(const QString& arquivo) {
    return QFileInfo(arquivo).completeBaseName() + QStringLiteral(".ID");
}

bool Escreve(const QString& arquivo, const QStringList& entradas, const QMap<int, QString>& linhas,
             const QString& operador, int versaoDicionario, QString* erro,
             const std::function<void(const QString&, int)>& progresso, bool personalizado,
             const std::function<bool()>& continua, const QMap<int, QStringList>& tabelas) {
    QTemporaryDir privado;
    if (!privado.isValid()) {
        falha(erro, QStringLiteral("Não foi possível criar pasta temporária"));
        return false;
    }
    // Another run writing into the same name goes first: this one reads the
    // archive it leaves, under the lock, so no item of either is dropped.
    TravaDoArquivo travaDoArquivo;
    const auto aguardando = [&progresso] {
        if (progresso)
            progresso(TextoAguardando, 0);
    };
    if (!travaDoArquivo.espera(arquivo, continua, aguardando)) {
        falha(erro, QStringLiteral("O arquivo de backup está sendo gravado por outro processo:\n") +
                        CaminhoNaMensagem(arquivo));
        return false;
    }
    // An archive of the same name is updated, and keeps what it held: its
    // header keeps offering the items this run does not replace.
    const std::optional<CabecalhoNovo> atualizado =
        cabecalhoAtualizado(arquivo, linhas, versaoDicionario, personalizado, tabelas, erro);
    if (!atualizado)
        return false;
    const CabecalhoNovo& conteudo = *atualizado;
    // 1. The header.
    const QString cabecalho = privado.path() + u'/' + NomeCabecalho(arquivo);
    {
        const QDateTime agora = QDateTime::currentDateTime();
        IniFile ini(cabecalho);
        // Each section in one read and one write of the file.
        QList<QPair<QString, QString>> cabeca{{QStringLiteral("Disco"), QStringLiteral("001")},
                                              {QStringLiteral("Data"), agora.toString(QStringLiteral("dd/MM/yyyy"))},
                                              {QStringLiteral("Hora"), agora.toString(QStringLiteral("HH:mm:ss"))},
                                              {QStringLiteral("Operador"), operador},
                                              {QStringLiteral("VersaoStr"), QString::number(conteudo.versao)}};
        if (!conteudo.personalizados.isEmpty()) {
            QList<int> itens(conteudo.personalizados.begin(), conteudo.personalizados.end());
            std::sort(itens.begin(), itens.end());
            QStringList nomes;
            for (int item : itens)
                nomes << tresDigitos(item);
            cabeca.append({QStringLiteral("Personalizado"), QStringLiteral("S")});
            cabeca.append({QStringLiteral("ItensPersonalizados"), nomes.join(u',')});
        }
        QList<QPair<QString, QString>> lista;
        for (auto it = conteudo.lista.cbegin(); it != conteudo.lista.cend(); ++it)
            lista.append({tresDigitos(it.key()), it.value()});
        // What each custom copy holds, so a later one can tell what it would drop.
        QList<QPair<QString, QString>> listas;
        for (auto it = conteudo.tabelas.cbegin(); it != conteudo.tabelas.cend(); ++it)
            if (conteudo.personalizados.contains(it.key()))
                listas.append({tresDigitos(it.key()), it.value().join(u',')});
        const bool ok = ini.writeStrings(QStringLiteral("CABECALHO"), cabeca) &&
                        ini.writeStrings(QStringLiteral("LISTA"), lista) &&
                        (listas.isEmpty() || ini.writeStrings(SecaoTabelas, listas));
        if (!ok) {
            falha(erro, QStringLiteral("Não foi possível gravar arquivo"));
            return false;
        }
    }

    // The runs update a copy in the provisional folder, which this run
    // holds; the archive keeps its name, and its content, until the end.
    TravaDeBackup trava;
    const QString provisoria = TomaPastaProvisoria(arquivo, trava);
    if (provisoria.isEmpty()) {
        falha(erro, QStringLiteral("O arquivo de backup já está sendo gravado por outro processo:\n") +
                        CaminhoNaMensagem(arquivo));
        return false;
    }
    const QString provisorio = provisoria + u'/' + QFileInfo(arquivo).fileName();
    auto desiste = [&] {
        compactador::removePasta(provisoria);
        return false;
    };
    QFile::remove(provisorio);
    const bool havia = QFileInfo(arquivo).isFile();
    if (havia && !QFile::copy(arquivo, provisorio)) {
        falha(erro, QStringLiteral("Não foi possível gravar arquivo"));
        return desiste();
    }
    // The header it held under another name is merged into this one: it goes.
    if (havia && !compactador::remove(provisorio, conteudo.outrosCabecalhos, compactador::LimitePadrao, erro)) {
        falha(erro, compactador::testa(arquivo) ? QStringLiteral("Não foi possível gravar o arquivo de backup ") +
                                                      CaminhoNaMensagem(arquivo) + u'.'
                                                : ArquivoInvalido(arquivo));
        return desiste();
    }
    // 2-4. Every entry in order, then the header: one run of the archiver
    // (separate runs would copy the growing archive once per entry).
    QStringList origens;
    for (const QString& entrada : entradas) {
        QString caminho;
        if (entradaPresente(entrada, caminho))
            origens << caminho;
    }
    origens << cabecalho;
    compactador::Progresso doArquivo;
    if (progresso)
        doArquivo = [&progresso, &arquivo](int percentual) {
            progresso(QStringLiteral("Compactando: ") + arquivo, percentual);
        };
    if (progresso)
        progresso(QStringLiteral("Compactando: ") + arquivo, 0);
    if (!compactador::adiciona(provisorio, origens, compactador::LimitePadrao, erro, doArquivo, continua)) {
        // The archiver's lines went to the log; the operator reads why in words.
        if (erro && compactador::falhaDoArquivador(*erro))
            *erro = havia && !compactador::testa(arquivo)
                        ? ArquivoInvalido(arquivo)
                        : QStringLiteral("Não foi possível gravar o arquivo de backup ") + CaminhoNaMensagem(arquivo) +
                              u'.';
        return desiste();
    }
    // On disk before it takes the name, then one rename over the previous archive.
    AvisaPasso(QStringLiteral("arquivo pronto"));
    if (!ColocaNoLugar(provisoria)) {
        falha(erro, QStringLiteral("Não foi possível gravar arquivo:\n") + CaminhoNaMensagem(arquivo));
        return false;
    }
    return true;
}

namespace {
// The mark of a provisional folder whose files are all written: from then
// on they are to be put in place, by their run or by the sweep.
const QString MarcaPronto = QStringLiteral(".pronto");

void sincroniza(const QString& caminho) {
    if (const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The files of a provisional folder that take their place beside it, in name order.
QStringList pecas(const QString& provisoria) {
    QStringList nomes = QDir(provisoria).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    nomes.removeAll(MarcaPronto);
    nomes.removeAll(QStringLiteral("Dados.lck"));
    return nomes;
}

// Renames the pieces of a provisional folder marked complete over their
// places, then removes the folder.
bool colocaPecas(const QString& provisoria) {
    const QString destino = QFileInfo(provisoria).absolutePath();
    int n = 0;
    for (const QString& nome : pecas(provisoria)) {
        if (::rename(QFile::encodeName(provisoria + u'/' + nome).constData(),
                     QFile::encodeName(destino + u'/' + nome).constData()) != 0)
            return false;
        AvisaPasso(QStringLiteral("no lugar %1").arg(++n));
    }
    sincroniza(destino);
    compactador::removePasta(provisoria);
    return true;
}
} // namespace

bool TerminaProvisoria(const QString& provisoria) {
    if (QFileInfo::exists(provisoria + u'/' + MarcaPronto))
        return colocaPecas(provisoria);
    return compactador::removePasta(provisoria);
}

QString TomaPastaProvisoria(const QString& arquivo, TravaDeBackup& trava) {
    RemoveProvisoriosAbandonados(QFileInfo(arquivo).absolutePath());
    const QString provisoria = PastaProvisoria(arquivo);
    // One a dead run of this archive left (the caller holds the archive's lock).
    if (trava.toma(provisoria))
        TerminaProvisoria(provisoria);
    trava.solta();
    if (!QDir().mkpath(provisoria) || !trava.toma(provisoria))
        return {};
    return provisoria;
}

bool ColocaNoLugar(const QString& provisoria) {
    for (const QString& nome : pecas(provisoria))
        sincroniza(provisoria + u'/' + nome);
    QFile marca(provisoria + u'/' + MarcaPronto);
    if (!marca.open(QIODevice::WriteOnly))
        return false;
    marca.close();
    sincroniza(marca.fileName());
    sincroniza(provisoria);
    AvisaPasso(QStringLiteral("marcado pronto"));
    return colocaPecas(provisoria);
}

TravaDoArquivo::TravaDoArquivo() = default;
TravaDoArquivo::~TravaDoArquivo() = default;

namespace {
// The token's name: the archive's file name, its letters in one case, so
// names the path helper takes for one file share one lock (archives of one
// name in different folders merely take turns).
QString chaveDoArquivo(const QString& arquivo) {
    return QStringLiteral("arquivo de backup:") + QFileInfo(arquivo).fileName().toLower();
}

// The token lives in the lock file of the system folder, which every
// station of the data folder shares, so nothing is added beside the
// archives; without a system folder, in the archive folder's own.
QString pastaDaTrava(const QString& arquivo) {
    const QString sistema = paths::resolve(PastaSistema());
    return QFileInfo(sistema).isDir() ? sistema : QFileInfo(arquivo).absolutePath();
}
} // namespace

bool TravaDoArquivo::toma(const QString& arquivo) {
    solta();
    auto trava = std::make_unique<db::LockFile>();
    const QString chave = chaveDoArquivo(arquivo);
    try {
        trava->open(pastaDaTrava(arquivo));
        if (!trava->lockToken(chave))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    trava_ = std::move(trava);
    chave_ = chave;
    return true;
}

bool TravaDoArquivo::espera(const QString& arquivo, const std::function<bool()>& continua,
                            const std::function<void()>& aguardando) {
    solta();
    auto trava = std::make_unique<db::LockFile>();
    const QString chave = chaveDoArquivo(arquivo);
    try {
        trava->open(pastaDaTrava(arquivo));
        if (!trava->lockToken(chave)) {
            if (aguardando)
                aguardando();
            AvisaPasso(QStringLiteral("aguardando arquivo"));
            do {
                if (continua && !continua())
                    return false;
            } while (!trava->waitToken(chave, std::chrono::milliseconds(200)));
        }
    } catch (const std::exception&) {
        return false;
    }
    trava_ = std::move(trava);
    chave_ = chave;
    return true;
}

void TravaDoArquivo::solta() {
    trava_.reset(); // closing the descriptor gives the token back
    chave_.clear();
}

QString PastaProvisoria(const QString& arquivo) {
    const QFileInfo info(arquivo);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".parcial");
}

int RemoveProvisoriosAbandonados(const QString& pastaTexto) {
    const QString pasta = paths::resolve(pastaTexto);
    int removidos = 0;
    const QFileInfoList achados =
        QDir(pasta).entryInfoList({QStringLiteral(".*.parcial"), QStringLiteral(".*.parcial.tmp")},
                                  QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : achados) {
        const QString caminho = info.absoluteFilePath();
        const QString nome = info.fileName();
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (!nome.endsWith(QStringLiteral(".parcial")))
                continue;
            // Its run holds the archive's lock from before the folder is
            // made, and the folder's own: with both free, whether or not the
            // folder still has its lock file, nobody is writing there.
            const QString arquivo = pasta + u'/' + nome.mid(1, nome.size() - 1 - int(strlen(".parcial")));
            TravaDoArquivo doArquivo;
            TravaDeBackup trava;
            if (!doArquivo.toma(arquivo) || !trava.toma(caminho))
                continue; // its run is still writing
            // A run that had written everything dies while putting it in
            // place: the sweep finishes its work, never half of it.
            if (TerminaProvisoria(caminho))
                ++removidos;
            continue;
        }
        // An older version's provisional archive: whole (the archiver made it
        // under a name of its own), so the only copy when the archive is gone.
        bool feito = false;
        if (nome.endsWith(QStringLiteral(".parcial"))) {
            const QString arquivo = pasta + u'/' + nome.mid(1, nome.size() - 1 - int(strlen(".parcial")));
            feito = QFileInfo::exists(arquivo) ? QFile::remove(caminho)
                                               : ::rename(QFile::encodeName(caminho).constData(),
                                                          QFile::encodeName(arquivo).constData()) == 0;
        } else {
            feito = QFile::remove(caminho);
        }
        if (feito)
            ++removidos;
    }
    // An older version wrote the old format's pieces under their names plus
    // ".parcial" beside them, then deleted each piece and renamed its
    // ".parcial" over it: one left beside its piece belongs to a run that
    // died (or a long-idle one, an hour untouched) and the piece of that name
    // is whole; one whose piece is missing may be the only copy, and stays.
    // Only what such a run wrote: a header ("…001.ID"), a volume ("….002")
    // or an archive (its title's length first).
    static const QRegularExpression pecaDoFormatoAntigo(QStringLiteral("(\\d{3}\\.ID|\\.\\d{3})$"),
                                                        QRegularExpression::CaseInsensitiveOption);
    const auto ehPecaAntiga = [](const QString& peca) {
        if (pecaDoFormatoAntigo.match(peca).hasMatch())
            return true;
        QFile f(peca);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray inicio = f.read(4);
        return inicio.size() == 4 && qFromLittleEndian<quint32>(inicio.constData()) <= 32774 && f.size() >= 12;
    };
    const QDateTime parado = QDateTime::currentDateTime().addSecs(-3600);
    for (const QFileInfo& info : QDir(pasta).entryInfoList({QStringLiteral("*.parcial")}, QDir::Files)) {
        const QString peca = info.absoluteFilePath().chopped(int(strlen(".parcial")));
        if (info.isSymLink() || info.fileName().startsWith(u'.') || peca.endsWith(QStringLiteral(".mbk")) ||
            info.lastModified() > parado || !QFileInfo(peca).isFile() || !ehPecaAntiga(peca))
            continue;
        if (QFile::remove(info.absoluteFilePath()))
            ++removidos;
    }
    return removidos;
}

namespace {

// One header file as written (an extracted ".ID").
Cabecalho leArquivoCabecalho(const QString& caminho) {
    Cabecalho c;
    c.encontrado = true;
    const IniFile ini(caminho);
    c.data = ini.readString(QStringLiteral("Cabecalho"), QStringLiteral("Data"));
    c.hora = ini.readString(QStringLiteral("Cabecalho"), QStringLiteral("Hora"));
    c.operador = ini.readString(QStringLiteral("Cabecalho"), QStringLiteral("Operador"));
    c.versao = ini.readInteger(QStringLiteral("Cabecalho"), QStringLiteral("VersaoStr"), 0);
    const bool personalizado =
        ini.readString(QStringLiteral("Cabecalho"), QStringLiteral("Personalizado")).trimmed().toUpper() ==
        u"S";
    for (int i = 0; i <= 999; ++i) {
        const QString v = ini.readString(QStringLiteral("Lista"), tresDigitos(i));
        if (!v.isEmpty())
            c.linhas << v;
    }
    // Which items are custom; an archive that does not say has all its companies so.
    if (personalizado) {
        const QString itens =
            ini.readString(QStringLiteral("Cabecalho"), QStringLiteral("ItensPersonalizados"));
        for (const QString& item : itens.split(u',', Qt::SkipEmptyParts))
            if (CodigoDaLinha(item.trimmed()) > 0)
                c.itensPersonalizados << CodigoDaLinha(item.trimmed());
        if (c.itensPersonalizados.isEmpty())
            for (const QString& linha : c.linhas)
                if (CodigoDaLinha(linha) > 0)
                    c.itensPersonalizados << CodigoDaLinha(linha);
        for (int item : std::as_const(c.itensPersonalizados)) {
            const QString tabelas = ini.readString(SecaoTabelas, tresDigitos(item)).trimmed();
            if (!tabelas.isEmpty())
                c.tabelasPersonalizadas.insert(item, tabelas.split(u',', Qt::SkipEmptyParts));
        }
    }
    c.personalizado = !c.itensPersonalizados.isEmpty();
    return c;
}

QDateTime quandoDoCabecalho(const Cabecalho& c) {
    return QDateTime::fromString(c.data + u' ' + c.hora, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Several headers of one archive read as one: the first (the newest) gives
// the title; each item the archive holds takes its line, its custom mark and
// its tables from the first header that lists it; the dictionary version is
// that of the header whose standard files are offered.
Cabecalho juntaCabecalhos(QList<Cabecalho> cabecalhos, const QStringList& nomes) {
    Cabecalho c = cabecalhos.takeFirst();
    QSet<int> itens;
    for (const QString& linha : std::as_const(c.linhas))
        itens << CodigoDaLinha(linha);
    bool juntou = false;
    for (const Cabecalho& outro : cabecalhos)
        for (const QString& linha : outro.linhas) {
            const int codigo = CodigoDaLinha(linha);
            if (codigo < 0 || itens.contains(codigo) || !itemNoArquivo(nomes, codigo))
                continue;
            itens << codigo;
            c.linhas << linha;
            juntou = true;
            if (codigo == 0)
                c.versao = outro.versao;
            if (outro.itemPersonalizado(codigo))
                c.itensPersonalizados << codigo;
            if (outro.tabelasPersonalizadas.contains(codigo))
                c.tabelasPersonalizadas.insert(codigo, outro.tabelasPersonalizadas.value(codigo));
        }
    if (juntou)
        std::stable_sort(c.linhas.begin(), c.linhas.end(),
                         [](const QString& a, const QString& b) { return CodigoDaLinha(a) < CodigoDaLinha(b); });
    c.personalizado = !c.itensPersonalizados.isEmpty();
    return c;
}

} // namespace

std::optional<Cabecalho> LeCabecalho(const QString& arquivo, QString* erro) {
    QTemporaryDir privado;
    if (!privado.isValid()) {
        falha(erro, QStringLiteral("Não foi possível criar pasta temporária"));
        return std::nullopt;
    }
    const std::optional<QStringList> nomes = compactador::entradas(arquivo, compactador::LimitePadrao);
    if (!nomes) {
        falha(erro, ArquivoInvalido(arquivo));
        return std::nullopt;
    }
    Cabecalho c;
    // The header named after the archive; else, for an archive renamed since
    // it was written, its one header, whatever its name.
    QStringList cabecalhos;
    QString nomeDoCabecalho;
    for (const QString& n : *nomes) {
        if (!ehCabecalho(n))
            continue;
        if (n.compare(NomeCabecalho(arquivo), Qt::CaseInsensitive) == 0)
            nomeDoCabecalho = n;
        cabecalhos << n;
    }
    if (cabecalhos.isEmpty())
        return c; // nothing to offer
    if (nomeDoCabecalho.isEmpty()) {
        if (cabecalhos.size() > 1 || !nomeSimples(cabecalhos.first())) {
            QStringList mostrados = cabecalhos.mid(0, 10);
            for (QString& m : mostrados)
                if (!nomeSimples(m))
                    m = QStringLiteral("(nome inválido)");
            falha(erro, QStringLiteral("O cabeçalho do backup não tem o nome do arquivo ") + CaminhoNaMensagem(arquivo) +
                            QStringLiteral(" (") + NomeCabecalho(arquivo) +
                            QStringLiteral("): o arquivo foi renomeado depois de gravado e contém ") +
                            (cabecalhos.size() > 1 ? QStringLiteral("vários cabeçalhos: ") : QStringLiteral("o cabeçalho ")) +
                            mostrados.join(QStringLiteral(", ")) + QStringLiteral(".\nDê ao arquivo o nome do seu cabeçalho."));
            return std::nullopt;
        }
        nomeDoCabecalho = cabecalhos.first();
    }
    QString motivo;
    if (!compactador::extrai(arquivo, privado.path(), {QStringLiteral("*.id"), QStringLiteral("-r-")},
                             compactador::LimitePadrao, &motivo, {1 << 20, 1000})) {
        falha(erro, EmPalavras(arquivo, motivo));
        return std::nullopt;
    }
    // Newest first; of two written at the same second, the one named after the archive.
    QList<Cabecalho> lidos;
    for (const QString& nome : cabecalhos) {
        if (nome != nomeDoCabecalho && !nomeSimples(nome))
            continue;
        const QString caminho = paths::resolve(nome, privado.path());
        if (!QFileInfo(caminho).isFile() || QFileInfo(caminho).isSymLink())
            continue;
        Cabecalho lido = leArquivoCabecalho(caminho);
        if (nome == nomeDoCabecalho)
            lidos.prepend(lido);
        else
            lidos.append(lido);
    }
    if (lidos.isEmpty())
        return c;
    std::stable_sort(lidos.begin(), lidos.end(), [](const Cabecalho& a, const Cabecalho& b) {
        return quandoDoCabecalho(a) > quandoDoCabecalho(b);
    });
    return juntaCabecalhos(lidos, *nomes);
}

std::optional<QStringList> TabelasDaCopia(const QString& arquivo, const Cabecalho& cabecalho, int codigo) {
    if (cabecalho.tabelasPersonalizadas.contains(codigo))
        return cabecalho.tabelasPersonalizadas.value(codigo);
    // Written before headers said: the copy itself tells.
    QTemporaryDir privado;
    const QString nnn = tresDigitos(codigo);
    if (!privado.isValid() || !compactador::extrai(arquivo, privado.path(), {nnn}))
        return std::nullopt;
    const QString pasta = privado.path() + u'/' + nnn;
    if (!QFileInfo(pasta + QStringLiteral("/Dados.db")).isFile())
        return QStringList();
    QStringList tabelas;
    try {
        for (QString tabela : db::Database::instance().list(pasta, QStringLiteral("*"))) {
            tabela.chop(3); // ".db"
            tabelas << tabela;
        }
        db::Database::instance().closeFolder(pasta);
    } catch (const std::exception&) {
        try {
            db::Database::instance().closeFolder(pasta);
        } catch (...) {
        }
        return std::nullopt;
    }
    return tabelas;
}

QStringList TabelasPersonalizadas(const QString& caminho, QStringList* recusados) {
    static const QRegularExpression nomeTabela(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    QStringList tabelas;
    if (!QFileInfo(caminho).isFile())
        return tabelas;
    const IniFile ini(caminho);
    for (int j = 1; j <= 100; ++j) {
        const QString chave = QStringLiteral("TABELA_") + QString::number(j);
        if (!ini.valueExists(QStringLiteral("TABELAS"), chave))
            break;
        const QString escrito = ini.readString(QStringLiteral("TABELAS"), chave).trimmed();
        // The table's file name names the table.
        QString nome = escrito;
        if (nome.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
            nome.chop(3);
        if (nomeTabela.match(nome).hasMatch())
            tabelas << nome;
        else if (recusados && !escrito.isEmpty())
            *recusados << escrito;
    }
    return tabelas;
}

QString PreparaPersonalizado(const QString& raiz, int codigo, const QStringList& tabelas, QString* erro) {
    const QString empresa = raiz + QStringLiteral("Tabelas\\") + tresDigitos(codigo);
    const QString preparo = raiz + QStringLiteral("BkpPers\\") + tresDigitos(codigo);
    try {
        db::Database::instance().closeFolder(preparo);
    } catch (...) {
    }
    QDir(paths::resolve(preparo)).removeRecursively();
    if (!paths::mkpath(preparo)) {
        falha(erro, QStringLiteral("Não foi possível criar diretório:\n") + CaminhoNaMensagem(preparo));
        return {};
    }
    db::Database& banco = db::Database::instance();
    int copiadas = 0;
    try {
        for (const QString& tabela : tabelas) {
            const QString real = banco.tableName(empresa, tabela);
            if (real.isEmpty())
                continue; // a table the company does not have copies nothing
            banco.copy(empresa, real, preparo, real);
            ++copiadas;
        }
        banco.closeFolder(preparo);
    } catch (const std::exception& e) {
        falha(erro, QStringLiteral("Erro ao copiar ") + CaminhoNaMensagem(empresa) +
                        QStringLiteral(" para ") + CaminhoNaMensagem(preparo) + u'\n' +
                        QString::fromUtf8(e.what()));
        return {};
    }
    if (copiadas == 0) {
        falha(erro, QStringLiteral("A empresa ") + tresDigitos(codigo) +
                        QStringLiteral(" não tem nenhuma das tabelas do backup personalizado."));
        return {};
    }
    return preparo;
}

namespace {
void removePreparo(const QString& pasta) {
    try {
        db::Database::instance().closeFolder(pasta);
    } catch (...) {
    }
    compactador::removePasta(pasta);
}
} // namespace

void RemovePersonalizado(const QString& raiz, const QList<int>& codigos) {
    const QString pasta = paths::resolve(raiz + QStringLiteral("BkpPers"));
    // Other stations' runs may be staging their own companies here.
    for (int codigo : codigos)
        removePreparo(pasta + u'/' + tresDigitos(codigo));
    QDir().rmdir(pasta);
}

int RemovePersonalizadosAbandonados(const QString& raiz) {
    const QString pasta = paths::resolve(raiz + QStringLiteral("BkpPers"));
    if (!QFileInfo(pasta).isDir())
        return 0;
    int removidos = 0;
    for (const QString& sub : QDir(pasta).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const int codigo = CodigoDaLinha(sub);
        if (sub.size() != 3 || codigo <= 0)
            continue;
        // A run stages a company while it holds that company's backup lock.
        const QString empresa = paths::resolve(raiz + QStringLiteral("Tabelas\\") + sub);
        TravaDeBackup trava;
        if (QFileInfo(empresa).isDir() && !trava.toma(empresa))
            continue;
        removePreparo(pasta + u'/' + sub);
        ++removidos;
    }
    QDir().rmdir(pasta);
    return removidos;
}

bool ExtraiConteudo(const QString& arquivo, int codigo, AreaRestauracao& area, QString* erro,
                    const std::function<void(int)>& progresso, const std::function<bool()>& continua) {
    if (codigo < 0 || codigo > 999) {
        falha(erro, QStringLiteral("Conteúdo inválido"));
        return false;
    }
    const std::optional<QStringList> nomes = compactador::entradas(arquivo, compactador::LimitePadrao);
    if (!nomes) {
        falha(erro, ArquivoInvalido(arquivo));
        return false;
    }
    auto contem = [&](const QString& nome) {
        for (const QString& n : *nomes)
            if (n.compare(nome, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const QString tabelas = area.pasta() + QStringLiteral("/Tabelas");
    // The archiver's lines go to the log; the operator reads why in words.
    struct EmPalavrasAoSair {
        const QString& arquivo;
        QString* erro;
        ~EmPalavrasAoSair() {
            if (erro)
                *erro = EmPalavras(arquivo, *erro);
        }
    } emPalavras{arquivo, erro};
    if (codigo == 0) {
        if (!compactador::extrai(arquivo, tabelas,
                                 {QStringLiteral("*.db"), QStringLiteral("*.mb"), QStringLiteral("*.p*"),
                                  QStringLiteral("*.y*"), QStringLiteral("*.x*"), QStringLiteral("-r-")},
                                 compactador::LimitePadrao, erro, {}, progresso, continua))
            return false;
        if (contem(QStringLiteral("Reports")) &&
            !compactador::extrai(arquivo, area.pasta(), {QStringLiteral("Reports")}, compactador::LimitePadrao,
                                 erro, {}, progresso, continua))
            return false;
        return true;
    }
    const QString nnn = tresDigitos(codigo);
    if (!contem(nnn)) {
        falha(erro, QStringLiteral("O backup não contém a empresa ") + nnn);
        return false;
    }
    return compactador::extrai(arquivo, tabelas, {nnn}, compactador::LimitePadrao, erro, {}, progresso, continua);
}

int RestauraTabelas(const QString& preparada, const QString& viva, QString* erro) {
    db::Database& banco = db::Database::instance();
    int restauradas = 0;
    try {
        paths::mkpath(viva);
        QStringList tabelas = banco.list(preparada, QStringLiteral("*"));
        {
            db::WriteUnit unidade(viva, {preparada});
            for (QString tabela : tabelas) {
                tabela.chop(3); // ".db"
                const QString existente = banco.tableName(viva, tabela);
                banco.copy(preparada, tabela, viva, existente.isEmpty() ? tabela : existente);
                ++restauradas;
            }
            unidade.commit();
        }
        banco.closeFolder(preparada);
    } catch (const std::exception& e) {
        try {
            banco.closeFolder(preparada);
        } catch (...) {
        }
        falha(erro, QStringLiteral("Não foi possível restaurar as tabelas em ") + CaminhoNaMensagem(viva) +
                        u'\n' + QString::fromUtf8(e.what()));
        return -1;
    }
    return restauradas;
}

} // namespace backup7z
