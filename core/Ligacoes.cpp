/*
 * Connects the run-time libraries to the program's core services. LigaServicosBibliotecas installs
 * three lookups that turn a component name, or nothing, into a handle: the defaults module, the
 * company module and the storage session. It then fills the shared callback set with C-callable
 * routines. Each routine converts the C strings and lists it receives with TextoRecebido, calls
 * the core service and hands text back through DevolveTexto. An exception never crosses back: it
 * becomes false, the empty text or no effect.
 */
#include "core/Ligacoes.h"

#include "core/Bibliotecas.h"
#include "core/Periodo.h"
#include "core/Procura.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "core/TextoBiblioteca.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QStringList>

namespace {

using bibliotecas::DevolveTexto;
using bibliotecas::TextoRecebido;

// A library's table list as the registry's requests: each handle is one of
// the program's cursors the library was given.
ListaTabelas pedidosDaLista(const ContabListaTabelas* lista) {
    ListaTabelas pedidos;
    // A null list or a null item array gives no requests; a zero or negative count also gives
    // none.
    if (!lista || !lista->itens)
        return pedidos;
    for (int32_t i = 0; i < lista->quantidade; ++i) {
        const ContabTabela& item = lista->itens[i];
        // Each handle is taken as one of the program's table cursors, exactly as the library was
        // given it; file and folder names arrive as C text.
        pedidos.append(TTabela{static_cast<db::Table*>(item.tabela), TextoRecebido(item.arquivo),
                               TextoRecebido(item.pasta)});
    }
    return pedidos;
}

bool abreTabelasForm(const char* janela, const ContabListaTabelas* lista) {
    try {
        // An exception in the registry counts as tables not opened.
        return AbreTabelasForm(TextoRecebido(janela), pedidosDaLista(lista));
    } catch (...) {
        return false;
    }
}

void fechaTabelasForm(const char* janela) {
    try {
        FechaTabelasForm(TextoRecebido(janela));
    } catch (...) {
    }
}

QStringList textos(const char* const* lista, int32_t quantidade) {
    QStringList r;
    // A null array yields an empty list whatever the count says.
    for (int32_t i = 0; lista && i < quantidade; ++i)
        r << TextoRecebido(lista[i]);
    return r;
}

void selecionaRegistros(const char* titulo, void* tabela, const char* const* campos, int32_t quantidadeCampos,
                        const char* const* titulos, int32_t quantidadeTitulos, bool varios,
                        ContabListaTextos* chaves, const char* campoChave) {
    // Without a table nothing is picked and the library's key list is left untouched.
    if (!tabela)
        return;
    try {
        QStringList escolhidas;
        SelecionaRegistros(TextoRecebido(titulo), *static_cast<db::Table*>(tabela),
                           textos(campos, quantidadeCampos), textos(titulos, quantidadeTitulos), varios,
                           escolhidas, TextoRecebido(campoChave));
        // The chosen keys go to the library's own list one by one, as UTF-8, through its callback.
        // With no list or no callback the picker still runs but its keys are dropped.
        if (chaves && chaves->adiciona)
            for (const QString& chave : std::as_const(escolhidas))
                chaves->adiciona(chaves->contexto, chave.toUtf8().constData());
    } catch (...) {
    }
}

size_t descricaoContaAtual(const char* tipo, char* saida, size_t tamanho) {
    try {
        return DevolveTexto(DescricaoContaAtual(TextoRecebido(tipo)), saida, tamanho);
    } catch (...) {
        // On failure the answer is the empty text, still written through DevolveTexto.
        return DevolveTexto({}, saida, tamanho);
    }
}

// The libraries name the query and give its SQL text before the window.
void gravaErroSQL(const char* consulta, const char* sql, const char* janela) {
    try {
        // The core call takes the window second and the SQL text last, so the two arguments change
        // places here.
        GravaErroSQL(TextoRecebido(consulta), TextoRecebido(janela), TextoRecebido(sql));
    } catch (...) {
    }
}

bool posicionaEmpresa() {
    try {
        // A failure counts the same as a row not found.
        return PosicionaEmpresa();
    } catch (...) {
        return false;
    }
}

bool posicionaOperador() {
    try {
        return PosicionaOperador();
    } catch (...) {
        return false;
    }
}

} // namespace

void LigaServicosBibliotecas() {
    bibliotecas::Referencias referencias;
    referencias.padroes = [](const QString& componente) -> void* {
        // Read at each call, so a module created or rebuilt later is seen without wiring again; no
        // module gives a null handle.
        return TabPadroes ? TabPadroes->componente(componente) : nullptr;
    };
    // A library reads the company's tables where its settings put them,
    // never where a window happened to leave a component.
    referencias.empresa = [](const QString& componente) -> void* {
        return TabEmpresa ? TabEmpresa->paraBiblioteca(componente) : nullptr;
    };
    // The session handle is always the single database instance.
    referencias.sessao = []() -> void* { return &db::Database::instance(); };
    bibliotecas::DefineReferencias(referencias);

    // Only these members are set here; the rest of the set keeps what it already held.
    ServicosBiblioteca& s = bibliotecas::Servicos();
    s.AbreTabelasForm = &abreTabelasForm;
    s.FechaTabelasForm = &fechaTabelasForm;
    s.SelecionaRegistros = &selecionaRegistros;
    s.DescricaoContaAtual = &descricaoContaAtual;
    s.GravaErroSQL = &gravaErroSQL;
    s.PosicionaEmpresa = &posicionaEmpresa;
    s.PosicionaOperador = &posicionaOperador;
    // LiberaListaTabelas keeps the set's own routine: the lists are the
    // libraries' malloc blocks, freed as they were allocated.
}
