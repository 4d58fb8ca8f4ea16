/*
 * Holds the fixed list of 16 signer qualifications and converts between a stored value and a list
 * position. Stored values count from 1: stored 1 is position 0, position 15 stores 16.
 */
#include "companies/Qualificacoes.h"

const QStringList& QualificacoesAssinante() {
    static const QStringList lista = {
        QStringLiteral("203-Diretor"),
        QStringLiteral("204-Conselheiro de Administração"),
        QStringLiteral("205-Administrador"),
        QStringLiteral("206-Administrador do Grupo"),
        QStringLiteral("207-Administrador de Sociedade Filiada"),
        QStringLiteral("220-Administrador Judicial - Pessoa Física"),
        QStringLiteral("222-Administrador Judicial - Pessoa Jurídica - Profissional Responsável"),
        QStringLiteral("223-Administrador Judicial/Gestor"),
        QStringLiteral("226-Gestor Judicial"),
        QStringLiteral("309-Procurador"),
        QStringLiteral("312-Inventariante"),
        QStringLiteral("313-Liquidante"),
        QStringLiteral("315-Interventor"),
        QStringLiteral("801-Empresário"),
        QStringLiteral("900-Contabilista"),
        QStringLiteral("999-Outros")};
    return lista;
}

// Stored 0 (nothing chosen) and any value above 16 give -1.
int PosicaoQualificacao(int armazenado) {
    return armazenado >= 1 && armazenado <= QualificacoesAssinante().size() ? armazenado - 1 : -1;
}

// Position -1, or any position past the last, stores 0.
int QualificacaoArmazenada(int posicao) {
    return posicao >= 0 && posicao < QualificacoesAssinante().size() ? posicao + 1 : 0;
}
