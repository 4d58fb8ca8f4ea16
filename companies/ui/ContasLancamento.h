#pragma once

// The accounting page of the registries of real-profit companies: per
// posting kind an account of the chart (stored as its structural code) and,
// for most, a standard history (stored as its code). The bank accounts, the
// income and expense items and the cost centres show these pairs; the page
// shows names and keeps the codes it will save.
//
// The page's values are loaded and written only while it is active (its
// chart file is there): a page that could not load what is stored never
// writes over it.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;
class QKeyEvent;

namespace db {
class Table;
}
namespace ui {
class CodeEdit;
class FieldExits;
} // namespace ui

// Whether the working company's registries show the accounting page (real
// profit), which chart it names and whether that chart is there to read:
// without it the page cannot show what is stored, so it must not write it.
struct PaginaContabilEmpresa {
    bool mostra = false;
    QString arquivoPlano;
    bool ativa = false;
};
PaginaContabilEmpresa PaginaContabilDaEmpresa();

class TContasLancamento : public QObject {
    Q_OBJECT
public:
    struct Especie {
        QString titulo;         // group caption ("Normal"); empty: no group box
        QString campoConta;     // account field's objectName ("Ed_ContaNormal")
        QString campoHistorico; // history field's objectName; empty: none
        QString colunaConta;    // "ccn_ban"
        QString colunaHistorico; // "hpn_ban"; empty: none
        QString rotuloHistorico = QStringLiteral("Histórico Padrão");
    };
    // Builds the fields on `pagina` (a form per kind); `ativa` says whether
    // the chart is there to load and write the page. Each field holds the
    // code behind the name it shows and is resolved however it is left
    // (`saidas`, the window's field exits).
    TContasLancamento(QWidget* pagina, const QList<Especie>& especies, bool ativa, ui::FieldExits* saidas,
                      QObject* parent = nullptr);

    bool ativa() const { return ativa_; }
    QList<QLineEdit*> campos() const; // in Enter order
    QLineEdit* primeiroCampo() const;

    void carrega(db::Table& tabela);   // the row's codes into the page
    void limpa();
    void grava(db::Table& tabela) const; // the page's codes into the row (only while active)
    void habilita(bool sim);

    // Enter in one of the page's fields: resolves it and moves on, or runs
    // `salva` after the last field. False when the field is not the page's.
    bool tecla(QKeyEvent* evento, QWidget* campo, const std::function<void()>& salva);

    // Stored codes, by kind.
    QString conta(int especie) const;
    int historico(int especie) const;

    // The resolvers of the page's fields, shared with the windows' own
    // history and account fields: an account typed as a structural code, a
    // reduced code or a name (an empty text or no choice holds none); a
    // history by code or name (an empty text holds none; one not found is
    // refused and the field keeps the focus).
    static bool ResolveConta(ui::CodeEdit& campo);
    static bool ResolveHistorico(ui::CodeEdit& campo);
    // Loading: the account's reduced code and name (its structural code
    // when the chart no longer has it), the history's name (its number when
    // it is gone).
    static void MostraConta(ui::CodeEdit& campo, const QString& estrutural);
    static void MostraHistorico(ui::CodeEdit& campo, int codigo);

private:
    struct Item {
        Especie especie;
        ui::CodeEdit* conta_ = nullptr;
        ui::CodeEdit* historico_ = nullptr;
    };

    QList<Item> itens_;
    bool ativa_;
    ui::FieldExits* saidas_;
};
