#pragma once

// Rules of the client card, apart from its window: the columns whose stored
// value depends on the operation and on what the operator touched, and the
// checks made as each field is left (the save checks them again, see
// ValidaCliente). The window reads its controls into these values and shows
// the messages that come back.

#include <QString>
#include <QVariantMap>

#include <optional>

// "S" or "N", as the card's flags are stored.
QString MarcaCliente(bool marcado);

// The coded columns of the card that are written only in some cases.
struct CodigosCartaoCliente {
    bool inclusao = true;
    int vendedor = 0;            // written on insertion only
    bool criaFornecedor = false; // the company creates a supplier with each client
    bool fornecedorMarcado = false; // the card's box asking for it
    int fornecedor = 0;          // the supplier chosen (CodigoFornecedor)
    // The paying source (with its column in use): untouched on an
    // alteration it keeps the loaded code, also one whose row is gone;
    // otherwise an empty field stores 0.
    bool fontePagadora = false;
    bool fontePagEditada = false;
    int fontePagCarregada = 0;
    bool fontePagVazia = true;
    int fontePagCodigo = 0;
    bool unimed = false;         // the box checked and enabled
};

// Writes those columns into `campos` (ven_cli, for_cli, Fpg_cli, Uni_cli)
// and gives whether the save creates and links a supplier.
bool AplicaCodigosCliente(const CodigosCartaoCliente& c, QVariantMap& campos);

// --- Checks as a field is left -------------------------------------------

// The client code typed on insertion (already read as a number): refused
// when not positive or taken. The message; empty when accepted.
QString RecusaCodigoCliente(int codigo);

// The internal code typed: on an alteration the client must still exist,
// and a filled internal code must be free. The message; empty when accepted.
QString RecusaCodigoInternoCliente(const QString& codigoInterno, bool alteracao, int codigoAtual);

// A document typed (CNPJ or CPF, as shown, never blank): refused when its
// check digits fail; a duplicate only warns.
struct SaidaDocumento {
    QString recusa; // the refusal; empty when accepted
    QString aviso;  // shown when accepted (another client holds it)
};
SaidaDocumento VerificaCnpjCliente(const QString& cnpj, int exceto);
SaidaDocumento VerificaCpfCliente(const QString& cpf, int exceto);

// The trade name proposed when the name is left with it empty: the name's
// first word, at most 20 characters.
QString FantasiaPadrao(const QString& nome);
