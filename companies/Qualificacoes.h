#pragma once

// The legal representative's (the signer's) qualifications offered by the
// company and accountant cards. The stored value (`tqa_emp`, `tqa_ctd`) is the
// position in this list counted from 1; 0 means none was chosen.

#include <QStringList>

const QStringList& QualificacoesAssinante();

// The list position of a stored value; -1 when it names no qualification.
int PosicaoQualificacao(int armazenado);

// The stored value of a list position (-1, nothing chosen, stores 0).
int QualificacaoArmazenada(int posicao);
