#pragma once

// The client card's detail grids as data: the partners, tax regimes,
// registrations and monthly sales, and the products and services the client
// has. Each grid is a list of rows of cell texts as the card shows them (the
// last cell the deletion mark "*"); a row may also carry the key of the record
// its first cell names (the agency, the item). What the grid of each kind
// looks like, how a cell is checked, which rows are stored and how a stored
// row becomes cells again lives here, one pattern for every grid, so the
// window only draws and moves the cursor.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Table;
}

enum class GradeCliente {
    QuadroSocial,   // partners, TbCliQS
    Enquadramentos, // tax regimes by date, TbCliEnq
    Matriculas,     // registrations at public agencies, TbCliMV
    Faturamento,    // monthly sales and purchases, TbCliFat
    Produtos,       // items of type "1" in TbPCli
    Servicos,       // items of type "3" in TbPCli
    ProdutosVinculados, // edited only, never stored
    Moratoria,          // edited only, never stored
};

struct LinhaGrade {
    QStringList celulas; // data columns and, last, the deletion mark
    QString codigo;      // key of the record named in column 0 (agency code, item internal code)
    qint64 registro = 0; // record number of the stored row it was loaded from (0: typed here)
    // Rows are alike when they show the same: the record they came from is
    // bookkeeping of the save, not content.
    bool operator==(const LinhaGrade& o) const { return celulas == o.celulas && codigo == o.codigo; }
};
using DadosGrade = QList<LinhaGrade>;

struct DefinicaoGrade {
    GradeCliente tipo;
    QString pagina;       // caption of the card page that shows it
    QString nomeGrade;    // objectName: "Grade_QSoc"
    QString tabela;       // child table ("" for the grids never stored)
    QString trava;        // semaphore name of the table
    QString campoCliente; // the client's code in the child table
    QString campoNumero;  // table-wide record number ("" when none)
    QStringList titulos;  // including "Excluir"
    QList<int> larguras;
    QList<int> colunasData; // cells with the date mask "!99/99/9999;1;_"
    int colunaMes = -1;     // the month mask "!99/9999;1;_"
    QString textoGravando;  // status while the rows are written
    QList<int> colunasValor; // amounts and rates, typed with two decimals at most
    int colunasDados() const { return int(titulos.size()) - 1; }
};

const DefinicaoGrade& Definicao(GradeCliente tipo);
// The grids whose rows are stored (the ones the save and the deletion touch).
QList<GradeCliente> GradesGravadas();

// A row with no cell or an empty first cell; in the sales grid also the blank
// month mask "/".
bool LinhaVazia(GradeCliente tipo, const LinhaGrade& linha);
// A new empty row of the grid's shape.
LinhaGrade LinhaEmBranco(GradeCliente tipo);
// The row is marked for deletion ("*" in its last cell).
bool LinhaMarcada(const LinhaGrade& linha);

// The cell check made while the cursor leaves a cell, without the lookups of
// agencies and items (the window makes those): the message when it fails,
// empty when it passes.
QString ChecaCelula(GradeCliente tipo, const LinhaGrade& linha, int coluna);

struct FalhaGrade {
    int linha = -1; // index in the grid's data rows
    int coluna = -1;
    QString mensagem;
    bool passou() const { return linha < 0; }
};
// The check of the whole grid before anything is written: every cell of
// every row, including the dates and amounts the save converts (a single
// empty row passes; any other empty row fails like a filled one). The
// registrations also need the agency's key.
FalhaGrade ValidaGrade(GradeCliente tipo, const DadosGrade& grade);

// The rows to store: none for a single empty row, the trailing empty row
// dropped, rows marked "*" left out.
DadosGrade LinhasParaGravar(GradeCliente tipo, const DadosGrade& grade);

// Writes one grid row into the child record being appended (not the record
// number nor the client's code).
void PreencheRegistroGrade(GradeCliente tipo, const LinhaGrade& linha, db::Table& registro);

// The client's stored rows as the grid shows them (in the order of the
// table's client index; regimes of an unknown category, registrations whose
// agency is missing and item rows whose item is missing or of another type
// are left out), each with its record number. At least one row.
DadosGrade CarregaGrade(GradeCliente tipo, int cliente);
// The record numbers of the rows a grid loaded: the rows its save may delete
// and rewrite; the rows it left out stay as they are.
QList<qint64> RegistrosCarregados(const DadosGrade& grade);

// Texts of the regimes grid.
QStringList CategoriasEnquadramento();
QStringList ModalidadesDaCategoria(const QString& categoria);
QString TextoModalidade(const QString& categoria, const QString& modalidade);
QStringList EstadosCivis();

// A cell's date: "dd/mm/yyyy" or "dd/mm/yy", day and month of one or two
// digits with the mask's blanks around them; blank or the empty mask give a
// null date (with `valida` true); anything else an invalid one.
QDate DataDaCelula(const QString& texto, bool* valida = nullptr);
