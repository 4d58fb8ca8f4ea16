#pragma once

// The six statement kinds and what tells them apart. Every editor, listing
// and check reads a kind's names, tables, flags and rules from this one
// table; nothing else spells them out.

#include <QList>
#include <QString>

// The kind number handed to the listings and books libraries.
enum TipoDemonstrativo : int { DRE = 0, DELPA = 1, DOAR = 2, DMPL = 3, DVCC = 4, DFC = 5 };

// How a pick of line links (origin 2) is pruned against the card's code.
enum class RegraPoda {
    // DRE, DFC: a row of the card's first group (or the card's own code) goes
    // only when its last character equals the card code's last character.
    UltimoCaractere,
    // DELPA, DOAR, DVCC, DMPL: an analytic card of two groups or more keeps
    // no line link; otherwise every row of the card's first group goes.
    ForaDoGrupo,
};

struct TipoModelo {
    int tipo = DRE;
    QString sigla;         // "DRE": written where the messages name the kind
    QString titulo;        // "Demonstração do Resultado do Exercício"
    QString classe;        // window class in the main window's table: "TForDRE"
    QString legenda;       // window caption: "Cadastro do DRE"
    QString nomeJanela;    // the window's objectName: "ForDRE"
    QString modulo;        // access module: "CAD_DRE"
    QString arvore;        // the tree's objectName: "TreeView_DRE"
    QString tabelaLinhas;  // "TbDREM" (the "2" set appends "2")
    QString tabelaVinculos; // "TbDRED"
    QString travaLinhas;   // semaphore names: "TbDREM"
    QString travaVinculos; // "TbDred"
    QString componenteLinhas;   // company data module components: "TbDREM"
    QString componenteVinculos; // "TbDRED"
    QString sufixoLinhas;   // column suffix of the line table: "DREM"
    QString sufixoVinculos; // column suffix of the link table: "DRED"
    int larguraDescricao = 40;
    bool saldoAnterior = false; // the flags "Saldo do Exercício Anterior" and closing entries only
    bool marcaTitulo = false;   // the flag "Título"
    bool listagem = true;       // listed by the listings library
    QString tituloSeletor;      // picker title of line links
    RegraPoda poda = RegraPoda::UltimoCaractere;
    bool fichaAntesDoAcesso = false; // Incluir shows the card before the access check

    // A column of the line table: campoLinha("COD") is "COD_DREM".
    QString campoLinha(const char* prefixo) const;
    // A column of the link table: campoVinculo("VIN") is "VIN_DRED".
    QString campoVinculo(const char* prefixo) const;
};

// The kinds in the order of their numbers (0 to 5).
const QList<TipoModelo>& Modelos();
// The kind of number `tipo` (0 to 5); DRE for any other number.
const TipoModelo& Modelo(int tipo);

// The files a company uses for a kind: the company's `cfg_emp` position 73
// "1" selects the second set ("TbDREM2", "TbDRED2" and the chart "TbPla2");
// any other value the plain names.
struct ArquivosModelo {
    QString linhas;
    QString vinculos;
    QString plano;
};
bool UsaSegundoConjunto(const QString& configuracaoEmpresa);
ArquivosModelo ArquivosDoModelo(const TipoModelo& modelo, const QString& configuracaoEmpresa);

// Origins of a line's figures (the index of the card's origin list).
enum OrigemLinha : int { OrigemNenhuma = 0, OrigemPlano = 1, OrigemDemonstrativo = 2 };
// "Nenhum", "Plano de Contas", "Demonstrativo".
QString TextoOrigem(int origem);
