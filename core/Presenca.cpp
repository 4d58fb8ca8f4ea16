#include "core/Presenca.h"

#include "core/Contexto.h"
#include "platform/db/RowLocks.h"
#include "platform/os/Paths.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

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
    static QHash<QString, Pasta*> mapa; // kept to the end of the process with their marks
    return mapa;
}

Pasta* abre(const QString& pasta) {
    if (pasta.isEmpty())
        return nullptr;
    if (Pasta* p = pastas().value(pasta))
        return p;
    auto nova = std::make_unique<Pasta>();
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

} // namespace

void MarcaPresenca(int codigoOperador) {
    if (codigoOperador < 1)
        return;
    Pasta* p = abre(pastaDoSistema());
    if (!p || p->marcados.contains(codigoOperador))
        return;
    try {
        if (p->marcas.lockToken(chave(codigoOperador), true))
            p->marcados.insert(codigoOperador);
    } catch (...) {
    }
}

bool OperadorPresente(int codigoOperador) {
    Pasta* p = abre(pastaDoSistema());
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
    if (pasta.isEmpty())
        return;
    m_arquivo->open(pasta);
    m_arquivo->lockToken(chave(codigoOperador), true);
}

PresencaOperador::~PresencaOperador() = default;
