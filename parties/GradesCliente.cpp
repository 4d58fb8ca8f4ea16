/*
 * Describes each client detail grid and converts its rows between the cell texts the window shows
 * and the records of the grid's child table. CarregaGrade reads a client's records into rows and
 * tags each row with its record number. While the user edits, the window checks cells with
 * ChecaCelula. Before a save, ValidaGrade checks the whole grid, LinhasParaGravar picks the rows
 * to write, and PreencheRegistroGrade fills one record per row. PreencheRegistroGrade does not
 * check anything itself: a bad date is cleared and a bad amount becomes a default Money, so
 * ValidaGrade has to pass first. The definitions are built once on the first call to Definicao and
 * shared by every function here.
 */
#include "parties/GradesCliente.h"

#include "core/Contexto.h"
#include "core/Validadores.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/text/Dates.h"
#include "platform/text/Money.h"

#include <map>

namespace {

// LinhaMarcada compares the last cell to this text exactly, so a cell holding " *" does not mark
// the row.
const QString Marca = QStringLiteral("*");
// The date mask with no digits typed in it. dataEmBranco treats it as blank only when the spacing
// matches exactly.
const QString MascaraDataVazia = QStringLiteral("  /  /    ");

// Partners: the stored field of each data column (civil status, dates and
// amounts are converted).
const QStringList CamposSocio = {
    QStringLiteral("nom_cqs"), QStringLiteral("nrg_cqs"), QStringLiteral("exp_cqs"), QStringLiteral("cpf_cqs"),
    QStringLiteral("end_cqs"), QStringLiteral("nro_cqs"), QStringLiteral("com_cqs"), QStringLiteral("bai_cqs"),
    QStringLiteral("cid_cqs"), QStringLiteral("uf_cqs"),  QStringLiteral("cep_cqs"), QStringLiteral("frs_cqs"),
    QStringLiteral("fcl_cqs"), QStringLiteral("ema_cqs"), QStringLiteral("civ_cqs"), QStringLiteral("nas_cqs"),
    QStringLiteral("ing_cqs"), QStringLiteral("jun_cqs"), QStringLiteral("icm_cqs"), QStringLiteral("rec_cqs"),
    QStringLiteral("par_cqs"), QStringLiteral("apo_cqs"), QStringLiteral("moe_cqs"), QStringLiteral("sit_cqs"),
};

// Each entry fills the DefinicaoGrade fields in declaration order: tipo, pagina, nomeGrade,
// tabela, trava, campoCliente, campoNumero, titulos, larguras, colunasData, colunaMes,
// textoGravando, colunasValor. The widths list has one entry per title.
std::map<GradeCliente, DefinicaoGrade> montaDefinicoes() {
    std::map<GradeCliente, DefinicaoGrade> d;
    // Twenty-five titles give 24 data columns, one for each entry of CamposSocio. Columns 15–19
    // are dates and columns 20 and 21 are amounts.
    d[GradeCliente::QuadroSocial] = {
        GradeCliente::QuadroSocial,
        QStringLiteral("Quadro Social"),
        QStringLiteral("Grade_QSoc"),
        QStringLiteral("TbCliQS"),
        QStringLiteral("TbCliQS"),
        QStringLiteral("cli_cqs"),
        QStringLiteral("cod_cqs"),
        {QStringLiteral("Nome"), QStringLiteral("RG"), QStringLiteral("Expedidor"), QStringLiteral("CPF"),
         QStringLiteral("Endereço"), QStringLiteral("Número"), QStringLiteral("Complemento"),
         QStringLiteral("Bairro"), QStringLiteral("Cidade"), QStringLiteral("UF"), QStringLiteral("CEP"),
         QStringLiteral("Telefone Res."), QStringLiteral("Telefone Celular"), QStringLiteral("E-mail"),
         QStringLiteral("Estado Civil"), QStringLiteral("Data Nascimento"), QStringLiteral("Data Ingresso"),
         QStringLiteral("Saída Junta Com."), QStringLiteral("Saída ICMS"), QStringLiteral("Saída Rec. Federal"),
         QStringLiteral("Perc. Participação"), QStringLiteral("Aporte Financeiro"), QStringLiteral("Moeda"),
         QStringLiteral("Situação"), QStringLiteral("Excluir")},
        {312, 127, 70, 130, 315, 79, 134, 136, 233, 29, 78, 128, 129, 325, 105, 112, 112, 118, 127, 128, 133, 141,
         84, 84, 78},
        {15, 16, 17, 18, 19},
        -1,
        QStringLiteral("Gravando dados do Quadro Social..."),
        {20, 21},
    };
    d[GradeCliente::Enquadramentos] = {
        GradeCliente::Enquadramentos,
        QStringLiteral("Enquadramentos"),
        QStringLiteral("Grade_Enq"),
        QStringLiteral("TbCliEnq"),
        QStringLiteral("TbCliEnq"),
        QStringLiteral("cli_ceq"),
        QStringLiteral("cod_ceq"),
        {QStringLiteral("Categoria"), QStringLiteral("Modalidade"), QStringLiteral("Data"), QStringLiteral("Excluir")},
        {158, 208, 115, 78},
        {2},
        -1,
        QStringLiteral("Gravando dados dos Enquadramentos..."),
        {},
    };
    d[GradeCliente::Matriculas] = {
        GradeCliente::Matriculas,
        QStringLiteral("Matrículas"),
        QStringLiteral("Grade_Mat"),
        QStringLiteral("TbCliMV"),
        QStringLiteral("TbCliMV"),
        QStringLiteral("cli_cmv"),
        QStringLiteral("cod_cmv"),
        {QStringLiteral("Orgão"), QStringLiteral("Descrição"), QStringLiteral("Número"), QStringLiteral("Vencto"),
         QStringLiteral("Excluir")},
        {236, 197, 89, 88, 64},
        {3},
        -1,
        QStringLiteral("Gravando dados do Matrículas..."),
        {},
    };
    // There is no record-number field, so loaded rows keep registro 0 and the query sorts by
    // client only. Column 0 takes the month mask.
    d[GradeCliente::Faturamento] = {
        GradeCliente::Faturamento,
        QStringLiteral("Faturamento"),
        QStringLiteral("Grade_Fat"),
        QStringLiteral("TbCliFat"),
        QStringLiteral("TbCliFat"),
        QStringLiteral("cli_fat"),
        QString(),
        {QStringLiteral("Competência"), QStringLiteral("Vendas"), QStringLiteral("Compras"), QStringLiteral("Excluir")},
        {106, 132, 126, 64},
        {},
        0,
        QStringLiteral("Gravando dados do Faturamento..."),
        {1, 2},
    };
    // Produtos and Servicos share TbPCli and the page caption. CarregaGrade tells them apart only
    // by the item type in its join.
    d[GradeCliente::Produtos] = {
        GradeCliente::Produtos,
        QStringLiteral("Produtos/Serviços"),
        QStringLiteral("Grade_Produtos"),
        QStringLiteral("TbPCli"),
        QStringLiteral("TbPCli"),
        QStringLiteral("Cli_PCli"),
        QStringLiteral("Cod_PCli"),
        {QStringLiteral("Nome"), QStringLiteral("Data Aquisição"), QStringLiteral("Situação"), QStringLiteral("Excluir")},
        {369, 110, 83, 64},
        {1},
        -1,
        QStringLiteral("Gravando dados de Clientes..."),
        {},
    };
    d[GradeCliente::Servicos] = {
        GradeCliente::Servicos,
        QStringLiteral("Produtos/Serviços"),
        QStringLiteral("Grade_Servicos"),
        QStringLiteral("TbPCli"),
        QStringLiteral("TbPCli"),
        QStringLiteral("Cli_PCli"),
        QStringLiteral("Cod_PCli"),
        {QStringLiteral("Serviços"), QStringLiteral("Data Aquisição"), QStringLiteral("Excluir")},
        {388, 112, 78},
        {1},
        -1,
        QStringLiteral("Gravando dados de Clientes..."),
        {},
    };
    // These two grids have an empty table, so CarregaGrade gives them a single blank row and
    // GradesGravadas leaves them out.
    d[GradeCliente::ProdutosVinculados] = {
        GradeCliente::ProdutosVinculados,
        QStringLiteral("Produtos"),
        QStringLiteral("Grade_ProdVin"),
        {}, {}, {}, {},
        {QStringLiteral("Nome"), QStringLiteral("Excluir")},
        {513, 86},
        {},
        -1,
        {},
        {},
    };
    d[GradeCliente::Moratoria] = {
        GradeCliente::Moratoria,
        QStringLiteral("Moratória"),
        QStringLiteral("Grade_Moratoria"),
        {}, {}, {}, {},
        {QStringLiteral("Data"), QStringLiteral("Status"), QStringLiteral("Excluir")},
        {100, 95, 113},
        {0},
        -1,
        {},
        {},
    };
    return d;
}

// A column past the end of a short row reads as an empty cell.
QString celula(const LinhaGrade& linha, int coluna) {
    return coluna < linha.celulas.size() ? linha.celulas[coluna] : QString();
}

// Accepts three blank forms: whitespace only, the full empty mask, and that mask trimmed to "/
// /".
bool dataEmBranco(const QString& texto) {
    return texto.trimmed().isEmpty() || texto == MascaraDataVazia || texto.trimmed() == QStringLiteral("/  /");
}

// An amount as typed or shown ("1.500,00", "1500", "12,5").
bool valorValido(const QString& texto, Money* valor = nullptr) {
    Money m;
    // The parsed value is discarded when the caller passes no pointer. ChecaCelula uses that to
    // test a cell without converting it.
    if (!Money::parseTyped(texto.trimmed(), m, 2, Money::Sign::Refused))
        return false;
    if (valor)
        *valor = m;
    return true;
}

// When the text does not parse, the result is whatever a default-built Money holds. ValidaGrade
// must have refused such a cell before this is used for storage.
Money valorDaCelula(const QString& texto) {
    Money m;
    valorValido(texto, &m);
    return m;
}

// Sends a double through Money so it can use the same format patterns as the money fields. Used
// for par_cqs, which is read as a float.
QString formata(double valor, const char* formato) {
    return Money::fromDouble(valor).format(QString::fromLatin1(formato));
}

// A null stored date shows as an empty cell, which dataEmBranco reads as blank again, so loading
// and saving keeps it empty.
QString dataTexto(const QDate& data) {
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Takes the leading code character from texts such as "2 - UNIAO". Blank text gives a null QChar.
QChar primeiro(const QString& texto) {
    const QString t = texto.trimmed();
    return t.isEmpty() ? QChar() : t[0];
}

// The code of the civil status text: "0".."5", "6" for any other text.
QString codigoEstadoCivil(const QString& texto) {
    // For example, "Solteiro(a)" becomes "1" and a blank cell becomes "6". CarregaGrade shows "6"
    // as an empty cell because it only maps codes 0–5.
    const int i = EstadosCivis().indexOf(texto.trimmed());
    return QString::number(i < 0 ? 6 : i);
}

} // namespace

const DefinicaoGrade& Definicao(GradeCliente tipo) {
    // The function-local static is built on the first call only. at() throws for a value with no
    // entry, and every enumerator has one above.
    static const std::map<GradeCliente, DefinicaoGrade> definicoes = montaDefinicoes();
    return definicoes.at(tipo);
}

QList<GradeCliente> GradesGravadas() {
    return {GradeCliente::Produtos, GradeCliente::Servicos, GradeCliente::QuadroSocial,
            GradeCliente::Enquadramentos, GradeCliente::Matriculas, GradeCliente::Faturamento};
}

QStringList CategoriasEnquadramento() {
    return {QStringLiteral("0 - MUNICIPIO"), QStringLiteral("1 - ESTADO"), QStringLiteral("2 - UNIAO"),
            QStringLiteral("3 - IPI"), QStringLiteral("4 - APURAÇÃO DE LUCRO")};
}

// The category's leading digit picks the list. A blank or non-digit text counts as 0, and digits
// 5–9 give an empty list. For example, "2 - UNIAO" gives the three SIMPLES/NORMAL texts.
QStringList ModalidadesDaCategoria(const QString& categoria) {
    const QChar c = primeiro(categoria);
    const int n = c.isDigit() ? c.digitValue() : 0;
    switch (n) {
    case 0:
        return {QStringLiteral("0 - CONTRIBUINTE"), QStringLiteral("5 - CONTRIBUINTE - MICROEMPRESA"),
                QStringLiteral("1 - NÃO CONTRIBUINTE")};
    case 1:
        return {QStringLiteral("2 - MICROEMPRESA"), QStringLiteral("3 - EPP"), QStringLiteral("4 - MODALIDADE GERAL")};
    case 2:
        return {QStringLiteral("2 - SIMPLES - MICROEMPRESA"), QStringLiteral("3 - SIMPLES - EPP"),
                QStringLiteral("4 - NORMAL")};
    case 3:
        return {QStringLiteral("0 - CONTRIBUINTE"), QStringLiteral("1 - NÃO CONTRIBUINTE")};
    case 4:
        return {QStringLiteral("6 - LUCRO REAL"), QStringLiteral("7 - LUCRO PRESUMIDO")};
    default:
        return {};
    }
}

// Rebuilds the shown text from the stored one-character codes. Codes 2–4 read differently under
// category 2: with modality "3", category "1" gives "3 - EPP" and category "2" gives "3 - SIMPLES
// - EPP".
QString TextoModalidade(const QString& categoria, const QString& modalidade) {
    const bool uniao = primeiro(categoria) == u'2';
    switch (primeiro(modalidade).unicode()) {
    case '0': return QStringLiteral("0 - CONTRIBUINTE");
    case '1': return QStringLiteral("1 - NÃO CONTRIBUINTE");
    case '2': return uniao ? QStringLiteral("2 - SIMPLES - MICROEMPRESA") : QStringLiteral("2 - MICROEMPRESA");
    case '3': return uniao ? QStringLiteral("3 - SIMPLES - EPP") : QStringLiteral("3 - EPP");
    case '4': return uniao ? QStringLiteral("4 - NORMAL") : QStringLiteral("4 - MODALIDADE GERAL");
    case '5': return QStringLiteral("5 - CONTRIBUINTE - MICROEMPRESA");
    case '6': return QStringLiteral("6 - LUCRO REAL");
    case '7': return QStringLiteral("7 - LUCRO PRESUMIDO");
    default: return {};
    }
}

QStringList EstadosCivis() {
    return {QStringLiteral("Casado(a)"),    QStringLiteral("Solteiro(a)"), QStringLiteral("Separado(a)"),
            QStringLiteral("Divorciado(a)"), QStringLiteral("Viúvo(a)"),    QStringLiteral("União Estável")};
}

QDate DataDaCelula(const QString& texto, bool* valida) {
    // A blank cell is valid and gives a null date. Callers that need a date must also test
    // isValid, as dataOk in ChecaCelula does.
    if (dataEmBranco(texto)) {
        if (valida)
            *valida = true;
        return {};
    }
    // A date typed into the mask reads as the field's check reads it
    // ("2 /1 /25" is 02/01/2025): a date that passes is never stored blank.
    const QDate d = datas::fromText(texto.trimmed());
    if (valida)
        *valida = d.isValid();
    return d;
}

// A row with no cells counts as empty, because celula returns "" for column 0. The sales grid's
// empty "  /    " mask trims to "/".
bool LinhaVazia(GradeCliente tipo, const LinhaGrade& linha) {
    const QString c0 = celula(linha, 0).trimmed();
    if (c0.isEmpty())
        return true;
    return tipo == GradeCliente::Faturamento && c0 == QStringLiteral("/");
}

// The row has one cell per title, the Excluir cell included. That lets CarregaGrade assign data
// cells by index and LinhaMarcada find the mark in the last cell.
LinhaGrade LinhaEmBranco(GradeCliente tipo) {
    LinhaGrade l;
    for (int i = 0; i < Definicao(tipo).titulos.size(); ++i)
        l.celulas << QString();
    return l;
}

bool LinhaMarcada(const LinhaGrade& linha) {
    return !linha.celulas.isEmpty() && linha.celulas.last() == Marca;
}

// dataOk needs a real date, because a blank cell gives a null date that is not valid. dataOuBranco
// also accepts blank.
QString ChecaCelula(GradeCliente tipo, const LinhaGrade& linha, int coluna) {
    const QString texto = celula(linha, coluna);
    const QString t = texto.trimmed();
    const auto dataOk = [&] {
        bool ok = false;
        return DataDaCelula(texto, &ok).isValid() && ok;
    };
    const auto dataOuBranco = [&] {
        bool ok = false;
        DataDaCelula(texto, &ok);
        return ok;
    };
    switch (tipo) {
    case GradeCliente::QuadroSocial:
        switch (coluna) {
        case 0:
            return t.isEmpty() ? QStringLiteral("Nome é um campo obrigatório!") : QString();
        case 1:
            if (t.isEmpty())
                return QStringLiteral("RG é um campo obrigatório!");
            // Counts every character of the trimmed text, punctuation included.
            return t.size() < 10 ? QStringLiteral("RG não pode ser menor que 10 dígitos!") : QString();
        case 3:
            if (t.isEmpty())
                return QStringLiteral("CPF é um campo obrigatório!");
            return TChecaCPF().ValidaCPF(t) ? QString() : QStringLiteral("CPF inválido!");
        case 15: // no rule of its own; a date that cannot be stored is refused all the same
            return dataOuBranco() ? QString() : QStringLiteral("Data inválida!");
        case 16:
            return dataOk() ? QString() : QStringLiteral("Data inválida!");
        case 17:
            return dataOuBranco() ? QString() : QStringLiteral("Data de saída da Junta Comercial inválida!");
        case 18:
            return dataOuBranco() ? QString() : QStringLiteral("Data de saída do ICMS inválida!");
        case 19:
            return dataOuBranco() ? QString() : QStringLiteral("Data de saída da Receita Federal inválida!");
        case 20:
        case 21:
            return valorValido(texto) ? QString() : QStringLiteral("Valor inválido!");
        default:
            return {};
        }
    case GradeCliente::Enquadramentos:
        switch (coluna) {
        case 0:
            return t.isEmpty() ? QStringLiteral("Categoria é um campo obrigatório!") : QString();
        case 1:
            return t.isEmpty() ? QStringLiteral("Modalidade é um campo obrigatório!") : QString();
        case 2:
            return dataOk() ? QString() : QStringLiteral("Data inválida!");
        default:
            return {};
        }
    case GradeCliente::Matriculas:
        switch (coluna) {
        case 0:
            return t.isEmpty() ? QStringLiteral("Orgão é um campo obrigatório!") : QString();
        case 1:
            return t.isEmpty() ? QStringLiteral("Descrição da matrícula é um campo obrigatório!") : QString();
        case 3:
            return dataOk() ? QString() : QStringLiteral("Data inválida!");
        default:
            return {};
        }
    case GradeCliente::Faturamento:
        switch (coluna) {
        // Reads the text as "MM/YYYY". For "03/2024" the month is 3 and the year 2024, so it
        // passes. "13/2024" fails on the month. "03/24" fails because the year text has only 2
        // characters. Years must lie between 1975 and 2074.
        case 0: {
            if (t.isEmpty() || t == QStringLiteral("/"))
                return QStringLiteral("Competência é um campo obrigatório!");
            bool ok = false;
            const int mes = t.mid(0, 2).trimmed().toInt(&ok);
            if (!ok || mes < 1 || mes > 12)
                return QStringLiteral("Mês inválido!");
            const int ano = t.mid(3, 4).trimmed().toInt(&ok);
            if (!ok || t.mid(3, 4).trimmed().size() != 4 || ano < 1975 || ano > 2074)
                return QStringLiteral("Ano inválido. Preencha o ano com 4 dígitos!");
            return {};
        }
        case 1:
        case 2:
            if (t.isEmpty())
                return coluna == 1 ? QStringLiteral("Valor de vendas é um campo obrigatório!")
                                   : QStringLiteral("Valor de compras é um campo obrigatório!");
            return valorValido(texto) ? QString() : QStringLiteral("Valor inválido!");
        default:
            return {};
        }
    case GradeCliente::Produtos:
    case GradeCliente::Servicos:
        if (coluna == 0 && t.isEmpty())
            return tipo == GradeCliente::Produtos ? QStringLiteral("Produto inválido!")
                                                  : QStringLiteral("Serviço inválido!");
        // The date is checked only once the item name is filled. A blank date is accepted.
        if (coluna == 1 && !celula(linha, 0).trimmed().isEmpty() && !dataOuBranco())
            return QStringLiteral("Data inválida!");
        return {};
    case GradeCliente::ProdutosVinculados:
        return coluna == 0 && t.isEmpty() ? QStringLiteral("Produto inválido!") : QString();
    case GradeCliente::Moratoria:
        // Only a blank date is refused here. Any other text passes this check.
        return coluna == 0 && dataEmBranco(texto) ? QStringLiteral("Data inválida!") : QString();
    }
    return {};
}

FalhaGrade ValidaGrade(GradeCliente tipo, const DadosGrade& grade) {
    FalhaGrade falha;
    // The default FalhaGrade has linha -1, so passou() is true for an empty grid or a single empty
    // row.
    if (grade.isEmpty() || (grade.size() == 1 && LinhaVazia(tipo, grade[0])))
        return falha;
    const int colunas = Definicao(tipo).colunasDados();
    for (int l = 0; l < grade.size(); ++l) {
        const LinhaGrade& linha = grade[l];
        // The item grids store every row but a trailing empty one.
        if ((tipo == GradeCliente::Produtos || tipo == GradeCliente::Servicos) && l == grade.size() - 1 &&
            LinhaVazia(tipo, linha))
            break;
        for (int c = 0; c < colunas; ++c) {
            QString mensagem = ChecaCelula(tipo, linha, c);
            // Runs the key checks on column 0 only, after that cell's own check has passed and the
            // row is not empty. A registration needs a numeric, non-zero agency key. An item row
            // needs any non-blank code. Rows marked "*" are checked like the rest.
            if (mensagem.isEmpty() && c == 0 && !LinhaVazia(tipo, linha)) {
                bool ok = false;
                const int chave = linha.codigo.trimmed().toInt(&ok);
                if (tipo == GradeCliente::Matriculas && (!ok || chave == 0))
                    mensagem = QStringLiteral("Orgão é um campo obrigatório!");
                if ((tipo == GradeCliente::Produtos || tipo == GradeCliente::Servicos) &&
                    linha.codigo.trimmed().isEmpty())
                    mensagem = tipo == GradeCliente::Produtos ? QStringLiteral("Produto não encontrado!")
                                                              : QStringLiteral("Serviço não encontrado!");
            }
            // Stops at the first failure in row-then-column order. The window gets one cell to
            // move to.
            if (!mensagem.isEmpty())
                return {l, c, mensagem};
        }
    }
    return falha;
}

// Works on a copy. With more than one row, only the trailing empty row is dropped, and then marked
// rows are removed. For example, [A, B*, empty] becomes [A].
DadosGrade LinhasParaGravar(GradeCliente tipo, const DadosGrade& grade) {
    DadosGrade linhas = grade;
    if (linhas.size() == 1 && LinhaVazia(tipo, linhas[0]))
        return {};
    if (linhas.size() > 1 && LinhaVazia(tipo, linhas.last()))
        linhas.removeLast();
    DadosGrade r;
    for (const LinhaGrade& l : linhas)
        if (!LinhaMarcada(l))
            r << l;
    return r;
}

// Writes fields by name, so the values do not depend on the order in which the record's fields
// were defined.
void PreencheRegistroGrade(GradeCliente tipo, const LinhaGrade& linha, db::Table& t) {
    const auto data = [&](int coluna) { return DataDaCelula(celula(linha, coluna)); };
    switch (tipo) {
    case GradeCliente::QuadroSocial:
        // Cells 0–13 go straight to the first fourteen names of CamposSocio, trimmed. Cells 22 and
        // 23 below are stored untrimmed.
        for (int c = 0; c <= 13; ++c)
            t.field(CamposSocio[c]).setString(celula(linha, c).trimmed());
        t.field(QStringLiteral("civ_cqs")).setString(codigoEstadoCivil(celula(linha, 14)));
        // A blank or unreadable date clears the field instead of writing an invalid date.
        for (int c = 15; c <= 19; ++c) {
            const QDate d = data(c);
            if (d.isValid())
                t.field(CamposSocio[c]).setDate(d);
            else
                t.field(CamposSocio[c]).clear();
        }
        t.field(QStringLiteral("par_cqs")).setMoney(valorDaCelula(celula(linha, 20)));
        t.field(QStringLiteral("apo_cqs")).setMoney(valorDaCelula(celula(linha, 21)));
        t.field(QStringLiteral("moe_cqs")).setString(celula(linha, 22));
        t.field(QStringLiteral("sit_cqs")).setString(celula(linha, 23));
        break;
    case GradeCliente::Enquadramentos:
        // Stores only the leading code character: "2 - UNIAO" becomes "2". The date is set without
        // a validity branch because ValidaGrade's dataOk already refused a blank or invalid column
        // 2.
        t.field(QStringLiteral("cat_ceq")).setString(QString(primeiro(celula(linha, 0))));
        t.field(QStringLiteral("mod_ceq")).setString(QString(primeiro(celula(linha, 1))));
        t.field(QStringLiteral("dat_ceq")).setDate(data(2));
        break;
    case GradeCliente::Matriculas: {
        // The key comes from codigo, not from the shown agency name. Non-numeric text converts to
        // 0, which ValidaGrade refuses.
        t.field(QStringLiteral("org_cmv")).setInteger(linha.codigo.trimmed().toInt());
        t.field(QStringLiteral("des_cmv")).setString(celula(linha, 1).trimmed());
        t.field(QStringLiteral("nro_cmv")).setString(celula(linha, 2).trimmed());
        const QDate d = data(3);
        if (d.isValid())
            t.field(QStringLiteral("ven_cmv")).setDate(d);
        else
            t.field(QStringLiteral("ven_cmv")).clear();
        break;
    }
    case GradeCliente::Faturamento: {
        // Keeps only the digits, so "03/2024" is stored as "032024". CarregaGrade splits that back
        // into "03/2024".
        QString digitos;
        for (QChar ch : celula(linha, 0).trimmed())
            if (ch.isDigit())
                digitos += ch;
        t.field(QStringLiteral("cpt_fat")).setString(digitos);
        t.field(QStringLiteral("ven_fat")).setMoney(valorDaCelula(celula(linha, 1)));
        t.field(QStringLiteral("com_fat")).setMoney(valorDaCelula(celula(linha, 2)));
        break;
    }
    case GradeCliente::Produtos:
    case GradeCliente::Servicos: {
        t.field(QStringLiteral("Pro_PCli")).setString(linha.codigo.trimmed());
        const QDate d = data(1);
        if (d.isValid())
            t.field(QStringLiteral("Dat_PCli")).setDate(d);
        else
            t.field(QStringLiteral("Dat_PCli")).clear();
        if (tipo == GradeCliente::Produtos)
            t.field(QStringLiteral("mnt_pcli")).setString(celula(linha, 2).toUpper());
        break;
    }
    case GradeCliente::ProdutosVinculados:
    case GradeCliente::Moratoria:
        break;
    }
}

// A grid without a table returns one blank row without touching the database.
DadosGrade CarregaGrade(GradeCliente tipo, int cliente) {
    DadosGrade grade;
    const DefinicaoGrade& def = Definicao(tipo);
    if (def.tabela.isEmpty())
        return {LinhaEmBranco(tipo)};
    db::Query q;
    q.setName(QStringLiteral("QGradeCliente"));
    q.setDatabaseName(DiretorioCentral);
    const bool itens = tipo == GradeCliente::Produtos || tipo == GradeCliente::Servicos;
    if (itens) {
        // The join with TbIte on item code and type ("1" for products, "3" for services) drops
        // rows whose item is missing or of the other type. Those rows get no registro, so the save
        // leaves them alone.
        q.setSql(QStringLiteral("SELECT P.Cod_PCli, P.Pro_PCli, P.Dat_PCli, P.mnt_pcli, I.nom_ite FROM TbPCli P, TbIte I "
                                "WHERE P.Cli_PCli = :C AND I.cdi_ite = P.Pro_PCli AND I.tip_ite = :T "
                                "ORDER BY P.Cli_PCli, P.Pro_PCli, P.Cod_PCli"));
        q.setParam(QStringLiteral("T"), tipo == GradeCliente::Produtos ? QStringLiteral("1") : QStringLiteral("3"));
    } else {
        // The table and field names come from the fixed definitions. Only the client code goes in
        // as a parameter.
        q.setSql(QStringLiteral("SELECT * FROM ") + def.tabela + QStringLiteral(" WHERE ") + def.campoCliente +
                 QStringLiteral(" = :C ORDER BY ") + def.campoCliente +
                 (def.campoNumero.isEmpty() ? QString() : QStringLiteral(", ") + def.campoNumero));
    }
    q.setParam(QStringLiteral("C"), cliente);
    q.open();
    for (; !q.eof(); q.next()) {
        // Every row starts blank, so unused cells and the deletion-mark cell are empty.
        LinhaGrade l = LinhaEmBranco(tipo);
        if (!def.campoNumero.isEmpty())
            l.registro = q.field(def.campoNumero).asInteger();
        switch (tipo) {
        case GradeCliente::QuadroSocial: {
            for (int c = 0; c <= 13; ++c)
                l.celulas[c] = q.field(CamposSocio[c]).asString();
            const QString civ = q.field(QStringLiteral("civ_cqs")).asString().trimmed();
            // Only a single digit from 0 to 5 maps to a civil status. Anything else, including the
            // "6" that codigoEstadoCivil stores for unknown text, shows as empty.
            const int i = civ.size() == 1 && civ[0] >= u'0' && civ[0] <= u'5' ? civ.toInt() : -1;
            l.celulas[14] = i < 0 ? QString() : EstadosCivis()[i];
            for (int c = 15; c <= 19; ++c)
                l.celulas[c] = dataTexto(q.field(CamposSocio[c]).asDate());
            l.celulas[20] = formata(q.field(QStringLiteral("par_cqs")).asFloat(), "##0.00");
            l.celulas[21] = q.field(QStringLiteral("apo_cqs")).asMoney().format(QStringLiteral("#,###,##0.00"));
            l.celulas[22] = q.field(QStringLiteral("moe_cqs")).asString();
            l.celulas[23] = q.field(QStringLiteral("sit_cqs")).asString();
            break;
        }
        case GradeCliente::Enquadramentos: {
            const QString cat = q.field(QStringLiteral("cat_ceq")).asString().trimmed();
            // A category other than a single digit 0–4 skips the row through continue, before the
            // row is appended. The row is neither shown nor listed by RegistrosCarregados.
            if (cat.size() != 1 || cat[0] < u'0' || cat[0] > u'4')
                continue;
            l.celulas[0] = CategoriasEnquadramento()[cat.toInt()];
            l.celulas[1] = TextoModalidade(cat, q.field(QStringLiteral("mod_ceq")).asString());
            l.celulas[2] = dataTexto(q.field(QStringLiteral("dat_ceq")).asDate());
            break;
        }
        case GradeCliente::Matriculas: {
            const qint64 orgao = q.field(QStringLiteral("org_cmv")).asInteger();
            l.codigo = QString::number(orgao);
            // Each registration opens its own query for the agency name in the Tabelas database. A
            // missing agency or a failed open skips the row the same way as above.
            db::Query o;
            o.setName(QStringLiteral("QOrgao"));
            o.setDatabaseName(DiretorioRaiz + QStringLiteral("Tabelas"));
            o.setSql(QStringLiteral("SELECT nom_org FROM TbOrg WHERE cod_org = :O"));
            o.setParam(QStringLiteral("O"), orgao);
            try {
                o.open();
                if (o.eof())
                    continue; // an agency gone from TbOrg: the row is kept, not shown
                l.celulas[0] = o.field(0).asString();
            } catch (...) {
                continue; // no agencies table: nothing to show the rows by
            }
            l.celulas[1] = q.field(QStringLiteral("des_cmv")).asString();
            l.celulas[2] = q.field(QStringLiteral("nro_cmv")).asString();
            l.celulas[3] = dataTexto(q.field(QStringLiteral("ven_cmv")).asDate());
            break;
        }
        case GradeCliente::Faturamento: {
            const QString cpt = q.field(QStringLiteral("cpt_fat")).asString();
            // "032024" becomes "03/2024". Shorter stored text gives a shorter cell, which
            // ChecaCelula would refuse on the next save.
            l.celulas[0] = cpt.mid(0, 2) + QStringLiteral("/") + cpt.mid(2, 4);
            l.celulas[1] = q.field(QStringLiteral("ven_fat")).asMoney().format(QStringLiteral("#0.00"));
            l.celulas[2] = q.field(QStringLiteral("com_fat")).asMoney().format(QStringLiteral("#0.00"));
            break;
        }
        case GradeCliente::Produtos:
        case GradeCliente::Servicos:
            l.celulas[0] = q.field(QStringLiteral("nom_ite")).asString();
            l.codigo = q.field(QStringLiteral("Pro_PCli")).asString();
            l.celulas[1] = dataTexto(q.field(QStringLiteral("Dat_PCli")).asDate());
            if (tipo == GradeCliente::Produtos)
                l.celulas[2] = q.field(QStringLiteral("mnt_pcli")).asString();
            break;
        case GradeCliente::ProdutosVinculados:
        case GradeCliente::Moratoria:
            break;
        }
        grade << l;
    }
    // Returns at least one row, so the window always has a row to edit.
    if (grade.isEmpty())
        grade << LinhaEmBranco(tipo);
    return grade;
}

// Rows typed in the window have registro 0 and are left out. So are all rows of the sales grid,
// whose definition has no record-number field.
QList<qint64> RegistrosCarregados(const DadosGrade& grade) {
    QList<qint64> registros;
    for (const LinhaGrade& l : grade)
        if (l.registro > 0)
            registros << l.registro;
    return registros;
}
