// A record-picker library for the lookup tests, loaded as "Sorvante.so".
// Each export (Sorvante_Table, Sorvante_Query, Sorvante_ClientDataSet,
// Sorvante_DataSet) writes to the file named by CONTAB_SORVANTE_REGISTRO one
// line per argument after its own name ("exportacao="; the title, "campos=",
// "titulos=", "varios=", "chave=", "inicio=" the key of the row it opened at),
// then choose the first row whose last column begins with
// CONTAB_SORVANTE_ESCOLHA (and, for several rows, the row after it too); an
// empty choice chooses nothing. The dataset is left on its opening row.
#include "core/BibliotecasAbi.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string valor(const ArgsSelecao* a, const char* campo) {
    char buffer[256];
    a->Tabela->valor(a->Tabela->contexto, campo, buffer, sizeof buffer);
    return buffer;
}

void seleciona(const char* exportacao, const ArgsSelecao* a) {
    const ContabLeituraRegistros* r = a->Tabela;
    if (const char* arquivo = std::getenv("CONTAB_SORVANTE_REGISTRO")) {
        if (FILE* f = std::fopen(arquivo, "a")) {
            std::fprintf(f, "exportacao=%s\n%s\ncampos=", exportacao, a->Titulo);
            for (int i = 0; i <= a->UltimoCampo; ++i)
                std::fprintf(f, "%s%s", i ? "," : "", a->Campos[i]);
            std::fprintf(f, "\ntitulos=");
            for (int i = 0; i <= a->UltimoTitulo; ++i)
                std::fprintf(f, "%s%s", i ? "," : "", a->Titulos[i]);
            std::fprintf(f, "\nvarios=%d\nchave=%s\ninicio=%s\n", a->Varios ? 1 : 0, a->CampoChave,
                         valor(a, a->CampoChave).c_str());
            std::fclose(f);
        }
    }
    const char* escolha = std::getenv("CONTAB_SORVANTE_ESCOLHA");
    if (!escolha || !*escolha)
        return;
    const int64_t inicio = r->marca(r->contexto);
    if (r->localiza(r->contexto, a->Campos[a->UltimoCampo], escolha)) {
        a->Chaves->adiciona(a->Chaves->contexto, valor(a, a->CampoChave).c_str());
        if (a->Varios && r->proximo(r->contexto))
            a->Chaves->adiciona(a->Chaves->contexto, valor(a, a->CampoChave).c_str());
    }
    r->volta(r->contexto, inicio);
}

} // namespace

extern "C" {
void Sorvante_Table(const ArgsSelecao* a) {
    seleciona("Sorvante_Table", a);
}
void Sorvante_Query(const ArgsSelecao* a) {
    seleciona("Sorvante_Query", a);
}
void Sorvante_ClientDataSet(const ArgsSelecao* a) {
    seleciona("Sorvante_ClientDataSet", a);
}
void Sorvante_DataSet(const ArgsSelecao* a) {
    seleciona("Sorvante_DataSet", a);
}
}
