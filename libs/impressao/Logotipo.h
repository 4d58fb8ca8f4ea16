#pragma once

// The company's logo on printed pages: the picture stored in its row of the
// company registry (imag_emp, the bytes of the picture file the operator
// chose), drawn at the left of a page header at the header's height.

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace impressao {

// The company's code from its folder's last component ("Tabelas/001" and
// "Tabelas\001" are company 1); 0 when the folder names none.
int codigoDaPastaEmpresa(const QString& pastaEmpresa);

// The logo of company `codigo` in the registry `tabela` of the system folder.
// A null image when the company has none; a picture that does not read is
// left out too, with a line in the log, so the print goes on without it.
QImage logotipoDaEmpresa(const QString& pastaSistema, const QString& tabela, int codigo);

// Draws the logo at the left of `area`, as tall as the area and as wide as
// its proportions make it; answers the width it took (0 with no logo).
qreal desenhaLogotipo(QPainter& p, const QRectF& area, const QImage& logotipo);

} // namespace impressao
