#pragma once

// The interchange file "Contab_Vispo.txt": the entries of one period of a
// company with its whole charts, income/expense items, standard histories
// and cost centres, in fixed-position records, so that another company
// (here or in another installation) can take them in.
//
// The file is Windows-1252, one record per line ended by CR LF. The header
// (period and CNPJ) comes first; then the registry records "PF", "PG",
// "RD", "HP", "CC", each section in key order; then each entry's "LC" record
// followed by its history pieces "VD" (debit) and "VC" (credit).
//
// Writing goes to a temporary file that replaces the old one only when it is
// complete. Reading treats the file as untrusted: the whole file is checked
// first (widths, tags, order, numbers, dates, amounts, the entries inside the
// header's period) and a bad line refuses the file with a message naming the
// line; only then is everything written, in one write unit, so a failure or a
// cancel leaves the company as it was.

#include "platform/text/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

inline constexpr char NomeArquivoIntercambio[] = "Contab_Vispo.txt";
inline constexpr char OrigemIntercambio[] = "TXT";
// History texts travel in pieces of at most this many characters.
inline constexpr int TamanhoPedacoHistorico = 200;
// No line of the format is longer than this; a longer line is refused unread.
inline constexpr int LimiteLinhaIntercambio = 512;
// The largest file taken: some years of a large company's entries.
inline constexpr qint64 LimiteArquivoIntercambio = 256LL * 1024 * 1024;

// ---- Amounts ------------------------------------------------------------------

// The decimal separator of the amounts the program writes into exchanged
// files: [CONFIG] SEPARADOR_DECIMAL of the program's INI ("," or "."), ","
// when missing or anything else. `arquivoIni` empty: the program's INI.
QChar SeparadorDecimalArquivos(const QString& arquivoIni = {});
// "#0.00" with the given separator, a leading "-" when negative.
QString FormataValorArquivo(Money valor, QChar separador);
// Reads an amount written by any installation: optional "-", digits, and
// optionally "," or "." with one to four decimals. False for anything else.
bool LeValorArquivo(const QString& texto, Money& valor);

// ---- Histories -------------------------------------------------------------------

// The history as it travels: trimmed of blanks and control characters at
// both ends, every line break (CR LF, or a lone CR or LF) made CR LF and then
// written as the five characters "%q$l%"; any other control character
// inside becomes a blank (TextoDoArquivoIntercambio).
QString CodificaHistorico(const QString& historico);
// A text as the file holds it, one character per byte: control characters
// as blanks, characters Windows-1252 lacks as "?". Fields are padded to
// their width after this, so every record keeps its width in bytes.
QString TextoDoArquivoIntercambio(const QString& texto);
// The encoded text cut into the pieces of the "VD"/"VC" lines, in order
// (none for an empty history).
QStringList PedacosDoHistorico(const QString& codificado);
// The pieces joined back (in order, before decoding, so a "%q$l%" cut by a
// piece boundary comes back too) and decoded.
QString DecodificaHistorico(const QString& pecasJuntas);

// ---- Record layouts ------------------------------------------------------------

enum class TipoCampoIntercambio { Texto, Inteiro, Valor, Data };

// The largest code (reduced code, item, history) a file may carry.
inline constexpr qint64 MaximoCodigoIntercambio = 999999999;

struct CampoIntercambio {
    QString coluna; // the table column
    int largura = 0;
    TipoCampoIntercambio tipo = TipoCampoIntercambio::Texto;
    bool codigo = false; // an integer that is a code: from 0 to MaximoCodigoIntercambio
};

struct LeiauteIntercambio {
    QString tag;          // "PF", "PG", "RD", "HP", "CC", "LC"
    QString descricao;    // what a record of the kind is, for messages
    QString erroGravacao; // the message of a failed write of the kind
    QList<CampoIntercambio> campos; // after the tag, in order; the first is the key
    int largura() const;            // the whole line, tag included
};

// The registry layouts in file order ("PF", "PG", "RD", "HP", "CC"), then "LC".
const QList<LeiauteIntercambio>& LeiautesIntercambio();
const LeiauteIntercambio* LeiauteDaTag(const QString& tag);

// ---- Runs ----------------------------------------------------------------------------

// What a run reports while it works; every member may be left empty.
struct AcompanhamentoIntercambio {
    std::function<void(const QString& texto)> status;
    std::function<void(int percentual)> progresso;
    // Asked every few hundred lines; true stops the run: an export leaves no
    // file, an import leaves the company as it was.
    std::function<bool()> cancelado;
};

struct ResultadoIntercambio {
    enum class Situacao {
        Concluido, // file written or read to its end and taken in
        Recusado,  // a check refused: `mensagem` says why (`linha` for a file line)
        Desistiu,  // the operator answered a question with anything but Yes: no message
        Cancelado, // the operator cancelled while it ran: nothing changed
        Falhou,    // a file or the database failed: `mensagem` says why
    };
    Situacao situacao = Situacao::Concluido;
    QString mensagem;
    qint64 linha = 0;         // the refused line of the file (1 = header), 0 when none
    int lancamentos = 0;      // entries written to the file, or taken into the journal
    int cadastros = 0;        // registry rows written to the file, or added
    int excluidos = 0;        // earlier imported entries removed
    bool concluido() const { return situacao == Situacao::Concluido; }
};

struct FiltrosExportacao {
    QList<qint64> historicos; // standard histories on either side
    QList<qint64> receitas;   // income/expense items
    QStringList centros;      // cost centres on either side
};

// The company a run works on.
struct EmpresaIntercambio {
    QString pastaEmpresa;         // the journal and its totals
    QString pastaCentral;         // the charts and registries
    bool planoSecundario = false; // cfg_emp position 73 "1": "TbPla2"/"TbPlaG2"
    QString cnpj;                 // cgc_emp of the company (its digits are compared and written)
    QString janela = QStringLiteral("ForExpImp"); // for the SQL error log
    // The working company's folders and its captured row (chart choice, CNPJ).
    void doContexto();
};

// A period date as the window's field holds it ("dd/mm/yyyy"), read once: a
// blank inside the date is refused with "Não pode haver espaços numa data!",
// a text that is no date is refused with no message (the field is focused).
struct DataDoCampoIntercambio {
    QDate data;       // invalid when refused
    QString mensagem; // what the refusal shows, when anything
    bool lida() const { return data.isValid(); }
};
DataDoCampoIntercambio LeDataIntercambio(const QString& texto);

// The folder typed for the file names an existing folder (any letter case).
bool PastaIntercambioExiste(const QString& pasta);

struct PedidoExportacao : EmpresaIntercambio {
    QDate dataInicial, dataFinal; // the period, both ends included
    FiltrosExportacao filtros;
    QString pastaDestino; // where "Contab_Vispo.txt" is written
    QChar separadorDecimal = u',';
};

// Writes the file. Refuses a period with no entry ("Não há lançamentos no
// período informado!") and values that do not fit their fields (a kind or
// type above 9 in its one-character field, a number wider than its field),
// naming each, without making a file.
ResultadoIntercambio ExportaIntercambio(const PedidoExportacao& pedido,
                                        const AcompanhamentoIntercambio& acompanhamento = {});

// (Named apart from the table imports' PedidoImportacao: one program holds both.)
struct PedidoImportacaoIntercambio : EmpresaIntercambio {
    QString pastaOrigem; // where "Contab_Vispo.txt" is read, as typed
};

// Reads the file into the company: checks it whole, asks the CNPJ question
// when the header names another company and, when entries of an earlier
// interchange import lie in the header's period, whether to remove them
// (both through the message service); then, in one write unit, removes them,
// adds the registry rows whose keys are missing (existing rows stay as they
// are) and adds the entries with the journal's next numbers, origin "TXT",
// moving the running totals by exactly what left and what came in.
ResultadoIntercambio ImportaIntercambio(const PedidoImportacaoIntercambio& pedido,
                                        const AcompanhamentoIntercambio& acompanhamento = {});

// The path of the file in a folder typed by the operator (an existing file
// of the same name in another letter case is the file).
QString CaminhoArquivoIntercambio(const QString& pasta);
