#pragma once

// Text-mode printing settings handed to the books library.
//
// The library owns a text-printer object and, before printing, asks the
// program to fill in the model, port, address, spooling and status check.
// The settings come from the station file "Impressoras.ini" next to the
// program when its [CONFIGURACOES] ESTACAO is "S", otherwise from the logged
// operator's row.
//
// The port and address texts stay as the operator typed them ("LPT1",
// "COM2", a print queue, a device or file path); the library turns them into
// a destination with DestinoDaPorta (platform/os/PortaImpressora.h).

#include "platform/os/PortaImpressora.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

extern "C" {

// Capacities of the text fields, terminating zero included. Texts are UTF-8.
enum { IMPRESSORA_TAM_ARQUIVO = 4096, IMPRESSORA_TAM_PORTA = 256 };

// The text-printer object the books library creates and owns; the program
// only writes these fields, in this order. Plain C layout, shared with the
// run-time libraries.
struct ImpressoraTexto {
    int16_t modelo;                            // printer model code 0 to 28
    bool verificaEstado;                       // check the printer's state before printing
    bool spool;                                // print into arquivoSpool through the spooler
    char arquivoSpool[IMPRESSORA_TAM_ARQUIVO]; // full path of the spool file
    char porta[IMPRESSORA_TAM_PORTA];          // printer port, "LPT1" and the like
    char endereco[IMPRESSORA_TAM_PORTA];       // second port or address of the printer
    // After the object's own fields: print accented letters as they are
    // (true) or reduced to plain letters, as the printer window's box
    // "Imprimir Caracteres Especiais" (station file, CARACTER) says.
    bool caracteresEspeciais;
};

// The object's setters: they only store the value (texts are cut to fit, at
// a character boundary).
void DefineModeloImpressora(ImpressoraTexto* impressora, int16_t modelo);
void DefinePortaImpressora(ImpressoraTexto* impressora, const char* porta);
void DefineEnderecoImpressora(ImpressoraTexto* impressora, const char* endereco);

// The callback handed to the books library: fills `impressora` from the
// station file or the logged operator's row and answers true; false (object
// untouched) when the operator's row cannot be found. Uses the program's
// folder and name, CodigoOperador and the operator reader installed below.
bool ConfiguraImpressora(ImpressoraTexto* impressora);

} // extern "C"

// The printer columns of an operator's row (TbOpr): imp_opr, lpt_opr,
// adr_opr, spi_opr, vei_opr.
struct ImpressoraOperador {
    QString imp; // model name as listed in the printer window
    QString lpt; // port, empty = "LPT1"
    QString adr; // address, empty = "LPT1"
    QString spi; // "S" = spool
    QString vei; // "S" = check the printer's state
};

// Positions the logged operator's row and gives its printer columns;
// nullopt when the row is missing (the reader has then shown its own message).
using LeitorImpressoraOperador = std::function<std::optional<ImpressoraOperador>()>;

// Installed by the system data module; without one the operator's row reads as missing.
void DefineLeitorImpressoraOperador(LeitorImpressoraOperador leitor);

// Everything ConfiguraImpressora reads, made explicit.
struct FontesImpressora {
    QString pastaPrograma; // folder of Impressoras.ini and Temp/
    QString nomePrograma;  // the program's file name without its extension
    int32_t codigoOperador = 0;
    LeitorImpressoraOperador operador;
};

bool ConfiguraImpressora(ImpressoraTexto& impressora, const FontesImpressora& fontes);

// pastaPrograma + "Temp/" + nomePrograma + "/QV" + operator code in three
// digits + ".tmp"; the folder is created when missing.
QString NomeArquivoSpool(const QString& pastaPrograma, const QString& nomePrograma, int32_t codigoOperador);

// The printer window's model list, in its order, with the code each entry gives.
struct ModeloImpressora {
    const char* nome; // UTF-8, exactly as listed
    int16_t codigo;
};
extern const std::array<ModeloImpressora, 29> ModelosImpressora;

// The generic text printer: the code of any unknown position or name.
constexpr int16_t ModeloGenerico = 28;

// Code of the list position (station file); ModeloGenerico outside 0..28.
int16_t CodigoModeloPorPosicao(int posicao);
// Code of the model name (operator's row), compared exactly; the older stored
// name "HP LASER JET 1200" is also known. ModeloGenerico when unknown.
int16_t CodigoModeloPorNome(const QString& nome);
