#include "interchange/ImportaCfop.h"

#include "platform/db/Query.h"

int UltimoDiaDoMes(int mes, int ano) {
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12)
        return 0;
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return mes == 2 && bissexto ? 29 : kDias[mes - 1];
}

std::optional<PeriodoCfop> PeriodoDoMes(int mes, int ano) {
    if (mes < 1 || mes > 12 || ano < 1 || ano > 9999)
        return std::nullopt;
    return PeriodoCfop{QDate(ano, mes, 1), QDate(ano, mes, UltimoDiaDoMes(mes, ano))};
}

FonteCfop FonteDosTotais(QChar tipoEmpresa, QChar livrosPequenaEmpresa) {
    const QChar t = tipoEmpresa.toUpper();
    if (t == u'G' || t == u'P')
        return FonteCfop::Detalhada;
    if (t == u'M' || t == u'R')
        return livrosPequenaEmpresa.toUpper() == u'S' ? FonteCfop::Detalhada : FonteCfop::Simplificada;
    return FonteCfop::Nenhuma;
}

QList<TotalCfop> TotaisPorCfop(const QString& pasta, FonteCfop fonte, const PeriodoCfop& periodo) {
    if (fonte == FonteCfop::Nenhuma)
        throw db::Error("Não foi possível abrir consulta dos lançamentos de entradas. Processo cancelado!");
    QList<TotalCfop> r;
    for (const bool entrada : {true, false}) {
        db::Query q;
        q.setDatabaseName(pasta);
        if (fonte == FonteCfop::Simplificada) {
            q.addLine(QStringLiteral("SELECT NAT_SUM AS CODIGO, SUM(VAL_SUM) AS VALCONT FROM TBSUM"));
            q.addLine(QStringLiteral("WHERE (TIP_SUM = :TIPO) AND (DAT_SUM BETWEEN :DATA1 AND :DATA2)"));
            q.setParam(QStringLiteral("TIPO"), entrada ? 1 : 2);
        } else if (entrada) {
            q.addLine(QStringLiteral("SELECT NAT_LEC AS CODIGO, SUM(VAL_LEC) AS VALCONT FROM TBLEC"));
            q.addLine(QStringLiteral("WHERE (DEN_LEC BETWEEN :DATA1 AND :DATA2)"));
        } else {
            q.addLine(QStringLiteral("SELECT NAT_LSC AS CODIGO, SUM(VAL_LSC) AS VALCONT FROM TBLSC"));
            q.addLine(QStringLiteral("WHERE (DEM_LSC BETWEEN :DATA1 AND :DATA2)"));
            q.addLine(QStringLiteral("AND ((CAN_LSC <> :CANCELADO) OR (CAN_LSC IS NULL))"));
            q.setParam(QStringLiteral("CANCELADO"), QStringLiteral("S"));
        }
        q.addLine(QStringLiteral("GROUP BY CODIGO ORDER BY CODIGO"));
        q.setParam(QStringLiteral("DATA1"), periodo.inicio);
        q.setParam(QStringLiteral("DATA2"), periodo.fim);
        q.open();
        for (q.first(); !q.eof(); q.next())
            r << TotalCfop{q.field(0).asString().trimmed(), q.field(1).asMoney(), entrada};
    }
    return r;
}

MotivoCfop ClassificaLinhaCfop(const LinhaCfop& linha, const std::function<bool(const QString&)>& sintetica,
                               Money* valor) {
    if (linha.cfop.trimmed().isEmpty())
        return MotivoCfop::SemCfop;
    Money v;
    if (!Money::parseTyped(linha.valor.trimmed(), v))
        return MotivoCfop::NaoNumerico;
    if (v.isZero())
        return MotivoCfop::Zero;
    if (v < Money())
        return MotivoCfop::Negativo;
    for (const QString& conta : {linha.debito.trimmed(), linha.credito.trimmed()})
        if (!conta.isEmpty() && sintetica && sintetica(conta))
            return MotivoCfop::ContaSintetica;
    if (valor)
        *valor = v;
    return MotivoCfop::Gravar;
}

QString DescricaoMotivoCfop(MotivoCfop motivo) {
    switch (motivo) {
    case MotivoCfop::Gravar:
        return {};
    case MotivoCfop::SemCfop:
        return QStringLiteral("CFOP não informado");
    case MotivoCfop::NaoNumerico:
        return QStringLiteral("Valor não numérico");
    case MotivoCfop::Zero:
        return QStringLiteral("Valor zero");
    case MotivoCfop::Negativo:
        return QStringLiteral("Valor negativo");
    case MotivoCfop::ContaSintetica:
        return QStringLiteral("Conta sintética");
    }
    return {};
}
