#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace db {
class LockFile;
}

// Which operators have a live station. A station marks each operator it holds
// something for (a semaphore record, a record signature) with a shared
// operating-system lock in the system folder's lock file, kept until the
// process ends: the kernel drops it when the station dies, however it dies,
// whatever spelling of the data folder's path it used. A semaphore record or
// a signature whose operator no live station marks was left by a station
// that died, and the next station takes it over without asking.
//
// The operator codes written in the files stay as they were: the messages
// that name a live holder still name him.

// Marks `codigoOperador` as present for the rest of this process. Nothing
// happens without a data root (DiretorioRaiz) or for a code below 1; a
// system folder that cannot hold the mark leaves the operator unmarked.
void MarcaPresenca(int codigoOperador);

// True when some live station (this one included) marks `codigoOperador`.
// Also true when it cannot be known (no data root, no lock file): then every
// holder is taken as alive, as before stations marked themselves.
bool OperadorPresente(int codigoOperador);

// Record signatures name their station: the station that signs a row holds
// a shared lock on a token naming the row (table and rowid, in the lock file
// of the row's own folder) and the signing operator, until it gives the
// signature back or ends. A row whose `ass_opr` names an operator but whose
// token no live station holds was signed by a station that died, even while
// that operator works at another station: the signature holds nothing.
// `ass_opr` itself keeps the operator's code, as the other programs read it.
void MarcaAssinatura(const QString& pasta, const QString& tabela, qint64 rowid, int operador);
void DesmarcaAssinatura(const QString& pasta, const QString& tabela, qint64 rowid, int operador);
// A signature also names its signing: once a station's signing of a row has
// been written (inside the signing's write unit), CarimbaAssinatura stamps
// the row anew beside the table and this station keeps the stamp. Any later
// signing of that row, by any station or operator, stamps it again. So a
// row whose stamp is no longer the one this station keeps was signed since
// by someone else; and a row that took a deleted row's rowid is never the
// deleted row's: whoever signs it stamps it. DesmarcaAssinatura forgets the
// stamp with the token.
void CarimbaAssinatura(const QString& pasta, const QString& tabela, qint64 rowid, int operador);
// True when this station's latest signing of the row for `operador` is
// still the row's latest signing (read in the caller's write unit).
bool AssinaturaDestaEstacao(const QString& pasta, const QString& tabela, qint64 rowid, int operador);
// True when the row carries a signing stamp that is not this station's
// (someone signed it after this station did): a release of this station's
// stale card then leaves the row as it is. A row never stamped answers false.
bool AssinadaDepoisPorOutro(const QString& pasta, const QString& tabela, qint64 rowid, int operador);
// True when some live station (this one included) holds the row's token
// for `operador`. Also true when it cannot be known (no data root, no lock
// file), as before stations marked their signatures.
bool AssinaturaViva(const QString& pasta, const QString& tabela, qint64 rowid, int operador);

// The rowid of the row of `tabela` whose `campoChave` equals `chave`; 0 when
// none. Table and field must be plain names (throws db::Error otherwise).
qint64 LinhaDaChave(const QString& pasta, const QString& tabela, const QString& campoChave, const QVariant& chave);

// Another station's hold of a row's signature by `operador`, on a
// descriptor of its own for as long as the object lives (a test standing in
// for a live station of another operator).
class AssinaturaDeOutraEstacao {
public:
    AssinaturaDeOutraEstacao(const QString& pasta, const QString& tabela, qint64 rowid, int operador);
    // Signs the row whose `campoChave` equals `chave` (`ass_opr` := operador)
    // and holds its mark.
    AssinaturaDeOutraEstacao(const QString& pasta, const QString& tabela, const QString& campoChave,
                             const QVariant& chave, int operador);
    ~AssinaturaDeOutraEstacao();
    AssinaturaDeOutraEstacao(const AssinaturaDeOutraEstacao&) = delete;
    AssinaturaDeOutraEstacao& operator=(const AssinaturaDeOutraEstacao&) = delete;

private:
    std::unique_ptr<db::LockFile> m_arquivo;
};

// Another station's mark, held on a descriptor of its own for as long as the
// object lives (a test standing in for a live station of another operator).
class PresencaOperador {
public:
    explicit PresencaOperador(int codigoOperador);
    ~PresencaOperador();
    PresencaOperador(const PresencaOperador&) = delete;
    PresencaOperador& operator=(const PresencaOperador&) = delete;

private:
    std::unique_ptr<db::LockFile> m_arquivo;
};
