/*
 * Prints each book into a Documento: the trial balance, the ledger, the diary in one of three
 * layouts, the balance sheet, a statement and the year-end closings. Each imprime function reads
 * its figures from Livros.h (or, for the closings, straight from the TbEnc and TbLct tables) and
 * builds the Documento with its columns before writing any line. It then writes lines, spacers and
 * texts, calls termina and answers paginas. Maior finds the widest figure a book will print, so
 * that a column's sample, and with it the column, fits every value including the totals.
 */
#include "libs/quorvalindeto/Impressos.h"

#include "platform/db/Table.h"
#include "platform/text/Dates.h"

#include <QPagedPaintDevice>

#include <algorithm>
#include <map>

namespace livros {

// A zero balance has no side. A positive one is a debit; a negative one is negated and marked as a
// credit, so minus 1.234,56 prints as "1.234,56 C".
QString saldoDC(Money saldo) {
    if (saldo.isZero())
        return QStringLiteral("0,00");
    return saldo > Money() ? saldo.format() + QStringLiteral(" D") : (-saldo).format() + QStringLiteral(" C");
}

namespace {

// Zero prints as a blank cell, so a movement shows only the side it moves.
QString valor(Money m) {
    return m.isZero() ? QString() : m.format();
}

// Used by Maior and the balance sheet to measure a figure whatever its sign.
Money absoluto(Money m) {
    return m < Money() ? -m : m;
}

// The largest of a book's figures, whatever its side.
struct Maior {
    // Starts at zero and only grows, so an empty book gives the sample of a zero figure.
    Money valor;
    // Keeps the absolute value, so a credit of 900 and a debit of 300 leave 900.
    void operator()(Money m) { valor = std::max(valor, absoluto(m)); }
    QString figura() const { return valor.format(); }
    // The " D" makes the sample as wide as a saldoDC balance; " D" and " C" have the same length,
    // so either side fits.
    QString saldo() const { return valor.format() + QStringLiteral(" D"); }
};

// The longest account code of a trial balance (its code column shows it whole).
QString codigoMaisLongo(const Balancete& b) {
    // Compares by character count; among codes of the same length the first one met stays. No
    // lines gives an empty sample.
    QString r;
    for (const LinhaBalancete& l : b.linhas)
        if (l.conta.size() > r.size())
            r = l.conta;
    return r;
}

// The widest reduced code of a trial balance.
QString reduzidoMaisLongo(const Balancete& b) {
    int maior = 0;
    for (const LinhaBalancete& l : b.linhas)
        maior = std::max(maior, l.reduzido);
    // A reduced code of 0 means none. When no line has one, the sample is empty and the column is
    // sized by its caption alone.
    return maior ? QString::number(maior) : QString();
}

QString contaComNome(const QHash<QString, ContaDoPlano>& plano, const QString& conta) {
    // An empty account, such as the missing side of an entry, leaves the cell blank. A code the
    // chart lacks prints bare; a known one prints as its code, a blank and its name.
    if (conta.isEmpty())
        return {};
    const auto it = plano.find(conta);
    return it == plano.end() ? conta : conta + QLatin1Char(' ') + it->nome;
}

} // namespace

int imprimeBalancete(Destino dispositivo, const Parametros& p, const ServicosContas& contas) {
    const Balancete b = calculaBalancete(p.escopo, contas);
    // Every line's four figures and the four totals go through Maior, so the figure columns are
    // sized by the largest of them, usually a total.
    Maior maior;
    for (const LinhaBalancete& l : b.linhas)
        for (Money m : {l.anterior, l.debitos, l.creditos, l.atual()})
            maior(m);
    for (Money m : {b.totalAnterior, b.totalDebitos, b.totalCreditos, b.totalAtual()})
        maior(m);
    // The code, the reduced code and the figures take the room they need,
    // the account's name the rest, and on its line what the opening
    // balance's column leaves free (the columns are as wide as the totals).
    Documento d(dispositivo, p.cabecalho,
                {{QStringLiteral("Conta"), 0, false, codigoMaisLongo(b)},
                 {QStringLiteral("Reduzido"), 0, true, reduzidoMaisLongo(b)},
                 {QStringLiteral("Descrição"), 1, false, {}, true},
                 {QStringLiteral("Saldo anterior"), 0, true, maior.saldo()},
                 {QStringLiteral("Débitos"), 0, true, maior.figura()},
                 {QStringLiteral("Créditos"), 0, true, maior.figura()},
                 {QStringLiteral("Saldo atual"), 0, true, maior.saldo()}});
    // One line per account the trial balance kept, in its code order.
    for (const LinhaBalancete& l : b.linhas) {
        // Two blanks per level below the first, so a level-3 account is indented by four blanks;
        // levels 0 and 1 get none.
        const QString recuo(std::max(0, l.nivel - 1) * 2, QLatin1Char(' '));
        // Accounts the journal names but the chart lacks have no name of their own.
        const QString nome = l.noPlano ? l.nome : QStringLiteral("NÃO CADASTRADA NO PLANO");
        // A reduced code of 0 leaves its cell blank. Synthetic lines use the Negrito style.
        d.linha({l.conta, l.reduzido ? QString::number(l.reduzido) : QString(), recuo + nome, saldoDC(l.anterior),
                 l.debitos.format(), l.creditos.format(), saldoDC(l.atual())},
                l.sintetica ? Estilo::Negrito : Estilo::Normal);
    }
    d.espaco();
    // The totals line leaves both code cells blank and shows the totals with their sides.
    d.linha({QString(), QString(), QStringLiteral("TOTAIS"), saldoDC(b.totalAnterior), b.totalDebitos.format(),
             b.totalCreditos.format(), saldoDC(b.totalAtual())},
            Estilo::Negrito);
    // The difference is debits minus credits, printed as a plain signed figure.
    d.texto(QStringLiteral("Total de débitos: %1    Total de créditos: %2    Diferença: %3")
                .arg(b.totalDebitos.format(), b.totalCreditos.format(),
                     (b.totalDebitos - b.totalCreditos).format()),
            false);
    // termina closes the document, so paginas is read only after it.
    d.termina();
    return d.paginas();
}

int imprimeRazao(Destino dispositivo, const Parametros& p, const ServicosContas& contas) {
    // The accounts come from the trial balance of the same period: every
    // account with an opening balance or a movement, in code order.
    const Balancete b = calculaBalancete(p.escopo, contas);
    const QHash<QString, ContaDoPlano> plano = lePlano(p.escopo);
    // No running balance of an account goes past its opening balance and
    // every movement of the period added together.
    Maior maior;
    // The sum bounds the running balance. With an opening of minus 500, debits of 300 and credits
    // of 900, it is 1.700, and no balance on the account's lines can go past that in either
    // direction.
    for (const LinhaBalancete& l : b.linhas)
        if (!l.sintetica)
            maior(absoluto(l.anterior) + l.debitos + l.creditos);
    // The date and the figures take the room they need, the history and the
    // counter-account the rest.
    Documento d(dispositivo, p.cabecalho,
                {{QStringLiteral("Data"), 0, false, datas::toText(p.escopo.fim)},
                 {QStringLiteral("Número"), 5, true},
                 {QStringLiteral("Histórico"), 26},
                 {QStringLiteral("Contrapartida"), 9},
                 {QStringLiteral("Débito"), 0, true, maior.figura()},
                 {QStringLiteral("Crédito"), 0, true, maior.figura()},
                 {QStringLiteral("Saldo"), 0, true, maior.saldo()}});
    // Tells whether any account was printed; it drives the spacer between accounts (none before
    // the first) and the empty-book message.
    bool algum = false;
    for (const LinhaBalancete& l : b.linhas) {
        // Synthetic accounts have no entries of their own, so the ledger skips them.
        if (l.sintetica)
            continue;
        // The bounds compare codes as text, so a first code of "2" leaves out "1.1.01" but keeps
        // "2.1.05".
        if (!p.contaInicial.isEmpty() && l.conta < p.contaInicial)
            continue;
        if (!p.contaFinal.isEmpty() && l.conta > p.contaFinal)
            continue;
        if (algum)
            d.espaco();
        algum = true;
        // The heading stays with its opening balance and first movement.
        d.mantemJuntas(3);
        // The heading carries the reduced code only when there is one.
        const QString nome = l.noPlano ? l.nome : QStringLiteral("NÃO CADASTRADA NO PLANO");
        d.texto(QStringLiteral("Conta: %1  %2%3")
                    .arg(l.conta, nome,
                         l.reduzido ? QStringLiteral("  (reduzido %1)").arg(l.reduzido) : QString()));
        // The opening balance sits in the balance column, under the history caption.
        d.linha({QString(), QString(), QStringLiteral("SALDO ANTERIOR"), QString(), QString(), QString(),
                 saldoDC(l.anterior)});
        // percorreRazao hands each movement on with its running balance already worked out. A
        // blank counter-account prints as "DIVERSOS", and valor blanks the side the row does not
        // move.
        const Razao r = percorreRazao(p.escopo, l.conta, [&](const LinhaRazao& x) {
            d.linha({datas::toText(x.data), QString::number(x.numero), x.historico,
                     x.contrapartida.isEmpty() ? QStringLiteral("DIVERSOS") : x.contrapartida, valor(x.debito),
                     valor(x.credito), saldoDC(x.saldo)});
        });
        // The account's totals come from the Razao the read returns, so they match the lines just
        // written.
        d.linha({QString(), QString(), QStringLiteral("TOTAIS DA CONTA"), QString(), r.debitos.format(),
                 r.creditos.format(), saldoDC(r.atual())},
                Estilo::Negrito);
    }
    if (!algum)
        d.texto(QStringLiteral("Nenhuma conta com saldo ou movimento no período."), false);
    d.termina();
    return d.paginas();
}

namespace {

// One line per entry, its counter-entries indented under it.
void diarioPadrao(Documento& d, const Parametros& p, const QHash<QString, ContaDoPlano>& plano) {
    // A counter-entry arrives with its flag set and is written in the Recuado style; in text mode
    // this indents the left-aligned cells from the third column on.
    const ResumoDiario r = percorreDiario(p.escopo, [&](const LancamentoDiario& l, bool contrapartida) {
        d.linha({datas::toText(l.data), QString::number(l.numero), contaComNome(plano, l.contaDebito),
                 contaComNome(plano, l.contaCredito), l.historico, l.valor.format()},
                contrapartida ? Estilo::Recuado : Estilo::Normal);
    });
    // The summary totals come from ResumoDiario, which counts only the sides that name an account.
    d.espaco();
    d.texto(QStringLiteral("Lançamentos: %1    Total a débito: %2    Total a crédito: %3")
                .arg(r.lancamentos)
                .arg(r.debitos.format(), r.creditos.format()));
}

// Each entry as its debit line and its credit line, the history on the
// first; after each day, the day's totals.
void diarioPorPartidas(Documento& d, const Parametros& p, const QHash<QString, ContaDoPlano>& plano) {
    // The current day starts invalid, so the first call to fechaDia writes nothing.
    QDate dia;
    Money debitosDia, creditosDia;
    const auto fechaDia = [&] {
        if (!dia.isValid())
            return;
        d.linha({QString(), QString(), QString(), QStringLiteral("TOTAL DO DIA %1").arg(datas::toText(dia)),
                 debitosDia.format(), creditosDia.format()},
                Estilo::Negrito);
        d.espaco();
        // Resets the day's sums after its total line is written, ready for the next day.
        debitosDia = creditosDia = Money();
    };
    const ResumoDiario r = percorreDiario(p.escopo, [&](const LancamentoDiario& l, bool contrapartida) {
        // Only a main entry can open a new day. A counter-entry listed under its entry never
        // closes the day, and its value adds to the totals of the day it is listed in.
        if (l.data != dia && !contrapartida) {
            fechaDia();
            dia = l.data;
        }
        // The date and number appear only on the entry's first line.
        QStringList primeira = {datas::toText(l.data), QString::number(l.numero)};
        bool escrita = false;
        // Writes one side of the entry; a side without an account writes nothing.
        const auto partida = [&](const QString& conta, bool debito) {
            if (conta.isEmpty())
                return;
            // An entry with both accounts gives two lines. The first has the date, the number, the
            // debit account, the history and the value under Débito; the second blanks those first
            // cells and the history and puts the value under Crédito.
            QStringList c = escrita ? QStringList{QString(), QString()} : primeira;
            c << contaComNome(plano, conta) << (escrita ? QString() : l.historico)
              << (debito ? l.valor.format() : QString()) << (debito ? QString() : l.valor.format());
            d.linha(c, contrapartida ? Estilo::Recuado : Estilo::Normal);
            escrita = true;
        };
        partida(l.contaDebito, true);
        partida(l.contaCredito, false);
        // Neither side named an account, so one line carries the date, the number and the history
        // with blank figures.
        if (!escrita) // an entry of the managerial chart only: no fiscal side
            d.linha(primeira << QString() << l.historico << QString() << QString());
        // The day's sums count only the sides that name an account, just as the summary does.
        if (!l.contaDebito.isEmpty())
            debitosDia += l.valor;
        if (!l.contaCredito.isEmpty())
            creditosDia += l.valor;
    });
    // The last day is closed after the read, since no later day arrives to close it.
    fechaDia();
    d.texto(QStringLiteral("Lançamentos: %1    Total a débito: %2    Total a crédito: %3")
                .arg(r.lancamentos)
                .arg(r.debitos.format(), r.creditos.format()));
}

// The month's debits and credits per account, with the month's totals.
void diarioPorTotaisMensais(Documento& d, const Parametros& p, const QHash<QString, ContaDoPlano>& plano) {
    // The rows come grouped by month, since percorreTotaisMensais walks a map keyed by month and
    // then account.
    QDate mes;
    Money debitosMes, creditosMes, debitos, creditos;
    const auto fechaMes = [&] {
        if (!mes.isValid())
            return;
        // The month's total is labelled in MM/yyyy form.
        d.linha({QString(), QString(), QStringLiteral("TOTAL DE %1").arg(mes.toString(QStringLiteral("MM/yyyy"))),
                 debitosMes.format(), creditosMes.format()},
                Estilo::Negrito);
        d.espaco();
        debitosMes = creditosMes = Money();
    };
    percorreTotaisMensais(p.escopo, [&](const TotalMensal& t) {
        // A new month closes the previous one, then writes its own heading.
        if (t.mes != mes) {
            fechaMes();
            mes = t.mes;
            d.texto(QStringLiteral("Mês: %1").arg(mes.toString(QStringLiteral("MM/yyyy"))));
        }
        const auto it = plano.find(t.conta);
        // A reduced code of 0, or an account missing from the chart, leaves the reduced cell
        // blank.
        d.linha({t.conta, it == plano.end() || !it->reduzido ? QString() : QString::number(it->reduzido),
                 it == plano.end() ? QStringLiteral("NÃO CADASTRADA NO PLANO") : it->nome, valor(t.debitos),
                 valor(t.creditos)});
        // Each row adds to both the month's sums and the period's sums.
        debitosMes += t.debitos;
        creditosMes += t.creditos;
        debitos += t.debitos;
        creditos += t.creditos;
    });
    fechaMes();
    // An invalid month after the read means no row arrived.
    if (!mes.isValid())
        d.texto(QStringLiteral("Nenhum lançamento no período."), false);
    // The period's totals are printed even when empty, as zeros.
    d.texto(QStringLiteral("Total a débito: %1    Total a crédito: %2").arg(debitos.format(), creditos.format()));
}

} // namespace

int imprimeDiario(Destino dispositivo, const Parametros& p, ModeloDiario modelo) {
    const QHash<QString, ContaDoPlano> plano = lePlano(p.escopo);
    QList<Coluna> colunas;
    // Each layout's column count matches the cells its writer passes: six for the standard and the
    // debit-and-credit layouts, five for the monthly totals.
    switch (modelo) {
    case ModeloDiario::PartidasComTotaisDoDia:
        colunas = {{QStringLiteral("Data"), 7},
                   {QStringLiteral("Número"), 5, true},
                   {QStringLiteral("Conta"), 20},
                   {QStringLiteral("Histórico"), 26},
                   {QStringLiteral("Débito"), 9, true, amostraPadrao()},
                   {QStringLiteral("Crédito"), 9, true, amostraPadrao()}};
        break;
    case ModeloDiario::TotaisMensaisPorConta:
        colunas = {{QStringLiteral("Conta"), 9},
                   {QStringLiteral("Reduzido"), 5, true},
                   {QStringLiteral("Descrição"), 30},
                   {QStringLiteral("Débitos"), 10, true, amostraPadrao()},
                   {QStringLiteral("Créditos"), 10, true, amostraPadrao()}};
        break;
    case ModeloDiario::Padrao:
        colunas = {{QStringLiteral("Data"), 7},
                   {QStringLiteral("Número"), 5, true},
                   {QStringLiteral("Débito"), 15},
                   {QStringLiteral("Crédito"), 15},
                   {QStringLiteral("Histórico"), 24},
                   {QStringLiteral("Valor"), 9, true, amostraPadrao()}};
        break;
    }
    // The Documento needs its columns at construction, so it is built only after the layout is
    // chosen.
    Documento d(dispositivo, p.cabecalho, colunas);
    switch (modelo) {
    case ModeloDiario::PartidasComTotaisDoDia:
        diarioPorPartidas(d, p, plano);
        break;
    case ModeloDiario::TotaisMensaisPorConta:
        diarioPorTotaisMensais(d, p, plano);
        break;
    case ModeloDiario::Padrao:
        diarioPadrao(d, p, plano);
        break;
    }
    d.termina();
    return d.paginas();
}

GrupoBalanco grupoNoBalanco(const LinhaBalancete& linha, const QHash<QString, int>& naturezas,
                            const ServicosContas& contas) {
    // The account's own nature is used first; 0 means the chart gives none.
    int natureza = linha.natureza;
    const int niveis = contas.quantidadeNiveis ? contas.quantidadeNiveis(linha.conta) : 0;
    // Walks up from the level just above the account to level 1 and stops at the first group with
    // a nature. With no level service, or no code-at-level service, nothing is looked up.
    for (int n = niveis - 1; natureza == 0 && n >= 1 && contas.codigoNoNivel; --n)
        natureza = naturezas.value(contas.codigoNoNivel(linha.conta, n, true));
    // Natures 4 and 6 both go to the result; any other unmatched value falls through to the code.
    switch (natureza) {
    case 1:
        return GrupoBalanco::Ativo;
    case 2:
        return GrupoBalanco::Passivo;
    case 3:
        return GrupoBalanco::PatrimonioLiquido;
    case 5:
        return GrupoBalanco::Compensacao;
    case 4:
    case 6:
        return GrupoBalanco::Resultado;
    default:
        break;
    }
    // Falls back to the code's first segment before the first ".", so "2.1.03" gives liabilities.
    // A first segment of 3, or one that is not a number, lands in the result.
    switch (linha.conta.section(QLatin1Char('.'), 0, 0).toInt()) {
    case 1:
        return GrupoBalanco::Ativo;
    case 2:
        return GrupoBalanco::Passivo;
    default:
        return GrupoBalanco::Resultado;
    }
}

int imprimeBalanco(Destino dispositivo, const Parametros& p, const ServicosContas& contas) {
    const Balancete b = calculaBalancete(p.escopo, contas);
    // Maps codes to the natures the chart gave them, so a group's nature can reach the accounts
    // under it.
    QHash<QString, int> naturezas;
    for (const LinhaBalancete& l : b.linhas)
        if (l.natureza != 0)
            naturezas.insert(l.conta, l.natureza);
    Maior maior;
    for (const LinhaBalancete& l : b.linhas)
        maior(l.atual());
    // The totals sum every account of their side.
    Money ativo, passivo;
    // The debit and credit sides' sums serve only to size the balance column: one total may be
    // larger than any single balance.
    for (const LinhaBalancete& l : b.linhas)
        if (!l.sintetica)
            (l.atual() > Money() ? ativo : passivo) += absoluto(l.atual());
    maior(ativo);
    maior(passivo);
    Documento d(dispositivo, p.cabecalho,
                {{QStringLiteral("Conta"), 10, false, codigoMaisLongo(b)},
                 {QStringLiteral("Descrição"), 30},
                 {QStringLiteral("Saldo"), 12, true, maior.saldo()}});
    // The signed sums per group count analytic accounts only, since a synthetic line already holds
    // its children.
    std::map<GrupoBalanco, Money> somas;
    // Keeps pointers into b.linhas, which stays unchanged for the rest of the function.
    QList<std::pair<GrupoBalanco, const LinhaBalancete*>> linhas;
    for (const LinhaBalancete& l : b.linhas) {
        const GrupoBalanco g = grupoNoBalanco(l, naturezas, contas);
        linhas.append({g, &l});
        if (!l.sintetica)
            somas[g] += l.atual();
    }
    // The title is written only before the first line with a non-zero balance; the return value
    // tells whether any line was written.
    const auto secao = [&](GrupoBalanco grupo, const QString& titulo) {
        bool algum = false;
        for (const auto& [g, l] : linhas) {
            if (g != grupo || l->atual().isZero())
                continue;
            if (!algum)
                d.texto(titulo);
            algum = true;
            const QString recuo(std::max(0, l->nivel - 1) * 2, QLatin1Char(' '));
            d.linha({l->conta, recuo + (l->noPlano ? l->nome : QStringLiteral("NÃO CADASTRADA NO PLANO")),
                     saldoDC(l->atual())},
                    l->sintetica ? Estilo::Negrito : Estilo::Normal);
        }
        return algum;
    };
    // Even with no asset lines, the heading still appears above its total.
    if (!secao(GrupoBalanco::Ativo, QStringLiteral("ATIVO")))
        d.texto(QStringLiteral("ATIVO"));
    d.linha({QString(), QStringLiteral("TOTAL DO ATIVO"), saldoDC(somas[GrupoBalanco::Ativo])}, Estilo::Negrito);
    d.espaco();
    // Charts that name no equity keep it among the liabilities (first level 2).
    const bool comPatrimonio = std::any_of(linhas.begin(), linhas.end(), [](const auto& x) {
        return x.first == GrupoBalanco::PatrimonioLiquido;
    });
    if (!secao(GrupoBalanco::Passivo,
               comPatrimonio ? QStringLiteral("PASSIVO") : QStringLiteral("PASSIVO E PATRIMÔNIO LÍQUIDO")))
        d.texto(QStringLiteral("PASSIVO"));
    if (comPatrimonio) {
        d.linha({QString(), QStringLiteral("TOTAL DO PASSIVO EXIGÍVEL"), saldoDC(somas[GrupoBalanco::Passivo])},
                Estilo::Negrito);
        d.espaco();
        if (!secao(GrupoBalanco::PatrimonioLiquido, QStringLiteral("PATRIMÔNIO LÍQUIDO")))
            d.texto(QStringLiteral("PATRIMÔNIO LÍQUIDO"));
    }
    // Result accounts not yet closed go into equity. For example, liabilities of minus 800, equity
    // of minus 150 and a result of minus 50 give total liabilities of "1.000,00 C".
    const Money resultado = somas[GrupoBalanco::Resultado];
    if (!resultado.isZero())
        d.linha({QString(), QStringLiteral("RESULTADO DO PERÍODO NÃO ENCERRADO"), saldoDC(resultado)});
    if (comPatrimonio)
        d.linha({QString(), QStringLiteral("TOTAL DO PATRIMÔNIO LÍQUIDO"),
                 saldoDC(somas[GrupoBalanco::PatrimonioLiquido] + resultado)},
                Estilo::Negrito);
    d.linha({QString(), QStringLiteral("TOTAL DO PASSIVO"),
             saldoDC(somas[GrupoBalanco::Passivo] + somas[GrupoBalanco::PatrimonioLiquido] + resultado)},
            Estilo::Negrito);
    // The sum alone is not enough, since balances that cancel out leave it zero while lines still
    // show; so non-zero lines are checked too.
    if (!somas[GrupoBalanco::Compensacao].isZero() || std::any_of(linhas.begin(), linhas.end(), [](const auto& x) {
            return x.first == GrupoBalanco::Compensacao && !x.second->atual().isZero();
        })) {
        d.espaco();
        secao(GrupoBalanco::Compensacao, QStringLiteral("CONTAS DE COMPENSAÇÃO"));
    }
    d.termina();
    return d.paginas();
}

QString valorDemonstrativo(Money valor) {
    // Zero is not below zero, so it prints as its plain figure.
    return valor < Money() ? QStringLiteral("(%1)").arg((-valor).format()) : valor.format();
}

int imprimeDemonstrativo(Destino dispositivo, const Parametros& p, const ServicosContas& contas,
                         const ModeloDemonstrativo& modelo) {
    const QList<LinhaDemonstrativo> linhas = calculaDemonstrativo(p.escopo, contas, modelo);
    // Where the model marks its titles, they alone stand out; elsewhere the top lines do.
    const bool marcaTitulos = modeloMarcaTitulos(modelo);
    // The sample is wrapped in parentheses, so the largest negative value fits as well.
    Maior maior;
    for (const LinhaDemonstrativo& l : linhas)
        maior(l.valor);
    Documento d(dispositivo, p.cabecalho,
                {{QStringLiteral("Código"), 9},
                 {QStringLiteral("Descrição"), 34},
                 {QStringLiteral("Valor"), 12, true, QStringLiteral("(%1)").arg(maior.figura())}});
    // A spacer goes before each title, except when the title is the first line.
    bool primeira = true;
    for (const LinhaDemonstrativo& l : linhas) {
        const QString recuo(std::max(0, l.nivel - 1) * 2, QLatin1Char(' '));
        if (l.titulo && !primeira)
            d.espaco();
        primeira = false;
        // Without title marks in the model, lines of level 1 or less stand out.
        const bool destaque = marcaTitulos ? l.titulo : l.nivel <= 1;
        // Lines whose origin is neither 1 nor 2 have no value, and their cell stays blank.
        d.linha({l.codigo, recuo + l.descricao, l.temValor ? valorDemonstrativo(l.valor) : QString()},
                destaque ? Estilo::Negrito : Estilo::Normal);
    }
    if (linhas.isEmpty())
        d.texto(QStringLiteral("O modelo deste demonstrativo não tem linhas."), false);
    d.termina();
    return d.paginas();
}

int imprimeEncerramentos(Destino dispositivo, const Parametros& p) {
    const QHash<QString, ContaDoPlano> plano = lePlano(p.escopo);
    db::Table enc, lct;
    enc.setDatabaseName(p.escopo.pastaEmpresa);
    enc.setTableName(QStringLiteral("TbEnc"));
    enc.open();
    // Closings are read in the order of their number.
    enc.setIndexFieldNames(QStringLiteral("num_enc"));
    lct.setDatabaseName(p.escopo.pastaEmpresa);
    lct.setTableName(QStringLiteral("TbLct"));
    lct.open();
    // With ENC_LCT first in the index, the range set for each closing selects only its entries,
    // ordered by entry number.
    lct.setIndexFieldNames(QStringLiteral("ENC_LCT;NUM_LCT"));
    Documento d(dispositivo, p.cabecalho,
                {{QStringLiteral("Data"), 7},
                 {QStringLiteral("Número"), 5, true},
                 {QStringLiteral("Débito"), 17},
                 {QStringLiteral("Crédito"), 17},
                 {QStringLiteral("Valor"), 9, true, amostraPadrao()}});
    // Shows each account of a closing with its chart name.
    const auto conta = [&](const QString& c) { return contaComNome(plano, c); };
    bool algum = false;
    for (enc.first(); !enc.eof(); enc.next()) {
        if (algum)
            d.espaco();
        algum = true;
        const qint64 numero = enc.field(QStringLiteral("num_enc")).asInteger();
        // Reads a text field of the current closing, with blanks around it trimmed.
        const auto campo = [&](const char* nome) { return enc.field(QString::fromLatin1(nome)).asString().trimmed(); };
        d.texto(QStringLiteral("Encerramento nº %1 - período de %2 a %3 - lançamentos em %4")
                    .arg(numero)
                    .arg(datas::toText(enc.field(QStringLiteral("ini_enc")).asDate()),
                         datas::toText(enc.field(QStringLiteral("fim_enc")).asDate()),
                         datas::toText(enc.field(QStringLiteral("dle_enc")).asDate())));
        QStringList detalhes;
        // Only the closing accounts that are filled in are listed, on one line separated by four
        // blanks.
        if (!campo("gru_enc").isEmpty())
            detalhes << QStringLiteral("Grupo: %1").arg(conta(campo("gru_enc")));
        if (!campo("cla_enc").isEmpty())
            detalhes << QStringLiteral("Lucros: %1").arg(conta(campo("cla_enc")));
        if (!campo("cpa_enc").isEmpty())
            detalhes << QStringLiteral("Prejuízos: %1").arg(conta(campo("cpa_enc")));
        if (!campo("cue_enc").isEmpty())
            detalhes << QStringLiteral("Conta única: %1").arg(conta(campo("cue_enc")));
        if (!detalhes.isEmpty())
            d.texto(detalhes.join(QStringLiteral("    ")), false);
        // The totals are kept per closing and restart for each one.
        Money debitos, creditos;
        qint64 quantos = 0;
        // Limits the entries to those whose closing mark equals this closing's number.
        lct.setRange({numero}, {numero});
        for (lct.first(); !lct.eof(); lct.next()) {
            const QString cd = lct.field(QStringLiteral("CFD_LCT")).asString().trimmed();
            const QString cc = lct.field(QStringLiteral("CFC_LCT")).asString().trimmed();
            const Money v = lct.field(QStringLiteral("VAL_LCT")).asMoney();
            // A side adds to its total only when it names an account, as the diary's summaries do.
            if (!cd.isEmpty())
                debitos += v;
            if (!cc.isEmpty())
                creditos += v;
            ++quantos;
            d.linha({datas::toText(lct.field(QStringLiteral("DAT_LCT")).asDate()),
                     QString::number(lct.field(QStringLiteral("NUM_LCT")).asInteger()), conta(cd), conta(cc),
                     v.format()});
        }
        // The count includes entries with neither account.
        d.texto(QStringLiteral("Lançamentos: %1    Total a débito: %2    Total a crédito: %3")
                    .arg(quantos)
                    .arg(debitos.format(), creditos.format()),
                false);
    }
    // Without any TbEnc row, the book prints only this message.
    if (!algum)
        d.texto(QStringLiteral("Nenhum encerramento de exercício."), false);
    d.termina();
    return d.paginas();
}

} // namespace livros
