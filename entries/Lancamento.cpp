#include "entries/Lancamento.h"

#include "core/CodigosConta.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

const QStringList& ColunasDoLancamento() {
    static const QStringList colunas{
        "NUM_LCT", "DAT_LCT", "CFD_LCT", "CCD_LCT", "CHD_LCT", "HVD_LCT", "CFC_LCT", "CHC_LCT",
        "HVC_LCT", "VAL_LCT", "ORL_LCT", "COR_LCT", "ASS_OPR", "LOT_LCT", "CGD_LCT", "CGC_LCT",
        "CCC_LCT", "RED_LCT", "ENC_LCT", "ALT_LCT", "CAI_LCT", "CRD_LCT", "CRC_LCT", "PLA_LCT",
        "VIN_LCT", "DDV_LCT", "DCV_LCT", "DTV_LCT", "DTP_LCT"};
    return colunas;
}

Lancamento LeLancamento(db::Dataset& d) {
    const auto s = [&](const char* c) { return d.field(QLatin1String(c)).asString(); };
    const auto i = [&](const char* c) { return d.field(QLatin1String(c)).asInteger(); };
    Lancamento l;
    l.numero = i("NUM_LCT");
    l.data = d.field(QStringLiteral("DAT_LCT")).asDate();
    l.contaFiscalDebito = s("CFD_LCT");
    l.centroCustoDebito = s("CCD_LCT");
    l.historicoDebito = i("CHD_LCT");
    l.historicoVariavelDebito = s("HVD_LCT");
    l.contaFiscalCredito = s("CFC_LCT");
    l.historicoCredito = i("CHC_LCT");
    l.historicoVariavelCredito = s("HVC_LCT");
    l.valor = d.field(QStringLiteral("VAL_LCT")).asMoney();
    l.origem = s("ORL_LCT");
    l.registroOrigem = i("COR_LCT");
    l.assinatura = i("ASS_OPR");
    l.lote = s("LOT_LCT");
    l.contaGerencialDebito = s("CGD_LCT");
    l.contaGerencialCredito = s("CGC_LCT");
    l.centroCustoCredito = s("CCC_LCT");
    l.receitaDespesa = i("RED_LCT");
    l.encerramento = i("ENC_LCT");
    l.alt = s("ALT_LCT");
    l.cai = s("CAI_LCT");
    l.reduzidoDebito = i("CRD_LCT");
    l.reduzidoCredito = i("CRC_LCT");
    l.plano = i("PLA_LCT");
    l.vinculo = i("VIN_LCT");
    l.digitoDebito = i("DDV_LCT");
    l.digitoCredito = i("DCV_LCT");
    l.vencimento = d.field(QStringLiteral("DTV_LCT")).asDate();
    l.pagamento = d.field(QStringLiteral("DTP_LCT")).asDate();
    return l;
}

void EscreveLancamento(db::Dataset& d, const Lancamento& l) {
    const auto t = [&](const char* c, const QString& v) { d.field(QLatin1String(c)).setString(v.trimmed()); };
    const auto i = [&](const char* c, qint64 v) { d.field(QLatin1String(c)).setInteger(v); };
    const auto data = [&](const char* c, const QDate& v) {
        if (v.isValid())
            d.field(QLatin1String(c)).setDate(v);
        else
            d.field(QLatin1String(c)).clear();
    };
    i("NUM_LCT", l.numero);
    data("DAT_LCT", l.data);
    t("CFD_LCT", l.contaFiscalDebito);
    t("CCD_LCT", l.centroCustoDebito);
    i("CHD_LCT", l.historicoDebito);
    d.field(QStringLiteral("HVD_LCT")).setString(l.historicoVariavelDebito);
    t("CFC_LCT", l.contaFiscalCredito);
    i("CHC_LCT", l.historicoCredito);
    d.field(QStringLiteral("HVC_LCT")).setString(l.historicoVariavelCredito);
    d.field(QStringLiteral("VAL_LCT")).setMoney(l.valor);
    t("ORL_LCT", l.origem);
    i("COR_LCT", l.registroOrigem);
    i("ASS_OPR", l.assinatura);
    t("LOT_LCT", l.lote);
    t("CGD_LCT", l.contaGerencialDebito);
    t("CGC_LCT", l.contaGerencialCredito);
    t("CCC_LCT", l.centroCustoCredito);
    i("RED_LCT", l.receitaDespesa);
    i("ENC_LCT", l.encerramento);
    t("ALT_LCT", l.alt);
    t("CAI_LCT", l.cai);
    i("CRD_LCT", l.reduzidoDebito);
    i("CRC_LCT", l.reduzidoCredito);
    i("PLA_LCT", l.plano);
    i("VIN_LCT", l.vinculo);
    i("DDV_LCT", l.digitoDebito);
    i("DCV_LCT", l.digitoCredito);
    data("DTV_LCT", l.vencimento);
    data("DTP_LCT", l.pagamento);
}

void DefineParametros(db::Query& q, const Lancamento& l) {
    const auto data = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    q.setParam("NUM_LCT", l.numero);
    q.setParam("DAT_LCT", data(l.data));
    q.setParam("CFD_LCT", l.contaFiscalDebito.trimmed());
    q.setParam("CCD_LCT", l.centroCustoDebito.trimmed());
    q.setParam("CHD_LCT", l.historicoDebito);
    q.setParam("HVD_LCT", l.historicoVariavelDebito);
    q.setParam("CFC_LCT", l.contaFiscalCredito.trimmed());
    q.setParam("CHC_LCT", l.historicoCredito);
    q.setParam("HVC_LCT", l.historicoVariavelCredito);
    q.setParam("VAL_LCT", l.valor.toDouble());
    q.setParam("ORL_LCT", l.origem);
    q.setParam("COR_LCT", l.registroOrigem);
    q.setParam("ASS_OPR", l.assinatura);
    q.setParam("LOT_LCT", l.lote);
    q.setParam("CGD_LCT", l.contaGerencialDebito.trimmed());
    q.setParam("CGC_LCT", l.contaGerencialCredito.trimmed());
    q.setParam("CCC_LCT", l.centroCustoCredito.trimmed());
    q.setParam("RED_LCT", l.receitaDespesa);
    q.setParam("ENC_LCT", l.encerramento);
    q.setParam("ALT_LCT", l.alt);
    q.setParam("CAI_LCT", l.cai);
    q.setParam("CRD_LCT", l.reduzidoDebito);
    q.setParam("CRC_LCT", l.reduzidoCredito);
    q.setParam("PLA_LCT", l.plano);
    q.setParam("VIN_LCT", l.vinculo);
    q.setParam("DDV_LCT", l.digitoDebito);
    q.setParam("DCV_LCT", l.digitoCredito);
    q.setParam("DTV_LCT", data(l.vencimento));
    q.setParam("DTP_LCT", data(l.pagamento));
}

int PlanoDaConfiguracao(const QString& configuracaoEmpresa) {
    return PosicaoConfiguracao(configuracaoEmpresa, 73) == QLatin1String("1") ? 2 : 1;
}

SistemaDeOrigem SistemaDaOrigem(const QString& origem) {
    const QString o = origem.trimmed().toUpper();
    if (o.startsWith(QLatin1String("FM")))
        return SistemaDeOrigem::FolhaDePagamento;
    if (o.startsWith(u'A'))
        return SistemaDeOrigem::Armazenagem;
    if (o.startsWith(u'F'))
        return SistemaDeOrigem::Financeiro;
    if (o.startsWith(u'L'))
        return SistemaDeOrigem::LivrosFiscais;
    return SistemaDeOrigem::Nenhum;
}

const QStringList& CodigosDeOrigem() {
    static const QStringList codigos{
        "FP",  "FR",  "FNP", "FNR", "FCP", "FCR", "FM",  "LFE", "LFN", "LFS", "LFM", "LFI", "LFA",
        "LFP", "LFB", "LFQ", "LFT", "DF",  "CMC", "CDV", "CBE", "CMV", "CMS", "CMO", "CMI", "CDC",
        "CBS", "PDS", "TXT"};
    return codigos;
}

bool ChaveDeLoteValida(const QString& lote) {
    static const QRegularExpression chave(QStringLiteral("^[0-9]{3}/[0-9]{4}$"));
    return chave.match(lote).hasMatch();
}

QStringList InvariantesQuebradas(const Lancamento& l) {
    QStringList quebradas;
    if (l.numero <= 0)
        quebradas << QStringLiteral("número");
    if (!l.data.isValid())
        quebradas << QStringLiteral("data");
    if (l.vinculo < 0 || (l.vinculo != 0 && l.vinculo == l.numero))
        quebradas << QStringLiteral("vínculo");
    if (!l.temDebito() && !l.temCredito() && l.contaGerencialDebito.trimmed().isEmpty() &&
        l.contaGerencialCredito.trimmed().isEmpty())
        quebradas << QStringLiteral("contas");
    if (l.temDebito() && l.contaFiscalDebito.trimmed() == l.contaFiscalCredito.trimmed())
        quebradas << QStringLiteral("contas fiscais iguais");
    if (l.plano < 0 || l.plano > 2)
        quebradas << QStringLiteral("plano");
    if (!l.lote.isEmpty() && l.lote != QLatin1String("0") && !ChaveDeLoteValida(l.lote))
        quebradas << QStringLiteral("lote");
    if (l.encerramento > 0 && (l.lote != QLatin1String("0") || !l.origem.isEmpty()))
        quebradas << QStringLiteral("encerramento");
    if (!l.origem.isEmpty() && !CodigosDeOrigem().contains(l.origem.trimmed().toUpper()))
        quebradas << QStringLiteral("origem");
    if (l.reduzidoDebito > 0 && !l.temDebito())
        quebradas << QStringLiteral("reduzido débito");
    if (l.reduzidoCredito > 0 && !l.temCredito())
        quebradas << QStringLiteral("reduzido crédito");
    if ((l.vencimento.isValid() && l.vencimento < l.data) || (l.pagamento.isValid() && l.pagamento < l.data))
        quebradas << QStringLiteral("vencimento/pagamento");
    return quebradas;
}
