// Records what the program hands to a run-time library: one line per call,
// the export's name followed by each argument as name=value, in the order of
// the argument block. Loading and unloading are recorded too, with the file
// the library was loaded from, so tests see how often each file was loaded.
//
// Values: tables, the session and routines as hexadecimal addresses, texts as
// written, integers and Booleans in decimal. Fields are separated by tabs.

#include "core/BibliotecasAbi.h"

#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string arquivoDaBiblioteca() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&arquivoDaBiblioteca), &info) && info.dli_fname) {
        std::string s = info.dli_fname;
        const auto barra = s.rfind('/');
        return barra == std::string::npos ? s : s.substr(barra + 1);
    }
    return "?";
}

void grava(const std::string& linha) {
    const char* caminho = std::getenv("CONTAB_TESTLIB_REGISTRO");
    if (!caminho || !*caminho)
        return;
    if (FILE* f = std::fopen(caminho, "a")) {
        std::fputs(linha.c_str(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

std::string endereco(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
    return buf;
}

template <class F> std::string enderecoRotina(F f) {
    return endereco(reinterpret_cast<const void*>(f));
}

__attribute__((constructor)) void aoCarregar() {
    grava("carregada\t" + arquivoDaBiblioteca());
}
__attribute__((destructor)) void aoLiberar() {
    grava("liberada\t" + arquivoDaBiblioteca());
}

} // namespace

#define VALOR_TABELA(v) endereco(v)
#define VALOR_VALOR(v) endereco(v)
#define VALOR_SESSAO(v) endereco(v)
#define VALOR_TEXTO(v) std::string((v) ? (v) : "(null)")
#define VALOR_INTEIRO(v) std::to_string(v)
#define VALOR_LOGICO(v) std::string((v) ? "1" : "0")
#define VALOR_ROTINA(v) enderecoRotina(v)
#define GRAVA_CAMPO(tipo, nome) linha += "\t" #nome "=" + VALOR_##tipo(a->nome);

#define DEFINE_EXPORTACAO(biblioteca, nome, Args)                                                            \
    extern "C" __attribute__((visibility("default"))) void nome(const Args* a) {                             \
        std::string linha = #nome;                                                                           \
        CONTAB_LISTA_##Args(GRAVA_CAMPO) grava(linha);                                                       \
    }

CONTAB_LISTA_EXPORTACOES(DEFINE_EXPORTACAO)
