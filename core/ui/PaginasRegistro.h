#pragma once

// The two pages every registry-like window opens with: "Tabela" (the list)
// and "Ficha" (the card), in a page control laid out in a row that fills the
// window, so the window's buttons can follow on the right.

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QString;
class QWidget;

namespace ui {
class PageControl;
}

struct PaginasRegistro {
    QHBoxLayout* layout = nullptr;
    ui::PageControl* pagina = nullptr;
    QWidget* tabela = nullptr;
    QWidget* ficha = nullptr;
};

PaginasRegistro CriaPaginasRegistro(QWidget* janela);

// A card's code and name fields with their labels ("Lb_Codigo", "Lb_Nome")
// in one row, the strip that travels with the page shown
// (TCadastroBase::CamposViajantes). The window names and sets up the two
// edits; `codigo` / `nome` given are taken into the strip.
struct FaixaViajante {
    QWidget* faixa = nullptr;
    QLabel* rotuloCodigo = nullptr;
    QLineEdit* codigo = nullptr;
    QLabel* rotuloNome = nullptr;
    QLineEdit* nome = nullptr;
};

FaixaViajante FaixaCodigoNome(QWidget* pagina, const QString& rotuloCodigo, const QString& rotuloNome,
                              QLineEdit* codigo = nullptr, QLineEdit* nome = nullptr);
