/*
 * Keeps the process's one request and its answer in file-local state; EntregaContaPedida clears
 * both before calling the answer, which may therefore start a new request.
 */
#include "companies/PedidoConta.h"

namespace {
PedidoContaEstado g_pedido;
RespostaPedidoConta g_resposta;
} // namespace

PedidoContaEstado& PedidoConta() { return g_pedido; }

void InstalaRespostaPedidoConta(RespostaPedidoConta resposta) { g_resposta = std::move(resposta); }

void EncerraPedidoConta()
{
    g_pedido.pendente = false;
    g_resposta = nullptr;
}

void EntregaContaPedida(const QString& codigoEstrutural)
{
    if (!g_pedido.pendente)
        return;
    const int tipo = g_pedido.tipo;
    // Taken out before the call: the answer may start another request.
    RespostaPedidoConta resposta = std::move(g_resposta);
    g_resposta = nullptr;
    g_pedido.pendente = false;
    // Kind 0, a kind above 6 or no installed answer ends the request without a call.
    if (tipo >= 1 && tipo <= 6 && resposta)
        resposta(tipo, codigoEstrutural);
}
