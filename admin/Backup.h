#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace db {
class Table;
}

// Backing up and restoring the data folder by content item: "000" the
// standard files (the system folder's tables and the report layouts), or a
// company's folder. Before it touches an item the service locks it: no other
// operator may be at work in it (the session-row probe), a marker
// "Trava.bkp" closes it to the other stations, and the data module that
// holds its tables is freed. The unlock deletes the markers and creates the
// data modules again, taking the session rows again (the login's
// and a switched-in operator's).
// The archive name's extension chooses the format: ".mbk" exactly is the
// 7-Zip archive, anything else the old archive.

// The system's texts of the content list.
inline const QString LinhaPadroes = QStringLiteral("000 - ARQUIVOS PADRÕES");

// The content list: "000 - ARQUIVOS PADRÕES", then "NNN - name" per row of
// `tbEmp` (open) in its order.
QStringList ListaConteudo(db::Table& tbEmp);
// A line's content code: its first three characters as a number; -1 unless
// they are three digits naming 000 or a company (001 to 999).
int CodigoDaLinha(const QString& linha);

// What the lock does to the rest of the program; the program fills it with
// the real data modules (ServicosBackupDoPrograma), tests with fakes.
struct ServicosBackup {
    std::function<void()> liberaPadroes;       // frees the system data module
    std::function<bool()> criaPadroes;         // creates it again; false when that failed
    std::function<void()> liberaEmpresa;       // frees the company data module
    std::function<bool()> criaEmpresa;         // positions TbEmp and creates it again
    std::function<void()> retomaSessoes;       // takes the session rows again
    std::function<bool()> janelasAbertas;      // any window holds tables
    std::function<void()> termina;             // ends the program after a failed re-creation
};
// The program's own services over TabPadroes and TabEmpresa.
ServicosBackup ServicosBackupDoPrograma();

// A path as the boxes show it: the file system's spelling, one separator,
// whatever separators the text it comes from was written with.
QString CaminhoNaMensagem(const QString& caminho);

// Full path of the marker of content item `codigo`.
QString MarcadorBackup(int codigo);

class TravaDeBackup;

// The content lock (per run). Each item locked holds, beside its marker,
// the operating-system lock of its run until it is unlocked; a marker whose
// lock nobody holds belongs to a run that is over.
class TravaConteudo {
public:
    explicit TravaConteudo(ServicosBackup servicos);
    // Unlocks what is still locked.
    ~TravaConteudo();

    // Locks item `codigo`; false (after its message) when it cannot be.
    bool Trava(int codigo);
    // Unlocks every item locked, in the order locked.
    void Destrava();
    const QList<int>& Travados() const { return travados_; }

    // The name of another operator at work in item `codigo` (for a company:
    // one whose current company it is; for the standard files: anyone);
    // empty when none. Rows this program holds are passed over. Throws
    // db::Error on a failure of the tables.
    static QString OperadorEmUso(int codigo);
    // The same with the operator's working company (for a company item:
    // the item itself, or a company whose central company it is).
    struct OperadorNoItem {
        QString nome;
        int empresa = 0;
    };
    static OperadorNoItem OperadorNoItemEmUso(int codigo);

private:
    ServicosBackup servicos_;
    QList<int> travados_;
    std::vector<std::pair<int, std::unique_ptr<TravaDeBackup>>> travasSO_;
};

// The start-up repair (before the login): for each content item whose run
// is not alive, a restore interrupted in its swap is rolled back (the
// previous data whole) and a marker its run left is cleared when that run
// is provably over. The standard files are not touched while other
// stations are logged in. What dead runs left besides (restore and custom
// stagings, provisional archives in the usual archive folders) goes. The
// operator is told what was done. With `itens`, only those content items
// are repaired (a company being selected), and nothing else is swept.
void ReparaBackupsInterrompidos(const QList<int>& itens = {});

// Writes the date and time of the last backup into the companies' rows.
// False (after its message) when a row could not be written.
bool CarimbaBackup(const QList<int>& empresas, const QDateTime& quando = QDateTime::currentDateTime());

// Makes the structure check run again on the restored folders: the
// TbVerEstru rows of the item's table files are removed.
void InvalidaVersoesEstrutura(const QList<int>& codigos);

struct PedidoBackup {
    QString arquivo;            // archive name (file system path or system text)
    QString titulo;             // old format's title (empty: "Backup " + date and time)
    QStringList linhas;         // the whole content list
    QList<int> selecionadas;    // positions of the selected lines
    bool personalizado = false; // custom table list (BkpPers.ini) for the companies
    QString listaPersonalizada; // path of BkpPers.ini
    // Progress of an old-format run; answering false cancels it.
    std::function<bool(const QString& texto, int percentual)> progresso;
};

struct PedidoRestauracao {
    QString arquivo;
    QStringList linhas;         // the archive's content lines
    QList<int> selecionadas;
    int versaoArquivo = 0;      // the archive's dictionary version
    std::function<bool(const QString& texto, int percentual)> progresso;
};

// The backup ("&Gerar") after the access check: checks, locks, writes the
// archive, stamps the companies backed up (only when it succeeded),
// unlocks, and shows "Backup concluído com sucesso!" or "Backup cancelado ou
// com falha!". True when the backup succeeded.
bool GeraBackup(const PedidoBackup& pedido, const ServicosBackup& servicos);

// The restore ("&Restaurar") after the access check: checks, asks about an
// older dictionary, locks, restores through a staging folder, unlocks, and
// shows "Restauração concluída com sucesso!" or "Restauração cancelada ou
// com falhas!". True when the restore succeeded.
bool RestauraBackup(const PedidoRestauracao& pedido, const ServicosBackup& servicos);

// The content lines and title of an archive for the restore page; false
// (after the message) when they cannot be read.
struct InformacaoArquivo {
    QString titulo;
    QStringList linhas;
    int versao = 0;
    bool personalizado = false; // a custom (partial) archive
};
bool LeInformacaoArquivo(const QString& arquivo, InformacaoArquivo& info);

// Default archive name: [Backup] Caminho of the program's INI (or the program
// folder) + NomeBackupDoDia.
QString CaminhoBackupPadrao(const QDate& hoje = QDate::currentDate());
// The archive's file name for a day: "Bkp" + day "00" + "-" + month "00" + ".mbk".
QString NomeBackupDoDia(const QDate& hoje);

// The archive name typed on the backup page. Typed, it takes only letters
// A-Z, digits, "-", ":" and the folder separators (a name chosen in the file
// dialog is taken as it is). A name that ends in a folder separator or ":"
// names a folder: the content list stays closed until a file is named.
bool CaractereDoNomeBackup(QChar c);
bool NomeBackupNomeiaPasta(const QString& texto);
// Enter on the name (trimmed): its folder must exist.
enum class NomeBackup {
    Valido,
    Vazio,        // "Arquivo inválido!"
    SemDiretorio, // "Diretório não encontrado!"
};
NomeBackup VerificaNomeBackup(const QString& nome);
// The text shown for a refused name; empty for Valido.
QString MensagemNomeBackup(NomeBackup r);

// The old format's title when the operator typed none:
// "Backup em dd/mm/yyyy hh:mm:ss".
QString TituloBackupPadrao(const QDateTime& quando);

// The texts of the last-backup label: the date, or "Nunca efetuado!" for a
// null date or the empty date of the old tables (30/12/1899).
QString TextoUltimoBackup(const QDate& ultimoBackup);
// Stores the folder of `arquivo` under [Backup] Caminho; false when it could not.
bool GravaCaminhoBackup(const QString& arquivo);
