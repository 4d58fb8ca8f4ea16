// A station that saves journal entries on one company folder, run as its
// own process by the entry tests:
//   lancamentos_station <company folder> <saves>
// Each save is one entry of 1,00 with two counter-entries of 0,40 and 0,60.
// Prints "pronto" before the first save and the numbers of each save on a
// line of their own; <saves> 0 saves until killed. Answers 0 when every save
// went through.
#include "core/Contexto.h"
#include "entries/GravacaoLancamento.h"
#include "tests/entries/CartaoEstacao.h"
#include "platform/db/Database.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: lancamentos_station folder saves\n");
        return 2;
    }
    db::Database::instance().setBusyTimeout(60000);
    DiretorioEmpresa = args[1];
    CodigoOperador = 1;
    AmbienteLancamento a;
    a.pastaEmpresa = args[1];
    a.pastaCentral = args[1];
    a.operador = 1;
    ServicoLancamentos servico(a);

    const CartaoLancamento c = entriestest::cartaoDaEstacao();

    std::printf("pronto\n");
    std::fflush(stdout);
    const int vezes = args[2].toInt();
    for (int i = 0; vezes == 0 || i < vezes; ++i) {
        const RespostaGravacao r = servico.gravaNovo(c);
        if (!r.gravado()) {
            std::fprintf(stderr, "%s\n", r.mensagem.toUtf8().constData());
            return 1;
        }
        QStringList numeros;
        for (qint64 n : r.numeros)
            numeros << QString::number(n);
        std::printf("%s\n", numeros.join(u' ').toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
