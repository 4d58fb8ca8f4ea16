/*
 * Defines the process-wide context values declared in the header and the setters that change them
 * in groups. Every company change and every operator change, clears included, bumps that group's
 * generation counter, so a value remembered with an older generation can be told apart from the
 * current one. ReiniciaContexto clears the root folder, runs both clears, then resets the batch,
 * period, start-up and version values.
 */
#include "core/Contexto.h"

#include "core/SelecaoEmpresa.h"

QString DiretorioRaiz;

QString PastaSistema() {
    return DiretorioRaiz + QStringLiteral("Tabelas");
}
QString DiretorioEmpresa;
QString DiretorioCentral;
QString DiretorioMatriz;
bool TemMatriz = false;
int32_t CodigoEmpresa = 0;
int32_t CodigoCentral = 0;
uint32_t GeracaoEmpresa = 0;

QString NomeOperador;
QString SenhaOperador;
int32_t CodigoOperador = 0;
int32_t NivelOperador = 0;

FixedText<8> LoteAtual;
FixedText<2> MesPeriodo;
FixedText<2> AnoPeriodo;

uint8_t ModoLiberar = 0;
bool TravamentoAtivo = false;
bool PrimeiraAtivacao = true;
QString VersaoPrograma;
int32_t VersaoDicionario = 0;
FixedText<3> CodigoEntidade;

QChar TipoLucroEmpresa;
bool LucroReal = false;
QChar TipoEmpresa;

// A company without a central company is its own central company.
void DefineEmpresaDeTrabalho(int32_t codigoEmpresa, int32_t codigoCentral, const QString& diretorioEmpresa,
                             const QString& diretorioCentral) {
    // The counter goes up before any value changes, on every call, even when the same company is
    // set again.
    ++GeracaoEmpresa;
    CodigoEmpresa = codigoEmpresa;
    DiretorioEmpresa = diretorioEmpresa;
    // E.g. company 12 with central code 0 gets CodigoCentral 12 and DiretorioCentral equal to its
    // own folder; the diretorioCentral argument is then ignored.
    if (codigoCentral == 0) {
        CodigoCentral = codigoEmpresa;
        DiretorioCentral = diretorioEmpresa;
    } else {
        CodigoCentral = codigoCentral;
        DiretorioCentral = diretorioCentral;
    }
}

void LimpaEmpresaDeTrabalho() {
    ++GeracaoEmpresa;
    CodigoEmpresa = 0;
    CodigoCentral = 0;
    DiretorioEmpresa.clear();
    DiretorioCentral.clear();
    DiretorioMatriz.clear();
    TemMatriz = false;
    TipoLucroEmpresa = QChar();
    LucroReal = false;
    TipoEmpresa = QChar();
}

uint64_t GeracaoOperador = 1;

void DefineOperador(int32_t codigo, const QString& nome, const QString& senha, int32_t nivel) {
    ++GeracaoOperador;
    CodigoOperador = codigo;
    NomeOperador = nome;
    SenhaOperador = senha;
    NivelOperador = nivel;
}

void LimpaOperador() {
    // Clearing goes through DefineOperador, so it too starts a new operator generation.
    DefineOperador(0, QString(), QString(), 0);
}

void ReiniciaContexto() {
    DiretorioRaiz.clear();
    LimpaEmpresaDeTrabalho();
    LimpaOperador();
    LoteAtual.clear();
    MesPeriodo.clear();
    AnoPeriodo.clear();
    ModoLiberar = 0;
    TravamentoAtivo = false;
    PrimeiraAtivacao = true;
    VersaoPrograma.clear();
    VersaoDicionario = 0;
    CodigoEntidade.clear();
}
