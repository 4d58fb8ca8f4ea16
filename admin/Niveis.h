#pragma once

// Access levels without their window. A level (1 to 999999) is a number
// shared by operators (`niv_opr`) with one row of `TbNiv` per module of the
// program: `ace_niv`, one "S" or "N" per operation (Inclusão, Alteração,
// Exclusão, Pesquisa). Level 0 has every right and no rows. Any right to
// change a module implies the right to search it.
//
// A level's rows are written in one write unit of the system folder under
// the semaphore "TbNiv": another station sees the whole level or none of it.
//
//   QList<DireitosModulo> linhas = ModeloNivel(pasta);   // every module "SSSS"
//   linhas[3].direitos = DireitosDaLinha("N", "N", "N", "S");
//   IncluiNivel(pasta, 7, linhas);

#include <QList>
#include <QString>

#include <optional>

struct DireitosModulo {
    QString modulo;    // COD_MOD
    QString descricao; // DES_MOD
    QString direitos;  // four "S"/"N"
};

// The rights string of a grid row: "S" for each cell that reads "S" once
// trimmed (an empty cell is "N"); Pesquisa is "S" whenever one of the first
// three is.
QString DireitosDaLinha(const QString& inclusao, const QString& alteracao, const QString& exclusao,
                        const QString& pesquisa);

// The template of a new level: every module of this program (`QV_mod` true
// in TbMod of the system folder), by description, every right "S". Needs no
// company.
QList<DireitosModulo> ModeloNivel(const QString& pastaSistema);

// The template with the rights stored for `nivel`; a module without a row
// reads "NNNN".
QList<DireitosModulo> CarregaNivel(const QString& pastaSistema, int nivel);

// True when TbNiv has a row of the level.
bool NivelExiste(const QString& pastaSistema, int nivel);

// The name of the first operator (by code) of the level; empty when none.
QString OperadorDoNivel(const QString& pastaSistema, int nivel);

enum class ResultadoNivel {
    Gravado,
    NivelInvalido,   // 0, blank, not a number or above 999999
    JaCadastrado,    // inclusion of a level already present
    NaoEncontrado,   // alteration or deletion of a level with no rows
    Vinculado,       // deletion of a level that an operator has
    TravaRecusada,   // the operator gave up waiting for the semaphore
    RegistroPreso,   // a row of the level is held by another cursor
    Falhou,          // a database failure; nothing written
};

struct GravacaoNivel {
    ResultadoNivel resultado = ResultadoNivel::Falhou;
    QString operador; // Vinculado: the operator's name
    QString erro;     // Falhou: why
};

// The level typed in the level box: 1 to 999999, else 0.
int NivelDigitado(const QString& texto);

// A new level: one row per line ("NNNN" rows too), numbered above every
// `num_niv` in the table.
GravacaoNivel IncluiNivel(const QString& pastaSistema, int nivel, const QList<DireitosModulo>& linhas);
// The rights of an existing level: each line's row rewritten; a module with
// no row yet gets one unless its rights are "NNNN".
GravacaoNivel AlteraNivel(const QString& pastaSistema, int nivel, const QList<DireitosModulo>& linhas);
// Every row of the level, unless an operator has it.
GravacaoNivel ExcluiNivel(const QString& pastaSistema, int nivel);

// Enter on the level box of a new level: NivelInvalido for 0 (blank, not a
// number, out of range), JaCadastrado for a level TbNiv has; nullopt when the
// level is free and the grid comes next.
std::optional<ResultadoNivel> RecusaNivelNovo(const QString& pastaSistema, int nivel);

// The texts the window shows. A save (inclusion or alteration): "Nível
// inválido!", "Nível já cadastrado!", "Registro não encontrado!", the held
// row's; a deletion: the bound operator's, "Registro não encontrado!", the
// failed deletion's. Empty where the result is told otherwise or not at all.
QString MensagemGravacaoNivel(ResultadoNivel r);
QString MensagemExclusaoNivel(const GravacaoNivel& r);
// "Este nível está vinculado ao operador <nome>.\r\nExclusão impossível!"
QString MensagemNivelVinculado(const QString& operador);

// The rights grid of the level window: column 0 the module, columns 1 to 4
// the rights (Inclusão to Pesquisa), over `linhas` rows.
inline constexpr int ColunaPrimeiroDireito = 1;
inline constexpr int ColunaUltimoDireito = 4;
// Enter in cell (linha, coluna): the next right of the row, then the first
// right of the next row; after the last row's Pesquisa the level is saved.
struct CelulaSeguinte {
    bool grava = false;
    int linha = 0;
    int coluna = 0;
};
CelulaSeguinte CelulaAposEnter(int linha, int coluna, int linhas);
// What a key leaves in a rights cell: "S" or "N" for those letters in either
// case, empty for Backspace; nullopt for any other key (the cell stays).
std::optional<QString> TextoDaTeclaNoDireito(const QString& texto, bool backspace);
