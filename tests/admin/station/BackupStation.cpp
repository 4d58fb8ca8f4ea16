// A restore run as its own process, stopped in the middle of its swap:
//   backup_station troca <data folder>
//     stages new "Tabelas/A.db" and "Tabelas/B.db", swaps them in, and after
//     the first file is in place prints "movido" and waits for a line on its
//     standard input (the test kills it there), then prints "fim".
//   backup_station restaura <data folder> <archive> <content line> <step>
//     restores the content line (several joined by "|") from the archive through the backup
//     service, as the backup window does; at the swap's step <step>
//     ("diario", "reserva 1", "colocado 1", ..., "concluido") prints
//     "parado <step>" and waits for a line on its standard input. Messages
//     are printed as "msg: <text>"; at the end "fim <0|1>". The step
//     "extraindo" stops it at the first word of progress while the archiver
//     extracts (the archiver goes on running). The environment's SETEZIP
//     names another archiver program.
//   backup_station gera <data folder> <archive> <content line> <step> [custom list]
//     backs up the content line into the archive through the backup service,
//     a custom backup when a list is named; at the step <step> ("arquivo
//     pronto": the new archive written, about to take the archive's name;
//     "marcado pronto": marked complete; "no lugar <n>": its n-th file in place)
//     prints "parado <step>" and waits as above; "fim <0|1>" at the end.
#include "admin/Backup.h"
#include "admin/Restauracao.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "platform/archive/Compactador.h"
#include "platform/messages/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

class MensagensImpressas : public msg::MessageService {
public:
    msg::Answer show(msg::Kind, const QString&, const QString& text, msg::Buttons, msg::Answer padrao) override {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        std::puts(("msg: " + t).toUtf8().constData());
        std::fflush(stdout);
        return padrao;
    }
    QString chooseFile(const msg::FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

// The data folder of the run, and where it stops: at step `parada` it says
// so and waits for a line on its standard input.
void preparaExecucao(const QStringList& args, const QString& parada) {
    DiretorioRaiz = args[2].endsWith(u'/') ? args[2] : args[2] + u'/';
    // The run's program lives in its data folder: what a run writes beside
    // its program (the INI's last backup folder, Temp/) stays in the test's
    // folder, never beside the test executables where other tests look.
    DefinePrograma(DiretorioRaiz + QStringLiteral("backup_station"));
    InstalaGanchoTroca([parada](const QString& passo) {
        if (passo != parada)
            return;
        std::puts(("parado " + passo).toUtf8().constData());
        std::fflush(stdout);
        std::string linha;
        std::getline(std::cin, linha);
    });
}

// The run's end: "fim <0|1>", its exit code.
int termina(bool ok) {
    std::puts(ok ? "fim 0" : "fim 1");
    std::fflush(stdout);
    msg::install(nullptr);
    return ok ? 0 : 1;
}

int restaura(const QStringList& args) {
    MensagensImpressas mensagens;
    msg::install(&mensagens);
    const QString parada = args[5];
    preparaExecucao(args, parada);
    if (const QString programa = qEnvironmentVariable("SETEZIP"); !programa.isEmpty())
        compactador::definePrograma(programa);
    PedidoRestauracao pedido;
    if (parada == QLatin1String("extraindo"))
        pedido.progresso = [parado = false](const QString& texto, int) mutable {
            if (!parado && texto.startsWith(QStringLiteral("Descompactando"))) {
                parado = true;
                std::puts("parado extraindo");
                std::fflush(stdout);
                std::string linha;
                std::getline(std::cin, linha);
            }
            return true;
        };
    pedido.arquivo = args[3];
    pedido.linhas = args[4].split(u'|');
    for (int i = 0; i < pedido.linhas.size(); ++i)
        pedido.selecionadas << i;
    pedido.versaoArquivo = VersaoDicionario;
    return termina(RestauraBackup(pedido, {}));
}

int gera(const QStringList& args) {
    MensagensImpressas mensagens;
    msg::install(&mensagens);
    preparaExecucao(args, args[5]);
    PedidoBackup pedido;
    pedido.arquivo = args[3];
    pedido.linhas = {args[4]};
    pedido.selecionadas = {0};
    pedido.personalizado = args.size() > 6;
    pedido.listaPersonalizada = args.value(6);
    return termina(GeraBackup(pedido, {}));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QLatin1String("restaura"))
        return restaura(args);
    if ((args.size() == 6 || args.size() == 7) && args[1] == QLatin1String("gera"))
        return gera(args);
    if (args.size() < 3 || args[1] != QLatin1String("troca")) {
        std::fprintf(stderr, "usage: backup_station troca <data folder>\n");
        return 2;
    }
    AreaRestauracao area(args[2]);
    if (!area.valida())
        return 1;
    QDir().mkpath(area.pasta() + QStringLiteral("/Tabelas"));
    for (const char* nome : {"A.db", "B.db"}) {
        QFile f(area.pasta() + QStringLiteral("/Tabelas/") + QLatin1String(nome));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(nome) + " novo");
    }
    bool primeiro = true;
    area.aplica(nullptr, nullptr, [&primeiro](const QString&, int) {
        if (!primeiro)
            return;
        primeiro = false;
        std::puts("movido");
        std::fflush(stdout);
        std::string linha;
        std::getline(std::cin, linha);
    });
    std::puts("fim");
    std::fflush(stdout);
    return 0;
}
