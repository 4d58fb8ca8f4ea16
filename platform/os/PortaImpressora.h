#pragma once

// Where a printer's port text sends a printout on Linux, and the sending
// itself: straight to a device or a file, or through the system's print
// queue as raw text. Knows bytes and paths only.
//
// Port texts (DestinoDaPorta):
//   LPTn   -> /dev/usb/lp(n-1) when that USB printer device exists, else /dev/lp(n-1)
//   COMn   -> /dev/ttyS(n-1)
//   /path  -> that device or file itself (/dev/usb/lp0, /dev/ttyUSB0, /home/op/saida.prn)
//   other  -> the print queue of that name, printed with "/usr/bin/lp -d <queue> -o raw -- <file>"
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
    enum class Tipo { Nenhum, Dispositivo, Fila };
    Tipo tipo = Tipo::Nenhum;
    QString dispositivo;    // Dispositivo: the device file (or plain file)
    QString programa;       // Fila: the print command
    QStringList argumentos; // Fila: its arguments; the caller appends "--" and the file
};

// `existe` tells whether a device file exists (tests replace it).
DestinoImpressora DestinoDaPorta(const QString& porta,
                                 const std::function<bool(const QString&)>& existe = {});

namespace porta {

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

// Writes the pages one after the other into the device or file (a plain file
// is replaced). Stops at the first page that cannot be written whole.
Envio gravaPaginas(const QString& caminho, const QList<QByteArray>& paginas);

// Hands `arquivo` to the print queue as raw bytes: `programa` with
// `argumentos` (the queue's "-d" choice, if any), "-o raw", "--" and the file.
// The error names a missing program in words.
Envio enviaParaFila(const QString& programa, const QStringList& argumentos, const QString& arquivo,
                    int paginas);

} // namespace porta
