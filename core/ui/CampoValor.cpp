/*
 * Reads typed amounts for fields. FiltroNumerico hooks Numerico into a field's key filter,
 * ValorDigitado parses a text with any sign refused, and ConfereValor wraps that parse for a field
 * and sends the operator back to it when the text does not read.
 */
#include "core/ui/CampoValor.h"

#include "libs/vispo/Vispo.h"
#include "platform/messages/Messages.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"

#include <QLineEdit>

void FiltroNumerico(QLineEdit* campo, int decimais) {
    ui::setKeyFilter(
        campo,
        [decimais](const QString& texto, int posicao, QChar tecla) {
            // Only digits and the two marks reach the routine: an amount or
            // a rate typed here is never negative.
            const bool numerica = (tecla >= u'0' && tecla <= u'9') || tecla == u',' || tecla == u'.';
            // Any other key returns a null QChar, which the filter drops.
            return numerica ? Numerico(texto, tecla, decimais, posicao) : QChar();
        },
        true);
}

std::optional<Money> ValorDigitado(const QString& texto, int decimais, std::optional<Money> seVazio) {
    if (texto.trimmed().isEmpty())
        return seVazio;
    Money valor;
    // Money::Sign::Refused makes "-5" fail here, so the result is nullopt rather than a negative
    // amount.
    if (!Money::parseTyped(texto, valor, decimais, Money::Sign::Refused))
        return std::nullopt;
    return valor;
}

std::optional<Money> ConfereValor(QLineEdit* campo, int decimais, std::optional<Money> seVazio) {
    const std::optional<Money> valor = ValorDigitado(campo->text(), decimais, seVazio);
    // A blank text with no seVazio also comes back as nullopt, so an empty required field is
    // reported as "Valor inválido!" too.
    if (!valor) {
        msg::information(QStringLiteral("Valor inválido!"));
        ui::enterField(campo);
        // The text is selected after the focus returns, so the next keys replace the refused
        // value.
        campo->selectAll();
    }
    return valor;
}
