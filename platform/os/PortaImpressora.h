#pragma once

// Where a printer's port text sends a printout on Linux, and the sending
// itself: straight to a device or a file, or through the system's print
// queue as raw text. Knows bytes and paths only.
//
// Port texts (DestinoDaPorta):
//   LPTn      -> the device /dev/usb/lp(n-1) when it is there, else /dev/lp(n-1)
//   COMn      -> the device /dev/ttyS(n-1)
//   /dev/...  -> that device (/dev/usb/lp0, /dev/ttyUSB0)
//   /path     -> that file (/home/op/saida.prn), created or replaced
//   other     -> the print queue of that name, printed with "/usr/bin/lp -d <queue> -o raw -- <file>"
// A device is written only when it is there: a port naming one the computer
// lacks is not available, and nothing is ever created in its place. The
// devices are looked for in the machine's device folder, /dev, unless a test
// stands a folder of its own in for it (porta::defineRaizDosDispositivos).
// A trailing ":" ("LPT1:") is ignored and the LPT/COM prefixes are matched
// without regard to case. A queue name must be a valid CUPS name (printable,
// no blanks, "/", "\", "#", quotes, not starting with "-", at most 127
// characters); anything else is no destination at all.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct DestinoImpressora {
    enum class Tipo { Nenhum, Dispositivo, Arquivo, Fila };
    Tipo tipo = Tipo::Nenhum;
    QString dispositivo;    // Dispositivo: the device; Arquivo: the plain file
    QString programa;       // Fila: the print command
    QStringList argumentos; // Fila: its arguments; the caller appends "--" and the file
};

// `existe` tells whether a device is there (tests replace it); by default
// porta::dispositivoPresente.
DestinoImpressora DestinoDaPorta(const QString& porta,
                                 const std::function<bool(const QString&)>& existe = {});

namespace porta {

// The folder the machine's devices are in: "/dev", or the folder a test set.
QString raizDosDispositivos();
// Stands `raiz` in for /dev (tests); empty: /dev again.
void defineRaizDosDispositivos(const QString& raiz);

// Whether `caminho` is a device that can take a printout: a character
// device or a pipe. Nothing else there (a plain file left where the device
// should be) is one.
bool dispositivoPresente(const QString& caminho);

// The refusal of a port the computer does not have, in the printer window's words.
QString portaNaoDisponivel(const QString& porta);

// How a sending ended: `enviadas` pages reached the destination; `erro`
// empty means all of them did.
struct Envio {
    int enviadas = 0;
    QString erro;
    bool ok() const { return erro.isEmpty(); }
};

// Whether `caminho` can take a printout now, without sending anything: a
// device opens for writing and accepts data within `esperaMs`; a plain file
// can be created or written. Empty when ready, else the reason in words.
QString verificaPronta(const QString& caminho, int esperaMs = 2000);

// Writes the pages one after the other into the file or device (a plain file
// is created or replaced). Stops at the first page that cannot be written whole.
Envio gravaPaginas(const QString& caminho, const QList<QByteArray>& paginas);
// The same into a device only: one that is not there is not available, and
// nothing is created in its place.
Envio gravaNoDispositivo(const QString& dispositivo, const QList<QByteArray>& paginas);

// Hands `arquivo` to the print queue as raw bytes: `programa` with
// `argumentos` (the queue's "-d" choice, if any), "-o raw", "--" and the file.
// The error names a missing program in words.
Envio enviaParaFila(const QString& programa, const QStringList& argumentos, const QString& arquivo,
                    int paginas);

} // namespace porta
