// A whole station of the office, run as its own process by the tests of
// several stations: table locking on, company 001 of a data root.
//   estacao_station <data root> <operator>
// Reads one command a line and answers one line, "<answer> <questions>",
// where <questions> counts the boxes shown (every question is answered
// "Não"):
//   trava NAME...      takes the semaphore names, holds them: travado | recusado
//   destrava NAME...   gives them back: liberado
//   assina N           signs journal entry N (as an alteration starts): sim | nao
//   exclui N           deletes journal entry N as the entry window does (signed
//                      first, then deleted), answering "Sim" to its questions:
//                      excluido | recusado <message>
//   grava [BATCH]      saves an entry of 1,00 with counter-entries of 0,40 and
//                      0,60 in the journal (tagged with BATCH when given):
//                      gravado <numbers> | recusado <message>
//   encerra BATCH      closes the batch: feito | recusado <message>
//   transfere BATCH [FIRST LAST]
//                      pulls the journal entries of March 2024 (or of the
//                      days FIRST to LAST, yyyy-MM-dd) into the batch:
//                      feito [<message>] | recusado <message>
//   recupera BATCH     reopens the batch: feito | recusado <message>
//   abre TABLE         keeps a cursor open on the company's table: aberto
//   fecha              closes the cursors it keeps: fechado
//   pausa MS           sleeps: pronto
//   sql TEXT           runs the statement in the company folder: feito <rows>
//   assinacliente C    signs client C of the company's TbCli (as the client
//                      window's Alterar does): sim | nao
//   travamento S|N     turns table locking on or off: pronto
//   entra NAME PASS    logs the operator in as the start window does (his
//                      session row held, what he left behind cleared); the
//                      station then works as him: entrou | recusado <message>
// Prints "pronto" first; ends at the end of its input.
#include "core/Cadastro.h"
#include "core/Contexto.h"
#include "core/EntradaOperador.h"
#include "core/Semaforo.h"
#include "entries/GravacaoLancamento.h"
#include "tests/entries/CartaoEstacao.h"
#include "entries/Lotes.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <utility>

namespace {

void responde(const QString& texto, msg::ScriptedMessages& mensagens) {
    std::printf("%s %d\n", texto.simplified().toUtf8().constData(), mensagens.count());
    std::fflush(stdout);
    for (const QString& t : mensagens.texts())
        std::fprintf(stderr, "mensagem: %s\n", QString(t).replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).toUtf8().constData());
    mensagens.clear();
}

CartaoLancamento cartao() {
    return entriestest::cartaoDaEstacao();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: estacao_station root operator\n");
        return 2;
    }
    db::Database::instance().setBusyTimeout(60000);
    const QString raiz = args[1];
    DiretorioRaiz = raiz + u'/';
    DiretorioEmpresa = raiz + QStringLiteral("/Tabelas/001");
    DiretorioCentral = DiretorioEmpresa;
    CodigoEmpresa = 1;
    CodigoOperador = args[2].toInt();
    TravamentoAtivo = true;
    msg::ScriptedMessages mensagens;

    AmbienteLancamento lancamentos;
    lancamentos.pastaEmpresa = DiretorioEmpresa;
    lancamentos.pastaCentral = DiretorioEmpresa;
    lancamentos.operador = CodigoOperador;
    AmbienteLotes lotes;
    lotes.pastaEmpresa = DiretorioEmpresa;
    lotes.pastaSistema = raiz + QStringLiteral("/Tabelas");
    lotes.raiz = DiretorioRaiz;
    lotes.empresa = 1;
    lotes.operador = CodigoOperador;

    std::vector<std::unique_ptr<db::Table>> abertas;
    std::puts("pronto");
    std::fflush(stdout);
    std::string bruta;
    while (std::getline(std::cin, bruta)) {
        const QStringList partes = QString::fromStdString(bruta).split(u' ', Qt::SkipEmptyParts);
        if (partes.isEmpty())
            continue;
        const QString comando = partes[0];
        const QStringList resto = partes.mid(1);
        try {
            if (comando == QLatin1String("trava")) {
                responde(TravaTabelas(resto) ? QStringLiteral("travado") : QStringLiteral("recusado"), mensagens);
            } else if (comando == QLatin1String("destrava")) {
                DestravaTabelas(resto);
                responde(QStringLiteral("liberado"), mensagens);
            } else if (comando == QLatin1String("assina")) {
                ServicoLancamentos s(lancamentos);
                responde(s.AssinaLancamento(resto.value(0).toLongLong()) ? QStringLiteral("sim")
                                                                          : QStringLiteral("nao"),
                         mensagens);
            } else if (comando == QLatin1String("exclui")) {
                ServicoLancamentos s(lancamentos);
                RegistroDoCartao registro;
                mensagens.expect(msg::Answer::Yes); // "Deseja exclui-lo mesmo assim?", when asked
                RespostaGravacao r = s.AssinaParaExcluir(resto.value(0).toLongLong(), registro);
                if (r.gravado())
                    r = s.exclui(registro);
                responde(r.gravado() ? QStringLiteral("excluido") : QStringLiteral("recusado ") + r.mensagem,
                         mensagens);
            } else if (comando == QLatin1String("grava")) {
                AmbienteLancamento a = lancamentos;
                a.loteAtual = resto.value(0);
                ServicoLancamentos s(a);
                const RespostaGravacao r = s.gravaNovo(cartao());
                QStringList numeros;
                for (const qint64 n : r.numeros)
                    numeros << QString::number(n);
                responde(r.gravado() ? QStringLiteral("gravado ") + numeros.join(u' ')
                                     : QStringLiteral("recusado ") + r.mensagem,
                         mensagens);
            } else if (comando == QLatin1String("encerra")) {
                ServicoLotes s(lotes);
                const ResultadoEncerramento r = s.encerra(resto.value(0));
                responde(r.resposta.ok ? QStringLiteral("feito") : QStringLiteral("recusado ") + r.resposta.mensagem,
                         mensagens);
            } else if (comando == QLatin1String("transfere")) {
                ServicoLotes s(lotes);
                FiltroTransferencia f;
                f.inicio = resto.size() > 2 ? QDate::fromString(resto[1], Qt::ISODate) : QDate(2024, 3, 1);
                f.fim = resto.size() > 2 ? QDate::fromString(resto[2], Qt::ISODate) : QDate(2024, 3, 31);
                const ResultadoTransferencia r = s.transfere(resto.value(0), f);
                responde(r.ok ? (QStringLiteral("feito ") + r.mensagem).trimmed()
                              : QStringLiteral("recusado ") + r.mensagem,
                         mensagens);
            } else if (comando == QLatin1String("recupera")) {
                ServicoLotes s(lotes);
                const RespostaLote r = s.recupera(resto.value(0));
                responde(r.ok ? QStringLiteral("feito") : QStringLiteral("recusado ") + r.mensagem, mensagens);
            } else if (comando == QLatin1String("abre")) {
                auto t = std::make_unique<db::Table>();
                t->setDatabaseName(DiretorioEmpresa);
                t->setTableName(resto.value(0));
                t->open();
                abertas.push_back(std::move(t));
                responde(QStringLiteral("aberto"), mensagens);
            } else if (comando == QLatin1String("fecha")) {
                abertas.clear();
                responde(QStringLiteral("fechado"), mensagens);
            } else if (comando == QLatin1String("travamento")) {
                TravamentoAtivo = resto.value(0) == QLatin1String("S");
                responde(QStringLiteral("pronto"), mensagens);
            } else if (comando == QLatin1String("pausa")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(resto.value(0).toInt()));
                responde(QStringLiteral("pronto"), mensagens);
            } else if (comando == QLatin1String("sql")) {
                db::Query q;
                q.setDatabaseName(DiretorioEmpresa);
                q.setSql(resto.join(u' '));
                responde(QStringLiteral("feito ") + QString::number(q.exec()), mensagens);
            } else if (comando == QLatin1String("assinacliente")) {
                db::Table t;
                t.setDatabaseName(DiretorioCentral);
                t.setTableName(QStringLiteral("TbCli"));
                t.open();
                responde(TomaAssinatura(t, QStringLiteral("cod_cli"), resto.value(0).toInt()) ? QStringLiteral("sim")
                                                                                              : QStringLiteral("nao"),
                         mensagens);
            } else if (comando == QLatin1String("entra")) {
                // Open for the rest of the station: the session row stays held.
                static db::Table opr, log;
                for (auto [t, nome] : {std::pair{&opr, "TbOpr"}, {&log, "TbOprLog"}}) {
                    t->setDatabaseName(raiz + QStringLiteral("/Tabelas"));
                    t->setTableName(QString::fromLatin1(nome));
                    if (!t->isOpen())
                        t->open();
                }
                const EntradaOperador r =
                    EntraOperador(opr, log, resto.value(0), resto.value(1), [](int c) { LimpaTravasDoOperador(c); });
                lancamentos.operador = CodigoOperador;
                lotes.operador = CodigoOperador;
                responde(r.resultado == ResultadoEntrada::Entrou ? QStringLiteral("entrou")
                                                                 : QStringLiteral("recusado ") + r.mensagem,
                         mensagens);
            } else {
                responde(QStringLiteral("desconhecido"), mensagens);
            }
        } catch (const std::exception& e) {
            responde(QStringLiteral("erro ") + QString::fromUtf8(e.what()), mensagens);
        }
    }
    return 0;
}
