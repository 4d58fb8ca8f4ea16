#include "core/OperadorLogado.h"

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/CursorProprio.h"
#include "core/TabPadroes.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace {

// Runs `f` on a cursor of its own standing on the logged operator's row.
// False when the row (or the table) is missing or a database call fails.
template <class F> bool naLinhaDoOperador(F f) {
    try {
        const std::unique_ptr<db::Table> t = CursorDoOperadorLogado();
        return t && f(*t);
    } catch (const std::exception&) {
        return false;
    }
}

std::function<void()>& retornoAoLogin() {
    static std::function<void()> retorno;
    return retorno;
}

// The operator generation whose missing row was reported (0: none): the
// next session (a new login, the operator values set again) is told anew.
uint64_t ausenteAvisado = 0;

} // namespace

bool LocalizaOperadorLogado(db::Table& tbOpr) {
    try {
        if (tbOpr.state() == db::State::Browse)
            tbOpr.refresh();
        return CodigoOperador != 0 && tbOpr.locate(QStringLiteral("cod_opr"), {CodigoOperador});
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<db::Table> CursorDoOperadorLogado() {
    try {
        std::unique_ptr<db::Table> t = CursorDoSistema(QStringLiteral("TbOpr"));
        if (t && LocalizaOperadorLogado(*t))
            return t;
    } catch (const std::exception&) {
    }
    return nullptr;
}

void OperadorLogadoAusente(const QString& mensagem) {
    if (OperadorLogadoAusenteAvisado())
        return;
    ausenteAvisado = GeracaoOperador;
    msg::information(mensagem);
    if (!retornoAoLogin() || !QCoreApplication::instance())
        return;
    // Not from inside the handler that noticed: it may be a window's
    // activation, and the return closes windows.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (retornoAoLogin())
            retornoAoLogin()();
    });
}

bool OperadorLogadoAusenteAvisado() {
    // Back at the login (the operator cleared): the return already happened.
    return CodigoOperador == 0 || ausenteAvisado == GeracaoOperador;
}

void InstalaRetornoAoLogin(std::function<void()> retorno) {
    retornoAoLogin() = std::move(retorno);
}

std::optional<QMap<QString, QString>> LeColunasDoOperador(const QStringList& colunas) {
    QMap<QString, QString> valores;
    if (!naLinhaDoOperador([&](db::Table& t) {
            for (const QString& coluna : colunas)
                valores.insert(coluna, t.field(coluna).asString());
            return true;
        }))
        return std::nullopt;
    return valores;
}

std::optional<QString> LeColunaDoOperador(const QString& coluna) {
    const auto valores = LeColunasDoOperador({coluna});
    if (!valores)
        return std::nullopt;
    return valores->value(coluna);
}

bool GravaColunaDoOperador(const QString& coluna, const QString& valor) {
    return naLinhaDoOperador([&](db::Table& t) {
        if (t.edit() != db::EditResult::Granted)
            return false;
        try {
            t.field(coluna).setString(valor);
            return t.post();
        } catch (const std::exception&) {
            t.cancel();
            return false;
        }
    });
}
