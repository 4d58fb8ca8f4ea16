/*
 * Loads plugin shared libraries for reports, listings and official-file exports at run time, by
 * absolute path, and calls their exported entry points with an argument block. CargaBiblioteca
 * keeps one dlopen handle, and biblioteca() holds one static instance per Biblioteca value, so a
 * load lasts across calls until libera. Servicos() holds the callback set given to every block; it
 * starts from ServicosPadrao, whose routines catch every exception because the caller is C. chama
 * loads the library, looks up the export, fills the block through the field-list macros, lets the
 * caller adjust it, and calls. Text pointers in the block stay valid only during that call.
 */
#include "core/Bibliotecas.h"

#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Impressora.h"
#include "core/TextoBiblioteca.h"
#include "libs/vispo/Vispo.h"
#include "platform/messages/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>

namespace bibliotecas {

// ---------------------------------------------------------------------------
// Loading

namespace {

// A function-local static, so the folder exists on first use whatever the order of static
// initialization.
QString& pastaDefinida() {
    static QString pasta;
    return pasta;
}

} // namespace

void DefinePastaBibliotecas(const QString& pasta) {
    pastaDefinida() = pasta;
}

// An empty defined folder falls back to the executable's folder, so DefinePastaBibliotecas with an
// empty text restores the default.
QString PastaBibliotecas() {
    if (!pastaDefinida().isEmpty())
        return pastaDefinida();
    return QCoreApplication::applicationDirPath();
}

// The three texts are kept as raw pointers, not copied; every caller in this file passes string
// literals, which live for the whole program.
CargaBiblioteca::CargaBiblioteca(const char* arquivo, const char* mensagemFaltando,
                                 const char* mensagemFalhaCarga)
    : arquivo_(arquivo), mensagemFaltando_(mensagemFaltando), mensagemFalhaCarga_(mensagemFalhaCarga) {}

// Resolved again on each call from the current folder. A DefinePastaBibliotecas made after
// construction changes where the next load looks, while a handle already open keeps the file it
// loaded.
QString CargaBiblioteca::caminho() const {
    return QDir(PastaBibliotecas()).absoluteFilePath(QString::fromUtf8(arquivo_));
}

// Returns true at once when already loaded, without touching the disk. A missing file and a failed
// load each show their own message and leave handle_ null, so a later call tries again.
bool CargaBiblioteca::carrega() {
    if (handle_)
        return true;
    const QString arquivo = caminho();
    if (!QFileInfo(arquivo).isFile()) {
        msg::information(QString::fromUtf8(mensagemFaltando_));
        return false;
    }
    // Always by absolute path: the library search path never decides which file runs.
    handle_ = dlopen(QFile::encodeName(arquivo).constData(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves every symbol when the library is opened, so an unresolved symbol fails
    // here instead of in the middle of a report. RTLD_LOCAL keeps its symbols out of the global
    // namespace used by the other libraries.
    if (!handle_) {
        msg::information(QString::fromUtf8(mensagemFalhaCarga_));
        return false;
    }
    return true;
}

// After dlclose, every pointer obtained through procura from this handle is invalid. A second call
// does nothing.
void CargaBiblioteca::libera() {
    if (!handle_)
        return;
    dlclose(handle_);
    handle_ = nullptr;
}

// Never loads by itself; carrega must come first, as chama does. Null when the library is not
// loaded or has no such export.
void* CargaBiblioteca::procura(const char* exportacao) const {
    if (!handle_)
        return nullptr;
    return dlsym(handle_, exportacao);
}

// Each instance is created on the first call and lives until the program exits. A load therefore
// persists between calls until libera. A value outside the enum gets the listings library.
CargaBiblioteca& biblioteca(Biblioteca b) {
    static CargaBiblioteca cadastros("Pelmora.so", "Listagem não disponível!",
                                     "Erro na carga da biblioteca de listagens!");
    static CargaBiblioteca relatorios(
        "Quorvalindeto.so", "Relatório não disponível!",
        "Erro na carga da biblioteca de listagens e relatórios da Quorvalindeto!");
    static CargaBiblioteca ecd("Drevantil.so", "Quorvalindeto Digital não disponível!",
                               "Erro na carga da biblioteca de Quorvalindeto Digital!");
    static CargaBiblioteca fcont("Tarsk.so", "Modulo FCONT não disponível!",
                                 "Erro na carga da biblioteca de FCONT!");
    static CargaBiblioteca efd("Varnoquel.so", "EFD Pis Cofins não disponível!",
                               "Erro na carga da biblioteca de EFD Pis Cofins!");
    static CargaBiblioteca manad("Quilm.so", "Erro na carga da biblioteca do para gerar arquivos do PAD !",
                                 "Erro na carga da biblioteca do gerador de arquivos para o PAD!");
    switch (b) {
    case Biblioteca::Cadastros:
        return cadastros;
    case Biblioteca::Relatorios:
        return relatorios;
    case Biblioteca::Ecd:
        return ecd;
    case Biblioteca::Fcont:
        return fcont;
    case Biblioteca::Efd:
        return efd;
    case Biblioteca::Manad:
        return manad;
    }
    return cadastros;
}

// The paired load and release wrappers act on the same static instances that chama uses.
bool CarregaBibliotecaCadastros() {
    return biblioteca(Biblioteca::Cadastros).carrega();
}
void LiberaBibliotecaCadastros() {
    biblioteca(Biblioteca::Cadastros).libera();
}
bool CarregaBibliotecaRelatorios() {
    return biblioteca(Biblioteca::Relatorios).carrega();
}
void LiberaBibliotecaRelatorios() {
    biblioteca(Biblioteca::Relatorios).libera();
}
bool CarregaBibliotecaEcd() {
    return biblioteca(Biblioteca::Ecd).carrega();
}
void LiberaBibliotecaEcd() {
    biblioteca(Biblioteca::Ecd).libera();
}
bool CarregaBibliotecaFcont() {
    return biblioteca(Biblioteca::Fcont).carrega();
}
void LiberaBibliotecaFcont() {
    biblioteca(Biblioteca::Fcont).libera();
}
bool CarregaBibliotecaEfd() {
    return biblioteca(Biblioteca::Efd).carrega();
}
void LiberaBibliotecaEfd() {
    biblioteca(Biblioteca::Efd).libera();
}
bool CarregaBibliotecaManad() {
    return biblioteca(Biblioteca::Manad).carrega();
}
void LiberaBibliotecaManad() {
    biblioteca(Biblioteca::Manad).libera();
}

// ---------------------------------------------------------------------------
// The callback set's default routines. Nothing may leave them as an exception:
// the caller on the other side is C.

namespace {

// Every incoming C string passes through TextoRecebido, so all the routines below share one
// conversion.
QString texto(const char* s) {
    return TextoRecebido(s);
}

// The routine library's members.
void vispoTrataErro(const char* mensagem, const char* falha) {
    // An exception thrown by TrataErro is swallowed here, because unwinding into the C caller
    // would be undefined behaviour.
    try {
        ::TrataErro(texto(mensagem), texto(falha));
    } catch (...) {
    }
}
bool vispoTestaData(const char* data) {
    try {
        return ::TestaData(texto(data));
    } catch (...) {
        return false;
    }
}
// The answer is written into the caller's buffer of `tamanho` bytes by DevolveTexto, which returns
// a size. On failure the answer is empty text instead of nothing.
size_t vispoPrimeiraLetraMaiuscula(const char* t, char* saida, size_t tamanho) {
    try {
        return DevolveTexto(::PrimeiraLetraMaiuscula(texto(t)), saida, tamanho);
    } catch (...) {
        return DevolveTexto({}, saida, tamanho);
    }
}
// On failure the caller's default `padrao` comes back unchanged.
int64_t vispoStrToFloatDef(const char* t, int64_t padrao) {
    try {
        return ::StrToFloatDef(texto(t), padrao);
    } catch (...) {
        return padrao;
    }
}
// A null or empty alignment reads as "L". For example, an empty alignment with width 10 calls
// AlignText(text, 10, option, "L").
size_t vispoAlignText(const char* t, int32_t largura, int32_t opcao, const char* alinhamento, char* saida,
                      size_t tamanho) {
    try {
        const QString a = alinhamento && *alinhamento ? texto(alinhamento) : QStringLiteral("L");
        return DevolveTexto(::AlignText(texto(t), largura, opcao, a), saida, tamanho);
    } catch (...) {
        return DevolveTexto({}, saida, tamanho);
    }
}

// Harmless answers until the program sets the real routine.
bool padraoFalso() {
    return false;
}
size_t padraoTextoVazio(const char*, char* saida, size_t tamanho) {
    return DevolveTexto({}, saida, tamanho);
}
void padraoGravaErroSQL(const char*, const char*, const char*) {}
void padraoSemAcao() {}
void padraoFechaTabelasForm(const char*) {}
bool padraoAbreTabelasForm(const char*, const ContabListaTabelas*) {
    return false;
}
// Frees with std::free, so the list's items must come from the malloc family. Nulling the pointer
// and the count makes a repeated call free null, which std::free accepts.
void padraoLiberaListaTabelas(ContabListaTabelas* lista) {
    if (!lista)
        return;
    std::free(lista->itens);
    lista->itens = nullptr;
    lista->quantidade = 0;
}
void padraoSelecionaRegistros(const char*, void*, const char* const*, int32_t, const char* const*, int32_t,
                              bool, ContabListaTextos*, const char*) {}

// The account-code services.
size_t contasCodigoNoNivel(const char* codigo, int32_t nivel, bool completa, char* saida, size_t tamanho) {
    try {
        return DevolveTexto(::CodigoNoNivel(texto(codigo), nivel, completa), saida, tamanho);
    } catch (...) {
        return DevolveTexto({}, saida, tamanho);
    }
}
int32_t contasQuantidadeNiveis(const char* codigo) {
    try {
        return ::QuantidadeNiveis(texto(codigo));
    } catch (...) {
        return 0;
    }
}
bool contasContaSintetica(const char* codigo) {
    try {
        return ::ContaSintetica(texto(codigo));
    } catch (...) {
        return false;
    }
}
// The whole structure is zeroed first, so a failure leaves a count of 0 and empty levels. A code
// with more levels than the block holds copies only the first CONTAB_MAXIMO_NIVEIS. Each level is
// cut to CONTAB_TAMANHO_NIVEL by DevolveTexto.
void contasSeparaNiveis(const char* codigo, ContabNiveis* niveis) {
    if (!niveis)
        return;
    std::memset(niveis, 0, sizeof *niveis);
    try {
        const Niveis n = ::SeparaNiveis(texto(codigo));
        niveis->quantidade = std::min(n.quantidade, static_cast<int>(CONTAB_MAXIMO_NIVEIS));
        for (int i = 0; i < niveis->quantidade; ++i)
            DevolveTexto(n.nivel[i], niveis->nivel[i], CONTAB_TAMANHO_NIVEL);
    } catch (...) {
    }
}
bool contasContaDoGrupo(const char* grupo, const char* conta) {
    try {
        return ::ContaDoGrupo(texto(grupo), texto(conta));
    } catch (...) {
        return false;
    }
}
// On failure the plain number is returned, so 123 comes back as "123".
size_t contasFormataReduzido(int32_t reduzido, char* saida, size_t tamanho) {
    try {
        return DevolveTexto(::FormataReduzido(static_cast<int>(reduzido)), saida, tamanho);
    } catch (...) {
        return DevolveTexto(QString::number(reduzido), saida, tamanho);
    }
}

} // namespace

// `s` is value-initialized first, so any member not assigned here is null. The cast at
// ConfiguraImpressora selects its overload that takes ImpressoraTexto*.
ServicosBiblioteca ServicosPadrao() {
    ServicosBiblioteca s{};
    s.TrataErro = &vispoTrataErro;
    s.TestaData = &vispoTestaData;
    s.PrimeiraLetraMaiuscula = &vispoPrimeiraLetraMaiuscula;
    s.StrToFloatDef = &vispoStrToFloatDef;
    s.AlignText = &vispoAlignText;
    s.GravaErroSQL = &padraoGravaErroSQL;
    s.PosicionaEmpresa = &padraoFalso;
    s.PosicionaOperador = &padraoFalso;
    s.CodigoNoNivel = &contasCodigoNoNivel;
    s.QuantidadeNiveis = &contasQuantidadeNiveis;
    s.ContaSintetica = &contasContaSintetica;
    s.SeparaNiveis = &contasSeparaNiveis;
    s.FormataReduzido = &contasFormataReduzido;
    s.ContaDoGrupo = &contasContaDoGrupo;
    s.DescricaoContaAtual = &padraoTextoVazio;
    s.SelecionaRegistros = &padraoSelecionaRegistros;
    s.IconeDoOperador = &padraoTextoVazio;
    s.ConfiguraImpressora = static_cast<bool (*)(ImpressoraTexto*)>(&::ConfiguraImpressora);
    s.AbreTabelasForm = &padraoAbreTabelasForm;
    s.FechaTabelasForm = &padraoFechaTabelasForm;
    s.LiberaListaTabelas = &padraoLiberaListaTabelas;
    s.SuspendeAtalhos = &padraoSemAcao;
    s.RestauraAtalhos = &padraoSemAcao;
    return s;
}

// Built from ServicosPadrao on first use. The program replaces members through this reference, and
// each chama copies the current members into its block, so a replacement affects only calls made
// after it.
ServicosBiblioteca& Servicos() {
    static ServicosBiblioteca servicos = ServicosPadrao();
    return servicos;
}

// ---------------------------------------------------------------------------
// Argument blocks

namespace {

// Holds the table and session lookups set by DefineReferencias. Any of them may be empty; tabelaP,
// tabelaE and sessao then answer null.
Referencias& referencias() {
    static Referencias r;
    return r;
}

void* tabelaP(const char* componente) {
    auto& f = referencias().padroes;
    return f ? f(QString::fromLatin1(componente)) : nullptr;
}

void* tabelaE(const char* componente) {
    auto& f = referencias().empresa;
    return f ? f(QString::fromLatin1(componente)) : nullptr;
}

void* sessao() {
    auto& f = referencias().sessao;
    return f ? f() : nullptr;
}

// Keeps the UTF-8 copies of the texts of one call alive until it returns.
class Textos {
public:
    // Each text is copied as UTF-8 into a list node. std::list nodes never move when another is
    // added, so every pointer handed out stays valid as long as this Textos lives, which is until
    // chama returns.
    const char* operator()(const QString& s) {
        guardados_.push_back(s.toUtf8());
        return guardados_.back().constData();
    }

private:
    std::list<QByteArray> guardados_;
};

// Fills the fields every block shares by name: tables by component name,
// working-context texts and values, and the callback set's members.
#define PREENCHE_TABELA(nome) preencheTabela(a.nome, #nome);
#define PREENCHE_VALOR(nome) preencheTabela(a.nome, #nome);
#define PREENCHE_SESSAO(nome) a.nome = sessao();
#define PREENCHE_TEXTO(nome) preencheTexto(a.nome, #nome, t);
#define PREENCHE_INTEIRO(nome) preencheInteiro(a.nome, #nome);
#define PREENCHE_LOGICO(nome) preencheLogico(a.nome, #nome);
#define PREENCHE_ROTINA(nome) a.nome = Servicos().nome;
// CONTAB_LISTA_<Args>(PREENCHE) expands to one PREENCHE(kind, field) per field of the block. The
// macro pastes this into PREENCHE_<kind>(field), and the stringized field name becomes the lookup
// key.
#define PREENCHE(tipo, nome) PREENCHE_##tipo(nome)

// Only the first character decides the module: 'P' selects the system module, and any other prefix
// selects the company module. The two-character prefix is then skipped.
void preencheTabela(void*& campo, const char* nome) {
    // "P_TbEmp" -> system data module's TbEmp; "E_TbPla" -> company data module's TbPla.
    campo = nome[0] == 'P' ? tabelaP(nome + 2) : tabelaE(nome + 2);
}

// The context texts are copied into `t`; the application code is a literal, so it needs no copy.
// Any other name gets "", which the caller's `ajusta` may overwrite.
void preencheTexto(const char*& campo, const char* nome, Textos& t) {
    const QLatin1String n(nome);
    if (n == QLatin1String("DiretorioEmpresa"))
        campo = t(DiretorioEmpresa);
    else if (n == QLatin1String("DiretorioCentral"))
        campo = t(DiretorioCentral);
    else if (n == QLatin1String("DiretorioRaiz"))
        campo = t(DiretorioRaiz);
    else if (n == QLatin1String("LoteAtual"))
        campo = t(LoteAtual.str());
    else if (n == QLatin1String("VersaoPrograma"))
        campo = t(VersaoPrograma);
    else if (n == QLatin1String("CodigoAplicacao"))
        campo = "QV";
    else
        campo = ""; // given by the caller afterwards
}

// Only CodigoOperador gets a value. Every other integer field starts at 0 for `ajusta` to set.
void preencheInteiro(int32_t& campo, const char* nome) {
    campo = std::strcmp(nome, "CodigoOperador") == 0 ? CodigoOperador : 0;
}

// Only the field named TemMatriz can be true, and only when TemMatriz is set.
void preencheLogico(bool& campo, const char* nome) {
    campo = std::strcmp(nome, "TemMatriz") == 0 && TemMatriz;
}

// Defines one `preenche` overload per argument block. (void)t silences the unused-parameter
// warning for blocks whose field list has no text.
#define DEFINE_PREENCHE(Args)                                                                                \
    [[maybe_unused]] void preenche(Args& a, Textos& t) {                                                     \
        (void)t;                                                                                             \
        CONTAB_LISTA_##Args(PREENCHE)                                                                        \
    }
DEFINE_PREENCHE(ArgsDemonstrativo)
DEFINE_PREENCHE(ArgsDiario)
DEFINE_PREENCHE(ArgsRazao)
DEFINE_PREENCHE(ArgsBalanco)
DEFINE_PREENCHE(ArgsSaldos)
DEFINE_PREENCHE(ArgsTermos)
DEFINE_PREENCHE(ArgsNotasExp)
DEFINE_PREENCHE(ArgsDeclaracao)
DEFINE_PREENCHE(ArgsLancamentos)
DEFINE_PREENCHE(ArgsListagemEnc)
DEFINE_PREENCHE(ArgsListagem)
DEFINE_PREENCHE(ArgsListagemFor)
DEFINE_PREENCHE(ArgsListagemCli)
DEFINE_PREENCHE(ArgsListagemPla)
DEFINE_PREENCHE(ArgsListagemPlaG)
DEFINE_PREENCHE(ArgsListagemDemo)
DEFINE_PREENCHE(ArgsListagemTextos)
DEFINE_PREENCHE(ArgsExportaSped)
DEFINE_PREENCHE(ArgsExportaEfd)
DEFINE_PREENCHE(ArgsConfigSped)
DEFINE_PREENCHE(ArgsPadMovimento)

// How a missing export is reported: by the export's name, or by the library's
// file name for the official-file libraries.
enum class Falta { PorExportacao, PorBiblioteca };

// Every export takes a pointer to its block and returns nothing, so success here means only that
// the call was made.
template <class Args> using Exportacao = void (*)(const Args*);

// Loads, looks up and calls; `ajusta` gives the block its call-specific values.
template <class Args>
bool chama(Biblioteca b, const char* nome, Falta falta,
           const std::function<void(Args&, Textos&)>& ajusta = {}, const char* nomeNaMensagem = nullptr) {
    // The steps run in order: load, look up the export, fill the shared fields, apply `ajusta`,
    // then call. The block and its texts live in this frame, so pointers in them are valid only
    // until chama returns. A missing export cites the export's name, or `nomeNaMensagem` for
    // Falta::PorBiblioteca. It returns true once the export ran, whatever the library did.
    CargaBiblioteca& lib = biblioteca(b);
    if (!lib.carrega())
        return false;
    auto f = reinterpret_cast<Exportacao<Args>>(lib.procura(nome));
    if (!f) {
        const char* citado = falta == Falta::PorExportacao ? nome : nomeNaMensagem;
        msg::information(QStringLiteral("Erro na carga da função ") + QString::fromUtf8(citado));
        return false;
    }
    Textos t;
    Args a{};
    preenche(a, t);
    if (ajusta)
        ajusta(a, t);
    f(&a);
    return true;
}

} // namespace

// Replaces the whole set at once. A lookup left empty makes the matching tables null in every
// later block.
void DefineReferencias(Referencias r) {
    referencias() = std::move(r);
}

// Books library

QString ItemMenuDemonstrativo(int tag) {
    // Tags 1 to 6 map to menu items; any other tag gives empty text. For example, tag 3 gives
    // "DOAR1".
    static const char* const itens[] = {"RelDRE", "DELPA", "DOAR1", "DVCC1", "DMPL", "DFC"};
    return tag >= 1 && tag <= 6 ? QString::fromLatin1(itens[tag - 1]) : QString();
}

bool fDemonstrativo(const QString& itemMenu, int tipoDemonstrativo) {
    static const char* const linhas[] = {"TbDREM", "TbDELPAM", "TbDOARM", "TbDMPLM", "TbDVCCM", "TbDFCM"};
    static const char* const vinculos[] = {"TbDRED", "TBDELPAD", "TbDOARD", "TbDMPLD", "TbDVCCD", "TbDFCD"};
    return chama<ArgsDemonstrativo>(
        Biblioteca::Relatorios, "fDemonstrativo", Falta::PorExportacao, [&](ArgsDemonstrativo& a, Textos& t) {
            // Types 0 to 5 index both table lists; for example, type 2 passes TbDOARM and TbDOARD.
            // Any other type still calls the export, with both tables null.
            const bool valido = tipoDemonstrativo >= 0 && tipoDemonstrativo <= 5;
            a.E_TbLinhas = valido ? tabelaE(linhas[tipoDemonstrativo]) : nullptr;
            a.E_TbVinculos = valido ? tabelaE(vinculos[tipoDemonstrativo]) : nullptr;
            a.ItemMenu = t(itemMenu);
            a.TipoDemonstrativo = tipoDemonstrativo;
        });
}

bool fDiario(int modeloDiario) {
    return chama<ArgsDiario>(Biblioteca::Relatorios, "fDiario", Falta::PorExportacao,
                             [&](ArgsDiario& a, Textos&) { a.ModeloDiario = modeloDiario; });
}

bool fRazao() {
    return chama<ArgsRazao>(Biblioteca::Relatorios, "fRazao", Falta::PorExportacao);
}
// fBalanco and fBalancete fill the same ArgsBalanco block and differ only in the export called;
// fDeclaracao and fRessalva do the same with ArgsDeclaracao.
bool fBalanco() {
    return chama<ArgsBalanco>(Biblioteca::Relatorios, "fBalanco", Falta::PorExportacao);
}
bool fBalancete() {
    return chama<ArgsBalanco>(Biblioteca::Relatorios, "fBalancete", Falta::PorExportacao);
}
bool fSaldos() {
    return chama<ArgsSaldos>(Biblioteca::Relatorios, "fSaldos", Falta::PorExportacao);
}
bool fTermos() {
    return chama<ArgsTermos>(Biblioteca::Relatorios, "fTermos", Falta::PorExportacao);
}
bool fNotasExp() {
    return chama<ArgsNotasExp>(Biblioteca::Relatorios, "fNotasExp", Falta::PorExportacao);
}
bool fDeclaracao() {
    return chama<ArgsDeclaracao>(Biblioteca::Relatorios, "fDeclaracao", Falta::PorExportacao);
}
bool fRessalva() {
    return chama<ArgsDeclaracao>(Biblioteca::Relatorios, "fRessalva", Falta::PorExportacao);
}
bool fLancamentos() {
    return chama<ArgsLancamentos>(Biblioteca::Relatorios, "fLancamentos", Falta::PorExportacao);
}
bool fListagem_Enc() {
    return chama<ArgsListagemEnc>(Biblioteca::Relatorios, "fListagem_Enc", Falta::PorExportacao);
}

// Listings library

bool fListagem(const char* exportacao) {
    // These exports share the ArgsListagem block. The given name must match one of them; a null or
    // unknown name returns false before any library is loaded. The pointer passed on is the
    // table's own literal.
    static const char* const nomes[] = {"fListagem_Emp", "fListagem_Ban", "fListagem_Opr",
                                        "fListagem_His", "fListagem_Cen", "fListagem_Niv",
                                        "fListagem_Ctd", "fListagem_Lot", "fListagem_ReD"};
    const char* nome = nullptr;
    for (const char* n : nomes)
        if (exportacao && std::strcmp(n, exportacao) == 0)
            nome = n;
    if (!nome)
        return false; // not a registry listing of this argument list
    return chama<ArgsListagem>(Biblioteca::Cadastros, nome, Falta::PorExportacao);
}

bool fListagem_For() {
    return chama<ArgsListagemFor>(Biblioteca::Cadastros, "fListagem_For", Falta::PorExportacao);
}
bool fListagem_Cli() {
    return chama<ArgsListagemCli>(Biblioteca::Cadastros, "fListagem_Cli", Falta::PorExportacao);
}
bool fListagem_Pla() {
    return chama<ArgsListagemPla>(Biblioteca::Cadastros, "fListagem_Pla", Falta::PorExportacao);
}
bool fListagem_PlaG() {
    return chama<ArgsListagemPlaG>(Biblioteca::Cadastros, "fListagem_PlaG", Falta::PorExportacao);
}
bool fListagem_Demo(int tipoDemonstrativo) {
    return chama<ArgsListagemDemo>(
        Biblioteca::Cadastros, "fListagem_Demo", Falta::PorExportacao,
        [&](ArgsListagemDemo& a, Textos&) { a.TipoDemonstrativo = tipoDemonstrativo; });
}

// Each row becomes one tab-separated line, and the lines are joined by newlines. For example, the
// row {"a\tb", "c"} becomes "a b\tc".
bool fListagem_Importacao(const QString& titulo, const QString& periodo, const QStringList& colunas,
                          const QList<QStringList>& linhas, const QStringList& resumo) {
    // Tabs and line breaks separate the values: none may stay inside one.
    const auto limpo = [](QString v) { return v.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' '); };
    QStringList texto;
    for (const QStringList& l : linhas) {
        QStringList valores;
        for (const QString& v : l)
            valores << limpo(v);
        texto << valores.join(u'\t');
    }
    return chama<ArgsListagemTextos>(Biblioteca::Cadastros, "fListagem_Importacao", Falta::PorExportacao,
                                     [&](ArgsListagemTextos& a, Textos& t) {
                                         a.Titulo = t(titulo);
                                         a.Periodo = t(periodo);
                                         a.Colunas = t(colunas.join(u'\t'));
                                         a.Linhas = t(texto.join(u'\n'));
                                         a.Resumo = t(resumo.join(u'\n'));
                                     });
}

// Official files

namespace {

// The library is unloaded only after a successful call, so the next export loads it again. A
// failed load or a missing export leaves the loaded state as it was.
template <class Args> bool exportaELibera(Biblioteca b, const char* nome, const char* arquivoNaMensagem) {
    const bool chamou = chama<Args>(b, nome, Falta::PorBiblioteca, {}, arquivoNaMensagem);
    if (chamou)
        biblioteca(b).libera();
    return chamou;
}

} // namespace

bool fExporta_Quorvalindeto() {
    return exportaELibera<ArgsExportaSped>(Biblioteca::Ecd, "fExporta_Quorvalindeto", "Drevantil.dll");
}
bool fExporta_Quorvalindeto_V3() {
    return exportaELibera<ArgsExportaSped>(Biblioteca::Ecd, "fExporta_Quorvalindeto_V3", "Drevantil.dll");
}
bool fExporta_FCont() {
    return exportaELibera<ArgsExportaSped>(Biblioteca::Fcont, "fExporta_FCont", "Tarsk.dll");
}
bool fExporta_EFDPis_Cofins() {
    return exportaELibera<ArgsExportaEfd>(Biblioteca::Efd, "fExporta_EFDPis_Cofins", "Varnoquel.dll");
}

bool fConfig_Drevantil() {
    return chama<ArgsConfigSped>(Biblioteca::Ecd, "fConfig_Drevantil", Falta::PorBiblioteca, {},
                                 "Drevantil.dll");
}
bool fConfig_FCont() {
    return chama<ArgsConfigSped>(Biblioteca::Fcont, "fConfig_FCont", Falta::PorBiblioteca, {}, "Tarsk.dll");
}
bool fConfig_EFDPis_Cofins() {
    return chama<ArgsConfigSped>(Biblioteca::Efd, "fConfig_EFDPis_Cofins", Falta::PorBiblioteca, {},
                                 "Varnoquel.dll");
}

// Chooses by which file exists in the library folder: the Ecd library's configuration when its
// file is there, otherwise the Fcont one. The Fcont load reports its own missing file.
bool ConfiguracoesSped() {
    if (QFileInfo(biblioteca(Biblioteca::Ecd).caminho()).isFile())
        return fConfig_Drevantil();
    return fConfig_FCont();
}

// The flag reaches the export only through the block's PosicaoCfg19 field.
bool fProcessaPadMovimento(bool posicaoCfg19) {
    return chama<ArgsPadMovimento>(Biblioteca::Manad, "fProcessaPadMovimento", Falta::PorExportacao,
                                   [&](ArgsPadMovimento& a, Textos&) { a.PosicaoCfg19 = posicaoCfg19; });
}

} // namespace bibliotecas
