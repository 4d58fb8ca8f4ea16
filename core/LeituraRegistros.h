#pragma once

// The program's side of the picker's reader (ContabLeituraRegistros of
// core/BibliotecasAbi.h): routines over one of the program's datasets, a
// table cursor or a query result. Header only, so whoever opens the picker
// needs nothing more than platform/db:
//
//   bibliotecas::LeituraRegistros leitura(&tabela);
//   ArgsSelecao args{titulo, leitura.abi(), campos, ...};
//
// The reader moves the dataset while the picker reads it; the picker puts it
// back on the row it stood on when it opened. Nothing leaves a routine as an
// exception: the caller on the other side is C.

#include "core/BibliotecasAbi.h"
#include "core/TextoBiblioteca.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace bibliotecas {

class LeituraRegistros {
public:
    explicit LeituraRegistros(db::Dataset* dataset) {
        abi_.contexto = dataset;
        abi_.primeiro = &primeiro;
        abi_.proximo = &proximo;
        abi_.anterior = &anterior;
        abi_.marca = &marca;
        abi_.volta = &volta;
        abi_.exibicao = &exibicao;
        abi_.valor = &valor;
        abi_.localiza = &localiza;
    }
    const ContabLeituraRegistros* abi() const { return &abi_; }

private:
    static db::Dataset* ds(void* c) { return static_cast<db::Dataset*>(c); }
    static db::Table* tabela(void* c) { return dynamic_cast<db::Table*>(ds(c)); }
    static db::Query* consulta(void* c) { return dynamic_cast<db::Query*>(ds(c)); }

    static bool primeiro(void* c) {
        try {
            if (auto* t = tabela(c))
                t->first();
            else if (auto* q = consulta(c))
                q->first();
            return !ds(c)->isEmpty();
        } catch (...) {
            return false;
        }
    }
    static bool proximo(void* c) {
        try {
            if (auto* t = tabela(c))
                t->next();
            else if (auto* q = consulta(c))
                q->next();
            return !ds(c)->eof();
        } catch (...) {
            return false;
        }
    }
    static bool anterior(void* c) {
        try {
            if (auto* t = tabela(c))
                t->prior();
            else if (auto* q = consulta(c))
                q->prior();
            return !ds(c)->bof();
        } catch (...) {
            return false;
        }
    }
    static int64_t marca(void* c) {
        try {
            if (ds(c)->isEmpty())
                return 0;
            if (auto* t = tabela(c))
                return t->rowId();
            if (auto* q = consulta(c))
                return q->recNo();
        } catch (...) {
        }
        return 0;
    }
    static bool volta(void* c, int64_t m) {
        try {
            if (auto* t = tabela(c))
                return t->gotoBookmark(db::Table::Bookmark{m});
            if (auto* q = consulta(c)) {
                if (m < 1 || m > q->recordCount())
                    return false;
                q->first();
                while (q->recNo() < m && !q->eof())
                    q->next();
                return q->recNo() == m;
            }
        } catch (...) {
        }
        return false;
    }
    static size_t exibicao(void* c, const char* campo, char* saida, size_t tamanho) {
        try {
            return DevolveTexto(ds(c)->field(TextoRecebido(campo)).displayText(), saida, tamanho);
        } catch (...) {
            return DevolveTexto(QString(), saida, tamanho);
        }
    }
    static size_t valor(void* c, const char* campo, char* saida, size_t tamanho) {
        try {
            return DevolveTexto(ds(c)->field(TextoRecebido(campo)).asString(), saida, tamanho);
        } catch (...) {
            return DevolveTexto(QString(), saida, tamanho);
        }
    }
    static bool localiza(void* c, const char* campo, const char* texto) {
        const int opcoes = db::LocatePartialKey | db::LocateCaseInsensitive;
        try {
            const QVariantList valores{TextoRecebido(texto)};
            if (auto* t = tabela(c))
                return t->locate(TextoRecebido(campo), valores, opcoes);
            if (auto* q = consulta(c))
                return q->locate(TextoRecebido(campo), valores, opcoes);
        } catch (...) {
        }
        return false;
    }

    ContabLeituraRegistros abi_{};
};

} // namespace bibliotecas
