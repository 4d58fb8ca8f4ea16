/*
 * Carries out the operator switch. TrocaDisponivel checks the tables and control files.
 * TrocaOperador then checks the password, the level on the working company and the session row,
 * and last updates the operator's row and the working context, returning at the first refusal. A
 * wrong-password counter lives at file scope for the program's life. LeSessoesRetidas and
 * RetomaSessoes read which operators the two TbOprLog cursors hold and take those rows again on
 * new cursors.
 */
#include "admin/TrocaOperador.h"

#include "core/Assinaturas.h"
#include "core/Contexto.h"
#include "core/SelecaoEmpresa.h"
#include "core/Sessao.h"
#include "platform/db/Table.h"

#include <utility>

namespace {

// Leaves the caller's text untouched when no pointer was passed.
void diz(QString* mensagem, const QString& texto) {
    if (mensagem)
        *mensagem = texto;
}

// Gives back the row an earlier switch holds.
void liberaTroca(db::Table& log) {
    // Only a cursor in Edit or Insert holds a row, so a closed cursor or one in Browse is left as
    // it is.
    if (log.isOpen() && (log.state() == db::State::Edit || log.state() == db::State::Insert))
        log.cancel();
}

// The operator whose session row the cursor holds; 0 when it holds none.
int operadorRetido(db::Table& log) {
    // A row counts as held only in Edit state and only when its sis_opr is this application's
    // code, so a row of another program on the same cursor reads as 0.
    if (!log.isOpen() || log.state() != db::State::Edit ||
        log.field(QStringLiteral("sis_opr")).asString() != QLatin1StringView(CodigoAplicacao))
        return 0;
    return int(log.field(QStringLiteral("cod_opr")).asInteger());
}

// True when the login's cursor holds the operator's session row.
bool sessaoDoLogin(db::Table& log, int codigo) {
    return codigo != 0 && operadorRetido(log) == codigo;
}

// True when the switch's cursor already holds the operator's session row.
bool sessaoDaTroca(db::Table& log, int codigo) {
    return sessaoDoLogin(log, codigo);
}

} // namespace

ResultadoTroca TrocaDisponivel(const TabelasTroca& t, QString* mensagem) {
    if (!t.tbOpr.isOpen() || !t.tbEmp.isOpen()) {
        diz(mensagem, QStringLiteral("Tabelas do sistema não estão abertas. Troca de operador não disponível!"));
        return ResultadoTroca::TabelasFechadas;
    }
    if (!ArquivoDeControlePresente().isEmpty()) {
        diz(mensagem, QStringLiteral("Atenção. Está sendo processado backup dos arquivos padrões. Acesso negado!"));
        return ResultadoTroca::ArquivosFechados;
    }
    return ResultadoTroca::Trocado;
}

namespace {
// Counts wrong passwords across every opening of the window; only ZeraTentativasTroca sets it
// back.
int tentativasTroca = 0;
} // namespace

int TentativasTroca() {
    return tentativasTroca;
}

bool TrocaBloqueada() {
    return tentativasTroca >= TentativasTrocaPermitidas;
}

void ZeraTentativasTroca() {
    tentativasTroca = 0;
}

ResultadoTroca TrocaOperador(const TabelasTroca& t, const QString& nome, const QString& senhaDigitada,
                             QString* mensagem) {
    const ResultadoTroca disponivel = TrocaDisponivel(t, mensagem);
    if (disponivel != ResultadoTroca::Trocado)
        return disponivel;

    // 1. Name and password.
    if (!LocalizaOperadorPorSenha(t.tbOpr, nome, senhaDigitada)) {
        diz(mensagem, QStringLiteral("Senha Inválida!"));
        // Only this refusal counts as a try; level and session refusals leave the counter as it
        // is.
        ++tentativasTroca;
        return ResultadoTroca::SenhaInvalida;
    }
    const int codigo = int(t.tbOpr.field(QStringLiteral("cod_opr")).asInteger());
    const int nivel = int(t.tbOpr.field(QStringLiteral("niv_opr")).asInteger());
    // The bookmark lets step 4 come back to this row after the refresh, with a locate by code as
    // the fallback.
    const db::Table::Bookmark linhaOperador = t.tbOpr.bookmark();

    // 2. The login's level test on the working company.
    if (CodigoEmpresa != 0) {
        const QVariant nivelEmpresa =
            t.tbEmp.lookup(QStringLiteral("cod_emp"), {CodigoEmpresa}, QStringLiteral("niv_emp"));
        // A company whose level lookup gives null lets any operator through.
        if (!nivelEmpresa.isNull() && !NivelPermiteEmpresa(nivel, nivelEmpresa.toInt())) {
            diz(mensagem, QStringLiteral("Operador com Nível não permitido para acessar esta empresa!"));
            return ResultadoTroca::NivelNaoPermitido;
        }
    }

    // 3. The session row: the rows this program holds are its own.
    if (sessaoDoLogin(t.tbOprLogLogin, codigo)) {
        // Switching back to the login's operator gives back the row the switch held for someone
        // else; the login's own row already stands for him.
        liberaTroca(t.tbOprLogTroca);
    } else if (!sessaoDaTroca(t.tbOprLogTroca, codigo)) {
        // TomaSessao gives back the row of the earlier switch first.
        if (TomaSessao(t.tbOprLogTroca, codigo) != ResultadoSessao::Tomada) {
            // Leaves the switch's cursor holding no row after a refused take, whatever TomaSessao
            // left in it.
            liberaTroca(t.tbOprLogTroca);
            diz(mensagem, QStringLiteral("Operador já está logado! Acesso negado."));
            return ResultadoTroca::JaLogado;
        }
    }

    // 4. The operator's row records the working company; the batch stays
    // only when it is one of that company's.
    t.tbOpr.refresh();
    // The refresh may move the cursor, so the row is found again by bookmark, or by code when the
    // bookmark is invalid or cannot be reached.
    if (!(linhaOperador.isValid() && t.tbOpr.gotoBookmark(linhaOperador)))
        t.tbOpr.locate(QStringLiteral("cod_opr"), {codigo});
    // Read before the edit overwrites emp_opr: the batch is kept only when the row already
    // recorded the working company.
    const bool mesmaEmpresa =
        CodigoEmpresa != 0 && t.tbOpr.field(QStringLiteral("emp_opr")).asInteger() == CodigoEmpresa;
    LiberaAssinatura(t.tbOpr);
    try {
        // When the edit is not granted, or the post fails or throws, the row stays as it was and
        // the switch still succeeds; only the recorded company and batch are not written.
        if (t.tbOpr.edit() == db::EditResult::Granted) {
            if (CodigoEmpresa != 0)
                t.tbOpr.field(QStringLiteral("emp_opr")).setInteger(CodigoEmpresa);
            else
                t.tbOpr.field(QStringLiteral("emp_opr")).clear();
            if (!mesmaEmpresa)
                t.tbOpr.field(QStringLiteral("lot_opr")).clear();
            if (!t.tbOpr.post())
                t.tbOpr.cancel();
        }
    } catch (const std::exception&) {
        if (t.tbOpr.state() != db::State::Browse)
            t.tbOpr.cancel();
    }
    // A failed edit or post may leave the cursor elsewhere, and CarregaOperador must read the
    // switched-in operator's row.
    if (t.tbOpr.field(QStringLiteral("cod_opr")).asInteger() != codigo)
        t.tbOpr.locate(QStringLiteral("cod_opr"), {codigo});

    // 5. The working context.
    CarregaOperador(t.tbOpr);
    if (!mesmaEmpresa)
        LoteAtual.clear();
    return ResultadoTroca::Trocado;
}

SessoesRetidas LeSessoesRetidas(db::Table& tbOprLogLogin, db::Table& tbOprLogTroca) {
    return {operadorRetido(tbOprLogLogin), operadorRetido(tbOprLogTroca)};
}

void RetomaSessoes(const SessoesRetidas& sessoes, db::Table& tbOprLogLogin, db::Table& tbOprLogTroca) {
    const std::pair<int, db::Table*> linhas[] = {{sessoes.login, &tbOprLogLogin}, {sessoes.troca, &tbOprLogTroca}};
    for (const auto& [codigo, log] : linhas) {
        if (codigo <= 0)
            continue;
        try {
            // The result is not checked and exceptions are swallowed, so a row that cannot be
            // taken does not stop the other one.
            TomaSessao(*log, codigo);
        } catch (const std::exception&) {
        }
    }
}

QString TextoPeriodoDaTroca(const QString& lanOpr) {
    // With month "03" and year "24" the text is "03/24"; a whole-year period or a blank month
    // gives "24".
    if (lanOpr == QLatin1StringView("S") || MesPeriodo.str().trimmed().isEmpty())
        return AnoPeriodo.str();
    return MesPeriodo.str() + QLatin1Char('/') + AnoPeriodo.str();
}
