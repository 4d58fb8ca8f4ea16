/*
 * Builds a month's totals per CFOP from the fiscal books, checks the grid of lines that map each
 * CFOP to accounts, and writes those lines as "LFT" journal entries. FonteDosTotais picks the
 * source table, and TotaisPorCfop sums it over the period from PeriodoDoMes. CarregaCadastrosCfop
 * loads the chart and TbHis once, and the cell and grid checks read that snapshot.
 * ImportaTotaisCfop hands the lines to the import service. Entries carry the month's mark, so a
 * re-run replaces the earlier run of that month.
 */
#include "interchange/ImportaCfop.h"

#include "core/CodigosConta.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

// Gives 0 for a month outside 1..12. Leap years follow the Gregorian rule: year 1900 gives 28 for
// February, year 2000 and year 1996 give 29.
int UltimoDiaDoMes(int mes, int ano) {
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12)
        return 0;
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return mes == 2 && bissexto ? 29 : kDias[mes - 1];
}

// Gives nothing when the month or year is out of range. For month 2 of year 2000 the period runs
// from day 1 to day 29.
std::optional<PeriodoCfop> PeriodoDoMes(int mes, int ano) {
    if (mes < 1 || mes > 12 || ano < 1 || ano > 9999)
        return std::nullopt;
    return PeriodoCfop{QDate(ano, mes, 1), QDate(ano, mes, UltimoDiaDoMes(mes, ano))};
}

// Case-insensitive. Kinds G and P always use the detailed books. M and R use them only when the
// small-company-books flag is 'S', and otherwise use the summary table. Any other kind keeps no
// books.
FonteCfop FonteDosTotais(QChar tipoEmpresa, QChar livrosPequenaEmpresa) {
    const QChar t = tipoEmpresa.toUpper();
    if (t == u'G' || t == u'P')
        return FonteCfop::Detalhada;
    if (t == u'M' || t == u'R')
        return livrosPequenaEmpresa.toUpper() == u'S' ? FonteCfop::Detalhada : FonteCfop::Simplificada;
    return FonteCfop::Nenhuma;
}

// Throws when the company keeps no books. The summary table tells entries (1) from exits (2) by
// TIP_SUM. Detailed entries are filtered by DEN_LSC's counterpart DEN_LEC, and exits by DEM_LSC.
// Rows are grouped by CFOP, and each code is trimmed.
QList<TotalCfop> TotaisPorCfop(const QString& pasta, FonteCfop fonte, const PeriodoCfop& periodo, bool entrada) {
    if (fonte == FonteCfop::Nenhuma)
        throw db::Error(QStringLiteral("A empresa não escritura livros fiscais."));
    db::Query q;
    q.setName(entrada ? QStringLiteral("QTotaisEntradas") : QStringLiteral("QTotaisSaidas"));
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
        // A plain `<>` is not true when CAN_LSC is NULL, so the NULL test keeps unflagged exits.
        // Only rows marked 'S' are left out.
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

// Entries come first, then exits. A CFOP present in both yields two totals, told apart by their
// entrada flag.
QList<TotalCfop> TotaisPorCfop(const QString& pasta, FonteCfop fonte, const PeriodoCfop& periodo) {
    return TotaisPorCfop(pasta, fonte, periodo, true) + TotaisPorCfop(pasta, fonte, periodo, false);
}

// The first failing check decides the reason, so "-5" with no CFOP is SemCfop, not Negativo.
// `valor` is written only when the line is to be recorded. With no `sintetica` callback, the
// accounts are not checked.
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
    // A blank account side is skipped, so a line may carry only a debit or only a credit.
    for (const QString& conta : {linha.debito.trimmed(), linha.credito.trimmed()})
        if (!conta.isEmpty() && sintetica && sintetica(conta))
            return MotivoCfop::ContaSintetica;
    if (valor)
        *valor = v;
    return MotivoCfop::Gravar;
}

// Gravar has no description, so an empty text means the line was written.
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

// A linear search over the loaded chart that needs an exact match. Callers trim the code first.
const ContaDoPlano* CadastrosCfop::conta(const QString& estrutural) const {
    for (const ContaDoPlano& c : plano)
        if (c.estrutural == estrutural)
            return &c;
    return nullptr;
}

// When TbHis does not exist, the history map stays empty, and every positive history number then
// fails the grid check.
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

// Blank text passes and is returned as typed. Text that resolves to no account asks `escolhe`. No
// choice, or a choice missing from the chart, returns an empty result with no message. An account
// outside levels 1 and 2 returns no code but carries the message.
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

// Stops at the first fault. The row index is 0-based, while messages count from 1. Accounts and
// histories are checked on every line, but the remaining checks run only on lines that carry a
// CFOP.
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
        // A history that is not a number, or is 0 or negative, passes here.
        const qint64 historico = l.historico.trimmed().toLongLong(&numero);
        if (numero && historico > 0 && !cadastros.historicos.contains(historico))
            return FalhaGradeCfop{i, ColHistorico, QStringLiteral("Histórico Padrão na linha: %1 inválido!").arg(n)};
        if (l.cfop.trimmed().isEmpty())
            continue;
        if (debito.isEmpty() && credito.isEmpty())
            return FalhaGradeCfop{
                i, ColDebito, QStringLiteral("É obrigatório informar uma das contas contábeis na linha: %1 inválido!").arg(n)};
        // Both accounts being blank was refused just above, so equal texts here mean one account
        // on both sides.
        if (debito == credito)
            return FalhaGradeCfop{
                i, ColCredito, QStringLiteral("Conta débito e conta crédito não podem ser iguais. Linha: %1 inválido!").arg(n)};
        // The sum may have been typed over: what does not read as an amount
        // stops the run rather than leave the line out unseen. A blank one
        // is a line passed over, as a sum of 0.
        Money valor;
        // An amount with more than two decimals, or one that does not read as an amount, fails
        // here.
        if (!l.valor.trimmed().isEmpty() && !Money::parseTyped(l.valor, valor, 2))
            return FalhaGradeCfop{i, ColValor, QStringLiteral("Valor inválido!")};
    }
    return std::nullopt;
}

// An unknown or blank account gives an empty name, and so does a history that is not a number. The
// three parts are joined with CRLF.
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

QString OrigemPorCfop() {
    return QStringLiteral("LFT");
}

// Year times 100 plus month: any day of month 3 in year 2000 gives 200003.
qint64 MarcaDoMesCfop(const QDate& diaDoMes) {
    return qint64(diaDoMes.year()) * 100 + diaDoMes.month();
}

namespace {

// The month's "LFT" entries: the grid's lines on the import run's
// primitives. Each entry carries the month's mark as its source record, so a
// re-run replaces what the month's earlier run wrote, dated inside the month
// or not, and never what another month's run wrote, even dated inside this
// one. Entries of earlier versions carry no mark: for them the month's dates
// are all there is to go by.
class MembroCfop : public MembroImportacao {
public:
    // Only a reference to the lines is kept, so the list must outlive the member.
    // ImportaTotaisCfop's argument does, since the member lives only during executaPassos.
    MembroCfop(const QDate& data, const QList<LinhaCfop>& linhas) : m_data(data), m_linhas(linhas) {}
    QString modulo() const override { return QStringLiteral("IMP_LIV"); }

    void executa(ExecucaoImportacao& x) const override {
        x.mostra(QStringLiteral("Processando importação de lançamentos..."));
        x.progresso(0, 0);
        const FiltroImportacao& f = x.filtro();
        // The mark is taken from the filter's start, that is, the month of the period being
        // imported.
        const qint64 marca = MarcaDoMesCfop(f.inicio);
        const CondicaoSql anteriores{
            QStringLiteral("ORL_LCT = :ORIGEM AND (COR_LCT = :MES OR ((COR_LCT IS NULL OR COR_LCT = 0) AND "
                           "DAT_LCT BETWEEN :DATA1 AND :DATA2))"),
            {{QStringLiteral("ORIGEM"), OrigemPorCfop()},
             {QStringLiteral("MES"), marca},
             {QStringLiteral("DATA1"), f.inicio},
             {QStringLiteral("DATA2"), f.fim}}};
        const auto pergunta = [&](int quantidade) { return PerguntaReimportacao(quantidade, f.inicio, f.fim, false); };
        // If the operator refuses the replacement, the whole run ends as cancelled before any line
        // is written.
        if (x.substituiDaExecucao(anteriores, pergunta) == ExecucaoImportacao::Reimportacao::Recusada)
            throw FimDaImportacao{ResultadoImportacao::Situacao::Cancelado, QStringLiteral("Processo cancelado!")};

        // A synthetic account has reduced code 0.
        const auto sintetica = [&](const QString& conta) {
            const auto c = x.codigoDoPlano(conta);
            return c && c->first == 0;
        };
        x.mostra(QStringLiteral("Processando importação..."));
        x.progresso(0, 0);
        for (int i = 0; i < m_linhas.size(); ++i) {
            // Progress is reported, and an interruption checked, before each line, so the gauge
            // shows lines started, not lines done.
            x.progresso(i, m_linhas.size());
            x.verificaInterrupcao();
            const LinhaCfop& linha = m_linhas[i];
            Money valor;
            const MotivoCfop motivo = ClassificaLinhaCfop(linha, sintetica, &valor);
            if (motivo != MotivoCfop::Gravar) {
                // A line with neither a CFOP nor an amount is an empty grid row and leaves no
                // trace. Any other refused line is recorded as not written, with its debit and
                // credit and the amount as far as it reads.
                if (!linha.cfop.trimmed().isEmpty() || !linha.valor.trimmed().isEmpty()) {
                    Money lido;
                    Money::parseTyped(linha.valor.trimmed(), lido);
                    TImportacao t = RegistroNaoGravado(i + 1, m_data, lido);
                    t.CFD_LCT = linha.debito.trimmed();
                    t.CFC_LCT = linha.credito.trimmed();
                    x.registra(t);
                }
                continue;
            }
            Lancamento l;
            l.data = m_data;
            l.valor = valor;
            l.origem = OrigemPorCfop();
            // The month's mark is what the replacement condition finds on the next run, whatever
            // the entry's date.
            l.registroOrigem = marca;
            l.contaFiscalDebito = linha.debito.trimmed();
            l.contaFiscalCredito = linha.credito.trimmed();
            // QString::toLongLong gives 0 for a blank or non-numeric history.
            l.historicoDebito = linha.historico.trimmed().toLongLong();
            l.historicoVariavelDebito = linha.historicoVariavel;
            x.grava(l);
            x.registra(RegistroGravado(l));
        }
        x.progresso(m_linhas.size(), m_linhas.size());
    }

private:
    QDate m_data;
    const QList<LinhaCfop>& m_linhas;
};

} // namespace

// The entries are dated `data`, while the period only fixes the mark and the date range for
// unmarked earlier entries. The callbacks are handed to the service unchanged.
ResultadoImportacao ImportaTotaisCfop(const AmbienteImportacao& ambiente, const PeriodoCfop& periodo,
                                      const QDate& data, const QList<LinhaCfop>& linhas,
                                      const std::function<bool()>& continua,
                                      const std::function<void(int)>& barra,
                                      const std::function<void(const QString&)>& status) {
    ServicoImportacao servico(ambiente);
    servico.continua = continua;
    servico.barra = barra;
    servico.status = status;
    FiltroImportacao filtro;
    filtro.inicio = periodo.inicio;
    filtro.fim = periodo.fim;
    return servico.executaPassos(MembroCfop(data, linhas), filtro);
}
