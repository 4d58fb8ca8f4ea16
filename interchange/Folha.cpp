/*
 * Imports a payroll file in one of three fixed-column layouts (RH, Vispo, Darodiz) as accounting
 * entries of the working company. LayoutFolha::de gives each layout's columns, LeLinhaFolha cuts
 * one line into a RegistroFolha, and ImportacaoFolha::importa guards the request, reads the file
 * line by line, checks each record against the registries through valida and only then calls
 * grava. Everything one run gathers lives in an Execucao: the accepted records, the error list
 * (also written to a log file for layouts that use one) and caches of account and key lookups.
 * grava replaces what an earlier run wrote for the same period, or for Darodiz the same batch,
 * inside one write unit with the tables locked, and moves the totals with every entry it removes
 * or inserts.
 */
#include "interchange/Folha.h"

#include "core/SelecaoEmpresa.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Semaforo.h"
#include "core/TabPadroes.h"
#include "entries/Lancamento.h"
#include "entries/Lotes.h"
#include "entries/Numeracao.h"
#include "entries/Totais.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/text/Dates.h"
#include "platform/text/TextFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <optional>

namespace {

const QString MsgNaoExecutada = QStringLiteral("Importação não foi executada em virtude dos problemas informados acima!");

// Blank, or digits only (blanks around them allowed).
std::optional<qint64> Numero(const QString& campo) {
    const QString t = campo.trimmed();
    // A blank numeric field reads as zero, so a blank history, revenue/expense or company code
    // means "none" rather than an error.
    if (t.isEmpty())
        return 0;
    // At most 18 digits always fits a qint64, so the toLongLong below cannot overflow; a longer
    // field is refused instead of read wrongly.
    if (t.size() > 18)
        return std::nullopt;
    // isDigit also accepts non-ASCII digits, which toLongLong does not read; the test above 127
    // keeps only 0 to 9.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    return t.toLongLong();
}

// A query named for the SQL error log, in `pasta`.
db::Query Consulta(const QString& pasta, const QString& nome) {
    db::Query q;
    q.setName(nome);
    q.setDatabaseName(pasta);
    return q;
}

QDate DataDMA(const QString& texto) {
    // Any text not in this exact form gives an invalid QDate, which every caller tests with
    // isValid.
    return QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
}

// "yyyymmdd" as "dd/mm/yyyy".
QString TextoAMD(const QString& amd) {
    // Cuts by position only: "yyyymmdd" gives day from columns 7 and 8, month from 5 and 6, year
    // from 1 to 4; a shorter text gives short parts and so an invalid date.
    return amd.mid(6, 2) + u'/' + amd.mid(4, 2) + u'/' + amd.left(4);
}

// A text of only slashes and blanks, such as " / ", counts as no batch.
bool LoteEmBranco(const QString& lote) {
    QString t = lote;
    t.remove(u'/');
    return t.trimmed().isEmpty();
}

// The chart row an account code resolves to.
struct Conta {
    // CDE_PLA, the code every entry is written with and compared by.
    QString estrutural;
    // CDR_PLA and DIG_PLA, copied into the entry's reduced code and check digit by grava.
    qint64 reduzido = 0;
    qint64 digito = 0;
};

} // namespace

// Each layout is built once and returned by reference, so Execucao may keep a reference to it.
// Each field is {target, first column counted from 1, width, name used in error messages}; the
// tipo RH and any tipo not named in the switch get the RH layout.
const LayoutFolha& LayoutFolha::de(TipoFolha tipo) {
    using A = CampoAlvo;
    static const LayoutFolha rh{
        TipoFolha::RH, QStringLiteral("FP"), 309, 26, true, true, true, true, true,
        {{A::Empresa, 1, 5, "empresa"},
         {A::Dia, 6, 2, "dia"},
         {A::Mes, 8, 2, "mês"},
         {A::Ano, 10, 4, "ano"},
         {A::Inteiro, 14, 11, "valor"},
         {A::Centavos, 25, 2, "centavos"},
         {A::ReceitaDespesa, 27, 5, "receita/despesa"},
         {A::ContaCredito, 32, 19, "conta crédito"},
         {A::HistoricoCredito, 51, 5, "histórico padrão a crédito"},
         {A::TextoCredito, 56, 100, "histórico a crédito"},
         {A::CentroCredito, 156, 15, "centro de custo a crédito"},
         {A::ContaDebito, 171, 19, "conta débito"},
         {A::HistoricoDebito, 190, 5, "histórico padrão a débito"},
         {A::TextoDebito, 195, 100, "histórico a débito"},
         {A::CentroDebito, 295, 15, "centro de custo a débito"}}};
    // Vispo carries one history for the line, read into the debit side's history fields.
    static const LayoutFolha vispo{
        TipoFolha::Vispo, QStringLiteral("FM"), 340, 85, false, false, true, false, false,
        {{A::Data, 1, 10, "data"},
         {A::ContaDebito, 11, 30, "conta débito"},
         {A::ContaCredito, 41, 30, "conta crédito"},
         {A::Inteiro, 71, 13, "valor"},
         {A::Centavos, 84, 2, "centavos"},
         {A::HistoricoDebito, 86, 5, "histórico padrão"},
         {A::TextoDebito, 91, 250, "histórico"}}};
    // Darodiz has an empty origin: gravaDarodiz sets no origin on its entries and identifies them
    // by their batch instead. Columns 12 to 19 and 41 are not read.
    static const LayoutFolha darodiz{
        TipoFolha::Darodiz, QString(), 108, 56, false, false, false, false, true,
        {{A::DataLote, 1, 8, "data do lote"},
         {A::Lote, 9, 3, "lote"},
         {A::ContaDebito, 20, 5, "conta débito"},
         {A::DataAMD, 25, 8, "data"},
         {A::ContaCredito, 33, 5, "conta crédito"},
         {A::HistoricoDebito, 38, 3, "histórico padrão"},
         {A::Lado, 42, 1, "lado"},
         {A::Centesimos, 43, 14, "valor"},
         {A::TextoDebito, 58, 30, "histórico"},
         {A::Centro, 88, 4, "centro de custo"}}};
    switch (tipo) {
    case TipoFolha::Vispo:
        return vispo;
    case TipoFolha::Darodiz:
        return darodiz;
    case TipoFolha::RH:
        break;
    }
    return rh;
}

bool LeLinhaFolha(const LayoutFolha& layout, const QString& texto, int numero, RegistroFolha& r, QString& erro) {
    // Reset first so a line that fails halfway never carries values of the previous record.
    r = RegistroFolha{};
    r.linha = numero;
    qsizetype fim = texto.size();
    // Trailing blanks do not count toward the width, so a line padded with spaces past largura is
    // still accepted; the minimum is also checked on the trimmed length.
    while (fim > 0 && texto.at(fim - 1).isSpace())
        --fim;
    if (fim > layout.largura) {
        erro = QStringLiteral("Linha com %1 colunas, maior que as %2 do leiaute.").arg(fim).arg(layout.largura);
        return false;
    }
    if (fim < layout.minimo) {
        erro = QStringLiteral("Linha incompleta: %1 colunas, o leiaute pede ao menos %2.").arg(fim).arg(layout.minimo);
        return false;
    }
    QString dia, mes, ano;
    qint64 inteiro = 0, centavos = 0;
    QString centro;
    bool credito = false;
    for (const CampoFolha& c : layout.campos) {
        // Columns start at 1, hence the minus one; a field beyond the end of a short line comes
        // out empty, which Numero reads as zero.
        const QString s = texto.mid(c.coluna - 1, c.largura);
        // Names the failing field in the message and leaves destino untouched on failure.
        const auto numeroDoCampo = [&](qint64& destino) {
            const auto n = Numero(s);
            if (!n) {
                erro = QStringLiteral("Campo %1 não é um número: \"%2\"").arg(QString::fromUtf8(c.nome), s.trimmed());
                return false;
            }
            destino = *n;
            return true;
        };
        qint64 n = 0;
        switch (c.alvo) {
        case CampoAlvo::Empresa:
            if (!numeroDoCampo(n))
                return false;
            // The company number is compared with the working company in valida, not here.
            r.empresa = int(n);
            break;
        case CampoAlvo::Dia: dia = s; break;
        case CampoAlvo::Mes: mes = s; break;
        case CampoAlvo::Ano: ano = s; break;
        case CampoAlvo::Data:
            r.data = DataDMA(s);
            if (!r.data.isValid()) {
                erro = QStringLiteral("Data do lançamento inválida: ") + s;
                return false;
            }
            break;
        case CampoAlvo::DataAMD:
        case CampoAlvo::DataLote: {
            // Only the entry date may be "00000000" (no date); the batch date must always be a
            // real one, and a slice shorter than eight characters is refused even if it parses.
            const bool nenhuma = c.alvo == CampoAlvo::DataAMD && s == QStringLiteral("00000000");
            const QDate d = nenhuma ? QDate() : DataDMA(TextoAMD(s));
            if (!nenhuma && (!d.isValid() || s.size() != 8)) {
                erro = QStringLiteral("Data inválida no campo %1: %2").arg(QString::fromUtf8(c.nome), s);
                return false;
            }
            (c.alvo == CampoAlvo::DataLote ? r.dataLote : r.data) = d;
            break;
        }
        case CampoAlvo::Lote:
            // A blank batch number is refused here, although Numero alone would read it as zero.
            if (s.trimmed().isEmpty() || !numeroDoCampo(n)) {
                erro = QStringLiteral("Número de lote inválido: \"%1\"").arg(s.trimmed());
                return false;
            }
            r.numeroLote = int(n);
            break;
        case CampoAlvo::Inteiro:
            if (!numeroDoCampo(inteiro))
                return false;
            break;
        case CampoAlvo::Centavos:
            if (!numeroDoCampo(centavos))
                return false;
            break;
        case CampoAlvo::Centesimos:
            if (s.trimmed().isEmpty() || !numeroDoCampo(n)) {
                erro = QStringLiteral("Valor inválido: \"%1\"").arg(s.trimmed());
                return false;
            }
            // The whole field is in hundredths, scaled as the Centavos field is: 12345 gives
            // 123,45.
            r.valor = Money::fromUnits(n * 100);
            break;
        case CampoAlvo::ReceitaDespesa:
            if (!numeroDoCampo(r.receitaDespesa))
                return false;
            break;
        case CampoAlvo::HistoricoDebito:
            if (!numeroDoCampo(r.historicoDebito))
                return false;
            break;
        case CampoAlvo::HistoricoCredito:
            if (!numeroDoCampo(r.historicoCredito))
                return false;
            break;
        case CampoAlvo::ContaDebito: r.contaDebito = s.trimmed(); break;
        case CampoAlvo::ContaCredito: r.contaCredito = s.trimmed(); break;
        case CampoAlvo::TextoDebito:
            // Darodiz keeps the history with its blanks, so it is cut or stored exactly as the
            // file has it.
            r.textoDebito = layout.tipo == TipoFolha::Darodiz ? s : s.trimmed();
            break;
        case CampoAlvo::TextoCredito: r.textoCredito = s.trimmed(); break;
        // Kept whole: the checks refuse a code longer than a centre's.
        case CampoAlvo::CentroDebito: r.centroDebito = s.trimmed(); break;
        case CampoAlvo::CentroCredito: r.centroCredito = s.trimmed(); break;
        case CampoAlvo::Centro:
            if (!numeroDoCampo(n))
                return false;
            // A numeric centre is stored without leading zeros: "0042" becomes "42"; a blank one
            // stays empty.
            centro = s.trimmed().isEmpty() ? QString() : QString::number(n);
            break;
        // Any character but "+" marks the line as a debit.
        case CampoAlvo::Lado: credito = s == QStringLiteral("+"); break;
        case CampoAlvo::Ignorado: break;
        }
    }
    // Only a layout with an Ano field fills it, and then its three parts make the entry date, e.g.
    // "05", "03", "2024" give "05/03/2024".
    if (!ano.isNull()) {
        const QString d = dia + u'/' + mes + u'/' + ano;
        r.data = DataDMA(d);
        if (!r.data.isValid()) {
            erro = QStringLiteral("Data do lançamento inválida: ") + d;
            return false;
        }
    }
    if (layout.tipo != TipoFolha::Darodiz) {
        // Whole units plus cents: 150 and 7 give 150,07.
        r.valor = Money::fromInt(inteiro) + Money::fromUnits(centavos * 100);
        return true;
    }
    // One side per line: the other side's account is not used.
    (credito ? r.contaDebito : r.contaCredito).clear();
    (credito ? r.centroCredito : r.centroDebito) = centro;
    // A blank kept account passes here, since Numero reads it as zero; valida then refuses a line
    // with no account at all.
    const QString conta = credito ? r.contaCredito : r.contaDebito;
    if (!Numero(conta)) {
        erro = QStringLiteral("Conta reduzida não é um número: \"%1\"").arg(conta);
        return false;
    }
    return true;
}

// A snapshot of the program's globals taken when called; later changes to them are not seen by an
// ImportacaoFolha built from it.
AmbienteFolha AmbienteFolha::doContexto() {
    AmbienteFolha a;
    a.pastaEmpresa = DiretorioEmpresa;
    // Without a central folder the registries are read from the company's own folder.
    a.pastaCentral = DiretorioCentral.isEmpty() ? DiretorioEmpresa : DiretorioCentral;
    a.configuracao = EmpresaDeTrabalho().texto(QStringLiteral("cfg_emp"));
    a.arquivoLog = paths::join(PastaPrograma(), QStringLiteral("Erros.Log"));
    a.operador = NomeOperador;
    a.empresa = CodigoEmpresa;
    return a;
}

// Files are named after the month before today: RH as "PGTO" plus the year's last two digits and
// the month, Vispo as the month and the four-digit year. A January run therefore names the
// previous December of the year before; Darodiz and an invalid date get "Folha.txt".
QString ImportacaoFolha::NomePadrao(TipoFolha tipo, const QDate& hoje) {
    if (!hoje.isValid())
        return QStringLiteral("Folha.txt");
    const QDate mes = hoje.addMonths(-1);
    switch (tipo) {
    case TipoFolha::RH:
        return QStringLiteral("PGTO%1%2.txt").arg(mes.year() % 100, 2, 10, QChar(u'0')).arg(mes.month(), 2, 10, QChar(u'0'));
    case TipoFolha::Vispo:
        return QStringLiteral("FP-QV-VISPO-%1%2.txt").arg(mes.month(), 2, 10, QChar(u'0')).arg(mes.year(), 4, 10, QChar(u'0'));
    case TipoFolha::Darodiz:
        break;
    }
    return QStringLiteral("Folha.txt");
}

ImportacaoFolha::ImportacaoFolha(AmbienteFolha ambiente) : m_ambiente(std::move(ambiente)) {}

// What one run gathers before it writes.
struct ImportacaoFolha::Execucao {
    // The layout is one of the static ones from LayoutFolha::de, so the reference stays valid for
    // the whole run; the request is copied.
    Execucao(const LayoutFolha& l, const PedidoFolha& p) : layout(l), pedido(p) {}
    const LayoutFolha& layout;
    PedidoFolha pedido;
    ResultadoFolha resultado;
    QString lote;       // normalised, empty when none
    QDate dataPadrao;   // RH
    QList<RegistroFolha> aceitos;
    int gravando = 0;   // the file line being written, 0 before the first
    bool logCriado = false;
    // The chart table name, taken from the configuration once per run in importa.
    QString tabelaPlano;
    // Lookups by the code as typed, misses included, so a code repeated on many lines hits the
    // database once.
    QHash<QString, std::optional<Conta>> contas;
    // Key checks by "table|value", again keeping misses.
    QHash<QString, bool> existe;
};

// Every error goes into the result; only layouts with usaLog and a configured log path also write
// it to the log file.
void ImportacaoFolha::registraErro(Execucao& ex, int linha, const QString& mensagem) const {
    ex.resultado.erros.append({linha, mensagem});
    if (!ex.layout.usaLog || m_ambiente.arquivoLog.isEmpty())
        return;
    // importa removes the log before reading, so the header is written once per run; logCriado
    // skips the file check after the first error.
    if (!ex.logCriado && !QFileInfo::exists(m_ambiente.arquivoLog)) {
        QStringList cabecalho{
            QStringLiteral("Erros encontrados na importação do arquivo: ") + ex.pedido.arquivo,
            // The program's short date, with its two-digit year, as every log of it writes.
            QStringLiteral("Data e hora: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm:ss")),
            QStringLiteral("Operador: ") + m_ambiente.operador};
        // The company code is padded to three digits, e.g. 7 gives "007".
        if (ex.layout.empresaNoLog)
            cabecalho << QStringLiteral("Empresa: %1").arg(m_ambiente.empresa, 3, 10, QChar(u'0'));
        cabecalho << QString();
        textfile::writeLines(m_ambiente.arquivoLog, cabecalho);
    }
    ex.logCriado = true;
    // Each error line is appended as ErroFolha formats it.
    textfile::appendLine(m_ambiente.arquivoLog, ErroFolha{linha, mensagem}.texto());
}

namespace {

// A registry row by its key, through a bound parameter.
bool ExisteChave(const QString& pasta, const QString& tabela, const QString& campo, const QVariant& valor) {
    // Table and column are joined into the SQL text, so only fixed names from this file may be
    // passed; the value is bound.
    db::Query q = Consulta(pasta, QStringLiteral("QFolhaConsulta"));
    q.addLine(QStringLiteral("SELECT COUNT(*) N FROM ") + tabela + QStringLiteral(" WHERE ") + campo +
              QStringLiteral(" = :V"));
    q.setParam(QStringLiteral("V"), valor);
    q.open();
    return q.field(QStringLiteral("N")).asInteger() > 0;
}

// An account as typed: with "." a structural code, else a reduced code.
std::optional<Conta> AchaConta(const QString& pasta, const QString& tabela, const QString& digitada) {
    // A code containing "." is looked up as a structural code, anything else as a reduced number.
    db::Query q = Consulta(pasta, QStringLiteral("QFolhaConta"));
    q.addLine(QStringLiteral("SELECT CDE_PLA, CDR_PLA, DIG_PLA FROM ") + tabela);
    if (digitada.contains(u'.')) {
        q.addLine(QStringLiteral("WHERE CDE_PLA = :V"));
        q.setParam(QStringLiteral("V"), digitada);
    } else {
        const auto n = Numero(digitada);
        // A blank or non-numeric reduced code is refused without a query.
        if (!n || digitada.trimmed().isEmpty())
            return std::nullopt;
        q.addLine(QStringLiteral("WHERE CDR_PLA = :V"));
        q.setParam(QStringLiteral("V"), *n);
    }
    q.open();
    // No row means the account does not exist in the chart.
    if (q.eof())
        return std::nullopt;
    return Conta{q.field(QStringLiteral("CDE_PLA")).asString(), q.field(QStringLiteral("CDR_PLA")).asInteger(),
                 q.field(QStringLiteral("DIG_PLA")).asInteger()};
}

} // namespace

// Checks one record against the books and registries, filling its structural codes. Apart from the
// company check, every check runs and logs its own message, so one line can report several
// problems; the line is accepted only when none refused it.
bool ImportacaoFolha::valida(Execucao& ex, RegistroFolha& r) const {
    const QString& central = m_ambiente.pastaCentral;
    // The caches are shared by all lines of the run through Execucao.
    const auto conta = [&](const QString& digitada) -> std::optional<Conta> {
        auto it = ex.contas.find(digitada);
        if (it == ex.contas.end())
            it = ex.contas.insert(digitada, AchaConta(central, ex.tabelaPlano, digitada));
        return *it;
    };
    const auto existe = [&](const QString& tabela, const QString& campo, const QVariant& valor) {
        const QString chave = tabela + u'|' + valor.toString();
        auto it = ex.existe.find(chave);
        if (it == ex.existe.end())
            it = ex.existe.insert(chave, ExisteChave(central, tabela, campo, valor));
        return *it;
    };
    const auto falha = [&](const QString& m) { registraErro(ex, r.linha, m); };
    const bool rh = ex.layout.tipo == TipoFolha::RH;

    // A line for another company stops at once, with this single message and no further checks.
    if (rh && r.empresa != m_ambiente.empresa) {
        falha(QStringLiteral("Lançamento desprezado por ser para a empresa: %1").arg(r.empresa, 3, 10, QChar(u'0')));
        return false;
    }
    // Set false by recusa; falha alone logs without refusing.
    bool ok = true;
    const auto recusa = [&](const QString& m) {
        falha(m);
        ok = false;
    };
    // A line dated outside the file's period would escape the replacement of
    // a re-run (which looks at the period's dates only) and be written twice.
    const ResultadoFolha& res = ex.resultado;
    // Skipped when a default date is given, since every entry then takes that date and the period
    // is set to it.
    if (rh && !ex.dataPadrao.isValid() && res.inicio.isValid() && res.fim.isValid() &&
        (r.data < res.inicio || r.data > res.fim))
        recusa(QStringLiteral("Data do lançamento fora do período do arquivo: ") +
               r.data.toString(QStringLiteral("dd/MM/yyyy")));
    // A zero value is refused whatever the layout.
    if (r.valor.isZero())
        recusa(QStringLiteral("Valor do lançamento é inválido: 0,00"));
    // Revenue/expense codes exist only in the RH layout; zero means none and is not looked up.
    if (rh && r.receitaDespesa > 0 && !existe(QStringLiteral("TbReD"), QStringLiteral("cod_red"), r.receitaDespesa))
        recusa(QStringLiteral("Receita/despesa não encontrada: %1").arg(r.receitaDespesa));
    // At least one side must have an account; a line may still carry only one side.
    if (!r.temDebito() && !r.temCredito())
        recusa(QStringLiteral("Nenhuma conta foi informada (nem crédito nem débito)."));
    // One side's account, standard history and cost centre, credit first.
    const auto lado = [&](const QString& digitada, QString& estrutural, qint64 historico, const QString& centro,
                          const QString& nomeConta, const QString& nomeHistorico, const QString& nomeCentro,
                          const QString& qualLado) {
        // Stays empty when the side has no account, so the checks below only compare accounts that
        // were found.
        std::optional<Conta> achada;
        if (!digitada.trimmed().isEmpty()) {
            achada = conta(digitada);
            if (!achada)
                recusa(nomeConta + digitada);
            else
                estrutural = achada->estrutural;
        }
        // Standard histories are checked per side only for RH; other layouts check theirs further
        // down, without refusing.
        if (rh && historico > 0 && !existe(QStringLiteral("TbHis"), QStringLiteral("cod_his"), historico))
            recusa(nomeHistorico + QString::number(historico));
        // A code longer than a centre's is never looked up by its first
        // characters, which may be another centre's code.
        if (rh && centro.size() > LarguraCentroCusto)
            recusa(QStringLiteral("Centro de custo %1 com mais de %2 caracteres: ").arg(qualLado).arg(LarguraCentroCusto) +
                   centro);
        else if (rh && !centro.isEmpty() && !existe(QStringLiteral("TbCen"), QStringLiteral("cod_cen"), centro))
            recusa(nomeCentro + centro);
        // The found account, used by the caller for the equality and analytic checks.
        return achada;
    };
    // Credit is checked before debit, so its messages come first in the log.
    const std::optional<Conta> cc =
        lado(r.contaCredito, r.estruturalCredito, r.historicoCredito, r.centroCredito,
             QStringLiteral("Conta crédito não encontrada: "), QStringLiteral("Histórico padrão a crédito não encontrado: "),
             QStringLiteral("Centro de custo a crédito não encontrado: "), QStringLiteral("a crédito"));
    const std::optional<Conta> cd =
        lado(r.contaDebito, r.estruturalDebito, r.historicoDebito, r.centroDebito,
             QStringLiteral("Conta débito não encontrada: "), QStringLiteral("Histórico padrão a débito não encontrado: "),
             QStringLiteral("Centro de Custo a débito não encontrado: "), QStringLiteral("a débito"));
    // The accounts are compared once resolved: a reduced and a structural
    // code of the same account are the same account.
    const bool iguais = cc && cd ? cc->estrutural == cd->estrutural
                                 : r.temDebito() && r.contaCredito == r.contaDebito;
    // When one side was not found, the typed codes are compared as text instead, e.g. "123"
    // against "123".
    if (r.temDebito() && iguais)
        recusa(QStringLiteral("Conta crédito e conta débito não podem ser iguais: ") + r.contaCredito +
               QStringLiteral(" = ") + r.contaDebito);
    // Only analytic accounts may take entries.
    if (cc && ContaSintetica(cc->estrutural))
        recusa(QStringLiteral("Conta crédito não é uma conta analítica: ") + r.contaCredito);
    if (cd && ContaSintetica(cd->estrutural))
        recusa(QStringLiteral("Conta débito não é uma conta analítica: ") + r.contaDebito);
    // Outside RH an unknown standard history is logged and dropped to zero, but the line is still
    // accepted.
    if (!rh && r.historicoDebito > 0 && !existe(QStringLiteral("TbHis"), QStringLiteral("cod_his"), r.historicoDebito)) {
        falha(QStringLiteral("Histórico padrão não encontrado: %1").arg(r.historicoDebito));
        r.historicoDebito = 0;
    }
    // A history longer than the entry's column is cut, and the cut logged.
    if (ok && r.textoDebito.size() > LarguraHistoricoLancamento) {
        // Only an accepted line is cut; the logged message goes into the error list but does not
        // refuse the line.
        r.textoDebito.truncate(LarguraHistoricoLancamento);
        falha(QStringLiteral("Histórico cortado em %1 caracteres.").arg(LarguraHistoricoLancamento));
    }
    return ok;
}

std::optional<ResultadoFolha> LeDataPadraoFolha(const QString& texto, PedidoFolha& pedido) {
    // Cleared first, so a blank or invalid text never leaves an earlier date in the request.
    pedido.dataPadrao = QDate();
    // Only RH takes a default date; other kinds and a blank field give no refusal.
    if (pedido.tipo != TipoFolha::RH || datas::isBlank(texto))
        return std::nullopt;
    pedido.dataPadrao = DataDMA(texto.trimmed());
    if (pedido.dataPadrao.isValid())
        return std::nullopt;
    // The refusal focuses the date field so the operator can retype it.
    ResultadoFolha recusa;
    recusa.falhou = true;
    recusa.mensagem = QStringLiteral("Data inválida!");
    recusa.foco = QStringLiteral("Ed_Data");
    return recusa;
}

// A blank batch means none and is accepted; otherwise the normalised key must exist in the
// company's batch table.
bool ImportacaoFolha::loteAceito(const QString& lote) const {
    if (LoteEmBranco(lote))
        return true;
    const auto chave = NormalizaChaveLote(lote.trimmed());
    return chave && ExisteChave(m_ambiente.pastaEmpresa, QStringLiteral("TbCtl"), QStringLiteral("NUM_LOT"), *chave);
}

// Guards come first and stop with a message and a focus field; then the whole file is read and
// checked, and only a run with no failing line reaches grava. For RH and Vispo a refused line is
// only dropped, while for Darodiz it refuses the run.
ResultadoFolha ImportacaoFolha::importa(const PedidoFolha& pedido) {
    Execucao ex(LayoutFolha::de(pedido.tipo), pedido);
    ResultadoFolha& res = ex.resultado;
    const QString& pasta = m_ambiente.pastaEmpresa;
    const bool darodiz = pedido.tipo == TipoFolha::Darodiz;
    // Returns a copy of the result as it stands, so each guard ends the run in one statement.
    const auto guarda = [&](const QString& m, const QString& foco) {
        res.falhou = true;
        res.mensagem = m;
        res.foco = foco;
        return res;
    };

    // Guards.
    const QString arquivo = pedido.arquivo.trimmed();
    // The guards run in the order the operator is told, each stopping at the first problem.
    if (arquivo.isEmpty())
        return guarda(QStringLiteral("Informe o arquivo a importar!"), QStringLiteral("Ed_Arquivo"));
    if (!QFileInfo(arquivo).isFile())
        return guarda(darodiz ? QStringLiteral("Arquivo não existe!\r\n") + arquivo : QStringLiteral("Arquivo não encontrado!"),
                      QStringLiteral("Ed_Arquivo"));
    // Darodiz ignores the typed batch: its batch comes from the file's first line.
    if (!darodiz && !LoteEmBranco(pedido.lote)) {
        if (!loteAceito(pedido.lote))
            return guarda(QStringLiteral("Lote Informado não está cadastrado!"), QStringLiteral("Ed_Lote"));
        // Dereferencing is safe here because loteAceito has already checked that the key
        // normalises.
        ex.lote = *NormalizaChaveLote(pedido.lote.trimmed());
    }
    if (pedido.tipo == TipoFolha::RH && pedido.dataPadrao.isValid())
        ex.dataPadrao = pedido.dataPadrao;
    // A hook called once the guards have passed and before anything is read or written.
    if (aposGuardas)
        aposGuardas();
    res.tabela = QStringLiteral("TbLct");
    // Entries go to the batch's own table when one exists for the typed batch, else to TbLct.
    if (!ex.lote.isEmpty() && db::Database::instance().exists(pasta, TabelaDoLote(ex.lote)))
        res.tabela = TabelaDoLote(ex.lote);
    ex.tabelaPlano = TabelaDoPlano(QStringLiteral("F"), m_ambiente.configuracao);

    // The log is started over for each run.
    if (ex.layout.usaLog && !m_ambiente.arquivoLog.isEmpty())
        QFile::remove(m_ambiente.arquivoLog);

    // Line by line: memory holds the accepted records, never the file.
    textfile::LineReader leitor(arquivo, TamanhoMaximoArquivoFolha, TamanhoMaximoLinhaFolha);
    // The reader refuses files and lines above the fixed limits instead of loading them.
    if (leitor.status() == textfile::LineReader::Status::TooLarge)
        return guarda(QStringLiteral("Arquivo grande demais para ser importado: ") + arquivo, QStringLiteral("Ed_Arquivo"));
    if (leitor.status() != textfile::LineReader::Status::Ok)
        return guarda(QStringLiteral("Erro na abertura do arquivo: ") + arquivo, QStringLiteral("Ed_Arquivo"));
    // A line no real file has stops the reading; lines are numbered as the
    // entry lines are, blank ones not counted.
    const auto falhaDeLeitura = [&]() {
        return leitor.status() == textfile::LineReader::Status::LineTooLong
                   ? QStringLiteral("Linha com mais de %1 caracteres.").arg(TamanhoMaximoLinhaFolha)
                   : leitor.errorText();
    };
    QString p; // the first line
    // The first line is read before the loop because RH reads the period from it, while other
    // layouts treat it as an entry line.
    leitor.next(p);
    if (leitor.status() != textfile::LineReader::Status::Ok) {
        registraErro(ex, 1, falhaDeLeitura());
        registraErro(ex, 1, MsgNaoExecutada);
        res.falhou = true;
        return res;
    }

    // The period.
    if (ex.layout.linhaDePeriodo) {
        // A blank first line gives no period, and the run fails after the MsgNaoExecutada line
        // below.
        if (p.trimmed().isEmpty()) {
            registraErro(ex, 1, QStringLiteral("Não foi informado o período de importação na primeira linha do arquivo."));
            res.falhou = true;
        } else {
            // The period line is "ddmmyyyyddmmyyyy" in its first sixteen columns: start date, then
            // end date.
            const QString ini = p.mid(0, 2) + u'/' + p.mid(2, 2) + u'/' + p.mid(4, 4);
            const QString fim = p.mid(8, 2) + u'/' + p.mid(10, 2) + u'/' + p.mid(12, 4);
            res.inicio = DataDMA(ini);
            res.fim = DataDMA(fim);
            if (!res.inicio.isValid()) {
                registraErro(ex, 1, QStringLiteral("Data inicial do período inválida: ") + ini);
                res.falhou = true;
            }
            if (!res.fim.isValid()) {
                registraErro(ex, 1, QStringLiteral("Data final do período inválida: ") + fim);
                res.falhou = true;
            }
        }
        // A default date makes the period that single day, so the replacement in grava touches
        // only the default date's entries.
        if (ex.dataPadrao.isValid())
            res.inicio = res.fim = ex.dataPadrao;
    } else if (pedido.tipo == TipoFolha::Vispo) {
        // Vispo has no period line: its first line is an entry that must start with a date, and
        // the period comes from all lines' dates later.
        if (p.trimmed().isEmpty()) {
            registraErro(ex, 1, QStringLiteral("Não foi informado lançamentos."));
            res.falhou = true;
        } else if (!DataDMA(p.left(10)).isValid()) {
            registraErro(ex, 1, QStringLiteral("Data inválida: ") + p.left(10));
            res.falhou = true;
        }
    }
    // Any failure of the period ends the run before a single entry line is read.
    if (res.falhou) {
        registraErro(ex, 1, MsgNaoExecutada);
        return res;
    }

    // Every line read and checked before anything is written.
    bool malformado = false;
    // A Darodiz run is one batch: a line refused by the checks of the books
    // refuses the run, or the batch would be written without it.
    bool recusada = false;
    // Vispo: the period spans the file's first to last date.
    QDate inicioVispo, fimVispo;
    QString linha;
    // Without a period line, the first line already read is the first entry line.
    bool temLinha = !ex.layout.linhaDePeriodo;
    if (temLinha)
        linha = p;
    else
        temLinha = leitor.next(linha);
    for (; temLinha; temLinha = leitor.next(linha)) {
        // Taken before the blank test, from every line whose first ten columns are a date,
        // including lines later refused.
        if (pedido.tipo == TipoFolha::Vispo) {
            const QDate d = DataDMA(linha.left(10));
            if (d.isValid()) {
                if (!inicioVispo.isValid() || d < inicioVispo)
                    inicioVispo = d;
                if (!fimVispo.isValid() || d > fimVispo)
                    fimVispo = d;
            }
        }
        // Blank lines are skipped and not counted.
        if (linha.trimmed().isEmpty())
            continue;
        // The count of non-blank lines is also the line number used in every message.
        ++res.lidas;
        RegistroFolha r;
        QString erro;
        // A line that cannot be cut marks the run malformed, and reading goes on so every bad line
        // is reported.
        if (!LeLinhaFolha(ex.layout, linha, res.lidas, r, erro)) {
            registraErro(ex, res.lidas, erro);
            malformado = true;
            continue;
        }
        if (darodiz) {
            // One batch per run, its key the batch of the first line.
            const auto chave = ChaveDoLote(r.numeroLote, r.dataLote.year());
            // A batch number or year that gives no key fails the line.
            if (!chave) {
                registraErro(ex, res.lidas, QStringLiteral("Número de lote inválido: %1").arg(r.numeroLote));
                malformado = true;
            } else if (res.chaveLote.isEmpty()) {
                res.chaveLote = *chave;
            } else if (*chave != res.chaveLote) {
                registraErro(ex, res.lidas,
                             QStringLiteral("Lançamento do lote %1 num arquivo do lote %2: importe um lote por vez.")
                                 .arg(*chave, res.chaveLote));
                malformado = true;
            }
            // Once any line is malformed, later Darodiz lines are still cut but no longer checked
            // against the books.
            if (malformado)
                continue;
        }
        // Every kind's line meets the same checks of the books.
        if (valida(ex, r))
            ex.aceitos.append(r);
        else
            recusada = recusada || darodiz;
    }
    // A read error ends the loop; it is reported at the line after the last one counted.
    if (leitor.status() != textfile::LineReader::Status::Ok) {
        registraErro(ex, res.lidas + 1, falhaDeLeitura());
        malformado = true;
    }
    // Both flags fail the run before anything is written, so nothing of the file is imported.
    if (malformado || recusada) {
        res.falhou = true;
        // The Darodiz window shows the lines and this under its own title.
        if (darodiz)
            res.mensagem = MsgNaoExecutada;
        else
            registraErro(ex, 1, MsgNaoExecutada);
        return res;
    }
    // The Vispo period is the span from the earliest to the latest date found in the file.
    if (pedido.tipo == TipoFolha::Vispo) {
        res.inicio = inicioVispo;
        res.fim = fimVispo;
    }
    // A file without a single entry line is no import.
    if (res.lidas == 0)
        return guarda(QStringLiteral("Nenhum registro para ser importado!"), QStringLiteral("Ed_Arquivo"));
    // Guards the first line used in gravaDarodiz, which builds the batch row from it.
    if (darodiz && ex.aceitos.isEmpty())
        return guarda(QStringLiteral("Nenhum registro para ser importado!"), {});

    // Nothing of the run stays: the message names the line it stopped at.
    const auto falhaNaGravacao = [&](const QString& texto) {
        // Everything counted during writing is cleared, since the write unit is not committed.
        res.executada = false;
        res.importadas = 0;
        res.numeros.clear();
        res.apagadas = 0;
        res.falhou = true;
        // Darodiz lists the failing line among the errors and keeps its standard message.
        if (darodiz && ex.gravando > 0) {
            res.erros.append({ex.gravando, texto});
            res.mensagem = MsgNaoExecutada;
            return;
        }
        // Other kinds name the line in the message when writing had started.
        const QString onde = ex.gravando > 0 ? ErroFolha{ex.gravando, texto}.texto() : texto;
        res.mensagem = (darodiz ? QStringLiteral("Erro ao importar folha de pagamento!")
                                : QStringLiteral("Importação não foi executada:")) +
                       QStringLiteral("\r\n") + onde;
    };
    // Database and standard errors both end as the failure message; any other exception is not
    // caught here.
    try {
        grava(ex);
    } catch (const db::Error& e) {
        falhaNaGravacao(e.message());
    } catch (const std::exception& e) {
        falhaNaGravacao(QString::fromUtf8(e.what()));
    }
    return res;
}

namespace {

// The semaphore names of a run, taken once and given back on every way out.
class TravaDaImportacao {
public:
    // The lock is taken on construction; ok() tells whether it was obtained.
    explicit TravaDaImportacao(QStringList nomes) : m_nomes(std::move(nomes)) { m_ok = TravaTabelas(m_nomes); }
    // Only a lock that was obtained is released, on every way out of the scope.
    ~TravaDaImportacao() {
        if (m_ok)
            DestravaTabelas(m_nomes);
    }
    bool ok() const { return m_ok; }

private:
    QStringList m_nomes;
    bool m_ok = false;
};

void Insere(const QString& pasta, const QString& tabela, const Lancamento& l) {
    db::Query q = Consulta(pasta, QStringLiteral("QFolhaInsere"));
    // Column names and named parameters come from one list, so they always match in order: columns
    // A and B give "(A,B) VALUES (:A, :B)".
    q.addLine(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + ColunasDoLancamento().join(u',') +
              QStringLiteral(") VALUES (:") + ColunasDoLancamento().join(QStringLiteral(", :")) + u')');
    DefineParametros(q, l);
    q.exec();
}

} // namespace

// Replaces the entries an earlier run of the same origin wrote in the period and writes the
// accepted records, all in one write unit. With every line refused, it still runs and can still
// remove the earlier run's entries.
void ImportacaoFolha::grava(Execucao& ex) {
    ResultadoFolha& res = ex.resultado;
    const QString& pasta = m_ambiente.pastaEmpresa;
    // The pergunta hook answers instead of the dialog when it is set.
    const auto pergunte = [&](const QString& texto, bool simNao) {
        if (pergunta)
            return pergunta(texto);
        return msg::askDeletion(texto, msg::Kind::Warning, simNao ? msg::Buttons::YesNo : msg::Buttons::YesCancel);
    };

    if (ex.layout.tipo == TipoFolha::Darodiz) {
        gravaDarodiz(ex);
        return;
    }

    // The earlier run's rows: this import's own, never the financial
    // import's payables (which carry their source record).
    const QString filtroAnteriores = QStringLiteral(" WHERE ORL_LCT = :ORI AND (COR_LCT IS NULL OR COR_LCT = 0)"
                                                    " AND DAT_LCT BETWEEN :DATA1 AND :DATA2");
    // Counting, reading and deleting all use the same filter and parameters, so the rows counted
    // are the ones read and deleted.
    const auto prepara = [&](db::Query& q, const QString& inicio) {
        q.setDatabaseName(pasta);
        q.addLine(inicio + res.tabela + filtroAnteriores);
        q.setParam(QStringLiteral("ORI"), ex.layout.origem);
        q.setParam(QStringLiteral("DATA1"), res.inicio);
        q.setParam(QStringLiteral("DATA2"), res.fim);
    };
    {
        db::Query q;
        q.setName(QStringLiteral("QFolhaContagem"));
        prepara(q, QStringLiteral("SELECT COUNT(NUM_LCT) N FROM "));
        q.open();
        // Earlier entries found in the period are replaced only after the operator agrees;
        // declining cancels without locking or writing.
        if (q.field(QStringLiteral("N")).asInteger() > 0 &&
            !pergunte(QStringLiteral("Foram encontrados lançamentos do mesmo período já importados.\r\n"
                                     "Deseja apagar estes lançamentos e continuar com a importação?"),
                      false)) {
            res.cancelada = true;
            return;
        }
    }
    // The data module's name of the target (a batch's own table is "TbLcl"),
    // taken once and given back under the same name.
    const bool paraDiario = res.tabela.compare(QStringLiteral("TbLct"), Qt::CaseInsensitive) == 0;
    TravaDaImportacao trava({paraDiario ? QStringLiteral("TbLct") : QStringLiteral("TbLcl"), QStringLiteral("TbTot")});
    // Without the locks nothing is written.
    if (!trava.ok()) {
        res.falhou = true;
        res.mensagem = QStringLiteral("Não foi possível travar as tabelas para a importação.");
        return;
    }
    // Position 19 of the configuration decides whether debit and credit histories are kept apart.
    const bool separados = PosicaoConfiguracao(m_ambiente.configuracao, 19) == QStringLiteral("S");
    const int plano = PlanoDaConfiguracao(m_ambiente.configuracao);
    QList<qint64> numeros;
    int apagadas = 0;
    {
        // The central folder joins the unit only when it is another folder.
        db::WriteUnit unidade(pasta, m_ambiente.pastaCentral != pasta ? QStringList{m_ambiente.pastaCentral} : QStringList{});
        MovimentoTotais movimento;
        {
            db::Query q;
            q.setName(QStringLiteral("QFolhaAnteriores"));
            prepara(q, QStringLiteral("SELECT * FROM "));
            q.open();
            // Each earlier entry leaves the totals before the rows are deleted, so the totals
            // never count them twice.
            for (q.first(); !q.eof(); q.next()) {
                movimento.sai(res.tabela, LeLancamento(q));
                ++apagadas;
            }
        }
        if (apagadas > 0) {
            db::Query q;
            q.setName(QStringLiteral("QFolhaExclusao"));
            prepara(q, QStringLiteral("DELETE FROM "));
            q.exec();
        }
        // Before each insert, gravando records the file line so a failure message can name it.
        for (int i = 0; i < ex.aceitos.size(); ++i) {
            const RegistroFolha& r = ex.aceitos[i];
            ex.gravando = r.linha;
            if (antesDeGravarLinha)
                antesDeGravarLinha(i);
            Lancamento l;
            // Numbers are taken inside the write unit, one per entry.
            l.numero = ProximoNumeroLancamento(unidade, res.tabela, pasta);
            // A default date overrides every line's own date.
            l.data = ex.dataPadrao.isValid() ? ex.dataPadrao : r.data;
            l.valor = r.valor;
            l.origem = ex.layout.origem;
            // A batch's own table does not carry the batch on its entries; the journal table does.
            l.lote = paraDiario ? ex.lote : QString();
            l.contaFiscalDebito = r.estruturalDebito;
            l.contaFiscalCredito = r.estruturalCredito;
            // Cost centres are written only for layouts that carry them.
            if (ex.layout.centrosDeCusto) {
                l.centroCustoDebito = r.centroDebito;
                l.centroCustoCredito = r.centroCredito;
            }
            if (ex.layout.tipo == TipoFolha::RH)
                l.receitaDespesa = r.receitaDespesa;
            // Kept apart only when both the layout and the configuration allow it; otherwise the
            // two texts are joined and cut to the entry's width, and the debit standard history is
            // used unless it is zero.
            if (ex.layout.historicosSeparados && separados) {
                l.historicoVariavelDebito = r.textoDebito;
                l.historicoDebito = r.historicoDebito;
                l.historicoVariavelCredito = r.textoCredito;
                l.historicoCredito = r.historicoCredito;
            } else {
                l.historicoVariavelDebito = (r.textoDebito + r.textoCredito).left(LarguraHistoricoLancamento);
                l.historicoDebito = r.historicoDebito != 0 ? r.historicoDebito : r.historicoCredito;
            }
            // The cache is keyed by the code as typed, so it hits only when the line gave the
            // structural code; otherwise the chart is queried again with the structural code.
            const auto daConta = [&](const QString& estrutural, qint64& reduzido, qint64& digito) {
                if (estrutural.isEmpty())
                    return;
                if (const auto it = ex.contas.constFind(estrutural); it != ex.contas.constEnd() && *it) {
                    reduzido = (*it)->reduzido;
                    digito = (*it)->digito;
                    return;
                }
                if (const auto c = AchaConta(m_ambiente.pastaCentral, ex.tabelaPlano, estrutural)) {
                    reduzido = c->reduzido;
                    digito = c->digito;
                }
            };
            // An account not found leaves the reduced code and digit at zero.
            daConta(l.contaFiscalDebito, l.reduzidoDebito, l.digitoDebito);
            daConta(l.contaFiscalCredito, l.reduzidoCredito, l.digitoCredito);
            l.plano = plano;
            Insere(pasta, res.tabela, l);
            movimento.entra(res.tabela, l);
            numeros << l.numero;
            if (progresso)
                progresso(i + 1, int(ex.aceitos.size()));
        }
        // The totals move once, after every insert of the run.
        movimento.aplica(pasta);
        unidade.commit();
    }
    // Set only after commit, so a failure leaves executada false.
    res.executada = true;
    res.numeros = numeros;
    res.importadas = int(numeros.size());
    res.apagadas = apagadas;
    // The in-house import ends a replacement with a full recount of the totals.
    if (ex.layout.tipo == TipoFolha::Vispo && apagadas > 0) {
        // After a Vispo replacement all totals are recounted on top of the moved ones.
        RecalculaTotais(pasta, {}, QStringLiteral("ForImpFolVispo"));
        res.recalculou = true;
    }
}

// Writes the run's single batch to TbLct, replacing an existing batch of the same key after
// confirmation, and rebuilds the batch row with the sums of its entries.
void ImportacaoFolha::gravaDarodiz(Execucao& ex) {
    ResultadoFolha& res = ex.resultado;
    const QString& pasta = m_ambiente.pastaEmpresa;
    const QString& chave = res.chaveLote;
    // The batch key is the one taken from the file's first line in importa.
    const bool existe = ExisteChave(pasta, QStringLiteral("TbCtl"), QStringLiteral("NUM_LOT"), chave);
    if (existe) {
        // A batch with its own table is never replaced, since its entries live there and not in
        // TbLct.
        if (db::Database::instance().exists(pasta, TabelaDoLote(chave))) {
            res.falhou = true;
            res.mensagem = QStringLiteral("Lote %1 está aberto, com lançamentos próprios: não pode ser substituído.").arg(chave);
            return;
        }
        // Declining ends the run as cancelled, with nothing written.
        const bool sim = pergunta ? pergunta(QStringLiteral("Lote já encontrado. Desejá substituilo?"))
                                  : msg::askDeletion(QStringLiteral("Lote já encontrado. Desejá substituilo?"), msg::Kind::Warning);
        if (!sim) {
            res.cancelada = true;
            res.mensagem = QStringLiteral("Nenhum registro para ser importado!");
            return;
        }
    }
    // The batch table is locked too, because its row is deleted and made again.
    TravaDaImportacao trava({QStringLiteral("TbLct"), QStringLiteral("TbTot"), QStringLiteral("TbCtl")});
    if (!trava.ok()) {
        res.falhou = true;
        res.mensagem = QStringLiteral("Não foi possível travar as tabelas para a importação.");
        return;
    }
    // The same chart table that valida used.
    const QString plano = TabelaDoPlano(QStringLiteral("F"), m_ambiente.configuracao);
    QList<qint64> numeros;
    int apagadas = 0;
    {
        db::WriteUnit unidade(pasta, m_ambiente.pastaCentral != pasta ? QStringList{m_ambiente.pastaCentral} : QStringList{});
        MovimentoTotais movimento;
        // Each statement binds the batch key as LOTE; the result of exec is returned to the
        // caller.
        const auto sql = [&](const QString& texto) {
            db::Query q = Consulta(pasta, QStringLiteral("QFolhaLote"));
            q.addLine(texto);
            q.setParam(QStringLiteral("LOTE"), chave);
            return q.exec();
        };
        if (existe) {
            // The batch's earlier entries leave the company's totals; its own
            // totals row and the batch itself go and are made again below.
            db::Query q = Consulta(pasta, QStringLiteral("QFolhaLoteAnterior"));
            q.addLine(QStringLiteral("SELECT * FROM TbLct WHERE LOT_LCT = :LOTE"));
            q.setParam(QStringLiteral("LOTE"), chave);
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                const Lancamento l = LeLancamento(q);
                // Earlier entries leave the company totals under an empty table name, as negative
                // debit and credit.
                movimento.soma(QString(), -l.debito(), -l.credito());
                ++apagadas;
            }
            sql(QStringLiteral("DELETE FROM TbLct WHERE LOT_LCT = :LOTE"));
            sql(QStringLiteral("DELETE FROM TbCtl WHERE NUM_LOT = :LOTE"));
        }
        // The batch's totals row goes every time, also for a new batch.
        sql(QStringLiteral("DELETE FROM TbTot WHERE COD_TOT = :LOTE"));
        {
            db::Query q = Consulta(pasta, QStringLiteral("QFolhaNovoLote"));
            // The new batch row starts open ('E') with zero totals, its start and end set to the
            // first line's batch date.
            q.addLine(QStringLiteral("INSERT INTO TbCtl (NUM_LOT, INI_LOT, FIM_LOT, DEB_LOT, CRE_LOT, STA_LOT) "
                                     "VALUES (:LOTE, :DATA, :DATA, 0, 0, 'E')"));
            q.setParam(QStringLiteral("LOTE"), chave);
            q.setParam(QStringLiteral("DATA"), ex.aceitos.first().dataLote);
            q.exec();
        }
        // Caches local to this write: reduced codes to accounts, centres to whether they exist.
        QHash<QString, std::optional<Conta>> contas;
        QHash<QString, bool> centros;
        for (int i = 0; i < ex.aceitos.size(); ++i) {
            const RegistroFolha& r = ex.aceitos[i];
            ex.gravando = r.linha;
            if (antesDeGravarLinha)
                antesDeGravarLinha(i);
            // A reduced code not found gives an empty account rather than an error.
            const auto estrutural = [&](const QString& reduzido) -> QString {
                if (reduzido.trimmed().isEmpty())
                    return {};
                auto it = contas.find(reduzido);
                if (it == contas.end())
                    it = contas.insert(reduzido, AchaConta(m_ambiente.pastaCentral, plano, reduzido));
                return *it ? (*it)->estrutural : QString();
            };
            // A centre not in the registry is dropped without a message; the Darodiz checks in
            // valida do not look at centres.
            const auto centro = [&](const QString& codigo) -> QString {
                if (codigo.isEmpty())
                    return {};
                auto it = centros.find(codigo);
                if (it == centros.end())
                    it = centros.insert(codigo, ExisteChave(m_ambiente.pastaCentral, QStringLiteral("TbCen"),
                                                            QStringLiteral("cod_cen"), codigo));
                return *it ? codigo : QString();
            };
            Lancamento l;
            // Darodiz always writes into TbLct, never into a batch's own table.
            l.numero = ProximoNumeroLancamento(unidade, QStringLiteral("TbLct"), pasta);
            l.data = r.data;
            l.contaFiscalDebito = estrutural(r.contaDebito);
            l.contaFiscalCredito = estrutural(r.contaCredito);
            l.centroCustoDebito = centro(r.centroDebito);
            l.centroCustoCredito = centro(r.centroCredito);
            l.valor = r.valor;
            l.historicoDebito = r.historicoDebito;
            l.historicoVariavelDebito = r.textoDebito;
            l.lote = chave;
            Insere(pasta, QStringLiteral("TbLct"), l);
            movimento.entra(QStringLiteral("TbLct"), l);
            numeros << l.numero;
            if (progresso)
                progresso(i + 1, int(ex.aceitos.size()));
        }
        // The totals must be moved before the batch's sums are read back below.
        movimento.aplica(pasta);
        // The batch's fixed totals are its entries' sums.
        const TotaisDaLinha t = LeTotais(pasta, chave);
        db::Query q = Consulta(pasta, QStringLiteral("QFolhaTotaisLote"));
        q.addLine(QStringLiteral("UPDATE TbCtl SET DEB_LOT = :DEB, CRE_LOT = :CRE WHERE NUM_LOT = :LOTE"));
        // The sums are written as doubles.
        q.setParam(QStringLiteral("DEB"), t.debito.toDouble());
        q.setParam(QStringLiteral("CRE"), t.credito.toDouble());
        q.setParam(QStringLiteral("LOTE"), chave);
        q.exec();
        unidade.commit();
    }
    // Set only after commit, so a failure inside the unit leaves executada false.
    res.executada = true;
    res.numeros = numeros;
    res.importadas = int(numeros.size());
    res.apagadas = apagadas;
}
