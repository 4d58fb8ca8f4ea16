#pragma once

// The text-mode printer settings without their window: per station in
// "Impressoras.ini" beside the program ([CONFIGURACOES], in force when
// ESTACAO is "S"), else per operator in the operator's row of TbOpr. The
// routine that configures a text printout (core/Impressora.h) reads the same
// keys and columns.
//
// The ports a station offers are the machine's own: its printer devices
// (/dev/usb/lpN and /dev/lpN, named "LPT" + (N+1) as the printout reads
// them) and its print queues (CUPS); the cheque printer may also use a
// serial port (/dev/ttySN as "COM" + (N+1)). A port typed by hand is
// accepted only when it names one of them, a device that is there by its
// full path (/dev/usb/lp1), or a file in a folder that exists
// (/home/op/saida.prn): what the printout itself will take.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class Table;
}

struct ConfiguracaoImpressao {
    bool estacao = false;  // the station's settings are in force
    int modelo = -1;       // position in ModelosImpressora, -1 none
    QString porta;         // report printer port
    QString endereco;      // report printer address
    QString portaCheque;   // cheque printer port
    bool spool = false;
    bool estado = false;   // check the printer's state
    bool caracter = false; // print special characters
    bool boletim = false;  // carried, never shown
    int modeloCon = -1;    // freight-bill printer model position (carried)
    QString portaCon;      // freight-bill printer port (carried)
};

// The twelve keys of the station file, in the order a new file gets them.
const QStringList& ChavesImpressoras();

// Creates the station file with the twelve keys empty when it is missing;
// false when it cannot be written.
bool CriaArquivoImpressoras(const QString& arquivo);

// The station's settings. A model position that is not a whole number reads
// as none (-1); the freight-bill model as 0 when empty or not a number, -1
// outside the list.
ConfiguracaoImpressao LeEstacao(const QString& arquivo);
// Saves the station's settings (ESTACAO "S").
bool GravaEstacao(const QString& arquivo, const ConfiguracaoImpressao& c);

// The operator's settings from the operator's row (current row of `tbOpr`);
// the special-characters flag comes from the station file. An empty port
// takes the first of `portas`, an empty cheque port the first of `cheques`;
// a model name not in the list reads as none.
ConfiguracaoImpressao LeOperador(db::Table& tbOpr, const QString& arquivo, const QStringList& portas,
                                 const QStringList& cheques);
// A port or address shown that the operator's row cannot hold whole (its
// column is narrower): the refusal in words, naming where it can be kept
// (the station settings, Impressoras.ini, keep the whole text), and which
// value it is; nothing when every one fits. No port is ever stored cut.
struct ValorQueNaoCabe {
    enum Campo { Porta, Endereco, PortaCheque } campo;
    QString mensagem;
};
std::optional<ValorQueNaoCabe> NaoCabeNoOperador(const db::Table& tbOpr, const ConfiguracaoImpressao& c);
// Writes the operator's columns into the row (in edit state).
void PreencheOperador(db::Table& tbOpr, const ConfiguracaoImpressao& c);
// After an operator's save: ESTACAO "N" and the special-characters flag.
bool GravaEstacaoDoOperador(const QString& arquivo, bool caracter);

// The machine's printing destinations.
struct PortasMaquina {
    QStringList portas;    // report printer: LPTn of the devices, then the queues
    QStringList enderecos; // the print queues
    QStringList cheques;   // the report ports, then the serial ports COMn
};
// Where the lists come from (tests replace them): the device files present
// among those named, and the machine's print queues.
struct FontesPortas {
    std::function<bool(const QString& dispositivo)> existe;
    std::function<QStringList()> filas;
};
PortasMaquina PortasDaMaquina(const FontesPortas& fontes = {});

// The entry of `lista` that `texto` names (letter case and a final ":" set
// aside), spelled as listed; a full path (a device under /dev that is there,
// or a file whose folder exists) as typed; empty for an empty text; nothing
// when the text names none of them.
std::optional<QString> PortaDaLista(const QString& texto, const QStringList& lista);
