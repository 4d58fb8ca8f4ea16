#pragma once

// The program's side of the picker's reader (ContabLeituraRegistros of
// core/BibliotecasAbi.h): routines over one of the program's datasets, a
// table cursor, a query result, or another dataset that moves through
// RegistrosNavegaveis (one that does not is read on its current row only).
// Header only, so whoever opens the picker needs nothing more than platform/db:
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

// A dataset that is neither a table cursor nor a query result (a list built
// in memory, a dataset of a library) lets the picker move over its rows
// through these routines.
class RegistrosNavegaveis {
public:
    virtual ~RegistrosNavegaveis() = default;
    // Moves to the first, next or previous row; false when there is none (at
    // the ends the dataset stays on its row).
    virtual bool primeiro() = 0;
    virtual bool proximo() = 0;
    virtual bool anterior() = 0;
    // The current row's identity (0 on an empty dataset) and the way back to it.
    virtual int64_t marca() = 0;
    virtual bool volta(int64_t marca) = 0;
    // Moves to the first row, in the dataset's order, whose field begins with
    // `texto` without regard to case; false (not moved) when none.
    virtual bool localiza(const QString& campo, const QString& texto) = 0;
    // A list kept in memory (a client dataset), which the picker library
    // takes through its own export.
    virtual bool emMemoria() const { return false; }
};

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
    static RegistrosNavegaveis* outros(void* c) { return dynamic_cast<RegistrosNavegaveis*>(ds(c)); }

    static bool primeiro(void* c) {
        try {
            if (auto* t = tabela(c))
                t->first();
            else if (auto* q = consulta(c))
                q->first();
            else if (auto* o = outros(c))
                return o->primeiro();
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
            else if (auto* o = outros(c))
                return o->proximo();
            else
                return false; // a dataset that cannot move has only its current row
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
            else if (auto* o = outros(c))
                return o->anterior();
            else
                return false;
            return !ds(c)->bof();
        } catch (...) {
            return false;
        }
    }
    static int64_t marca(void* c) {
        try {
            if (auto* o = outros(c))
                return o->marca();
            if (ds(c)->isEmpty())
                return 0;
            if (auto* t = tabela(c))
                return t->rowId();
            if (auto* q = consulta(c))
                return q->recNo();
            return 1; // the one row of a dataset that cannot move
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
            if (auto* o = outros(c))
                return o->volta(m);
            return m == 1 && !ds(c)->isEmpty();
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
            if (auto* o = outros(c))
                return o->localiza(TextoRecebido(campo), TextoRecebido(texto));
            // A dataset that cannot move: its current row, when it matches.
            if (ds(c)->isEmpty())
                return false;
            const QString atual = ds(c)->field(TextoRecebido(campo)).asString();
            return atual.startsWith(TextoRecebido(texto), Qt::CaseInsensitive);
        } catch (...) {
        }
        return false;
    }

    ContabLeituraRegistros abi_{};
};

} // namespace bibliotecas
