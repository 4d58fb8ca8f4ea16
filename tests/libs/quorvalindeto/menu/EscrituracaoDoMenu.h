#pragma once

// What the books of the menu's tests print from, besides the entries: the
// year 2024 closed and a DRE model, in the working company's folder.

#include "core/Contexto.h"
#include "entries/Encerramento.h"
#include "tests/support/ConsultaSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <utility>

namespace menutest {

// The year 2024 closed: the result group "3" into the accumulated profit
// (2.3.01, reduced 231) or loss (2.3.02, reduced 232).
inline void encerra2024() {
    CartaoEncerramento c;
    c.inicio = QDate(2024, 1, 1);
    c.fim = c.dataLancamentos = QDate(2024, 12, 31);
    c.contaLucro = "2.3.01";
    c.reduzidoLucro = 231;
    c.contaPrejuizo = "2.3.02";
    c.reduzidoPrejuizo = 232;
    c.grupos = {"3"};
    ServicoEncerramento encerramento;
    const RespostaEncerramento r = encerramento.encerra(c);
    ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
}

// A DRE model of the line and link tables named (the main set's, or the
// second set's "TbDREM2"/"TbDRED2"): revenue (3.1.01), expenses (3.1.02) and
// the result by lines, each description after `prefixo`.
inline void modeloDoDre(const QString& prefixo = {}, const QString& linhas = "TbDREM",
                        const QString& vinculos = "TbDRED") {
    for (const auto& [codigo, descricao, origem] :
         std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"1.00", "RECEITA BRUTA", "1"}, {"2.00", "DESPESAS", "1"}, {"3.00", "RESULTADO LIQUIDO", "2"}})
        ASSERT_EQ(1, testsupport::executaSql(DiretorioEmpresa,
                                             "INSERT INTO " + linhas +
                                                 " (COD_DREM, DES_DREM, ORG_DREM) VALUES (:P0, :P1, :P2)",
                                             {codigo, prefixo + descricao, origem}));
    for (const auto& [linha, vinculo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"1.00", "3.1.01"}, {"2.00", "3.1.02"}, {"3.00", "1.00"}, {"3.00", "2.00"}})
        ASSERT_EQ(
            1, testsupport::executaSql(DiretorioEmpresa,
                                       "INSERT INTO " + vinculos + " (COD_DRED, VIN_DRED) VALUES (:P0, :P1)",
                                       {linha, vinculo}));
}

} // namespace menutest
