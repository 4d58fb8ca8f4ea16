#pragma once

#include "platform/text/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The accounting files of three payroll systems turned into journal entries:
// the RH system's file ("FP" entries, a period line first), the in-house
// system's file ("FM" entries, the period taken from the dates) and the
// Darodiz file (one side of an entry per line, all of a run in one batch).
// One reader and one writer serve the three; what differs is data in the
// layout of each kind.
//
// A run reads and checks the whole file before anything is written: a line
// that cannot be read (too long, cut short, a number or a date that is not
// one) refuses the whole file, each such line named in the messages; a line
// that reads but fails a check of the books (an unknown account, a value of
// zero...) is logged and skipped, except in a Darodiz file, whose lines are
// the two halves of one batch: there it refuses the whole file too. The
// replacement of earlier entries (or batch), the new entries, their numbers
// and the running totals then go in one write unit: a failure leaves the
// books as they were, and its message names the line it stopped at.

enum class TipoFolha { RH, Vispo, Darodiz };

// Where a field of a line goes.
enum class CampoAlvo {
    Empresa, Dia, Mes, Ano, Data, DataAMD, DataLote, Lote, Inteiro, Centavos, Centesimos, ReceitaDespesa,
    ContaDebito, ContaCredito, HistoricoDebito, HistoricoCredito, TextoDebito, TextoCredito,
    CentroDebito, CentroCredito, Centro, Lado, Ignorado
};

struct CampoFolha {
    CampoAlvo alvo;
    int coluna;  // from 1
    int largura;
    const char* nome; // as named in messages
};

struct LayoutFolha {
    TipoFolha tipo;
    QString origem;          // ORL_LCT of the entries written; empty: none
    int largura = 0;         // columns of an entry line: a longer one is refused
    int minimo = 0;          // a shorter line is cut short and refused
    bool linhaDePeriodo = false; // the first line gives the period
    bool empresaNoLog = false;   // the log's header names the company
    bool usaLog = true;          // keeps "Erros.Log"
    bool historicosSeparados = true; // debit and credit histories by position 19 of cfg_emp
    bool centrosDeCusto = true;
    QList<CampoFolha> campos;
    static const LayoutFolha& de(TipoFolha tipo);
};

// One line of a payroll file, read.
struct RegistroFolha {
    int linha = 0;
    int empresa = 0;
    QDate data;              // invalid: none (Darodiz "00000000")
    Money valor;
    qint64 receitaDespesa = 0;
    QString contaDebito, contaCredito;           // as typed
    QString estruturalDebito, estruturalCredito; // filled by the checks
    qint64 historicoDebito = 0, historicoCredito = 0;
    QString textoDebito, textoCredito;
    QString centroDebito, centroCredito;
    int numeroLote = 0;      // Darodiz
    QDate dataLote;          // Darodiz
    bool temDebito() const { return !contaDebito.trimmed().isEmpty(); }
    bool temCredito() const { return !contaCredito.trimmed().isEmpty(); }
};

struct ErroFolha {
    int linha = 0;
    QString mensagem;
    QString texto() const { return QStringLiteral("Linha: %1 - %2").arg(linha).arg(mensagem); }
};

// Longest file read (bytes): a payroll of some hundred thousand lines; the
// longest line read (bytes, blanks after the layout's columns included); and
// the width a history column keeps.
constexpr qint64 TamanhoMaximoArquivoFolha = 16LL * 1024 * 1024;
constexpr int TamanhoMaximoLinhaFolha = 4096;
constexpr int LarguraHistoricoLancamento = 240;
// The width of a cost centre's code (`cod_cen`, and the entry's centre columns).
constexpr int LarguraCentroCusto = 11;

// Reads one entry line of `layout`; false (with the fault in `erro`) when
// the line cannot be read: too long, cut short, a number or date that is
// not one. Checks of the books are not made here.
bool LeLinhaFolha(const LayoutFolha& layout, const QString& texto, int numero, RegistroFolha& registro,
                  QString& erro);

struct AmbienteFolha {
    QString pastaEmpresa;
    QString pastaCentral;
    QString configuracao; // cfg_emp of the working company
    QString arquivoLog;   // "Erros.Log" in the program's folder
    QString operador;     // NomeOperador
    int empresa = 0;      // CodigoEmpresa
    static AmbienteFolha doContexto();
};

struct PedidoFolha {
    TipoFolha tipo = TipoFolha::RH;
    QString arquivo;
    QString lote;       // "NNN/YYYY" or blank (the masked edit's blank text too)
    QDate dataPadrao;   // the date every entry is written with (RH only); null when none
};

struct ResultadoFolha {
    bool executada = false;  // the write unit committed
    bool falhou = false;     // the file was refused (or the run could not go on)
    bool cancelada = false;  // the operator declined the replacement
    int lidas = 0;           // lines read (blank lines not counted)
    int importadas = 0;      // lines written
    QString mensagem;        // a guard's message, shown by the window
    QString foco;            // the control to focus after `mensagem`
    QList<ErroFolha> erros;  // what the log holds (and, for Darodiz, what is shown)
    QList<qint64> numeros;   // entry numbers written, in order
    int apagadas = 0;        // earlier entries replaced
    QString chaveLote;       // Darodiz: the batch of the run
    QString tabela;          // the target table
    QDate inicio, fim;       // the period looked at for a replacement
    bool recalculou = false;
    bool perguntarErros() const { return falhou ? !erros.isEmpty() : (!erros.isEmpty() || lidas != importadas); }
};

// The default date field as the window holds it, read once into the
// request (RH only; blank text or the bare mask: none). A text that is no
// date is the guard's answer ("Data inválida!", Ed_Data), nothing when read.
std::optional<ResultadoFolha> LeDataPadraoFolha(const QString& texto, PedidoFolha& pedido);

class ImportacaoFolha {
public:
    explicit ImportacaoFolha(AmbienteFolha ambiente = AmbienteFolha::doContexto());

    // The whole run: guards, reading and checks, the replacement question,
    // the write unit. Nothing is shown: the window shows the result.
    ResultadoFolha importa(const PedidoFolha& pedido);

    // The default file name of a kind for a day (the month before it).
    static QString NomePadrao(TipoFolha tipo, const QDate& hoje);

    // Asked before earlier entries or a batch are replaced (text given);
    // default: the message service's Yes/Cancel (Yes/No for a batch).
    std::function<bool(const QString& texto)> pergunta;
    // Called before each line is written (0, 1, ...); a test makes it throw
    // to see a failure halfway leave nothing behind.
    std::function<void(int linha)> antesDeGravarLinha;
    // Lines written of the lines to write (the Darodiz window's gauge).
    std::function<void(int feitos, int total)> progresso;
    // Called once the guards of the fields have passed, before the file is
    // read (the RH and in-house windows close the other windows there).
    std::function<void()> aposGuardas;

    const AmbienteFolha& ambiente() const { return m_ambiente; }

    // A batch typed in the field: blank is none and passes; else a batch key
    // registered in the company's TbCtl. Throws db::Error when TbCtl cannot
    // be read.
    bool loteAceito(const QString& lote) const;

private:
    struct Execucao;
    void registraErro(Execucao& ex, int linha, const QString& mensagem) const;
    bool valida(Execucao& ex, RegistroFolha& r) const;
    void grava(Execucao& ex);
    void gravaDarodiz(Execucao& ex);
    AmbienteFolha m_ambiente;
};
