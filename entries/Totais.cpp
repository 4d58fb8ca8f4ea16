#include "entries/Totais.h"

#include "core/Periodo.h"
#include "core/TabEmpresa.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"

#include <QRegularExpression>

#include <memory>

namespace {

// The totals row of a key, by a condition that finds the blank key too
// (blank text is stored as NULL).
QString condicaoDaChave(bool vazia) {
    return vazia ? QStringLiteral("WHERE COD_TOT IS NULL") : QStringLiteral("WHERE COD_TOT = :COD");
}

void consulta(db::Query& q, const QString& pasta, const QString& nome) {
    q.setName(nome);
    q.setDatabaseName(pasta);
}

// Writes the row of `chave` with `valores` (absolute) or moves it by them in
// place (`delta`); one row per key, created when missing. A move reads,
// moves and stores the money again as a cursor would (contab_money_add), so
// the row stays exact.
// The update of a totals row, kept per folder and form for the next save
// (its translation and statement are then found at once).
db::Query& atualizacao(const QString& pasta, bool delta, bool chaveVazia) {
    thread_local QHash<QString, std::shared_ptr<db::Query>> guardadas;
    const QString nome = QString::number(int(delta) * 2 + int(chaveVazia)) + pasta;
    auto it = guardadas.find(nome);
    if (it == guardadas.end()) {
        if (guardadas.size() >= 64)
            guardadas.clear(); // many folders: the others are made again when needed
        auto q = std::make_shared<db::Query>();
        consulta(*q, pasta, QStringLiteral("QTotais"));
        q->addLine(delta ? QStringLiteral("UPDATE TbTot SET DEB_TOT = contab_money_add(DEB_TOT, :DEB), "
                                          "CRE_TOT = contab_money_add(CRE_TOT, :CRE)")
                         : QStringLiteral("UPDATE TbTot SET DEB_TOT = :DEB, CRE_TOT = :CRE"));
        q->addLine(condicaoDaChave(chaveVazia));
        it = guardadas.insert(nome, q);
    }
    return **it;
}

void gravaLinha(const QString& pasta, const QString& chave, Money debito, Money credito, bool delta) {
    db::Query& grava = atualizacao(pasta, delta, chave.isEmpty());
    if (delta) {
        grava.setParam(QStringLiteral("DEB"), qint64(debito.units()));
        grava.setParam(QStringLiteral("CRE"), qint64(credito.units()));
    } else {
        grava.setParam(QStringLiteral("DEB"), debito.toDouble());
        grava.setParam(QStringLiteral("CRE"), credito.toDouble());
    }
    if (!chave.isEmpty())
        grava.setParam(QStringLiteral("COD"), chave);
    // The table's key is unique, the blank company key included, so a key
    // has one row or none.
    if (grava.exec() > 0)
        return;
    db::Query cria;
    consulta(cria, pasta, QStringLiteral("QTotais"));
    cria.addLine(QStringLiteral("INSERT INTO TbTot (COD_TOT, DEB_TOT, CRE_TOT) VALUES (:COD, :DEB, :CRE)"));
    cria.setParam(QStringLiteral("COD"), chave);
    cria.setParam(QStringLiteral("DEB"), debito.toDouble());
    cria.setParam(QStringLiteral("CRE"), credito.toDouble());
    cria.exec();
}

} // namespace

QString LoteDaTabela(const QString& tabela) {
    static const QRegularExpression nome(QStringLiteral("^tblcl([0-9]{3})([0-9]{4})(\\.db)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString t = tabela.trimmed();
    if (!t.startsWith(QLatin1String("tblcl"), Qt::CaseInsensitive))
        return {}; // the journal and every other table: no expression run at each row
    const auto m = nome.match(t);
    return m.hasMatch() ? m.captured(1) + u'/' + m.captured(2) : QString();
}

namespace {

// Each key a row of a table whose batch is `daTabela` (LoteDaTabela) counts
// in: that batch alone, or the company and the row's own batch.
template <typename Chave>
void paraCadaChave(const QString& daTabela, const QString& lote, Chave&& chave) {
    if (!daTabela.isEmpty()) {
        chave(daTabela);
        return;
    }
    chave(QString());
    const QString doLancamento = lote.trimmed();
    if (ChaveDeLoteValida(doLancamento))
        chave(doLancamento);
}

} // namespace

QStringList ChavesDeTotais(const QString& tabela, const QString& lote) {
    QStringList chaves;
    paraCadaChave(LoteDaTabela(tabela), lote, [&](const QString& c) { chaves << c; });
    return chaves;
}

void MovimentoTotais::soma(const QString& chave, Money debito, Money credito) {
    Delta& d = m_deltas[chave];
    d.debito += debito;
    d.credito += credito;
}

// The row's deltas into each of its keys, the table's batch found once per table.
void MovimentoTotais::movimenta(const QString& tabela, const Lancamento& l, int sinal) {
    if (tabela != m_tabela || m_tabela.isNull()) {
        m_tabela = tabela;
        m_loteDaTabela = LoteDaTabela(tabela);
    }
    const Money debito = sinal > 0 ? l.debito() : -l.debito();
    const Money credito = sinal > 0 ? l.credito() : -l.credito();
    paraCadaChave(m_loteDaTabela, l.lote, [&](const QString& c) { soma(c, debito, credito); });
}

void MovimentoTotais::entra(const QString& tabela, const Lancamento& l) {
    movimenta(tabela, l, 1);
}

void MovimentoTotais::sai(const QString& tabela, const Lancamento& l) {
    movimenta(tabela, l, -1);
}

void MovimentoTotais::aplica(const QString& pasta) const {
    if (m_deltas.isEmpty())
        return;
    if (m_deltas.size() == 1) {
        // One row, moved by one statement (or made by one when missing):
        // SQLite keeps it whole by itself.
        gravaLinha(pasta, m_deltas.cbegin().key(), m_deltas.cbegin()->debito, m_deltas.cbegin()->credito, true);
        return;
    }
    db::WriteUnit unidade(pasta);
    for (auto it = m_deltas.cbegin(); it != m_deltas.cend(); ++it)
        gravaLinha(pasta, it.key(), it->debito, it->credito, true);
    unidade.commit();
}

void CriaLinhaDeTotais(const QString& pasta, const QString& chave) {
    MovimentoTotais m;
    m.soma(chave.trimmed(), Money(), Money());
    m.aplica(pasta);
}

TotaisDaLinha LeTotais(const QString& pasta, const QString& chave) {
    db::Query q;
    consulta(q, pasta, QStringLiteral("QTotais"));
    q.addLine(QStringLiteral("SELECT DEB_TOT, CRE_TOT FROM TbTot"));
    q.addLine(condicaoDaChave(chave.isEmpty()));
    if (!chave.isEmpty())
        q.setParam(QStringLiteral("COD"), chave);
    q.open();
    TotaisDaLinha t;
    if (q.recordCount() > 0) {
        q.first();
        t.existe = true;
        t.debito = q.field(QStringLiteral("DEB_TOT")).asMoney();
        t.credito = q.field(QStringLiteral("CRE_TOT")).asMoney();
    }
    return t;
}

LimiteLote VerificaLimiteLote(const QString& pasta, const QString& lote, QChar lado, Money anterior, Money novo) {
    if (lado != u'D' && lado != u'C')
        return LimiteLote::Dentro;
    if (!ChaveDeLoteValida(lote))
        return LimiteLote::LoteNaoEncontrado;
    db::Query ctl;
    consulta(ctl, pasta, QStringLiteral("QLote"));
    ctl.addLine(QStringLiteral("SELECT DEB_LOT, CRE_LOT FROM TbCtl WHERE NUM_LOT = :LOTE"));
    ctl.setParam(QStringLiteral("LOTE"), lote);
    ctl.open();
    if (ctl.recordCount() == 0)
        return LimiteLote::LoteNaoEncontrado;
    ctl.first();
    const Money fixo = ctl.field(lado == u'D' ? QStringLiteral("DEB_LOT") : QStringLiteral("CRE_LOT")).asMoney();
    if (fixo.isZero())
        return LimiteLote::Dentro;
    const TotaisDaLinha t = LeTotais(pasta, lote);
    const Money total = lado == u'D' ? t.debito : t.credito;
    return total - anterior + novo <= fixo ? LimiteLote::Dentro : LimiteLote::Excede;
}

QString PerguntaLimiteLote(QChar lado) {
    return lado == u'D' ? QStringLiteral("O valor informado excede o total a débito fixado \r\nno cadastro do lote. "
                                         "Deseja continuar assim mesmo?")
                        : QStringLiteral("O valor informado excede o total a crédito fixado \r\nno cadastro do "
                                         "lote. Deseja continuar assim mesmo?");
}

FigurasTotais FigurasDoPainel(const QString& pasta, const QString& loteAtual) {
    const TotaisDaLinha t = LeTotais(pasta, loteAtual.trimmed());
    FigurasTotais f;
    f.achou = t.existe;
    f.debito = t.debito;
    f.credito = t.credito;
    return f;
}

// ---------------------------------------------------------------------------
// Recalculation

namespace {

struct Somas {
    Money debito, credito;
};

void falhou(QStringList& falhas, const QString& texto, const db::Query& q, const QString& janela,
            const db::Error& e) {
    falhas << texto;
    TrataErro(texto, e);
    GravaErroSQL(q.name(), janela, q.sqlText());
}

} // namespace

QStringList RecalculaTotais(const QString& pasta, const ProgressoRecalculo& progresso, const QString& janela) {
    const auto status = [&](const QString& texto) {
        if (progresso.status)
            progresso.status(texto);
    };
    const auto barra = [&](int p) {
        if (progresso.barra)
            progresso.barra(p);
    };
    struct Restaura {
        const std::function<void(const QString&)>& s;
        const std::function<void(int)>& b;
        ~Restaura() {
            if (s)
                s(QString());
            if (b)
                b(0);
        }
    } restaura{progresso.status, progresso.barra};
    AmpulhetaTemporaria ampulheta;

    QStringList falhas;
    auto& base = db::Database::instance();
    db::WriteUnit unidade(pasta);

    // 1. The company row, from the whole journal.
    status(QStringLiteral("Calculando totais da tabela principal..."));
    barra(0);
    const bool temDiario = base.exists(pasta, QStringLiteral("TbLct.db"));
    bool empresaLida = false;
    Somas empresa;
    QMap<QString, Somas> lotes; // batch key -> totals
    bool lotesLidos = false;
    if (temDiario) {
        // 1-2. One pass over the journal, grouped by batch tag: each group's
        // debit and credit, the company's being the sum of every group (tags
        // that name no batch included).
        db::Query g;
        consulta(g, pasta, QStringLiteral("QTotalLotes"));
        g.setSql(QStringList{
            QStringLiteral("Select lot_lct as Lote,"),
            QStringLiteral("       sum(case when cfd_lct <> \"\" then val_lct else 0 end) as Debito,"),
            QStringLiteral("       sum(case when cfc_lct <> \"\" then val_lct else 0 end) as Credito"),
            QStringLiteral("From tblct"), QStringLiteral("group by lot_lct")});
        try {
            g.open();
            for (g.first(); !g.eof(); g.next()) {
                const Money debito = g.field(QStringLiteral("Debito")).asMoney();
                const Money credito = g.field(QStringLiteral("Credito")).asMoney();
                empresa.debito += debito;
                empresa.credito += credito;
                const QString lote = g.field(QStringLiteral("Lote")).asString().trimmed();
                if (ChaveDeLoteValida(lote)) // not blank, closings ("0") nor malformed tags
                    lotes[lote] = Somas{debito, credito};
            }
            empresaLida = lotesLidos = true;
        } catch (const db::Error& e) {
            falhou(falhas, QStringLiteral("Erro na consulta do Total de Lançamentos!"), g, janela, e);
        }
        barra(66);
    }

    // 3. Each registered batch's own table.
    QStringList registrados;
    if (base.exists(pasta, QStringLiteral("TbCtl.db"))) {
        db::Query ctl;
        consulta(ctl, pasta, QStringLiteral("QLotes"));
        ctl.addLine(QStringLiteral("SELECT NUM_LOT FROM TbCtl"));
        ctl.open();
        for (ctl.first(); !ctl.eof(); ctl.next())
            registrados << ctl.field(QStringLiteral("NUM_LOT")).asString().trimmed();
    }
    QStringList falhos; // batches whose own table could not be read
    for (int i = 0; i < registrados.size(); ++i) {
        const QString& lote = registrados[i];
        status(QStringLiteral("Calculando totais do lote ") + lote);
        barra(66 + (i + 1) * 34 / int(registrados.size()));
        if (!ChaveDeLoteValida(lote))
            continue;
        const QString arquivo = NomeTabelaLote(lote) + QStringLiteral(".db");
        if (!base.exists(pasta, arquivo))
            continue;
        db::Query q;
        consulta(q, pasta, QStringLiteral("QTotalLote"));
        q.addLine(QStringLiteral("SELECT SUM(CASE WHEN TRIM(CFD_LCT) <> \"\" THEN VAL_LCT ELSE 0 END) DEB,"));
        q.addLine(QStringLiteral("       SUM(CASE WHEN TRIM(CFC_LCT) <> \"\" THEN VAL_LCT ELSE 0 END) CRE"));
        q.addLine(QStringLiteral("From \"") + arquivo + u'"');
        try {
            q.open();
            q.first();
            Somas& s = lotes[lote];
            s.debito += q.field(QStringLiteral("DEB")).asMoney();
            s.credito += q.field(QStringLiteral("CRE")).asMoney();
        } catch (const db::Error& e) {
            falhos << lote;
            falhou(falhas, QStringLiteral("Erro na consulta aos dados da tabela ") + arquivo, q, janela, e);
        }
    }

    // The rows written, in the same unit as the sums were read.
    if (empresaLida)
        gravaLinha(pasta, QString(), empresa.debito, empresa.credito, false);
    const bool diarioLido = lotesLidos || !temDiario;
    if (diarioLido) {
        // Batch rows whose batch has no row left go to 0.
        db::Query existentes;
        consulta(existentes, pasta, QStringLiteral("QTotais"));
        existentes.addLine(QStringLiteral("SELECT COD_TOT FROM TbTot WHERE NOT COD_TOT IS NULL"));
        existentes.open();
        for (existentes.first(); !existentes.eof(); existentes.next()) {
            const QString chave = existentes.field(QStringLiteral("COD_TOT")).asString().trimmed();
            if (ChaveDeLoteValida(chave) && !lotes.contains(chave))
                lotes.insert(chave, Somas());
        }
    }
    if (diarioLido)
        for (auto it = lotes.cbegin(); it != lotes.cend(); ++it)
            if (!falhos.contains(it.key()))
                gravaLinha(pasta, it.key(), it->debito, it->credito, false);
    unidade.commit();
    return falhas;
}
