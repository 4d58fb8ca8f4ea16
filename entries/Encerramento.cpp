/*
 * Closes groups of an account chart for a period. For each group a run writes a TbEnc row, then
 * closing entries into TbLct that bring every moved account's period balance to zero against a
 * counterpart account. A run can also cancel such closings. encerra normalises the groups and
 * calls verifica, which checks the card and picks same-period closings to redo. Then, holding the
 * TbEnc/TbLct/TbTot locks and inside one db::WriteUnit, it cancels the altered and redone
 * closings, calls encerraGrupo per group and lancamentoFinal when the configuration asks for a
 * single account, applies the totals movement and commits. Execucao carries the state of one run.
 */
#include "entries/Encerramento.h"

#include "core/Assinaturas.h"
#include "core/SelecaoEmpresa.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/Semaforo.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "entries/Numeracao.h"
#include "entries/Totais.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"

#include <QHash>
#include <algorithm>
#include <memory>

using Situacao = RespostaEncerramento::Situacao;

namespace {

// Every name a run or a cancellation writes under, taken before anything is
// read for the write and given back on every way out.
const QStringList kTravas{QStringLiteral("TbEnc"), QStringLiteral("TbLct"), QStringLiteral("TbTot")};

// Builds a refusal that names the card field to focus. It is a warning unless the caller passes
// another kind.
RespostaEncerramento recusa(const QString& mensagem, CampoEncerramento foco, msg::Kind tipo = msg::Kind::Warning) {
    RespostaEncerramento r;
    r.situacao = Situacao::Recusado;
    r.mensagem = mensagem;
    r.foco = foco;
    r.tipo = tipo;
    return r;
}

// Only Falhou is raised to an error. Every other state keeps the answer's default kind.
RespostaEncerramento situacao(Situacao s, const QString& mensagem = {}) {
    RespostaEncerramento r;
    r.situacao = s;
    r.mensagem = mensagem;
    if (s == Situacao::Falhou)
        r.tipo = msg::Kind::Error;
    return r;
}

// Every query in this file is named and pointed at its folder through here, before any lines are
// added.
void consulta(db::Query& q, const QString& pasta, const QString& nome) {
    q.setName(nome);
    q.setDatabaseName(pasta);
}

QString primeiroNivel(const QString& codigo) {
    return CodigoNoNivel(codigo.trimmed(), 1, false);
}

// True when `conta` lies in the group of first level `prefixo`.
bool noGrupo(const QString& conta, const QString& prefixo) {
    // An empty prefix matches nothing, so a group whose first level comes out empty refuses no
    // account. Example: prefix "3" matches " 301 " (it is trimmed first) but not "401".
    return !prefixo.isEmpty() && conta.trimmed().left(prefixo.size()) == prefixo;
}

// The account columns of a chart: debit, credit.
QString colunaDebito(QChar plano) {
    // Chart 'G' uses the CGD/CGC columns. Any other chart character uses CFD/CFC.
    return plano == u'G' ? QStringLiteral("CGD_LCT") : QStringLiteral("CFD_LCT");
}
QString colunaCredito(QChar plano) {
    return plano == u'G' ? QStringLiteral("CGC_LCT") : QStringLiteral("CFC_LCT");
}

// The rows of one chart: the main chart's carry PLA_LCT blank, 0 or 1.
QString condicaoDoPlano(bool planoSecundario) {
    // NULL is tested on its own because `PLA_LCT <> 2` is not true for a NULL, so blank rows would
    // otherwise drop out of the main chart.
    return planoSecundario ? QStringLiteral("PLA_LCT = 2") : QStringLiteral("(PLA_LCT IS NULL OR PLA_LCT <> 2)");
}

// An account on side `lado` ('D' or 'C') of an entry, with its reduced code
// and check digit on the fiscal chart.
void poeConta(Lancamento& l, QChar plano, QChar lado, const QString& conta, qint64 reduzido) {
    // The check digit is computed only for a positive reduced code. With 0 both fields end at 0,
    // which is how tiraConta clears them.
    const qint64 digito = reduzido > 0 ? DigitoVerificador(int(reduzido)) : 0;
    // On chart 'G' only the account text is written, and the reduced code and digit are ignored.
    if (plano == u'G') {
        (lado == u'D' ? l.contaGerencialDebito : l.contaGerencialCredito) = conta;
        return;
    }
    if (lado == u'D') {
        l.contaFiscalDebito = conta;
        l.reduzidoDebito = reduzido;
        l.digitoDebito = digito;
    } else {
        l.contaFiscalCredito = conta;
        l.reduzidoCredito = reduzido;
        l.digitoCredito = digito;
    }
}

// Takes the account off one side, its reduced code and check digit too.
void tiraConta(Lancamento& l, QChar plano, QChar lado) {
    poeConta(l, plano, lado, QString(), 0);
}

// Trimmed, so it can be compared with the trimmed counterpart account in encerraGrupo.
QString contaDoLado(const Lancamento& l, QChar plano, QChar lado) {
    if (plano == u'G')
        return (lado == u'D' ? l.contaGerencialDebito : l.contaGerencialCredito).trimmed();
    return (lado == u'D' ? l.contaFiscalDebito : l.contaFiscalCredito).trimmed();
}

} // namespace

// ---------------------------------------------------------------------------

AmbienteEncerramento AmbienteEncerramento::doContexto() {
    AmbienteEncerramento a;
    a.pastaEmpresa = DiretorioEmpresa;
    // Without a central folder, the charts are read from the company's own folder.
    a.pastaCentral = DiretorioCentral.isEmpty() ? DiretorioEmpresa : DiretorioCentral;
    a.configuracao = EmpresaDeTrabalho().texto(QStringLiteral("cfg_emp"));
    return a;
}

bool AmbienteEncerramento::contaUnica() const {
    // Each flag is one position of the company configuration compared with a single character. Any
    // other character reads as false.
    return PosicaoConfiguracao(configuracao, 51) == QLatin1String("S");
}
bool AmbienteEncerramento::planoSecundario() const {
    return PosicaoConfiguracao(configuracao, 73) == QLatin1String("1");
}
bool AmbienteEncerramento::historicoDuplo() const {
    return PosicaoConfiguracao(configuracao, 19) == QLatin1String("S");
}

// Example: chart 'G' on the secondary chart gives "TbPlaG2", and chart 'F' on the main chart gives
// "TbPla".
QString ArquivoPlanoEncerramento(QChar plano, bool planoSecundario) {
    QString nome = plano == u'G' ? QStringLiteral("TbPlaG") : QStringLiteral("TbPla");
    if (planoSecundario)
        nome += u'2';
    return nome;
}

// ---------------------------------------------------------------------------
// The fold

int SaldosDoGrupo::LocalizaConta(const QString& codigo) const {
    // Matches on the first TamanhoCodigoEstrutural characters only, so codes that differ past that
    // length share one entry. The first match in list order wins.
    const QString chave = codigo.left(TamanhoCodigoEstrutural);
    for (int i = 0; i < contas.size(); ++i)
        if (contas[i].Codigo.left(TamanhoCodigoEstrutural) == chave)
            return i;
    return -1;
}

// Folds a movement into its account. The same side adds to the balance. The opposite side
// subtracts, and a balance that goes negative flips side and turns positive. Example: D 100, then
// C 150, gives −50, which becomes C 50. A result of exactly zero keeps the old side.
void SaldosDoGrupo::dobra(const QString& conta, Money valor, QChar lado) {
    const int i = LocalizaConta(conta);
    if (i < 0) {
        contas.append(TConta{conta, valor, lado});
        return;
    }
    TConta& c = contas[i];
    if (c.Natureza == lado) {
        c.Saldo += valor;
        return;
    }
    c.Saldo -= valor;
    if (c.Saldo < Money()) {
        c.Natureza = lado;
        c.Saldo = -c.Saldo;
    }
}

Money SaldosDoGrupo::liquido() const {
    Money m;
    for (const TConta& c : contas)
        m += c.Natureza == u'C' ? c.Saldo : -c.Saldo;
    return m;
}

// ---------------------------------------------------------------------------
// Open batches

bool LoteAbertoNoPeriodo(const QDate& inicioLote, const QDate& fimLote, const QDate& fimPeriodo) {
    // A valid start date decides. Without one, the end date decides. Example: a batch starting
    // 01/03 does not touch a period ending 29/02. A batch with neither date is never open by
    // dates, though LotesQueImpedem may still count its entries.
    if (inicioLote.isValid())
        return fimPeriodo >= inicioLote;
    if (fimLote.isValid())
        return fimPeriodo >= fimLote;
    return false;
}

QStringList LotesQueImpedem(const QString& pasta, const QDate& fimPeriodo) {
    QStringList impedem;
    auto& base = db::Database::instance();
    // Without a batch control table, no batch blocks.
    if (!base.exists(pasta, QStringLiteral("TbCtl.db")))
        return impedem;
    db::Query ctl;
    consulta(ctl, pasta, QStringLiteral("QLotes"));
    ctl.addLine(QStringLiteral("SELECT NUM_LOT, INI_LOT, FIM_LOT FROM TbCtl WHERE STA_LOT = \"A\""));
    ctl.open();
    for (ctl.first(); !ctl.eof(); ctl.next()) {
        const QString lote = ctl.field(QStringLiteral("NUM_LOT")).asString().trimmed();
        if (LoteAbertoNoPeriodo(ctl.field(QStringLiteral("INI_LOT")).asDate(),
                                ctl.field(QStringLiteral("FIM_LOT")).asDate(), fimPeriodo)) {
            impedem << lote;
            continue;
        }
        // The batch's own table is named from its key alone, so only a
        // well-formed key names a table.
        if (!ChaveDeLoteValida(lote))
            continue;
        // A batch whose dates lie after the period still blocks when its own table holds any entry
        // dated on or before the period's end.
        const QString tabela = NomeTabelaLote(lote);
        if (!base.exists(pasta, tabela + QStringLiteral(".db")))
            continue;
        db::Query q;
        consulta(q, pasta, QStringLiteral("QLoteAberto"));
        q.addLine(QStringLiteral("SELECT COUNT(NUM_LCT) TOTAL FROM ") + tabela);
        q.addLine(QStringLiteral("WHERE DAT_LCT <= :FIM"));
        q.setParam(QStringLiteral("FIM"), fimPeriodo);
        q.open();
        q.first();
        if (q.field(QStringLiteral("TOTAL")).asInteger() > 0)
            impedem << lote;
    }
    return impedem;
}

// ---------------------------------------------------------------------------
// The balances of a group

QList<TConta> ContasDoGrupo(const QString& pasta, QChar plano, const QString& grupo, const QDate& inicio,
                            const QDate& fim, bool planoSecundario) {
    const QString prefixo = primeiroNivel(grupo);
    // The prefix length feeds SUBSTRING. Example: first level "3" gives n = "1", which selects
    // every account starting with "3".
    const QString n = QString::number(prefixo.size());
    struct Soma {
        Money debito, credito;
        QDate primeiroDebito, primeiroCredito;
        // The earlier of the two first dates, with invalid dates ignored and the debit side
        // winning a tie.
        QDate primeira() const {
            return !primeiroCredito.isValid() || (primeiroDebito.isValid() && primeiroDebito <= primeiroCredito)
                       ? primeiroDebito
                       : primeiroCredito;
        }
        // Within an entry the debit side is met first.
        bool debitoPrimeiro() const {
            return primeiroDebito.isValid() && (!primeiroCredito.isValid() || primeiroDebito <= primeiroCredito);
        }
    };
    QHash<QString, Soma> somas;
    // One grouped sum per side over the period's rows of the group: the
    // adapter adds money exactly, and nothing of the rows is held in memory.
    for (QChar lado : {u'D', u'C'}) {
        const QString coluna = lado == u'D' ? colunaDebito(plano) : colunaCredito(plano);
        db::Query q;
        consulta(q, pasta, QStringLiteral("QEncerramento"));
        q.addLine(QStringLiteral("Select ") + coluna + QStringLiteral(" as Conta, SUM(val_lct) as Valor, "
                                                                      "MIN(dat_lct) as Primeira"));
        q.addLine(QStringLiteral("From TbLct"));
        q.addLine(QStringLiteral("where (dat_lct between :data1 and :data2) and"));
        q.addLine(QStringLiteral("      (SubString(") + coluna + QStringLiteral(" from 1 for ") + n +
                  QStringLiteral(") = :prefixo)"));
        q.addLine(QStringLiteral("AND ") + condicaoDoPlano(planoSecundario));
        q.addLine(QStringLiteral("Group by ") + coluna);
        q.setParam(QStringLiteral("data1"), inicio);
        q.setParam(QStringLiteral("data2"), fim);
        q.setParam(QStringLiteral("prefixo"), prefixo);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString conta = q.field(QStringLiteral("Conta")).asString().trimmed();
            // Rows with a blank account on this side are grouped under an empty key and skipped.
            if (conta.isEmpty())
                continue;
            Soma& s = somas[conta];
            const Money v = q.field(QStringLiteral("Valor")).asMoney();
            const QDate d = q.field(QStringLiteral("Primeira")).asDate();
            (lado == u'D' ? s.debito : s.credito) += v;
            (lado == u'D' ? s.primeiroDebito : s.primeiroCredito) = d;
        }
    }
    // The accounts in the order they are first met: by date, then those met
    // on the debit side, then by code.
    QStringList ordem = somas.keys();
    // Equal dates put debit-first accounts ahead, and the code comparison then makes the order
    // total, so the result never depends on the hash's order.
    std::sort(ordem.begin(), ordem.end(), [&](const QString& a, const QString& b) {
        const Soma& x = somas[a];
        const Soma& y = somas[b];
        if (x.primeira() != y.primeira())
            return x.primeira() < y.primeira();
        if (x.debitoPrimeiro() != y.debitoPrimeiro())
            return x.debitoPrimeiro();
        return a < b;
    });
    QList<TConta> contas;
    for (const QString& conta : ordem) {
        const Soma& s = somas[conta];
        // The net is credit minus debit. Example: debits 500 and credits 200 give −300, kept as D
        // 300.
        const Money liquido = s.credito - s.debito;
        if (!liquido.isZero()) {
            contas.append(TConta{conta, liquido < Money() ? -liquido : liquido, liquido < Money() ? u'D' : u'C'});
            continue;
        }
        // A balance of exactly zero keeps the side the fold last had, which
        // depends on the order of the movements: fold this account's alone.
        db::Query q;
        consulta(q, pasta, QStringLiteral("QEncerramentoConta"));
        q.addLine(QStringLiteral("Select ") + colunaDebito(plano) + QStringLiteral(" as ContaDeb, ") +
                  colunaCredito(plano) + QStringLiteral(" as ContaCred, val_lct as Valor From TbLct"));
        q.addLine(QStringLiteral("where (dat_lct between :data1 and :data2) and"));
        q.addLine(QStringLiteral("      (") + colunaDebito(plano) + QStringLiteral(" = :conta or ") +
                  colunaCredito(plano) + QStringLiteral(" = :conta)"));
        q.addLine(QStringLiteral("AND ") + condicaoDoPlano(planoSecundario));
        q.addLine(QStringLiteral("Order by dat_lct, num_lct"));
        q.setParam(QStringLiteral("data1"), inicio);
        q.setParam(QStringLiteral("data2"), fim);
        q.setParam(QStringLiteral("conta"), conta);
        q.open();
        SaldosDoGrupo uma;
        // The rows are folded in date and entry-number order. A row with the account on both sides
        // folds its debit before its credit.
        for (q.first(); !q.eof(); q.next()) {
            const Money v = q.field(QStringLiteral("Valor")).asMoney();
            if (q.field(QStringLiteral("ContaDeb")).asString().trimmed() == conta)
                uma.dobra(conta, v, u'D');
            if (q.field(QStringLiteral("ContaCred")).asString().trimmed() == conta)
                uma.dobra(conta, v, u'C');
        }
        // A zero-balance account is still returned, with a zero balance, so encerraGrupo writes an
        // entry for it as well.
        contas.append(uma.contas.isEmpty() ? TConta{conta, Money(), s.debitoPrimeiro() ? u'D' : u'C'}
                                           : uma.contas.first());
    }
    return contas;
}

// ---------------------------------------------------------------------------

struct ServicoEncerramento::Execucao {
    // Refers to the card and the write unit owned by encerra, so it lives only inside encerra's
    // try block. Its members are filled by aggregate initialisation in declaration order, and
    // ambientePasta comes last.
    const CartaoEncerramento& c;
    db::WriteUnit& unidade;
    MovimentoTotais totais;
    std::unique_ptr<db::Table> diario;
    qint64 ultimoEncerramento = 0;
    QList<qint64> numeros;
    Money saldoUnica;
    bool unica = false;

    // Opens the journal table on the first entry written, in ambientePasta.
    void insere(const Lancamento& l) {
        if (!diario) {
            diario = std::make_unique<db::Table>();
            diario->setDatabaseName(ambientePasta);
            diario->setTableName(QStringLiteral("TbLct"));
            diario->open();
        }
        diario->append();
        // On any failure the pending append is cancelled before the exception goes up, so the
        // table is not left in insert mode. The totals count an entry only after its post
        // succeeds.
        try {
            EscreveLancamento(*diario, l);
            diario->post();
        } catch (...) {
            diario->cancel();
            throw;
        }
        totais.entra(QStringLiteral("TbLct"), l);
    }
    QString ambientePasta;
};

ServicoEncerramento::ServicoEncerramento(AmbienteEncerramento ambiente) : m_ambiente(std::move(ambiente)) {}

void ServicoEncerramento::mostra(const QString& texto) const {
    // Does nothing when no status callback is set.
    if (status)
        status(texto);
}

qint64 ServicoEncerramento::EncerramentosPosteriores(const QString& grupo, const QString& tipoPlano,
                                                     const QDate& fim) const {
    db::Query q;
    consulta(q, m_ambiente.pastaEmpresa, QStringLiteral("QPosteriores"));
    q.addLine(QStringLiteral("SELECT COUNT(num_enc) N FROM TbEnc WHERE gru_enc = :G AND tpc_enc = :T AND "
                             "fim_enc > :F"));
    q.setParam(QStringLiteral("G"), grupo);
    q.setParam(QStringLiteral("T"), tipoPlano);
    q.setParam(QStringLiteral("F"), fim);
    q.open();
    q.first();
    return q.field(QStringLiteral("N")).asInteger();
}

RespostaEncerramento ServicoEncerramento::verifica(const CartaoEncerramento& c, qint64 numeroAlterado,
                                                   QList<qint64>* reprocessar) const {
    // The checks run in this order, and the first one that fails returns a refusal with its field
    // to focus. The chart must be 'F' or 'G', and every date must be valid. The period must not
    // run backwards, and the entries' date must lie inside it.
    mostra(QStringLiteral("Validando dados..."));
    if (c.plano != u'F' && c.plano != u'G')
        return recusa(QStringLiteral("Tipo de Plano de Contas precisa ser definido!"), CampoEncerramento::Plano);
    if (!c.inicio.isValid())
        return recusa(QStringLiteral("Data inválida"), CampoEncerramento::Inicio, msg::Kind::Error);
    if (!c.fim.isValid())
        return recusa(QStringLiteral("Data inválida"), CampoEncerramento::Fim, msg::Kind::Error);
    if (!c.dataLancamentos.isValid())
        return recusa(QStringLiteral("Data inválida"), CampoEncerramento::DataLancamentos, msg::Kind::Error);
    if (c.inicio > c.fim)
        return recusa(QStringLiteral("Existe um erro no intervalo de datas:\r\nA segunda data não pode ser menor que "
                                     "a primeira!"),
                      CampoEncerramento::Fim);
    if (c.dataLancamentos > c.fim || c.dataLancamentos < c.inicio)
        return recusa(QStringLiteral("A data para geração dos lançamentos de encerramento\r\nnão pode estar fora do "
                                     "período indicado."),
                      CampoEncerramento::DataLancamentos);

    // Any open batch reaching the period's end refuses the whole closing.
    if (!LotesQueImpedem(m_ambiente.pastaEmpresa, c.fim).isEmpty())
        return recusa(QStringLiteral("Não é possível encerrar um exercício com lotes \r\nabertos no mesmo período ou "
                                     "em períodos anteriores!"),
                      CampoEncerramento::Nenhum);

    QStringList grupos;
    // Groups are trimmed, and blank or repeated ones are dropped.
    for (const QString& g : c.grupos)
        if (!g.trimmed().isEmpty() && !grupos.contains(g.trimmed()))
            grupos << g.trimmed();

    // Existing closings of the same groups and chart.
    QList<qint64> mesmos;
    {
        db::Query q;
        consulta(q, m_ambiente.pastaEmpresa, QStringLiteral("QEncerramentos"));
        q.addLine(QStringLiteral("SELECT num_enc, gru_enc, tpc_enc, ini_enc, fim_enc FROM TbEnc ORDER BY num_enc"));
        q.open();
        // Only closings of a listed group on the same chart are looked at, and the one being
        // altered is skipped when its period is unchanged. The same exact period asks whether to
        // redo it: yes records its number, cancel stops everything. Otherwise the new period is
        // refused when either of its ends falls inside the existing one. Example: an existing
        // Jan–Dec with a new Jul–Jun is refused.
        for (q.first(); !q.eof(); q.next()) {
            const qint64 numero = q.field(QStringLiteral("num_enc")).asInteger();
            const QString grupo = q.field(QStringLiteral("gru_enc")).asString().trimmed();
            if (!grupos.contains(grupo) || q.field(QStringLiteral("tpc_enc")).asString().trimmed() != QString(c.plano))
                continue;
            const QDate ini = q.field(QStringLiteral("ini_enc")).asDate();
            const QDate fim = q.field(QStringLiteral("fim_enc")).asDate();
            const bool mesmoPeriodo = ini == c.inicio && fim == c.fim;
            if (mesmoPeriodo && numero == numeroAlterado)
                continue;
            if (mesmoPeriodo) {
                if (!msg::askDeletion(QStringLiteral("Já existe um encerramento para o grupo ") + grupo +
                                          QStringLiteral("\r\nneste mesmo período.\r\nDeseja cancelar o encerramento "
                                                         "existente e reprocessá-lo?"),
                                      msg::Kind::Warning, msg::Buttons::YesCancel))
                    return situacao(Situacao::Interrompido);
                mesmos << numero;
                continue;
            }
            if (numero != numeroAlterado && ((c.inicio >= ini && c.inicio <= fim) || (c.fim >= ini && c.fim <= fim)))
                return recusa(QStringLiteral("O período indicado atinge o período de encerramento\r\ndo grupo ") +
                                  grupo + QStringLiteral(" que já foi realizado.\r\nTroque o período e tente novamente!"),
                              CampoEncerramento::Fim);
        }
    }

    if (c.contaLucro.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a conta de Lucro Acumulado!"), CampoEncerramento::ContaLucro);
    if (c.contaPrejuizo.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a conta de Prejuizo Acumulado!"), CampoEncerramento::ContaPrejuizo);
    const bool unica = m_ambiente.contaUnica();
    if (unica && c.contaUnica.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a conta de encerramento que devem ser gerados os lançamentos de "
                                     "encerramento!"),
                      CampoEncerramento::ContaUnica);
    if (grupos.isEmpty())
        return recusa(QStringLiteral("Selecione o(s) grupo(s) a encerrar!"), CampoEncerramento::Grupos);

    // The groups exist in the closing's chart.
    {
        // The groups are looked up by cde_pla in the chart chosen by the card and the
        // configuration. The first one missing is refused as information.
        db::Table plano;
        plano.setDatabaseName(m_ambiente.pastaCentral);
        plano.setTableName(ArquivoPlanoEncerramento(c.plano, m_ambiente.planoSecundario()));
        plano.open();
        for (const QString& g : grupos)
            if (!plano.locate(QStringLiteral("cde_pla"), {g}))
                return recusa(QStringLiteral("Grupo não encontrado: ") + g, CampoEncerramento::Grupos,
                              msg::Kind::Information);
    }

    // The accounts that receive the balances lie outside the groups closed:
    // a closing entry against an account of its own group would move the
    // balance it brings to zero.
    for (const QString& g : grupos) {
        const QString prefixo = primeiroNivel(g);
        const struct {
            const QString& conta;
            const char* nome;
            CampoEncerramento campo;
        } contas[] = {{c.contaLucro, "lucros acumulados", CampoEncerramento::ContaLucro},
                      {c.contaPrejuizo, "prejuízos acumulados", CampoEncerramento::ContaPrejuizo},
                      {c.contaUnica, "encerramento", CampoEncerramento::ContaUnica}};
        for (const auto& k : contas) {
            // The single closing account is tested only when the configuration uses one.
            if (k.campo == CampoEncerramento::ContaUnica && !unica)
                continue;
            if (noGrupo(k.conta, prefixo))
                return recusa(QStringLiteral("A conta de ") + QString::fromUtf8(k.nome) +
                                  QStringLiteral(" não pode pertencer a um grupo encerrado: ") + g,
                              k.campo);
        }
    }
    // The closings to redo are handed back only when every check passed. The default answer
    // returned is what encerra tests with gravado().
    if (reprocessar)
        *reprocessar = mesmos;
    mostra(QString());
    return {};
}

// ---------------------------------------------------------------------------
// Cancelling

void ServicoEncerramento::cancelaNaUnidade(qint64 numero, MovimentoTotais& totais) const {
    // Works inside the caller's write unit and commits nothing. A missing TbEnc row throws, so the
    // caller never commits a partial cancel.
    const QString& pasta = m_ambiente.pastaEmpresa;
    db::Query linha;
    consulta(linha, pasta, QStringLiteral("QEncerramento"));
    linha.addLine(QStringLiteral("SELECT gru_enc, lfe_enc FROM TbEnc WHERE num_enc = :NUM"));
    linha.setParam(QStringLiteral("NUM"), numero);
    linha.open();
    if (linha.recordCount() == 0)
        throw db::Error(QStringLiteral("Encerramento ") + QString::number(numero) + QStringLiteral(" não encontrado!"));
    linha.first();
    mostra(QStringLiteral("Cancelando encerramento do grupo ") + linha.field(QStringLiteral("gru_enc")).asString());
    const qint64 final = linha.field(QStringLiteral("lfe_enc")).asInteger();

    // The closing's own entries, and the final entry of its run.
    const auto retira = [&](const QString& condicao, const std::function<void(db::Query&)>& parametros) {
        db::Query q;
        consulta(q, pasta, QStringLiteral("QCancelamento"));
        q.addLine(QStringLiteral("SELECT * FROM TbLct WHERE ") + condicao);
        parametros(q);
        q.open();
        for (q.first(); !q.eof(); q.next())
            totais.sai(QStringLiteral("TbLct"), LeLancamento(q));
        db::Query apaga;
        consulta(apaga, pasta, QStringLiteral("QCancelamento"));
        apaga.addLine(QStringLiteral("DELETE FROM TbLct WHERE ") + condicao);
        parametros(apaga);
        apaga.exec();
    };
    retira(QStringLiteral("ENC_LCT = :NUM"), [&](db::Query& q) { q.setParam(QStringLiteral("NUM"), numero); });
    if (final > 0) {
        // The run's final entry is removed only when it is a closing entry (ENC_LCT > 0). The
        // other closings of the run that pointed at it are then set to 0, so they no longer name a
        // removed entry.
        retira(QStringLiteral("NUM_LCT = :FINAL AND ENC_LCT > 0"),
               [&](db::Query& q) { q.setParam(QStringLiteral("FINAL"), final); });
        // The run's other rows no longer have a final entry.
        db::Query q;
        consulta(q, pasta, QStringLiteral("QCancelamento"));
        q.addLine(QStringLiteral("UPDATE TbEnc SET lfe_enc = 0 WHERE lfe_enc = :FINAL"));
        q.setParam(QStringLiteral("FINAL"), final);
        q.exec();
    }
    db::Query apaga;
    consulta(apaga, pasta, QStringLiteral("QCancelamento"));
    apaga.addLine(QStringLiteral("DELETE FROM TbEnc WHERE num_enc = :NUM"));
    apaga.setParam(QStringLiteral("NUM"), numero);
    apaga.exec();
}

RespostaEncerramento ServicoEncerramento::CancelaEncerramento(qint64 numero) {
    AmpulhetaTemporaria ampulheta;
    // The locks come first. When they cannot be taken, nothing has been read or changed.
    TravasTabelas travas(kTravas);
    if (!travas.toma())
        return situacao(Situacao::Interrompido);
    QString grupo;
    try {
        db::WriteUnit unidade(m_ambiente.pastaEmpresa);
        MovimentoTotais totais;
        cancelaNaUnidade(numero, totais);
        // The totals movement is applied inside the same unit, so it is committed together with
        // the deletions or not at all.
        totais.aplica(m_ambiente.pastaEmpresa);
        unidade.commit();
    } catch (const std::exception& e) {
        mostra(QString());
        return situacao(Situacao::Falhou,
                        QStringLiteral("Erro no cancelamento do encerramento do exercício ") + QString::number(numero) +
                            QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
    }
    mostra(QString());
    return {};
}

// ---------------------------------------------------------------------------
// A run

Money ServicoEncerramento::CompensaContaUnica(QChar plano, const QString& conta, const QDate& data) const {
    // Credit sum minus debit sum on the account for that one date, over every TbLct row of the
    // day, for either chart. Example: credits 1000 and debits 400 give 600, which is a profit. An
    // empty result counts as zero.
    Money somas[2];
    int i = 0;
    for (const QString& coluna : {colunaDebito(plano), colunaCredito(plano)}) {
        db::Query q;
        consulta(q, m_ambiente.pastaEmpresa, QStringLiteral("QCompensa"));
        q.addLine(QStringLiteral("SELECT SUM(VAL_LCT) AS VALOR FROM TBLCT"));
        q.addLine(QStringLiteral("WHERE ") + coluna + QStringLiteral(" = :CONTA AND"));
        q.addLine(QStringLiteral("      DAT_LCT = :DATA"));
        q.setParam(QStringLiteral("CONTA"), conta.trimmed());
        q.setParam(QStringLiteral("DATA"), data);
        q.open();
        q.first();
        somas[i++] = q.eof() ? Money() : q.field(QStringLiteral("VALOR")).asMoney();
    }
    return somas[1] - somas[0];
}

void ServicoEncerramento::encerraGrupo(Execucao& x, int indice, qint64 numero) const {
    const CartaoEncerramento& c = x.c;
    const QString grupo = c.grupos[indice];
    const QString& pasta = m_ambiente.pastaEmpresa;
    mostra(QStringLiteral("Gravando encerramento do grupo ") + grupo);
    {
        // The TbEnc row goes in first, with lfe_enc 0, which lancamentoFinal may set later. The
        // single-account fields are written only when the configuration uses a single account.
        db::Query q;
        consulta(q, pasta, QStringLiteral("QGravaEncerramento"));
        q.addLine(QStringLiteral("INSERT INTO TbEnc (num_enc, tpc_enc, gru_enc, ini_enc, fim_enc, dle_enc, cla_enc, "
                                 "cpa_enc, red_enc, hpd_enc, hvd_enc, hpc_enc, hvc_enc, cue_enc, hpe_enc, hve_enc, "
                                 "ASS_OPR, foe_enc, lfe_enc)"));
        q.addLine(QStringLiteral("VALUES (:num, :tpc, :gru, :ini, :fim, :dle, :cla, :cpa, :red, :hpd, :hvd, :hpc, :hvc, "
                                 ":cue, :hpe, :hve, 0, :foe, 0)"));
        q.setParam(QStringLiteral("num"), numero);
        q.setParam(QStringLiteral("tpc"), QString(c.plano));
        q.setParam(QStringLiteral("gru"), grupo);
        q.setParam(QStringLiteral("ini"), c.inicio);
        q.setParam(QStringLiteral("fim"), c.fim);
        q.setParam(QStringLiteral("dle"), c.dataLancamentos);
        q.setParam(QStringLiteral("cla"), c.contaLucro.trimmed());
        q.setParam(QStringLiteral("cpa"), c.contaPrejuizo.trimmed());
        q.setParam(QStringLiteral("red"), c.receitaDespesa);
        q.setParam(QStringLiteral("hpd"), c.historicoPrejuizo);
        q.setParam(QStringLiteral("hvd"), c.historicoVariavelPrejuizo);
        q.setParam(QStringLiteral("hpc"), c.historicoLucro);
        q.setParam(QStringLiteral("hvc"), c.historicoVariavelLucro);
        q.setParam(QStringLiteral("cue"), x.unica ? c.contaUnica.trimmed() : QString());
        q.setParam(QStringLiteral("hpe"), x.unica ? c.historicoUnica : 0);
        q.setParam(QStringLiteral("hve"), x.unica ? c.historicoVariavelUnica : QString());
        q.setParam(QStringLiteral("foe"), x.unica ? int(c.forma) : 0);
        q.exec();
    }

    mostra(QStringLiteral("Processando saldo das contas do grupo: ") + grupo);
    const QList<TConta> contas =
        ContasDoGrupo(pasta, c.plano, grupo, c.inicio, c.fim, m_ambiente.planoSecundario());
    Money liquido;
    for (const TConta& k : contas)
        liquido += k.Natureza == u'C' ? k.Saldo : -k.Saldo;

    // The counterpart: the single closing account, or the profit account for
    // a net of zero or above and the loss account below.
    const bool lucro = liquido >= Money();
    const QString contra = x.unica ? c.contaUnica.trimmed() : (lucro ? c.contaLucro : c.contaPrejuizo).trimmed();
    const qint64 reduzidoContra = x.unica ? c.reduzidoUnica : (lucro ? c.reduzidoLucro : c.reduzidoPrejuizo);

    // Every entry of the group carries this closing's number in its encerramento field, which is
    // what cancelaNaUnidade deletes by.
    Lancamento base;
    base.data = c.dataLancamentos;
    base.lote = QStringLiteral("0");
    base.receitaDespesa = c.receitaDespesa;
    base.encerramento = numero;
    base.plano = PlanoDaConfiguracao(m_ambiente.configuracao);
    // Without a single account, the debit side carries the loss history and the credit side the
    // profit history. With one, "Crédito" under the double-history setting puts its history on the
    // credit side, the other forms except Nenhuma put it on the debit side, and Nenhuma leaves
    // both blank.
    if (!x.unica) {
        base.historicoDebito = c.historicoPrejuizo;
        base.historicoVariavelDebito = c.historicoVariavelPrejuizo;
        base.historicoCredito = c.historicoLucro;
        base.historicoVariavelCredito = c.historicoVariavelLucro;
    } else if (c.forma == FormaEncerramento::Credito && m_ambiente.historicoDuplo()) {
        base.historicoCredito = c.historicoUnica;
        base.historicoVariavelCredito = c.historicoVariavelUnica;
    } else if (c.forma != FormaEncerramento::Nenhuma) {
        base.historicoDebito = c.historicoUnica;
        base.historicoVariavelDebito = c.historicoVariavelUnica;
    }

    QList<Lancamento> linhas;
    for (const TConta& k : contas) {
        Lancamento l = base;
        l.valor = k.Saldo;
        // A debit balance is credited to zero, a credit balance debited.
        const QChar ladoConta = k.Natureza == u'D' ? u'C' : u'D';
        const QChar ladoContra = k.Natureza == u'D' ? u'D' : u'C';
        poeConta(l, c.plano, ladoConta, k.Codigo, 0);
        poeConta(l, c.plano, ladoContra, contra, reduzidoContra);
        linhas << l;
    }

    // "Débito" keeps the single closing account on the debit side of the
    // entries only and "Crédito" on the credit side only. The sides taken off
    // are gathered into one entry of the group on that side, whose
    // counter-entries are the entries that lost it, so the journal still
    // balances.
    QList<int> orfas;
    Money reunido;
    const QChar ladoTirado = c.forma == FormaEncerramento::Debito   ? u'C'
                             : c.forma == FormaEncerramento::Credito ? u'D'
                                                                     : QChar();
    // Example: with "Débito", two credit-balance accounts of 100 and 50 lose the counterpart from
    // their credit side. One gathered entry then credits it 150, and both entries point to that
    // entry's number through vinculo.
    if (x.unica && !ladoTirado.isNull()) {
        for (int i = 0; i < linhas.size(); ++i) {
            if (contaDoLado(linhas[i], c.plano, ladoTirado) != contra)
                continue;
            tiraConta(linhas[i], c.plano, ladoTirado);
            reunido += linhas[i].valor;
            orfas << i;
        }
    }
    if (!orfas.isEmpty()) {
        Lancamento reuniao = base;
        reuniao.valor = reunido;
        poeConta(reuniao, c.plano, ladoTirado, contra, reduzidoContra);
        // The gathered entry is numbered and written before the group's other entries, so it has
        // the lowest number of the group.
        reuniao.numero = ProximoNumeroLancamento(x.unidade);
        x.insere(reuniao);
        for (int i : orfas)
            linhas[i].vinculo = reuniao.numero;
    }

    mostra(QStringLiteral("Gerando lançamentos de encerramento do grupo: ") + grupo);
    for (int i = 0; i < linhas.size(); ++i) {
        // Numbers are drawn one at a time from the write unit. The bar is given the percentage
        // done in integer arithmetic: with 3 entries it gets 33, 66 and 100, and 0 afterwards.
        linhas[i].numero = ProximoNumeroLancamento(x.unidade);
        x.insere(linhas[i]);
        if (barra)
            barra(int((i + 1) * 100 / linhas.size()));
    }
    if (barra)
        barra(0);
}

void ServicoEncerramento::lancamentoFinal(Execucao& x) const {
    const CartaoEncerramento& c = x.c;
    // Runs once, after every group. It nets the single account on the entries' date, and the
    // saldoUnica it stores is reported back to the caller.
    x.saldoUnica = CompensaContaUnica(c.plano, c.contaUnica, c.dataLancamentos);
    // Nothing is left on the closing account: nothing to carry.
    if (x.saldoUnica.isZero())
        return;
    const bool lucro = x.saldoUnica >= Money();
    Lancamento l;
    l.data = c.dataLancamentos;
    l.lote = QStringLiteral("0");
    l.receitaDespesa = c.receitaDespesa;
    // The final entry belongs to the last closing of the run. That closing's cancel removes it
    // through encerramento, and the others reach it through lfe_enc.
    l.encerramento = x.ultimoEncerramento;
    l.plano = PlanoDaConfiguracao(m_ambiente.configuracao);
    l.valor = lucro ? x.saldoUnica : -x.saldoUnica;
    // Two sides: the closing account's net goes to the profit (or loss)
    // account, so the closing account ends at zero and the journal balances.
    if (lucro) {
        poeConta(l, c.plano, u'D', c.contaUnica.trimmed(), c.reduzidoUnica);
        poeConta(l, c.plano, u'C', c.contaLucro.trimmed(), c.reduzidoLucro);
        if (c.plano == u'G' || m_ambiente.historicoDuplo()) {
            l.historicoCredito = c.historicoLucro;
            l.historicoVariavelCredito = c.historicoVariavelLucro;
        } else {
            l.historicoDebito = c.historicoLucro;
            l.historicoVariavelDebito = c.historicoVariavelLucro;
        }
    } else {
        poeConta(l, c.plano, u'D', c.contaPrejuizo.trimmed(), c.reduzidoPrejuizo);
        poeConta(l, c.plano, u'C', c.contaUnica.trimmed(), c.reduzidoUnica);
        l.historicoDebito = c.historicoPrejuizo;
        l.historicoVariavelDebito = c.historicoVariavelPrejuizo;
    }
    l.numero = ProximoNumeroLancamento(x.unidade);
    x.insere(l);
    // Every row of the run knows its final entry: cancelling any of them
    // takes it out.
    db::Query q;
    consulta(q, m_ambiente.pastaEmpresa, QStringLiteral("QGravaEncerramento"));
    // The closings of a run have consecutive numbers (see encerra), so this range covers exactly
    // the run's rows.
    q.addLine(QStringLiteral("UPDATE TbEnc SET lfe_enc = :FINAL WHERE num_enc >= :PRIMEIRO AND num_enc <= :ULTIMO"));
    q.setParam(QStringLiteral("FINAL"), l.numero);
    q.setParam(QStringLiteral("PRIMEIRO"), x.numeros.first());
    q.setParam(QStringLiteral("ULTIMO"), x.numeros.last());
    q.exec();
}

RespostaEncerramento ServicoEncerramento::encerra(const CartaoEncerramento& cartao, qint64 numeroAlterado) {
    // Groups are normalised on a copy before verifica, so encerraGrupo's indices match the checked
    // list.
    CartaoEncerramento c = cartao;
    QStringList grupos;
    for (const QString& g : c.grupos)
        if (!g.trimmed().isEmpty() && !grupos.contains(g.trimmed()))
            grupos << g.trimmed();
    c.grupos = grupos;

    QList<qint64> reprocessar;
    RespostaEncerramento r = verifica(c, numeroAlterado, &reprocessar);
    if (!r.gravado())
        return r;

    // Clears the status line and the bar on every way out, refusals and failures included.
    struct Limpa {
        const ServicoEncerramento& s;
        ~Limpa() {
            s.mostra(QString());
            if (s.barra)
                s.barra(0);
        }
    } limpa{*this};
    AmpulhetaTemporaria ampulheta;
    // The locks first: a refusal leaves everything as it was, the closing
    // being altered included.
    TravasTabelas travas(kTravas);
    if (!travas.toma())
        return situacao(Situacao::Interrompido);
    QString grupoAtual;
    try {
        db::WriteUnit unidade(m_ambiente.pastaEmpresa);
        Execucao x{c, unidade, {}, {}, 0, {}, {}, m_ambiente.contaUnica(), m_ambiente.pastaEmpresa};
        // An altered closing must still exist and must not be refused by RecusaDeGravacao for its
        // rowid. It is then cancelled inside the same unit as the new run. Returning early leaves
        // the unit uncommitted.
        if (numeroAlterado > 0) {
            db::Query existe;
            consulta(existe, m_ambiente.pastaEmpresa, QStringLiteral("QEncerramento"));
            existe.addLine(QStringLiteral("SELECT num_enc, rowid FROM TbEnc WHERE num_enc = :NUM"));
            existe.setParam(QStringLiteral("NUM"), numeroAlterado);
            existe.open();
            if (existe.recordCount() == 0)
                return situacao(Situacao::Interrompido,
                                QStringLiteral("Não foi possível localizar registro que estava sendo alterado. "
                                               "Processo cancelado!"));
            // A closing another live station signed meanwhile keeps its card.
            if (const QString recusaAssinatura =
                    RecusaDeGravacao(m_ambiente.pastaEmpresa, QStringLiteral("TbEnc"), existe.field(1).asInteger());
                !recusaAssinatura.isEmpty())
                return recusa(recusaAssinatura, CampoEncerramento::Nenhum, msg::Kind::Error);
            cancelaNaUnidade(numeroAlterado, x.totais);
        }
        mostra(QStringLiteral("Verificando encerramentos..."));
        // The same-period closings the operator agreed to redo are cancelled, except the altered
        // one, which is already gone.
        for (qint64 numero : reprocessar)
            if (numero != numeroAlterado)
                cancelaNaUnidade(numero, x.totais);

        // One number per group, counted up from the table's next number. The numbers are
        // consecutive, which lancamentoFinal's range depends on.
        qint64 numero = unidade.nextNumber(QStringLiteral("TbEnc"), QStringLiteral("num_enc"));
        for (int i = 0; i < c.grupos.size(); ++i, ++numero) {
            grupoAtual = c.grupos[i];
            if (antesDoGrupo)
                antesDoGrupo(i);
            x.numeros << numero;
            x.ultimoEncerramento = numero;
            encerraGrupo(x, i, numero);
        }
        // Cleared so that a failure in the final entry or the commit reports no group.
        grupoAtual.clear();
        if (x.unica)
            lancamentoFinal(x);
        // The journal table is released before the totals are applied and the unit is committed.
        x.diario.reset();
        x.totais.aplica(m_ambiente.pastaEmpresa);
        unidade.commit();
        // The answer returned is verifica's, with the run's closing numbers and the single
        // account's net added.
        r.encerramentos = x.numeros;
        r.saldoContaUnica = x.saldoUnica;
    } catch (const std::exception& e) {
        // Any exception leaves the unit uncommitted. The message names the group in progress when
        // there is one.
        const QString etapa = grupoAtual.isEmpty()
                                  ? QStringLiteral("Erro no encerramento de exercício")
                                  : QStringLiteral("Erro no encerramento de exercício do grupo ") + grupoAtual;
        return situacao(Situacao::Falhou, etapa + QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
    }
    return r;
}
