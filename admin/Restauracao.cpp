/*
 * Stages a restore in a hidden folder under the system root, checks it, and swaps its files into
 * place under a journal, so an interrupted swap can be undone. AreaRestauracao creates and locks
 * its staging folder on construction and deletes it on destruction. Between those, verifica
 * rejects links, special files and damaged Dados.db, mantemTabelas keeps chosen live tables, and
 * aplica moves live files to a reserve and staged files into place. The free functions take each
 * staging folder's lock to tell dead runs from live ones. They report the items a dead run
 * touched, undo its journal, and delete leftovers.
 */
#include "admin/Restauracao.h"

#include "core/Sessao.h"
#include "platform/archive/Compactador.h"
#include "platform/db/Database.h"
#include "platform/os/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Working name of a staging folder; the sweeps and arquivoDeControle match folders by this prefix.
const QString Prefixo = QStringLiteral(".Restauracao-");
// A staging folder is made under this prefix, locked, and only then renamed
// to its working name: a folder of that name is always held by its run
// while the run lives.
const QString PrefixoNovo = QStringLiteral(".RestauracaoNova-");
// A folder still under its first name with nobody holding it is a run's
// that died within its first moments; younger ones may be about to be locked.
constexpr qint64 IdadeAbandonoNovo = 60; // seconds
// Subfolder of the staging folder that holds the live files a swap replaced, under their relative
// names.
const QString Reserva = QStringLiteral(".reserva");
// Journal of planned moves, written before the first move and removed only once the swap ends or
// is undone.
const QString Diario = QStringLiteral(".diario");
// Item codes recorded by registraRestaurado, one per line.
const QString Restaurados = QStringLiteral(".restaurados");

// Reads one code per line. Lines that are not a number from 0 to 999 are dropped, and so are
// repeats. A missing file gives an empty list.
QList<int> leRestaurados(const QString& pasta) {
    QList<int> itens;
    QFile f(pasta + u'/' + Restaurados);
    if (!f.open(QIODevice::ReadOnly))
        return itens;
    for (const QByteArray& linha : f.readAll().split('\n')) {
        bool ok = false;
        const int codigo = linha.trimmed().toInt(&ok);
        if (ok && codigo >= 0 && codigo <= 999 && !itens.contains(codigo))
            itens << codigo;
    }
    return itens;
}

// Called by passo at each named point of a swap. While it is unset, passo does nothing.
std::function<void(const QString&)> ganchoTroca;
void passo(const QString& nome) {
    if (ganchoTroca)
        ganchoTroca(nome);
}

// lstat does not follow links, so a link reads as neither a regular file nor a folder and counts
// as special. A failed lstat counts as special too. `pasta` is set only when lstat succeeds.
bool ehLigacaoOuEspecial(const QString& caminho, bool& pasta) {
    struct stat st {};
    if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0)
        return true;
    pasta = S_ISDIR(st.st_mode);
    return !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

// Uses lstat, so a dangling link still counts as existing.
bool existe(const QString& caminho) {
    struct stat st {};
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0;
}

// Creates the target's parent folders first, because a staged file may belong in a folder the live
// tree lacks. std::rename moves without copying and fails across file systems.
bool renomeia(const QString& de, const QString& para) {
    QDir().mkpath(QFileInfo(para).path());
    return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) == 0;
}

// Live name of a relative staged name: every existing component matched
// without regard to case, new ones spelt as staged.
QString destinoDe(const QString& raiz, const QString& relativo) {
    return paths::resolve(relativo, raiz);
}

// One line of the journal: "S <name>" a live file was replaced, "N <name>" a new file.
struct Passo {
    bool substituiu = false;
    QString relativo;
};

// QSaveFile writes to a temporary file and renames it on commit, so the journal on disk is either
// absent or complete. Each line is "S " or "N " followed by the UTF-8 relative name.
bool gravaDiario(const QString& arquivo, const QList<Passo>& passos) {
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const Passo& p : passos)
        f.write((p.substituiu ? "S " : "N ") + p.relativo.toUtf8() + '\n');
    return f.commit();
}

// chopped(1) drops each line's newline. Lines that lack an "S " or "N " prefix, or have no name
// after it, are skipped.
QList<Passo> leDiario(const QString& arquivo) {
    QList<Passo> passos;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return passos;
    while (!f.atEnd()) {
        const QByteArray linha = f.readLine().chopped(1);
        if (linha.size() > 2 && (linha.startsWith("S ") || linha.startsWith("N ")))
            passos.append({linha[0] == 'S', QString::fromUtf8(linha.mid(2))});
    }
    return passos;
}

// Undoes the moves of `passos` (those already made, whichever they were):
// a new file that reached its place goes back to the staging, a replaced
// file comes back from the reserve, and so does a moved journal.
bool desfaz(const QString& raiz, const QString& pasta, const QList<Passo>& passos) {
    bool tudo = true;
    // Walks backwards so later moves are undone before earlier ones. Every rename is attempted
    // even after one fails; `tudo` ends false if any failed.
    for (auto it = passos.rbegin(); it != passos.rend(); ++it) {
        const QString destino = destinoDe(raiz, it->relativo);
        const QString novo = pasta + u'/' + it->relativo;
        const QString guardado = pasta + u'/' + Reserva + u'/' + it->relativo;
        // Moving a file back only when the staging copy is gone keeps desfaz from moving a file
        // twice when it runs again over steps it already partly undid.
        if (!existe(novo) && existe(destino))
            tudo = renomeia(destino, novo) && tudo;
        if (it->substituiu && existe(guardado))
            tudo = renomeia(guardado, destino) && tudo;
        const QString journal = guardado + QStringLiteral("-journal");
        if (existe(journal))
            tudo = renomeia(journal, destino + QStringLiteral("-journal")) && tudo;
    }
    return tudo;
}

} // namespace

// Compares base names in lower case. Lock files, the files named semaforo.trv and trava.bkp,
// database side files (-journal, -wal, -shm) and staging folders are never moved into place.
// Example: "Tabelas/001/Dados.db-wal" is skipped by aplica.
bool AreaRestauracao::arquivoDeControle(const QString& nome) {
    const QString base = QFileInfo(nome).fileName().toLower();
    return base == u"semaforo.trv" || base == u"trava.bkp" || base.endsWith(u".lck") ||
           base.endsWith(u"-journal") || base.endsWith(u"-wal") || base.endsWith(u"-shm") ||
           base.startsWith(Prefixo.toLower());
}

// Makes up to 20 tries with a random base-36 suffix. A taken name (EEXIST) tries again; any other
// mkdir failure stops. On failure pasta_ stays empty, and every member then returns false or an
// empty list.
AreaRestauracao::AreaRestauracao(const QString& raiz) : raiz_(paths::resolve(raiz)) {
    paths::mkpath(raiz_);
    for (int tentativa = 0; tentativa < 20 && pasta_.isEmpty(); ++tentativa) {
        const QString sufixo = QString::number(QRandomGenerator::global()->generate64(), 36);
        const QString novo = raiz_ + u'/' + PrefixoNovo + sufixo;
        const QString nome = raiz_ + u'/' + Prefixo + sufixo;
        if (::mkdir(QFile::encodeName(novo).constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        ::chmod(QFile::encodeName(novo).constData(), 0700); // whatever the umask
        // Locked before it takes the name the sweeps look for, so no sweep
        // ever finds it unheld while its run lives (the lock stays with the
        // lock file through the rename).
        auto trava = std::make_unique<TravaDeBackup>();
        // std::rename would replace an existing empty folder of the working name, so a taken name
        // is checked first and the attempt's folder is discarded.
        if (!trava->toma(novo) || existe(nome) ||
            std::rename(QFile::encodeName(novo).constData(), QFile::encodeName(nome).constData()) != 0) {
            trava.reset();
            compactador::removePasta(novo);
            continue;
        }
        pasta_ = nome;
        trava_ = std::move(trava);
    }
}

// The lock is released before the folder is deleted. When aplica could not undo its moves it
// clears pasta_, so the folder and its journal outlive this object.
AreaRestauracao::~AreaRestauracao() {
    if (pasta_.isEmpty())
        return;
    trava_.reset();
    compactador::removePasta(pasta_);
}

// Relative paths, sorted, of every file including hidden ones. The top-level Dados.lck, the
// journal, the restored list and everything under the reserve are left out.
QStringList AreaRestauracao::arquivos() const {
    QStringList lista;
    if (pasta_.isEmpty())
        return lista;
    QDirIterator it(pasta_, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(pasta_);
    while (it.hasNext()) {
        const QString rel = base.relativeFilePath(it.next());
        if (rel == u"Dados.lck" || rel == Diario || rel == Restaurados || rel.startsWith(Reserva + u'/'))
            continue;
        lista << rel;
    }
    lista.sort();
    return lista;
}

bool AreaRestauracao::verifica(QString* erro) const {
    if (pasta_.isEmpty())
        return false;
    QDirIterator it(pasta_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        bool pasta = false;
        if (ehLigacaoOuEspecial(caminho, pasta)) {
            if (erro)
                *erro = QStringLiteral("Arquivo inválido no backup: ") + QDir(pasta_).relativeFilePath(caminho);
            return false;
        }
    }
    for (const QString& rel : arquivos()) {
        if (QFileInfo(rel).fileName().compare(u"Dados.db", Qt::CaseInsensitive) != 0)
            continue;
        const QString folder = QFileInfo(pasta_ + u'/' + rel).path();
        QString resultado;
        try {
            resultado = db::Database::instance().integrityCheck(folder);
            db::Database::instance().closeFolder(folder);
        } catch (const std::exception& e) {
            resultado = QString::fromUtf8(e.what());
        }
        if (resultado != u"ok") {
            if (erro)
                *erro = QStringLiteral("Tabelas danificadas no backup: ") + rel + u'\n' + resultado;
            return false;
        }
    }
    return true;
}

// Does nothing and returns true when there is no staging, or when the staged folder has no
// Dados.db. Each listed table that exists live is copied over the staged one, so the restore keeps
// that table's live data. A table missing from the live folder stays as staged. The staged folder
// is closed on both paths.
bool AreaRestauracao::mantemTabelas(const QString& pastaRelativa, const QStringList& tabelas, QString* erro) {
    const QString preparada = paths::resolve(pastaRelativa, pasta_);
    if (pasta_.isEmpty() || !QFileInfo(paths::resolve(QStringLiteral("Dados.db"), preparada)).isFile())
        return true;
    const QString viva = paths::resolve(pastaRelativa, raiz_);
    db::Database& banco = db::Database::instance();
    try {
        for (const QString& tabela : tabelas)
            if (QFileInfo(paths::resolve(QStringLiteral("Dados.db"), viva)).isFile() && banco.exists(viva, tabela))
                banco.copy(viva, tabela, preparada, tabela);
        banco.closeFolder(preparada);
    } catch (const std::exception& e) {
        try {
            banco.closeFolder(preparada);
        } catch (...) {
        }
        if (erro)
            *erro = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Works in two phases. The first builds the steps and moves nothing; it refuses if a destination
// is a link, a special file or a folder, or if a live Dados.db folder cannot be closed. The second
// runs after antesDaTroca_ and a committed journal: each step moves a stray -journal and the live
// file to the reserve, then the staged file into place. Progress is the share of steps done: step
// 3 of 4 reports 75.
bool AreaRestauracao::aplica(QString* erro, QStringList* aplicados,
                             const std::function<void(const QString&, int)>& progresso) {
    if (pasta_.isEmpty())
        return false;
    QList<Passo> passos;
    for (const QString& rel : arquivos()) {
        if (arquivoDeControle(rel))
            continue;
        const QString destino = destinoDe(raiz_, rel);
        bool pasta = false;
        const bool havia = existe(destino);
        if (havia && (ehLigacaoOuEspecial(destino, pasta) || pasta)) {
            if (erro)
                *erro = QStringLiteral("Não foi possível substituir: ") + destino;
            return false;
        }
        passos.append({havia, rel});
        // The storage session lets go of a database about to be replaced;
        // it refuses while a cursor is open on it, and then nothing moves.
        if (havia && QFileInfo(rel).fileName().compare(u"Dados.db", Qt::CaseInsensitive) == 0) {
            try {
                db::Database::instance().closeFolder(QFileInfo(destino).path());
            } catch (const std::exception& e) {
                if (erro)
                    *erro = QStringLiteral("Tabelas em uso: ") + QFileInfo(destino).path() + u'\n' +
                            QString::fromUtf8(e.what());
                return false;
            }
        }
    }
    // Runs once, after all checks and before the journal. An error text the hook set itself is
    // kept.
    if (antesDaTroca_ && !antesDaTroca_(pasta_)) {
        if (erro && erro->isEmpty())
            *erro = QStringLiteral("Não foi possível gravar arquivo de controle de backup.");
        return false;
    }
    const QString diario = pasta_ + u'/' + Diario;
    if (!gravaDiario(diario, passos)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar arquivo");
        return false;
    }
    passo(QStringLiteral("diario"));
    QList<Passo> feitos;
    bool ok = true;
    int n = 0;
    for (const Passo& p : passos) {
        ++n;
        const QString destino = destinoDe(raiz_, p.relativo);
        const QString guardado = pasta_ + u'/' + Reserva + u'/' + p.relativo;
        // Recorded before any move, so desfaz also covers a step that failed halfway.
        feitos.append(p);
        // A journal left by a crashed writer would be played over the new file.
        const QString journal = destino + QStringLiteral("-journal");
        if (existe(journal) && !renomeia(journal, guardado + QStringLiteral("-journal"))) {
            ok = false;
            break;
        }
        if (p.substituiu && !renomeia(destino, guardado)) {
            ok = false;
            break;
        }
        passo(QStringLiteral("reserva %1").arg(n));
        if (!renomeia(pasta_ + u'/' + p.relativo, destino)) {
            ok = false;
            break;
        }
        passo(QStringLiteral("colocado %1").arg(n));
        if (progresso)
            progresso(p.relativo, int(feitos.size() * 100 / passos.size()));
    }
    // When the undo succeeds, the journal is removed and the destructor deletes the staging
    // folder. When it fails, the lock is dropped and pasta_ cleared, leaving the folder as a dead
    // run for RecuperaRestauracoes.
    if (!ok) {
        const bool desfeito = desfaz(raiz_, pasta_, feitos);
        if (erro)
            *erro = desfeito ? QStringLiteral("Não foi possível colocar os arquivos restaurados no lugar.")
                             : QStringLiteral("Não foi possível desfazer a restauração. Arquivos anteriores em: ") +
                                   pasta_ + u'/' + Reserva;
        if (desfeito) {
            QFile::remove(diario);
        } else {
            // Kept with its journal: the next run's recovery puts the data back.
            trava_.reset();
            pasta_.clear();
        }
        return false;
    }
    passo(QStringLiteral("concluido"));
    // The journal goes only after every step is in place; a crash before this line leaves it for
    // RecuperaRestauracoes.
    QFile::remove(diario);
    if (aplicados) {
        aplicados->clear();
        for (const Passo& p : passos)
            *aplicados << p.relativo;
    }
    return true;
}

// Adds the code once and rewrites the whole list through QSaveFile.
bool AreaRestauracao::registraRestaurado(int codigo) {
    if (pasta_.isEmpty())
        return false;
    QList<int> itens = leRestaurados(pasta_);
    if (!itens.contains(codigo))
        itens << codigo;
    QSaveFile f(pasta_ + u'/' + Restaurados);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (int item : itens)
        f.write(QByteArray::number(item) + '\n');
    return f.commit();
}

// Example: "tabelas\\012\\Dados.db" gives 12. "Tabelas/000/x", "Tabelas/12/x" and "Tabelas/012"
// each give 0: the middle part must be exactly three digits above zero, and at least three parts
// are needed.
int ItemDoArquivo(const QString& relativo) {
    const QStringList partes = QString(relativo).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (partes.size() >= 3 && partes[0].compare(u"Tabelas", Qt::CaseInsensitive) == 0 &&
        partes[1].size() == 3 && partes[1].toInt() > 0 &&
        std::all_of(partes[1].begin(), partes[1].end(), [](QChar c) { return c.isDigit(); }))
        return partes[1].toInt();
    return 0;
}

namespace {
// The content items `doItem` names for each staging folder whose run is gone, sorted.
QList<int> itensDasAreasMortas(const QString& raizSistema,
                               const std::function<QList<int>(const QString& pasta)>& doItem) {
    const QString raiz = paths::resolve(raizSistema);
    QList<int> itens;
    const QStringList pastas =
        QDir(raiz).entryList({Prefixo + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& nome : pastas) {
        const QString pasta = raiz + u'/' + nome;
        // Taking the lock only proves the run is gone. The lock is released when `trava` leaves
        // scope at the end of each turn.
        TravaDeBackup trava;
        if (!trava.toma(pasta))
            continue; // its run is still at work
        for (int item : doItem(pasta))
            if (!itens.contains(item))
                itens << item;
    }
    std::sort(itens.begin(), itens.end());
    return itens;
}
} // namespace

// Items of the files listed in each dead run's journal; a file outside Tabelas/NNN adds 0.
QList<int> ItensInterrompidos(const QString& raizSistema) {
    return itensDasAreasMortas(raizSistema, [](const QString& pasta) {
        QList<int> itens;
        for (const Passo& p : leDiario(pasta + u'/' + Diario))
            itens << ItemDoArquivo(p.relativo);
        return itens;
    });
}

// Items that dead runs recorded through registraRestaurado.
QList<int> ItensRestauradosInterrompidos(const QString& raizSistema) {
    return itensDasAreasMortas(raizSistema, leRestaurados);
}

// Skips links, "new" folders younger than IdadeAbandonoNovo, folders whose lock is held, and
// folders with a journal. Counts only the folders actually removed.
int RemoveAreasAbandonadas(const QString& raizSistema) {
    const QString raiz = paths::resolve(raizSistema);
    int removidas = 0;
    const QDateTime limiteNovas = QDateTime::currentDateTime().addSecs(-IdadeAbandonoNovo);
    const QFileInfoList pastas = QDir(raiz).entryInfoList({Prefixo + u'*', PrefixoNovo + u'*'},
                                                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : pastas) {
        const QString pasta = info.absoluteFilePath();
        bool ehPasta = false;
        if (ehLigacaoOuEspecial(pasta, ehPasta) || !ehPasta)
            continue;
        const bool nova = info.fileName().startsWith(PrefixoNovo);
        if (nova && info.lastModified() > limiteNovas)
            continue; // may be about to be locked
        TravaDeBackup trava;
        if (!trava.toma(pasta))
            continue; // its run is still at work
        if (existe(pasta + u'/' + Diario))
            continue; // a swap to undo: the repair of its items does it
        // The lock is released before the folder holding its lock file is removed.
        trava.solta();
        if (compactador::removePasta(pasta))
            ++removidas;
    }
    return removidas;
}

void InstalaGanchoTroca(std::function<void(const QString&)> gancho) {
    ganchoTroca = std::move(gancho);
}

void AvisaPasso(const QString& nome) {
    passo(nome);
}

// With an empty `itens`, every step of each dead run's journal is undone; otherwise only the steps
// of the listed items, and the rest are rewritten into the journal. A failed undo keeps the
// folder. The count covers every dead folder found, removed or not.
int RecuperaRestauracoes(const QString& raizSistema, const QList<int>& itens) {
    const QString raiz = paths::resolve(raizSistema);
    int achados = 0;
    const QStringList pastas =
        QDir(raiz).entryList({Prefixo + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& nome : pastas) {
        const QString pasta = raiz + u'/' + nome;
        bool ehPasta = false;
        if (ehLigacaoOuEspecial(pasta, ehPasta) || !ehPasta)
            continue;
        TravaDeBackup trava;
        if (!trava.toma(pasta))
            continue; // its run is still at work
        ++achados;
        const QString diario = pasta + u'/' + Diario;
        if (QFileInfo::exists(diario)) {
            QList<Passo> desfazer, manter;
            for (const Passo& p : leDiario(diario))
                (itens.isEmpty() || itens.contains(ItemDoArquivo(p.relativo)) ? desfazer : manter) << p;
            if (!desfaz(raiz, pasta, desfazer))
                continue; // keep it: the previous data is still in its reserve
            if (!manter.isEmpty()) {
                // Other items' files wait, with their reserve, for their own repair.
                gravaDiario(diario, manter);
                continue;
            }
        }
        trava.solta();
        compactador::removePasta(pasta);
    }
    return achados;
}
