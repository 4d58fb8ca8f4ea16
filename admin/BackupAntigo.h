#pragma once

#include "platform/archive/Compactador.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// The old backup archive (every archive name whose extension is not ".mbk"):
// a title, the totals, then one record per file (its path, DOS date and time
// and its contents in "ECS" segments of LZRW1-KH blocks), over one or more
// volumes, with a companion header file ("<name>001.ID") that lists the
// content lines. All integers are 32-bit little-endian; texts Windows-1252.
//
// Archives are untrusted: every length read is bounded, names that would
// leave the data folder are refused, and a restore writes into a private
// staging folder first and swaps the files in only when the whole archive
// was read (see Restauracao.h).
namespace backupantigo {

// Texts of the failures, raised as ErroBackup.
inline const QString NaoGravou = QStringLiteral("Não foi possível gravar arquivo");
inline const QString NaoLeu = QStringLiteral("Não foi possível ler arquivo");
inline const QString TipoInvalido = QStringLiteral("Tipo de arquivo inválido");

class ErroBackup : public std::runtime_error {
public:
    explicit ErroBackup(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    const QString& texto() const { return texto_; }

private:
    QString texto_;
};

// Progress actions.
// Aguardando: another run is writing into the same archive name; this one waits.
enum class Acao { Inicio = 0, Compactando = 1, Descompactando = 2, Copiando = 3, Fim = 4, Aguardando = 5 };

// Bounds of the lengths read from an archive.
inline constexpr qint32 MaxTexto = 32774;      // title and file names
inline constexpr qint32 MaxBlocoLido = 32774;  // one stored block

class TBackupFile {
public:
    static QString Version() { return QStringLiteral("1.30"); }

    QString BackupTitle;
    // Volume size in bytes; 0: one volume of any size.
    qint64 MaxSize = 0;
    // Write the header file beside the archive.
    bool SaveFileID = true;
    // Bounds of what one restore may write.
    compactador::LimitesExtracao Limites;

    // (file, percent 0..100, continue, action): answering false in
    // `continuar` ends the run after the current block.
    std::function<void(const QString& arquivo, int percentual, bool& continuar, Acao acao)> OnProgress;
    // Asks for volume `disco` (2, 3, ...); without a handler the operator is asked.
    std::function<void(int disco, bool& continuar)> OnNeedDisk;
    // Asked before the restore's first file moves into place; false fails
    // the restore with nothing moved.
    std::function<bool(const QString& pasta)> AntesDaTroca;

    // May veto (or not) a file about to be restored.
    std::function<void(QString& arquivo, bool& restaurar)> OnRestoreFile;

    // Writes the archive from the files matching `mascaras` (system path
    // texts with a wildcard file part: "…\Tabelas\*.db"). The archive, its
    // later volumes and headers are written in the archive's provisional
    // folder and put in place only when complete, each by one rename over
    // the previous one (a run killed meanwhile is finished by the next
    // sweep), so an archive of the same name survives a failed or cancelled
    // run. Two runs writing into one archive name take turns. True when
    // complete; false when cancelled. Raises ErroBackup on failure.
    bool BackupFiles(const QStringList& mascaras, const QString& arquivo, int versaoDicionario,
                     const QStringList& linhasConteudo, const QString& operador);

    // Restores the files of `arquivo` selected by `selecao` (lines ending in
    // "las", "rts" or a company's three digits, as IsSelectedForRestore says)
    // into `destino` (the data folder). Nothing reaches `destino` unless the
    // whole archive was read and checked. Answers how many files were put in
    // place (0 when none, when cancelled, or when the archive is missing).
    // Raises ErroBackup on failure ("Tipo de arquivo inválido" for a
    // damaged archive).
    int RestoreFiles(const QString& arquivo, const QStringList& selecao, bool dicionarioPermitido,
                     const QString& destino);

    // The run in progress stops after its current block.
    void CancelProcess() { continua_ = false; }
    bool Ocupado() const { return ocupado_; }

    // The archive's title; empty when the file does not exist. Raises
    // ErroBackup when it cannot be read.
    static QString ReadBackupTitle(const QString& arquivo);
    // [CABECALHO] VersaoStr of the header; 0 (after the message) when the
    // header file is missing. With `motivo`, the message is given there
    // instead of shown (the caller tells it with the rest).
    static int ReadDictionaryVersion(const QString& arquivo, QString* motivo = nullptr);
    // [LISTA] values of the header in file order; false (after the message,
    // or with it in `motivo`) when the header file is missing.
    static bool ReadContentList(const QString& arquivo, QStringList& linhas, QString* motivo = nullptr);

    // The header file of volume `volume` of the archive: its folder, its
    // name without extension, the volume as three digits and ".ID".
    static QString ArquivoCabecalho(const QString& arquivo, int volume = 1);
    // Volume `volume` (2 and up) of the archive: its extension replaced by the three digits.
    static QString ArquivoVolume(const QString& arquivo, int volume);
    // Whether a stored name is restored for the selection.
    static bool IsSelectedForRestore(const QString& nomeGuardado, const QStringList& selecao,
                                     bool dicionarioPermitido);

private:
    void progresso(const QString& arquivo, int percentual, Acao acao);
    bool continua_ = false;
    bool ocupado_ = false;
};

} // namespace backupantigo
