/*
 * The binary interface between the program and its run-time libraries
 * (Pelmora.so, Quorvalindeto.so, Drevantil.so, Tarsk.so, Quilm.so,
 * Varnoquel.so). Plain C, no Qt: the libraries include it as it stands.
 *
 * Every export is `void name(const Args* args)`: one argument block whose
 * fields come in the fixed order the export expects. The blocks are written
 * once, as lists (CONTAB_LISTA_<Args>), so the program, the libraries and
 * the test library all read the same order.
 *
 * Conventions:
 * - Tables (the P_ and E_ fields: system and company data module) and the
 *   database session are opaque handles to the program's objects; a library
 *   only hands them back to the program's routines.
 * - Texts are UTF-8, zero-terminated, owned by the caller and valid for the
 *   duration of the call.
 * - Routines that answer a text write it into the caller's buffer (cut at a
 *   character boundary, always zero-terminated when `tamanho` > 0) and return
 *   the full length in bytes of the answer, as snprintf does.
 * - Amounts are fixed point with four decimals: int64 units of 1/10000.
 */
#ifndef CONTAB_BIBLIOTECAS_ABI_H
#define CONTAB_BIBLIOTECAS_ABI_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One table request of a window: the table handle, its file name and folder. */
typedef struct ContabTabela {
    void* tabela;
    const char* arquivo;
    const char* pasta;
} ContabTabela;

/* A window's request list. `itens` is allocated with malloc by whoever
 * builds the list; LiberaListaTabelas frees it and empties the list. */
typedef struct ContabListaTabelas {
    ContabTabela* itens;
    int32_t quantidade;
} ContabListaTabelas;

/* A list of texts the caller collects: the program calls `adiciona` once per text. */
typedef struct ContabListaTextos {
    void* contexto;
    void (*adiciona)(void* contexto, const char* texto);
} ContabListaTextos;

/* The levels of a structural account code. */
enum { CONTAB_MAXIMO_NIVEIS = 30, CONTAB_TAMANHO_NIVEL = 32 };
typedef struct ContabNiveis {
    char nivel[CONTAB_MAXIMO_NIVEIS][CONTAB_TAMANHO_NIVEL]; /* nivel[0] is level 1 */
    int32_t quantidade;
} ContabNiveis;

/* The text-mode printer object of the books library (its layout is the one
 * ConfiguraImpressora writes; see core/Impressora.h). */
struct ImpressoraTexto;

/* The routines of the callback set, one type each. */
typedef void (*ContabFn_TrataErro)(const char* texto, const char* falha);
typedef bool (*ContabFn_TestaData)(const char* data);
typedef size_t (*ContabFn_PrimeiraLetraMaiuscula)(const char* texto, char* saida, size_t tamanho);
typedef int64_t (*ContabFn_StrToFloatDef)(const char* texto, int64_t padrao);
typedef size_t (*ContabFn_AlignText)(const char* texto, int32_t largura, int32_t opcao, const char* alinhamento,
                                     char* saida, size_t tamanho);
/* The failed query is given by its name and SQL text. */
typedef void (*ContabFn_GravaErroSQL)(const char* consulta, const char* sql, const char* janela);
typedef bool (*ContabFn_PosicionaEmpresa)(void);
typedef bool (*ContabFn_PosicionaOperador)(void);
typedef size_t (*ContabFn_CodigoNoNivel)(const char* codigo, int32_t nivel, bool completa, char* saida,
                                         size_t tamanho);
typedef int32_t (*ContabFn_QuantidadeNiveis)(const char* codigo);
typedef bool (*ContabFn_ContaSintetica)(const char* codigo);
typedef void (*ContabFn_SeparaNiveis)(const char* codigo, ContabNiveis* niveis);
typedef size_t (*ContabFn_FormataReduzido)(int32_t reduzido, char* saida, size_t tamanho);
typedef bool (*ContabFn_ContaDoGrupo)(const char* grupo, const char* conta);
typedef size_t (*ContabFn_DescricaoContaAtual)(const char* tipo, char* saida, size_t tamanho);
/* Opens the record picker on `tabela`; each chosen row's key goes to `chaves`. */
typedef void (*ContabFn_SelecionaRegistros)(const char* titulo, void* tabela, const char* const* campos,
                                            int32_t quantidadeCampos, const char* const* titulos,
                                            int32_t quantidadeTitulos, bool varios, ContabListaTextos* chaves,
                                            const char* campoChave);
typedef size_t (*ContabFn_IconeDoOperador)(const char* nome, char* saida, size_t tamanho);
typedef bool (*ContabFn_ConfiguraImpressora)(struct ImpressoraTexto* impressora);
typedef bool (*ContabFn_AbreTabelasForm)(const char* janela, const ContabListaTabelas* lista);
typedef void (*ContabFn_FechaTabelasForm)(const char* janela);
typedef void (*ContabFn_LiberaListaTabelas)(ContabListaTabelas* lista);
typedef void (*ContabFn_SuspendeAtalhos)(void);
typedef void (*ContabFn_RestauraAtalhos)(void);

/* The whole callback set the program keeps; each export receives its own
 * subset inside its argument block. */
#define CONTAB_LISTA_SERVICOS(X)                                                                          \
    X(TrataErro) X(TestaData) X(PrimeiraLetraMaiuscula) X(StrToFloatDef) X(AlignText) X(GravaErroSQL)    \
    X(PosicionaEmpresa) X(PosicionaOperador) X(CodigoNoNivel) X(QuantidadeNiveis) X(ContaSintetica)      \
    X(SeparaNiveis) X(FormataReduzido) X(ContaDoGrupo) X(DescricaoContaAtual) X(SelecionaRegistros)      \
    X(IconeDoOperador) X(ConfiguraImpressora) X(AbreTabelasForm) X(FechaTabelasForm)                     \
    X(LiberaListaTabelas) X(SuspendeAtalhos) X(RestauraAtalhos)

#define CONTAB_CAMPO_SERVICO(nome) ContabFn_##nome nome;
typedef struct ServicosBiblioteca {
    CONTAB_LISTA_SERVICOS(CONTAB_CAMPO_SERVICO)
} ServicosBiblioteca;

/*
 * Argument blocks. Each list names its fields in order, with their kind:
 *   TABELA  table handle (P_ system data module, E_ company data module)
 *   VALOR   a component handed over itself (the closing window's data source)
 *   SESSAO  the database session handle
 *   TEXTO   const char*, UTF-8
 *   INTEIRO int32_t
 *   LOGICO  bool
 *   ROTINA  a member of the callback set, of its own type
 */

#define CONTAB_LISTA_ArgsDemonstrativo(X)                                                                 \
    X(TABELA, P_TbEmp) X(TABELA, E_TbPla) X(TABELA, E_TbLinhas) X(TABELA, E_TbVinculos)                 \
    X(TABELA, P_TbCTD) X(TEXTO, ItemMenu) X(INTEIRO, TipoDemonstrativo) X(TEXTO, DiretorioEmpresa)       \
    X(TEXTO, DiretorioCentral) X(TEXTO, DiretorioRaiz) X(INTEIRO, CodigoOperador) X(ROTINA, TrataErro)   \
    X(ROTINA, GravaErroSQL) X(ROTINA, CodigoNoNivel) X(ROTINA, QuantidadeNiveis) X(ROTINA, TestaData)    \
    X(ROTINA, PosicionaEmpresa) X(ROTINA, PrimeiraLetraMaiuscula) X(ROTINA, ContaSintetica)              \
    X(ROTINA, StrToFloatDef) X(ROTINA, ConfiguraImpressora) X(ROTINA, AlignText)                         \
    X(ROTINA, FechaTabelasForm) X(ROTINA, AbreTabelasForm) X(ROTINA, LiberaListaTabelas)                 \
    X(ROTINA, SuspendeAtalhos) X(ROTINA, RestauraAtalhos)

#define CONTAB_LISTA_ArgsDiario(X)                                                                        \
    X(TABELA, P_TbEmp) X(TABELA, E_TbPla) X(TABELA, E_TbPlaG) X(TABELA, E_TbCen) X(TABELA, P_TbCTD)     \
    X(TABELA, E_TbHis) X(TABELA, E_TbNpg) X(TEXTO, DiretorioEmpresa) X(TEXTO, DiretorioCentral)          \
    X(TEXTO, DiretorioRaiz) X(TEXTO, VersaoPrograma) X(INTEIRO, ModeloDiario) X(ROTINA, TrataErro)       \
    X(ROTINA, GravaErroSQL) X(ROTINA, CodigoNoNivel) X(ROTINA, QuantidadeNiveis)                         \
    X(ROTINA, SelecionaRegistros) X(ROTINA, TestaData) X(ROTINA, PosicionaEmpresa)                       \
    X(ROTINA, PrimeiraLetraMaiuscula) X(ROTINA, ConfiguraImpressora) X(ROTINA, AlignText)                \
    X(ROTINA, FechaTabelasForm) X(ROTINA, AbreTabelasForm) X(ROTINA, LiberaListaTabelas)                 \
    X(ROTINA, SuspendeAtalhos) X(ROTINA, RestauraAtalhos)

#define CONTAB_LISTA_ArgsRazao(X)                                                                         \
    X(TABELA, P_TbEmp) X(TABELA, E_TbPla) X(TABELA, E_TbPlaG) X(TABELA, E_TbCen) X(TABELA, E_TbHis)     \
    X(TABELA, E_TbNpg) X(TEXTO, DiretorioEmpresa) X(TEXTO, DiretorioCentral) X(ROTINA, TrataErro)       \
    X(ROTINA, GravaErroSQL) X(ROTINA, CodigoNoNivel) X(ROTINA, QuantidadeNiveis)                         \
    X(ROTINA, SelecionaRegistros) X(ROTINA, TestaData) X(ROTINA, PosicionaEmpresa)                       \
    X(ROTINA, PrimeiraLetraMaiuscula) X(ROTINA, FormataReduzido) X(ROTINA, SeparaNiveis)                 \
    X(ROTINA, ConfiguraImpressora) X(ROTINA, AlignText) X(ROTINA, FechaTabelasForm)                      \
    X(ROTINA, AbreTabelasForm) X(ROTINA, LiberaListaTabelas) X(ROTINA, SuspendeAtalhos)                  \
    X(ROTINA, RestauraAtalhos)

/* fBalanco and fBalancete */
#define CONTAB_LISTA_ArgsBalanco(X)                                                                       \
    X(TABELA, P_TbEmp) X(TABELA, E_TbPla) X(TABELA, E_TbPlaG) X(TABELA, E_TbCen) X(TABELA, P_TbCTD)     \
    X(TABELA, P_TbOpr) X(TEXTO, DiretorioEmpresa) X(TEXTO, DiretorioCentral) X(TEXTO, DiretorioRaiz)     \
    X(INTEIRO, CodigoOperador) X(ROTINA, TrataErro) X(ROTINA, FormataReduzido) X(ROTINA, GravaErroSQL)   \
    X(ROTINA, CodigoNoNivel) X(ROTINA, QuantidadeNiveis) X(ROTINA, ContaDoGrupo) X(ROTINA, SeparaNiveis) \
    X(ROTINA, PosicionaEmpresa) X(ROTINA, PrimeiraLetraMaiuscula) X(ROTINA, SelecionaRegistros)          \
    X(ROTINA, TestaData) X(ROTINA, ConfiguraImpressora) X(ROTINA, AlignText) X(ROTINA, FechaTabelasForm) \
    X(ROTINA, AbreTabelasForm) X(ROTINA, LiberaListaTabelas) X(ROTINA, SuspendeAtalhos)                  \
    X(ROTINA, RestauraAtalhos)

/* fBalanco's list without P_TbOpr */
#define CONTAB_LISTA_ArgsSaldos(X)                                                                        \
    X(TABELA, P_TbEmp) X(TABELA, E_TbPla) X(TABELA, E_TbPlaG) X(TABELA, E_TbCen) X(TABELA, P_TbCTD)     \
    X(TEXTO, DiretorioEmpresa) X(TEXTO, DiretorioCentral) X(TEXTO, DiretorioRaiz)                        \
    X(INTEIRO, CodigoOperador) X(ROTINA, TrataErro) X(ROTINA, FormataReduzido) X(ROTINA, GravaErroSQL)   \
    X(ROTINA, CodigoNoNivel) X(ROTINA, QuantidadeNiveis) X(ROTINA, ContaDoGrupo) X(ROTINA, SeparaNiveis) \
    X(ROTINA, PosicionaEmpresa) X(ROTINA, PrimeiraLetraMaiuscula) X(ROTINA, SelecionaRegistros)          \
    X(ROTINA, TestaData) X(ROTINA, ConfiguraImpressora) X(ROTINA, AlignText) X(ROTINA, FechaTabelasForm) \
    X(ROTINA, AbreTabelasForm) X(ROTINA, LiberaListaTabelas) X(ROTINA, SuspendeAtalhos)                  \
    X(ROTINA, RestauraAtalhos)

#define CONTAB_LISTA_ArgsTermos(X)                                                                        \
    X(TABELA, P_TbEmp) X(TABELA, E_TbNpg) X(TABELA, P_TbCTD) X(TEXTO, DiretorioEmpresa)                 \
    X(TEXTO, DiretorioRaiz) X(ROTINA, TestaData) X(ROTINA, PosicionaEmpresa)                             \
    X(ROTINA, PrimeiraLetraMaiuscula) X(ROTINA, FechaTabelasForm) X(ROTINA, AbreTabelasForm)             \
    X(ROTINA, LiberaListaTabelas) X(ROTINA, ConfiguraImpressora) X(ROTINA, AlignText)                    \
    X(ROTINA, SuspendeAtalhos) X(ROTINA, RestauraAtalhos)

#define CONTAB_LISTA_ArgsNotasExp(X)                                                                      \
    X(TABELA, P_TbEmp) X(TABELA, P_TbCTD) X(TEXTO, DiretorioEmpresa) X(TEXTO, DiretorioRaiz)            \
    X(ROTINA, ConfiguraImpressora) X(ROTINA, AlignText) X(ROTINA, FechaTabelasForm)                      \
    X(ROTINA, AbreTabelasForm) X(ROTINA, LiberaListaTabelas) X(ROTINA, SuspendeAtalhos)                  \
    X(ROTINA, RestauraAtalhos)

/* fDeclaracao and fRessalva */
#define CONTAB_LISTA_ArgsDeclaracao(X)                                                                    \
    X(TABELA, P_TbEmp) X(TABELA, P_TbCTD) X(TEXTO, DiretorioEmpresa) X(TEXTO, DiretorioRaiz)            \
    X(ROTINA, TestaData) X(ROTINA, PosicionaEmpresa) X(ROTINA, PrimeiraLetraMaiuscula)                   \
    X(ROTINA, FechaTabelasForm) X(ROTINA, AbreTabelasForm) X(ROTINA, LiberaListaTabelas)                 \
    X(ROTINA, ConfiguraImpressora) X(ROTINA, AlignText) X(ROTINA, SuspendeAtalhos)                       \
    X(ROTINA, RestauraAtalhos)

#define CONTAB_LISTA_ArgsLancamentos(X)                                                                   \
    X(TABELA, P_TbEmp) X(TABELA, E_TbPla) X(TABELA, E_TbPlaG) X(TABELA, E_TbCen) X(TABELA, E_TbHis)     \
    X(TABELA, E_TbLan) X(TEXTO, DiretorioEmpresa) X(TEXTO, LoteAtual) X(ROTINA, TestaData)               \
    X(ROTINA, CodigoNoNivel) X(ROTINA, QuantidadeNiveis) X(ROTINA, SelecionaRegistros)                   \
    X(ROTINA, FormataReduzido) X(ROTINA, PosicionaEmpresa) X(ROTINA, PrimeiraLetraMaiuscula)             \
    X(ROTINA, TrataErro) X(ROTINA, GravaErroSQL) X(ROTINA, SuspendeAtalhos) X(ROTINA, RestauraAtalhos)

#define CONTAB_LISTA_ArgsListagemEnc(X)                                                                   \
    X(TABELA, P_TbEmp) X(TABELA, E_TbPla) X(TABELA, E_TbPlaG) X(TABELA, E_TbHis) X(TABELA, E_TbEnc)     \
    X(TABELA, E_TbReD) X(VALOR, E_dsEnc) X(ROTINA, DescricaoContaAtual) X(ROTINA, PosicionaEmpresa)      \
    X(ROTINA, PrimeiraLetraMaiuscula) X(ROTINA, SuspendeAtalhos) X(ROTINA, RestauraAtalhos)

/* fListagem_Emp, _Ban, _Opr, _His, _Cen, _Niv, _Ctd, _Lot, _ReD */
#define CONTAB_LISTA_ArgsListagem(X)                                                                      \
    X(TABELA, P_TbOpr) X(TABELA, P_TbEmp) X(SESSAO, Sessao) X(TEXTO, CodigoAplicacao)                   \
    X(ROTINA, PosicionaOperador) X(ROTINA, IconeDoOperador) X(TEXTO, DiretorioCentral)                   \
    X(ROTINA, TrataErro) X(ROTINA, GravaErroSQL) X(ROTINA, PosicionaEmpresa)                             \
    X(ROTINA, PrimeiraLetraMaiuscula) X(TEXTO, DiretorioRaiz) X(ROTINA, TestaData)                       \
    X(TEXTO, DiretorioEmpresa) X(ROTINA, AbreTabelasForm) X(ROTINA, FechaTabelasForm)                    \
    X(ROTINA, LiberaListaTabelas) X(ROTINA, SuspendeAtalhos) X(ROTINA, RestauraAtalhos)

/* The clients' and suppliers' blocks end with the company folder, which
 * names the company whose logo heads the listing: a field after all the
 * others, so a caller that leaves it null (or empty) still lists, without
 * the logo. */
#define CONTAB_LISTA_ArgsListagemFor(X)                                                                   \
    X(TABELA, P_TbOpr) X(TABELA, E_TbSitua) X(TABELA, P_TbEmp) X(SESSAO, Sessao)                        \
    X(TEXTO, CodigoAplicacao) X(TEXTO, DiretorioCentral) X(ROTINA, IconeDoOperador)                      \
    X(ROTINA, PosicionaOperador) X(ROTINA, PosicionaEmpresa) X(ROTINA, PrimeiraLetraMaiuscula)           \
    X(ROTINA, AbreTabelasForm) X(ROTINA, FechaTabelasForm) X(ROTINA, LiberaListaTabelas)                 \
    X(ROTINA, SuspendeAtalhos) X(ROTINA, RestauraAtalhos) X(TEXTO, DiretorioEmpresa)

#define CONTAB_LISTA_ArgsListagemCli(X)                                                                   \
    X(TABELA, P_TbOpr) X(TABELA, E_TbTit) X(TABELA, E_TbSitua) X(TABELA, E_TbCli) X(TABELA, P_TbEmp)    \
    X(TABELA, E_TbIte) X(TABELA, E_TbSer) X(SESSAO, Sessao) X(TEXTO, CodigoAplicacao)                   \
    X(TEXTO, DiretorioCentral) X(ROTINA, IconeDoOperador) X(ROTINA, TrataErro) X(ROTINA, GravaErroSQL)   \
    X(ROTINA, SelecionaRegistros) X(ROTINA, PosicionaOperador) X(ROTINA, PosicionaEmpresa)               \
    X(ROTINA, PrimeiraLetraMaiuscula) X(ROTINA, AbreTabelasForm) X(ROTINA, FechaTabelasForm)             \
    X(ROTINA, LiberaListaTabelas) X(ROTINA, SuspendeAtalhos) X(ROTINA, RestauraAtalhos)                 \
    X(TEXTO, DiretorioEmpresa)

#define CONTAB_LISTA_ArgsListagemPla(X)                                                                   \
    X(TABELA, P_TbEmp) X(TABELA, P_TbOpr) X(TABELA, E_TbPla) X(SESSAO, Sessao) X(TEXTO, CodigoAplicacao) \
    X(LOGICO, TemMatriz) X(INTEIRO, CodigoOperador) X(TEXTO, DiretorioEmpresa) X(ROTINA, ContaSintetica) \
    X(ROTINA, SeparaNiveis) X(ROTINA, FormataReduzido) X(ROTINA, TrataErro) X(ROTINA, SelecionaRegistros) \
    X(ROTINA, CodigoNoNivel) X(ROTINA, QuantidadeNiveis) X(ROTINA, PosicionaOperador)                    \
    X(ROTINA, PosicionaEmpresa) X(ROTINA, PrimeiraLetraMaiuscula) X(ROTINA, AbreTabelasForm)             \
    X(ROTINA, FechaTabelasForm) X(ROTINA, LiberaListaTabelas) X(ROTINA, SuspendeAtalhos)                 \
    X(ROTINA, RestauraAtalhos) X(ROTINA, AlignText) X(ROTINA, ConfiguraImpressora)

#define CONTAB_LISTA_ArgsListagemPlaG(X)                                                                  \
    X(TABELA, P_TbEmp) X(TABELA, P_TbOpr) X(TABELA, E_TbPlaG) X(SESSAO, Sessao)                         \
    X(TEXTO, CodigoAplicacao) X(LOGICO, TemMatriz) X(INTEIRO, CodigoOperador) X(TEXTO, DiretorioEmpresa) \
    X(ROTINA, SeparaNiveis) X(ROTINA, FormataReduzido) X(ROTINA, TrataErro) X(ROTINA, SelecionaRegistros) \
    X(ROTINA, CodigoNoNivel) X(ROTINA, QuantidadeNiveis) X(ROTINA, PosicionaOperador)                    \
    X(ROTINA, PosicionaEmpresa) X(ROTINA, PrimeiraLetraMaiuscula) X(ROTINA, AbreTabelasForm)             \
    X(ROTINA, FechaTabelasForm) X(ROTINA, LiberaListaTabelas) X(ROTINA, SuspendeAtalhos)                 \
    X(ROTINA, RestauraAtalhos)

/* A listing handed over as texts: the captions joined by tabs (a caption
 * that begins with a line break starts the record's next printed line), the
 * rows one a line with their values joined by tabs, the summary lines one a
 * line; the company table and folder name the company whose logo heads it;
 * the key hook's routines keep the window's keys out of the preview. */
#define CONTAB_LISTA_ArgsListagemTextos(X)                                                                \
    X(TEXTO, Titulo) X(TEXTO, Periodo) X(TEXTO, Colunas) X(TEXTO, Linhas) X(TEXTO, Resumo)               \
    X(ROTINA, TrataErro) X(ROTINA, PrimeiraLetraMaiuscula) X(TABELA, P_TbEmp) X(TEXTO, DiretorioEmpresa) \
    X(ROTINA, SuspendeAtalhos) X(ROTINA, RestauraAtalhos)

#define CONTAB_LISTA_ArgsListagemDemo(X)                                                                  \
    X(TABELA, P_TbEmp) X(TABELA, E_TbDREM) X(TABELA, E_TbDRED) X(TABELA, E_TbDELPAM)                    \
    X(TABELA, E_TBDELPAD) X(TABELA, E_TbDOARM) X(TABELA, E_TbDOARD) X(TABELA, E_TbDMPLM)                 \
    X(TABELA, E_TbDMPLD) X(TABELA, E_TbDVCCM) X(TABELA, E_TbDVCCD) X(TABELA, E_TbPla) X(SESSAO, Sessao)  \
    X(TEXTO, CodigoAplicacao) X(TEXTO, DiretorioEmpresa) X(ROTINA, PosicionaEmpresa)                     \
    X(ROTINA, PrimeiraLetraMaiuscula) X(ROTINA, TrataErro) X(ROTINA, GravaErroSQL)                       \
    X(ROTINA, QuantidadeNiveis) X(INTEIRO, TipoDemonstrativo) X(ROTINA, AbreTabelasForm)                 \
    X(ROTINA, FechaTabelasForm) X(ROTINA, LiberaListaTabelas) X(ROTINA, SuspendeAtalhos)                 \
    X(ROTINA, RestauraAtalhos)

/* fExporta_Quorvalindeto, fExporta_Quorvalindeto_V3 and fExporta_FCont */
#define CONTAB_LISTA_ArgsExportaSped(X)                                                                   \
    X(TABELA, P_TbEmp) X(TABELA, E_TbPla) X(TABELA, E_TbPlaG) X(TABELA, E_TbDREM) X(TABELA, E_TbDRED)   \
    X(TABELA, E_TbCen) X(TABELA, P_TbCTD) X(TABELA, E_TbHis) X(TABELA, E_TbEnc)                          \
    X(TEXTO, DiretorioEmpresa) X(TEXTO, DiretorioCentral) X(TEXTO, DiretorioRaiz) X(TEXTO, LoteAtual)    \
    X(ROTINA, TrataErro) X(ROTINA, AlignText) X(ROTINA, PosicionaEmpresa) X(ROTINA, SelecionaRegistros)  \
    X(ROTINA, AbreTabelasForm) X(ROTINA, FechaTabelasForm) X(ROTINA, LiberaListaTabelas)                 \
    X(ROTINA, SuspendeAtalhos) X(ROTINA, RestauraAtalhos)

#define CONTAB_LISTA_ArgsExportaEfd(X)                                                                    \
    X(TABELA, P_TbEmp) X(TABELA, E_TbPla) X(TABELA, E_TbPlaG) X(TABELA, E_TbCen) X(TABELA, P_TbCTD)     \
    X(TABELA, E_TbHis) X(TABELA, E_TbCli) X(TABELA, E_TbFor) X(TABELA, E_TbIte) X(TABELA, E_TbUnidMed)   \
    X(TABELA, P_TbNat) X(TEXTO, DiretorioEmpresa) X(TEXTO, DiretorioCentral) X(TEXTO, DiretorioRaiz)     \
    X(TEXTO, LoteAtual) X(ROTINA, TrataErro) X(ROTINA, AlignText) X(ROTINA, PosicionaEmpresa)            \
    X(ROTINA, SelecionaRegistros) X(ROTINA, AbreTabelasForm) X(ROTINA, FechaTabelasForm)                 \
    X(ROTINA, LiberaListaTabelas) X(ROTINA, SuspendeAtalhos) X(ROTINA, RestauraAtalhos)

/* fConfig_Drevantil, fConfig_FCont and fConfig_EFDPis_Cofins */
#define CONTAB_LISTA_ArgsConfigSped(X)                                                                    \
    X(TEXTO, DiretorioEmpresa) X(TEXTO, DiretorioCentral) X(TEXTO, DiretorioRaiz) X(ROTINA, TrataErro)  \
    X(ROTINA, AlignText) X(ROTINA, PosicionaEmpresa) X(ROTINA, AbreTabelasForm)                          \
    X(ROTINA, FechaTabelasForm) X(ROTINA, LiberaListaTabelas) X(ROTINA, SuspendeAtalhos)                 \
    X(ROTINA, RestauraAtalhos)

/* PosicaoCfg19: position 19 of the company's configuration string is "S". */
#define CONTAB_LISTA_ArgsPadMovimento(X)                                                                  \
    X(TEXTO, DiretorioEmpresa) X(TEXTO, DiretorioRaiz) X(ROTINA, AlignText) X(ROTINA, SuspendeAtalhos)  \
    X(ROTINA, RestauraAtalhos) X(TEXTO, DiretorioCentral) X(LOGICO, PosicaoCfg19) X(ROTINA, TrataErro)   \
    X(ROTINA, GravaErroSQL)

/* Field declarations of the blocks. */
#define CONTAB_CAMPO_TABELA(nome) void* nome;
#define CONTAB_CAMPO_VALOR(nome) void* nome;
#define CONTAB_CAMPO_SESSAO(nome) void* nome;
#define CONTAB_CAMPO_TEXTO(nome) const char* nome;
#define CONTAB_CAMPO_INTEIRO(nome) int32_t nome;
#define CONTAB_CAMPO_LOGICO(nome) bool nome;
#define CONTAB_CAMPO_ROTINA(nome) ContabFn_##nome nome;
#define CONTAB_CAMPO(tipo, nome) CONTAB_CAMPO_##tipo(nome)
#define CONTAB_DECLARA_ARGS(Args)                                                                         \
    typedef struct Args {                                                                                 \
        CONTAB_LISTA_##Args(CONTAB_CAMPO)                                                                 \
    } Args;

CONTAB_DECLARA_ARGS(ArgsDemonstrativo)
CONTAB_DECLARA_ARGS(ArgsDiario)
CONTAB_DECLARA_ARGS(ArgsRazao)
CONTAB_DECLARA_ARGS(ArgsBalanco)
CONTAB_DECLARA_ARGS(ArgsSaldos)
CONTAB_DECLARA_ARGS(ArgsTermos)
CONTAB_DECLARA_ARGS(ArgsNotasExp)
CONTAB_DECLARA_ARGS(ArgsDeclaracao)
CONTAB_DECLARA_ARGS(ArgsLancamentos)
CONTAB_DECLARA_ARGS(ArgsListagemEnc)
CONTAB_DECLARA_ARGS(ArgsListagem)
CONTAB_DECLARA_ARGS(ArgsListagemFor)
CONTAB_DECLARA_ARGS(ArgsListagemCli)
CONTAB_DECLARA_ARGS(ArgsListagemPla)
CONTAB_DECLARA_ARGS(ArgsListagemPlaG)
CONTAB_DECLARA_ARGS(ArgsListagemDemo)
CONTAB_DECLARA_ARGS(ArgsListagemTextos)
CONTAB_DECLARA_ARGS(ArgsExportaSped)
CONTAB_DECLARA_ARGS(ArgsExportaEfd)
CONTAB_DECLARA_ARGS(ArgsConfigSped)
CONTAB_DECLARA_ARGS(ArgsPadMovimento)

/* Every export: X(library file, export name, argument block). */
#define CONTAB_LISTA_EXPORTACOES(X)                                                                       \
    X("Quorvalindeto.so", fDemonstrativo, ArgsDemonstrativo)                                            \
    X("Quorvalindeto.so", fDiario, ArgsDiario)                                                          \
    X("Quorvalindeto.so", fRazao, ArgsRazao)                                                            \
    X("Quorvalindeto.so", fBalanco, ArgsBalanco)                                                        \
    X("Quorvalindeto.so", fBalancete, ArgsBalanco)                                                      \
    X("Quorvalindeto.so", fSaldos, ArgsSaldos)                                                          \
    X("Quorvalindeto.so", fTermos, ArgsTermos)                                                          \
    X("Quorvalindeto.so", fNotasExp, ArgsNotasExp)                                                      \
    X("Quorvalindeto.so", fDeclaracao, ArgsDeclaracao)                                                  \
    X("Quorvalindeto.so", fRessalva, ArgsDeclaracao)                                                    \
    X("Quorvalindeto.so", fLancamentos, ArgsLancamentos)                                                \
    X("Quorvalindeto.so", fListagem_Enc, ArgsListagemEnc)                                               \
    X("Pelmora.so", fListagem_Emp, ArgsListagem)                                                        \
    X("Pelmora.so", fListagem_Ban, ArgsListagem)                                                        \
    X("Pelmora.so", fListagem_Opr, ArgsListagem)                                                        \
    X("Pelmora.so", fListagem_His, ArgsListagem)                                                        \
    X("Pelmora.so", fListagem_Cen, ArgsListagem)                                                        \
    X("Pelmora.so", fListagem_Niv, ArgsListagem)                                                        \
    X("Pelmora.so", fListagem_Ctd, ArgsListagem)                                                        \
    X("Pelmora.so", fListagem_Lot, ArgsListagem)                                                        \
    X("Pelmora.so", fListagem_ReD, ArgsListagem)                                                        \
    X("Pelmora.so", fListagem_For, ArgsListagemFor)                                                     \
    X("Pelmora.so", fListagem_Cli, ArgsListagemCli)                                                     \
    X("Pelmora.so", fListagem_Pla, ArgsListagemPla)                                                     \
    X("Pelmora.so", fListagem_PlaG, ArgsListagemPlaG)                                                   \
    X("Pelmora.so", fListagem_Demo, ArgsListagemDemo)                                                   \
    X("Pelmora.so", fListagem_Importacao, ArgsListagemTextos)                                           \
    X("Drevantil.so", fExporta_Quorvalindeto, ArgsExportaSped)                                          \
    X("Drevantil.so", fExporta_Quorvalindeto_V3, ArgsExportaSped)                                       \
    X("Drevantil.so", fConfig_Drevantil, ArgsConfigSped)                                                \
    X("Tarsk.so", fExporta_FCont, ArgsExportaSped)                                                      \
    X("Tarsk.so", fConfig_FCont, ArgsConfigSped)                                                        \
    X("Varnoquel.so", fExporta_EFDPis_Cofins, ArgsExportaEfd)                                           \
    X("Varnoquel.so", fConfig_EFDPis_Cofins, ArgsConfigSped)                                            \
    X("Quilm.so", fProcessaPadMovimento, ArgsPadMovimento)

/*
 * The record-picker library (Sorvante.so). The program reads the rows for
 * the library: the dataset travels as a reader whose routines move the
 * program's cursor and read its current row, so the library never touches
 * the program's objects and a large table is read only as far as the picker
 * shows it.
 */
typedef struct ContabLeituraRegistros {
    void* contexto; /* the program's dataset */
    /* Moves to the first, next or previous row; false when there is none
     * (at the ends the dataset stays on its row). */
    bool (*primeiro)(void* contexto);
    bool (*proximo)(void* contexto);
    bool (*anterior)(void* contexto);
    /* The current row's identity (0 on an empty dataset) and the way back to
     * it (false when the row is gone). */
    int64_t (*marca)(void* contexto);
    bool (*volta)(void* contexto, int64_t marca);
    /* A field of the current row: its display text and its value as text
     * (the key handed back to the caller). Answers as the routines above that
     * answer a text. */
    size_t (*exibicao)(void* contexto, const char* campo, char* saida, size_t tamanho);
    size_t (*valor)(void* contexto, const char* campo, char* saida, size_t tamanho);
    /* Moves to the first row, in the dataset's order, whose field begins
     * with `texto` without regard to case; false (not moved) when none. */
    bool (*localiza)(void* contexto, const char* campo, const char* texto);
} ContabLeituraRegistros;

/* The picker's nine arguments, in the order of the call: the title, the
 * dataset, the field names and the column titles (each as the first
 * element's address and the highest index), the several-rows flag, the
 * caller's key list and the key field. The dataset stands on the row the
 * picker opens at. The caller empties the key list before the call; the
 * library adds, with `adiciona`, the key field's value of each chosen row
 * (nothing when the operator cancels) and returns when the picker closes. */
#define CONTAB_LISTA_ArgsSelecao(X)                                                                       \
    X(TEXTO, Titulo) X(REGISTROS, Tabela) X(LISTA, Campos) X(INTEIRO, UltimoCampo) X(LISTA, Titulos)   \
    X(INTEIRO, UltimoTitulo) X(LOGICO, Varios) X(CHAVES, Chaves) X(TEXTO, CampoChave)

#define CONTAB_CAMPO_REGISTROS(nome) const ContabLeituraRegistros* nome;
#define CONTAB_CAMPO_LISTA(nome) const char* const* nome;
#define CONTAB_CAMPO_CHAVES(nome) ContabListaTextos* nome;
CONTAB_DECLARA_ARGS(ArgsSelecao)

/* The picker's exports, one per kind of dataset: X(library file, export
 * name, argument block). */
#define CONTAB_LISTA_EXPORTACOES_SELECAO(X)                                                               \
    X("Sorvante.so", Sorvante_Table, ArgsSelecao)                                                       \
    X("Sorvante.so", Sorvante_ClientDataSet, ArgsSelecao)                                               \
    X("Sorvante.so", Sorvante_Query, ArgsSelecao)                                                       \
    X("Sorvante.so", Sorvante_DataSet, ArgsSelecao)

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* CONTAB_BIBLIOTECAS_ABI_H */
