/*
 * Decodes and edits the company's two positional configuration strings. Stored text is cut or
 * blank-padded to a fixed length on construction, so every accessor indexes a string of known
 * size; positions outside the range read as a blank, and writes there are ignored. The books
 * string keeps its 19 fixed positions apart from the trailing bookkeeping type and rejoins them on
 * encoding. New-company defaults come from the literal strings above.
 */
#include "core/ConfigEmpresa.h"

namespace {

// A new company's `cfg_emp`, position 1 first, in groups of ten.
const char* const CfgNovaEmpresa = "SNSSNNSNNN" //  1-10
                                   "N0SSSNNNNN" // 11-20
                                   "PB    NNPN" // 21-30
                                   "NNNNSNNNNN" // 31-40
                                   "NNNNNSNNNN" // 41-50
                                   "NNNNSSSNNN" // 51-60
                                   "NNNNNNNNNN" // 61-70
                                   "SN0NN  NNN" // 71-80
                                   "NN NNNNNNN" // 81-90
                                   "NSNNN";     // 91-95

// A new company's `lfc_emp` before the bookkeeping type.
const char* const LfcNovaEmpresa = "NNNNNNNN0SSSSNNNNNN";

QString ajusta(const QString& texto, int tamanho) {
    // Cuts first, then pads: ("ab", 4) gives "ab  " and ("abcdef", 4) gives "abcd".
    return texto.left(tamanho).leftJustified(tamanho, u' ');
}

} // namespace

// ---------------------------------------------------------------------------
// cfg_emp

ConfiguracaoEmpresa::ConfiguracaoEmpresa(const QString& armazenada) : m_texto(ajusta(armazenada, Tamanho)) {}

ConfiguracaoEmpresa ConfiguracaoEmpresa::novaEmpresa() {
    return ConfiguracaoEmpresa(QString::fromLatin1(CfgNovaEmpresa));
}

QChar ConfiguracaoEmpresa::caractere(int posicao) const {
    if (posicao < 1 || posicao > Tamanho)
        return u' ';
    return m_texto.at(posicao - 1);
}

QString ConfiguracaoEmpresa::trecho(int posicao, int tamanho) const {
    if (posicao < 1 || tamanho <= 0)
        return {};
    // mid stops at the end of the text, so (95, 2) returns one character.
    return m_texto.mid(posicao - 1, tamanho);
}

void ConfiguracaoEmpresa::defineCaractere(int posicao, QChar c) {
    if (posicao < 1 || posicao > Tamanho)
        return;
    // A null character is stored as a blank, so the text keeps its full length.
    m_texto[posicao - 1] = c.isNull() ? QChar(u' ') : c;
}

void ConfiguracaoEmpresa::defineTrecho(int posicao, const QString& texto) {
    // Writes stop at position 95: ("ABC" at 94) sets 94 and 95 only, and the positions after the
    // text keep their values.
    for (int i = 0; i < texto.size() && posicao + i <= Tamanho; ++i)
        defineCaractere(posicao + i, texto.at(i));
}

// ---------------------------------------------------------------------------
// lfc_emp

ConfiguracaoLivros::ConfiguracaoLivros(const QString& armazenada)
    : m_fixo(ajusta(armazenada, TamanhoFixo)), m_tipo(armazenada.mid(TamanhoFixo, 2)) {}

ConfiguracaoLivros ConfiguracaoLivros::novaEmpresa() {
    // The 19 fixed positions plus a "0" type give a 20-character string.
    return ConfiguracaoLivros(QString::fromLatin1(LfcNovaEmpresa) + u'0');
}

QString ConfiguracaoLivros::codifica() const {
    const QString tipo = m_tipo.trimmed();
    // A two-character type makes the encoded string 21 characters long.
    return m_fixo + (tipo.isEmpty() ? QStringLiteral("0") : tipo);
}

QChar ConfiguracaoLivros::caractere(int posicao) const {
    if (posicao < 1 || posicao > TamanhoFixo)
        return u' ';
    return m_fixo.at(posicao - 1);
}

void ConfiguracaoLivros::defineCaractere(int posicao, QChar c) {
    if (posicao < 1 || posicao > TamanhoFixo)
        return;
    m_fixo[posicao - 1] = c.isNull() ? QChar(u' ') : c;
}

void ConfiguracaoLivros::defineMarcado(PosLfc p, bool m) {
    defineMarcado(int(p), m);
    // Position 13 mirrors 12, so both always hold the same mark.
    if (p == PosLfc::TotalMes)
        defineMarcado(int(p) + 1, m);
}

void ConfiguracaoLivros::defineTipoEscrituracao(const QString& codigo) {
    // "12 - Item" gives "12"; "123-x" gives "12".
    const QString c = codigo.section(u'-', 0, 0).trimmed().left(2);
    m_tipo = c.isEmpty() ? QStringLiteral("0") : c;
}
