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
