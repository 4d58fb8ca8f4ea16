#pragma once

// A client card may ask the chart window for a new account of one of its
// posting kinds. The request lives here, process-wide, because the asking
// window and the chart window know nothing of each other: the client window
// fills it and installs an answer; the chart window reads it while the
// operator types the new account and hands the new structural code back when
// the account is inserted.

#include <QString>
#include <functional>

struct PedidoContaEstado {
    bool pendente = false;   // PedidoConta
    int tipo = 0;            // TipoPedidoConta: 1 Normal .. 6 Desconto, 0 none
    QString cliente;         // ClientePedidoConta (emptied once proposed)
    QString nome;            // NomePedidoConta
    QString codInterno;      // CodInternoPedidoConta
};

// The one pending request of the process.
PedidoContaEstado& PedidoConta();

// The asking window installs the answer when it makes a request, and removes
// it (with EncerraPedidoConta) when it closes: a request never outlives the
// window that made it.
using RespostaPedidoConta = std::function<void(int tipo, const QString& codigoEstrutural)>;
void InstalaRespostaPedidoConta(RespostaPedidoConta resposta);

// Ends a pending request (the chart window's Sair, the client window's
// Incluir/Ok/Sair and its closing) and drops the installed answer.
void EncerraPedidoConta();

// After the chart window inserted an account: when a request is pending and
// its kind is 1..6 and an answer is installed, hands the new structural code
// to it. The request ends in every case.
void EntregaContaPedida(const QString& codigoEstrutural);
