#pragma once

// The run-time libraries: found in the program folder, loaded on first use
// by absolute path, kept loaded until their release rule frees them, and
// called by export name with an argument block of core/BibliotecasAbi.h.
//
// A window lists through one line, for example:
//     bibliotecas::fListagem("fListagem_His");
// A missing library or export is reported to the operator here and the call
// answers false; nothing else happens.

#include "core/BibliotecasAbi.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace bibliotecas {

// A library loaded from the program folder: loads once, keeps its handle,
// looks exports up by name. The messages are the operator's texts for a
// missing file and for a failed load.
class CargaBiblioteca {
public:
    CargaBiblioteca(const char* arquivo, const char* mensagemFaltando, const char* mensagemFalhaCarga);
    ~CargaBiblioteca() = default; // a library still loaded at the end goes with the process
    CargaBiblioteca(const CargaBiblioteca&) = delete;
    CargaBiblioteca& operator=(const CargaBiblioteca&) = delete;

    // True at once when loaded; otherwise checks the file, loads it and keeps
    // the handle, or shows the matching message and answers false.
    bool carrega();
    // Frees the library when loaded.
    void libera();
    bool carregada() const { return handle_ != nullptr; }
    // The export's address, or nullptr (no message) when the library is not
    // loaded or has no such export.
    void* procura(const char* exportacao) const;
    // The file's full path in the program folder.
    QString caminho() const;
    const char* arquivo() const { return arquivo_; }

private:
    const char* arquivo_;
    const char* mensagemFaltando_;
    const char* mensagemFalhaCarga_;
    void* handle_ = nullptr;
};

enum class Biblioteca { Cadastros, Relatorios, Ecd, Fcont, Efd, Manad };

CargaBiblioteca& biblioteca(Biblioteca b);

// The loaders and releasers of each library.
bool CarregaBibliotecaCadastros();
void LiberaBibliotecaCadastros();
bool CarregaBibliotecaRelatorios();
void LiberaBibliotecaRelatorios();
bool CarregaBibliotecaEcd();
void LiberaBibliotecaEcd();
bool CarregaBibliotecaFcont();
void LiberaBibliotecaFcont();
bool CarregaBibliotecaEfd();
void LiberaBibliotecaEfd();
bool CarregaBibliotecaManad();
void LiberaBibliotecaManad();

// Folder the libraries are looked for in: the executable's folder unless
// set (tests point it at a folder of their own; empty restores the default).
void DefinePastaBibliotecas(const QString& pasta);
QString PastaBibliotecas();

// The callback set handed to the libraries. It starts with the routines this
// layer can give by itself (the routine library's and the account-code
// services) and harmless answers for the rest; the program sets the others
// as their services start (pickers, table registration, key hooks, ...).
ServicosBiblioteca& Servicos();
// The set as it is at process start.
ServicosBiblioteca ServicosPadrao();

// Where the argument blocks take the table handles and the session from:
// the system data module (P), the company data module (E) by component name.
struct Referencias {
    std::function<void*(const QString& componente)> padroes;
    std::function<void*(const QString& componente)> empresa;
    std::function<void*()> sessao;
};
// Installs the sources; tables not given are passed as null handles.
void DefineReferencias(Referencias referencias);

// Each call loads its library (once), looks the export up, fills its block
// from the working context at this moment and calls it. False when the
// library or the export is missing (the operator has been told).

// Books library (Quorvalindeto.so).
bool fDemonstrativo(const QString& itemMenu, int tipoDemonstrativo);
bool fDiario(int modeloDiario);
bool fRazao();
bool fBalanco();
bool fBalancete();
bool fSaldos();
bool fTermos();
bool fNotasExp();
bool fDeclaracao();
bool fRessalva();
bool fLancamentos();
bool fListagem_Enc();
// Menu item of a statement report by its Tag 1 to 6 ("RelDRE" ... "DFC"); empty otherwise.
QString ItemMenuDemonstrativo(int tag);

// Listings library (Pelmora.so): the nine registry listings sharing one
// argument list (fListagem_Emp, _Ban, _Opr, _His, _Cen, _Niv, _Ctd, _Lot, _ReD).
bool fListagem(const char* exportacao);
bool fListagem_For();
bool fListagem_Cli();
bool fListagem_Pla();
bool fListagem_PlaG();
bool fListagem_Demo(int tipoDemonstrativo);
// The record list of a table import: the title, the period line, the column
// captions (one that begins with a line break starts the record's next
// printed line), one text per value and the summary lines.
bool fListagem_Importacao(const QString& titulo, const QString& periodo, const QStringList& colunas,
                          const QList<QStringList>& linhas, const QStringList& resumo);

// Official files: the library is freed right after each export call.
bool fExporta_Quorvalindeto();
bool fExporta_Quorvalindeto_V3();
bool fExporta_FCont();
bool fExporta_EFDPis_Cofins();
// Configuration calls leave their library loaded.
bool fConfig_Drevantil();
bool fConfig_FCont();
bool fConfig_EFDPis_Cofins();
// "Configurações Sped Contabil/FCONT": the ECD library's configuration when
// its file is present, the FCONT library's otherwise.
bool ConfiguracoesSped();

// MANAD files (Quilm.so); `posicaoCfg19`: position 19 of the company's configuration is "S".
bool fProcessaPadMovimento(bool posicaoCfg19);

} // namespace bibliotecas
