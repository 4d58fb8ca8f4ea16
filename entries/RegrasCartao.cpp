#include "entries/RegrasCartao.h"

#include "core/CodigosConta.h"
#include "core/ConfigEmpresa.h"
#include "entries/Lancamento.h"
#include "platform/db/Query.h"

namespace {

QDate dataDe(const QString& texto) {
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

bool vazia(const QString& texto) {
    const QString t = texto.trimmed();
    return t.isEmpty() || t == QStringLiteral("/  /");
}

QString campoDoLote(const QString& pasta, const QString& lote, const QString& campo) {
    if (lote.trimmed().isEmpty())
        return {};
    db::Query q;
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT GRD_LOT, GRC_LOT, CCD_LOT FROM TbCtl WHERE NUM_LOT = :LOTE"));
    q.setParam(QStringLiteral("LOTE"), lote.trimmed());
    q.open();
    return q.eof() ? QString() : q.field(campo).asString().trimmed();
}

} // namespace

QDate DataPadraoDoPeriodo(const QDate& hoje, int mes, int ano, int diaFixado) {
    if (mes < 1 || mes > 12 || ano <= 0)
        return {};
    const int ultimo = QDate(ano, mes, 1).daysInMonth();
    const int dia = diaFixado > 0 ? diaFixado : hoje.day();
    return QDate(ano, mes, qMin(dia, ultimo));
}

QString VerificaVencimento(const QString& data, const QString& vencimento) {
    const QDate v = dataDe(vencimento);
    if (!v.isValid())
        return QStringLiteral("Data de Vencimento inválida");
    const QDate d = dataDe(data);
    if (d.isValid() && d > v)
        return QStringLiteral("Data de Vencimento não pode ser anterior a Data do Lançamento");
    return {};
}

QString VerificaPagamento(const QString& data, const QString& pagamento) {
    if (vazia(pagamento))
        return {};
    const QDate p = dataDe(pagamento);
    const QDate d = dataDe(data);
    if (!p.isValid() || !d.isValid())
        return QStringLiteral("Data inválida");
    if (d > p)
        return QStringLiteral("Data do Pagamento não pode ser menor que a Data do Lançamento");
    return {};
}

QDate DataPropostaNoLote(const QDate& atual, const QDate& inicio, const QDate& fim) {
    if (!inicio.isValid() || !fim.isValid())
        return {};
    return atual.isValid() && atual >= inicio && atual <= fim ? atual : inicio;
}

std::optional<QString> GrupoEncerradoNaData(const QString& pasta, const QDate& data) {
    if (!data.isValid())
        return std::nullopt;
    db::Query q;
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT GRU_ENC FROM TbEnc"));
    q.addLine(QStringLiteral("WHERE INI_ENC <= :DATA AND FIM_ENC >= :DATA"));
    q.addLine(QStringLiteral("ORDER BY NUM_ENC"));
    q.setParam(QStringLiteral("DATA"), data);
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.field(QStringLiteral("GRU_ENC")).asString().trimmed();
}

QString AvisoEncerramento(const QString& grupo) {
    return QStringLiteral(
               "A data informada compreende o período do encerramento\r\nde exercício para o grupo ") +
           grupo;
}

QString ContaOuGrupoDoLote(const QString& pasta, const QString& lote, QChar lado) {
    return campoDoLote(pasta, lote, lado == u'D' ? QStringLiteral("GRD_LOT") : QStringLiteral("GRC_LOT"));
}

QString ContaFixadaDoLote(const QString& pasta, const QString& lote, QChar lado) {
    const QString conta = ContaOuGrupoDoLote(pasta, lote, lado);
    return conta.isEmpty() || ContaSintetica(conta) ? QString() : conta;
}

QString RecusaContaDoLote(const QString& fixada, const QString& conta) {
    const QString a = conta.trimmed();
    if (fixada.isEmpty() || a.isEmpty())
        return {};
    if (!ContaSintetica(fixada))
        return fixada == a ? QString()
                           : QStringLiteral("Erro:\r\nA conta informada ") + a +
                                 QStringLiteral(" não é a mesma fixada no cadastro") + QStringLiteral("\r\n") +
                                 QStringLiteral("do lote em uso ") + fixada;
    return ContaDoGrupo(fixada, a) ? QString()
                                   : QStringLiteral("Erro:\r\nA conta informada ") + a +
                                         QStringLiteral(" não pertence ao grupo") + QStringLiteral("\r\n") +
                                         QStringLiteral("fixado no cadastro do lote em uso ") + fixada;
}

QString CentroCustoDoLote(const QString& pasta, const QString& lote) {
    return campoDoLote(pasta, lote, QStringLiteral("CCD_LOT"));
}

QString GuardaDoPlano(const ConfiguracaoEmpresa& cfg, const Lancamento& l, const QString& acao) {
    const bool secundario = cfg.planoSecundario();
    if (secundario == l.planoSecundario())
        return {};
    return QStringLiteral("Este Lançamento Foi Feito pelo plano de contas ") +
           (secundario ? QStringLiteral("principal") : QStringLiteral("Secundário")) +
           QStringLiteral("!\r\nAltere seu plano de contas para ") + acao +
           QStringLiteral(" este lançamento!");
}

QString GuardaAlteracao(const ConfiguracaoEmpresa& cfg, const Lancamento& l, bool comLote) {
    if (QString m = GuardaDoPlano(cfg, l, QStringLiteral("alterar")); !m.isEmpty())
        return m;
    if (!cfg.marcado(67) && !comLote && l.deEncerramento())
        return QStringLiteral("Impossível alterar lançamento gerado por encerramento de exercício!");
    return {};
}

QString GuardaExclusao(const Lancamento& l, bool comLote) {
    if (!comLote && l.deEncerramento())
        return QStringLiteral("Impossível excluir lançamento gerado por encerramento de exercício!");
    return {};
}
