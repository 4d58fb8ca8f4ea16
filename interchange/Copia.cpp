/*
 * Copies the registries the operator marks (charts of accounts, statement layouts, standard
 * histories, income/expense) from the working company, or from the central folder, into another
 * company of the same matrix. CopiaEntreEmpresas runs the checks in a fixed order: something
 * marked, a different company, confirmation, destination not in use, same matrix, no batches or
 * entries in the destination, and every table to be written empty or absent. Only then does it
 * write, all inside one write unit on the destination folder. Whole tables are copied under a
 * temporary name and swapped in. Chosen accounts are inserted one by one. Each early stop returns
 * its own ResultadoCopia after telling the operator why.
 */
#include "interchange/Copia.h"

#include "admin/Operadores.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "core/Periodo.h"
#include "core/SelecaoEmpresa.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"

#include <utility>

namespace {

// Refusal texts shown when a destination table already has rows; several options share one, so the
// message names the kind of registry, not the table.
const char* const MsgContas = "Já existem contas cadastradas na empresa indicada.\r\nImpossível copiar!";
const char* const MsgDre = "Já existem items de DRE na empresa indicada.\r\nImpossível copiar!";
const char* const MsgDelpa = "Já existem items de DELPA na empresa indicada.\r\nImpossível copiar!";
const char* const MsgDoar = "Já existem items de DOAR na empresa indicada.\r\nImpossível copiar!";
const char* const MsgDvcc = "Já existem items de DVCC na empresa indicada.\r\nImpossível copiar!";
const char* const MsgDmpl = "Já existem items de DMPL na empresa indicada.\r\nImpossível copiar!";
const char* const MsgHis = "Já existem históricos padrões na empresa indicada.\r\nImpossível copiar!";
const char* const MsgRed = "Já existem receitas/despesas na empresa indicada.\r\nImpossível copiar!";

// One row per option: checkbox name, label, one or two tables, three flags read elsewhere as
// testaTodas, aviso and central, and the refusal message. The rows must stay in OpcaoCopia order,
// since the public functions index this array with int(opcao) and the loops treat indices 0 to 3
// as the four charts.
const std::array<DefinicaoOpcaoCopia, QuantidadeOpcoesCopia> Opcoes{{
    {"Cb_Fiscal", "Plano de Contas Fiscal", {"TbPla", nullptr}, false, true, MsgContas, true},
    {"Cb_Fiscal2", "Plano de Contas Fiscal Secundario", {"TbPla2", nullptr}, false, true, MsgContas, true},
    {"Cb_Gerencial", "Plano de Contas Gerencial", {"TbPlaG", nullptr}, false, true, MsgContas, true},
    {"Cb_Gerencial2", "Plano de Contas Gerencial Secundario", {"TbPlaG2", nullptr}, false, true, MsgContas, true},
    {"Cb_DRE", "DRE", {"TbDreM", "TbDreD"}, false, false, MsgDre, false},
    {"Cb_DRE2", "DRE Secundario", {"TbDreM2", "TbDreD2"}, false, false, MsgDre, false},
    {"Cb_Delpa", "DELPA", {"TbDelpaM", "TbDelpaD"}, false, false, MsgDelpa, false},
    {"Cb_Delpa2", "DELPA Secundario", {"TbDelpaM2", "TbDelpaD2"}, false, false, MsgDelpa, false},
    {"Cb_Doar", "DOAR", {"TbDoarM", "TbDoarD"}, false, false, MsgDoar, false},
    {"Cb_Doar2", "DOAR Secundario", {"TbDoarM2", "TbDoarD2"}, false, false, MsgDoar, false},
    {"Cb_Dvcc", "DVCC", {"TbDvccM", "TbDvccD"}, false, false, MsgDvcc, false},
    {"Cb_Dvcc2", "DVCC Secundario", {"TbDvccM2", "TbDvccD2"}, false, false, MsgDvcc, false},
    {"Cb_Dmpl", "DMPL", {"TbDmplM", "TbDmplD"}, false, false, MsgDmpl, false},
    {"Cb_Dmpl2", "DMPL Secundario", {"TbDmplM2", "TbDmplD2"}, false, false, MsgDmpl, false},
    {"Cb_Hist", "Históricos Padrões", {"TbHis", nullptr}, false, true, MsgHis, false},
    {"Cb_Red", "Receitas/Despesas e Históricos Padrões", {"TbRed", "TbHis"}, true, true, MsgRed, false},
}};

// Function-local static, empty until DefineInterrupcaoCopia sets it; copiaTabelaInteira calls it
// with a table's real name between making the copy and replacing the destination's table.
std::function<void(const QString&)>& interrupcao() {
    static std::function<void(const QString&)> gancho;
    return gancho;
}

// Suffix of the table a copy writes before it takes the destination's place.
const QString SufixoTemporario = QStringLiteral("_Copia");

// The status callback is optional: an empty function shows nothing.
void mostra(const std::function<void(const QString&)>& status, const QString& texto) {
    if (status)
        status(texto);
}

// The system folder, which holds TbEmp and TbOpr; the name is appended to DiretorioRaiz with no
// separator added.
QString sistema() { return DiretorioRaiz + QStringLiteral("Tabelas"); }

// mat_emp of a company; nullopt when the company is not in TbEmp.
std::optional<qint64> matrizDe(int codigo) {
    db::Query q;
    q.setName(QStringLiteral("QMatriz"));
    q.setDatabaseName(sistema());
    q.setSql(QStringLiteral("SELECT MAT_EMP FROM TbEmp WHERE COD_EMP = :COD"));
    q.setParam(QStringLiteral("COD"), codigo);
    q.open();
    // No row means the company code is unknown; a row with a null MAT_EMP still yields a value.
    if (q.eof())
        return std::nullopt;
    return q.field(QStringLiteral("MAT_EMP")).asInteger();
}

// True when an operator holds a session row whose working company is the
// destination, or a company whose charts and registries the destination
// keeps as its central company (checked on cursors of this call's own).
bool destinoEmUso(int destino) {
    // Lists operators working in the destination or in any company whose CEN_EMP is the
    // destination. A listed operator counts only when OperadorEmUso says their session is live,
    // and the first live one ends the scan.
    db::Query q;
    q.setName(QStringLiteral("QOperadores"));
    q.setDatabaseName(sistema());
    q.setSql(QStringLiteral("SELECT COD_OPR FROM TbOpr WHERE EMP_OPR = :EMP OR EMP_OPR IN "
                            "(SELECT COD_EMP FROM TbEmp WHERE CEN_EMP = :EMP)"));
    q.setParam(QStringLiteral("EMP"), destino);
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (OperadorEmUso(sistema(), int(q.field(QStringLiteral("COD_OPR")).asInteger())))
            return true;
    return false;
}

// A failure already shown to the operator.
struct FalhaRelatada {};

// Vazia and ComRegistros mean the table opened exclusively; Bloqueada means the refusal has
// already been shown.
enum class Verificacao { Vazia, ComRegistros, Bloqueada };

// The destination table opened for exclusive use: refused with its message
// when somebody holds it, reported as having rows otherwise.
Verificacao verificaTabela(const QString& pasta, const QString& tabela) {
    db::Table t;
    t.setDatabaseName(pasta);
    t.setTableName(tabela);
    // Exclusive open, so any other user holding the table makes open throw, and that is taken as
    // "in use".
    t.setExclusive(true);
    try {
        t.open();
    } catch (const db::Error&) {
        msg::warning(QStringLiteral("Erro.\r\nNão foi possível abrir tabela: \r\n") + pasta + QLatin1Char('\\') +
                     tabela + QStringLiteral("\r\n") +
                     QStringLiteral("Nenhum usuário pode estar com esta tabela aberta para") +
                     QStringLiteral("\r\n") + QStringLiteral("que o processo de cópia seja iniciado!"));
        return Verificacao::Bloqueada;
    }
    // Read before close, since the answer is needed after the table is released.
    const bool vazia = t.isEmpty();
    t.close();
    return vazia ? Verificacao::Vazia : Verificacao::ComRegistros;
}

void mostraMensagem(const DefinicaoOpcaoCopia& d, const QString& texto) {
    // aviso picks a warning box over an information box for the refusal.
    if (d.aviso)
        msg::warning(texto);
    else
        msg::information(texto);
}

// The tables an option writes, each with the message of its refusal: every
// one is tested, since every one replaces the destination's table.
struct TabelaDaOpcao {
    QString nome;
    QString mensagem;
};
QList<TabelaDaOpcao> tabelasDaOpcao(const DefinicaoOpcaoCopia& d) {
    QList<TabelaDaOpcao> lista;
    // The first table always refuses with the option's own message. A second table refuses with
    // the histories message when testaTodas is set, otherwise with the option's message again.
    lista.append({QString::fromLatin1(d.tabelas[0]), QString::fromUtf8(d.mensagem)});
    if (d.tabelas[1])
        lista.append({QString::fromLatin1(d.tabelas[1]), QString::fromUtf8(d.testaTodas ? MsgHis : d.mensagem)});
    return lista;
}

// Whole table: the engine copies it under a temporary name, its rows lose
// their signatures, then it replaces the destination's table. Inside the
// caller's write unit, so nothing of it stays when the run fails later.
void copiaTabelaInteira(const QString& origem, const QString& destino, const QString& tabela) {
    db::Database& base = db::Database::instance();
    // The engine's real name for the table in the source; empty means the source lacks it and the
    // option writes nothing for that table.
    const QString real = base.tableName(origem, tabela);
    if (real.isEmpty())
        return; // the source has no such table: nothing to copy
    // For example, a real name "TbPla" gives "TbPla_Copia". Any copy left by an earlier run is
    // removed first, so copy finds the name free.
    const QString temporaria = real + SufixoTemporario;
    base.remove(destino, temporaria);
    base.copy(origem, real, destino, temporaria);
    const db::TableDef def = base.tableDef(destino, temporaria);
    // Only a table with an ASS_OPR column, matched case-insensitively, has its signatures zeroed,
    // and the update runs once; tables without that column are copied as they are.
    for (const db::FieldDef& f : def.fields) {
        if (f.name.compare(QLatin1String("ASS_OPR"), Qt::CaseInsensitive) == 0) {
            db::Query q;
            q.setName(QStringLiteral("QAssinaturas"));
            q.setDatabaseName(destino);
            q.setSql(QStringLiteral("UPDATE %1 SET ASS_OPR = 0").arg(temporaria));
            q.exec();
            break;
        }
    }
    if (interrupcao())
        interrupcao()(real);
    // The destination's table is dropped only after the copy is complete, and the copy then takes
    // its name.
    base.remove(destino, real);
    base.rename(destino, temporaria, real);
}

// Chosen accounts: each code found in the source chart is inserted by one
// statement naming its columns, the values bound, the check digit computed
// and no signature. A code gone from the source is reported and skipped.
// Throws db::Error when an insert fails.
void copiaContasEscolhidas(OpcaoCopia opcao, const QString& origem, const QString& destino,
                           const QStringList& codigos) {
    const QString tabela = TabelaDoPlanoCopia(opcao);
    const bool gerencial = PlanoGerencialCopia(opcao);
    db::Query fonte;
    fonte.setName(QStringLiteral("QPlano"));
    fonte.setDatabaseName(origem);
    // Looked up by structural code (CDE_PLA), reopened once per requested code.
    fonte.setSql(QStringLiteral("SELECT * FROM %1 WHERE CDE_PLA = :COD").arg(tabela));
    db::Query inserir;
    inserir.setName(QStringLiteral("QInserirPla"));
    inserir.setDatabaseName(destino);
    // The management chart gets fewer columns than the fiscal one. ASS_OPR is written as the
    // literal 0 in both, so copied accounts carry no signature.
    if (gerencial)
        inserir.setSql(QStringLiteral("INSERT INTO %1 (CDE_PLA, CDR_PLA, NOM_PLA, TIP_PLA, VIN_PLA, ASS_OPR, "
                                      "CVN_PLA, CVM_PLA) VALUES (:CDE, :CDR, :NOM, :TIP, :VIN, 0, :CVN, :CVM)")
                           .arg(tabela));
    else
        inserir.setSql(QStringLiteral("INSERT INTO %1 (CDE_PLA, CDR_PLA, NOM_PLA, TIP_PLA, ASS_OPR, VIN_PLA, "
                                      "PLAG_PLA, CVN_PLA, CVM_PLA, IND_PLA, DAT_PLA, REF_PLA, MAD_PLA, DIG_PLA) "
                                      "VALUES (:CDE, :CDR, :NOM, :TIP, 0, :VIN, :PLAG, :CVN, :CVM, :IND, :DAT, "
                                      ":REF, :MAD, :DIG)")
                           .arg(tabela));
    for (const QString& codigo : codigos) {
        // Closing before rebinding is what lets the same query reopen with the next code.
        fonte.close();
        fonte.setParam(QStringLiteral("COD"), codigo);
        fonte.open();
        if (fonte.eof()) {
            // The management message does not name the missing code; the fiscal one does. Either
            // way the loop goes on with the next code.
            msg::information(gerencial ? QStringLiteral("Plano de Contas Gerencial não encontrado.")
                                       : QStringLiteral("Plano de Contas ") + codigo +
                                             QStringLiteral(" não encontrado."));
            continue;
        }
        auto texto = [&](const char* c) { return fonte.field(QString::fromLatin1(c)).asString(); };
        auto inteiro = [&](const char* c) { return fonte.field(QString::fromLatin1(c)).asInteger(); };
        // Clears the previous account's values, so no parameter carries over from the account
        // before.
        inserir.clearParams();
        inserir.setParam(QStringLiteral("CDE"), texto("CDE_PLA"));
        inserir.setParam(QStringLiteral("CDR"), inteiro("CDR_PLA"));
        inserir.setParam(QStringLiteral("NOM"), texto("NOM_PLA"));
        inserir.setParam(QStringLiteral("TIP"), inteiro("TIP_PLA"));
        inserir.setParam(QStringLiteral("VIN"), inteiro("VIN_PLA"));
        inserir.setParam(QStringLiteral("CVN"), inteiro("CVN_PLA"));
        inserir.setParam(QStringLiteral("CVM"), texto("CVM_PLA"));
        if (!gerencial) {
            inserir.setParam(QStringLiteral("PLAG"), texto("PLAG_PLA"));
            inserir.setParam(QStringLiteral("IND"), inteiro("IND_PLA"));
            const QDate data = fonte.field(QStringLiteral("DAT_PLA")).asDate();
            // An invalid or empty date is bound as null instead of an invalid QDate.
            inserir.setParam(QStringLiteral("DAT"), data.isValid() ? QVariant(data) : QVariant());
            inserir.setParam(QStringLiteral("REF"), texto("REF_PLA"));
            inserir.setParam(QStringLiteral("MAD"), inteiro("MAD_PLA"));
            // The check digit is recomputed from the reduced code rather than copied from the
            // source row.
            inserir.setParam(QStringLiteral("DIG"), DigitoVerificador(int(inteiro("CDR_PLA"))));
        }
        try {
            inserir.exec();
        } catch (const db::Error& e) {
            // The statement is logged and the error reported here. FalhaRelatada then tells the
            // caller not to report it again, and the write unit is left uncommitted.
            GravaErroSQL(inserir.name(), QStringLiteral("ForCopia"), inserir.sqlText());
            TrataErro(gerencial ? QStringLiteral("Erro ao gravar Plano de Contas Gerenciais:")
                                : QStringLiteral("Erro ao gravar Plano de Contas:"),
                      e);
            throw FalhaRelatada{};
        }
    }
}

// The flag chooses the central folder over the working company's folder as the source of an
// option's whole tables.
QString pastaOrigem(const DefinicaoOpcaoCopia& d) { return d.central ? DiretorioCentral : DiretorioEmpresa; }

} // namespace

const std::array<DefinicaoOpcaoCopia, QuantidadeOpcoesCopia>& OpcoesCopia() { return Opcoes; }

// The chart table is the option's first table; the lookup depends on the array following
// OpcaoCopia's order.
QString TabelaDoPlanoCopia(OpcaoCopia opcao) { return QString::fromLatin1(Opcoes[int(opcao)].tabelas[0]); }

bool PlanoGerencialCopia(OpcaoCopia opcao) {
    return opcao == OpcaoCopia::Gerencial || opcao == OpcaoCopia::Gerencial2;
}

// Fiscal and any value not listed fall to the default question.
QString PerguntaSelecaoPlano(OpcaoCopia opcao) {
    switch (opcao) {
    case OpcaoCopia::Fiscal2:
        return QStringLiteral("Selecionar todos os planos de contas secundários?");
    case OpcaoCopia::Gerencial:
        return QStringLiteral("Selecionar todos os planos de contas gerenciais?");
    case OpcaoCopia::Gerencial2:
        return QStringLiteral("Selecionar todos os planos de contas gerenciais secundários?");
    default:
        return QStringLiteral("Selecionar todos os planos de contas?");
    }
}

QString PastaDestinoCopia(int destino) { return PastaFisicaDaEmpresa(destino); }

// Passing an empty function removes the hook.
void DefineInterrupcaoCopia(std::function<void(const QString&)> gancho) { interrupcao() = std::move(gancho); }

ResultadoCopia CopiaEntreEmpresas(const PedidoCopia& pedido,
                                  const std::function<void(const QString&)>& status,
                                  const std::function<void()>& emCopia) {
    // A working copy of the marks, so the request itself is left as given.
    std::array<bool, QuantidadeOpcoesCopia> ativas = pedido.marcadas;
    // The income/expense option copies the histories too: once.
    if (ativas[int(OpcaoCopia::Red)])
        ativas[int(OpcaoCopia::Hist)] = false;
    bool alguma = false;
    for (bool m : ativas)
        alguma = alguma || m;
    if (!alguma) {
        msg::warning(QStringLiteral("Marque as tabelas que deseja copiar!"));
        return ResultadoCopia::NadaMarcado;
    }
    // The check is against the working company, which is the source of the copy.
    if (pedido.destino == CodigoEmpresa) {
        msg::warning(QStringLiteral("A empresa destino não pode ser a mesma empresa selecionada atualmente!"));
        return ResultadoCopia::MesmaEmpresa;
    }
    if (!msg::confirm(QStringLiteral("Confirma a cópia dos dados?")))
        return ResultadoCopia::NaoConfirmada;

    try {
        if (destinoEmUso(pedido.destino)) {
            msg::warning(QStringLiteral("Empresa destino está em uso por outro operador!"));
            return ResultadoCopia::EmUso;
        }
        // Called once, only after the destination is known not to be in use, before anything else
        // is read.
        if (emCopia)
            emCopia();
        const std::optional<qint64> matrizDestino = matrizDe(pedido.destino);
        const std::optional<qint64> matrizAtual = matrizDe(CodigoEmpresa);
        if (!matrizDestino) {
            msg::warning(QStringLiteral("Empresa destino não encontrada!"));
            return ResultadoCopia::DestinoNaoEncontrado;
        }
        // A working company absent from TbEmp counts as matrix 0, so it passes only against a
        // destination whose matrix is 0 or null.
        if (matrizDestino.value_or(0) != matrizAtual.value_or(0)) {
            msg::information(
                QStringLiteral("Não é possível copiar dados entre empresas que não pertencem à mesma Matriz"));
            return ResultadoCopia::OutraMatriz;
        }
        const QString destino = PastaDestinoCopia(pedido.destino);
        db::Database& base = db::Database::instance();
        // The physical folder every check and write below works on, derived from the company's
        // folder name.
        const QString pastaDestino = db::Database::folderPath(destino);

        // A missing TbCtl is not a refusal; a TbCtl with even one batch is.
        if (base.exists(pastaDestino, QStringLiteral("TbCtl.db"))) {
            mostra(status, QStringLiteral("Verificando lançamentos em lotes..."));
            switch (verificaTabela(pastaDestino, QStringLiteral("TbCtl"))) {
            case Verificacao::Bloqueada:
                return ResultadoCopia::TabelaBloqueada;
            case Verificacao::ComRegistros:
                msg::warning(QStringLiteral("Já existem lotes cadastrados na empresa indicada\r\no que pode "
                                            "indicar que já foram feitos lançamentos na mesma.\r\nImpossível "
                                            "copiar!"));
                return ResultadoCopia::ComLotes;
            case Verificacao::Vazia:
                break;
            }
        }
        if (base.exists(pastaDestino, QStringLiteral("TbLct.db"))) {
            mostra(status, QStringLiteral("Verificando lançamentos..."));
            switch (verificaTabela(pastaDestino, QStringLiteral("TbLct"))) {
            case Verificacao::Bloqueada:
                return ResultadoCopia::TabelaBloqueada;
            case Verificacao::ComRegistros:
                msg::warning(QStringLiteral("Já existem lançamentos na empresa indicada.\r\nImpossível copiar!"));
                return ResultadoCopia::ComLancamentos;
            case Verificacao::Vazia:
                break;
            }
        }
        // Every tested table before anything is written.
        for (int i = 0; i < QuantidadeOpcoesCopia; ++i) {
            if (!ativas[i])
                continue;
            for (const TabelaDaOpcao& t : tabelasDaOpcao(Opcoes[i])) {
                if (!base.exists(pastaDestino, t.nome))
                    continue;
                mostra(status, QStringLiteral("Verificando registros na tabela destino..."));
                switch (verificaTabela(pastaDestino, t.nome)) {
                case Verificacao::Bloqueada:
                    return ResultadoCopia::TabelaBloqueada;
                case Verificacao::ComRegistros:
                    mostraMensagem(Opcoes[i], t.mensagem);
                    return ResultadoCopia::TabelaComRegistros;
                case Verificacao::Vazia:
                    break;
                }
            }
        }
        // A chart copied account by account needs its table in the destination.
        for (int i = 0; i < 4; ++i) {
            const QString tabela = TabelaDoPlanoCopia(OpcaoCopia(i));
            if (ativas[i] && pedido.planos[i].contasEscolhidas && !base.exists(pastaDestino, tabela) &&
                !VerificaEstrutura(tabela, tabela, destino, DiretorioRaiz))
                return ResultadoCopia::Falhou;
        }

        mostra(status, QStringLiteral("Copiando..."));
        // The sources are read inside the unit: their folders are attached
        // before it starts (a folder cannot be attached during a write).
        for (const QString& origem : {DiretorioCentral, DiretorioEmpresa})
            base.schemaOf(origem);
        // Everything written below joins this unit; leaving its scope without commit
        // (FalhaRelatada or db::Error) discards it.
        db::WriteUnit unidade(pastaDestino);
        try {
            for (int i = 0; i < QuantidadeOpcoesCopia; ++i) {
                if (!ativas[i])
                    continue;
                const DefinicaoOpcaoCopia& d = Opcoes[i];
                // Chosen accounts always come from the central folder, whatever the option's
                // central flag says.
                if (i < 4 && pedido.planos[i].contasEscolhidas) {
                    copiaContasEscolhidas(OpcaoCopia(i), db::Database::folderPath(DiretorioCentral), pastaDestino,
                                          pedido.planos[i].codigos);
                    continue;
                }
                for (const TabelaDaOpcao& t : tabelasDaOpcao(d))
                    copiaTabelaInteira(db::Database::folderPath(pastaOrigem(d)), pastaDestino, t.nome);
            }
            // Committed only after every marked option has been written.
            unidade.commit();
        } catch (const FalhaRelatada&) {
            // The message was already shown by copiaContasEscolhidas.
            return ResultadoCopia::Falhou;
        }
    } catch (const db::Error& e) {
        TrataErro(QStringLiteral("Não foi possível copiar as tabelas."), e);
        return ResultadoCopia::Falhou;
    }
    msg::information(QStringLiteral("Cópia concluída!"));
    return ResultadoCopia::Concluida;
}
