#pragma once

// The accounting page ("Quorvalindeto") of the client and supplier cards:
// eight group boxes, each an account field and a standard-history field, the
// client's page also a chart button per kind. Each field is a code field: it
// holds the code behind the text it shows, drops it the moment the operator
// types, and is resolved however it is left (the window's field exits). The
// card's save writes the held codes, never the texts.

#include "core/RegistroTabelas.h"
#include "parties/ContasParte.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
namespace ui {
class CodeEdit;
class FieldExits;
}

class TAbaContabil : public QWidget {
    Q_OBJECT
public:
    enum class Dono { Cliente, Fornecedor };

    explicit TAbaContabil(Dono dono, QWidget* parent = nullptr);
    ~TAbaContabil() override;

    // LoadGets: takes the held codes and builds the display texts from the
    // working chart and the histories.
    void Carrega(const ContasParte& contas);
    // LimpaGets: every field empty, every held code cleared.
    void Limpa();
    // HabilitaGets: the fields and (client) chart buttons.
    void Habilita(bool habilitado);
    // The codes the fields hold.
    const ContasParte& Contas() const;
    // The window's field exits: every field of the page is resolved (or
    // refuses and keeps the focus) however it is left.
    void Vigia(ui::FieldExits* saidas);

    // A code handed back by the chart window for kind `tipo` (1..6): the
    // field shows it as typed text, to be resolved as the field is left.
    void MostraContaPedida(int tipo, const QString& codigoEstrutural);

    QLineEdit* CampoConta(int indice) const;      // 0..7, Ed_ContaNormal ..
    QLineEdit* CampoHistorico(int indice) const;  // 0..7, Ed_HistoricoNormal ..
    QPushButton* BotaoPlano(int indice) const;    // 0..7, client only (nullptr otherwise)

    // The tables the page reads, for the window's list: the working chart
    // (TbPla or TbPla2 by the company's setting) and the standard histories,
    // both in the central folder.
    static void AcrescentaTabelas(ListaTabelas& lista);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

signals:
    void PedeConta(int tag);  // a chart button (Tag 1..8) was pressed
    void PedeGravar();        // Page Down in any field of the page
    void SaiDaPagina();       // Enter in the last history field: the card moves on

private:
    struct Impl;
    Impl* d;
};

// The budget account typed in `campo` by code or name (the picker for the
// rest), as the client and supplier cards take it: its code, held by the
// field; nothing found (or a failed search, reported) leaves none. An empty
// field holds none; only the field's Enter (`comEnter`) looks it up as well,
// the picker opening on the first name, so the operator may browse the
// accounts from an empty field.
int ResolveContaOrcamentaria(ui::CodeEdit& campo, bool comEnter = false);
