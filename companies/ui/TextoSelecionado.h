#pragma once

namespace ui {
class MaskEdit;
}

// Entering `campo`, by a key or by a click, selects its whole text, so that
// a value typed replaces the one shown and never merges into it: the text is
// proposed anew on every entry, as a proposed date is (MaskEdit::propose).
void SelecionaAoEntrar(ui::MaskEdit* campo);
