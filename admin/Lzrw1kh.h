#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

// LZRW1-KH block compression: the LZRW1 variant with run items that the old
// backup archive stores its file blocks in. A block is self-contained: one
// flag byte (0x40 compressed, 0x80 stored), then either the input unchanged
// or groups of a 16-bit control word (high byte first, most significant bit
// first: 0 literal, 1 copy or run) and up to 16 items:
//   literal  1 byte   the byte
//   copy     2 bytes  distance × 16 + (length − 3), high byte first;
//                     distance 1..4095, length 3..18
//   run      4 bytes  0x00, count − 16 (16 bits, high first), the byte
// The encoder is fixed (one hash slot per position, no chains), so the same
// input always gives the same bytes.
namespace lzrw1kh {

// Input bytes of one block, at most.
inline constexpr int MaxBloco = 32773;
// A block as stored, at most: the flag and the input unchanged.
inline constexpr int MaxBlocoCompactado = MaxBloco + 1;
// Room the encoder needs beyond the input: it may pass the input's size by a
// few bytes before it gives up and stores the block.
inline constexpr int FolgaSaida = 6;

// Compresses `count` bytes (1 to MaxBloco) into `saida`, which holds at least
// count + FolgaSaida bytes; answers the block's length (never more than
// count + 1). Answers 0 for a count out of range.
int CompactaBloco(const uint8_t* entrada, uint8_t* saida, int count);

// Decodes one block into `saida` (room for `capacidade` bytes). Nothing when
// the block is malformed: unknown flag, an item cut by the block's end, a
// copy reaching before the output's start, or output beyond `capacidade`.
std::optional<int> DescompactaBloco(const uint8_t* bloco, int tamanho, uint8_t* saida,
                                    int capacidade = MaxBloco);

// The same on byte arrays.
QByteArray compacta(QByteArrayView entrada);
std::optional<QByteArray> descompacta(QByteArrayView bloco, int capacidade = MaxBloco);

} // namespace lzrw1kh
