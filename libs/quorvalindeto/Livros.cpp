#include "libs/quorvalindeto/Livros.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/text/Dates.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QSet>

#include <algorithm>
#include <atomic>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <optional>

namespace livros {

namespace {

void parametrosDoEscopo(const Escopo& e, db::Query& q) {
    if (!e.lote.isEmpty())
        q.setParam(QStringLiteral("LOTE"), e.lote);
}

// The journal's rows of the scope, with `alias` before each column when
// given: the entries of the company's chart (rows of chart 0 or null count
// as the main chart), of the batch when one is named, and, with `periodo`,
// the closing entries as the period's box says.
QString condicoesDoEscopo(const Escopo& e, const QString& alias, bool periodo) {
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QString s = e.planoSecundario ? QStringLiteral(" AND %1PLA_LCT = 2").arg(a)
                                  : QStringLiteral(" AND (%1PLA_LCT IS NULL OR %1PLA_LCT <> 2)").arg(a);
    if (periodo && !e.incluiEncerramentos)
        s += QStringLiteral(" AND (%1ENC_LCT IS NULL OR %1ENC_LCT = 0)").arg(a);
    if (periodo && e.apenasEncerramentos)
        s += QStringLiteral(" AND %1ENC_LCT <> 0").arg(a);
    if (!e.lote.isEmpty())
        s += QStringLiteral(" AND %1LOT_LCT = :LOTE").arg(a);
    return s;
}

void exigePeriodo(const Escopo& e) {
    if (!e.inicio.isValid() || !e.fim.isValid() || e.fim < e.inicio)
        throw db::Error(QStringLiteral("Período inválido."));
}

// The journal's grouped sums of the scope up to the period's last day, once
// for the debit column and once for the credit column: `somas` is the select
// list after the account, `desde` what else limits the dates, `grupos` what
// groups before the account; each row reaches `linha` with its account
// (blank accounts left out) and its side.
void somasPorLado(const Escopo& escopo, const QString& nome, const QString& somas, const QString& desde,
                  const QString& grupos, const std::function<void(db::Dataset&, const QString&, bool)>& linha) {
    for (const bool debito : {true, false}) {
        db::Query q;
        q.setName(nome + (debito ? QStringLiteral("Debitos") : QStringLiteral("Creditos")));
        q.setDatabaseName(escopo.pastaEmpresa);
        const QString c = debito ? QStringLiteral("CFD_LCT") : QStringLiteral("CFC_LCT");
        q.addLine(QStringLiteral("SELECT %1 CONTA, ").arg(c) + somas);
        q.addLine(QStringLiteral("FROM TbLct WHERE %1 IS NOT NULL%2 AND DAT_LCT <= :FIM").arg(c, desde) +
                  condicoesDoEscopo(escopo, {}, true));
        q.addLine(QStringLiteral("GROUP BY ") + grupos + c);
        q.setParam(QStringLiteral("INI"), escopo.inicio);
        q.setParam(QStringLiteral("FIM"), escopo.fim);
        parametrosDoEscopo(escopo, q);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString conta = q.field(QStringLiteral("CONTA")).asString().trimmed();
            if (!conta.isEmpty())
                linha(q, conta, debito);
        }
    }
}

void abre(db::Table& t, const QString& pasta, const QString& nome) {
    t.setDatabaseName(pasta);
    t.setTableName(nome);
    t.open();
}

// The text with its blanks simplified (QString::simplified), without a copy
// when it has none to simplify (a history as typed mostly has none).
QString simplificado(const QString& texto) {
    bool espaco = true; // at the start, a blank is one too many
    for (const QChar c : texto) {
        if (!c.isSpace()) {
            espaco = false;
            continue;
        }
        if (espaco || c != QLatin1Char(' '))
            return texto.simplified();
        espaco = true;
    }
    return espaco && !texto.isEmpty() ? texto.simplified() : texto;
}

// Standard histories by code, read once each.
class Historicos {
public:
    explicit Historicos(const QString& pasta) {
        if (!pasta.isEmpty() && db::Database::instance().exists(pasta, QStringLiteral("TbHis"))) {
            abre(tabela_, pasta, QStringLiteral("TbHis"));
            tabela_.setIndexFieldNames(QStringLiteral("cod_his"));
        }
    }

    // The standard history's text followed by the variable text.
    QString texto(qint64 codigo, const QString& variavel) {
        QString padrao;
        if (codigo != 0 && tabela_.isOpen()) {
            auto it = nomes_.find(codigo);
            if (it == nomes_.end()) {
                QString nome;
                if (tabela_.findKey({codigo}))
                    nome = tabela_.field(QStringLiteral("nom_his")).asString().simplified();
                it = nomes_.insert(codigo, nome);
            }
            padrao = it.value();
        }
        const QString v = simplificado(variavel);
        if (padrao.isEmpty())
            return v;
        return v.isEmpty() ? padrao : padrao + QLatin1Char(' ') + v;
    }

private:
    db::Table tabela_;
    QHash<qint64, QString> nomes_;
};

// A row's history: its own side's standard and variable texts, or the other
// side's when its own are blank.
QString historicoDaLinha(Historicos& h, const db::Query::Row& r, int colunaChd, bool debito) {
    const auto texto = [&](int coluna) {
        return h.texto(r.integer(coluna), QString::fromUtf8(r.text(coluna + 1)));
    };
    const QString d = texto(colunaChd), c = texto(colunaChd + 2);
    if (debito)
        return d.isEmpty() ? c : d;
    return c.isEmpty() ? d : c;
}

// A stored text as the record reads it, blanks around it left out.
QString textoAparado(const db::Query::Row& r, int coluna) {
    return QString::fromUtf8(r.text(coluna)).trimmed();
}

// The stored ISO dates of a pass, the last one kept: the rows of a book come
// a day at a time.
class Datas {
public:
    QDate operator()(QByteArrayView iso) {
        if (iso != QByteArrayView(ultimoTexto_)) {
            ultimoTexto_ = iso.toByteArray();
            ultima_ = datas::fromIso(QString::fromUtf8(iso));
        }
        return ultima_;
    }

private:
    QByteArray ultimoTexto_;
    QDate ultima_;
};

} // namespace

QHash<QString, ContaDoPlano> lePlano(const Escopo& escopo) {
    QHash<QString, ContaDoPlano> plano;
    db::Table pla;
    abre(pla, escopo.pastaPlano, escopo.tabelaPlano);
    for (pla.first(); !pla.eof(); pla.next())
        plano.insert(pla.field(QStringLiteral("CDE_PLA")).asString().trimmed(),
                     {pla.field(QStringLiteral("NOM_PLA")).asString().trimmed(),
                      int(pla.field(QStringLiteral("CDR_PLA")).asInteger())});
    return plano;
}

// ---------------------------------------------------------------------------
// Trial balance

namespace {

struct SomasConta {
    Money anterior, debitos, creditos;
};

// Every account's figures in one sequential read of the journal: the
// balance before the period counts every earlier entry of the chart (the
// closings of past years included, whatever the period's box says), the
// period's debits and credits the rows the scope counts. The read names no
// indexed column in its condition (the batch's apart), so SQLite walks the
// table in storage order instead of reaching each row through the date or
// account index by random access; rows dated after the period are read and
// passed over. Memory: one entry per account.
QHash<QString, SomasConta> somasDoDiario(const Escopo& escopo) {
    db::Query q;
    q.setName(QStringLiteral("QBalancete"));
    q.setDatabaseName(escopo.pastaEmpresa);
    q.setUnidirectional(true);
    // The closing mark only when the period's box leaves some rows out.
    const bool filtraEncerramentos = !escopo.incluiEncerramentos || escopo.apenasEncerramentos;
    q.addLine(filtraEncerramentos ? QStringLiteral("SELECT CFD_LCT, CFC_LCT, VAL_LCT, DAT_LCT, ENC_LCT")
                                  : QStringLiteral("SELECT CFD_LCT, CFC_LCT, VAL_LCT, DAT_LCT"));
    q.addLine(QStringLiteral("FROM TbLct WHERE 1 = 1") + condicoesDoEscopo(escopo, {}, false));
    parametrosDoEscopo(escopo, q);
    q.open();
    // Dates are stored as ISO text, which sorts as the dates do.
    const QByteArray inicio = escopo.inicio.toString(Qt::ISODate).toLatin1();
    const QByteArray fim = escopo.fim.toString(Qt::ISODate).toLatin1();
    // By the code's bytes as stored (a code with blanks around it is the
    // same account): no text is made per row, only one per account.
    std::unordered_map<std::string, SomasConta> porCodigo;
    porCodigo.reserve(1024);
    std::string chave;
    const auto somaDe = [&](QByteArrayView codigo) -> SomasConta* {
        codigo = codigo.trimmed();
        if (codigo.isEmpty())
            return nullptr;
        chave.assign(codigo.data(), size_t(codigo.size()));
        return &porCodigo[chave];
    };
    for (; !q.eof(); q.advance()) {
        const db::Query::Row r = q.row();
        const QByteArrayView data = r.text(3);
        if (data.isEmpty() || data > QByteArrayView(fim))
            continue;
        const bool antes = data < QByteArrayView(inicio);
        if (!antes && filtraEncerramentos) {
            // The period's own closing entries, as the box says.
            const bool encerramento = r.integer(4) != 0;
            if (encerramento ? !escopo.incluiEncerramentos : escopo.apenasEncerramentos)
                continue;
        }
        const Money v = r.money(2);
        if (SomasConta* s = somaDe(r.text(0)))
            (antes ? s->anterior : s->debitos) += v;
        if (SomasConta* s = somaDe(r.text(1))) {
            if (antes)
                s->anterior -= v;
            else
                s->creditos += v;
        }
    }
    QHash<QString, SomasConta> somas;
    somas.reserve(qsizetype(porCodigo.size()));
    for (const auto& [codigo, s] : porCodigo)
        somas.insert(QString::fromUtf8(codigo.data(), qsizetype(codigo.size())), s);
    return somas;
}

} // namespace

Balancete calculaBalancete(const Escopo& escopo, const ServicosContas& contas, bool todasAsContas) {
    exigePeriodo(escopo);
    // Every account the chart has, in code order, and those only the journal names.
    std::map<QString, LinhaBalancete> linhas;
    {
        db::Table pla;
        abre(pla, escopo.pastaPlano, escopo.tabelaPlano);
        const bool temNatureza = pla.fieldIndex(QStringLiteral("IND_PLA")) >= 0;
        for (pla.first(); !pla.eof(); pla.next()) {
            LinhaBalancete l;
            l.conta = pla.field(QStringLiteral("CDE_PLA")).asString().trimmed();
            if (l.conta.isEmpty())
                continue;
            l.nome = pla.field(QStringLiteral("NOM_PLA")).asString().trimmed();
            l.reduzido = int(pla.field(QStringLiteral("CDR_PLA")).asInteger());
            if (temNatureza)
                l.natureza = int(pla.field(QStringLiteral("IND_PLA")).asInteger());
            linhas.emplace(l.conta, l);
        }
    }

    const QHash<QString, SomasConta> doDiario = somasDoDiario(escopo);
    Balancete b;
    for (auto s = doDiario.cbegin(); s != doDiario.cend(); ++s) {
        const QString& conta = s.key();
        b.totalAnterior += s->anterior;
        b.totalDebitos += s->debitos;
        b.totalCreditos += s->creditos;
        auto it = linhas.find(conta);
        if (it == linhas.end()) {
            LinhaBalancete l;
            l.conta = conta;
            l.noPlano = false;
            it = linhas.emplace(conta, l).first;
        }
        it->second.anterior += s->anterior;
        it->second.debitos += s->debitos;
        it->second.creditos += s->creditos;
        // Up through every synthetic level above the account that the chart has.
        const int niveis = contas.quantidadeNiveis ? contas.quantidadeNiveis(conta) : 0;
        for (int n = niveis - 1; n >= 1; --n) {
            const QString grupo = contas.codigoNoNivel(conta, n, true);
            if (grupo == conta)
                continue;
            auto g = linhas.find(grupo);
            if (g == linhas.end() || !g->second.noPlano)
                continue;
            g->second.anterior += s->anterior;
            g->second.debitos += s->debitos;
            g->second.creditos += s->creditos;
        }
    }

    for (auto& [conta, l] : linhas) {
        l.nivel = contas.quantidadeNiveis ? contas.quantidadeNiveis(conta) : 0;
        // Synthetic: a chart account whose last level (after the last "." or
        // "-") is zero (a group).
        const QString ultimo =
            conta.mid(std::max(conta.lastIndexOf(QLatin1Char('.')), conta.lastIndexOf(QLatin1Char('-'))) + 1);
        l.sintetica = l.noPlano && ultimo.toLongLong() <= 0;
        if (todasAsContas || l.temValores())
            b.linhas.append(l);
    }
    return b;
}

// ---------------------------------------------------------------------------
// Handing lines to a slow caller

namespace {

// While a book's read runs, its folder stays read-locked, and another
// station's save waits for the lock (up to the session's busy timeout, then
// fails). The ledger and the diary hand each line on as it is read, and a
// printing caller paints it: on a long book that would hold the lock for the
// whole print. So once the read has run for paciencia (ms), the rest of its
// lines are kept in a temporary file instead (the read then ends in the
// time reading takes) and handed on from there after it: memory stays that
// of a line, and the lock is never held for the painting of more than
// paciencia.
std::atomic<qint64> paciencia{1000};

QDataStream& operator<<(QDataStream& s, const Money& m) {
    return s << qint64(m.units());
}
QDataStream& operator>>(QDataStream& s, Money& m) {
    qint64 u = 0;
    s >> u;
    m = Money::fromUnits(u);
    return s;
}

struct ItemDiario {
    LancamentoDiario l;
    bool contrapartida = false;
};
QDataStream& operator<<(QDataStream& s, const ItemDiario& i) {
    const LancamentoDiario& l = i.l;
    return s << l.numero << l.data << l.contaDebito << l.contaCredito << l.historico << l.valor << l.vinculo
             << l.lote << qint32(l.encerramento) << i.contrapartida;
}
QDataStream& operator>>(QDataStream& s, ItemDiario& i) {
    LancamentoDiario& l = i.l;
    qint32 encerramento = 0;
    s >> l.numero >> l.data >> l.contaDebito >> l.contaCredito >> l.historico >> l.valor >> l.vinculo >> l.lote >>
        encerramento >> i.contrapartida;
    l.encerramento = encerramento;
    return s;
}
QDataStream& operator<<(QDataStream& s, const LinhaRazao& l) {
    return s << l.numero << l.data << l.historico << l.contrapartida << l.debito << l.credito << l.saldo;
}
QDataStream& operator>>(QDataStream& s, LinhaRazao& l) {
    return s >> l.numero >> l.data >> l.historico >> l.contrapartida >> l.debito >> l.credito >> l.saldo;
}

template <class Linha> class Entrega {
public:
    explicit Entrega(std::function<void(const Linha&)> destino) : destino_(std::move(destino)) { relogio_.start(); }

    void operator()(const Linha& l) {
        if (!destino_)
            return;
        if (!arquivo_) {
            if (relogio_.elapsed() < paciencia.load(std::memory_order_relaxed)) {
                destino_(l);
                return;
            }
            arquivo_ = std::make_unique<QTemporaryFile>();
            if (!arquivo_->open())
                throw db::Error(QStringLiteral("Não foi possível criar um arquivo temporário: ") +
                                arquivo_->errorString());
            fluxo_.setDevice(arquivo_.get());
        }
        fluxo_ << l;
        ++guardadas_;
    }

    // After the read has ended: the lines kept, in order.
    void termina() {
        if (!arquivo_)
            return;
        if (fluxo_.status() != QDataStream::Ok || !arquivo_->flush() || !arquivo_->seek(0))
            throw db::Error(QStringLiteral("Falha ao gravar o arquivo temporário: ") + arquivo_->errorString());
        QDataStream entrada(arquivo_.get());
        for (qint64 i = 0; i < guardadas_; ++i) {
            Linha l;
            entrada >> l;
            if (entrada.status() != QDataStream::Ok)
                throw db::Error(QStringLiteral("Falha ao ler o arquivo temporário."));
            destino_(l);
        }
        arquivo_.reset();
    }

private:
    std::function<void(const Linha&)> destino_;
    QElapsedTimer relogio_;
    std::unique_ptr<QTemporaryFile> arquivo_;
    QDataStream fluxo_;
    qint64 guardadas_ = 0;
};

} // namespace

void defineEsperaPelasLinhas(qint64 ms) {
    paciencia.store(ms, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Ledger

Razao percorreRazao(const Escopo& escopo, const QString& conta,
                    const std::function<void(const LinhaRazao&)>& linha) {
    exigePeriodo(escopo);
    Razao r;
    r.conta = conta;
    // The account's rows through its two indexes, the debit side's and the
    // credit side's apart (a row with the account on both sides comes from
    // each, debit first): the period's rows the scope counts in date and
    // number order, then, while that read runs (one read of the journal),
    // every earlier row for the opening balance, in any order.
    const auto ladoALado = [&](db::Query& q, const QString& colunas, const QString& datas, bool periodo) {
        q.setDatabaseName(escopo.pastaEmpresa);
        q.setUnidirectional(true);
        for (const bool debito : {true, false}) {
            if (!debito)
                q.addLine(QStringLiteral("UNION ALL"));
            q.addLine(QStringLiteral("SELECT %1, %2 LADO FROM TbLct WHERE %3 = :CONTA AND %4")
                          .arg(colunas, debito ? QStringLiteral("0") : QStringLiteral("1"),
                               debito ? QStringLiteral("CFD_LCT") : QStringLiteral("CFC_LCT"), datas) +
                      condicoesDoEscopo(escopo, {}, periodo));
        }
        q.setParam(QStringLiteral("CONTA"), conta);
        q.setParam(QStringLiteral("INI"), escopo.inicio);
        q.setParam(QStringLiteral("FIM"), escopo.fim);
        parametrosDoEscopo(escopo, q);
    };
    db::Query q;
    q.setName(QStringLiteral("QRazao"));
    ladoALado(q,
              QStringLiteral("NUM_LCT, DAT_LCT, CFD_LCT, CFC_LCT, VAL_LCT, CHD_LCT, HVD_LCT, CHC_LCT, HVC_LCT"),
              QStringLiteral("DAT_LCT BETWEEN :INI AND :FIM"), true);
    q.addLine(QStringLiteral("ORDER BY DAT_LCT, NUM_LCT, LADO"));
    q.open();
    {
        db::Query antes;
        antes.setName(QStringLiteral("QRazaoAnterior"));
        ladoALado(antes, QStringLiteral("VAL_LCT"), QStringLiteral("DAT_LCT < :INI"), false);
        antes.open();
        for (; !antes.eof(); antes.advance()) {
            const db::Query::Row a = antes.row();
            const Money v = a.money(0);
            r.anterior += a.integer(1) == 0 ? v : -v;
        }
    }
    Historicos historicos(escopo.pastaHistoricos);
    Entrega<LinhaRazao> entrega(linha);
    Datas datas;
    Money saldo = r.anterior;
    for (; !q.eof(); q.advance()) {
        const db::Query::Row x = q.row();
        const bool debito = x.integer(9) == 0;
        const Money v = x.money(4);
        LinhaRazao l;
        l.numero = x.integer(0);
        l.data = datas(x.text(1));
        l.historico = historicoDaLinha(historicos, x, 5, debito);
        l.contrapartida = textoAparado(x, debito ? 3 : 2);
        if (debito) {
            l.debito = v;
            r.debitos += v;
            saldo += v;
        } else {
            l.credito = v;
            r.creditos += v;
            saldo -= v;
        }
        l.saldo = saldo;
        ++r.movimentos;
        entrega(l);
    }
    entrega.termina();
    return r;
}

// ---------------------------------------------------------------------------
// Diary

namespace {

// The diary's columns of a row of the journal (alias L).
const QLatin1String ColunasDoDiario("SELECT L.NUM_LCT, L.DAT_LCT, L.CFD_LCT, L.CFC_LCT, L.CHD_LCT, L.HVD_LCT, "
                                    "L.CHC_LCT, L.HVC_LCT, L.VAL_LCT, L.VIN_LCT, L.LOT_LCT, L.ENC_LCT");

LancamentoDiario lancamentoDiario(const db::Query::Row& r, Historicos& historicos, Datas& datas) {
    LancamentoDiario l;
    l.numero = r.integer(0);
    l.data = datas(r.text(1));
    l.contaDebito = textoAparado(r, 2);
    l.contaCredito = textoAparado(r, 3);
    l.historico = historicoDaLinha(historicos, r, 4, !l.contaDebito.isEmpty());
    l.valor = r.money(8);
    l.vinculo = r.integer(9);
    l.lote = textoAparado(r, 10);
    l.encerramento = int(r.integer(11));
    return l;
}

} // namespace

ResumoDiario percorreDiario(const Escopo& escopo,
                            const std::function<void(const LancamentoDiario&, bool contrapartida)>& lancamento) {
    exigePeriodo(escopo);
    // The rows dated in the period, in date and number order through the
    // date index: each row is listed once, in the book of its own date.
    const auto doPeriodo = [&](db::Query& q, const QString& nome) {
        q.setName(nome);
        q.setDatabaseName(escopo.pastaEmpresa);
        q.setUnidirectional(true);
        q.setParam(QStringLiteral("INI"), escopo.inicio);
        q.setParam(QStringLiteral("FIM"), escopo.fim);
        parametrosDoEscopo(escopo, q);
    };
    db::Query q;
    doPeriodo(q, QStringLiteral("QDiario"));
    q.addLine(ColunasDoDiario);
    q.addLine(QStringLiteral("FROM TbLct L WHERE L.DAT_LCT BETWEEN :INI AND :FIM") +
              condicoesDoEscopo(escopo, QStringLiteral("L"), true));
    q.addLine(QStringLiteral("ORDER BY L.DAT_LCT, L.NUM_LCT"));
    q.open();
    ResumoDiario resumo;
    if (q.eof())
        return resumo;
    Historicos historicos(escopo.pastaHistoricos);
    Datas datas;
    // While that read runs (the same read of the journal): the period's
    // counter-entries whose entry heads a group of this book (in the
    // period, in the scope, not itself linked), by that entry, in number
    // order. Each is listed under its entry instead of in its own place.
    QHash<qint64, QList<LancamentoDiario>> grupos;
    {
        db::Query c;
        doPeriodo(c, QStringLiteral("QDiarioContrapartidas"));
        c.addLine(ColunasDoDiario);
        c.addLine(QStringLiteral("FROM TbLct L CROSS JOIN TbLct P ON P.NUM_LCT = L.VIN_LCT"));
        c.addLine(QStringLiteral("WHERE L.DAT_LCT BETWEEN :INI AND :FIM AND L.VIN_LCT <> 0") +
                  condicoesDoEscopo(escopo, QStringLiteral("L"), true));
        c.addLine(QStringLiteral("AND (P.VIN_LCT IS NULL OR P.VIN_LCT = 0) AND P.DAT_LCT BETWEEN :INI AND :FIM") +
                  condicoesDoEscopo(escopo, QStringLiteral("P"), true));
        c.open();
        for (; !c.eof(); c.advance()) {
            LancamentoDiario l = lancamentoDiario(c.row(), historicos, datas);
            grupos[l.vinculo].append(std::move(l));
        }
        for (QList<LancamentoDiario>& g : grupos)
            std::sort(g.begin(), g.end(),
                      [](const LancamentoDiario& a, const LancamentoDiario& b) { return a.numero < b.numero; });
    }
    Entrega<ItemDiario> entrega(lancamento ? std::function<void(const ItemDiario&)>([&](const ItemDiario& i) {
        lancamento(i.l, i.contrapartida);
    })
                                           : std::function<void(const ItemDiario&)>());
    const auto lista = [&](const LancamentoDiario& l, bool contrapartida) {
        ++resumo.lancamentos;
        if (!l.contaDebito.isEmpty())
            resumo.debitos += l.valor;
        if (!l.contaCredito.isEmpty())
            resumo.creditos += l.valor;
        entrega({l, contrapartida});
    };
    for (; !q.eof(); q.advance()) {
        const db::Query::Row r = q.row();
        const qint64 vinculo = r.integer(9);
        if (vinculo != 0 && grupos.contains(vinculo))
            continue; // listed under its entry
        const LancamentoDiario l = lancamentoDiario(r, historicos, datas);
        lista(l, false);
        if (const auto g = grupos.constFind(l.numero); g != grupos.cend())
            for (const LancamentoDiario& x : *g)
                lista(x, true);
    }
    entrega.termina();
    return resumo;
}

void percorreTotaisMensais(const Escopo& escopo, const std::function<void(const TotalMensal&)>& total) {
    exigePeriodo(escopo);
    struct Lados {
        Money debitos, creditos;
    };
    // (month, account) -> sums: one row per account a month moves.
    std::map<std::pair<QDate, QString>, Lados> meses;
    const QString mes = QStringLiteral("EXTRACT(YEAR FROM DAT_LCT), EXTRACT(MONTH FROM DAT_LCT), ");
    somasPorLado(escopo, QStringLiteral("QDiarioMensal"),
                 QStringLiteral("EXTRACT(YEAR FROM DAT_LCT) ANO, EXTRACT(MONTH FROM DAT_LCT) MES, SUM(VAL_LCT) VALOR"),
                 QStringLiteral(" AND DAT_LCT >= :INI"), mes, [&](db::Dataset& q, const QString& conta, bool debito) {
                     const QDate primeiro(int(q.field(QStringLiteral("ANO")).asInteger()),
                                          int(q.field(QStringLiteral("MES")).asInteger()), 1);
                     Lados& l = meses[{primeiro, conta}];
                     (debito ? l.debitos : l.creditos) += q.field(QStringLiteral("VALOR")).asMoney();
                 });
    for (const auto& [chave, l] : meses)
        if (total)
            total({chave.first, chave.second, l.debitos, l.creditos});
}

// ---------------------------------------------------------------------------
// Statements

namespace {

// "TbDREM2" -> "DREM": the suffix of the model's column names.
QString sufixo(const QString& tabela) {
    QString s = tabela.trimmed();
    if (s.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        s.chop(3);
    if (s.startsWith(QLatin1String("Tb"), Qt::CaseInsensitive))
        s.remove(0, 2);
    if (s.endsWith(QLatin1Char('2')))
        s.chop(1);
    return s.toUpper();
}

} // namespace

bool modeloMarcaTitulos(const ModeloDemonstrativo& modelo) {
    db::Table t;
    abre(t, modelo.pasta, modelo.tabelaLinhas);
    return t.fieldIndex(QStringLiteral("TIT_") + sufixo(modelo.tabelaLinhas)) >= 0;
}

QList<LinhaDemonstrativo> calculaDemonstrativo(const Escopo& escopo, const ServicosContas& contas,
                                               const ModeloDemonstrativo& modelo) {
    const QString sl = sufixo(modelo.tabelaLinhas), sv = sufixo(modelo.tabelaVinculos);
    struct Linha {
        LinhaDemonstrativo dados;
        bool anterior = false;       // "Saldo do Exercício Anterior"
        bool soEncerramento = false; // "Considerar apenas os lançamentos de encerramento para o saldo final"
        QStringList vinculos;
    };
    QList<Linha> linhas;
    QHash<QString, int> porCodigo;
    bool algumEncerramento = false;
    {
        db::Table t;
        abre(t, modelo.pasta, modelo.tabelaLinhas);
        t.setIndexFieldNames(QStringLiteral("COD_") + sl);
        const auto marca = [&](const QString& coluna) {
            return t.fieldIndex(coluna) >= 0 &&
                   t.field(coluna).asString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
        };
        for (t.first(); !t.eof(); t.next()) {
            Linha l;
            l.dados.codigo = t.field(QStringLiteral("COD_") + sl).asString().trimmed();
            l.dados.descricao = t.field(QStringLiteral("DES_") + sl).asString().trimmed();
            l.dados.origem = t.field(QStringLiteral("ORG_") + sl).asString().trimmed().toInt();
            l.dados.nivel = contas.quantidadeNiveis ? contas.quantidadeNiveis(l.dados.codigo) : 0;
            l.dados.titulo = marca(QStringLiteral("TIT_") + sl);
            l.anterior = marca(QStringLiteral("SPA_") + sl);
            l.soEncerramento = l.anterior && marca(QStringLiteral("ENC_") + sl);
            algumEncerramento |= l.soEncerramento;
            porCodigo.insert(l.dados.codigo, int(linhas.size()));
            linhas.append(l);
        }
    }
    {
        db::Table v;
        abre(v, modelo.pasta, modelo.tabelaVinculos);
        for (v.first(); !v.eof(); v.next()) {
            const auto it = porCodigo.find(v.field(QStringLiteral("COD_") + sv).asString().trimmed());
            if (it != porCodigo.end())
                linhas[it.value()].vinculos.append(v.field(QStringLiteral("VIN_") + sv).asString().trimmed());
        }
    }

    // The accounts' figures: the period's movement without the closing
    // entries, with the balance before the period (every entry counted);
    // the period's closing entries alone, read only when a line asks for them.
    const auto figurasDe = [&](bool incluiEncerramentos, bool apenasEncerramentos) {
        Escopo e = escopo;
        e.incluiEncerramentos = incluiEncerramentos;
        e.apenasEncerramentos = apenasEncerramentos;
        QHash<QString, LinhaBalancete> f;
        for (const LinhaBalancete& l : calculaBalancete(e, contas, true).linhas)
            f.insert(l.conta, l);
        return f;
    };
    const QHash<QString, LinhaBalancete> movimento = figurasDe(false, false);
    const QHash<QString, LinhaBalancete>& saldoAnterior = movimento;
    const QHash<QString, LinhaBalancete> encerramentos =
        algumEncerramento ? figurasDe(true, true) : QHash<QString, LinhaBalancete>();

    QHash<int, Money> prontas;
    QSet<int> emCurso;
    std::function<Money(int)> valor = [&](int i) -> Money {
        if (const auto it = prontas.find(i); it != prontas.end())
            return it.value();
        if (emCurso.contains(i))
            return Money();
        emCurso.insert(i);
        const Linha& l = linhas[i];
        Money total;
        for (const QString& vinculo : l.vinculos) {
            if (l.dados.origem == 1) {
                if (!l.anterior) {
                    if (const auto f = movimento.find(vinculo); f != movimento.end())
                        total += f->creditos - f->debitos;
                    continue;
                }
                if (const auto f = saldoAnterior.find(vinculo); f != saldoAnterior.end())
                    total -= f->anterior;
                if (l.soEncerramento)
                    if (const auto f = encerramentos.find(vinculo); f != encerramentos.end())
                        total += f->creditos - f->debitos;
            } else if (l.dados.origem == 2) {
                const auto o = porCodigo.find(vinculo);
                if (o != porCodigo.end() && o.value() != i)
                    total += valor(o.value());
            }
        }
        emCurso.remove(i);
        prontas.insert(i, total);
        return total;
    };

    QList<LinhaDemonstrativo> r;
    for (int i = 0; i < linhas.size(); ++i) {
        LinhaDemonstrativo d = linhas[i].dados;
        d.temValor = d.origem == 1 || d.origem == 2;
        if (d.temValor)
            d.valor = valor(i);
        r.append(d);
    }
    return r;
}

} // namespace livros
