#include "libs/quorvalindeto/Impressos.h"

#include "platform/db/Table.h"
#include "platform/text/Dates.h"

#include <QPagedPaintDevice>

namespace livros {

QString saldoDC(Money saldo) {
    if (saldo.isZero())
        return QStringLiteral("0,00");
    return saldo > Money() ? saldo.format() + QStringLiteral(" D") : (-saldo).format() + QStringLiteral(" C");
}

namespace {

QString valor(Money m) {
    return m.isZero() ? QString() : m.format();
}

QString contaComNome(const QHash<QString, ContaDoPlano>& plano, const QString& conta) {
    if (conta.isEmpty())
        return {};
    const auto it = plano.find(conta);
    return it == plano.end() ? conta : conta + QLatin1Char(' ') + it->nome;
}

} // namespace

void imprimeBalancete(QPagedPaintDevice* dispositivo, const Parametros& p, const ServicosContas& contas) {
    const Balancete b = calculaBalancete(p.escopo, contas);
    Documento d(dispositivo, p.cabecalho,
                {{QStringLiteral("Conta"), 9},
                 {QStringLiteral("Reduzido"), 5, true},
                 {QStringLiteral("Descrição"), 24},
                 {QStringLiteral("Saldo anterior"), 11, true},
                 {QStringLiteral("Débitos"), 10, true},
                 {QStringLiteral("Créditos"), 10, true},
                 {QStringLiteral("Saldo atual"), 11, true}});
    for (const LinhaBalancete& l : b.linhas) {
        const QString recuo(std::max(0, l.nivel - 1) * 2, QLatin1Char(' '));
        const QString nome = l.noPlano ? l.nome : QStringLiteral("NÃO CADASTRADA NO PLANO");
        d.linha({l.conta, l.reduzido ? QString::number(l.reduzido) : QString(), recuo + nome, saldoDC(l.anterior),
                 l.debitos.format(), l.creditos.format(), saldoDC(l.atual())},
                l.sintetica ? Estilo::Negrito : Estilo::Normal);
    }
    d.espaco();
    d.linha({QString(), QString(), QStringLiteral("TOTAIS"), saldoDC(b.totalAnterior), b.totalDebitos.format(),
             b.totalCreditos.format(), saldoDC(b.totalAtual())},
            Estilo::Negrito);
    d.texto(QStringLiteral("Total de débitos: %1    Total de créditos: %2    Diferença: %3")
                .arg(b.totalDebitos.format(), b.totalCreditos.format(),
                     (b.totalDebitos - b.totalCreditos).format()),
            false);
    d.termina();
}

void imprimeRazao(QPagedPaintDevice* dispositivo, const Parametros& p, const ServicosContas& contas) {
    // The accounts come from the trial balance of the same period: every
    // account with an opening balance or a movement, in code order.
    const Balancete b = calculaBalancete(p.escopo, contas);
    const QHash<QString, ContaDoPlano> plano = lePlano(p.escopo);
    Documento d(dispositivo, p.cabecalho,
                {{QStringLiteral("Data"), 7},
                 {QStringLiteral("Número"), 5, true},
                 {QStringLiteral("Histórico"), 26},
                 {QStringLiteral("Contrapartida"), 9},
                 {QStringLiteral("Débito"), 9, true},
                 {QStringLiteral("Crédito"), 9, true},
                 {QStringLiteral("Saldo"), 10, true}});
    bool algum = false;
    for (const LinhaBalancete& l : b.linhas) {
        if (l.sintetica)
            continue;
        if (!p.contaInicial.isEmpty() && l.conta < p.contaInicial)
            continue;
        if (!p.contaFinal.isEmpty() && l.conta > p.contaFinal)
            continue;
        if (algum)
            d.espaco();
        algum = true;
        const QString nome = l.noPlano ? l.nome : QStringLiteral("NÃO CADASTRADA NO PLANO");
        d.texto(QStringLiteral("Conta: %1  %2%3")
                    .arg(l.conta, nome,
                         l.reduzido ? QStringLiteral("  (reduzido %1)").arg(l.reduzido) : QString()));
        d.linha({QString(), QString(), QStringLiteral("SALDO ANTERIOR"), QString(), QString(), QString(),
                 saldoDC(l.anterior)});
        const Razao r = percorreRazao(p.escopo, l.conta, [&](const LinhaRazao& x) {
            d.linha({datas::toText(x.data), QString::number(x.numero), x.historico,
                     x.contrapartida.isEmpty() ? QStringLiteral("DIVERSOS") : x.contrapartida, valor(x.debito),
                     valor(x.credito), saldoDC(x.saldo)});
        });
        d.linha({QString(), QString(), QStringLiteral("TOTAIS DA CONTA"), QString(), r.debitos.format(),
                 r.creditos.format(), saldoDC(r.atual())},
                Estilo::Negrito);
    }
    if (!algum)
        d.texto(QStringLiteral("Nenhuma conta com saldo ou movimento no período."), false);
    d.termina();
}

void imprimeDiario(QPagedPaintDevice* dispositivo, const Parametros& p) {
    const QHash<QString, ContaDoPlano> plano = lePlano(p.escopo);
    Documento d(dispositivo, p.cabecalho,
                {{QStringLiteral("Data"), 7},
                 {QStringLiteral("Número"), 5, true},
                 {QStringLiteral("Débito"), 15},
                 {QStringLiteral("Crédito"), 15},
                 {QStringLiteral("Histórico"), 24},
                 {QStringLiteral("Valor"), 9, true}});
    const ResumoDiario r = percorreDiario(p.escopo, [&](const LancamentoDiario& l, bool contrapartida) {
        d.linha({datas::toText(l.data), QString::number(l.numero), contaComNome(plano, l.contaDebito),
                 contaComNome(plano, l.contaCredito), l.historico, l.valor.format()},
                contrapartida ? Estilo::Recuado : Estilo::Normal);
    });
    d.espaco();
    d.texto(QStringLiteral("Lançamentos: %1    Total a débito: %2    Total a crédito: %3")
                .arg(r.lancamentos)
                .arg(r.debitos.format(), r.creditos.format()));
    d.termina();
}

void imprimeBalanco(QPagedPaintDevice* dispositivo, const Parametros& p, const ServicosContas& contas) {
    const Balancete b = calculaBalancete(p.escopo, contas);
    Documento d(dispositivo, p.cabecalho,
                {{QStringLiteral("Conta"), 10}, {QStringLiteral("Descrição"), 30}, {QStringLiteral("Saldo"), 12, true}});
    const auto primeiroNivel = [](const QString& conta) { return conta.section(QLatin1Char('.'), 0, 0).toInt(); };
    Money ativo, passivo, resultado;
    for (const LinhaBalancete& l : b.linhas) {
        if (l.sintetica)
            continue;
        const int grupo = primeiroNivel(l.conta);
        if (grupo == 1)
            ativo += l.atual();
        else if (grupo == 2)
            passivo += l.atual();
        else
            resultado += l.atual();
    }
    const auto secao = [&](int grupo, const QString& titulo) {
        d.texto(titulo);
        for (const LinhaBalancete& l : b.linhas) {
            if (primeiroNivel(l.conta) != grupo || l.atual().isZero())
                continue;
            const QString recuo(std::max(0, l.nivel - 1) * 2, QLatin1Char(' '));
            d.linha({l.conta, recuo + (l.noPlano ? l.nome : QStringLiteral("NÃO CADASTRADA NO PLANO")),
                     saldoDC(l.atual())},
                    l.sintetica ? Estilo::Negrito : Estilo::Normal);
        }
    };
    secao(1, QStringLiteral("ATIVO"));
    d.linha({QString(), QStringLiteral("TOTAL DO ATIVO"), saldoDC(ativo)}, Estilo::Negrito);
    d.espaco();
    secao(2, QStringLiteral("PASSIVO E PATRIMÔNIO LÍQUIDO"));
    if (!resultado.isZero())
        d.linha({QString(), QStringLiteral("RESULTADO DO PERÍODO NÃO ENCERRADO"), saldoDC(resultado)});
    d.linha({QString(), QStringLiteral("TOTAL DO PASSIVO"), saldoDC(passivo + resultado)}, Estilo::Negrito);
    d.termina();
}

QString valorDemonstrativo(Money valor) {
    return valor < Money() ? QStringLiteral("(%1)").arg((-valor).format()) : valor.format();
}

void imprimeDemonstrativo(QPagedPaintDevice* dispositivo, const Parametros& p, const ServicosContas& contas,
                          const ModeloDemonstrativo& modelo) {
    const QList<LinhaDemonstrativo> linhas = calculaDemonstrativo(p.escopo, contas, modelo);
    Documento d(dispositivo, p.cabecalho,
                {{QStringLiteral("Código"), 9}, {QStringLiteral("Descrição"), 34}, {QStringLiteral("Valor"), 12, true}});
    for (const LinhaDemonstrativo& l : linhas) {
        const QString recuo(std::max(0, l.nivel - 1) * 2, QLatin1Char(' '));
        d.linha({l.codigo, recuo + l.descricao, l.temValor ? valorDemonstrativo(l.valor) : QString()},
                l.nivel <= 1 ? Estilo::Negrito : Estilo::Normal);
    }
    if (linhas.isEmpty())
        d.texto(QStringLiteral("O modelo deste demonstrativo não tem linhas."), false);
    d.termina();
}

void imprimeEncerramentos(QPagedPaintDevice* dispositivo, const Parametros& p) {
    const QHash<QString, ContaDoPlano> plano = lePlano(p.escopo);
    db::Table enc, lct;
    enc.setDatabaseName(p.escopo.pastaEmpresa);
    enc.setTableName(QStringLiteral("TbEnc"));
    enc.open();
    enc.setIndexFieldNames(QStringLiteral("num_enc"));
    lct.setDatabaseName(p.escopo.pastaEmpresa);
    lct.setTableName(QStringLiteral("TbLct"));
    lct.open();
    lct.setIndexFieldNames(QStringLiteral("ENC_LCT;NUM_LCT"));
    Documento d(dispositivo, p.cabecalho,
                {{QStringLiteral("Data"), 7},
                 {QStringLiteral("Número"), 5, true},
                 {QStringLiteral("Débito"), 17},
                 {QStringLiteral("Crédito"), 17},
                 {QStringLiteral("Valor"), 9, true}});
    const auto conta = [&](const QString& c) { return contaComNome(plano, c); };
    bool algum = false;
    for (enc.first(); !enc.eof(); enc.next()) {
        if (algum)
            d.espaco();
        algum = true;
        const qint64 numero = enc.field(QStringLiteral("num_enc")).asInteger();
        const auto campo = [&](const char* nome) { return enc.field(QString::fromLatin1(nome)).asString().trimmed(); };
        d.texto(QStringLiteral("Encerramento nº %1 - período de %2 a %3 - lançamentos em %4")
                    .arg(numero)
                    .arg(datas::toText(enc.field(QStringLiteral("ini_enc")).asDate()),
                         datas::toText(enc.field(QStringLiteral("fim_enc")).asDate()),
                         datas::toText(enc.field(QStringLiteral("dle_enc")).asDate())));
        QStringList detalhes;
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
        Money debitos, creditos;
        qint64 quantos = 0;
        lct.setRange({numero}, {numero});
        for (lct.first(); !lct.eof(); lct.next()) {
            const QString cd = lct.field(QStringLiteral("CFD_LCT")).asString().trimmed();
            const QString cc = lct.field(QStringLiteral("CFC_LCT")).asString().trimmed();
            const Money v = lct.field(QStringLiteral("VAL_LCT")).asMoney();
            if (!cd.isEmpty())
                debitos += v;
            if (!cc.isEmpty())
                creditos += v;
            ++quantos;
            d.linha({datas::toText(lct.field(QStringLiteral("DAT_LCT")).asDate()),
                     QString::number(lct.field(QStringLiteral("NUM_LCT")).asInteger()), conta(cd), conta(cc),
                     v.format()});
        }
        d.texto(QStringLiteral("Lançamentos: %1    Total a débito: %2    Total a crédito: %3")
                    .arg(quantos)
                    .arg(debitos.format(), creditos.format()),
                false);
    }
    if (!algum)
        d.texto(QStringLiteral("Nenhum encerramento de exercício."), false);
    d.termina();
}

} // namespace livros
