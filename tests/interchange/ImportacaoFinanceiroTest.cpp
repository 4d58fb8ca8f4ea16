// The financial mapping as one table: each source row with the rules of
// its run, the entry it writes (or not), the totals it moves and its record.

#include "interchange/ImportacaoFinanceiro.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

// Parses a typed money text with a decimal comma. A text that does not parse leaves the default
// Money.
Money M(const char* t) {
    Money m;
    Money::parseTyped(QString::fromLatin1(t), m);
    return m;
}

// Rules for one run: settlement code "B" and batch "001/2024". The default format is -1, and
// separados decides whether the credit history is kept apart from the debit one. The chart lookup
// knows only "1.1.01", as reduced code 101 with digit 7, so every other account prints as 0/0.
RegrasFinanceiro regras(int formato = -1, bool separados = true) {
    RegrasFinanceiro r;
    r.codigoBaixa = "B";
    r.historicosSeparados = separados;
    r.formatoHistorico = formato;
    r.lote = "001/2024";
    r.codigoDoPlano = [](const QString& conta) -> std::optional<std::pair<qint64, qint64>> {
        if (conta == "1.1.01")
            return std::pair<qint64, qint64>{101, 7};
        return std::nullopt;
    };
    return r;
}

// A payable whose situacao "B" equals the rules' codigoBaixa, with both accounts, history code 12
// and variable history "ALUGUEL". The cases below change one field of it at a time.
PagarReceber pagar() {
    PagarReceber p;
    p.tipo = u'P';
    p.numero = 40;
    p.data = QDate(2024, 1, 10);
    p.vencimento = QDate(2024, 1, 20);
    p.valor = M("150,00");
    p.contaDebito = "2.1.01";
    p.contaCredito = "1.1.01";
    p.centro = "CC";
    p.historico = 12;
    p.documento = 0;
    p.historicoVariavel = "ALUGUEL";
    p.situacao = "B";
    return p;
}

// "written? origin date value D C CRD/DDV CRC/DCV CHC HVD|HVC VIN -> debit/credit ; record"
QString resumo(const EntradaFinanceira& e) {
    // The entry's fields appear only when grava is set; otherwise the summary starts with "-".
    const Lancamento& l = e.lancamento;
    const RegistroFinanceiro& t = e.registro;
    QString s = e.grava ? QString("%1 %2 %3 %4 D=%5 C=%6 %7/%8 %9/%10 CHC=%11 H=%12|%13 V=%14 -> %15/%16")
                              .arg(l.numero)
                              .arg(l.origem)
                              .arg(l.data.toString("dd/MM"))
                              .arg(l.valor.format())
                              .arg(l.contaFiscalDebito, l.contaFiscalCredito)
                              .arg(l.reduzidoDebito)
                              .arg(l.digitoDebito)
                              .arg(l.reduzidoCredito)
                              .arg(l.digitoCredito)
                              .arg(l.historicoCredito)
                              .arg(l.historicoVariavelDebito, l.historicoVariavelCredito)
                              .arg(l.vinculo)
                              .arg(e.debito.format(), e.credito.format())
                        : QString("-");
    // The record half is printed for every row, written or not, so a skipped row's zero number and
    // "NÃO" status are checked too.
    return s + QString(" ; %1 %2 %3 %4 %5 %6").arg(t.NUM_LCT).arg(t.COR_LCT).arg(t.DAT_LCT.toString("dd/MM"))
                   .arg(t.VAL_LCT.format(), t.STATUS, t.R_P);
}

} // namespace

TEST(MapeamentoFinanceiro, TabelaDeLinhas) {
    using Fonte = std::variant<PagarReceber, std::pair<LancamentoPreparado, qint64>, std::pair<Cheque, bool>>;
    struct Caso {
        const char* nome;
        Fonte fonte;
        RegrasFinanceiro regras;
        const char* esperado;
    };
    PagarReceber zero = pagar();
    zero.valor = Money();
    PagarReceber semContas = pagar();
    semContas.contaDebito.clear();
    semContas.contaCredito.clear();
    // An open receivable: "A" is not the settlement code. The expected row dates it by its due
    // date, 20/01, and gives origin FR.
    PagarReceber provisao = pagar();
    provisao.situacao = "A";
    provisao.tipo = u'R';
    PagarReceber comNome = pagar();
    comNome.documento = 55;
    comNome.nomeParte = "ACME";
    // A prepared entry with only a debit account and separate debit and credit variable histories.
    LancamentoPreparado principal;
    principal.registro = 7;
    principal.origem = "FNR";
    principal.data = QDate(2024, 1, 5);
    principal.valor = M("10,00");
    principal.contaDebito = "1.1.01";
    principal.historicoCredito = 3;
    principal.historicoVariavelDebito = "PREP";
    principal.historicoVariavelCredito = "PREPC";
    LancamentoPreparado semRegistro = principal; // no source record: no identity for a re-run
    semRegistro.registro = 0;
    Cheque pago;
    pago.tipo = u'P';
    pago.lancamento = 40;
    pago.numero = 123;
    pago.data = QDate(2024, 1, 11);
    pago.vencimento = QDate(2024, 1, 25);
    pago.valor = M("80,00");
    pago.conta = "1.1.01";
    pago.historico = "FORNECEDOR";
    Cheque recebido = pago;
    recebido.tipo = u'R';
    recebido.operacao = 9;
    // Format 3 with cheques dated by due date, which the paid cheque case shows as 25/01 instead
    // of 11/01.
    RegrasFinanceiro porVencimento = regras(3);
    porVencimento.chequePorVencimento = true;
    // A default date: the settled payable's entry and its record both carry 31/01 in place of
    // 10/01.
    RegrasFinanceiro padrao = regras();
    padrao.dataPadrao = QDate(2024, 1, 31);

    // Traced through the first case, credit 1.1.01 finds 101/7 in the chart while debit 2.1.01
    // finds nothing and shows 0/0, and both totals move 150,00. When only one account is filled,
    // as in "prepared main", only that side's total moves (10,00/0,00). With separados false the
    // credit history and CHC come out empty.
    const Caso casos[] = {
        {"settled payable", pagar(), regras(),
         "5 FP 10/01 150,00 D=2.1.01 C=1.1.01 0/0 101/7 CHC=12 H=ALUGUEL|ALUGUEL V=0 -> 150,00/150,00 ; 5 40 10/01 "
         "150,00 SIM Pagar"},
        {"value 0", zero, regras(), "- ; 0 40 10/01 0,00 NÃO Pagar"},
        {"no accounts", semContas, regras(), "- ; 0 40 10/01 150,00 NÃO Pagar"},
        {"provision: due date", provisao, regras(2, false),
         "5 FR 20/01 150,00 D=2.1.01 C=1.1.01 0/0 101/7 CHC=0 H=0 ALUGUEL| V=0 -> 150,00/150,00 ; 5 40 20/01 150,00 "
         "SIM Receber"},
        {"format 0 with a name", comNome, regras(0),
         "5 FP 10/01 150,00 D=2.1.01 C=1.1.01 0/0 101/7 CHC=12 H=55 ACME ALUGUEL|55 ACME ALUGUEL V=0 -> "
         "150,00/150,00 ; 5 40 10/01 150,00 SIM Pagar"},
        {"format 4", comNome, regras(4),
         "5 FP 10/01 150,00 D=2.1.01 C=1.1.01 0/0 101/7 CHC=12 H=55 ACME ALUGUEL|55 ALUGUEL V=0 -> 150,00/150,00 ; "
         "5 40 10/01 150,00 SIM Pagar"},
        {"default date", pagar(), padrao,
         "5 FP 31/01 150,00 D=2.1.01 C=1.1.01 0/0 101/7 CHC=12 H=ALUGUEL|ALUGUEL V=0 -> 150,00/150,00 ; 5 40 31/01 "
         "150,00 SIM Pagar"},
        {"prepared main", std::pair{principal, qint64(0)}, regras(),
         "5 FR 05/01 10,00 D=1.1.01 C= 101/7 0/0 CHC=3 H=PREP|PREPC V=0 -> 10,00/0,00 ; 5 7 05/01 10,00 SIM Receber"},
        {"prepared linked", std::pair{principal, qint64(4)}, regras(-1, false),
         "5 FR 05/01 10,00 D=1.1.01 C= 101/7 0/0 CHC=0 H=PREP| V=4 -> 10,00/0,00 ; 5 7 05/01 10,00 SIM Receber"},
        {"prepared without its source record", std::pair{semRegistro, qint64(0)}, regras(),
         "- ; 0 0 05/01 10,00 NÃO Receber"},
        {"paid cheque", std::pair{pago, false}, porVencimento,
         "5 FCP 25/01 80,00 D= C=1.1.01 0/0 0/0 CHC=0 H=Nº Cheque: 123, FORNECEDOR|FORNECEDOR V=0 -> 0,00/80,00 ; 5 "
         "40 25/01 80,00 SIM Cheque Pagar"},
        {"received cheque, settled", std::pair{recebido, true}, regras(),
         "5 FCR 11/01 80,00 D=1.1.01 C= 0/0 0/0 CHC=0 H=|FORNECEDOR V=0 -> 80,00/0,00 ; 5 40 11/01 80,00 SIM Cheque "
         "Receber"},
        {"received cheque, no settlement", std::pair{recebido, false}, regras(),
         "- ; 0 40 11/01 80,00 NÃO Cheque Receber"},
    };
    for (const Caso& c : casos) {
        EntradaFinanceira e;
        if (const auto* p = std::get_if<PagarReceber>(&c.fonte))
            e = MapeiaPagarReceber(*p, c.regras);
        else if (const auto* f = std::get_if<std::pair<LancamentoPreparado, qint64>>(&c.fonte))
            e = MapeiaPreparado(f->first, f->second, c.regras);
        else if (const auto* q = std::get_if<std::pair<Cheque, bool>>(&c.fonte))
            e = MapeiaCheque(q->first, q->second, c.regras);
        // The writer numbers the entry; the record then follows the row.
        EXPECT_EQ(e.registro.NUM_LCT, 0) << c.nome;
        if (e.grava) {
            e.lancamento.numero = 5;
            EntradaGravada(e);
        }
        EXPECT_EQ(resumo(e), QString::fromUtf8(c.esperado)) << c.nome;
        // Each written entry takes the batch from the rules.
        if (e.grava)
            EXPECT_EQ(e.lancamento.lote, "001/2024") << c.nome;
    }

    // History format 4 on a cheque: the settled record's history, then the
    // cheque's number and history; the cheque's own alone when it settles none.
    EXPECT_EQ(MapeiaCheque(recebido, true, regras(4), "55 ACME ALUGUEL").lancamento.historicoVariavelDebito,
              "55 ACME ALUGUEL - Nº Cheque: 123, FORNECEDOR");
    // With no settled history given, format 4 yields the cheque's own number and history alone,
    // with no " - " joint.
    EXPECT_EQ(MapeiaCheque(pago, false, regras(4)).lancamento.historicoVariavelDebito, "Nº Cheque: 123, FORNECEDOR");
}
