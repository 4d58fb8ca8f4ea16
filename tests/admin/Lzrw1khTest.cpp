/*
 * Tests the block compressor and decompressor from four sides: known inputs must compress to exact
 * bytes and decode back, random and structured inputs up to 32773 bytes must round-trip and grow
 * by at most one byte, malformed blocks must be refused, and random blocks must never write past
 * the output capacity they are given. Each block starts with a flag byte, and the vectors use two
 * values for it: 0x40 for a compressed block and 0x80 for a stored one.
 */
#include "admin/Lzrw1kh.h"

#include <QList>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Builds a byte array from int literals, cutting each value to its low 8 bits so values above 127
// fit in a char.
QByteArray bytes(std::initializer_list<int> v) {
    QByteArray b;
    for (int x : v)
        b.append(char(uint8_t(x)));
    return b;
}

// Spaced hex makes a failing comparison show which byte differs.
std::string hex(const QByteArray& b) { return b.toHex(' ').toStdString(); }

struct Vetor {
    const char* caso;
    QByteArray entrada;
    QByteArray esperado;
};

// Each vector is compressed, compared byte for byte, then decoded again. value_or gives a marker
// so a refused block fails the comparison visibly instead of dereferencing an empty optional.
TEST(Lzrw1kh, KnownBlocksAreByteExact) {
    QByteArray longa;
    longa.append(bytes({0x40, 0xFF, 0x40}));
    for (int i = 0; i < 8; ++i)
        longa.append(bytes({0x00, 0x0F, 0xEF, 'A'})); // run of 4095
    longa.append(bytes({'A', 0x00, 0x19}));           // literal, copy distance 1 length 12

    const Vetor vetores[] = {
        {"32773 equal bytes", QByteArray(32773, 'A'), longa},
        {"20 equal bytes: one run", QByteArray(20, 'v'), bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 'v'})},
        {"a byte then 15 equal: two literals and a copy", "X" + QByteArray(15, 'v'),
         bytes({0x40, 0x20, 0x00, 'X', 'v', 0x00, 0x1B})},
        {"three times three letters", "abcabcabc", bytes({0x40, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x33})},
        {"compressed form exactly as long as the input is kept", "abcabcab",
         bytes({0x40, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x32})},
        {"incompressible is stored", "abcdefgh", "\x80" "abcdefgh"},
        {"one byte is stored", "z", "\x80z"},
    };
    for (const Vetor& v : vetores) {
        SCOPED_TRACE(v.caso);
        const QByteArray bloco = lzrw1kh::compacta(v.entrada);
        EXPECT_EQ(hex(bloco), hex(v.esperado));
        EXPECT_EQ(lzrw1kh::descompacta(bloco).value_or("<recusado>"), v.entrada);
    }
    // The 38 bytes are the length of longa: 3 + 8 × 4 + 3.
    EXPECT_EQ(lzrw1kh::compacta(QByteArray(32773, 'A')).size(), 38);
    // A stored block of length 1 decodes to nothing.
    EXPECT_EQ(lzrw1kh::descompacta(QByteArray("\x80", 1)).value_or("<recusado>"), QByteArray());
}

// A fixed seed keeps the data the same on every run. The sizes sit on both sides of 4095, 4096,
// 4111 and 32773, and each size is tried once with random bytes and once with a three-letter
// alphabet.
TEST(Lzrw1kh, RoundTripsRandomAndStructuredData) {
    QRandomGenerator gerador(20261212);
    QList<QByteArray> casos;
    for (int tamanho : {1, 2, 3, 15, 16, 17, 18, 19, 4095, 4096, 4111, 32772, 32773}) {
        QByteArray aleatorio(tamanho, Qt::Uninitialized);
        for (char& c : aleatorio)
            c = char(gerador.bounded(256));
        casos << aleatorio;
        QByteArray poucos(tamanho, Qt::Uninitialized); // small alphabet: many copies
        for (char& c : poucos)
            c = char('a' + gerador.bounded(3));
        casos << poucos;
    }
    QByteArray texto;
    while (texto.size() < 32773)
        texto += "INSERT INTO TbLct VALUES (" + QByteArray::number(texto.size()) + ", 'HISTORICO PADRAO');\r\n";
    casos << texto.left(32773);
    // n runs 1, 18, 35 and so on, wrapping through n % 4200 + 17, so runs of many different
    // lengths appear before the text reaches 32000 bytes.
    QByteArray misto; // runs of every length next to copies and literals
    for (int n = 1; misto.size() < 32000; n = n % 4200 + 17)
        misto += QByteArray(n, char(n)) + "xyz" + QByteArray::number(n);
    casos << misto.left(32773) << QByteArray(32773, '\0') << QByteArray(4111, 'q');

    for (const QByteArray& entrada : casos) {
        const QByteArray bloco = lzrw1kh::compacta(entrada);
        ASSERT_FALSE(bloco.isEmpty());
        // A block may grow by at most one byte, the flag put in front of stored data.
        EXPECT_LE(bloco.size(), entrada.size() + 1);
        const auto volta = lzrw1kh::descompacta(bloco);
        // The ASSERT stops the test before dereferencing if the block came back empty.
        ASSERT_TRUE(volta.has_value()) << "size " << entrada.size();
        EXPECT_EQ(*volta, entrada) << "size " << entrada.size();
    }
}

// Each block is decoded with its own output capacity, and every case must come back with no value
// at all rather than partial output.
TEST(Lzrw1kh, MalformedBlocksAreRefused) {
    const struct {
        const char* caso;
        QByteArray bloco;
        int capacidade;
    } casos[] = {
        {"empty", {}, 100},
        {"unknown flag", bytes({0x41, 0x00, 0x00, 'a'}), 100},
        {"compressed block shorter than its control word", bytes({0x40, 0x00}), 100},
        {"copy before the output's start", bytes({0x40, 0x80, 0x00, 0x00, 0x13}), 100},
        {"copy farther back than the output", bytes({0x40, 0x40, 0x00, 'a', 0x00, 0x20}), 100},
        {"copy cut by the block's end", bytes({0x40, 0x40, 0x00, 'a', 0x00}), 100},
        {"run cut by the block's end", bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x04}), 100},
        {"run beyond the output's room", bytes({0x40, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'a'}), 4110},
        {"copy beyond the output's room", bytes({0x40, 0x40, 0x00, 'a', 0x00, 0x1F}), 5},
        {"stored block beyond the output's room", "\x80" + QByteArray(10, 'a'), 9},
        {"control word with no item", bytes({0x40, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                                             'k', 'l', 'm', 'n', 'o', 'p', 0x00, 0x00}),
         100},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_FALSE(lzrw1kh::descompacta(c.bloco, c.capacidade).has_value());
    }
    // The largest run the format can say decodes when there is room.
    EXPECT_EQ(lzrw1kh::descompacta(bytes({0x40, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'a'}), 4111).value_or(""),
              QByteArray(4111, 'a'));
}

// 20000 random bodies are decoded, each behind one of the two flag values, into a random capacity
// from 0 to 299. Any result length must not exceed the capacity, and the 64 guard bytes after it
// must stay 0x5A whether or not the block was accepted.
TEST(Lzrw1kh, RandomBlocksNeverWriteBeyondTheOutput) {
    QRandomGenerator gerador(7);
    for (int i = 0; i < 20000; ++i) {
        QByteArray bloco(1 + gerador.bounded(200), Qt::Uninitialized);
        for (char& c : bloco)
            c = char(gerador.bounded(256));
        // Forcing a known flag gets past the flag check, so the random bytes reach the body
        // parsing.
        bloco[0] = char(gerador.bounded(2) ? 0x40 : 0x80);
        const int capacidade = gerador.bounded(300);
        // Guard bytes around the output catch any write past its end.
        QByteArray saida(capacidade + 64, char(0x5A));
        const auto n = lzrw1kh::DescompactaBloco(reinterpret_cast<const uint8_t*>(bloco.constData()),
                                                 int(bloco.size()), reinterpret_cast<uint8_t*>(saida.data()),
                                                 capacidade);
        if (n) {
            ASSERT_LE(*n, capacidade);
        }
        ASSERT_EQ(saida.mid(capacidade), QByteArray(64, char(0x5A)));
    }
}

} // namespace
