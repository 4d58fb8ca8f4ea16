/*
 * Tracks which operators and which row signatures have a live station, using tokens locked in lock
 * files kept per canonical folder path. Each folder gets a Pasta with two descriptors: one holds
 * this process's marks, the other only looks, so this station's own marks are seen as held. Pasta
 * objects are cached for the life of the process, so their locks last until it ends. Signings also
 * get a row stamp kept in a process-wide map, which tells whether the latest signing of a row is
 * still this station's. The two classes at the end hold a token on a descriptor of their own.
 */
#include "core/Presenca.h"

#include "core/Contexto.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/RowLocks.h"
#include "platform/os/Paths.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// The newline keeps presence tokens apart from signature tokens, which begin with "Assinatura\n".
QString chave(int codigo) {
    return QStringLiteral("Operador presente\n") + QString::number(codigo);
}

// The system folder of the current data root, by its real path: every
// spelling of the same folder shares one descriptor here.
QString pastaDoSistema() {
    if (DiretorioRaiz.isEmpty())
        return {};
    // Resolved once per data root (a station asks at every hold).
    static QString raiz, real;
    // Resolved again when the root changes, or when the last attempt gave an empty path because
    // the folder could not be resolved.
    if (DiretorioRaiz != raiz || real.isEmpty()) {
        raiz = DiretorioRaiz;
        real = QFileInfo(paths::resolve(DiretorioRaiz + QStringLiteral("Tabelas\\"))).canonicalFilePath();
    }
    return real;
}

// The descriptors of this process, per system folder: one that holds the
// marks, one that only looks (a look through the holder's own descriptor
// would not see its own marks).
struct Pasta {
    db::LockFile marcas;
    db::LockFile consulta;
    QSet<int> marcados;
};

QHash<QString, Pasta*>& pastas() {
    // Entries are never removed or freed, so their descriptors stay open and their locks stay held
    // until the process ends.
    static QHash<QString, Pasta*> mapa; // kept to the end of the process with their marks
    return mapa;
}

Pasta* abre(const QString& pasta) {
    if (pasta.isEmpty())
        return nullptr;
    if (Pasta* p = pastas().value(pasta))
        return p;
    auto nova = std::make_unique<Pasta>();
    // When either open throws, the unique_ptr frees the new Pasta and nothing is cached, so the
    // next call tries that folder again.
    try {
        nova->marcas.open(pasta);
        nova->consulta.open(pasta);
    } catch (...) {
        return nullptr;
    }
    Pasta* p = nova.release();
    pastas().insert(pasta, p);
    return p;
}

// A data folder by its real path (cached per spelling): the lock file of
// the folder that holds the row.
QString pastaReal(const QString& pasta) {
    static QHash<QString, QString> reais;
    auto it = reais.constFind(pasta);
    if (it != reais.cend())
        return *it;
    const QString real = QFileInfo(paths::resolve(pasta)).canonicalFilePath();
    // Only successful resolutions are cached; a folder that could not be resolved is tried again
    // next time.
    if (!real.isEmpty())
        reais.insert(pasta, real);
    return real;
}

QString chaveAssinatura(const QString& tabela, qint64 rowid, int operador) {
    // The table name is lowercased, so "TbFor" and "tbfor" name the same token.
    return QStringLiteral("Assinatura\n") + tabela.toLower() + u'\n' + QString::number(rowid) + u'\n' +
           QString::number(operador);
}

// This station's stamps of the rows it signed, by folder, table, rowid and operator.
QHash<QString, qint64>& carimbos() {
    static QHash<QString, qint64> mapa;
    return mapa;
}

QString chaveCarimbo(const QString& pasta, const QString& tabela, qint64 rowid, int operador) {
    const QString real = pastaReal(pasta);
    // When the folder cannot be resolved, the spelling given is used, so stamps are still kept,
    // under that spelling.
    return (real.isEmpty() ? pasta : real) + u'\n' + chaveAssinatura(tabela, rowid, operador);
}

} // namespace

void CarimbaAssinatura(const QString& pasta, const QString& tabela, qint64 rowid, int operador) {
    // Operator codes and rowids below 1 are ignored, as in MarcaAssinatura and DesmarcaAssinatura.
    if (operador < 1 || rowid < 1)
        return;
    // The stamp returned by stampRow replaces any earlier one this station kept for the same
    // folder, table, row and operator.
    carimbos().insert(chaveCarimbo(pasta, tabela, rowid, operador),
                      db::Database::instance().stampRow(pasta, tabela, rowid));
}

bool AssinaturaDestaEstacao(const QString& pasta, const QString& tabela, qint64 rowid, int operador) {
    const auto it = carimbos().constFind(chaveCarimbo(pasta, tabela, rowid, operador));
    // True only when a stamp is kept and it equals the row's current stamp.
    return it != carimbos().cend() && *it == db::Database::instance().rowStamp(pasta, tabela, rowid);
}

bool AssinadaDepoisPorOutro(const QString& pasta, const QString& tabela, qint64 rowid, int operador) {
    const qint64 atual = db::Database::instance().rowStamp(pasta, tabela, rowid);
    // A stamp of 0 means the row was never stamped, so nobody signed it later.
    if (atual == 0)
        return false;
    const auto it = carimbos().constFind(chaveCarimbo(pasta, tabela, rowid, operador));
    // A stamped row counts as signed by someone else when this station keeps no stamp for it, or
    // keeps a different one.
    return it == carimbos().cend() || *it != atual;
}

void MarcaAssinatura(const QString& pasta, const QString& tabela, qint64 rowid, int operador) {
    if (operador < 1 || rowid < 1)
        return;
    if (Pasta* p = abre(pastaReal(pasta))) {
        try {
            // Failures are swallowed, so the signature goes unmarked and AssinaturaViva will not
            // see this station as its holder.
            p->marcas.lockToken(chaveAssinatura(tabela, rowid, operador), true);
        } catch (...) {
        }
    }
}

void DesmarcaAssinatura(const QString& pasta, const QString& tabela, qint64 rowid, int operador) {
    if (operador < 1 || rowid < 1)
        return;
    // The stamp is forgotten before the folder is opened, so it is dropped even when the lock file
    // cannot be reached.
    carimbos().remove(chaveCarimbo(pasta, tabela, rowid, operador));
    if (Pasta* p = abre(pastaReal(pasta))) {
        try {
            p->marcas.unlockToken(chaveAssinatura(tabela, rowid, operador));
        } catch (...) {
        }
    }
}

bool AssinaturaViva(const QString& pasta, const QString& tabela, qint64 rowid, int operador) {
    // When the answer cannot be known, the signature counts as live.
    if (DiretorioRaiz.isEmpty())
        return true;
    Pasta* p = abre(pastaReal(pasta));
    if (!p)
        return true;
    try {
        // The look goes through the separate descriptor, so a token this process holds on `marcas`
        // also answers true.
        return p->consulta.tokenHeldElsewhere(chaveAssinatura(tabela, rowid, operador));
    } catch (...) {
        return true;
    }
}

AssinaturaDeOutraEstacao::AssinaturaDeOutraEstacao(const QString& pasta, const QString& tabela, qint64 rowid,
                                                   int operador)
    : m_arquivo(std::make_unique<db::LockFile>()) {
    // Errors from open and lockToken are not caught, so they leave the constructor and no object
    // is made.
    m_arquivo->open(pastaReal(pasta));
    m_arquivo->lockToken(chaveAssinatura(tabela, rowid, operador), true);
}

qint64 LinhaDaChave(const QString& pasta, const QString& tabela, const QString& campoChave, const QVariant& chave) {
    // Table and field names are joined into the SQL text, so they must be plain identifiers; the
    // key value is bound as a parameter.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!nome.match(tabela).hasMatch() || !nome.match(campoChave).hasMatch())
        throw db::Error(QStringLiteral("Nome inválido: %1.%2").arg(tabela, campoChave));
    db::Query q;
    q.setDatabaseName(pasta);
    q.setSql(QStringLiteral("SELECT rowid FROM ") + tabela + QStringLiteral(" WHERE ") + campoChave +
             QStringLiteral(" = :K"));
    q.setParam(QStringLiteral("K"), chave);
    q.open();
    // When several rows match, the first row returned gives the rowid.
    return q.recordCount() > 0 ? q.field(0).asInteger() : 0;
}

AssinaturaDeOutraEstacao::AssinaturaDeOutraEstacao(const QString& pasta, const QString& tabela,
                                                   const QString& campoChave, const QVariant& chave, int operador)
    : m_arquivo(std::make_unique<db::LockFile>()) {
    const qint64 rowid = LinhaDaChave(pasta, tabela, campoChave, chave);
    // The row is looked up before anything is locked or written, so a missing row throws with
    // nothing held.
    if (rowid == 0)
        throw db::Error(QStringLiteral("Registro não encontrado em %1").arg(tabela));
    m_arquivo->open(pastaReal(pasta));
    m_arquivo->lockToken(chaveAssinatura(tabela, rowid, operador), true);
    db::Query assina;
    assina.setDatabaseName(pasta);
    // Writes the operator's code to `ass_opr` of that row only, matched by rowid.
    assina.setSql(QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET ass_opr = :OPR WHERE rowid = :R"));
    assina.setParam(QStringLiteral("OPR"), qint64(operador));
    assina.setParam(QStringLiteral("R"), rowid);
    assina.exec();
    // Its signing, as any station's: the row's earlier signers lose it.
    db::Database::instance().stampRow(pasta, tabela, rowid);
}

AssinaturaDeOutraEstacao::~AssinaturaDeOutraEstacao() = default;

void MarcaPresenca(int codigoOperador) {
    if (codigoOperador < 1)
        return;
    Pasta* p = abre(pastaDoSistema());
    // `marcados` keeps the same operator from being locked twice on this descriptor.
    if (!p || p->marcados.contains(codigoOperador))
        return;
    try {
        // The code is recorded only when lockToken reports success, so a failed mark is tried
        // again on the next call.
        if (p->marcas.lockToken(chave(codigoOperador), true))
            p->marcados.insert(codigoOperador);
    } catch (...) {
    }
}

bool OperadorPresente(int codigoOperador) {
    Pasta* p = abre(pastaDoSistema());
    // When the folder cannot be opened, the operator is taken as present.
    if (!p)
        return true;
    try {
        return p->consulta.tokenHeldElsewhere(chave(codigoOperador));
    } catch (...) {
        return true;
    }
}

PresencaOperador::PresencaOperador(int codigoOperador) : m_arquivo(std::make_unique<db::LockFile>()) {
    const QString pasta = pastaDoSistema();
    // Without a data root nothing is locked; the object then holds a LockFile that was never
    // opened.
    if (pasta.isEmpty())
        return;
    m_arquivo->open(pasta);
    m_arquivo->lockToken(chave(codigoOperador), true);
}

PresencaOperador::~PresencaOperador() = default;
