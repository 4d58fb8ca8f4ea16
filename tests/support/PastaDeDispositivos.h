#pragma once

// A folder standing in for /dev while it lives (platform/os/PortaImpressora).
// Its devices are pipes with their reader open, which take what is written
// as a printer's device does.

#include "platform/os/PortaImpressora.h"

#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class PastaDeDispositivos {
public:
    PastaDeDispositivos() { porta::defineRaizDosDispositivos(pasta_.path()); }
    ~PastaDeDispositivos() {
        porta::defineRaizDosDispositivos({});
        for (int fd : leitores_)
            ::close(fd);
    }
    PastaDeDispositivos(const PastaDeDispositivos&) = delete;
    PastaDeDispositivos& operator=(const PastaDeDispositivos&) = delete;

    QString caminho(const QString& nome) const { return pasta_.file(nome); }

    // The device `nome` ("lp0", "usb/lp1"), ready to take a printout.
    bool cria(const QString& nome) {
        const QString c = caminho(nome);
        QDir().mkpath(QFileInfo(c).absolutePath());
        if (::mkfifo(QFile::encodeName(c).constData(), 0600) != 0)
            return false;
        const int fd = ::open(QFile::encodeName(c).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        leitores_[nome] = fd;
        return true;
    }

    // What the device `nome` received so far.
    QByteArray recebido(const QString& nome) const {
        QByteArray b;
        char buf[4096];
        for (ssize_t n; (n = ::read(leitores_.value(nome, -1), buf, sizeof buf)) > 0;)
            b.append(buf, n);
        return b;
    }

    // Everything in the folder, as paths under it.
    QStringList conteudo() const {
        QStringList r;
        QDirIterator it(pasta_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            r << QDir(pasta_.path()).relativeFilePath(it.next());
        r.sort();
        return r;
    }

private:
    TempFolder pasta_;
    QMap<QString, int> leitores_;
};

} // namespace testsupport
