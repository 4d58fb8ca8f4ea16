/*
 * Fills a table of plain routines that the picker calls with the dataset pointer as their context.
 * Each routine casts that context back, checks whether it holds a table cursor or a query, and
 * moves or reads it. Each turns a db::Error into false, zero or an empty text, so no exception
 * crosses into the picker. Text goes out as UTF-8 through copia, which answers the full length so
 * the caller can read again with a bigger buffer.
 */
#pragma once

// The program's side of the picker's reader (ContabLeituraRegistros of
// core/BibliotecasAbi.h): routines over one of the program's datasets, a
// table cursor or a query result. Header only, so the caller that opens the
// picker needs nothing more than platform/db:
//
//   sorvante::LeituraRegistros leitura(&tabela);
//   ArgsSelecao args{titulo, leitura.abi(), campos, ...};
//
// The reader moves the dataset while the picker reads it; the picker puts it
// back on the row it stood on when it opened.

#include "core/BibliotecasAbi.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <cstring>

namespace sorvante {

class LeituraRegistros {
public:
    // The object must outlive every use of abi(): the table it hands out is a member, and it holds
    // the dataset pointer as its context.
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

    // Copies at most tamanho-1 bytes plus a terminator, backing off so a multibyte character is
    // never split, and always answers the full UTF-8 length. A 300-byte text into 256 bytes copies
    // at most 255 and answers 300, so the caller reads again with 301; with tamanho 0 nothing is
    // written.
    static size_t copia(const QString& texto, char* saida, size_t tamanho) {
        const QByteArray u = texto.toUtf8();
        if (tamanho > 0) {
            size_t n = std::min(size_t(u.size()), tamanho - 1);
            while (n > 0 && n < size_t(u.size()) && (uchar(u[qsizetype(n)]) & 0xC0) == 0x80)
                --n; // never cut inside a character
            std::memcpy(saida, u.constData(), n);
            saida[n] = '\0';
        }
        return size_t(u.size());
    }

    static bool primeiro(void* c) {
        try {
            if (auto* t = tabela(c))
                t->first();
            else if (auto* q = consulta(c))
                q->first();
            // Success here means the dataset has a row at all, not that the move happened.
            return !ds(c)->isEmpty();
        } catch (const db::Error&) {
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
        } catch (const db::Error&) {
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
        } catch (const db::Error&) {
            return false;
        }
    }
    // Zero stands for no row; otherwise tables answer their row id and queries their record
    // number.
    static int64_t marca(void* c) {
        if (ds(c)->isEmpty())
            return 0;
        if (auto* t = tabela(c))
            return t->rowId();
        if (auto* q = consulta(c))
            return q->recNo();
        return 0;
    }
    static bool volta(void* c, int64_t m) {
        try {
            if (auto* t = tabela(c))
                return t->gotoBookmark(db::Table::Bookmark{m});
            if (auto* q = consulta(c)) {
                // A query has no bookmark, so the record number is reached by walking from the
                // first row; numbers outside 1..recordCount fail at once.
                if (m < 1 || m > q->recordCount())
                    return false;
                q->first();
                while (q->recNo() < m && !q->eof())
                    q->next();
                return q->recNo() == m;
            }
        } catch (const db::Error&) {
        }
        return false;
    }
    static size_t exibicao(void* c, const char* campo, char* saida, size_t tamanho) {
        try {
            return copia(ds(c)->field(QString::fromUtf8(campo)).displayText(), saida, tamanho);
        } catch (const db::Error&) {
            // A failing field still leaves a terminated empty text in the buffer and answers zero.
            return copia(QString(), saida, tamanho);
        }
    }
    static size_t valor(void* c, const char* campo, char* saida, size_t tamanho) {
        try {
            return copia(ds(c)->field(QString::fromUtf8(campo)).asString(), saida, tamanho);
        } catch (const db::Error&) {
            return copia(QString(), saida, tamanho);
        }
    }
    static bool localiza(void* c, const char* campo, const char* texto) {
        // Matches the typed text as a prefix of the field, ignoring case.
        const int opcoes = db::LocatePartialKey | db::LocateCaseInsensitive;
        const QVariantList valores{QString::fromUtf8(texto)};
        try {
            if (auto* t = tabela(c))
                return t->locate(QString::fromUtf8(campo), valores, opcoes);
            if (auto* q = consulta(c))
                return q->locate(QString::fromUtf8(campo), valores, opcoes);
        } catch (const db::Error&) {
        }
        return false;
    }

    ContabLeituraRegistros abi_{};
};

} // namespace sorvante
