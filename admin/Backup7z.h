#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class AreaRestauracao;
namespace db {
class LockFile;
}

// The 7-Zip backup archive (names ending in ".mbk"): a 7z archive holding
// the chosen content items and a header file named after the archive
// ("Bkp07-03.mbk" holds "Bkp07-03.ID") that says when it was made, by whom,
// with which dictionary version and what it contains. The archiver runs
// through platform/archive (absolute path, argument vectors, exit codes
// checked): any failed run fails the backup or the restore.
class TravaDeBackup;

namespace backup7z {

// True when the name selects this format: it ends in ".mbk" exactly.
bool EhArquivo7z(const QString& arquivo);

// The header's name for an archive: its name without extension + ".ID".
QString NomeCabecalho(const QString& arquivo);

struct Cabecalho {
    QString data;     // "dd/mm/yyyy"
    QString hora;     // "hh:nn:ss"
    QString operador;
    int versao = 0;   // dictionary version
    QStringList linhas; // content lines, in key order
    // A custom backup (BkpPers.ini): its companies hold only the listed
    // tables, and a restore puts back those tables, leaving the others.
    // True when any item is custom; `itensPersonalizados` says which (an
    // archive that names none of them has every company item custom).
    bool personalizado = false;
    QSet<int> itensPersonalizados;
    bool itemPersonalizado(int codigo) const { return itensPersonalizados.contains(codigo); }
    // The tables each custom item holds, as its backup copied them; an item
    // missing here was written by a version that did not say.
    QMap<int, QStringList> tabelasPersonalizadas;
    // False when the archive holds no header at all (nothing to offer).
    bool encontrado = false;
    QString titulo() const { return QStringLiteral("Backup em ") + data + u' ' + hora; }
};

// Writes the archive: every entry (a file mask such as "…\Tabelas\*.db" or
// a folder) in order and the header, in one run of the archiver.
// `linhas` maps each selected line's position in the content list to the
// line. The archive is built in its provisional folder (from a copy of an
// archive of the same name, which the runs update) and takes its name only
// when every run succeeded, by one rename over the previous archive: at any
// moment the archive's name holds either the previous archive whole or the
// new one. Entries that name nothing are passed over.
// The archive holds one header, under its current name: the header it held
// (whatever its name) is merged into the new one and any other goes.
// `progresso` (the status text, percent) is told while the run goes on:
// "Compactando: <archive>", or TextoAguardando while another run writes
// into the same archive. `personalizado` marks the header of a custom
// backup, `tabelas` the tables each custom company holds. `continua` is
// asked while the archiver works or the run waits: false stops it (no
// archive is written).
bool Escreve(const QString& arquivo, const QStringList& entradas, const QMap<int, QString>& linhas,
             const QString& operador, int versaoDicionario, QString* erro = nullptr,
             const std::function<void(const QString& texto, int percentual)>& progresso = {},
             bool personalizado = false, const std::function<bool()>& continua = {},
             const QMap<int, QStringList>& tabelas = {});

// The status text of a run waiting for another station's run on the same archive.
inline const QString TextoAguardando = QStringLiteral("Aguardando o backup de outra estação no mesmo arquivo…");

// The refusal of an archive that cannot be read, in words.
QString ArquivoInvalido(const QString& arquivo);
// `erro` as the operator reads it: an archiver's own failure reading
// `arquivo` becomes ArquivoInvalido (its lines went to the log); any other
// text stands.
QString EmPalavras(const QString& arquivo, const QString& erro);

// The tables the custom copy of company `codigo` in `arquivo` holds: the
// header's list, or, for an archive whose header does not say, the tables
// of the copy itself (extracted aside). Nothing when it cannot be read.
std::optional<QStringList> TabelasDaCopia(const QString& arquivo, const Cabecalho& cabecalho, int codigo);

// The provisional folder of an archive being written: ".<name>.parcial"
// beside it. The run holds its backup lock there while it lives.
QString PastaProvisoria(const QString& arquivo);

// The lock of one archive's writing, held by its run from before the
// archive's header is read until the new archive has taken its name, so
// two runs writing into one archive name take turns and each keeps the
// items the other wrote. It is a token of the system folder's lock file
// named after the archive (its letters in either case), dropped by the
// kernel when the run ends or dies.
class TravaDoArquivo {
public:
    TravaDoArquivo();
    ~TravaDoArquivo();
    TravaDoArquivo(const TravaDoArquivo&) = delete;
    TravaDoArquivo& operator=(const TravaDoArquivo&) = delete;
    // Takes it; false while another run holds it (or the folder's lock
    // file cannot be opened).
    bool toma(const QString& arquivo);
    // Takes it, waiting while another run holds it and `continua` (asked
    // between short waits) answers true. The step "aguardando arquivo" is
    // told once when the run has to wait, and so is `aguardando`. False
    // when it gave up.
    bool espera(const QString& arquivo, const std::function<bool()>& continua = {},
                const std::function<void()>& aguardando = {});
    void solta();

private:
    std::unique_ptr<db::LockFile> trava_;
    QString chave_;
};
// Removes from `pasta` what the writing of archives whose run is gone left
// beside them: provisional folders nobody holds, and the provisional files
// of older versions (a plain ".<name>.parcial" is a whole archive: it takes
// the archive's name when that is missing, and goes otherwise). A
// provisional folder whose run had finished writing (it holds the mark
// ColocaNoLugar leaves) is first put in place, as its run would have.
// Answers how many went.
int RemoveProvisoriosAbandonados(const QString& pasta);

// Puts every file of the provisional folder `provisoria` in place beside it,
// each by one rename over the file of the same name (never a deletion
// first), after marking the folder complete: a run killed half-way is
// finished by the next sweep, so an archive written in several files (the
// old format's archive, volumes and headers) is never left half old, half
// new for longer than that. The folder goes at the end. False when a rename
// failed (what is left stays marked, for the sweep).
bool ColocaNoLugar(const QString& provisoria);
// The provisional folder of `arquivo`, made and held by `trava` for this run
// (the caller holds the archive's lock, TravaDoArquivo): what dead runs left
// beside the archive is swept first, and what a dead run of this archive
// left in its folder is finished (TerminaProvisoria). Empty when the folder
// cannot be made or held.
QString TomaPastaProvisoria(const QString& arquivo, TravaDeBackup& trava);
// What a dead run left in the provisional folder `provisoria` (the caller
// holds the archive's lock and the folder's): put in place when it was
// marked complete, removed otherwise.
bool TerminaProvisoria(const QString& provisoria);

// Reads the archive's header (extracted into a private temporary folder).
// The header is the one named after the archive; an archive renamed after
// it was written holds it under its earlier name, and its one header is
// then read whatever its name. An archive an older version left with
// several headers, one named after it, is read as one: each item the
// archive holds comes from the newest header that lists it. Nothing when
// the archive cannot be read (`erro` says so in words), or when it holds
// several headers none of which is named after it (`erro` names them); a
// sound archive without any header gives an empty header (`encontrado`
// false).
std::optional<Cabecalho> LeCabecalho(const QString& arquivo, QString* erro = nullptr);

// The custom table list: [TABELAS] TABELA_1 .. TABELA_100 of `ini`, up to the
// first missing key. A name may carry its table file's extension ("TbHis.db"
// names TbHis). Names that are not plain table names are left out, and
// given in `recusados` (optional) as they stand in the list.
QStringList TabelasPersonalizadas(const QString& ini, QStringList* recusados = nullptr);

// Copies the chosen tables of company `codigo` (folder raiz + "Tabelas\NNN")
// into its staging folder raiz + "BkpPers\NNN" and answers that folder
// (a system path text); empty on failure, and when the company has none of
// the tables (a staging holding nothing is never backed up). The staging
// folder is emptied first, so nothing a killed run left there reaches the
// archive.
QString PreparaPersonalizado(const QString& raiz, int codigo, const QStringList& tabelas, QString* erro = nullptr);
// Removes the staging folders of companies `codigos` (a run's own), and the
// staging root raiz + "BkpPers" once it is empty.
void RemovePersonalizado(const QString& raiz, const QList<int>& codigos);
// Removes the staging folders of custom backups whose run is gone (nobody
// holds the company's backup lock, or the company's folder is gone), and
// the root once empty. Answers how many went.
int RemovePersonalizadosAbandonados(const QString& raiz);

// Extracts content item `codigo` (0 the standard files: the tables of
// "Tabelas" and the folder "Reports"; else the company folder NNN) into the
// restore's staging folder. The archive must hold what is asked.
// `continua` is asked while the archiver works: false stops it.
bool ExtraiConteudo(const QString& arquivo, int codigo, AreaRestauracao& area, QString* erro = nullptr,
                    const std::function<void(int percentual)>& progresso = {},
                    const std::function<bool()>& continua = {});

// Restores the tables of a company staged from a custom archive
// (`preparada`, a file system path) into the live company folder `viva`
// (system path text), in one write unit: each table of the archive replaces
// the live one, the tables the archive does not hold stay whole. Answers
// how many tables were restored; -1 (with `erro`) on failure, nothing
// changed then.
int RestauraTabelas(const QString& preparada, const QString& viva, QString* erro = nullptr);

} // namespace backup7z
