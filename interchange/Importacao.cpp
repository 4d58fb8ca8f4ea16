/*
 * Imports entries from a member's source table into the company's journal (TbLct or a batch's own
 * table), replacing what an earlier run of the same origin wrote. ServicoImportacao::executa
 * checks the request (period, default date, insertion right, the member's refusal, closings,
 * target batch), then corre takes the TbLct/TbTot lock, opens one write unit, creates the batch if
 * asked, prepares the chart lookup and the bulk writer, and hands control to
 * MembroImportacao::executa. The member reads the source rows in number order, deletes the earlier
 * run through substituiAnteriores/eliminaAnteriores, and writes each kept row through grava, which
 * numbers, tags and totals it in the shared Estado. Totals are applied and the unit committed only
 * at the end; a FimDaImportacao or db::Error before that returns a result and leaves the unit
 * uncommitted.
 */
#include "interchange/Importacao.h"

#include "core/DataDigitada.h"
#include "core/SelecaoEmpresa.h"
#include "core/Acesso.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Semaforo.h"
#include "core/TabPadroes.h"
#include "entries/Lotes.h"
#include "entries/Numeracao.h"
#include "entries/Totais.h"
#include "platform/db/BulkInsert.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace {

using Situacao = ResultadoImportacao::Situacao;

// kNaoHa is the message when the origin has no condition, no table or no rows; kNadaMudou is
// appended to the interruption, lock and database-failure messages.
const QString kNaoHa = QStringLiteral("Não há lançamentos para os dados informados!");
const QString kNadaMudou = QStringLiteral("Nenhum lançamento foi alterado.");

// The journal's semaphore lock for the run, given back on every way out.
class TravaDaImportacao {
public:
    // The lock is taken on both tables at once; m_tomada records whether TravaTabelas succeeded,
    // so the destructor releases only a lock this object holds, on a return or an exception alike.
    TravaDaImportacao() : m_tomada(TravaTabelas(kNomes)) {}
    ~TravaDaImportacao() {
        if (m_tomada)
            DestravaTabelas(kNomes);
    }
    bool tomada() const { return m_tomada; }

private:
    // One list for taking and giving back, so the two calls always name the same tables.
    inline static const QStringList kNomes{QStringLiteral("TbLct"), QStringLiteral("TbTot")};
    bool m_tomada;
};

// "name IN (:P0, :P1...)" with the values bound under `prefixo`.
QString ListaLigada(const QString& prefixo, const QVariantList& valores, QVariantMap& parametros) {
    // Each placeholder is the prefix plus the map's current size, not the value's index: with two
    // parameters already bound and prefix "HIS", two values become :HIS2, :HIS3. Names stay
    // distinct across calls that share the map. An empty list gives an empty string, so callers
    // skip empty lists.
    QStringList nomes;
    for (const QVariant& v : valores) {
        const QString nome = prefixo + QString::number(parametros.size());
        parametros.insert(nome, v);
        nomes << u':' + nome;
    }
    return nomes.join(QStringLiteral(", "));
}

// Defaults: no message and no field to focus.
ResultadoImportacao resultado(Situacao s, const QString& mensagem = {}, CampoImportacao foco = CampoImportacao::Nenhum) {
    ResultadoImportacao r;
    r.situacao = s;
    r.mensagem = mensagem;
    r.foco = foco;
    return r;
}

// A target batch that no longer takes entries: the same rule and the same
// refusal before the run and again inside its write unit.
std::optional<ResultadoImportacao> RecusaDoLoteEncerrado(const RegistroLote& registro, const QString& lote) {
    // Open batch: no refusal. Closed: Recusado with the batch named and the batch field focused,
    // the same result from executa and from corre.
    if (!registro.encerrado())
        return std::nullopt;
    return resultado(Situacao::Recusado, QStringLiteral("O Lote %1 está encerrado!").arg(lote),
                     CampoImportacao::Lote);
}

// A cached chart lookup; encontrado false caches a miss too, so an absent account is not queried
// again.
struct CodigoPlano {
    qint64 reduzido = 0, digito = 0;
    bool encontrado = false;
};

} // namespace

// Without a central folder, histories and the chart are looked for in the company folder; the
// configuration is the working company's "cfg_emp" text.
AmbienteImportacao AmbienteImportacao::doContexto() {
    AmbienteImportacao a;
    a.pastaEmpresa = DiretorioEmpresa;
    a.pastaCentral = DiretorioCentral.isEmpty() ? DiretorioEmpresa : DiretorioCentral;
    a.raiz = DiretorioRaiz;
    a.configuracao = EmpresaDeTrabalho().texto(QStringLiteral("cfg_emp"));
    return a;
}

// Builds the WHERE fragment and its bound values. Each nonblank account is cut to its code at its
// own last level and matched as a prefix on every account column (OR). Accounts OR together,
// histories, revenues and centers become IN lists, and the groups join with AND. Example, two
// accounts over columns A and B: the first binds CONTA0/CONTA0T, the second CONTA2/CONTA2T,
// because names follow the map's size. Without any group the text is empty.
CondicaoSql CondicaoDoFiltro(const FiltroImportacao& f, const ColunasDoFiltro& colunas) {
    CondicaoSql c;
    QStringList partes;
    QStringList contas;
    for (const QString& conta : f.contas) {
        const QString codigo = conta.trimmed();
        if (codigo.isEmpty() || colunas.contas.isEmpty())
            continue;
        const QString prefixo = CodigoNoNivel(codigo, QuantidadeNiveis(codigo), false);
        const QString nome = QStringLiteral("CONTA%1").arg(c.parametros.size());
        c.parametros.insert(nome, prefixo);
        // The prefix length is bound separately, so SUBSTR compares exactly as many characters as
        // the prefix holds.
        c.parametros.insert(nome + QStringLiteral("T"), qint64(prefixo.size()));
        QStringList lados;
        for (const QString& coluna : colunas.contas)
            lados << QStringLiteral("SUBSTR(%1, 1, :%2T) = :%2").arg(coluna, nome);
        contas << u'(' + lados.join(QStringLiteral(" OR ")) + u')';
    }
    // alemDasContas joins as one more OR alternative, so a row matching it passes the account
    // group without naming a listed account; it is added only when some account was given.
    if (!contas.isEmpty() && !colunas.alemDasContas.isEmpty())
        contas << u'(' + colunas.alemDasContas + u')';
    if (!contas.isEmpty())
        partes << u'(' + contas.join(QStringLiteral(" OR ")) + u')';
    // "(A IN (list) OR B IN (list))" over the filter's columns.
    const auto emLista = [&](const QStringList& cols, const QString& prefixo, const QVariantList& valores) {
        if (cols.isEmpty() || valores.isEmpty())
            return;
        // One placeholder list serves every column of the group; the values are bound once.
        const QString lista = ListaLigada(prefixo, valores, c.parametros);
        QStringList lados;
        for (const QString& coluna : cols)
            lados << QStringLiteral("%1 IN (%2)").arg(coluna, lista);
        partes << u'(' + lados.join(QStringLiteral(" OR ")) + u')';
    };
    QVariantList v;
    for (qint64 h : f.historicos)
        v << h;
    emLista(colunas.historicos, QStringLiteral("HIS"), v);
    v.clear();
    for (qint64 r : f.receitas)
        v << r;
    emLista(colunas.receitas, QStringLiteral("RED"), v);
    v.clear();
    for (const QString& s : f.centros)
        v << s;
    emLista(colunas.centros, QStringLiteral("CEN"), v);
    c.texto = partes.join(QStringLiteral(" AND "));
    return c;
}

// True when no closing touches the period (or the default date); otherwise the operator decides,
// told the first group found.
bool ProssegueApesarDoEncerramento(const QString& pasta, const QDate& inicio, const QDate& fim,
                                   const std::optional<QDate>& dataGravada) {
    const auto grupo = EncerramentoNoPeriodo(pasta, inicio, fim, dataGravada);
    return !grupo || msg::askYesNo(QStringLiteral("O período informado compreende o período do encerramento\r\n"
                                                  "de exercício para o grupo %1\r\nDeseja prosseguir?")
                                       .arg(*grupo));
}

// Returns the first field to correct. The dates are stored even when invalid; dataPadrao is reset
// first so a value from an earlier request never survives. A blank default date or the empty mask
// "/  /" means none.
CampoImportacao LeDatasDaImportacao(const QString& inicio, const QString& fim, const QString& padrao,
                                    PedidoImportacao& pedido) {
    pedido.filtro.inicio = LeDataDigitadaCompleta(inicio).data;
    pedido.filtro.fim = LeDataDigitadaCompleta(fim).data;
    pedido.dataPadrao = QDate();
    if (!pedido.filtro.inicio.isValid())
        return CampoImportacao::Data1;
    if (!pedido.filtro.fim.isValid())
        return CampoImportacao::Data2;
    const QString textoPadrao = padrao.trimmed();
    if (!textoPadrao.isEmpty() && textoPadrao != QStringLiteral("/  /")) {
        const QDate data = LeDataDigitadaCompleta(textoPadrao).data;
        if (!data.isValid())
            return CampoImportacao::DataPadrao;
        pedido.dataPadrao = data;
    }
    return CampoImportacao::Nenhum;
}

// No TbEnc means no closing. A closing overlaps when it starts by the period's end and ends by its
// start; with a date actually written, a closing covering that date counts too. Ordered by start,
// so the earliest closing's group is returned.
std::optional<QString> EncerramentoNoPeriodo(const QString& pasta, const QDate& inicio, const QDate& fim,
                                             const std::optional<QDate>& dataGravada) {
    if (!db::Database::instance().exists(pasta, QStringLiteral("TbEnc")))
        return std::nullopt;
    db::Query q;
    q.setName(QStringLiteral("QEncerramento"));
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT GRU_ENC FROM TbEnc"));
    q.addLine(QStringLiteral("WHERE (INI_ENC <= :FIM AND FIM_ENC >= :INICIO)"));
    if (dataGravada)
        q.addLine(QStringLiteral("OR (INI_ENC <= :GRAVADA AND FIM_ENC >= :GRAVADA)"));
    q.addLine(QStringLiteral("ORDER BY INI_ENC"));
    q.setParam(QStringLiteral("INICIO"), inicio);
    q.setParam(QStringLiteral("FIM"), fim);
    if (dataGravada)
        q.setParam(QStringLiteral("GRAVADA"), *dataGravada);
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.field(0).asString().trimmed();
}

// The count and the period name what will be deleted; with filters, the text warns that the
// deletion follows origin and period only, as substituiAnteriores selects by the origin condition
// without the filter.
QString PerguntaReimportacao(int quantidade, const QDate& inicio, const QDate& fim, bool filtrado) {
    QString texto = QStringLiteral("Atenção. Já existem lançamentos importados neste período.\r\n") +
                    QStringLiteral("Serão eliminados %1 lançamentos de %2 a %3.\r\n")
                        .arg(quantidade)
                        .arg(inicio.toString(QStringLiteral("dd/MM/yyyy")), fim.toString(QStringLiteral("dd/MM/yyyy")));
    if (filtrado)
        texto += QStringLiteral("Os filtros escolhidos limitam a nova importação, mas não a eliminação.\r\n");
    return texto + QStringLiteral("Deseja eliminá-los e refazer a importação?");
}

// Non-positive codes or codes beyond int's range get digit 0, since DigitoVerificador takes an
// int.
qint64 DigitoDoReduzido(qint64 reduzido) {
    if (reduzido <= 0 || reduzido > std::numeric_limits<int>::max())
        return 0;
    return DigitoVerificador(int(reduzido));
}

// Text columns are trimmed, variable histories are kept as stored. Reduzidos reads the reduced
// codes and derives their check digits here rather than reading them; Vencimentos reads the due
// and payment dates; any other choice reads neither group.
Lancamento LeLancamentoPreparado(db::Dataset& o, AlemDoPreparado alem) {
    // The columns, found by name once per selection; those of the other
    // kind of table are never asked for.
    enum { DAT, VAL, RED, COR, ORL, CFD, CFC, CGD, CGC, CCD, CCC, CHD, HVD, CHC, HVC, CRD, CRC, DTV, DTP };
    static thread_local db::FieldIndexes colunas{"dat_lct", "val_lct", "red_lct", "cor_lct", "orl_lct",
                                                 "cfd_lct", "cfc_lct", "cgd_lct", "cgc_lct", "ccd_lct",
                                                 "ccc_lct", "chd_lct", "hvd_lct", "chc_lct", "hvc_lct",
                                                 "crd_lct", "crc_lct", "dtv_lct", "dtp_lct"};
    const db::FieldIndexes::Found c = colunas.in(o);
    const auto campo = [&](int k) { return c.field(o, k); };
    const auto texto = [&](int k) { return campo(k).asString().trimmed(); };
    const auto inteiro = [&](int k) { return campo(k).asInteger(); };
    Lancamento l;
    l.data = campo(DAT).asDate();
    l.valor = campo(VAL).asMoney();
    l.receitaDespesa = inteiro(RED);
    l.registroOrigem = inteiro(COR);
    l.origem = texto(ORL);
    l.contaFiscalDebito = texto(CFD);
    l.contaFiscalCredito = texto(CFC);
    l.contaGerencialDebito = texto(CGD);
    l.contaGerencialCredito = texto(CGC);
    l.centroCustoDebito = texto(CCD);
    l.centroCustoCredito = texto(CCC);
    l.historicoDebito = inteiro(CHD);
    l.historicoVariavelDebito = campo(HVD).asString();
    l.historicoCredito = inteiro(CHC);
    l.historicoVariavelCredito = campo(HVC).asString();
    if (alem == AlemDoPreparado::Reduzidos) {
        l.reduzidoDebito = inteiro(CRD);
        l.reduzidoCredito = inteiro(CRC);
        l.digitoDebito = DigitoDoReduzido(l.reduzidoDebito);
        l.digitoCredito = DigitoDoReduzido(l.reduzidoCredito);
    } else if (alem == AlemDoPreparado::Vencimentos) {
        l.vencimento = campo(DTV).asDate();
        l.pagamento = campo(DTP).asDate();
    }
    return l;
}

// The listing record of a written entry: its new number, its source record, accounts and STATUS
// "SIM".
TImportacao RegistroGravado(const Lancamento& l) {
    TImportacao t;
    t.NUM_LCT = l.numero;
    t.COR_LCT = l.registroOrigem;
    t.DAT_LCT = l.data;
    t.VAL_LCT = l.valor;
    t.CGD_LCT = l.contaGerencialDebito;
    t.CGC_LCT = l.contaGerencialCredito;
    t.CFD_LCT = l.contaFiscalDebito;
    t.CFC_LCT = l.contaFiscalCredito;
    t.STATUS = QStringLiteral("SIM");
    return t;
}

// The listing record of a skipped row: no destination number (shown as 0) and STATUS "NÃO".
TImportacao RegistroNaoGravado(qint64 registro, const QDate& data, Money valor) {
    TImportacao t;
    t.COR_LCT = registro;
    t.DAT_LCT = data;
    t.VAL_LCT = valor;
    t.STATUS = QStringLiteral("NÃO");
    return t;
}

ServicoImportacao::ServicoImportacao(AmbienteImportacao ambiente) : m_ambiente(std::move(ambiente)) {}

// What the run keeps while it writes: the entry table's bulk writer (the
// rows go in batches by one prepared insert; the unit's commit writes the
// last ones), the next number, the chart codes read so far and the totals
// to move.
struct ExecucaoImportacao::Estado {
    db::BulkInsert diario;
    // 0 until the first write asks ProximoNumeroLancamento; then incremented once per entry.
    qint64 numero = 0;
    int plano = 1;
    bool temPlano = false;
    db::Query qPlano;
    // Chart lookups by structural account, hits and misses alike.
    QHash<QString, CodigoPlano> plano2;
    MovimentoTotais totais;
    int gravadas = 0;
    // The batch tag of the entry table's rows and the totals they move.
    bool etiquetaLida = false;
    QString tabelaDaEtiqueta, loteDaEtiqueta, etiqueta;
    bool tabelaDeLote = false; // the target is a batch's own table
    QStringList chavesDeTotais;
};

ExecucaoImportacao::ExecucaoImportacao(const AmbienteImportacao& ambiente, const ServicoImportacao& servico,
                                       const MembroImportacao& membro, db::WriteUnit& unidade)
    : m_ambiente(ambiente), m_servico(servico), m_membro(membro), m_unidade(unidade),
      m_estado(std::make_shared<Estado>()) {}

// With no continua callback the run is never interrupted. The throw reaches corre's catch, before
// the commit.
void ExecucaoImportacao::verificaInterrupcao() const {
    if (m_servico.continua && !m_servico.continua())
        throw FimDaImportacao{Situacao::Interrompido, QStringLiteral("Processo interrompido! ") + kNadaMudou};
}

void ExecucaoImportacao::mostra(const QString& texto) const {
    if (m_servico.status)
        m_servico.status(texto);
}

// Percent by integer division in 64 bits: 37 of 150 gives 24; a zero total gives 0.
void ExecucaoImportacao::progresso(qint64 feitos, qint64 total) const {
    if (m_servico.barra)
        m_servico.barra(total > 0 ? int(feitos * 100 / total) : 0);
}

ExecucaoImportacao::Reimportacao
ExecucaoImportacao::substituiAnteriores(const CondicaoSql& origem, const QString& pergunta,
                                        const std::function<bool(const Lancamento&)>& substitui,
                                        const std::function<bool(const Lancamento&)>& regravado) {
    return substituiAnteriores(
        origem,
        [&](int quantidade) {
            // An empty text asks the standard question built from the period, naming whether the
            // filters narrow the run.
            return pergunta.isEmpty()
                       ? PerguntaReimportacao(quantidade, m_filtro.inicio, m_filtro.fim, m_filtro.estreita())
                       : pergunta;
        },
        substitui, regravado);
}

// Selects whole rows of the target table by the given condition. The LOT_LCT test is added only
// when a batch is chosen and the target is not that batch's own table.
void ExecucaoImportacao::consultaAnteriores(db::Query& rep, const CondicaoSql& condicao) const {
    rep.setName(QStringLiteral("QRepetidos"));
    rep.setDatabaseName(m_ambiente.pastaEmpresa);
    rep.addLine(QStringLiteral("SELECT * FROM ") + m_tabela);
    rep.addLine(QStringLiteral("WHERE (") + condicao.texto + u')');
    // A batch's own table holds that batch's entries only.
    if (!m_lote.isEmpty() && LoteDaTabela(m_tabela).isEmpty()) {
        rep.addLine(QStringLiteral("AND (LOT_LCT = :LOTE)"));
        rep.setParam(QStringLiteral("LOTE"), m_lote);
    }
    for (auto it = condicao.parametros.cbegin(); it != condicao.parametros.cend(); ++it)
        rep.setParam(it.key(), it.value());
}

ExecucaoImportacao::Reimportacao
ExecucaoImportacao::substituiAnteriores(const CondicaoSql& origem, const std::function<QString(int)>& pergunta,
                                        const std::function<bool(const Lancamento&)>& substitui,
                                        const std::function<bool(const Lancamento&)>& regravado) {
    // An earlier run with the same default date outside the period dated its
    // entries with it: those whose source record this run writes again are
    // replaced too, or a re-run would write them twice.
    const bool padraoFora = m_dataPadrao && regravado &&
                            (*m_dataPadrao < m_filtro.inicio || *m_dataPadrao > m_filtro.fim);
    // Replaced entries are read from the target table by the origin condition, not by the filter.
    db::Query rep;
    consultaAnteriores(rep, origem);
    // A member with source records counts only earlier entries that have one.
    if (m_membro.registroDeOrigem())
        rep.addLine(QStringLiteral("AND (COR_LCT > 0)"));
    // With the default date outside the period, rows dated it are selected too; the acceptance
    // test below then keeps them only when their source record is selected again.
    if (padraoFora) {
        rep.addLine(QStringLiteral("AND ((DAT_LCT BETWEEN :DATA1 AND :DATA2) OR (DAT_LCT = :PADRAO))"));
        rep.setParam(QStringLiteral("PADRAO"), *m_dataPadrao);
    } else {
        rep.addLine(QStringLiteral("AND (DAT_LCT BETWEEN :DATA1 AND :DATA2)"));
    }
    rep.setParam(QStringLiteral("DATA1"), m_filtro.inicio);
    rep.setParam(QStringLiteral("DATA2"), m_filtro.fim);
    return eliminaAnteriores(
        rep,
        [&](const Lancamento& l) {
            // Rows in the period are kept, subject to substitui. With padraoFora false the SQL
            // already holds every row in the period, so the short-circuit never calls regravado,
            // which may then be empty.
            const bool noPeriodo = l.data >= m_filtro.inicio && l.data <= m_filtro.fim;
            return (!substitui || substitui(l)) && (noPeriodo || regravado(l));
        },
        pergunta);
}

ExecucaoImportacao::Reimportacao
ExecucaoImportacao::substituiDaExecucao(const CondicaoSql& anteriores,
                                        const std::function<QString(int)>& pergunta) {
    // No acceptance test and no period: every row matching the condition is deleted, after the
    // question.
    db::Query rep;
    consultaAnteriores(rep, anteriores);
    return eliminaAnteriores(rep, {}, pergunta);
}

ExecucaoImportacao::Reimportacao
ExecucaoImportacao::eliminaAnteriores(db::Query& rep, const std::function<bool(const Lancamento&)>& aceita,
                                      const std::function<QString(int)>& pergunta) {
    // Added last so it follows every condition the callers added.
    rep.addLine(QStringLiteral("ORDER BY NUM_LCT"));
    // Read row by row, keeping of each entry only what its deletion needs, so
    // a re-run of any size holds little memory.
    rep.setUnidirectional(true);
    rep.open();
    struct Antigo {
        qint64 numero;
        QString lote;
        Money debito, credito;
    };
    QList<Antigo> antigos;
    // Only number, batch, debit and credit are kept: what the delete and the totals need.
    for (; !rep.eof(); rep.next()) {
        const Lancamento l = LeLancamento(rep);
        if (!aceita || aceita(l))
            antigos << Antigo{l.numero, l.lote, l.debito(), l.credito()};
    }
    rep.close();
    // Nothing to replace: the operator is not asked.
    if (antigos.isEmpty())
        return Reimportacao::SemAnteriores;
    // A refusal deletes nothing; the caller decides what Recusada means.
    if (!msg::askDeletion(pergunta(int(antigos.size())), msg::Kind::Warning))
        return Reimportacao::Recusada;
    db::Query apaga;
    apaga.setDatabaseName(m_ambiente.pastaEmpresa);
    apaga.setSql(QStringLiteral("DELETE FROM ") + m_tabela + QStringLiteral(" WHERE NUM_LCT = :NUM"));
    qint64 feitos = 0;
    for (const Antigo& antigo : antigos) {
        verificaInterrupcao();
        apaga.setParam(QStringLiteral("NUM"), antigo.numero);
        // Each delete must remove exactly one row; anything else throws, which corre turns into
        // Falhou without committing.
        if (apaga.exec() != 1)
            throw db::Error(QStringLiteral("O lançamento %1 não pôde ser eliminado.").arg(antigo.numero));
        // The old entry's amounts are subtracted from the keys of its own batch, netting with the
        // new entries' sums before aplica writes them.
        for (const QString& chave : ChavesDeTotais(m_tabela, antigo.lote))
            m_estado->totais.soma(chave, -antigo.debito, -antigo.credito);
        ++m_resultado.substituidos;
        progresso(++feitos, antigos.size());
    }
    return Reimportacao::Substituidas;
}

// An empty account or a missing chart table gives no code, so grava writes 0 for code and digit.
std::optional<std::pair<qint64, qint64>> ExecucaoImportacao::codigoDoPlano(const QString& conta) {
    Estado& e = *m_estado;
    if (conta.isEmpty() || !e.temPlano)
        return std::nullopt;
    auto it = e.plano2.constFind(conta);
    if (it == e.plano2.cend()) {
        e.qPlano.setParam(QStringLiteral("CONTA"), conta);
        e.qPlano.open();
        CodigoPlano c;
        c.encontrado = !e.qPlano.eof();
        if (c.encontrado)
            c = {e.qPlano.field(0).asInteger(), e.qPlano.field(1).asInteger(), true};
        e.qPlano.close();
        it = e.plano2.insert(conta, c);
    }
    if (!it->encontrado)
        return std::nullopt;
    return std::pair{it->reduzido, it->digito};
}

void ExecucaoImportacao::grava(Lancamento& l) {
    Estado& e = *m_estado;
    // Receives how many entries were written before this one (0 first).
    if (m_servico.antesDeGravarLinha)
        m_servico.antesDeGravarLinha(e.gravadas);
    // Numbered after the earlier run is gone, as the journal numbers.
    if (e.numero == 0)
        e.numero = ProximoNumeroLancamento(m_unidade, m_tabela);
    l.numero = e.numero++;
    // A batch's own table leaves the tag empty: the table names the batch.
    if (!e.etiquetaLida || e.tabelaDaEtiqueta != m_tabela || e.loteDaEtiqueta != m_lote) {
        e.etiquetaLida = true;
        e.tabelaDaEtiqueta = m_tabela;
        e.loteDaEtiqueta = m_lote;
        e.tabelaDeLote = !LoteDaTabela(m_tabela).isEmpty();
        e.etiqueta = e.tabelaDeLote ? QString() : m_lote.isEmpty() ? m_membro.etiquetaSemLote() : m_lote;
        e.chavesDeTotais = ChavesDeTotais(m_tabela, e.etiqueta);
    }
    l.lote = e.etiqueta;
    // Signature and closing marks start at zero on every imported entry.
    l.assinatura = 0;
    l.encerramento = 0;
    if (m_membro.planoDaEmpresa())
        l.plano = e.plano;
    if (m_membro.codigosDoPlano()) {
        const auto d = codigoDoPlano(l.contaFiscalDebito.trimmed());
        const auto c = codigoDoPlano(l.contaFiscalCredito.trimmed());
        // An account not in the chart leaves code and digit 0 on that side.
        l.reduzidoDebito = d ? d->first : 0;
        l.digitoDebito = d ? d->second : 0;
        l.reduzidoCredito = c ? c->first : 0;
        l.digitoCredito = c ? c->second : 0;
    }
    // A failed write cancels the pending row before rethrowing, so the bulk writer holds no
    // half-filled row.
    e.diario.append();
    try {
        EscreveLancamento(e.diario, l);
        // Nor does a batch's own table mark the closing (ENC_LCT).
        if (e.tabelaDeLote)
            e.diario.field(QStringLiteral("ENC_LCT")).clear();
        e.diario.post();
    } catch (...) {
        e.diario.cancel();
        throw;
    }
    // Totals grow only after post succeeded, so a failed row moves no total.
    for (const QString& chave : std::as_const(e.chavesDeTotais)) // as MovimentoTotais::entra
        e.totais.soma(chave, l.debito(), l.credito());
    ++e.gravadas;
}

// Every source row ends in the listing, counted as imported or not by its record.
void ExecucaoImportacao::registra(const TImportacao& registro) {
    m_resultado.registros << registro;
    if (registro.importado())
        ++m_resultado.importados;
    else
        ++m_resultado.naoImportados;
}

// The default reads the whole entry and ignores the default date; recusada and tipo keep their
// defaults.
LinhaOrigem MembroImportacao::linha(db::Dataset& origem, const std::optional<QDate>&) const {
    LinhaOrigem o;
    o.lancamento = LeLancamento(origem);
    return o;
}

// The default target is TbLct for any batch.
QString MembroImportacao::tabelaDestino(const QString&) const {
    return QStringLiteral("TbLct");
}

// By default no member refuses a company.
std::optional<QString> MembroImportacao::recusa(const QString&, const QString&) const {
    return std::nullopt;
}

// The member's run inside corre's write unit: count, select, replace the earlier run, then write
// or skip each row.
void MembroImportacao::executa(ExecucaoImportacao& x) const {
    const auto origem = condicaoOrigem();
    // No origin condition or no source table: nothing to import, before any deletion.
    if (!origem || !db::Database::instance().exists(x.ambiente().pastaEmpresa, tabelaOrigem()))
        throw FimDaImportacao{Situacao::SemLancamentos, kNaoHa};

    // The source selection: origin, period and filters, every value bound.
    x.mostra(QStringLiteral("Processando importação de lançamentos..."));
    // It is read one row at a time: a run of any size takes the memory of a
    // row. The progress bar follows the rows of the period, counted on the
    // date alone (the date index answers that without reading the rows); the
    // origin and the filters may leave fewer to import.
    const FiltroImportacao& f = x.filtro();
    // The period's row count, used only as the progress bar's total.
    db::Query conta;
    conta.setName(QStringLiteral("QLanPeriodo"));
    conta.setDatabaseName(x.ambiente().pastaEmpresa);
    conta.addLine(QStringLiteral("SELECT COUNT(*) N FROM ") + tabelaOrigem());
    conta.addLine(QStringLiteral("WHERE (DAT_LCT BETWEEN :DATA1 AND :DATA2)"));
    conta.setParam(QStringLiteral("DATA1"), f.inicio);
    conta.setParam(QStringLiteral("DATA2"), f.fim);
    conta.open();
    const qint64 total = conta.field(0).asInteger();
    conta.close();
    const CondicaoSql filtro = CondicaoDoFiltro(f);
    // Shared by the main read and the source-record read, so both select exactly the same rows
    // with the same bound values.
    const auto selecao = [&](db::Query& q, const QString& colunas) {
        q.setDatabaseName(x.ambiente().pastaEmpresa);
        q.addLine(QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM ") + tabelaOrigem());
        q.addLine(QStringLiteral("WHERE (") + origem->texto + u')');
        q.addLine(QStringLiteral("AND (DAT_LCT BETWEEN :DATA1 AND :DATA2)"));
        if (!filtro.vazia())
            q.addLine(QStringLiteral("AND ") + filtro.texto);
        for (const CondicaoSql* c : {&*origem, &filtro})
            for (auto it = c->parametros.cbegin(); it != c->parametros.cend(); ++it)
                q.setParam(it.key(), it.value());
        q.setParam(QStringLiteral("DATA1"), f.inicio);
        q.setParam(QStringLiteral("DATA2"), f.fim);
    };
    db::Query lan;
    lan.setName(QStringLiteral("QLan"));
    lan.setUnidirectional(true);
    selecao(lan, QStringLiteral("*"));
    lan.addLine(QStringLiteral("ORDER BY NUM_LCT"));
    lan.open();
    // No selected row ends the run before anything is deleted.
    if (lan.eof())
        throw FimDaImportacao{Situacao::SemLancamentos, kNaoHa};

    // The earlier run: the same origin, a source record, the entries' own
    // date in the period and, with a batch, the batch; with a default date,
    // also the entries it dated whose source records are selected again.
    QSet<qint64> selecionados;
    // Loaded on the first call only: the source records of the selected rows.
    const auto regravado = [&](const Lancamento& l) {
        if (selecionados.isEmpty()) {
            db::Query registros;
            registros.setName(QStringLiteral("QRegistros"));
            selecao(registros, QStringLiteral("COR_LCT"));
            registros.open();
            for (registros.first(); !registros.eof(); registros.next())
                selecionados.insert(registros.field(0).asInteger());
            // The 0 makes the set non-empty after one load so it is never reloaded; it never
            // matches, since a record must be positive.
            selecionados.insert(0); // read once, even when none has a record
        }
        return l.registroOrigem > 0 && selecionados.contains(l.registroOrigem);
    };
    // SemAnteriores and Substituidas both go on to the writes.
    if (x.substituiAnteriores(*origem, QString(), {}, regravado) == ExecucaoImportacao::Reimportacao::Recusada)
        throw FimDaImportacao{Situacao::Cancelado, QStringLiteral("Processo cancelado!")};

    x.mostra(QStringLiteral("Processando importação..."));
    qint64 linha = 0;
    for (; !lan.eof(); lan.next(), ++linha) {
        x.verificaInterrupcao();
        LinhaOrigem o = this->linha(lan, x.dataPadrao());
        Lancamento& l = o.lancamento;
        // Skipped: the member refused it, zero value, neither side named, or the member needs a
        // source record and it has none.
        if (o.recusada || l.valor == Money() || (!l.temDebito() && !l.temCredito()) ||
            (registroDeOrigem() && l.registroOrigem <= 0)) {
            // A skipped row is listed with the source row's own date, not the default date.
            TImportacao t = RegistroNaoGravado(l.registroOrigem, lan.field(QStringLiteral("DAT_LCT")).asDate(), l.valor);
            t.TIPO = o.tipo;
            x.registra(t);
            continue;
        }
        // With a default date, every written entry takes it instead of its own.
        if (x.dataPadrao())
            l.data = *x.dataPadrao();
        l.vinculo = 0;
        x.grava(l);
        TImportacao t = RegistroGravado(l);
        t.TIPO = o.tipo;
        x.registra(t);
        // Only written rows move the bar; skipped rows still count in linha, so the bar jumps past
        // them.
        x.progresso(linha + 1, total);
    }
}

// Checks the request before anything is locked or written; every refusal here returns without
// touching the journal.
ResultadoImportacao ServicoImportacao::executa(const MembroImportacao& membro, const PedidoImportacao& pedido) {
    const auto mostra = [&](const QString& t) {
        if (status)
            status(t);
    };
    mostra(QStringLiteral("Validando dados..."));

    // The period and the default date.
    const FiltroImportacao& f = pedido.filtro;
    // An invalid date refuses with no message, only the field to focus.
    if (!f.inicio.isValid())
        return resultado(Situacao::Recusado, {}, CampoImportacao::Data1);
    if (!f.fim.isValid())
        return resultado(Situacao::Recusado, {}, CampoImportacao::Data2);
    std::optional<QDate> dataPadrao;
    if (pedido.dataPadrao.isValid())
        dataPadrao = pedido.dataPadrao;

    // Writing entries needs the insertion right of the module, too.
    const bool podeIncluir = direitoDeInclusao ? direitoDeInclusao(membro.modulo())
                                               : AcessoDaJanela(Inclusao, membro.modulo());
    if (!podeIncluir)
        return resultado(Situacao::Cancelado);

    // The member's own reason, for this company folder and configuration.
    if (const auto motivo = membro.recusa(m_ambiente.pastaEmpresa, m_ambiente.configuracao))
        return resultado(Situacao::Cancelado, *motivo);

    // Closings: any overlap with the period, or the date actually written.
    if (!ProssegueApesarDoEncerramento(m_ambiente.pastaEmpresa, f.inicio, f.fim, dataPadrao))
        return resultado(Situacao::Cancelado, {}, CampoImportacao::Data1);

    // The target batch: a valid key, not closed; a missing one may be created.
    QString lote;
    bool criaLote = false;
    // Spaces are removed; "/" alone is the empty mask, meaning no batch.
    const QString textoLote = QString(pedido.lote).remove(u' ');
    if (!textoLote.isEmpty() && textoLote != QStringLiteral("/")) {
        const auto chave = NormalizaChaveLote(textoLote);
        if (!chave)
            return resultado(Situacao::Recusado, QStringLiteral("Lote inválido!"), CampoImportacao::Lote);
        lote = *chave;
        ServicoLotes lotes({m_ambiente.pastaEmpresa, {}, {}, 0, 0, {}});
        // Without a TbCtl table the batch counts as not found, so the operator may still create
        // it.
        const auto registro = db::Database::instance().exists(m_ambiente.pastaEmpresa, QStringLiteral("TbCtl"))
                                  ? lotes.le(lote)
                                  : std::nullopt;
        // Declining creation clears the batch: the run goes on without one.
        if (!registro) {
            if (msg::askYesNo(QStringLiteral("O Lote %1 informado não foi encontrado. Deseja cadastra-lo?").arg(lote)))
                criaLote = true;
            else
                lote.clear();
        } else if (const auto recusa = RecusaDoLoteEncerrado(*registro, lote)) {
            return *recusa;
        }
    }

    // A batch's own table is made (or brought up to date) before the run
    // opens it; it stays whatever the run's end.
    if (const QString doLote = LoteDaTabela(membro.tabelaDestino(lote)); !doLote.isEmpty()) {
        ServicoLotes lotes({m_ambiente.pastaEmpresa, {}, m_ambiente.raiz, 0, 0, {}});
        lotes.verificaEstrutura = verificaEstrutura;
        const RespostaLote criada = lotes.criaTabelaDoLote(doLote);
        if (!criada.ok)
            return resultado(criada.mensagem.isEmpty() ? Situacao::Cancelado : Situacao::Falhou, criada.mensagem);
    }

    return corre(membro, f, dataPadrao, lote, criaLote);
}

// Skips every check of executa: no default date, no batch, straight to the locked run.
ResultadoImportacao ServicoImportacao::executaPassos(const MembroImportacao& membro, const FiltroImportacao& filtro) {
    return corre(membro, filtro, std::nullopt, QString(), false);
}

ResultadoImportacao ServicoImportacao::corre(const MembroImportacao& membro, const FiltroImportacao& f,
                                             const std::optional<QDate>& dataPadrao, const QString& lote,
                                             bool criaLote) {
    TravaDaImportacao trava;
    if (!trava.tomada())
        return resultado(Situacao::Cancelado, kNadaMudou);

    try {
        db::WriteUnit unidade(m_ambiente.pastaEmpresa);
        ExecucaoImportacao x(m_ambiente, *this, membro, unidade);
        x.m_filtro = f;
        x.m_dataPadrao = dataPadrao;
        x.m_lote = lote;
        // Fixed for the whole run; grava and the deletions use it.
        x.m_tabela = membro.tabelaDestino(lote);
        x.m_resultado.lote = lote;

        // The batch asked about before may have been closed since: a closed
        // batch takes nothing in, asked again where no closing can come between.
        if (!lote.isEmpty() && !criaLote) {
            const auto registro = ServicoLotes({m_ambiente.pastaEmpresa, {}, {}, 0, 0, {}}).le(lote);
            if (const auto recusa = registro ? RecusaDoLoteEncerrado(*registro, lote) : std::nullopt)
                return *recusa;
        }

        // The batch row is written inside the write unit, before any entry, open ("A") over the
        // run's period.
        if (criaLote) {
            db::Query novo;
            novo.setDatabaseName(m_ambiente.pastaEmpresa);
            novo.setSql(QStringLiteral("INSERT INTO TbCtl (NUM_LOT, INI_LOT, FIM_LOT, STA_LOT) "
                                       "VALUES (:LOTE, :INICIO, :FIM, \"A\")"));
            novo.setParam(QStringLiteral("LOTE"), lote);
            novo.setParam(QStringLiteral("INICIO"), f.inicio);
            novo.setParam(QStringLiteral("FIM"), f.fim);
            novo.exec();
        }

        // The chart codes of the accounts the rows name, read once each.
        ExecucaoImportacao::Estado& e = *x.m_estado;
        // The "F" chart of the company's configuration; a missing table makes every lookup give no
        // code.
        const QString tabelaPlano = TabelaDoPlano(QStringLiteral("F"), m_ambiente.configuracao);
        e.temPlano = db::Database::instance().exists(m_ambiente.pastaCentral, tabelaPlano);
        e.qPlano.setDatabaseName(m_ambiente.pastaCentral);
        e.qPlano.setSql(QStringLiteral("SELECT CDR_PLA, DIG_PLA FROM ") + tabelaPlano +
                        QStringLiteral(" WHERE CDE_PLA = :CONTA"));
        e.plano = PlanoDaConfiguracao(m_ambiente.configuracao);
        e.diario.setDatabaseName(m_ambiente.pastaEmpresa);
        e.diario.setTableName(x.m_tabela);
        // An open failure names the journal or the batch's table, then the database message.
        try {
            e.diario.open();
        } catch (const db::Error& erro) {
            throw FimDaImportacao{Situacao::Falhou,
                                  (lote.isEmpty() ? QStringLiteral("Erro na abertura da tabela de lançamentos!")
                                                  : QStringLiteral("Erro na abertura da tabela de lançamentos do lote!")) +
                                      QStringLiteral("\r\n") + erro.message()};
        }

        membro.executa(x);

        // Totals are applied inside the unit, then everything is committed together.
        e.totais.aplica(m_ambiente.pastaEmpresa);
        unidade.commit();
        return std::move(x.m_resultado);
    } catch (const FimDaImportacao& fim) {
        // The partial counts in m_resultado are dropped; only the situation and message return.
        return resultado(fim.situacao, fim.mensagem);
    } catch (const db::Error& e) {
        return resultado(Situacao::Falhou, e.message() + QStringLiteral("\r\n") + kNadaMudou);
    }
}

// Six shared columns; the financial model adds Receber/Pagar, the others both management accounts;
// then Importado, and the commercial model a tenth column for the movement type.
LinhasListagemImportacao ListagemDaImportacao(const ResultadoImportacao& r, ModeloListagem modelo) {
    LinhasListagemImportacao l;
    const bool financeiro = modelo == ModeloListagem::Financeiro;
    l.colunas = {QStringLiteral("Cód. Origem"),         QStringLiteral("Cód. Destino"),
                 QStringLiteral("Data"),                QStringLiteral("Valor"),
                 QStringLiteral("Conta Fiscal Débito"), QStringLiteral("Conta Fiscal Crédito")};
    if (financeiro)
        l.colunas << QStringLiteral("Receber/Pagar");
    else
        l.colunas << QStringLiteral("Conta Gerencial Débito") << QStringLiteral("Conta Gerencial Crédito");
    l.colunas << QStringLiteral("Importado");
    // The movement type goes on the record's second line.
    const bool comercial = modelo == ModeloListagem::Comercial;
    // The leading newline places the type on the record's second line.
    if (comercial)
        l.colunas << QStringLiteral("\nTipo de Movimento");
    for (const TImportacao& t : r.registros) {
        // Values are formatted "0.00"; skipped rows show destination number 0.
        QStringList linha{QString::number(t.COR_LCT), QString::number(t.NUM_LCT),
                          t.DAT_LCT.toString(QStringLiteral("dd/MM/yyyy")), t.VAL_LCT.format(QStringLiteral("0.00")),
                          t.CFD_LCT, t.CFC_LCT};
        if (financeiro)
            linha << t.R_P;
        else
            linha << t.CGD_LCT << t.CGC_LCT;
        linha << t.STATUS;
        if (comercial)
            linha << t.TIPO;
        l.linhas << linha;
    }
    // The financial listing's first line has two blanks before the colon.
    l.resumo = {(financeiro ? QStringLiteral("Total de registros importados  : %1")
                            : QStringLiteral("Total de registros importados : %1"))
                    .arg(r.importados),
                QStringLiteral("Total de registros não importados : %1").arg(r.naoImportados)};
    return l;
}
