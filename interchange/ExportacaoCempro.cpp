/*
 * Builds two fixed-width text files from the chosen companies: a chart file with group, account
 * and cost-centre lines, and an entries file with one line per entry in the date range.
 * LePedidoCempro checks the form's texts and fills the request. ExportaContabMilenium then creates
 * the export subfolder and opens both files as QSaveFile. For each company it reads the TbEmp row,
 * readies the tables and lets Exportacao compose lines through Saida. Codes that do not fit are
 * cut and collected as warnings, while write or composition failures throw FalhaBloco and end the
 * run before either file is committed.
 */
#include "interchange/ExportacaoCempro.h"

#include "core/Assinaturas.h"
#include "core/ConfigEmpresa.h"
#include "core/SelecaoEmpresa.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "core/Inicio.h"
#include "core/Rotinas.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/text/Encoding.h"

#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

// ---- Text routines ----------------------------------------------------------------

namespace {

// A text that is not a whole number counts as 0; every value modulo 256.
int numeroDoGrupo(const QString& texto) {
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    // Surrounding spaces are tolerated, but any other non-digit makes ok false and the result 0.
    // Negative values wrap into range: -1 gives ((-1 % 256) + 256) % 256 = 255.
    return ok ? int(((n % 256) + 256) % 256) : 0;
}

} // namespace

// Tries, in turn, the text before the first dot, the text before the first dash, the first
// character and then the whole code, keeping the first nonzero result. "2.1.03" gives 2 from its
// dot part, and "1-05" has no dot, so its dash part gives 1. For "X.5" every try gives 0.
int PrimeiroGrupo(const QString& codigo) {
    const int ponto = codigo.indexOf(QLatin1Char('.'));
    int n = numeroDoGrupo(ponto < 0 ? QString() : codigo.left(ponto));
    if (n == 0) {
        const int traco = codigo.indexOf(QLatin1Char('-'));
        n = numeroDoGrupo(traco < 0 ? QString() : codigo.left(traco));
    }
    if (n == 0)
        n = numeroDoGrupo(codigo.left(1));
    if (n == 0)
        n = numeroDoGrupo(codigo);
    return n;
}

// Splits at every dot or dash and turns spaces into zeros, so " 1.1 -02" gives "01", "10" and
// "02". There is always at least one group: an empty code gives one empty group, and adjacent
// separators give empty groups. Once 30 groups exist, the next separator ends the loop and the
// rest of the code is dropped.
QStringList SeparaGrupos(const QString& codigo) {
    QStringList grupos{QString()};
    for (const QChar c : codigo) {
        if (c == QLatin1Char('.') || c == QLatin1Char('-')) {
            if (grupos.size() == 30)
                break;
            grupos.append(QString());
        } else {
            grupos.last().append(c == QLatin1Char(' ') ? QLatin1Char('0') : c);
        }
    }
    return grupos;
}

// Reads only the last group: zero or less means a synthetic account, "S", and a positive number an
// analytic one, "A". So "1.1.00" is S and "1.1.05" is A. An empty or non-numeric last group, as in
// "1.1.", gives an empty text, which bloco02 refuses.
QString TipoConta(const QString& codigo) {
    bool ok = false;
    const qint64 n = SeparaGrupos(codigo).last().toLongLong(&ok);
    if (!ok)
        return {};
    return n <= 0 ? QStringLiteral("S") : QStringLiteral("A");
}

// The text is trimmed before and after the replacement, so " 1-2 " becomes "1.2".
QString TrocaTracoPorPonto(const QString& texto) {
    QString t = texto.trimmed();
    t.replace(QLatin1Char('-'), QLatin1Char('.'));
    return t.trimmed();
}

// The count is clamped at zero, so a negative count yields an empty text.
QString RepeteCaractere(QChar caractere, int quantidade) { return QString(qMax(0, quantidade), caractere); }

// An unknown month gives 0; February has 29 days in every year divisible by 4.
int DiasDoMes(int mes, int ano) {
    switch (mes) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return ano % 4 == 0 ? 29 : 28;
    default:
        return 0;
    }
}

// After trimming, the text needs a two-digit day and month and a four-digit year, and must name a
// real day, so day 31 of February fails.
bool DataValida(const QString& texto) {
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy")).isValid();
}

// Checks run in order: companies, folder, start date, end date, stopping at the first refusal.
// Only the date refusals set the flag and name the edit to focus. On an end-date refusal,
// `pedido.inicio` is already filled. The company list and folder are replaced only after both
// dates pass.
std::optional<RecusaCempro> LePedidoCempro(const QStringList& empresas, const QString& pasta, const QString& inicio,
                                           const QString& fim, PedidoExportacaoCempro& pedido) {
    if (empresas.isEmpty())
        return RecusaCempro{QStringLiteral("Selecione ao menos uma empresa para exportar."), false, {}};
    if (pasta.trimmed().isEmpty())
        return RecusaCempro{
            QStringLiteral("Para exportar´é necessário informar um diretório para salvar os arquivos."), false, {}};
    const auto data = [](const QString& texto) {
        return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    };
    pedido.inicio = data(inicio);
    if (!pedido.inicio.isValid())
        return RecusaCempro{QStringLiteral("Data inicial inválida\r\nTente novamente"), true, QStringLiteral("Ed_DatIni")};
    pedido.fim = data(fim);
    if (!pedido.fim.isValid())
        return RecusaCempro{QStringLiteral("Data final inválida\r\nTente novamente"), true, QStringLiteral("Ed_DatFin")};
    pedido.empresas.clear();
    // Each code goes through toInt, so a non-numeric entry becomes company 0, which leEmpresa then
    // looks up like any other code.
    for (const QString& c : empresas)
        pedido.empresas << c.toInt();
    pedido.pasta = pasta.trimmed();
    return std::nullopt;
}

QString SubpastaExportacaoCempro() { return QStringLiteral("Exportação ContabMilenium"); }

// ---- The run ----------------------------------------------------------------------

namespace {

// A block that could not be composed: its message names the block.
struct FalhaBloco : std::runtime_error {
    FalhaBloco(const QString& bloco, const QString& motivo)
        : std::runtime_error(motivo.toStdString()), bloco(bloco), motivo(motivo) {}
    QString bloco, motivo;
};

// One output file under its temporary name, and the line being composed.
class Saida {
public:
    // Nothing replaces the file at `caminho` until confirma: QSaveFile writes to a temporary file
    // and commit moves it into place. `nome` is only used in the warnings.
    Saida(const QString& caminho, QString nome) : arquivo_(caminho), nome_(std::move(nome)) {}
    bool abre() { return arquivo_.open(QIODevice::WriteOnly); }
    QString erro() const { return arquivo_.errorString(); }
    bool confirma() { return arquivo_.commit(); }

    // Must be called before each line is composed. It empties the buffer and advances the line
    // number that codigo's warnings cite, so the first line is number 1.
    void inicia() {
        linha_.clear();
        ++numero_;
    }
    // Text field, left-aligned, cut silently (names, histories).
    void texto(const QString& valor, int largura) { linha_ += AlignText(valor, largura); }
    void branco(int largura) { linha_ += QString(largura, QLatin1Char(' ')); }
    // A code: cut like the others, but reported when it does not fit.
    void codigo(const QString& valor, int largura, const char* campo, QStringList& avisos) {
        // The length is checked before texto cuts the value. For example, a reduced code of 11
        // digits in a width of 10 produces a warning naming the file, the line, the value, the
        // field and the width, and is still written through texto.
        if (valor.size() > largura)
            avisos.append(QStringLiteral("%1, linha %2: o valor \"%3\" do campo %4 não cabe em %5 %6.")
                              .arg(nome_)
                              .arg(numero_)
                              .arg(valor, QString::fromLatin1(campo))
                              .arg(largura)
                              .arg(largura == 1 ? QStringLiteral("caractere") : QStringLiteral("caracteres")));
        texto(valor, largura);
    }
    // The line is converted to Windows-1252 and ended with CR LF. A short write throws FalhaBloco
    // under the given block name, which ends the whole run.
    void grava(const char* bloco) {
        const QByteArray bytes = encoding::toWindows1252(linha_) + "\r\n";
        if (arquivo_.write(bytes) != bytes.size())
            throw FalhaBloco(QString::fromLatin1(bloco), arquivo_.errorString());
    }

private:
    QSaveFile arquivo_;
    QString nome_;
    QString linha_;
    int numero_ = 0;
};

// A company as the run needs it: a digits-only tax id, the folder of its entries, the folder of
// its charts, cost centres and histories, and whether it uses the secondary chart.
struct Empresa {
    int codigo = 0;
    QString inscricao;
    QString pastaLancamentos;
    QString pastaCadastros;
    bool planoSecundario = false;
};

// The company's row of TbEmp: tax id (DefineInscricao) and folders.
std::optional<Empresa> leEmpresa(int codigo) {
    db::Query q;
    q.setName(QStringLiteral("QEmpresa"));
    q.setDatabaseName(DiretorioRaiz + QStringLiteral("Tabelas"));
    q.setSql(QStringLiteral("SELECT CGC_EMP, CPF_EMP, CEI_EMP, CEN_EMP, CFG_EMP FROM TbEmp WHERE COD_EMP = :COD"));
    q.setParam(QStringLiteral("COD"), codigo);
    q.open();
    // With no row for the code the result is empty, and the caller skips that company.
    if (q.eof())
        return std::nullopt;
    Empresa e;
    e.codigo = codigo;
    // The first non-empty value of CGC, CPF and CEI is taken and then reduced to its digits; if
    // all three are empty, the tax id is empty.
    for (const char* coluna : {"CGC_EMP", "CPF_EMP", "CEI_EMP"}) {
        e.inscricao = q.field(QString::fromLatin1(coluna)).asString();
        if (!e.inscricao.isEmpty())
            break;
    }
    e.inscricao = SomenteDigitos(e.inscricao);
    e.pastaLancamentos = PastaDaEmpresa(codigo);
    // A head-office code of 1 or more sends the chart, cost-centre and history reads to that
    // company's folder; 0 or less keeps the company's own folder.
    const qint64 central = q.field(QStringLiteral("CEN_EMP")).asInteger();
    e.pastaCadastros = central >= 1 ? PastaDaEmpresa(int(central)) : e.pastaLancamentos;
    e.planoSecundario = ConfiguracaoEmpresa(q.field(QStringLiteral("CFG_EMP")).asString()).planoSecundario();
    return e;
}

// VerificaTabelas: the tables read are made ready first.
bool verificaTabelas(const Empresa& e) {
    // Entries are checked in the company's own folder, and the other tables in the registry
    // folder. Both charts are checked whatever the configuration says.
    const QList<QPair<const char*, QString>> tabelas{{"TbLct", e.pastaLancamentos},
                                                     {"TbPla", e.pastaCadastros},
                                                     {"TbPla2", e.pastaCadastros},
                                                     {"TbCen", e.pastaCadastros},
                                                     {"TbHis", e.pastaCadastros}};
    for (const auto& [nome, pasta] : tabelas) {
        const QString tabela = QString::fromLatin1(nome);
        // The first table whose structure check fails stops the check, and the run then ends with
        // an error naming the company.
        if (!VerificaEstrutura(tabela, tabela, pasta, DiretorioRaiz))
            return false;
        // Only when the program's first argument is LIBERAR are each table's signatures cleared
        // after its check.
        if (PrimeiroArgumento() == QLatin1String("LIBERAR"))
            LimpaAssinaturas(tabela, tabela, pasta, DiretorioRaiz);
    }
    return true;
}

QString numero(qint64 n) { return QString::number(n); }

bool codigoDeGrupo(const QString& codigo) {
    const QString c = codigo.trimmed();
    // A trimmed code that is a single digit from 1 to 6 is a group heading; such rows are left out
    // of both the group lines and the account lines.
    return c.size() == 1 && c.at(0) >= QLatin1Char('1') && c.at(0) <= QLatin1Char('6');
}

// Composes the lines of one company at a time into the two shared outputs. empresa sets `e_`,
// which every block reads for the tax id, so it must run before any block. The request, the
// progress callback, the outputs and the warning list are held by reference and must outlive this
// object.
class Exportacao {
public:
    Exportacao(const PedidoExportacaoCempro& p, const ProgressoExportacao& progresso, Saida& plano, Saida& lanc,
               QStringList& avisos)
        : p_(p), progresso_(progresso), plano_(plano), lanc_(lanc), avisos_(avisos) {}

    void empresa(const Empresa& e) {
        e_ = &e;
        // The configuration picks TBPLA2 over TBPLA, and the entries query below joins that same
        // table for the reduced codes.
        const QString tabela = e.planoSecundario ? QStringLiteral("TBPLA2") : QStringLiteral("TBPLA");
        db::Query qPlano;
        qPlano.setName(QStringLiteral("QPlano"));
        qPlano.setDatabaseName(e.pastaCadastros);
        qPlano.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY CDE_PLA").arg(tabela));
        qPlano.open();
        db::Query qCen;
        qCen.setName(QStringLiteral("QCen"));
        qCen.setDatabaseName(e.pastaCadastros);
        qCen.setSql(QStringLiteral("SELECT * FROM TBCEN ORDER BY COD_CEN"));
        qCen.open();
        // The chart section is written when either the chart or the cost centres have rows, so an
        // empty chart still yields cost-centre lines.
        if (!qPlano.isEmpty() || !qCen.isEmpty())
            exportaPlano(qPlano, qCen);
        db::Query qLanc;
        qLanc.setName(QStringLiteral("QLancamentos"));
        qLanc.setDatabaseName(e.pastaLancamentos);
        const QString arquivoPlano = tabela + QStringLiteral(".DB");
        const QString r = e.pastaCadastros;
        // The query names its files by full path, so entries from the company folder meet the
        // histories and chart of the registry folder in one query. Each side of the entry gets its
        // own history alias and its own chart alias. The LEFT JOINs keep entries whose codes have
        // no match and leave those joined columns null.
        qLanc.setSql(QStringList{
            QStringLiteral("SELECT LCT.*,"),
            QStringLiteral("       CRE.CDR_PLA AS REDUZIDO_CRED, "),
            QStringLiteral("       DEB.CDR_PLA AS REDUZIDO_DEB, "),
            QStringLiteral("       HPC.NOM_HIS AS HIST_PAD_CRED, "),
            QStringLiteral("       HPD.NOM_HIS AS HIST_PAD_DEB "),
            QStringLiteral("FROM (((\"") + e.pastaLancamentos + QStringLiteral("\\TBLCT.DB\" LCT LEFT JOIN"),
            QStringLiteral("        \"") + r + QStringLiteral("\\TBHIS.DB\" HPC ON (LCT.CHC_LCT = HPC.COD_HIS) ) LEFT JOIN"),
            QStringLiteral("        \"") + r + QStringLiteral("\\TBHIS.DB\" HPD ON (LCT.CHD_LCT = HPD.COD_HIS) ) LEFT JOIN"),
            QStringLiteral("        \"") + r + QLatin1Char('\\') + arquivoPlano +
                QStringLiteral("\" CRE ON (LCT.CFC_LCT = CRE.CDE_PLA) ) LEFT JOIN"),
            QStringLiteral("        \"") + r + QLatin1Char('\\') + arquivoPlano +
                QStringLiteral("\" DEB ON (LCT.CFD_LCT = DEB.CDE_PLA)"),
            QStringLiteral("WHERE LCT.DAT_LCT BETWEEN :DATAINI AND :DATAFIM"),
            QStringLiteral("ORDER BY LCT.NUM_LCT"),
        });
        // BETWEEN includes both bounds, so entries on the start and end days are exported.
        qLanc.setParam(QStringLiteral("DATAINI"), p_.inicio);
        qLanc.setParam(QStringLiteral("DATAFIM"), p_.fim);
        qLanc.open();
        if (!qLanc.isEmpty()) {
            const int total = qLanc.recordCount();
            int i = 0;
            for (qLanc.first(); !qLanc.eof(); qLanc.next()) {
                mostra(QStringLiteral("Exportando Lançamentos.Registro: "), ++i, total);
                bloco04(qLanc);
            }
        }
    }

private:
    void mostra(const QString& texto, int posicao, int maximo) {
        if (progresso_)
            progresso_(texto, posicao, maximo);
    }

    // Works in three passes. The first writes a block 01 line each time the first group changes
    // between consecutive accounts, which relies on the CDE_PLA order. The second writes one block
    // 02 line per account, and the third one block 07 line per cost centre. For example, accounts
    // 1.1, 1.2 and 2.1 give group lines for 1 and 2. Because `ultimoGrupo` starts at 0, leading
    // accounts whose group computes to 0 get no group line.
    void exportaPlano(db::Query& qPlano, db::Query& qCen) {
        int ultimoGrupo = 0;
        int total = qPlano.recordCount();
        int i = 0;
        for (qPlano.first(); !qPlano.eof(); qPlano.next()) {
            mostra(QStringLiteral("Exportando Grupos de Contas.Registro: "), ++i, total);
            const QString codigo = qPlano.field(QStringLiteral("CDE_PLA")).asString();
            if (codigoDeGrupo(codigo))
                continue;
            const int grupo = PrimeiroGrupo(codigo);
            if (grupo != ultimoGrupo) {
                bloco01(qPlano, grupo);
                ultimoGrupo = grupo;
            }
        }
        i = 0;
        for (qPlano.first(); !qPlano.eof(); qPlano.next()) {
            if (codigoDeGrupo(qPlano.field(QStringLiteral("CDE_PLA")).asString()))
                continue;
            // The counter advances only for accounts written, while `total` still counts every
            // chart row, headings included.
            mostra(QStringLiteral("Exportando Plano de Contas.Registro: "), ++i, total);
            bloco02(qPlano);
        }
        total = qCen.recordCount();
        i = 0;
        for (qCen.first(); !qCen.eof(); qCen.next()) {
            mostra(QStringLiteral("Exportando Centro de Custos.Registro: "), ++i, total);
            bloco07(qCen, i);
        }
    }

    // Positions are 1-based. Each position up to the group count gets one 10-wide mask with as
    // many 9s as that group has characters; later positions get blanks. For "1.01.003", positions
    // 1 to 3 give "9", "99" and "999", and positions 4 to 10 are blank.
    void mascaras(const QStringList& grupos, int de, int ate) {
        for (int g = de; g <= ate; ++g)
            if (g <= grupos.size())
                plano_.codigo(RepeteCaractere(QLatin1Char('9'), int(grupos[g - 1].size())), 10, "máscara", avisos_);
            else
                plano_.branco(10);
    }

    // The group line takes its name and masks from the first account of the group met in chart
    // order, not from the heading row.
    void bloco01(db::Query& q, int grupo) {
        const QString codigo = q.field(QStringLiteral("CDE_PLA")).asString();
        const QStringList grupos = SeparaGrupos(codigo);
        plano_.inicia();
        plano_.texto(QStringLiteral("01"), 2);
        plano_.codigo(numero(grupo), 5, "grupo", avisos_);
        mascaras(grupos, 1, 10);
        plano_.texto(q.field(QStringLiteral("NOM_PLA")).asString().trimmed(), 50);
        plano_.branco(200);
        // Masks for positions 11 to 15 follow the name and filler, covering codes of up to 15
        // groups.
        mascaras(grupos, 11, 15);
        plano_.texto(e_->inscricao, 14);
        plano_.grava("1");
    }

    void bloco02(db::Query& q) {
        const QString codigo = q.field(QStringLiteral("CDE_PLA")).asString();
        const QString tipo = TipoConta(codigo);
        // An account whose last group is not a number stops the whole run with a block 2 failure
        // that names the account.
        if (tipo.isEmpty())
            throw FalhaBloco(QStringLiteral("2"),
                             QStringLiteral("A conta %1 não tem um número no último grupo.").arg(codigo.trimmed()));
        const bool sintetica = tipo == QLatin1String("S");
        plano_.inicia();
        plano_.texto(QStringLiteral("02"), 2);
        plano_.codigo(TrocaTracoPorPonto(codigo), 50, "código", avisos_);
        // Synthetic accounts leave the reduced-code field blank; analytic ones carry the CDR_PLA
        // number.
        if (sintetica)
            plano_.branco(10);
        else
            plano_.codigo(numero(q.field(QStringLiteral("CDR_PLA")).asInteger()), 10, "reduzido", avisos_);
        plano_.texto(q.field(QStringLiteral("NOM_PLA")).asString().trimmed(), 50);
        plano_.branco(10);
        // T marks a synthetic account and F an analytic one.
        plano_.texto(sintetica ? QStringLiteral("T") : QStringLiteral("F"), 1);
        // TIP_PLA equal to 1 writes C; any other value, including an empty one, writes D.
        plano_.texto(q.field(QStringLiteral("TIP_PLA")).asInteger() == 1 ? QStringLiteral("C") : QStringLiteral("D"),
                     1);
        plano_.branco(5);
        plano_.branco(200);
        plano_.branco(1);
        plano_.branco(14);
        plano_.texto(e_->inscricao, 14);
        plano_.grava("2");
    }

    void bloco07(db::Query& q, int posicao) {
        bool ok = false;
        const qint64 codigo = q.field(QStringLiteral("COD_CEN")).asString().trimmed().toLongLong(&ok);
        plano_.inicia();
        plano_.texto(QStringLiteral("07"), 2);
        // A COD_CEN that is not a positive whole number is replaced by the row's position among
        // the cost centres, so a third row coded "A1" is written as 3.
        plano_.codigo(numero(ok && codigo > 0 ? codigo : posicao), 5, "centro de custos", avisos_);
        plano_.texto(q.field(QStringLiteral("NOM_CEN")).asString().trimmed(), 50);
        plano_.texto(e_->inscricao, 14);
        plano_.grava("7");
    }

    static QString historico(const QString& padrao, const QString& texto) {
        const QString t = RemoveQuebras(texto).trimmed();
        const QString p = padrao.trimmed();
        // The standard history's text comes first, then a space and the entry's own text without
        // its line breaks. With no standard history, only the entry's text remains.
        return p.isEmpty() ? t : p + QLatin1Char(' ') + t;
    }

    // Writes one side of the entry as four 10-wide fields: the reduced code, but only when the
    // side has an account; the managerial account; the cost centre; and a blank. The column names
    // also serve as the field names in warnings.
    void lado(db::Query& q, const char* conta, const char* reduzido, const char* gerencial, const char* centro) {
        if (q.field(QString::fromLatin1(conta)).asString().trimmed().isEmpty())
            lanc_.branco(10);
        else
            lanc_.codigo(numero(q.field(QString::fromLatin1(reduzido)).asInteger()), 10, reduzido, avisos_);
        lanc_.codigo(q.field(QString::fromLatin1(gerencial)).asString().trimmed(), 10, gerencial, avisos_);
        lanc_.codigo(q.field(QString::fromLatin1(centro)).asString().trimmed(), 10, centro, avisos_);
        lanc_.branco(10);
    }

    void bloco04(db::Query& q) {
        lanc_.inicia();
        lanc_.texto(QStringLiteral("04"), 2);
        lanc_.branco(6);
        lanc_.texto(q.field(QStringLiteral("DAT_LCT")).asDate().toString(QStringLiteral("yyyyMMdd")), 8);
        const QString lote = q.field(QStringLiteral("LOT_LCT")).asString();
        if (lote.trimmed().isEmpty()) {
            lanc_.branco(5);
        } else {
            const int barra = lote.indexOf(QLatin1Char('/'));
            // Only the number before the slash is kept, so "7/B" gives 7. A lot without a slash,
            // or with non-numeric text before it, is written as 0.
            const qint64 n = barra < 0 ? 0 : lote.left(barra).trimmed().toLongLong();
            lanc_.codigo(numero(n), 5, "lote", avisos_);
        }
        lanc_.branco(15);
        QString valor = q.field(QStringLiteral("VAL_LCT")).asMoney().format(QStringLiteral("0.00"));
        // Any comma in the formatted amount becomes the requested decimal separator, and the
        // result must fit in 17 characters or a warning is raised.
        valor.replace(QLatin1Char(','), p_.separadorDecimal);
        lanc_.codigo(valor, 17, "valor", avisos_);
        lanc_.branco(2);
        lanc_.texto(QStringLiteral("T"), 1);
        lanc_.branco(10);
        // The credit history comes before the debit one, and each is cut silently at 150
        // characters.
        lanc_.texto(historico(q.field(QStringLiteral("HIST_PAD_CRED")).asString(),
                              q.field(QStringLiteral("HVC_LCT")).asString()),
                    150);
        lanc_.texto(historico(q.field(QStringLiteral("HIST_PAD_DEB")).asString(),
                              q.field(QStringLiteral("HVD_LCT")).asString()),
                    150);
        lado(q, "CFC_LCT", "REDUZIDO_CRED", "CGC_LCT", "CCC_LCT");
        lado(q, "CFD_LCT", "REDUZIDO_DEB", "CGD_LCT", "CCD_LCT");
        // Fixed blank widths fill the remaining fields before the tax id closes the line.
        for (int w : {8 * 35, 8 * 3, 14, 1, 14, 1, 310, 30, 500})
            lanc_.branco(w);
        lanc_.texto(e_->inscricao, 14);
        lanc_.grava("Lançamentos");
    }

    const PedidoExportacaoCempro& p_;
    const ProgressoExportacao& progresso_;
    Saida& plano_;
    Saida& lanc_;
    QStringList& avisos_;
    const Empresa* e_ = nullptr;
};

} // namespace

ResultadoExportacao ExportaContabMilenium(const PedidoExportacaoCempro& pedido, const ProgressoExportacao& progresso) {
    ResultadoExportacao r;
    // The files go to a fixed subfolder of the chosen folder, and mkpath creates it along with any
    // missing parents.
    r.pastaExportacao =
        paths::resolve(paths::join(paths::semBarra(pedido.pasta), SubpastaExportacaoCempro()));
    if (!paths::mkpath(r.pastaExportacao)) {
        r.erro = QStringLiteral("O caminho informado não é um diretório válido.");
        return r;
    }
    Saida plano(r.pastaExportacao + QLatin1Char('/') + QLatin1String(ArquivoPlanoCempro),
                QString::fromLatin1(ArquivoPlanoCempro));
    Saida lanc(r.pastaExportacao + QLatin1Char('/') + QLatin1String(ArquivoLancamentosCempro),
               QString::fromLatin1(ArquivoLancamentosCempro));
    // If only the chart file opened, returning here leaves any older files untouched, since
    // uncommitted QSaveFile output is discarded.
    if (!plano.abre() || !lanc.abre()) {
        r.erro = QStringLiteral("O caminho informado não é um diretório válido.");
        return r;
    }
    Exportacao exportacao(pedido, progresso, plano, lanc, r.avisos);
    // Holds the company being processed, so the generic error message can name it.
    int atual = 0;
    try {
        for (int codigo : pedido.empresas) {
            atual = codigo;
            const std::optional<Empresa> e = leEmpresa(codigo);
            // A code whose company or folder is gone is passed over.
            if (!e || !paths::exists(e->pastaLancamentos))
                continue;
            // A failed table check ends the whole run, and lines already composed for earlier
            // companies are never committed.
            if (!verificaTabelas(*e)) {
                r.erro = QStringLiteral("Erro no Processo de Geração do Arquivo - Empresa : ") +
                         CodigoEmTresDigitos(codigo);
                return r;
            }
            exportacao.empresa(*e);
        }
    } catch (const FalhaBloco& f) {
        r.erro = QStringLiteral("Não foi possível gerar o Bloco %1!\r\n").arg(f.bloco) + f.motivo;
        return r;
    } catch (const std::exception& f) {
        r.erro = QStringLiteral("Erro no Processo de Geração do Arquivo - Empresa : ") +
                 CodigoEmTresDigitos(atual) + QStringLiteral("\r\n") +
                 QString::fromUtf8(f.what());
        return r;
    }
    // Both files take their names only now: a failure above left the old ones.
    if (!plano.confirma() || !lanc.confirma()) {
        r.erro = QStringLiteral("Não foi possível gravar os arquivos em ") + r.pastaExportacao;
        return r;
    }
    // Any warnings from cut codes remain in `r.avisos` alongside the success.
    r.ok = true;
    return r;
}
