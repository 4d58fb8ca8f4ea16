#include "interchange/ImportaCfop.h"

#include "core/CodigosConta.h"
#include "core/Semaforo.h"
#include "entries/Numeracao.h"
#include "entries/Totais.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"

int UltimoDiaDoMes(int mes, int ano) {
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12)
        return 0;
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return mes == 2 && bissexto ? 29 : kDias[mes - 1];
}

std::optional<PeriodoCfop> PeriodoDoMes(int mes, int ano) {
    if (mes < 1 || mes > 12 || ano < 1 || ano > 9999)
        return std::nullopt;
    return PeriodoCfop{QDate(ano, mes, 1), QDate(ano, mes, UltimoDiaDoMes(mes, ano))};
}

FonteCfop FonteDosTotais(QChar tipoEmpresa, QChar livrosPequenaEmpresa) {
    const QChar t = tipoEmpresa.toUpper();
    if (t == u'G' || t == u'P')
        return FonteCfop::Detalhada;
    if (t == u'M' || t == u'R')
        return livrosPequenaEmpresa.toUpper() == u'S' ? FonteCfop::Detalhada : FonteCfop::Simplificada;
    return FonteCfop::Nenhuma;
}

QList<TotalCfop> TotaisPorCfop(const QString& pasta, FonteCfop fonte, const PeriodoCfop& periodo, bool entrada) {
    if (fonte == FonteCfop::Nenhuma)
        throw db::Error(QStringLiteral("A empresa não escritura livros fiscais."));
    db::Query q;
    q.setDatabaseName(pasta);
    if (fonte == FonteCfop::Simplificada) {
        q.addLine(QStringLiteral("SELECT NAT_SUM AS CODIGO, SUM(VAL_SUM) AS VALCONT FROM TBSUM"));
        q.addLine(QStringLiteral("WHERE (TIP_SUM = :TIPO) AND (DAT_SUM BETWEEN :DATA1 AND :DATA2)"));
        q.setParam(QStringLiteral("TIPO"), entrada ? 1 : 2);
    } else if (entrada) {
        q.addLine(QStringLiteral("SELECT NAT_LEC AS CODIGO, SUM(VAL_LEC) AS VALCONT FROM TBLEC"));
        q.addLine(QStringLiteral("WHERE (DEN_LEC BETWEEN :DATA1 AND :DATA2)"));
    } else {
        q.addLine(QStringLiteral("SELECT NAT_LSC AS CODIGO, SUM(VAL_LSC) AS VALCONT FROM TBLSC"));
        q.addLine(QStringLiteral("WHERE (DEM_LSC BETWEEN :DATA1 AND :DATA2)"));
        q.addLine(QStringLiteral("AND ((CAN_LSC <> :CANCELADO) OR (CAN_LSC IS NULL))"));
        q.setParam(QStringLiteral("CANCELADO"), QStringLiteral("S"));
    }
    q.addLine(QStringLiteral("GROUP BY CODIGO ORDER BY CODIGO"));
    q.setParam(QStringLiteral("DATA1"), periodo.inicio);
    q.setParam(QStringLiteral("DATA2"), periodo.fim);
    QList<TotalCfop> r;
    q.open();
    for (q.first(); !q.eof(); q.next())
        r << TotalCfop{q.field(0).asString().trimmed(), q.field(1).asMoney(), entrada};
    return r;
}

QString FalhaTotaisCfop(bool entrada) {
    return QStringLiteral("Não foi possível abrir consulta dos lançamentos de %1. Processo cancelado!")
        .arg(entrada ? QStringLiteral("entradas") : QStringLiteral("saídas"));
}

QList<TotalCfop> TotaisPorCfop(const QString& pasta, FonteCfop fonte, const PeriodoCfop& periodo) {
    return TotaisPorCfop(pasta, fonte, periodo, true) + TotaisPorCfop(pasta, fonte, periodo, false);
}

MotivoCfop ClassificaLinhaCfop(const LinhaCfop& linha, const std::function<bool(const QString&)>& sintetica,
                               Money* valor) {
    if (linha.cfop.trimmed().isEmpty())
        return MotivoCfop::SemCfop;
    Money v;
    if (!Money::parseTyped(linha.valor.trimmed(), v))
        return MotivoCfop::NaoNumerico;
    if (v.isZero())
        return MotivoCfop::Zero;
    if (v < Money())
        return MotivoCfop::Negativo;
    for (const QString& conta : {linha.debito.trimmed(), linha.credito.trimmed()})
        if (!conta.isEmpty() && sintetica && sintetica(conta))
            return MotivoCfop::ContaSintetica;
    if (valor)
        *valor = v;
    return MotivoCfop::Gravar;
}

QString DescricaoMotivoCfop(MotivoCfop motivo) {
    switch (motivo) {
    case MotivoCfop::Gravar:
        return {};
    case MotivoCfop::SemCfop:
        return QStringLiteral("CFOP não informado");
    case MotivoCfop::NaoNumerico:
        return QStringLiteral("Valor não numérico");
    case MotivoCfop::Zero:
        return QStringLiteral("Valor zero");
    case MotivoCfop::Negativo:
        return QStringLiteral("Valor negativo");
    case MotivoCfop::ContaSintetica:
        return QStringLiteral("Conta sintética");
    }
    return {};
}

const ContaDoPlano* CadastrosCfop::conta(const QString& estrutural) const {
    for (const ContaDoPlano& c : plano)
        if (c.estrutural == estrutural)
            return &c;
    return nullptr;
}

CadastrosCfop CarregaCadastrosCfop(const QString& pastaCentral, const QString& configuracao) {
    CadastrosCfop c;
    c.configuracao = configuracao;
    c.plano = PlanoDaGrade(pastaCentral, configuracao);
    if (db::Database::instance().exists(pastaCentral, QStringLiteral("TbHis"))) {
        db::Query q;
        q.setDatabaseName(pastaCentral);
        q.setSql(QStringLiteral("SELECT cod_his, nom_his FROM TbHis"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            c.historicos.insert(q.field(0).asInteger(), q.field(1).asString().trimmed());
    }
    return c;
}

namespace {

// Only balance-sheet accounts (first level 1 or 2) take the totals.
bool ContaPatrimonial(const QString& estrutural) {
    return ConflitoDaConta(estrutural, {}, 1, 1, 2).isEmpty();
}

const QString kContaDeResultado = QStringLiteral("Não é permitido informar contas de resultado!");

} // namespace

ContaDaCelula ValidaContaCfop(const QString& digitado, const CadastrosCfop& cadastros,
                              const std::function<std::optional<QString>()>& escolhe) {
    const QString texto = digitado.trimmed();
    if (texto.isEmpty())
        return {digitado, {}};
    std::optional<ContaDoPlano> conta = ResolveTextoConta(texto, cadastros.plano, cadastros.configuracao);
    if (!conta) {
        const std::optional<QString> escolhida = escolhe ? escolhe() : std::nullopt;
        const ContaDoPlano* c = escolhida ? cadastros.conta(escolhida->trimmed()) : nullptr;
        if (!c)
            return {};
        conta = *c;
    }
    if (!ContaPatrimonial(conta->estrutural))
        return {{}, kContaDeResultado};
    return {conta->estrutural, {}};
}

std::optional<FalhaGradeCfop> ValidaGradeCfop(const QList<LinhaCfop>& linhas, const CadastrosCfop& cadastros) {
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaCfop& l = linhas[i];
        const QString n = QString::number(i + 1);
        const QString debito = l.debito.trimmed(), credito = l.credito.trimmed();
        for (const auto& [conta, coluna, nome] : {std::tuple{debito, ColDebito, QStringLiteral("Débito")},
                                                  std::tuple{credito, ColCredito, QStringLiteral("Crédito")}}) {
            if (conta.isEmpty())
                continue;
            if (!cadastros.conta(conta))
                return FalhaGradeCfop{i, coluna, QStringLiteral("Conta %1 na linha: %2 inválida!").arg(nome, n)};
            if (!ContaPatrimonial(conta))
                return FalhaGradeCfop{i, coluna, kContaDeResultado + QStringLiteral(" Linha: ") + n, true};
        }
        bool numero = false;
        const qint64 historico = l.historico.trimmed().toLongLong(&numero);
        if (numero && historico > 0 && !cadastros.historicos.contains(historico))
            return FalhaGradeCfop{i, ColHistorico, QStringLiteral("Histórico Padrão na linha: %1 inválido!").arg(n)};
        if (l.cfop.trimmed().isEmpty())
            continue;
        if (debito.isEmpty() && credito.isEmpty())
            return FalhaGradeCfop{
                i, ColDebito, QStringLiteral("É obrigatório informar uma das contas contábeis na linha: %1 inválido!").arg(n)};
        if (debito == credito)
            return FalhaGradeCfop{
                i, ColCredito, QStringLiteral("Conta débito e conta crédito não podem ser iguais. Linha: %1 inválido!").arg(n)};
    }
    return std::nullopt;
}

QString DescricaoLinhaCfop(const LinhaCfop& linha, const CadastrosCfop& cadastros) {
    const auto nomeConta = [&](const QString& codigo) {
        const ContaDoPlano* c = codigo.trimmed().isEmpty() ? nullptr : cadastros.conta(codigo.trimmed());
        return c ? c->nome.trimmed() : QString();
    };
    bool numero = false;
    const qint64 historico = linha.historico.trimmed().toLongLong(&numero);
    return QStringLiteral("Conta Débito: ") + nomeConta(linha.debito) + QStringLiteral("\r\nConta Crébito: ") +
           nomeConta(linha.credito) + QStringLiteral("\r\nHistórico Padrão: ") +
           (numero ? cadastros.historicos.value(historico) : QString());
}

ResultadoImportacao ImportaTotaisCfop(const AmbienteImportacao& ambiente, const PeriodoCfop& periodo,
                                      const QDate& data, const QList<LinhaCfop>& linhas,
                                      const std::function<bool()>& continua,
                                      const std::function<void(int)>& barra,
                                      const std::function<void(const QString&)>& status) {
    using Situacao = ResultadoImportacao::Situacao;
    const auto mostra = [&](const QString& t) {
        if (status)
            status(t);
    };
    const auto avanca = [&](int feitos, int total) {
        if (barra)
            barra(total > 0 ? feitos * 100 / total : 0);
    };
    const auto seguindo = [&] { return !continua || continua(); };
    const QString nadaMudou = QStringLiteral("Nenhum lançamento foi alterado.");
    const auto fim = [](Situacao s, const QString& m) {
        ResultadoImportacao r;
        r.situacao = s;
        r.mensagem = m;
        return r;
    };
    const QStringList travas{QStringLiteral("TbLct"), QStringLiteral("TbTot")};
    if (!TravaTabelas(travas))
        return fim(Situacao::Cancelado, nadaMudou);
    struct Destrava {
        const QStringList& t;
        ~Destrava() { DestravaTabelas(t); }
    } destrava{travas};
    try {
        db::WriteUnit unidade(ambiente.pastaEmpresa);
        mostra(QStringLiteral("Processando importação de lançamentos..."));
        avanca(0, 0);
        ResultadoImportacao r;
        MovimentoTotais totais;
        db::Query rep;
        rep.setDatabaseName(ambiente.pastaEmpresa);
        rep.setSql(QStringLiteral("SELECT * FROM TbLct WHERE ORL_LCT = :ORIGEM AND DAT_LCT BETWEEN :DATA1 AND :DATA2 "
                                  "ORDER BY NUM_LCT"));
        rep.setParam(QStringLiteral("ORIGEM"), QStringLiteral("LFT"));
        rep.setParam(QStringLiteral("DATA1"), periodo.inicio);
        rep.setParam(QStringLiteral("DATA2"), periodo.fim);
        rep.open();
        if (!rep.eof()) {
            if (!msg::askYesNo(PerguntaReimportacao(rep.recordCount(), periodo.inicio, periodo.fim, false)))
                return fim(Situacao::Cancelado, QStringLiteral("Processo cancelado!"));
            db::Query apaga;
            apaga.setDatabaseName(ambiente.pastaEmpresa);
            apaga.setSql(QStringLiteral("DELETE FROM TbLct WHERE NUM_LCT = :NUM"));
            const int total = rep.recordCount();
            for (rep.first(); !rep.eof(); rep.next()) {
                if (!seguindo())
                    return fim(Situacao::Interrompido, QStringLiteral("Processo interrompido! ") + nadaMudou);
                const Lancamento antigo = LeLancamento(rep);
                apaga.setParam(QStringLiteral("NUM"), antigo.numero);
                if (apaga.exec() != 1)
                    throw db::Error(QStringLiteral("O lançamento %1 não pôde ser eliminado.").arg(antigo.numero));
                totais.sai(QStringLiteral("TbLct"), antigo);
                ++r.substituidos;
                avanca(r.substituidos, total);
            }
        }

        // The chart codes of an account; a synthetic account has reduced code 0.
        const QString tabelaPlano = TabelaDoPlano(QStringLiteral("F"), ambiente.configuracao);
        db::Query plano;
        plano.setDatabaseName(ambiente.pastaCentral);
        plano.setSql(QStringLiteral("SELECT CDR_PLA, DIG_PLA FROM ") + tabelaPlano +
                     QStringLiteral(" WHERE CDE_PLA = :CONTA"));
        const auto codigo = [&](const QString& conta) -> std::optional<std::pair<qint64, qint64>> {
            plano.setParam(QStringLiteral("CONTA"), conta);
            plano.open();
            std::optional<std::pair<qint64, qint64>> c;
            if (!plano.eof())
                c = std::pair{plano.field(0).asInteger(), plano.field(1).asInteger()};
            plano.close();
            return c;
        };
        const auto sintetica = [&](const QString& conta) {
            const auto c = codigo(conta);
            return c && c->first == 0;
        };

        mostra(QStringLiteral("Processando importação..."));
        avanca(0, 0);
        db::Table diario;
        diario.setDatabaseName(ambiente.pastaEmpresa);
        diario.setTableName(QStringLiteral("TbLct"));
        diario.open();
        qint64 numero = ProximoNumeroLancamento(unidade);
        const int plano2 = PlanoDaConfiguracao(ambiente.configuracao);
        for (int i = 0; i < linhas.size(); ++i) {
            avanca(i, linhas.size());
            if (!seguindo())
                return fim(Situacao::Interrompido, QStringLiteral("Processo interrompido! ") + nadaMudou);
            const LinhaCfop& linha = linhas[i];
            Money valor;
            const MotivoCfop motivo = ClassificaLinhaCfop(linha, sintetica, &valor);
            if (motivo != MotivoCfop::Gravar) {
                if (!linha.cfop.trimmed().isEmpty() || !linha.valor.trimmed().isEmpty()) {
                    Money lido;
                    Money::parseTyped(linha.valor.trimmed(), lido);
                    TImportacao t = RegistroNaoGravado(i + 1, data, lido);
                    t.CFD_LCT = linha.debito.trimmed();
                    t.CFC_LCT = linha.credito.trimmed();
                    r.registros << t;
                    ++r.naoImportados;
                }
                continue;
            }
            Lancamento l;
            l.numero = numero++;
            l.data = data;
            l.valor = valor;
            l.origem = QStringLiteral("LFT");
            l.contaFiscalDebito = linha.debito.trimmed();
            l.contaFiscalCredito = linha.credito.trimmed();
            l.historicoDebito = linha.historico.trimmed().toLongLong();
            l.historicoVariavelDebito = linha.historicoVariavel;
            l.plano = plano2;
            if (const auto d = l.contaFiscalDebito.isEmpty() ? std::nullopt : codigo(l.contaFiscalDebito))
                std::tie(l.reduzidoDebito, l.digitoDebito) = *d;
            if (const auto c = l.contaFiscalCredito.isEmpty() ? std::nullopt : codigo(l.contaFiscalCredito))
                std::tie(l.reduzidoCredito, l.digitoCredito) = *c;
            diario.append();
            EscreveLancamento(diario, l);
            diario.post();
            totais.entra(QStringLiteral("TbLct"), l);
            r.registros << RegistroGravado(l);
            ++r.importados;
        }
        avanca(linhas.size(), linhas.size());
        totais.aplica(ambiente.pastaEmpresa);
        unidade.commit();
        return r;
    } catch (const db::Error& e) {
        return fim(Situacao::Falhou, e.message() + QStringLiteral("\r\n") + nadaMudou);
    }
}
