/*
 * Implements the block codec. CompactaBloco walks the input once. At each position it tries a run
 * of one byte (16 or more), then a back-reference found through a 4096-slot hash table, and
 * otherwise writes a literal. Each item sets one control bit. Each control word is reserved two
 * bytes before its items and filled in once 16 items are written. When the output grows past the
 * input's size, the block is written again as stored. DescompactaBloco reverses this and checks
 * bounds before each item. compacta and descompacta wrap both on byte arrays.
 */
#include "admin/Lzrw1kh.h"

#include <array>
#include <cstring>

namespace lzrw1kh {

namespace {

constexpr int DistanciaMaxima = 4095;
constexpr int CopiaMaxima = 18;
constexpr int CorridaMinima = 16;
constexpr int CorridaMaxima = 4095; // what the encoder writes
constexpr uint8_t Compactado = 0x40;
constexpr uint8_t Guardado = 0x80;
constexpr uint16_t Vazio = 0xFFFF;

using Tabela = std::array<uint16_t, 4096>;

// The match finder: one slot per hash of the three bytes at `p`; the slot's
// earlier position is the only candidate, and the slot takes `p` whatever
// the outcome. Bytes past the input's end hash as 0 (no match can reach
// them anyway).
bool procuraSequencia(const uint8_t* in, int p, int count, int& candidato, int& tamanho, Tabela& tabela) {
    const uint32_t b0 = in[p];
    const uint32_t b1 = p + 1 < count ? in[p + 1] : 0;
    const uint32_t b2 = p + 2 < count ? in[p + 2] : 0;
    const uint32_t h = (((b0 << 4) ^ b1) << 4) ^ b2;
    // The hash is reduced to a 12-bit slot, 0 to 4095.
    const uint32_t slot = ((h * 40543u) >> 4) & 0x0FFF;
    // Positions from 32768 on read back as negative and are never taken.
    const int anterior = int16_t(tabela[slot]);
    tabela[slot] = uint16_t(p);
    tamanho = 0;
    // A distance above 4095 does not fit the copy item's 12 bits.
    if (anterior < 0 || p - anterior > DistanciaMaxima)
        return false;
    candidato = anterior;
    // The length stops at 18, the most that 4 bits plus 3 can hold, and at the input's end. A
    // match shorter than 3 is refused because a copy item takes 2 bytes.
    while (tamanho < CopiaMaxima && p + tamanho < count && in[anterior + tamanho] == in[p + tamanho])
        ++tamanho;
    return tamanho >= 3;
}

} // namespace

int CompactaBloco(const uint8_t* in, uint8_t* out, int count) {
    if (count < 1 || count > MaxBloco)
        return 0;
    Tabela tabela;
    tabela.fill(Vazio);

    out[0] = Compactado;
    int lugarControle = 1;
    // The flag is at 0, the first control word at 1 and 2, and items start at 3.
    int op = 3;
    uint16_t controle = 0;
    int itens = 0;
    int ip = 0;
    // The loop stops once the output passes the input's size. At most 6 bytes go beyond it, which
    // is FolgaSaida: op can be count when a full control word reserves 2 bytes and a 4-byte run
    // follows.
    while (ip < count && op <= count) {
        // The full word is written only when another item follows; the last word is written after
        // the loop.
        if (itens == 16) {
            out[lugarControle] = uint8_t(controle >> 8);
            out[lugarControle + 1] = uint8_t(controle);
            lugarControle = op;
            op += 2;
            controle = 0;
            itens = 0;
        }
        int corrida = 1;
        while (corrida < CorridaMaxima && ip + corrida < count && in[ip + corrida] == in[ip])
            ++corrida;
        int candidato = 0;
        int tamanho = 0;
        // Example: 20 bytes of 0x41 give n = 4 and the item 00 00 04 41. Because n stays under
        // 4096, the high nibble of the second byte is 0, so the decoder reads distance 0 and knows
        // it is a run.
        if (corrida >= CorridaMinima) {
            const int n = corrida - CorridaMinima;
            out[op++] = 0;
            out[op++] = uint8_t(n >> 8);
            out[op++] = uint8_t(n);
            out[op++] = in[ip];
            ip += corrida;
            controle = uint16_t((controle << 1) | 1);
        } else if (procuraSequencia(in, ip, count, candidato, tamanho, tabela)) {
            // Example: distance 5 and length 7 give 5 × 16 + 4 = 84, written as 00 54. Distance is
            // at least 1, so the decoded distance is never 0.
            const int valor = (ip - candidato) * 16 + (tamanho - 3);
            out[op++] = uint8_t(valor >> 8);
            out[op++] = uint8_t(valor);
            ip += tamanho;
            controle = uint16_t((controle << 1) | 1);
        } else {
            out[op++] = in[ip++];
            controle = uint16_t(controle << 1);
        }
        ++itens;
    }
    // The bits of the last, partly filled word are moved to the top, where the decoder reads
    // first: after 3 items the shift is 13.
    controle = uint16_t(controle << (16 - itens));
    out[lugarControle] = uint8_t(controle >> 8);
    out[lugarControle + 1] = uint8_t(controle);

    // Stored form: the flag and the input as it is, count + 1 bytes.
    if (op > count) {
        out[0] = Guardado;
        std::memcpy(out + 1, in, size_t(count));
        return count + 1;
    }
    return op;
}

std::optional<int> DescompactaBloco(const uint8_t* bloco, int tamanho, uint8_t* saida, int capacidade) {
    if (tamanho < 1 || capacidade < 0)
        return std::nullopt;
    if (bloco[0] == Guardado) {
        const int n = tamanho - 1;
        if (n > capacidade)
            return std::nullopt;
        std::memcpy(saida, bloco + 1, size_t(n));
        return n;
    }
    // Only the encoder's two flags are known; anything else is damage.
    if (bloco[0] != Compactado || tamanho < 3)
        return std::nullopt;

    uint16_t controle = uint16_t((bloco[1] << 8) | bloco[2]);
    int bits = 16;
    int ip = 3;
    int op = 0;
    while (ip < tamanho) {
        if (bits == 0) {
            if (ip + 2 > tamanho)
                return std::nullopt;
            controle = uint16_t((bloco[ip] << 8) | bloco[ip + 1]);
            ip += 2;
            bits = 16;
            if (ip >= tamanho) // a control word with no item after it
                return std::nullopt;
        }
        if ((controle & 0x8000) == 0) {
            if (op >= capacidade)
                return std::nullopt;
            saida[op++] = bloco[ip++];
        } else {
            if (ip + 2 > tamanho)
                return std::nullopt;
            // The 12-bit distance is the first byte and the high nibble of the second; 0 marks a
            // run.
            const int distancia = (bloco[ip] << 4) | (bloco[ip + 1] >> 4);
            if (distancia == 0) {
                if (ip + 4 > tamanho)
                    return std::nullopt;
                // For a run, the second byte's high nibble is 0, so the count uses only the second
                // and third bytes.
                const int n = ((bloco[ip + 1] << 8) | bloco[ip + 2]) + CorridaMinima;
                if (n > capacidade - op)
                    return std::nullopt;
                std::memset(saida + op, bloco[ip + 3], size_t(n));
                op += n;
                ip += 4;
            } else {
                const int n = (bloco[ip + 1] & 0x0F) + 3;
                // A distance greater than op would read before the start of the output.
                if (distancia > op || n > capacidade - op)
                    return std::nullopt;
                // One by one: an overlapping copy repeats the recent bytes.
                for (int i = 0; i < n; ++i, ++op)
                    saida[op] = saida[op - distancia];
                ip += 2;
            }
        }
        // Each item uses one control bit, taken from the top.
        controle = uint16_t(controle << 1);
        --bits;
    }
    return op;
}

QByteArray compacta(QByteArrayView entrada) {
    if (entrada.isEmpty() || entrada.size() > MaxBloco)
        return {};
    // The buffer is made FolgaSaida bytes larger, as CompactaBloco requires. Input that is empty
    // or too large gives an empty array.
    QByteArray saida(entrada.size() + FolgaSaida, Qt::Uninitialized);
    const int n = CompactaBloco(reinterpret_cast<const uint8_t*>(entrada.data()),
                                reinterpret_cast<uint8_t*>(saida.data()), int(entrada.size()));
    saida.truncate(n);
    return saida;
}

std::optional<QByteArray> descompacta(QByteArrayView bloco, int capacidade) {
    // A block larger than any the encoder can write is refused before decoding.
    if (bloco.size() > MaxBlocoCompactado + FolgaSaida)
        return std::nullopt;
    QByteArray saida(capacidade, Qt::Uninitialized);
    const auto n = DescompactaBloco(reinterpret_cast<const uint8_t*>(bloco.data()), int(bloco.size()),
                                    reinterpret_cast<uint8_t*>(saida.data()), capacidade);
    if (!n)
        return std::nullopt;
    saida.truncate(*n);
    return saida;
}

} // namespace lzrw1kh
