#include "core/EntradaOperador.h"

#include "core/Contexto.h"
#include "core/Sessao.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"

namespace {
std::function<void()> reparoDoLogin;
} // namespace

void InstalaReparoDoLogin(std::function<void()> reparo) {
    reparoDoLogin = std::move(reparo);
}

EntradaOperador EntraOperador(db::Table& opr, db::Table& log, const QString& nome, const QString& senhaDigitada,
                              const std::function<void(int codigoOperador)>& limpaTravas) {
    // A run that died while this window waited may have left a swap half
    // done: it is undone (or its folder stays closed) before any offer.
    if (reparoDoLogin)
        reparoDoLogin();
    // Other programs may hold the data folder. A backup marker whose run is
    // over is offered to a level-0 operator once the password is checked.
    const QString controle = ArquivoDeControlePresente();
    const bool marcadorAbandonado = !controle.isEmpty() && MarcadorPadroesAbandonado();
    if (!controle.isEmpty() && !marcadorAbandonado)
        return {ResultadoEntrada::PastaFechada, controle};

    if (!LocalizaOperadorPorSenha(opr, nome, senhaDigitada))
        return {ResultadoEntrada::SenhaIncorreta, QStringLiteral("A senha digitada está incorreta! Acesso negado.")};
    if (marcadorAbandonado) {
        if (opr.field(QStringLiteral("niv_opr")).asInteger() != 0)
            return {ResultadoEntrada::PastaFechada, controle};
        if (!msg::askYesNo(PerguntaMarcadorAbandonado(), {}, msg::Answer::No))
            return {ResultadoEntrada::PastaFechada, controle};
        if (!LiberaMarcadorAbandonado(DiretorioRaiz + QStringLiteral("Tabelas"))) {
            const QString agora = ArquivoDeControlePresente();
            return {ResultadoEntrada::PastaFechada, agora.isEmpty() ? controle : agora};
        }
    }
    const int codigo = int(opr.field(QStringLiteral("cod_opr")).asInteger());
    if (TomaSessao(log, codigo) != ResultadoSessao::Tomada)
        return {ResultadoEntrada::JaLogado, QStringLiteral("Operador já está logado! Acesso negado.")};
    // The session row is ours: nothing the operator left behind in a crash
    // can belong to a live station any more.
    if (limpaTravas)
        limpaTravas(codigo);
    opr.refresh();
    CarregaOperador(opr);
    return {ResultadoEntrada::Entrou, {}};
}
