#pragma once

// The import of plain text files into the working company: standard
// histories (TbHis), accounts (the company's chart) and the print image of an
// entries listing (TbLct, origin "PDS").
//
//   AmbienteImportaTexto amb = AmbienteImportaTexto::doContexto();
//   ResultadoImportaTexto r = ImportaHistoricos(amb, caminho);
//   if (!r.ok) msg::error(r.mensagem);
//
// Every file is untrusted: it is read line by line, holding only the lines of
// the record being read (size and line length bounded), Windows-1252 with
// CR LF (LF alone read too), and checked line by line before anything is
// written; a refusal names the line and writes nothing. Blank lines are
// skipped; a file without a record is refused. The accepted rows are then
// written in one write unit: all of them or none.

#include "core/ConfigEmpresa.h"
#include "platform/text/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Bounds of a file that is read at all.
constexpr qint64 TamanhoMaximoArquivoTexto = 32 * 1024 * 1024;
constexpr int TamanhoMaximoLinhaTexto = 1024;

struct AmbienteImportaTexto {
    QString pastaCentral; // histories and the chart
    QString pastaEmpresa; // the journal and its totals
    ConfiguracaoEmpresa configuracao; // the chart choice (position 73)
    bool primeiroCredito = true;      // "1° Crédito": a block's first account is the credit side
    // The working company's folders and TbEmp configuration.
    static AmbienteImportaTexto doContexto();
};

// The progress of a run: the number of steps of a phase, then one call per step.
struct ProgressoImportaTexto {
    std::function<void(int maximo)> inicia;
    std::function<void()> avanca;
};

struct ResultadoImportaTexto {
    bool ok = false;
    QString mensagem;   // the refusal, first line the file's failure message, then the line's reason
    int linha = 0;      // the refused line (1 first), 0 when not a line's fault
    int gravados = 0;   // rows written
    int excluidos = 0;  // earlier imported entries replaced (entries only)
    QStringList avisos; // blocks skipped (entries only), one text each naming the block's first line
};

// ---- Reading -------------------------------------------------------------

// The lines of a file read forward: line `i` (0 first) is read when first
// asked for, and lines more than a few behind the last one asked for are
// forgotten, so memory holds a record's lines, never the file. Reading stops
// (`tem` false, `erro` telling why and naming the line) at a missing or
// unreadable file, one larger than TamanhoMaximoArquivoTexto, a line longer
// than TamanhoMaximoLinhaTexto or holding a NUL byte.
class LinhasTexto {
public:
    explicit LinhasTexto(const QString& caminho);
    ~LinhasTexto();
    LinhasTexto(const LinhasTexto&) = delete;
    LinhasTexto& operator=(const LinhasTexto&) = delete;

    // True when the file has line `i`.
    bool tem(int i);
    // Line `i`, which `tem(i)` found; empty for anything else.
    QString at(int i);
    bool falhou() const { return !erro_.isEmpty(); }
    const QString& erro() const { return erro_; }
    int linhaComErro() const { return linhaComErro_; }

private:
    struct Leitor;
    std::unique_ptr<Leitor> leitor_;
    QStringList janela_; // lines [base_, base_ + size)
    int base_ = 0;
    bool fim_ = false;
    QString erro_;
    int linhaComErro_ = 0;
};

struct HistoricoTexto {
    int linha = 0;
    qint64 codigo = 0; // columns 1-8
    QString nome;      // columns 9-38
};
struct ContaTexto {
    int linha = 0;
    qint64 reduzido = 0; // columns 1-7, blanks removed
    QString estrutural;  // columns 11-23
    QString nome;        // columns 24-73
};

// Histories and accounts of the lines; a refused line stops the reading
// (false, `r` holding the message and the line).
// A code repeated in a file is refused.
bool InterpretaHistoricos(LinhasTexto& linhas, QList<HistoricoTexto>& saida, ResultadoImportaTexto& r);
bool InterpretaContas(LinhasTexto& linhas, QList<ContaTexto>& saida, ResultadoImportaTexto& r);

// One staged entry, its accounts in the order of the block.
struct BlocoLancamento {
    int linha = 0;     // the block's first line
    int sequencia = 0; // `auto`: 1, 2, ... in file order
    QString lote;      // "NNN/YYYY", blank when the batch column is blank or 0
    QDate data;
    QString primeiraConta, segundaConta; // `codED`, `codEC`
    Money valor;
    qint64 historico = 0;
    QString codigo, cliente;
};

// The blocks of an entries listing, the chart (the company's choice) and the
// histories read from the central folder. Blocks whose accounts or history are
// missing are skipped and reported in `r.avisos`; a malformed line refuses
// the file.
bool InterpretaLancamentos(const AmbienteImportaTexto& amb, LinhasTexto& linhas,
                           QList<BlocoLancamento>& saida, ResultadoImportaTexto& r);

// ---- The imports -----------------------------------------------------------

// The chart table of the company's choice ("TbPla" or "TbPla2").
QString TabelaPlanoImportacao(const AmbienteImportaTexto& amb);

// Each reads the whole file, then writes in one unit: histories and accounts
// are updated in place by their codes (accounts: reduced code, name and its
// check digit), entries replace the earlier imports of the same entries and
// are numbered and totalled inside the unit.
ResultadoImportaTexto ImportaHistoricos(const AmbienteImportaTexto& amb, const QString& caminho,
                                        const ProgressoImportaTexto& progresso = {});
ResultadoImportaTexto ImportaContas(const AmbienteImportaTexto& amb, const QString& caminho,
                                    const ProgressoImportaTexto& progresso = {});
ResultadoImportaTexto ImportaLancamentos(const AmbienteImportaTexto& amb, const QString& caminho,
                                         const ProgressoImportaTexto& progresso = {});

// The three files the window names, in the order they are taken in.
enum class ArquivoTexto { Historicos, Contas, Lancamentos };
struct ArquivoTextoFaltando {
    ArquivoTexto arquivo;
    QString mensagem;
};
// The names typed for the histories, the chart and the entries (in that
// order; a blank one is no file to take in): the first one that names no
// file, with what the operator is told.
std::optional<ArquivoTextoFaltando> ArquivoTextoAusente(const QStringList& nomes);

// What the operator is told once the files were taken in: "Dados importados
// com sucesso!", the kinds whose files wrote rows, and the blocks skipped
// (the first 15, then how many more). Empty when nothing was written or
// skipped.
QString ResumoImportaTexto(const QList<ArquivoTexto>& gravados, const QStringList& avisos);

// The failure messages of the three files.
QString ErroHistoricos();
QString ErroContas();
QString ErroLancamentos();
