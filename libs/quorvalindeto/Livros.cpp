#include "libs/quorvalindeto/Livros.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QRegularExpression>
#include <QSet>

#include <map>
#include <optional>

namespace livros {

namespace {

const QString Diario = QStringLiteral("TbLct");

// The rows of the journal a book covers: the entries of the company's chart
// (rows of chart 0 or null count as the main chart) and, unless left out,
// the closing entries.
QString condicoesDoEscopo(const Escopo& e) {
    QString s = e.planoSecundario ? QStringLiteral(" AND PLA_LCT = 2")
                                  : QStringLiteral(" AND (PLA_LCT IS NULL OR PLA_LCT <> 2)");
    if (!e.incluiEncerramentos)
        s += QStringLiteral(" AND (ENC_LCT IS NULL OR ENC_LCT = 0)");
    if (e.apenasEncerramentos)
        s += QStringLiteral(" AND ENC_LCT <> 0");
    if (!e.lote.isEmpty())
        s += QStringLiteral(" AND LOT_LCT = :LOTE");
    return s;
}

void parametrosDoEscopo(const Escopo& e, db::Query& q) {
    if (!e.lote.isEmpty())
        q.setParam(QStringLiteral("LOTE"), e.lote);
}

bool pertence(const Escopo& e, db::Dataset& lct) {
    const qint64 plano = lct.field(QStringLiteral("PLA_LCT")).asInteger();
    if (e.planoSecundario ? plano != 2 : plano == 2)
        return false;
    const bool encerramento = lct.field(QStringLiteral("ENC_LCT")).asInteger() != 0;
    if ((!e.incluiEncerramentos && encerramento) || (e.apenasEncerramentos && !encerramento))
        return false;
    return e.lote.isEmpty() || lct.field(QStringLiteral("LOT_LCT")).asString().trimmed() == e.lote;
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
                  condicoesDoEscopo(escopo));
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
        const QString v = variavel.simplified();
        if (padrao.isEmpty())
            return v;
        return v.isEmpty() ? padrao : padrao + QLatin1Char(' ') + v;
    }

private:
    db::Table tabela_;
    QHash<qint64, QString> nomes_;
};

QString historicoDaLinha(Historicos& h, db::Dataset& lct, bool debito) {
    const QString d = h.texto(lct.field(QStringLiteral("CHD_LCT")).asInteger(),
                              lct.field(QStringLiteral("HVD_LCT")).asString());
    const QString c = h.texto(lct.field(QStringLiteral("CHC_LCT")).asInteger(),
                              lct.field(QStringLiteral("HVC_LCT")).asString());
    if (debito)
        return d.isEmpty() ? c : d;
    return c.isEmpty() ? d : c;
}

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

    // The journal's sums per account and side: before the period and inside it.
    struct Somas {
        Money anterior, debitos, creditos;
    };
    std::map<QString, Somas> doDiario;
    somasPorLado(escopo, QStringLiteral("QBalancete"),
                 QStringLiteral("SUM(CASE WHEN DAT_LCT < :INI THEN VAL_LCT END) ANTERIOR, "
                                "SUM(CASE WHEN DAT_LCT >= :INI THEN VAL_LCT END) PERIODO"),
                 QString(), QString(), [&](db::Dataset& q, const QString& conta, bool debito) {
                     Somas& s = doDiario[conta];
                     const Money anterior = q.field(QStringLiteral("ANTERIOR")).asMoney();
                     const Money periodo = q.field(QStringLiteral("PERIODO")).asMoney();
                     if (debito) {
                         s.anterior += anterior;
                         s.debitos += periodo;
                     } else {
                         s.anterior -= anterior;
                         s.creditos += periodo;
                     }
                 });

    Balancete b;
    for (const auto& [conta, s] : doDiario) {
        b.totalAnterior += s.anterior;
        b.totalDebitos += s.debitos;
        b.totalCreditos += s.creditos;
        auto it = linhas.find(conta);
        if (it == linhas.end()) {
            LinhaBalancete l;
            l.conta = conta;
            l.noPlano = false;
            it = linhas.emplace(conta, l).first;
        }
        it->second.anterior += s.anterior;
        it->second.debitos += s.debitos;
        it->second.creditos += s.creditos;
        // Up through every synthetic level above the account that the chart has.
        const int niveis = contas.quantidadeNiveis ? contas.quantidadeNiveis(conta) : 0;
        for (int n = niveis - 1; n >= 1; --n) {
            const QString grupo = contas.codigoNoNivel(conta, n, true);
            if (grupo == conta)
                continue;
            auto g = linhas.find(grupo);
            if (g == linhas.end() || !g->second.noPlano)
                continue;
            g->second.anterior += s.anterior;
            g->second.debitos += s.debitos;
            g->second.creditos += s.creditos;
        }
    }

    for (auto& [conta, l] : linhas) {
        l.nivel = contas.quantidadeNiveis ? contas.quantidadeNiveis(conta) : 0;
        // Synthetic: a chart account whose last level is zero (a group).
        const QString ultimo = conta.section(QRegularExpression(QStringLiteral("[.-]")), -1);
        l.sintetica = l.noPlano && ultimo.toLongLong() <= 0;
        if (todasAsContas || l.temValores())
            b.linhas.append(l);
    }
    return b;
}

// ---------------------------------------------------------------------------
// Ledger

Razao percorreRazao(const Escopo& escopo, const QString& conta,
                    const std::function<void(const LinhaRazao&)>& linha) {
    exigePeriodo(escopo);
    Razao r;
    r.conta = conta;
    {
        db::Query q;
        q.setName(QStringLiteral("QRazaoAnterior"));
        q.setDatabaseName(escopo.pastaEmpresa);
        q.addLine(QStringLiteral("SELECT SUM(CASE WHEN CFD_LCT = :CONTA THEN VAL_LCT END) DEBITOS,"));
        q.addLine(QStringLiteral("SUM(CASE WHEN CFC_LCT = :CONTA THEN VAL_LCT END) CREDITOS"));
        q.addLine(QStringLiteral("FROM TbLct WHERE (CFD_LCT = :CONTA OR CFC_LCT = :CONTA) AND DAT_LCT < :INI") +
                  condicoesDoEscopo(escopo));
        q.setParam(QStringLiteral("CONTA"), conta);
        q.setParam(QStringLiteral("INI"), escopo.inicio);
        parametrosDoEscopo(escopo, q);
        q.open();
        r.anterior = q.field(QStringLiteral("DEBITOS")).asMoney() - q.field(QStringLiteral("CREDITOS")).asMoney();
    }

    // The account's debits and credits, each in date and number order, merged.
    db::Table deb, cre;
    abre(deb, escopo.pastaEmpresa, Diario);
    abre(cre, escopo.pastaEmpresa, Diario);
    deb.setIndexFieldNames(QStringLiteral("CFD_LCT;DAT_LCT;NUM_LCT"));
    cre.setIndexFieldNames(QStringLiteral("CFC_LCT;DAT_LCT;NUM_LCT"));
    deb.setRange({conta, escopo.inicio}, {conta, escopo.fim});
    cre.setRange({conta, escopo.inicio}, {conta, escopo.fim});
    Historicos historicos(escopo.pastaHistoricos);

    const auto proximoValido = [&](db::Table& t) {
        while (!t.eof() && !pertence(escopo, t))
            t.next();
    };
    deb.first();
    cre.first();
    proximoValido(deb);
    proximoValido(cre);
    Money saldo = r.anterior;
    while (!deb.eof() || !cre.eof()) {
        bool debito = !deb.eof();
        if (!deb.eof() && !cre.eof()) {
            const QDate dd = deb.field(QStringLiteral("DAT_LCT")).asDate();
            const QDate dc = cre.field(QStringLiteral("DAT_LCT")).asDate();
            const qint64 nd = deb.field(QStringLiteral("NUM_LCT")).asInteger();
            const qint64 nc = cre.field(QStringLiteral("NUM_LCT")).asInteger();
            debito = dd < dc || (dd == dc && nd <= nc);
        }
        db::Table& t = debito ? deb : cre;
        LinhaRazao l;
        l.numero = t.field(QStringLiteral("NUM_LCT")).asInteger();
        l.data = t.field(QStringLiteral("DAT_LCT")).asDate();
        l.historico = historicoDaLinha(historicos, t, debito);
        l.contrapartida =
            t.field(debito ? QStringLiteral("CFC_LCT") : QStringLiteral("CFD_LCT")).asString().trimmed();
        const Money valor = t.field(QStringLiteral("VAL_LCT")).asMoney();
        if (debito) {
            l.debito = valor;
            r.debitos += valor;
            saldo += valor;
        } else {
            l.credito = valor;
            r.creditos += valor;
            saldo -= valor;
        }
        l.saldo = saldo;
        ++r.movimentos;
        if (linha)
            linha(l);
        t.next();
        proximoValido(t);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Diary

namespace {

LancamentoDiario leLancamento(db::Dataset& t, Historicos& historicos) {
    LancamentoDiario l;
    l.numero = t.field(QStringLiteral("NUM_LCT")).asInteger();
    l.data = t.field(QStringLiteral("DAT_LCT")).asDate();
    l.contaDebito = t.field(QStringLiteral("CFD_LCT")).asString().trimmed();
    l.contaCredito = t.field(QStringLiteral("CFC_LCT")).asString().trimmed();
    l.historico = historicoDaLinha(historicos, t, !l.contaDebito.isEmpty());
    l.valor = t.field(QStringLiteral("VAL_LCT")).asMoney();
    l.vinculo = t.field(QStringLiteral("VIN_LCT")).asInteger();
    l.lote = t.field(QStringLiteral("LOT_LCT")).asString().trimmed();
    l.encerramento = int(t.field(QStringLiteral("ENC_LCT")).asInteger());
    return l;
}

} // namespace

ResumoDiario percorreDiario(const Escopo& escopo,
                            const std::function<void(const LancamentoDiario&, bool contrapartida)>& lancamento) {
    exigePeriodo(escopo);
    db::Table lct, vinculadas, principal;
    abre(lct, escopo.pastaEmpresa, Diario);
    abre(vinculadas, escopo.pastaEmpresa, Diario);
    abre(principal, escopo.pastaEmpresa, Diario);
    lct.setIndexFieldNames(QStringLiteral("DAT_LCT;NUM_LCT"));
    lct.setRange({escopo.inicio}, {escopo.fim});
    vinculadas.setIndexFieldNames(QStringLiteral("VIN_LCT;NUM_LCT"));
    principal.setIndexFieldNames(QStringLiteral("NUM_LCT"));
    Historicos historicos(escopo.pastaHistoricos);

    // A row of the period that heads a group: not a counter-entry, in this book.
    const auto cabeca = [&](db::Dataset& t) {
        if (t.field(QStringLiteral("VIN_LCT")).asInteger() != 0 || !pertence(escopo, t))
            return false;
        const QDate d = t.field(QStringLiteral("DAT_LCT")).asDate();
        return d >= escopo.inicio && d <= escopo.fim;
    };
    // The last main entry looked up for a counter-entry (counter-entries follow their entry).
    qint64 ultimoPrincipal = 0;
    bool ultimoEhCabeca = false;
    const auto agrupada = [&](qint64 vinculo) {
        if (vinculo != ultimoPrincipal) {
            ultimoPrincipal = vinculo;
            ultimoEhCabeca = principal.findKey({vinculo}) && cabeca(principal);
        }
        return ultimoEhCabeca;
    };

    ResumoDiario resumo;
    const auto entrega = [&](const LancamentoDiario& l, bool contrapartida) {
        ++resumo.lancamentos;
        if (!l.contaDebito.isEmpty())
            resumo.debitos += l.valor;
        if (!l.contaCredito.isEmpty())
            resumo.creditos += l.valor;
        if (lancamento)
            lancamento(l, contrapartida);
    };

    for (lct.first(); !lct.eof(); lct.next()) {
        if (!pertence(escopo, lct))
            continue;
        const qint64 vinculo = lct.field(QStringLiteral("VIN_LCT")).asInteger();
        if (vinculo != 0 && agrupada(vinculo))
            continue; // listed under its main entry
        const LancamentoDiario l = leLancamento(lct, historicos);
        entrega(l, false);
        if (vinculo != 0)
            continue; // a linked entry heads no group of its own
        vinculadas.setRange({l.numero}, {l.numero});
        for (vinculadas.first(); !vinculadas.eof(); vinculadas.next())
            if (pertence(escopo, vinculadas))
                entrega(leLancamento(vinculadas, historicos), true);
    }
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
    bool algumAnterior = false, algumEncerramento = false;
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
            algumAnterior |= l.anterior;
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
    // entries; the balance before the period with every entry; the period's
    // closing entries alone. Each read only when a line asks for it.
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
    const QHash<QString, LinhaBalancete> saldoAnterior =
        algumAnterior ? figurasDe(true, false) : QHash<QString, LinhaBalancete>();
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
