#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>

// Structural account codes ("1.2.03.004": digit groups, one per level,
// separated by "." and at most once by "-") and reduced codes with their
// check digit. The pure rules work on texts alone; whatever needs the chart
// or the company's settings goes through an installed FonteContas, which the
// data modules supply.

constexpr int MaximoNiveis = 30;            // levels a code may have
constexpr int TamanhoCodigoEstrutural = 30; // characters of `cde_pla`

struct Niveis {
    std::array<QString, MaximoNiveis> nivel; // nivel[0] is level 1
    int quantidade = 0;                      // levels found (1 for a code without separators)
    bool excedeu = false;                    // more than MaximoNiveis levels: the rest was not kept
};

// Splits a code into its level texts; a blank inside a level counts as "0".
Niveis SeparaNiveis(const QString& codigo);
// Value of one level text: true when it is a number above zero.
bool NivelAcimaDeZero(const QString& textoNivel);
// Leading levels whose value is above zero (0 for an empty code).
int QuantidadeNiveis(const QString& codigo);
// The code cut after level `nivel`; with `completa`, padded back to the
// code's full length with zero levels (1.2.03.004, 2, true -> 1.2.00.000).
QString CodigoNoNivel(const QString& codigo, int nivel, bool completa);
// True when the last level's value is not above zero.
bool ContaSintetica(const QString& codigo);
// True when `conta` lies inside the group `grupo` (levels compared as written).
bool ContaDoGrupo(const QString& grupo, const QString& conta);
// A mask of "9" digits joined by ".", optionally with one final group joined by "-".
bool ValidaMascara(const QString& mascara);
// Edit mask of a code: every digit becomes "9", separators stay.
QString MascaraDeCodigo(const QString& codigo);
// Check digit of a reduced code (0 to 9).
int DigitoVerificador(int reduzido);
// The reduced code as shown: "123-6", or "123" when the company's setting
// (position 17 of `cfg_emp` = "N") hides check digits.
QString FormataReduzido(int reduzido, const QString& configuracaoEmpresa);

// Chart table that validates a code of chart kind `tipo` ("G" managerial,
// anything else fiscal): "TbPlaG", "TbPla2" when position 73 of `cfg_emp`
// read as a number is 1 or more, else "TbPla".
QString TabelaDoPlano(const QString& tipo, const QString& configuracaoEmpresa);
// Position `posicao` (from 1) of a configuration string; empty when the string is shorter.
QString PosicaoConfiguracao(const QString& configuracao, int posicao);

// Where the services that need tables read them.
class FonteContas {
public:
    virtual ~FonteContas() = default;
    // `cfg_emp` of the working company, as captured from its row (never
    // where a cursor over the company table stands); empty without one.
    virtual QString configuracaoEmpresa() = 0;
    // Refreshes the chart table `tabela` (see TabelaDoPlano) and sets its
    // order to `cde_pla`. Throws when the table is not open.
    virtual void preparaPlano(const QString& tabela) = 0;
    // True when a row of `tabela` has `cde_pla` equal to `codigo`. Throws when the table is not open.
    virtual bool contaExiste(const QString& tabela, const QString& codigo) = 0;
};

// Installs the source (not owned; nullptr removes it). Returns the previous one.
// Without one the data modules are read: TbEmp positioned on the working
// company, and the chart components of the company data module.
FonteContas* InstalaFonteContas(FonteContas* fonte);

// Validates a code for a new account of chart kind `tipo`. The code is
// normalised in place (blanks and "_" become "0") and cleared when refused,
// after a warning. With `devolveTrava` (the caller's save step holds the
// chart's semaphore lock) a refusal gives the lock back first. Throws when
// the chart table is not open.
bool ValidaCodigoEstrutural(QString& codigo, const QString& tipo, bool devolveTrava = false);

// Reduced code as shown under the working company (read through the installed source).
QString FormataReduzido(int reduzido);

// First code of a chart that begins with `prefixo`, or nothing; an empty
// function stands for a chart table that is not open.
using LocalizaPrefixo = std::function<std::optional<QString>(const QString& prefixo)>;
// Edit mask for a code typed so far, taken from the first chart code that
// shares its first level ("1" finds "01.1.01.001" and gives "99.9.99.999").
QString MascaraDoCodigo(const QString& digitado, const LocalizaPrefixo& localiza);
