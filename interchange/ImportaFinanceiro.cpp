#include "interchange/ImportaFinanceiro.h"

#include "core/CodigosConta.h"

std::optional<QString> RecusaSituacoesFinanceiro(const QString& configuracao) {
    const QString provisao = PosicaoConfiguracao(configuracao, 21).trimmed();
    const QString baixa = PosicaoConfiguracao(configuracao, 22).trimmed();
    if (!baixa.isEmpty() && !provisao.isEmpty() && baixa != provisao)
        return std::nullopt;
    return QStringLiteral("A importação é feita para os lançamentos de provisões e baixas\r\n"
                          "diferenciados através do campo situação no sistema Financeiro.\r\n"
                          "Para que o processo possa prosseguir, defina estas situações\r\n"
                          "acessando o cadastro de empresas e escolhendo a aba Financeiro.");
}

CondicaoSql CondicaoPagarReceber(QChar tipo, bool baixa, const QString& configuracao, int loteOrigem,
                                 bool tabelaSimples) {
    const QString p = QString(tipo.toUpper()) + (baixa ? u'B' : u'V');
    const bool pagar = tipo.toUpper() == u'P';
    CondicaoSql c;
    c.texto = QStringLiteral("(SIT_LAN = :%1SIT)").arg(p);
    c.parametros[p + QStringLiteral("SIT")] = PosicaoConfiguracao(configuracao, baixa ? 22 : 21).trimmed();
    c.texto += QStringLiteral(" AND (%1 BETWEEN :DATA1 AND :DATA2)").arg(baixa ? QStringLiteral("DAT_LAN") : QStringLiteral("VEN_LAN"));
    if (tabelaSimples && loteOrigem > 0) {
        c.texto += QStringLiteral(" AND (LOT_LAN = :%1LOTE)").arg(p);
        c.parametros[p + QStringLiteral("LOTE")] = loteOrigem;
    }
    c.texto += QStringLiteral(" AND (ORL_LAN = '' OR ORL_LAN IS NULL OR ORL_LAN = :%1O1 OR ORL_LAN = :%1O2)").arg(p);
    c.parametros[p + QStringLiteral("O1")] = pagar ? QStringLiteral("MAI") : QStringLiteral("GMR");
    c.parametros[p + QStringLiteral("O2")] = pagar ? (baixa ? QStringLiteral("CMP") : QStringLiteral("GMP")) : QStringLiteral("GMR");
    return c;
}
