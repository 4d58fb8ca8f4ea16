#include "core/Cadastro.h"

#include "core/Assinaturas.h"
#include "core/Contexto.h"
#include "core/Presenca.h"
#include "core/Semaforo.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"

#include <QRegularExpression>

namespace {

const QString CampoAssinatura = QStringLiteral("ass_opr");

// Table and field names go into the statement's text, so only names the open
// table itself has, spelled as plain identifiers, are accepted.
QString nomeSeguro(const QString& nome) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(nome).hasMatch())
        throw db::Error(QStringLiteral("Nome inválido: %1").arg(nome));
    return nome;
}

QString tabelaSql(const db::Table& tabela) {
    if (!tabela.isOpen())
        throw db::Error(QStringLiteral("A tabela %1 não está aberta").arg(tabela.tableName()));
    return nomeSeguro(tabela.displayName());
}

QString campoSql(const db::Table& tabela, const QString& campo) {
    const int indice = tabela.fieldIndex(campo);
    if (indice < 0)
        throw db::Error(QStringLiteral("Campo %1 não existe em %2").arg(campo, tabela.displayName()));
    return nomeSeguro(tabela.fieldInfos()[indice].name);
}

// The key as the column stores it (a typed "0012" of an integer key is 12).
QVariant chaveGuardada(const db::Table& tabela, const QString& campo, const QVariant& codigo) {
    return db::toStorage(tabela.fieldInfos()[tabela.fieldIndex(campo)], codigo);
}

// Gives the semaphore back on every way out of the insertion.
} // namespace

bool PosicionaCodigo(db::Table& tabela, const QString& campoChave, const QVariant& codigo) {
    if (tabela.isOpen() && !tabela.isEmpty()) {
        const QVariant atual = tabela.field(campoChave).value();
        if (atual.isValid() && codigo.isValid() && atual.toString() == codigo.toString())
            return true;
    }
    return tabela.locate(campoChave, {codigo});
}

QString RecusaDoCartao(db::Table& t, const QString& campoChave, const QVariant& codigo, qint64 linha,
                       bool exclusao) {
    return RecusaDoCartao(t.databaseName(), tabelaSql(t), campoSql(t, campoChave),
                          chaveGuardada(t, campoChave, codigo), linha, CodigoOperador, exclusao);
}

ResultadoAlteracao GravaAlteracao(db::Table& t, const QString& campoChave, const QVariant& codigo,
                                  const PreencheRegistro& preenche, qint64 linha) {
    t.refresh();
    if (!PosicionaCodigo(t, campoChave, codigo))
        return ResultadoAlteracao::Sumiu;
    const int r = VerificaAssinatura(t, AssinaturaAlteracao);
    if (r == AssinaturaRecarrega)
        return ResultadoAlteracao::Recarregar;
    if (r == AssinaturaDesiste)
        return ResultadoAlteracao::Desistiu;
    if (t.edit() != db::EditResult::Granted)
        return ResultadoAlteracao::EdicaoRecusada;
    try {
        // Opened once the edit (and its semaphore) is granted: a check the
        // filling makes (a code still free) holds until the commit.
        db::WriteUnit unidade(t.databaseName());
        // Signed by another live station since the check above: its card wins.
        QString recusa = RecusaDeGravacao(t);
        // Not the row the card signed, or no longer signed by it: taken from it.
        if (recusa.isEmpty() && linha > 0)
            recusa = RecusaDoCartao(t, campoChave, codigo, linha);
        if (!recusa.isEmpty()) {
            t.cancel();
            msg::error(recusa);
            return ResultadoAlteracao::Desistiu;
        }
        preenche(t);
        t.field(QStringLiteral("ass_opr")).setInteger(0); // the save gives the signature back
        if (!t.post()) {
            t.cancel();
            return ResultadoAlteracao::NaoGravado;
        }
        unidade.commit();
    } catch (...) {
        if (t.state() != db::State::Browse)
            t.cancel();
        throw;
    }
    t.flush();
    return ResultadoAlteracao::Alterado;
}

bool CodigoCadastrado(db::Table& tabela, const QString& campoChave, const QVariant& codigo) {
    db::Query q;
    q.setDatabaseName(tabela.databaseName());
    q.setSql(QStringLiteral("SELECT COUNT(*) N FROM ") + tabelaSql(tabela) + QStringLiteral(" WHERE ") +
             campoSql(tabela, campoChave) + QStringLiteral(" = :K"));
    q.setParam(QStringLiteral("K"), chaveGuardada(tabela, campoChave, codigo));
    q.open();
    return q.field(0).asInteger() > 0;
}

InclusaoCadastro IncluiRegistro(db::Table& tabela, const QString& campoChave, const QVariant& codigo,
                                const QString& nomeTrava, const PreencheRegistro& preenche) {
    InclusaoCadastro r;
    TravasTabelas trava{nomeTrava.isEmpty() ? QStringList() : QStringList{nomeTrava}};
    try {
        const QString nome = tabelaSql(tabela);
        const QString campo = campoSql(tabela, campoChave);
        if (!nomeTrava.isEmpty()) {
            if (!trava.toma()) {
                r.resultado = ResultadoInclusao::TravaRecusada;
                return r;
            }
        }
        db::WriteUnit unidade(tabela.databaseName());
        if (codigo.isNull() || !codigo.isValid()) {
            r.codigo = unidade.nextNumber(nome, campo);
        } else {
            r.codigo = chaveGuardada(tabela, campoChave, codigo);
            if (CodigoCadastrado(tabela, campoChave, r.codigo)) {
                r.resultado = ResultadoInclusao::JaCadastrado;
                return r;
            }
        }
        if (!tabela.append()) {
            r.erro = QStringLiteral("Inclusão recusada");
            return r;
        }
        try {
            tabela.field(campoChave).setValue(r.codigo);
            if (preenche)
                preenche(tabela);
            if (!tabela.post()) {
                tabela.cancel();
                r.erro = QStringLiteral("Inclusão recusada");
                return r;
            }
        } catch (...) {
            if (tabela.state() != db::State::Browse)
                tabela.cancel();
            throw;
        }
        unidade.commit();
        tabela.flush();
        r.resultado = ResultadoInclusao::Incluido;
    } catch (const std::exception& e) {
        r.resultado = ResultadoInclusao::Falhou;
        r.erro = QString::fromUtf8(e.what());
        if (const auto* erro = dynamic_cast<const db::Error*>(&e))
            r.erro = erro->message();
    }
    // A post that rolled back with its unit leaves the cursor on a row that is
    // not there: read the table again.
    if (r.resultado != ResultadoInclusao::Incluido) {
        try {
            if (tabela.isOpen() && tabela.state() == db::State::Browse)
                tabela.refresh();
        } catch (...) {
        }
    }
    return r;
}

namespace {

// The row of `tabela` whose `campoChave` is `chave`: its rowid and signature
// (rowid 0 when there is none).
std::pair<qint64, qint64> linhaAssinada(const QString& pasta, const QString& tabela, const QString& campoChave,
                                        const QVariant& chave) {
    db::Query q;
    q.setName(QStringLiteral("QAssinatura"));
    q.setDatabaseName(pasta);
    q.setSql(QStringLiteral("SELECT rowid, ") + CampoAssinatura + QStringLiteral(" FROM ") + nomeSeguro(tabela) +
             QStringLiteral(" WHERE ") + nomeSeguro(campoChave) + QStringLiteral(" = :K"));
    q.setParam(QStringLiteral("K"), chave);
    q.open();
    if (q.recordCount() == 0)
        return {0, 0};
    q.first();
    return {q.field(0).asInteger(), q.field(1).asInteger()};
}

} // namespace

int AssinaLinha(const QString& pasta, const QString& tabela, const QString& campoChave, const QVariant& chave,
                qint64 operador) {
    // A signature whose signing station died is taken over like a free one,
    // even while its operator works at another station.
    MarcaPresenca(int(operador));
    // One unit: the signature and its stamp are seen together or not at all.
    db::WriteUnit unidade(pasta);
    const auto [rowid, dono] = linhaAssinada(pasta, tabela, campoChave, chave);
    const qint64 abandonado =
        dono > 0 && dono != operador && !AssinaturaViva(pasta, tabela, rowid, int(dono)) ? dono : 0;
    // Marked before the signature is written: no other station sees it
    // without this station's mark on it.
    MarcaAssinatura(pasta, tabela, rowid, int(operador));
    db::Query q;
    q.setName(QStringLiteral("QAssinatura"));
    q.setDatabaseName(pasta);
    q.setSql(QStringLiteral("UPDATE ") + nomeSeguro(tabela) + QStringLiteral(" SET ") + CampoAssinatura +
             QStringLiteral(" = :OPR WHERE ") + nomeSeguro(campoChave) +
             QStringLiteral(" = :K AND (ass_opr IS NULL OR ass_opr = 0 OR ass_opr = :OPR OR ass_opr = :MORTO)"));
    q.setParam(QStringLiteral("K"), chave);
    q.setParam(QStringLiteral("OPR"), operador);
    q.setParam(QStringLiteral("MORTO"), abandonado == 0 ? operador : abandonado);
    const int feitas = q.exec();
    if (feitas == 0 && dono != operador) {
        DesmarcaAssinatura(pasta, tabela, rowid, int(operador));
        return feitas;
    }
    if (feitas > 0)
        CarimbaAssinatura(pasta, tabela, rowid, int(operador));
    unidade.commit();
    return feitas;
}

int LiberaLinha(const QString& pasta, const QString& tabela, const QString& campoChave, const QVariant& chave,
                qint64 operador) {
    // A row of a table that went (a batch closed meanwhile) holds nothing.
    if (!db::Database::instance().exists(pasta, tabela))
        return 0;
    // One unit: the row found is the row released.
    db::WriteUnit unidade(pasta);
    // A row signed since by another station (the same operator elsewhere,
    // or a new row on a deleted row's rowid) keeps its signature.
    const qint64 rowid = linhaAssinada(pasta, tabela, campoChave, chave).first;
    if (rowid > 0 && AssinadaDepoisPorOutro(pasta, tabela, rowid, int(operador))) {
        DesmarcaAssinatura(pasta, tabela, rowid, int(operador));
        return 0;
    }
    db::Query q;
    q.setName(QStringLiteral("QAssinatura"));
    q.setDatabaseName(pasta);
    q.setSql(QStringLiteral("UPDATE ") + nomeSeguro(tabela) + QStringLiteral(" SET ") + CampoAssinatura +
             QStringLiteral(" = 0 WHERE ") + nomeSeguro(campoChave) + QStringLiteral(" = :K AND ass_opr = :OPR"));
    q.setParam(QStringLiteral("K"), chave);
    q.setParam(QStringLiteral("OPR"), operador);
    const int feitas = q.exec();
    unidade.commit();
    if (feitas > 0)
        DesmarcaAssinatura(pasta, tabela, rowid, int(operador));
    return feitas;
}

bool TomaAssinatura(db::Table& tabela, const QString& campoChave, const QVariant& codigo) {
    campoSql(tabela, CampoAssinatura);
    const int linhas = AssinaLinha(tabela.databaseName(), tabelaSql(tabela), campoSql(tabela, campoChave),
                                   chaveGuardada(tabela, campoChave, codigo), qint64(CodigoOperador));
    if (tabela.state() == db::State::Browse)
        tabela.refresh();
    return linhas > 0;
}

bool DevolveAssinatura(db::Table& tabela, const QString& campoChave, const QVariant& codigo) {
    // Called on every way out of a card (Sair, a close, after a save): a
    // table gone or a folder busy leaves nothing to give back, and the
    // window goes on.
    try {
        campoSql(tabela, CampoAssinatura);
        const int linhas = LiberaLinha(tabela.databaseName(), tabelaSql(tabela), campoSql(tabela, campoChave),
                                       chaveGuardada(tabela, campoChave, codigo), qint64(CodigoOperador));
        if (tabela.state() == db::State::Browse)
            tabela.refresh();
        return linhas > 0;
    } catch (const std::exception&) {
        return false;
    }
}
