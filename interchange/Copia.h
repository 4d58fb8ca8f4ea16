#pragma once

// The copy between companies: charts, statement models, standard histories
// and income/expense items of the working company copied into another
// company that has not been used yet.
//
//   PedidoCopia p;
//   p.destino = 7;
//   p.marcadas[int(OpcaoCopia::Fiscal)] = true;
//   const ResultadoCopia r = CopiaEntreEmpresas(p);   // messages already shown
//
// Every guard runs before anything is written (the destination is another
// company, nobody works in it, same head office, no batch and no entry, each
// tested table missing or empty and free). The copy itself is one write unit
// of the destination folder: every table is first copied whole by the
// storage engine under a temporary name and only then takes the place of the
// destination's table, so a run that fails or dies halfway leaves the
// destination as it was. Copied rows carry no record signature.

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

enum class OpcaoCopia {
    Fiscal, Fiscal2, Gerencial, Gerencial2,
    Dre, Dre2, Delpa, Delpa2, Doar, Doar2, Dvcc, Dvcc2, Dmpl, Dmpl2,
    Hist, Red,
};
inline constexpr int QuantidadeOpcoesCopia = 16;

// One option box: its name, caption, the tables it copies (the first is the
// tested one; "TbRed" tests and copies its two tables in turn), the folder of
// the source and the message when the tested table has rows.
struct DefinicaoOpcaoCopia {
    const char* caixa;
    const char* legenda;
    std::array<const char*, 2> tabelas; // second may be nullptr
    bool testaTodas;                    // the second table is TbHis, refused with its own message
    bool central;                       // source in DiretorioCentral (else DiretorioEmpresa)
    const char* mensagem;
    bool aviso;                         // warning, else information
};
const std::array<DefinicaoOpcaoCopia, QuantidadeOpcoesCopia>& OpcoesCopia();

// A chart's selection: whole table, or the chosen structural codes in the
// order the picker returned them.
struct SelecaoPlanoCopia {
    bool contasEscolhidas = false;
    QStringList codigos;
};

struct PedidoCopia {
    int destino = 0;                                  // cod_emp of the destination
    std::array<bool, QuantidadeOpcoesCopia> marcadas{}; // by OpcaoCopia
    std::array<SelecaoPlanoCopia, 4> planos;           // Fiscal, Fiscal2, Gerencial, Gerencial2
};

enum class ResultadoCopia {
    Concluida,
    NadaMarcado,
    MesmaEmpresa,
    NaoConfirmada,
    EmUso,
    OutraMatriz,
    DestinoNaoEncontrado,
    ComLotes,
    ComLancamentos,
    TabelaComRegistros,
    TabelaBloqueada,
    Falhou,
};

// The chart of a chart option (Fiscal..Gerencial2): "TbPla", "TbPla2",
// "TbPlaG", "TbPlaG2".
QString TabelaDoPlanoCopia(OpcaoCopia opcao);
// True for the two managerial charts.
bool PlanoGerencialCopia(OpcaoCopia opcao);

// The picker's question when a chart box is ticked.
QString PerguntaSelecaoPlano(OpcaoCopia opcao);

// The destination company's folder: DiretorioRaiz + "Tabelas\" + code "000".
QString PastaDestinoCopia(int destino);

// The run (confirmation, guards, copy, final message). `status` receives the
// step texts ("Verificando lançamentos...", "Copiando..."); `emCopia` runs
// once the confirmation and the in-use test passed, before any other check
// (the window greys itself there, never while its question is open).
ResultadoCopia CopiaEntreEmpresas(const PedidoCopia& pedido,
                                  const std::function<void(const QString&)>& status = {},
                                  const std::function<void()>& emCopia = {});

// Tests: called after each table is written under its temporary name (with
// that table's name); a throw interrupts the copy there.
void DefineInterrupcaoCopia(std::function<void(const QString&)> gancho);
