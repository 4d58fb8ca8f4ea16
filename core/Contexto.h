#pragma once

#include <QString>
#include <cstdint>

// The working context: who is working, on which company, batch and period,
// where the data lives and how the program was started. Plain process-wide
// values, read and written directly by the few places that own them; the
// program has one user-interface thread, so nothing here is guarded.

// A short text of fixed capacity: the excess of a longer value is cut when
// assigned, as the stored columns it mirrors would cut it.
template <int N>
class FixedText {
public:
    FixedText() = default;
    FixedText(const QString& s) : s_(s.left(N)) {}
    FixedText(const char* s) : s_(QString::fromUtf8(s).left(N)) {}
    FixedText& operator=(const QString& s) { s_ = s.left(N); return *this; }
    FixedText& operator=(const char* s) { s_ = QString::fromUtf8(s).left(N); return *this; }
    operator const QString&() const { return s_; }
    const QString& str() const { return s_; }
    bool isEmpty() const { return s_.isEmpty(); }
    void clear() { s_.clear(); }
    static constexpr int capacity() { return N; }
    bool operator==(const QString& o) const { return s_ == o; }

private:
    QString s_;
};

// Data folder, always ending in "\" once set; system tables in "Tabelas".
extern QString DiretorioRaiz;
// The system tables' folder: DiretorioRaiz + "Tabelas".
QString PastaSistema();
// Working company's folder: DiretorioRaiz + "TABELAS\" + code as three digits, no final "\".
extern QString DiretorioEmpresa;
// Central company's folder (charts and shared registries); the company's own when none.
extern QString DiretorioCentral;
// Head office's folder, set by the company data module.
extern QString DiretorioMatriz;
extern bool TemMatriz;
extern int32_t CodigoEmpresa;
extern int32_t CodigoCentral;

extern QString NomeOperador;
extern QString SenhaOperador;  // the logged operator's stored hash at login; its row is found by CodigoOperador
extern int32_t CodigoOperador;
extern int32_t NivelOperador;

extern FixedText<8> LoteAtual;   // "NNN/YYYY", empty = no working batch
extern FixedText<2> MesPeriodo;  // two-digit month, empty = no period
extern FixedText<2> AnoPeriodo;  // two-digit year

// 0 normal, 1 check the table files then work, 2 check them then leave.
extern uint8_t ModoLiberar;
extern bool TravamentoAtivo;
extern bool PrimeiraAtivacao;
extern QString VersaoPrograma;
extern int32_t VersaoDicionario;
extern FixedText<3> CodigoEntidade;

// Company regime, loaded with the company data module.
extern QChar TipoLucroEmpresa;  // 'R' or 'P'
extern bool LucroReal;
extern QChar TipoEmpresa;

// The company values change together: both folders, both codes.
void DefineEmpresaDeTrabalho(int32_t codigoEmpresa, int32_t codigoCentral, const QString& diretorioEmpresa,
                             const QString& diretorioCentral);
// No working company: every company value empty or 0.
void LimpaEmpresaDeTrabalho();
// The operator values change together. Each call starts a new operator
// generation (GeracaoOperador), so what was said about one session's operator
// is not taken for the next one's.
extern uint64_t GeracaoOperador;
void DefineOperador(int32_t codigo, const QString& nome, const QString& senha, int32_t nivel);
void LimpaOperador();
// Every value back to its state at process start.
void ReiniciaContexto();
