/*
 * Plain functions over values the closing window passes in, holding no state between calls. The
 * date check returns the first error that applies, and the account check warns only on a blank
 * code. The group functions filter the chart's first-level codes, resolve typed text against that
 * list and detect a group already used in another row. The grid step turns a key and the row's
 * state into one action, and the history pair converts between an editor memo and the stored CR LF
 * form.
 */
#include "entries/RegrasEncerramento.h"

#include "core/CodigosConta.h"

// The entry date is the same day as the end of the period, so it passes the bounds that
// VerificaSaidaDataEncerramento applies.
PeriodoEncerramento PeriodoPadraoEncerramento(int ano) {
    return {QDate(ano, 1, 1), QDate(ano, 12, 31), QDate(ano, 12, 31)};
}

QString VerificaSaidaDataEncerramento(CampoEncerramento campo, const QDate& inicio, const QDate& fim,
                                      const QDate& dataLancamentos) {
    // The range error is raised only when Fim is the field being left and both dates are valid.
    if (campo == CampoEncerramento::Fim && inicio.isValid() && fim.isValid() && inicio > fim)
        return QStringLiteral(
            "Erro no intervalo de datas.\r\nA segunda data não pode ser menor que a primeira.");
    if (campo != CampoEncerramento::DataLancamentos)
        return {};
    // The entry date must fall between inicio and fim; each bound is tested only when that bound
    // is valid, and the upper bound is tested first.
    if (fim.isValid() && dataLancamentos > fim)
        return QStringLiteral(
            "Erro na data do encerramento.\r\nA data do encerramento não pode ser maior que a data "
            "final do período!");
    if (inicio.isValid() && dataLancamentos < inicio)
        return QStringLiteral(
            "Erro na data do encerramento.\r\nA data do encerramento não pode ser menor que a data "
            "inicial do período!");
    return {};
}

QString RecusaContaEncerramento(CampoEncerramento campo, const QString& codigo) {
    // A code of spaces only counts as blank, so it is refused for all three account fields.
    if (!codigo.trimmed().isEmpty())
        return {};
    switch (campo) {
    case CampoEncerramento::ContaLucro:
        return QStringLiteral("Informe a conta de lucro acumulado que devem ser gerados os lançamentos de "
                              "encerramento!");
    case CampoEncerramento::ContaPrejuizo:
        return QStringLiteral("Informe a conta de prejuízo acumulado que devem ser gerados os lançamentos de "
                              "encerramento!");
    case CampoEncerramento::ContaUnica:
        return QStringLiteral("Informe a conta de encerramento que devem ser gerados os lançamentos de "
                              "encerramento!");
    default:
        return {};
    }
}

QStringList GruposEncerraveis(const QStringList& codigosDoPlano) {
    QStringList grupos;
    for (const QString& c : codigosDoPlano) {
        const QString codigo = c.trimmed();
        // A group is a code with exactly one level; a chart with first levels 1, 2, 3 and 4 yields
        // only 3 and 4, each as its trimmed code.
        if (QuantidadeNiveis(codigo) != 1)
            continue;
        const int primeiro = CodigoNoNivel(codigo, 1, false).toInt();
        if (primeiro != 1 && primeiro != 2)
            grupos << codigo;
    }
    return grupos;
}

QString GrupoDigitado(const QString& digitado, const QStringList& grupos) {
    const QString texto = digitado.trimmed();
    // An exact code match wins; otherwise the first group in `grupos` whose first level equals the
    // text is returned.
    if (grupos.contains(texto))
        return texto;
    for (const QString& g : grupos)
        if (CodigoNoNivel(g, 1, false) == texto)
            return g;
    return {};
}

bool GrupoEmOutraLinha(const QStringList& linhas, int linha, const QString& codigo) {
    // Only the row text is trimmed here; `codigo` is compared as given.
    for (int r = 0; r < linhas.size(); ++r)
        if (r != linha && linhas[r].trimmed() == codigo)
            return true;
    return false;
}

PassoGrupos PassoDaGradeDeGrupos(TeclaGrupos tecla, bool vazia, int linha, int linhas) {
    switch (tecla) {
    case TeclaGrupos::Acima:
        // Up and Down on an empty row remove the last row whenever more than one exists, whatever
        // `linha` is; with a single row, Up returns to the history and Down does nothing.
        if (!vazia)
            return PassoGrupos::ResolveESobe;
        return linhas > 1 ? PassoGrupos::RemoveUltima : PassoGrupos::VoltaAoHistorico;
    case TeclaGrupos::Abaixo:
        if (!vazia)
            return PassoGrupos::ResolveEDesce;
        return linhas > 1 ? PassoGrupos::RemoveUltima : PassoGrupos::Nada;
    case TeclaGrupos::Avanca:
        if (!vazia)
            return PassoGrupos::ResolveEDesce;
        // Only the last row may be left empty.
        return linha != linhas - 1 ? PassoGrupos::AvisaInvalido : PassoGrupos::EsvaziaEConfirma;
    case TeclaGrupos::Confirma:
        return PassoGrupos::Confirma;
    }
    // Reached only for a value outside the enumeration.
    return PassoGrupos::Nada;
}

QString HistoricoVariavelDoMemo(const QString& memo) {
    QString r;
    if (memo.isEmpty())
        return r;
    // Splitting yields at least one piece, so "a\nb" becomes "a\r\nb\r\n" and "a\n" becomes
    // "a\r\n\r\n".
    for (const QString& linha : memo.split(u'\n'))
        r += linha + QStringLiteral("\r\n");
    return r;
}

QString MemoDoHistoricoVariavel(const QString& armazenado) {
    QString t = armazenado;
    // This reverses HistoricoVariavelDoMemo: "a\r\n\r\n" becomes "a\n\n", and dropping one
    // trailing newline gives back "a\n".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t;
}
