/*
 * Reads, writes and checks journal rows. Each column is named once in ColunasDoLancamento and
 * reached by its place through the Coluna enum. LeLancamento turns a dataset row into a
 * Lancamento. EscreveLancamento and InsereLancamento share EscreveColunas to fill a dataset record
 * or a prepared insert, and DefineParametros binds the same values as named query parameters. The
 * remaining functions answer small questions about a row: the plan from the company configuration,
 * the origin system and accepted origin codes, the batch key's shape, and which invariants a row
 * breaks.
 */
#include "entries/Lancamento.h"

#include "core/CodigosConta.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/RowInsert.h"


// The order of these names is the Coluna enum's order, so a column added or moved here must be
// added or moved there in the same place.
const QStringList& ColunasDoLancamento() {
    static const QStringList colunas{
        "NUM_LCT", "DAT_LCT", "CFD_LCT", "CCD_LCT", "CHD_LCT", "HVD_LCT", "CFC_LCT", "CHC_LCT",
        "HVC_LCT", "VAL_LCT", "ORL_LCT", "COR_LCT", "ASS_OPR", "LOT_LCT", "CGD_LCT", "CGC_LCT",
        "CCC_LCT", "RED_LCT", "ENC_LCT", "ALT_LCT", "CAI_LCT", "CRD_LCT", "CRC_LCT", "PLA_LCT",
        "VIN_LCT", "DDV_LCT", "DCV_LCT", "DTV_LCT", "DTP_LCT"};
    return colunas;
}

namespace {

// The columns by their place in ColunasDoLancamento().
enum Coluna {
    // Each value is its column's index in ColunasDoLancamento(), from NUM at 0 to DTP at 28.
    NUM, DAT, CFD, CCD, CHD, HVD, CFC, CHC, HVC, VAL, ORL, COR, ASS, LOT, CGD,
    CGC, CCC, RED, ENC, ALT, CAI, CRD, CRC, PLA, VIN, DDV, DCV, DTV, DTP
};

// A text as the journal keeps a code: without spaces at either end (the
// copy is made only when there are some).
QString SemEspacosNasPontas(const QString& v) {
    // For example, " 12 " becomes "12", while "12" and an empty text come back as they are, with
    // no copy made.
    return v.isEmpty() || (!v.front().isSpace() && !v.back().isSpace()) ? v : v.trimmed();
}

} // namespace

// The columns are found by name once per dataset (a loop over many rows of
// one table or query finds each by index), the reader and the writer each
// keeping their own.
Lancamento LeLancamento(db::Dataset& d) {
    // The cache is thread_local, so each thread keeps its own index lookup and no lock is needed
    // between threads.
    static thread_local db::FieldIndexes lidas(ColunasDoLancamento());
    const db::FieldIndexes::Found c = lidas.in(d);
    const auto campo = [&](Coluna k) { return c.field(d, k); };
    const auto s = [&](Coluna k) { return campo(k).asString(); };
    const auto i = [&](Coluna k) { return campo(k).asInteger(); };
    Lancamento l;
    l.numero = i(NUM);
    l.data = campo(DAT).asDate();
    l.contaFiscalDebito = s(CFD);
    l.centroCustoDebito = s(CCD);
    l.historicoDebito = i(CHD);
    l.historicoVariavelDebito = s(HVD);
    l.contaFiscalCredito = s(CFC);
    l.historicoCredito = i(CHC);
    l.historicoVariavelCredito = s(HVC);
    l.valor = campo(VAL).asMoney();
    l.origem = s(ORL);
    l.registroOrigem = i(COR);
    l.assinatura = i(ASS);
    l.lote = s(LOT);
    l.contaGerencialDebito = s(CGD);
    l.contaGerencialCredito = s(CGC);
    l.centroCustoCredito = s(CCC);
    l.receitaDespesa = i(RED);
    l.encerramento = i(ENC);
    l.alt = s(ALT);
    l.cai = s(CAI);
    l.reduzidoDebito = i(CRD);
    l.reduzidoCredito = i(CRC);
    l.plano = i(PLA);
    l.vinculo = i(VIN);
    l.digitoDebito = i(DDV);
    l.digitoCredito = i(DCV);
    l.vencimento = campo(DTV).asDate();
    l.pagamento = campo(DTP).asDate();
    return l;
}

namespace {

// Every column of the row through a writer that takes each value by the
// column's place: a dataset's record or a prepared insert.
template <typename Escrita>
void EscreveColunas(Escrita& e, const Lancamento& l) {
    // Code columns go through SemEspacosNasPontas, and an invalid date is written as null rather
    // than as a date.
    const auto t = [&](Coluna k, const QString& v) { e.texto(k, SemEspacosNasPontas(v)); };
    const auto data = [&](Coluna k, const QDate& v) {
        if (v.isValid())
            e.data(k, v);
        else
            e.nulo(k);
    };
    e.inteiro(NUM, l.numero);
    data(DAT, l.data);
    t(CFD, l.contaFiscalDebito);
    t(CCD, l.centroCustoDebito);
    e.inteiro(CHD, l.historicoDebito);
    // The variable history texts are written as typed, keeping any spaces at either end, unlike
    // the code columns.
    e.texto(HVD, l.historicoVariavelDebito);
    t(CFC, l.contaFiscalCredito);
    e.inteiro(CHC, l.historicoCredito);
    e.texto(HVC, l.historicoVariavelCredito);
    e.valor(VAL, l.valor);
    t(ORL, l.origem);
    e.inteiro(COR, l.registroOrigem);
    e.inteiro(ASS, l.assinatura);
    t(LOT, l.lote);
    t(CGD, l.contaGerencialDebito);
    t(CGC, l.contaGerencialCredito);
    t(CCC, l.centroCustoCredito);
    e.inteiro(RED, l.receitaDespesa);
    e.inteiro(ENC, l.encerramento);
    t(ALT, l.alt);
    t(CAI, l.cai);
    e.inteiro(CRD, l.reduzidoDebito);
    e.inteiro(CRC, l.reduzidoCredito);
    e.inteiro(PLA, l.plano);
    e.inteiro(VIN, l.vinculo);
    e.inteiro(DDV, l.digitoDebito);
    e.inteiro(DCV, l.digitoCredito);
    data(DTV, l.vencimento);
    data(DTP, l.pagamento);
}

} // namespace

void EscreveLancamento(db::Dataset& d, const Lancamento& l) {
    // This cache is kept apart from the reader's, so reading and writing the same dataset each
    // resolve their own indexes.
    static thread_local db::FieldIndexes escritas(ColunasDoLancamento());
    struct NoRegistro {
        db::Dataset& d;
        const db::FieldIndexes::Found c;
        db::Field campo(Coluna k) { return c.field(d, k); }
        void inteiro(Coluna k, qint64 v) { campo(k).setInteger(v); }
        void texto(Coluna k, const QString& v) { campo(k).setString(v); }
        void valor(Coluna k, Money v) { campo(k).setMoney(v); }
        void data(Coluna k, const QDate& v) { campo(k).setDate(v); }
        void nulo(Coluna k) { campo(k).clear(); }
    } e{d, escritas.in(d)};
    EscreveColunas(e, l);
}

void InsereLancamento(db::RowInsert& linhas, const Lancamento& l) {
    // A column the table lacks has position -1. Every position is checked before any value is set,
    // so a missing column throws before the row is touched.
    const QVector<int>& at = linhas.positions(ColunasDoLancamento());
    for (int k = 0; k < at.size(); ++k)
        if (at[k] < 0)
            throw db::Error(QStringLiteral("Campo %1 não encontrado em %2")
                                .arg(ColunasDoLancamento().at(k), linhas.tableName()));
    struct NaLinha {
        db::RowInsert& r;
        const QVector<int>& at;
        void inteiro(Coluna k, qint64 v) { r.setInteger(at[k], v); }
        void texto(Coluna k, const QString& v) { r.setText(at[k], v); }
        void valor(Coluna k, Money v) { r.setMoney(at[k], v); }
        void data(Coluna k, const QDate& v) { r.setDate(at[k], v); }
        void nulo(Coluna k) { r.setNull(at[k]); }
    } e{linhas, at};
    // If setting any value throws, the half-filled row is cancelled before the error goes on, so
    // no part of this row stays in the prepared insert for the next one.
    try {
        EscreveColunas(e, l);
    } catch (...) {
        linhas.cancel();
        throw;
    }
    // The row is inserted only after every column has been set.
    linhas.insert();
}

void DefineParametros(db::Query& q, const Lancamento& l) {
    // An invalid date is bound as an empty QVariant, that is, as null.
    const auto data = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    q.setParam("NUM_LCT", l.numero);
    q.setParam("DAT_LCT", data(l.data));
    // Here trimmed() gives the same text as SemEspacosNasPontas. As in the writers, the variable
    // histories and the other texts are bound untrimmed.
    q.setParam("CFD_LCT", l.contaFiscalDebito.trimmed());
    q.setParam("CCD_LCT", l.centroCustoDebito.trimmed());
    q.setParam("CHD_LCT", l.historicoDebito);
    q.setParam("HVD_LCT", l.historicoVariavelDebito);
    q.setParam("CFC_LCT", l.contaFiscalCredito.trimmed());
    q.setParam("CHC_LCT", l.historicoCredito);
    q.setParam("HVC_LCT", l.historicoVariavelCredito);
    // The money value is bound as a double, not as Money.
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
    // Only the text "1" at position 73 of the company configuration selects plan 2; any other
    // answer from PosicaoConfiguracao gives plan 1.
    return PosicaoConfiguracao(configuracaoEmpresa, 73) == QLatin1String("1") ? 2 : 1;
}

SistemaDeOrigem SistemaDaOrigem(const QString& origem) {
    // The origin is trimmed and upper-cased first, so " lfe" is handled as "LFE".
    const QString o = origem.trimmed().toUpper();
    // "FM" must be tested before the single "F": "FM" gives FolhaDePagamento, while "FR" or "FNP"
    // give Financeiro. An empty or unmatched origin gives Nenhum.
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
    // InvariantesQuebradas compares an origin with these codes after trimming and upper-casing it.
    static const QStringList codigos{
        "FP",  "FR",  "FNP", "FNR", "FCP", "FCR", "FM",  "LFE", "LFN", "LFS", "LFM", "LFI", "LFA",
        "LFP", "LFB", "LFQ", "LFT", "DF",  "CMC", "CDV", "CBE", "CMV", "CMS", "CMO", "CMI", "CDC",
        "CBS", "PDS", "TXT"};
    return codigos;
}

bool ChaveDeLoteValida(const QString& lote) {
    // "nnn/aaaa", ASCII digits: checked by hand, as every row saved asks it.
    if (lote.size() != 8 || lote[3] != u'/')
        return false;
    // Only the ASCII range '0' to '9' is accepted, so "123/2024" passes and "12/2024" (size 7) or
    // "12a/2024" do not.
    for (qsizetype i : {0, 1, 2, 4, 5, 6, 7})
        if (lote[i] < u'0' || lote[i] > u'9')
            return false;
    return true;
}

QStringList InvariantesQuebradas(const Lancamento& l) {
    // Every rule is checked and each broken one adds its name, so an empty list means the row
    // breaks none of them.
    QStringList quebradas;
    if (l.numero <= 0)
        quebradas << QStringLiteral("número");
    if (!l.data.isValid())
        quebradas << QStringLiteral("data");
    // A link must not be negative and must not point to the row's own number. Zero means no link.
    if (l.vinculo < 0 || (l.vinculo != 0 && l.vinculo == l.numero))
        quebradas << QStringLiteral("vínculo");
    // A row needs at least one fiscal or managerial account, on either side.
    if (!l.temDebito() && !l.temCredito() && l.contaGerencialDebito.trimmed().isEmpty() &&
        l.contaGerencialCredito.trimmed().isEmpty())
        quebradas << QStringLiteral("contas");
    // Equal fiscal accounts on both sides are refused only when the row has a debit.
    if (l.temDebito() && l.contaFiscalDebito.trimmed() == l.contaFiscalCredito.trimmed())
        quebradas << QStringLiteral("contas fiscais iguais");
    if (l.plano < 0 || l.plano > 2)
        quebradas << QStringLiteral("plano");
    // An empty batch and "0" are both accepted without the key check.
    if (!l.lote.isEmpty() && l.lote != QLatin1String("0") && !ChaveDeLoteValida(l.lote))
        quebradas << QStringLiteral("lote");
    // A closing row must have batch exactly "0" and no origin.
    if (l.encerramento > 0 && (l.lote != QLatin1String("0") || !l.origem.isEmpty()))
        quebradas << QStringLiteral("encerramento");
    if (!l.origem.isEmpty() && !CodigosDeOrigem().contains(l.origem.trimmed().toUpper()))
        quebradas << QStringLiteral("origem");
    if (l.reduzidoDebito > 0 && !l.temDebito())
        quebradas << QStringLiteral("reduzido débito");
    if (l.reduzidoCredito > 0 && !l.temCredito())
        quebradas << QStringLiteral("reduzido crédito");
    // Invalid dates are skipped. With a date of the 10th, a due date on the 9th breaks the rule,
    // and one on the 10th does not.
    if ((l.vencimento.isValid() && l.vencimento < l.data) || (l.pagamento.isValid() && l.pagamento < l.data))
        quebradas << QStringLiteral("vencimento/pagamento");
    return quebradas;
}
