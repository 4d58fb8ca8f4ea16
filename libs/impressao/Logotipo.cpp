/*
 * Loads a company's logo from the imag_emp column of its row (found by cod_emp) in a registry
 * table, and draws it scaled into a header area; codigoDaPastaEmpresa turns a company folder into
 * the code the loader looks up.
 */
#include "libs/impressao/Logotipo.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace impressao {

// Splits on both slash kinds and skips empty parts, so "Tabelas/001/" still ends in "001" (code
// 1); a last part that is not a whole number, or no part at all, gives 0.
int codigoDaPastaEmpresa(const QString& pastaEmpresa) {
    const QStringList partes = pastaEmpresa.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    bool numero = false;
    const int codigo = partes.isEmpty() ? 0 : partes.last().toInt(&numero);
    return numero ? codigo : 0;
}

QImage logotipoDaEmpresa(const QString& pastaSistema, const QString& tabela, int codigo) {
    if (pastaSistema.isEmpty() || codigo <= 0)
        return {};
    QByteArray bytes;
    try {
        if (!db::Database::instance().exists(pastaSistema, tabela))
            return {};
        db::Table emp;
        emp.setDatabaseName(pastaSistema);
        emp.setTableName(tabela);
        emp.open();
        // A table without the imag_emp column, or with no row for this code, means no logo.
        if (emp.fieldIndex(QStringLiteral("imag_emp")) < 0 || !emp.locate(QStringLiteral("cod_emp"), {codigo}))
            return {};
        const db::Field campo = emp.field(QStringLiteral("imag_emp"));
        if (campo.isNull())
            return {};
        bytes = campo.value().toByteArray();
    } catch (const db::Error& e) {
        qWarning("Logotipo da empresa %d não lido: %s", codigo, qUtf8Printable(e.message()));
        return {};
    }
    if (bytes.isEmpty())
        return {};
    QImage imagem;
    if (!imagem.loadFromData(bytes) || imagem.isNull()) {
        qWarning("Logotipo da empresa %d não impresso: a imagem gravada (%lld bytes) não pôde ser lida.", codigo,
                 static_cast<long long>(bytes.size()));
        return {};
    }
    return imagem;
}

qreal desenhaLogotipo(QPainter& p, const QRectF& area, const QImage& logotipo) {
    if (logotipo.isNull() || logotipo.height() <= 0 || area.height() <= 0)
        return 0;
    // The width is the smaller of the area's width and the width that fits the area's height, and
    // the height follows the picture's ratio: a 400×200 logo in a 100×100 area is 100 wide and 50
    // tall, placed 25 below the area's top.
    const qreal largura =
        std::min(area.width(), area.height() * qreal(logotipo.width()) / qreal(logotipo.height()));
    const qreal altura = largura * qreal(logotipo.height()) / qreal(logotipo.width());
    const QRectF alvo(area.left(), area.top() + (area.height() - altura) / 2, largura, altura);
    p.drawImage(alvo, logotipo);
    return largura;
}

} // namespace impressao
