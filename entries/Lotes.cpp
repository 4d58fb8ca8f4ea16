/*
 * Manages batches of journal entries, each named by a key "NNN/YYYY" that links a control row in
 * TbCtl to the batch's own entry table and a companion "_x" table. ServicoLotes selects and
 * releases a batch for the operator through lot_opr in TbOpr, pulls unbatched journal rows from
 * TbLct into the batch table (transfere), moves them back into TbLct with fresh numbers and marks
 * the batch "E" (encerra), reopens it as "A" (recupera), and deletes it with its journal rows and
 * totals (exclui). The writing operations take TravasTabelas locks, open a db::WriteUnit and read
 * the batch status again inside it, so a change made at another station between the first check
 * and the write is caught. Those that move rows feed each row to MovimentoTotais through sai and
 * entra and call aplica once, so the running totals follow the rows in the same unit. removeSobras
 * runs first in selecting, closing, reopening and pulling, and drops empty tables left behind by
 * closed batches.
 */
#include "entries/Lotes.h"

#include "core/Assinaturas.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "core/Periodo.h"
#include "core/Presenca.h"
#include "core/Semaforo.h"
#include "core/Sessao.h"
#include "core/TabEmpresa.h"
#include "entries/Numeracao.h"
#include "entries/Totais.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Bound as :SIS in operadorUsandoLote, so only session rows of TbOprLog whose sis_opr equals this
// code count as an operator using a batch.
const QString kSistema = QStringLiteral("QV");

// Semaphore locks held for the length of one operation, given back on every
// way out.
db::Query consulta(const QString& pasta, const QString& nome) {
    // Returns an unopened query bound to the folder `pasta`; the name travels with the query and
    // is what GravaErroSQL reports through q.name() when ProximoNumeroLote fails.
    db::Query q;
    q.setName(nome);
    q.setDatabaseName(pasta);
    return q;
}

QList<Lancamento> linhas(db::Query& q) {
    // Opens the query and reads each row through LeLancamento in the query's own order; no rows
    // give an empty list, and an error from open goes up to the caller's try block.
    QList<Lancamento> r;
    q.open();
    for (q.first(); !q.eof(); q.next())
        r << LeLancamento(q);
    return r;
}

// Every row of a journal-layout table in number order.
QList<Lancamento> linhasDaTabela(const QString& pasta, const QString& tabela) {
    // The table name is pasted into the SQL text, not bound, so it must be a name such as
    // TabelaDoLote gives; the ORDER BY makes encerra renumber rows in their old number order.
    db::Query q = consulta(pasta, QStringLiteral("QLote"));
    q.addLine(QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" ORDER BY NUM_LCT"));
    return linhas(q);
}

// Inserts rows into one journal-layout table, its statement written once.
class Insercao {
public:
    // Builds "INSERT INTO t (A,B,...) VALUES (:A,:B,...)" from ColunasDoLancamento once; with
    // columns NUM_LCT and DAT_LCT this gives "INSERT INTO TbLct (NUM_LCT,DAT_LCT) VALUES
    // (:NUM_LCT,:DAT_LCT)", and every later row only sets parameters.
    Insercao(const QString& pasta, const QString& tabela) {
        const QStringList& colunas = ColunasDoLancamento();
        QStringList parametros;
        for (const QString& c : colunas)
            parametros << u':' + c;
        m_q.setName(QStringLiteral("QInsereLote"));
        m_q.setDatabaseName(pasta);
        m_q.addLine(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunas.join(u',') +
                    QStringLiteral(")"));
        m_q.addLine(QStringLiteral("VALUES (") + parametros.join(u',') + QStringLiteral(")"));
    }
    void insere(const Lancamento& l) {
        // Every column is set by name before each exec, so no value from the previous row stays
        // behind; an error from exec goes up and aborts the caller's unit.
        DefineParametros(m_q, l);
        m_q.exec();
    }

private:
    db::Query m_q;
};

// Runs one statement with the named parameters in `parametros` and returns what exec returns;
// gravaLoteDoOperador compares that with 1 as the count of rows changed, the other callers ignore
// it.
int executa(const QString& pasta, const QString& nome, const QString& sql, const QVariantMap& parametros = {}) {
    db::Query q = consulta(pasta, nome);
    q.addLine(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.setParam(it.key(), it.value());
    return q.exec();
}

QString texto(const std::exception& e) {
    // The exception's message, read as UTF-8, is appended to the messages shown to the operator.
    return QString::fromUtf8(e.what());
}

bool temLinhas(const QString& pasta, const QString& tabela) {
    // Only called after exists() has found the table; a missing table would make the query throw.
    db::Query q = consulta(pasta, QStringLiteral("QLote"));
    q.addLine(QStringLiteral("SELECT COUNT(*) N FROM ") + tabela);
    q.open();
    q.first();
    return q.field(QStringLiteral("N")).asInteger() > 0;
}

// Drops the batch's own table and its companion when the table holds no rows
// (its companion keeps only copies of deleted rows). A table another station
// holds open stays as it is; false when anything stayed.
bool removeVazias(const QString& pasta, const QString& chave) {
    // The own table decides: if it holds rows neither table is dropped; the companion is dropped
    // even when the own table is already gone. Any exception, such as a table another station
    // holds open, gives false with what is left still there; true means both are gone.
    auto& base = db::Database::instance();
    const QString tabela = TabelaDoLote(chave);
    try {
        if (base.exists(pasta, tabela)) {
            if (temLinhas(pasta, tabela))
                return false;
            base.remove(pasta, tabela);
        }
        if (base.exists(pasta, CompanheiraDoLote(chave)))
            base.remove(pasta, CompanheiraDoLote(chave));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The batch whose own table (or companion) is `tabela` ("TbLcl0012024",
// "TbLcl0012024_x.db"); nothing for any other name.
std::optional<QString> loteDaTabela(const QString& tabela) {
    // "TbLcl0012024_x.db" gives the groups "001" and "2024", and ChaveDoLote(1, 2024) returns
    // "001/2024"; "TbLcl0002024" matches the pattern but ChaveDoLote refuses sequence 0, so
    // nothing is returned. Matching ignores case.
    static const QRegularExpression forma(QStringLiteral("^TbLcl([0-9]{3})([0-9]{4})(_x)?(\\.db)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = forma.match(tabela);
    if (!m.hasMatch())
        return std::nullopt;
    return ChaveDoLote(m.captured(1).toLongLong(), m.captured(2).toLongLong());
}

} // namespace

// ---------------------------------------------------------------------------
// Keys and names

std::optional<QString> ChaveDoLote(qint64 sequencia, qint64 ano) {
    // Sequence 1..999 and year 1..9999, both zero-padded: (12, 2024) gives "012/2024", (5, 33)
    // gives "005/0033"; anything outside these ranges gives nothing.
    if (sequencia < 1 || sequencia > 999 || ano < 1 || ano > 9999)
        return std::nullopt;
    return QStringLiteral("%1/%2").arg(sequencia, 3, 10, QLatin1Char('0')).arg(ano, 4, 10, QLatin1Char('0'));
}

std::optional<QString> NormalizaChaveLote(const QString& texto) {
    // Accepts one to three digits, a slash and exactly four digits after trimming: " 7/2024 "
    // becomes "007/2024", "0/2024" is refused by ChaveDoLote, "1234/2024" does not match.
    static const QRegularExpression forma(QStringLiteral("^([0-9]{1,3})/([0-9]{4})$"));
    const QRegularExpressionMatch m = forma.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return ChaveDoLote(m.captured(1).toLongLong(), m.captured(2).toLongLong());
}

QString TabelaDoLote(const QString& chave) {
    // Only a key already in its padded form names a table: "7/2024" normalizes to "007/2024",
    // which differs from the input, so the result is empty; callers use the empty name as their
    // test for an invalid key.
    const std::optional<QString> c = NormalizaChaveLote(chave);
    if (!c || *c != chave)
        return {};
    return NomeTabelaLote(*c);
}

QString CompanheiraDoLote(const QString& chave) {
    // The companion's name is the own table's name plus "_x", and empty for an invalid key.
    const QString t = TabelaDoLote(chave);
    return t.isEmpty() ? QString() : t + QStringLiteral("_x");
}

QString PainelDoLote(const QString& chave) {
    // The panel text is "L " followed by the table name without its first five characters; an
    // invalid key gives an empty text.
    const QString t = TabelaDoLote(chave);
    return t.isEmpty() ? QString() : QStringLiteral("L ") + t.mid(5);
}

bool ContaAdmitidaPeloLote(const QString& fixada, const QString& conta) {
    // A blank fixed account admits any account; a synthetic one admits the accounts ContaDoGrupo
    // places in its group; any other must equal the account exactly, both sides trimmed.
    const QString f = fixada.trimmed();
    if (f.isEmpty())
        return true;
    const QString c = conta.trimmed();
    return ContaSintetica(f) ? ContaDoGrupo(f, c) : f == c;
}

PropostaNumeroLote ProximoNumeroLote(const QString& pasta, int ano, const QString& janela) {
    // Takes the highest sequence (characters 1-3 of num_lot) among the keys whose characters 5-8
    // give the year; a year of zero or less means the current year.
    db::Query q = consulta(pasta, QStringLiteral("QProximo"));
    q.addLine(QStringLiteral("Select Max(Cast(Substring(num_lot from 1 for 3) as Integer)) as numero"));
    q.addLine(QStringLiteral("From \"TbCtl.db\""));
    q.addLine(QStringLiteral("Where Cast(Substring(num_lot from 5 for 4) as Integer) = :Ano"));
    q.setParam(QStringLiteral("Ano"), ano > 0 ? ano : QDate::currentDate().year());
    PropostaNumeroLote p;
    try {
        q.open();
        q.first();
        // With "041/2024" as the highest key of 2024 the proposal is "042"; when 999 is already
        // used the message is set and numero stays empty.
        const qint64 proximo = q.field(QStringLiteral("numero")).asInteger() + 1;
        if (proximo > 999) {
            p.mensagem = QStringLiteral("Número inválido!");
            return p;
        }
        p.numero = QStringLiteral("%1").arg(proximo, 3, 10, QLatin1Char('0'));
    } catch (const db::Error& e) {
        // On a query error the SQL is logged with the query's name and the window, and the message
        // goes back with numero left empty.
        GravaErroSQL(q.name(), janela, q.sqlText());
        p.mensagem = QStringLiteral("Erro na consulta a tabela de lotes!\r\n") + texto(e);
    }
    return p;
}

// ---------------------------------------------------------------------------
// The service

AmbienteLotes AmbienteLotes::doContexto() {
    // Copies the session's globals; the current batch is trimmed so comparisons with keys from
    // TbCtl match, and the system folder is the root folder with "Tabelas" appended as is.
    AmbienteLotes a;
    a.pastaEmpresa = DiretorioEmpresa;
    a.raiz = DiretorioRaiz;
    a.pastaSistema = DiretorioRaiz + QStringLiteral("Tabelas");
    a.empresa = CodigoEmpresa;
    a.operador = CodigoOperador;
    a.loteAtual = LoteAtual.str().trimmed();
    return a;
}

ServicoLotes::ServicoLotes(AmbienteLotes ambiente) : m_ambiente(std::move(ambiente)) {}

std::optional<RegistroLote> ServicoLotes::le(const QString& chave) const {
    // Looks the key up exactly, without normalizing it; no row gives nothing, and query errors are
    // not caught here but in the callers' try blocks where there are any.
    db::Query q = consulta(m_ambiente.pastaEmpresa, QStringLiteral("QLote"));
    q.addLine(QStringLiteral("SELECT * FROM TbCtl WHERE NUM_LOT = :LOTE"));
    q.setParam(QStringLiteral("LOTE"), chave);
    q.open();
    if (q.recordCount() == 0)
        return std::nullopt;
    q.first();
    RegistroLote r;
    r.chave = q.field(QStringLiteral("NUM_LOT")).asString();
    r.inicio = q.field(QStringLiteral("INI_LOT")).asDate();
    r.fim = q.field(QStringLiteral("FIM_LOT")).asDate();
    r.grupoDebito = q.field(QStringLiteral("GRD_LOT")).asString().trimmed();
    r.grupoCredito = q.field(QStringLiteral("GRC_LOT")).asString().trimmed();
    r.centroDebito = q.field(QStringLiteral("CCD_LOT")).asString().trimmed();
    r.centroCredito = q.field(QStringLiteral("CCC_LOT")).asString().trimmed();
    r.status = q.field(QStringLiteral("STA_LOT")).asString().trimmed();
    r.assinatura = q.field(QStringLiteral("ASS_OPR")).asInteger();
    return r;
}

bool ServicoLotes::criaTabelas(const QString& chave) {
    // The verificaEstrutura hook, when set, takes the place of VerificaEstrutura; the companion is
    // checked only when the own table's check passed, through the short-circuit of &&.
    const auto verifica = [this](const QString& arquivo, const QString& nome) {
        if (verificaEstrutura)
            return verificaEstrutura(arquivo, nome, m_ambiente.pastaEmpresa);
        return VerificaEstrutura(arquivo, nome, m_ambiente.pastaEmpresa, m_ambiente.raiz);
    };
    return verifica(TabelaDoLote(chave), QStringLiteral("TbLcl")) &&
           verifica(CompanheiraDoLote(chave), QStringLiteral("TbLcl_x"));
}

RespostaLote ServicoLotes::criaTabelaDoLote(const QString& chave) {
    // An invalid key or a refused check gives a refusal with an empty message; a check that passed
    // while the table still does not exist gives the Error message, and puxa reads that non-empty
    // message as "made and already gone".
    if (TabelaDoLote(chave).isEmpty() || !criaTabelas(chave))
        return RespostaLote::recusa({});
    if (!db::Database::instance().exists(m_ambiente.pastaEmpresa, TabelaDoLote(chave)))
        return RespostaLote::recusa(QStringLiteral("Não foi possível criar tabela de lançamentos em lote!"),
                                    msg::Kind::Error);
    return RespostaLote::feito();
}

bool ServicoLotes::gravaLoteDoOperador(const QString& chave) {
    try {
        // The operator's row lives in the system folder; the unit is committed only when exactly
        // one row changed, so an unknown operator code leaves nothing written. Any exception gives
        // false with the unit not committed.
        db::WriteUnit unidade(m_ambiente.pastaSistema);
        const int n = executa(m_ambiente.pastaSistema, QStringLiteral("QOperador"),
                              QStringLiteral("UPDATE TbOpr SET lot_opr = :LOTE WHERE cod_opr = :OPR"),
                              {{QStringLiteral("LOTE"), chave}, {QStringLiteral("OPR"), m_ambiente.operador}});
        if (n != 1)
            return false;
        unidade.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

RespostaLote ServicoLotes::seleciona(const QString& chave) {
    // Checks run in this order: key form, control row, already selected, closed, signature held by
    // a live station; no table is touched until every one of them passes.
    if (TabelaDoLote(chave).isEmpty())
        return RespostaLote::recusa(QStringLiteral("Lote inválido: ") + chave, msg::Kind::Warning);
    const std::optional<RegistroLote> lote = le(chave);
    if (!lote)
        return RespostaLote::recusa(QStringLiteral("Não há lotes para selecionar!"));
    if (chave == m_ambiente.loteAtual)
        return RespostaLote::recusa(QStringLiteral("Lote já está selecionado!"));
    if (lote->status == QLatin1String("E"))
        return RespostaLote::recusa(QStringLiteral("Impossível selecionar lote encerrado!"), msg::Kind::Warning);
    // A signature left by a station that died does not hold the batch.
    if (lote->assinatura > 0 && !AssinaturaAbandonada(m_ambiente.pastaEmpresa, QStringLiteral("TbCtl"),
                                                      QStringLiteral("NUM_LOT"), chave, lote->assinatura)) {
        // The name of the signing operator is shown when that code is found in TbOpr, else a
        // generic refusal follows.
        db::Query q = consulta(m_ambiente.pastaSistema, QStringLiteral("QOperador"));
        q.addLine(QStringLiteral("SELECT nom_opr FROM TbOpr WHERE cod_opr = :OPR"));
        q.setParam(QStringLiteral("OPR"), lote->assinatura);
        q.open();
        if (q.recordCount() > 0) {
            q.first();
            return RespostaLote::recusa(QStringLiteral("Lote está sendo alterado pelo usuário ") +
                                        q.field(QStringLiteral("nom_opr")).asString() + QStringLiteral("\n") +
                                        QStringLiteral("Seleção indisponível temporariamente!"));
        }
        return RespostaLote::recusa(
            QStringLiteral("Lote está sendo alterado por outro usuário.\nSeleção indisponível temporariamente!"));
    }
    // Empty tables of closed batches are dropped before the lock is taken, since removeSobras
    // opens its own units.
    removeSobras();
    // The TbCtl lock is held until the method returns, covering the table check and the operator's
    // row update.
    TravasTabelas trava({QStringLiteral("TbCtl")});
    if (!trava.toma())
        return RespostaLote::recusa({});
    // The batch's own table is made whenever it is missing (a batch reopened,
    // or files removed by hand), and brought up to date by its first user.
    db::Query usuarios = consulta(m_ambiente.pastaSistema, QStringLiteral("QOperador"));
    // Counts the operators who have this batch selected; zero means this operator is the first, so
    // the tables are checked and brought up to date even when both already exist.
    usuarios.addLine(QStringLiteral("SELECT COUNT(*) N FROM TbOpr WHERE lot_opr = :LOTE"));
    usuarios.setParam(QStringLiteral("LOTE"), chave);
    usuarios.open();
    usuarios.first();
    auto& base = db::Database::instance();
    const bool falta = !base.exists(m_ambiente.pastaEmpresa, TabelaDoLote(chave)) ||
                       !base.exists(m_ambiente.pastaEmpresa, CompanheiraDoLote(chave));
    // With both tables present and another operator already on the batch, criaTabelas is skipped;
    // a missing table or no other user runs it, and its refusal ends the selection.
    if ((falta || usuarios.field(QStringLiteral("N")).asInteger() == 0) && !criaTabelas(chave))
        return RespostaLote::recusa({});
    if (!gravaLoteDoOperador(chave))
        return RespostaLote::recusa({});
    // The service's current batch changes only after the operator's row was written, so any
    // refusal above leaves the previous selection in place.
    m_ambiente.loteAtual = chave;
    return RespostaLote::feito();
}

RespostaLote ServicoLotes::verificaFechar(const QString& chave) const {
    // Compares only with the session's selected batch; the database is not read.
    if (m_ambiente.loteAtual.isEmpty())
        return RespostaLote::recusa(QStringLiteral("Não existe nenhum lote selecionado para ser fechado!"));
    if (chave != m_ambiente.loteAtual)
        return RespostaLote::recusa(QStringLiteral("O lote selecionado não é o mesmo que está em uso pelo operador!"));
    return RespostaLote::feito();
}

RespostaLote ServicoLotes::fecha() {
    // A blank key releases the operator's batch; the session's selection is cleared only when that
    // write succeeded.
    if (!gravaLoteDoOperador(QString()))
        return RespostaLote::recusa(QStringLiteral("Não foi possível fechar o lote!"), msg::Kind::Error);
    m_ambiente.loteAtual.clear();
    return RespostaLote::feito();
}

QString ServicoLotes::operadorUsandoLote(const QString& chave) const {
    // Joins operators with their session rows for this system and company, leaving out the current
    // operator; ordered by code, so the first live session found decides whose name is returned,
    // and none gives an empty text.
    db::Query q = consulta(m_ambiente.pastaSistema, QStringLiteral("QOperador"));
    q.addLine(QStringLiteral("SELECT OPR.cod_opr, OPR.nom_opr FROM TbOpr OPR, TbOprLog LGN"));
    q.addLine(QStringLiteral("WHERE OPR.lot_opr = :LOTE AND OPR.emp_opr = :EMP AND OPR.cod_opr <> :EU"));
    q.addLine(QStringLiteral("AND LGN.cod_opr = OPR.cod_opr AND LGN.sis_opr = :SIS ORDER BY OPR.cod_opr"));
    q.setParam(QStringLiteral("LOTE"), chave);
    q.setParam(QStringLiteral("EMP"), m_ambiente.empresa);
    q.setParam(QStringLiteral("EU"), m_ambiente.operador);
    q.setParam(QStringLiteral("SIS"), kSistema);
    q.open();
    // A session row counts while a live station holds it: one left by a
    // station that died keeps nothing in use.
    for (q.first(); !q.eof(); q.next())
        if (SessaoViva(m_ambiente.pastaSistema, int(q.field(QStringLiteral("cod_opr")).asInteger())))
            return q.field(QStringLiteral("nom_opr")).asString().trimmed();
    return {};
}

// ---------------------------------------------------------------------------
// Closing and reopening

namespace {
// Only an open batch is closed.
RespostaLote loteNaoAberto() {
    // Shared by verificaEncerrar and encerra so both refuse with the same words.
    return RespostaLote::recusa(
        QStringLiteral("O encerramento só é possível para lotes que estejam abertos!"), msg::Kind::Warning);
}
} // namespace

RespostaLote ServicoLotes::verificaEncerrar(const QString& chave) const {
    // A missing control row and any status other than "A" give the same refusal.
    const std::optional<RegistroLote> lote = le(chave);
    if (!lote || lote->status != QLatin1String("A"))
        return loteNaoAberto();
    return RespostaLote::feito();
}

ResultadoEncerramento ServicoLotes::encerra(const QString& chave) {
    ResultadoEncerramento r;
    // An invalid key is refused before any lock or unit is taken.
    const QString tabela = TabelaDoLote(chave);
    if (tabela.isEmpty()) {
        r.resposta = RespostaLote::recusa(QStringLiteral("Lote inválido: ") + chave, msg::Kind::Warning);
        return r;
    }
    const QString& pasta = m_ambiente.pastaEmpresa;
    // Leftovers are cleared before the locks, since removeSobras opens units of its own.
    removeSobras();
    {
        // The locks live in this block only, so they are given back before the operator's row is
        // updated below.
        TravasTabelas trava({QStringLiteral("TbLcl"), QStringLiteral("TbLct"), QStringLiteral("TbTot")});
        if (!trava.toma()) {
            r.resposta = RespostaLote::recusa({});
            return r;
        }
        try {
            // Everything until commit belongs to this unit: on any exception nothing of the move,
            // the totals or the status change is kept.
            db::WriteUnit unidade(pasta);
            // The status is read again inside the unit because another station may have closed or
            // deleted the batch since verificaEncerrar.
            const std::optional<RegistroLote> lote = le(chave);
            if (!lote) {
                r.resposta = RespostaLote::recusa(QStringLiteral("Registro não encontrado!"));
                return r;
            }
            if (lote->status != QLatin1String("A")) {
                r.resposta = loteNaoAberto();
                return r;
            }
            // Another live station signed the batch since the window checked.
            if (const QString recusa = RecusaDeGravacao(pasta, QStringLiteral("TbCtl"), QStringLiteral("NUM_LOT"), chave);
                !recusa.isEmpty()) {
                r.resposta = RespostaLote::recusa(recusa, msg::Kind::Error);
                return r;
            }
            MovimentoTotais totais;
            totais.soma(QString(), Money(), Money()); // the company row exists after a closing
            // A batch whose own table is missing still closes: the totals get only the company row
            // and the status becomes "E".
            if (db::Database::instance().exists(pasta, tabela)) {
                const QList<Lancamento> doLote = linhasDaTabela(pasta, tabela);
                // Main entries are the rows with no link; only links to one of these keep a
                // counter-entry with its main entry.
                QSet<qint64> principais;
                for (const Lancamento& l : doLote)
                    if (l.vinculo == 0)
                        principais.insert(l.numero);
                // Main entries in number order, each followed by its counter-entries;
                // a counter-entry whose main entry is not here stands alone.
                QHash<qint64, QList<Lancamento>> contraPartidas;
                QList<Lancamento> ordem;
                // With rows 1 (link 0), 2 (link 1) and 3 (link 9, no row 9 here), ordem is [1, 3]
                // and contraPartidas maps 1 to [2], so row 3 moves as a main entry.
                for (const Lancamento& l : doLote) {
                    if (l.vinculo != 0 && principais.contains(l.vinculo))
                        contraPartidas[l.vinculo] << l;
                    else
                        ordem << l;
                }
                // Counts the rows moved so far, passed to the antesDeMoverLinha hook before each
                // row.
                int linha = 0;
                Insercao diario(pasta, QStringLiteral("TbLct"));
                // Each row leaves the batch table's totals and enters the journal's with its new
                // number, link and batch key, signature and closing mark cleared; the sums and
                // numbers in r describe the rows as written.
                const auto move = [&](Lancamento l, qint64 numero, qint64 vinculo) {
                    if (antesDeMoverLinha)
                        antesDeMoverLinha(linha++);
                    totais.sai(tabela, l);
                    l.numero = numero;
                    l.vinculo = vinculo;
                    l.lote = chave;
                    l.assinatura = 0;
                    l.encerramento = 0;
                    diario.insere(l);
                    totais.entra(QStringLiteral("TbLct"), l);
                    r.debito += l.debito();
                    r.credito += l.credito();
                    r.numeros << numero;
                };
                // The unit holds the folder's write lock: after the numbering
                // service's first number, each entry takes the next ones in turn.
                qint64 proximo = ProximoNumeroLancamento(unidade);
                // With 500 as the first number, ordem [1, 3] and row 2 linked to 1: row 1 becomes
                // 500, row 2 becomes 501 linked to 500, row 3 becomes 502.
                for (const Lancamento& l : ordem) {
                    const qint64 principal = proximo++;
                    move(l, principal, 0);
                    for (const Lancamento& cp : contraPartidas.value(l.numero))
                        move(cp, proximo++, principal);
                }
                // Emptied inside the unit: a closing that commits never leaves rows to
                // move twice, whatever happens to the table afterwards.
                executa(pasta, QStringLiteral("QLote"), QStringLiteral("DELETE FROM ") + tabela);
            }
            // The totals gathered from every moved row are written once, inside the same unit.
            totais.aplica(pasta);
            // Status "E" is written in the same unit as the rows, so the batch is never closed
            // with its rows still in its own table, nor open with them in the journal.
            executa(pasta, QStringLiteral("QLote"),
                    QStringLiteral("UPDATE TbCtl SET STA_LOT = \"E\" WHERE NUM_LOT = :LOTE"),
                    {{QStringLiteral("LOTE"), chave}});
            // The emptied table goes with the same unit, so no pull finds it
            // between the commit and its removal; one held open elsewhere
            // stays, empty, and goes once it is free (removeSobras).
            removeVazias(pasta, chave);
            unidade.commit();
        } catch (const std::exception& e) {
            // On failure the results are emptied so the caller sees no moved numbers or sums for a
            // closing that was not committed.
            r.numeros.clear();
            r.debito = r.credito = Money();
            r.resposta = RespostaLote::recusa(
                QStringLiteral("Não foi possível transferir os lançamentos do lote para a tabela principal.\r\n"
                               "O lote continua aberto.\r\n") +
                    texto(e),
                msg::Kind::Error);
            return r;
        }
    }
    // Taken from the numbers written, counter-entries included.
    r.linhasMovidas = int(r.numeros.size());
    QStringList avisos;
    // The operator's row is released only when the closed batch is the session's own; a failed
    // release still answers ok, with an Error-kind text, because the rows are already committed.
    if (chave == m_ambiente.loteAtual) {
        if (gravaLoteDoOperador(QString()))
            m_ambiente.loteAtual.clear();
        else
            avisos << QStringLiteral(
                "Não foi possível atualizar o cadastro do operador.\r\nOs dados já foram transferidos para a tabela principal.");
    }
    r.resposta = avisos.isEmpty() ? RespostaLote::feito(QStringLiteral("Encerramento do lote foi concluído!"))
                                  : RespostaLote{true, avisos.join(QStringLiteral("\r\n")), msg::Kind::Error};
    return r;
}

RespostaLote ServicoLotes::verificaRecuperar(const QString& chave) const {
    // An invalid key skips the read; a missing row or any status other than "E" gives the refusal.
    const std::optional<RegistroLote> lote = TabelaDoLote(chave).isEmpty() ? std::nullopt : le(chave);
    if (!lote || lote->status != QLatin1String("E"))
        return RespostaLote::recusa(QStringLiteral("Só é possível recuperar lote que já foi encerrado!"));
    return RespostaLote::feito();
}

RespostaLote ServicoLotes::recupera(const QString& chave) {
    // The check runs first outside the locks for a quick refusal and again inside the unit, where
    // it decides.
    if (const RespostaLote v = verificaRecuperar(chave); !v.ok)
        return v;
    removeSobras();
    const QString& pasta = m_ambiente.pastaEmpresa;
    // Under the closing's names and in one unit with the status: no pull or
    // closing comes between the look at the batch's own table and the change.
    TravasTabelas trava({QStringLiteral("TbLcl"), QStringLiteral("TbLct"), QStringLiteral("TbTot")});
    if (!trava.toma())
        return RespostaLote::recusa({});
    try {
        db::WriteUnit unidade(pasta);
        const std::optional<RegistroLote> lote = le(chave);
        if (!lote || lote->status != QLatin1String("E"))
            return RespostaLote::recusa(QStringLiteral("Só é possível recuperar lote que já foi encerrado!"));
        // A leftover of the batch's own table (a closing that found it open
        // elsewhere) is dropped when empty; one that still holds rows (left
        // by an older version) keeps them: they are the reopened batch's
        // entries again, and its next closing moves them into the journal.
        removeVazias(pasta, chave);
        // The batch is open again and its signature is cleared, so no station's old signature
        // holds it after reopening.
        executa(pasta, QStringLiteral("QLote"),
                QStringLiteral("UPDATE TbCtl SET STA_LOT = \"A\", ASS_OPR = 0 WHERE NUM_LOT = :LOTE"),
                {{QStringLiteral("LOTE"), chave}});
        unidade.commit();
    } catch (const std::exception&) {
        // Any failure gives a refusal with no message, and nothing of the unit is kept.
        return RespostaLote::recusa({});
    }
    return RespostaLote::feito();
}

void ServicoLotes::removeSobras() {
    // Every table name matching "TbLcl*" is mapped to its key; the set merges a table and its
    // companion into one key. Only closed batches are cleared, and a unit is committed only when
    // removeVazias dropped both tables. No table lock is taken, and every exception is swallowed.
    const QString& pasta = m_ambiente.pastaEmpresa;
    try {
        auto& base = db::Database::instance();
        if (!base.exists(pasta, QStringLiteral("TbCtl")))
            return;
        QSet<QString> chaves;
        for (const QString& t : base.list(pasta, QStringLiteral("TbLcl*")))
            if (const std::optional<QString> chave = loteDaTabela(t))
                chaves.insert(*chave);
        for (const QString& chave : std::as_const(chaves)) {
            const std::optional<RegistroLote> antes = le(chave);
            if (!antes || antes->status != QLatin1String("E"))
                continue;
            // The status read again inside the unit: a pull refuses a closed
            // batch inside its own, so nothing comes into the table meanwhile.
            db::WriteUnit unidade(pasta);
            const std::optional<RegistroLote> lote = le(chave);
            if (lote && lote->status == QLatin1String("E") && removeVazias(pasta, chave))
                unidade.commit();
        }
    } catch (const std::exception&) {
        // Left for the next time: nothing here is the operator's business.
    }
}

// ---------------------------------------------------------------------------
// Deleting

RespostaLote ServicoLotes::verificaExcluir(const QString& chave) const {
    // Order of refusals: invalid key, missing control row, the session's own batch, a live
    // operator using it, a closed batch; only an open batch nobody else uses can be deleted.
    if (TabelaDoLote(chave).isEmpty())
        return RespostaLote::recusa(QStringLiteral("Lote inválido: ") + chave, msg::Kind::Warning);
    const std::optional<RegistroLote> lote = le(chave);
    if (!lote)
        return RespostaLote::recusa(QStringLiteral("Registro não encontrado!"), msg::Kind::Error);
    if (chave == m_ambiente.loteAtual)
        return RespostaLote::recusa(QStringLiteral("Não é possível excluir um lote que está em uso!"));
    if (const QString nome = operadorUsandoLote(chave); !nome.isEmpty())
        return RespostaLote::recusa(QStringLiteral("Lote em uso pelo operador ") + nome + QStringLiteral("!"));
    if (lote->status == QLatin1String("E"))
        return RespostaLote::recusa(
            QStringLiteral("Não é possível excluir um lote onde já foi efetuado lançamentos! \r\nOperação cancelada."),
            msg::Kind::Warning);
    return RespostaLote::feito();
}

RespostaLote ServicoLotes::exclui(const QString& chave) {
    if (const RespostaLote v = verificaExcluir(chave); !v.ok)
        return v;
    const QString& pasta = m_ambiente.pastaEmpresa;
    const QString tabela = TabelaDoLote(chave);
    // TbCtl is locked with the journal and totals, since the control row is deleted here too.
    TravasTabelas trava({QStringLiteral("TbCtl"), QStringLiteral("TbLct"), QStringLiteral("TbTot")});
    if (!trava.toma())
        return RespostaLote::recusa({});
    const QVariantMap lote{{QStringLiteral("LOTE"), chave}};
    try {
        // The system folder joins the unit, so the operators' rows updated below are kept or
        // dropped with the company's changes.
        db::WriteUnit unidade(pasta, {m_ambiente.pastaSistema});
        MovimentoTotais totais;
        db::Query doDiario = consulta(pasta, QStringLiteral("QLote"));
        doDiario.addLine(QStringLiteral("SELECT * FROM TbLct WHERE LOT_LCT = :LOTE ORDER BY NUM_LCT"));
        doDiario.setParam(QStringLiteral("LOTE"), chave);
        // The batch's rows already in the journal leave the totals before they are deleted, so the
        // totals lose exactly what is removed.
        for (const Lancamento& l : linhas(doDiario))
            totais.sai(QStringLiteral("TbLct"), l);
        executa(pasta, QStringLiteral("QLote"), QStringLiteral("DELETE FROM TbLct WHERE LOT_LCT = :LOTE"), lote);
        totais.aplica(pasta);
        // After the journal totals are applied, the batch's own totals row, keyed by the batch
        // key, goes entirely.
        executa(pasta, QStringLiteral("QLote"), QStringLiteral("DELETE FROM TbTot WHERE COD_TOT = :LOTE"), lote);
        executa(pasta, QStringLiteral("QLote"), QStringLiteral("DELETE FROM TbCtl WHERE NUM_LOT = :LOTE"), lote);
        // Every operator of this company who still had the batch selected is released.
        executa(m_ambiente.pastaSistema, QStringLiteral("QOperador"),
                QStringLiteral("UPDATE TbOpr SET lot_opr = NULL WHERE lot_opr = :LOTE AND emp_opr = :EMP"),
                {{QStringLiteral("LOTE"), chave}, {QStringLiteral("EMP"), m_ambiente.empresa}});
        // The tables by their exact names, inside the unit: a table that
        // cannot be dropped (open at another station) keeps everything.
        for (const QString& t : {tabela, CompanheiraDoLote(chave)}) {
            // The hook is called with 0 before each table drop.
            if (antesDeMoverLinha)
                antesDeMoverLinha(0);
            // A table that cannot be dropped throws, and the whole deletion is rolled back.
            if (db::Database::instance().exists(pasta, t))
                db::Database::instance().remove(pasta, t);
        }
        unidade.commit();
    } catch (const std::exception& e) {
        return RespostaLote::recusa(QStringLiteral("Não foi possível excluir o lote ") + chave +
                                        QStringLiteral(".\r\n") + texto(e),
                                    msg::Kind::Error);
    }
    return RespostaLote::feito();
}

// ---------------------------------------------------------------------------
// Pulling journal entries into a new batch

ResultadoTransferencia ServicoLotes::transfere(const QString& chave, const FiltroTransferencia& f) {
    ResultadoTransferencia r;
    const QString tabela = TabelaDoLote(chave);
    if (tabela.isEmpty()) {
        r.mensagem = QStringLiteral("Lote inválido: ") + chave;
        r.tipo = msg::Kind::Warning;
        return r;
    }
    // Without a period the selection would take entries of other batches.
    if (!f.inicio.isValid() || !f.fim.isValid()) {
        r.mensagem = QStringLiteral("Informe as datas inicial e final para recuperar lançamentos!");
        return r;
    }
    // A closing and a reopening at other stations may drop the batch's table
    // between its making and the pull's unit: it is made again, a few times;
    // a batch closed by then refuses with its own message.
    constexpr int Tentativas = 3;
    // puxa fills r itself; only SemTabela, a table lost between its making and the unit, leads to
    // another attempt, up to three in all, after which the last attempt's failure is reported.
    for (int tentativa = 1;; ++tentativa) {
        if (puxa(chave, f, r) != Puxada::SemTabela)
            return r;
        if (tentativa == Tentativas) {
            r.mensagem = QStringLiteral("Não foi possível criar tabela de lançamentos em lote!");
            r.tipo = msg::Kind::Error;
            return r;
        }
    }
}

ServicoLotes::Puxada ServicoLotes::puxa(const QString& chave, const FiltroTransferencia& f,
                                        ResultadoTransferencia& r) {
    // The table is made outside the locks and the unit; everything moved afterwards happens inside
    // one unit, after the status has been read again.
    const QString tabela = TabelaDoLote(chave);
    const QString& pasta = m_ambiente.pastaEmpresa;
    // A closed batch takes nothing in: asked before its table is made, and
    // again inside the unit, where a closing cannot come between.
    const auto fechado = [&r](const std::optional<RegistroLote>& lote) {
        if (lote && lote->status == QLatin1String("A"))
            return false;
        r.mensagem = lote ? QStringLiteral("Impossível selecionar lote encerrado!")
                          : QStringLiteral("Registro não encontrado!");
        r.tipo = msg::Kind::Warning;
        return true;
    };
    removeSobras();
    if (fechado(le(chave)))
        return Puxada::Recusada;
    RespostaLote criada;
    bool tomada = false;
    try {
        criada = criaTabelaDoLote(chave);
        // A refusal with a message means the check passed but the table is absent; a refusal
        // without a message means the structure check itself refused.
        tomada = !criada.ok && !criada.mensagem.isEmpty(); // made, and gone already
    } catch (const db::Error&) {
        // A closing at another station may drop the table while it is made.
        tomada = true;
    }
    // Still open with its table gone gives SemTabela, so transfere tries again; a refused check
    // gives Recusada at once.
    if (tomada || !criada.ok) {
        // A closing that came meanwhile took the table away.
        if (fechado(le(chave)))
            return Puxada::Recusada;
        // The structure check refused (and said why) or its question was
        // given up: the pull ends there.
        return tomada ? Puxada::SemTabela : Puxada::Recusada;
    }
    TravasTabelas trava({QStringLiteral("TbLcl"), QStringLiteral("TbLct"), QStringLiteral("TbTot")});
    if (!trava.toma())
        return Puxada::Recusada;
    try {
        db::WriteUnit unidade(pasta);
        // The status read here cannot change before commit, because a closing needs the same
        // locks.
        if (fechado(le(chave))) {
            // The table made above for a batch closed since goes again.
            if (removeVazias(pasta, chave))
                unidade.commit();
            return Puxada::Recusada;
        }
        // A reopening between the table's making and the unit may have
        // dropped it (empty): it is made again.
        if (!db::Database::instance().exists(pasta, tabela))
            return Puxada::SemTabela;
        // The entries another live station holds (an entry open in its card)
        // stay in the journal, each with its counter-entries; a signature
        // whose station died holds nothing and moves with its row.
        const QHash<qint64, qint64> emUso = lancamentosEmUso(pasta);
        // Selects journal rows not written by a closing, dated within the period and in no batch;
        // each cost center filter applies only when given, matched exactly after trimming.
        db::Query q = consulta(pasta, QStringLiteral("QTransfere"));
        q.addLine(QStringLiteral("SELECT * FROM TBLCT"));
        q.addLine(QStringLiteral("WHERE (( enc_lct = 0 ) or ( enc_lct is null ))"));
        q.addLine(QStringLiteral("AND (DAT_LCT >= :INI AND DAT_LCT <= :FIM AND (lot_lct IS NULL))"));
        q.setParam(QStringLiteral("INI"), f.inicio);
        q.setParam(QStringLiteral("FIM"), f.fim);
        if (!f.centroDebito.trimmed().isEmpty()) {
            q.addLine(QStringLiteral("AND ccd_lct = :CCD"));
            q.setParam(QStringLiteral("CCD"), f.centroDebito.trimmed());
        }
        if (!f.centroCredito.trimmed().isEmpty()) {
            q.addLine(QStringLiteral("AND ccc_lct = :CCC"));
            q.setParam(QStringLiteral("CCC"), f.centroCredito.trimmed());
        }
        q.addLine(QStringLiteral("ORDER BY NUM_LCT"));
        QList<Lancamento> principais;
        // Counter-entries are skipped here; a main entry held by a live station is counted as
        // left, and the first holder met is kept for the warning.
        for (const Lancamento& l : linhas(q)) {
            // Counter-entries come with their main entry; the fixed accounts
            // admit as the entry window does (an account itself, a group its
            // accounts).
            if (l.vinculo != 0)
                continue;
            if (emUso.contains(l.numero)) {
                ++r.deixados;
                if (r.detentor == 0)
                    r.detentor = emUso.value(l.numero);
                continue;
            }
            if (!f.grupoDebito.trimmed().isEmpty() && !ContaAdmitidaPeloLote(f.grupoDebito, l.contaFiscalDebito))
                continue;
            if (!f.grupoCredito.trimmed().isEmpty() && !ContaAdmitidaPeloLote(f.grupoCredito, l.contaFiscalCredito))
                continue;
            principais << l;
        }
        // Nothing to move: the answer is ok, with the warning about rows left when there are any,
        // and the unit is left without a commit.
        if (principais.isEmpty()) {
            r.ok = true;
            avisaDeixados(r);
            return Puxada::Feita;
        }
        MovimentoTotais totais;
        int linha = 0;
        Insercao doLote(pasta, tabela);
        // Each row leaves the journal's totals and enters the batch table's; r.movidos records the
        // old journal number, used below to delete the originals, and the check digits are
        // computed again for reduced codes above zero.
        const auto copia = [&](Lancamento l, qint64 numero, qint64 vinculo) {
            if (antesDeMoverLinha)
                antesDeMoverLinha(linha++);
            totais.sai(QStringLiteral("TbLct"), l);
            r.movidos << l.numero;
            l.numero = numero;
            l.vinculo = vinculo;
            l.lote = chave;
            l.assinatura = 0;
            l.encerramento = 0;
            if (l.reduzidoDebito > 0)
                l.digitoDebito = DigitoVerificador(int(l.reduzidoDebito));
            if (l.reduzidoCredito > 0)
                l.digitoCredito = DigitoVerificador(int(l.reduzidoCredito));
            doLote.insere(l);
            totais.entra(tabela, l);
            r.debito += l.debito();
            r.credito += l.credito();
        };
        int feitos = 0;
        // The first number is taken from the batch table through the unit that holds the folder's
        // write lock.
        qint64 proximo = ProximoNumeroLancamento(unidade, tabela);
        // With 10 as the next number and main entry 100 whose counter-entries are 101 and 102: 100
        // becomes 10, 101 becomes 11 and 102 becomes 12, both linked to 10, and the next main
        // entry gets 13.
        for (const Lancamento& p : principais) {
            qint64 numero = proximo;
            const qint64 novo = numero;
            db::Query cps = consulta(pasta, QStringLiteral("QContraPartidas"));
            cps.addLine(QStringLiteral("SELECT *"));
            cps.addLine(QStringLiteral("FROM TBLCT LCT"));
            cps.addLine(QStringLiteral("WHERE LCT.VIN_LCT = :VINCULO"));
            cps.addLine(QStringLiteral("ORDER BY LCT.NUM_LCT"));
            cps.setParam(QStringLiteral("VINCULO"), p.numero);
            // Counter-entries are read from the whole journal by their link alone, with no date,
            // batch or cost center filter; a row linked to itself is not copied a second time.
            const QList<Lancamento> contra = linhas(cps);
            copia(p, numero, 0);
            for (const Lancamento& cp : contra)
                if (cp.numero != p.numero)
                    copia(cp, ++numero, novo);
            proximo = numero + 1;
            // The progress hook gets the main entries done and the total, once per main entry.
            if (progresso)
                progresso(++feitos, int(principais.size()));
        }
        // The originals are deleted by their old numbers only after every copy was inserted, all
        // in the same unit.
        for (const qint64 n : std::as_const(r.movidos))
            executa(pasta, QStringLiteral("QExclui"), QStringLiteral("DELETE FROM TbLct WHERE NUM_LCT = :N"),
                    {{QStringLiteral("N"), n}});
        totais.aplica(pasta);
        unidade.commit();
    } catch (const std::exception& e) {
        // On failure the results are emptied and Recusada is returned, so transfere does not try
        // again.
        r.movidos.clear();
        r.debito = r.credito = Money();
        r.mensagem = QStringLiteral("Erro na transferência dos lançamentos\r\n") + texto(e);
        r.tipo = msg::Kind::Error;
        return Puxada::Recusada;
    }
    r.ok = true;
    avisaDeixados(r);
    return Puxada::Feita;
}

QHash<qint64, qint64> ServicoLotes::lancamentosEmUso(const QString& pasta) const {
    // Only signatures that AssinaturaViva accepts count; a counter-entry's signature holds its
    // main entry, and the first signer met for a main entry is kept. Fields are read by position:
    // rowid, NUM_LCT, VIN_LCT, ASS_OPR.
    QHash<qint64, qint64> emUso;
    db::Query q = consulta(pasta, QStringLiteral("QAssinados"));
    q.addLine(QStringLiteral("SELECT rowid, NUM_LCT, VIN_LCT, ASS_OPR FROM TbLct WHERE ASS_OPR <> 0"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const qint64 dono = q.field(3).asInteger();
        if (!AssinaturaViva(pasta, QStringLiteral("TbLct"), q.field(0).asInteger(), int(dono)))
            continue;
        const qint64 vinculo = q.field(2).asInteger();
        const qint64 principal = vinculo > 0 ? vinculo : q.field(1).asInteger();
        if (!emUso.contains(principal))
            emUso.insert(principal, dono);
    }
    return emUso;
}

void ServicoLotes::avisaDeixados(ResultadoTransferencia& r) const {
    // With no rows left behind, the result's message is untouched; otherwise it is replaced, for
    // example "2 lançamento(s) não transferido(s)..." followed by the holder's name.
    if (r.deixados == 0)
        return;
    r.mensagem =
        QString::number(r.deixados) +
        QStringLiteral(" lançamento(s) não transferido(s) para o lote:\r\nRegistro está sendo modificado ") +
        detentor(r.detentor);
    r.tipo = msg::Kind::Warning;
}

QString ServicoLotes::detentor(qint64 operador) const {
    // A holder code that is not in TbOpr, including 0 when no holder was recorded, gives the
    // generic phrase.
    db::Query q = consulta(m_ambiente.pastaSistema, QStringLiteral("QOperador"));
    q.addLine(QStringLiteral("SELECT nom_opr FROM TbOpr WHERE cod_opr = :OPR"));
    q.setParam(QStringLiteral("OPR"), operador);
    q.open();
    if (q.recordCount() == 0)
        return QStringLiteral("por outro usuário.");
    q.first();
    return QStringLiteral("pelo usuário ") + q.field(QStringLiteral("nom_opr")).asString().trimmed();
}
