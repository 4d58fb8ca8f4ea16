/*
 * Lists the title columns of a one-record titles table and keeps at most two filter fields marked.
 * It reads the captions and the two filter numbers from that record and writes them back under the
 * record's signature check.
 */
#include "admin/TitulosCampos.h"

#include "core/Assinaturas.h"
#include "platform/db/Table.h"

const QStringList& ColunasDeTitulo() {
    // Built once on first use: C01_tit to C10_tit, vlc_tit, p01_tit to p05_tit, oe1_tit to
    // oe5_tit, os1_tit to os5_tit, oi1_tit and oi2_tit, 28 names in all.
    static const QStringList colunas = [] {
        QStringList c;
        for (int i = 1; i <= 10; ++i)
            c << QStringLiteral("C%1_tit").arg(i, 2, 10, QLatin1Char('0'));
        c << QStringLiteral("vlc_tit");
        for (int i = 1; i <= 5; ++i)
            c << QStringLiteral("p%1_tit").arg(i, 2, 10, QLatin1Char('0'));
        for (int i = 1; i <= 5; ++i)
            c << QStringLiteral("oe%1_tit").arg(i);
        for (int i = 1; i <= 5; ++i)
            c << QStringLiteral("os%1_tit").arg(i);
        c << QStringLiteral("oi1_tit") << QStringLiteral("oi2_tit");
        return c;
    }();
    return colunas;
}

// Only an item in range that is marked can be changed. It is unmarked when its field has no
// caption, or when more than two items are marked, itself included. For example, [true, true,
// true] with item 2 leaves [true, true, false].
QList<bool> MarcaFiltro(QList<bool> marcados, int item, const QString& legendaDoCampo) {
    if (item < 0 || item >= marcados.size() || !marcados[item])
        return marcados;
    if (legendaDoCampo.trimmed().isEmpty()) {
        marcados[item] = false;
        return marcados;
    }
    if (marcados.count(true) > 2)
        marcados[item] = false;
    return marcados;
}

// Gives the 1-based numbers of the first two marked items, with 0 for each one missing: [false,
// true, false, true] gives (2, 4), and none marked gives (0, 0).
QPair<int, int> CamposDeFiltro(const QList<bool>& marcados) {
    QList<int> numeros;
    for (qsizetype i = 0; i < marcados.size() && numeros.size() < 2; ++i)
        if (marcados[i])
            numeros << int(i + 1);
    return {numeros.value(0, 0), numeros.value(1, 0)};
}

Titulos LeTitulos(db::Table& tbTit) {
    Titulos t;
    if (tbTit.isEmpty())
        return t;
    for (const QString& c : ColunasDeTitulo())
        t.legendas.insert(c, tbTit.field(c).asString());
    t.filtro1 = int(tbTit.field(QStringLiteral("M01_Tit")).asInteger());
    t.filtro2 = int(tbTit.field(QStringLiteral("M02_Tit")).asInteger());
    return t;
}

// A table without a record gets one before the signature check. Only a failed post or a thrown
// exception reaches the cancel below; the other failures return straight away.
ResultadoTitulos GravaTitulos(db::Table& tbTit, const Titulos& titulos) {
    try {
        tbTit.refresh();
        if (tbTit.isEmpty()) {
            if (!tbTit.append() || !tbTit.post())
                return ResultadoTitulos::NaoGravado;
            LiberaAssinatura(tbTit);
        }
        const int assinatura = VerificaAssinatura(tbTit, AssinaturaAlteracao);
        if (assinatura == AssinaturaRecarrega)
            return ResultadoTitulos::Recarregar;
        if (assinatura != AssinaturaLivre)
            return ResultadoTitulos::Desistiu;
        if (tbTit.edit() != db::EditResult::Granted)
            return ResultadoTitulos::NaoGravado;
        for (const QString& c : ColunasDeTitulo())
            tbTit.field(c).setString(titulos.legendas.value(c));
        tbTit.field(QStringLiteral("M01_Tit")).setInteger(titulos.filtro1);
        tbTit.field(QStringLiteral("M02_Tit")).setInteger(titulos.filtro2);
        if (tbTit.post())
            return ResultadoTitulos::Gravado;
    } catch (const std::exception&) {
    }
    if (tbTit.state() != db::State::Browse)
        tbTit.cancel();
    return ResultadoTitulos::NaoGravado;
}
