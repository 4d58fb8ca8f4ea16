#pragma once

// The text printer offered in a print preview: "Imprimir em modo texto" on
// the preview's tool bar, beside its paper printing.

#include <functional>

class QPrintPreviewDialog;

namespace impressao {

// Adds the button (objectName "Bt_ModoTexto"); pressing it runs `imprime`,
// which prints in text mode and accepts the preview once every page went.
void ofereceModoTexto(QPrintPreviewDialog& previa, const std::function<void()>& imprime);

} // namespace impressao
