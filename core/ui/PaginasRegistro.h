#pragma once

// The two pages every registry-like window opens with: "Tabela" (the list)
// and "Ficha" (the card), in a page control laid out in a row that fills the
// window, so the window's buttons can follow on the right.

class QHBoxLayout;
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
