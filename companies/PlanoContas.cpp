/*
 * Inserts, alters and deletes accounts of the fiscal chart (semaphore "TbPla") and the managerial
 * chart ("TbPlaG"), keeps the links that client, supplier, bank and revenue-expense rows hold to
 * fiscal accounts, proposes codes, natures, masks and dates, and loads a referential chart from a
 * ";"-separated file into CdsPlanRef. A save takes its semaphores, opens a write unit in the
 * chart's folder, re-reads its checks inside it, posts the account, writes the party link in the
 * same unit and commits; a refused link rolls the account back. Saves use a cursor of their own
 * and refresh the window's chart afterwards.
 */
#include "companies/PlanoContas.h"

#include "core/Assinaturas.h"
#include "core/Cadastro.h"
#include "core/CodigosConta.h"
#include "core/ContaEmUso.h"
#include "core/Contexto.h"
#include "core/Rotinas.h"
#include "core/Semaforo.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/text/TextFile.h"

#include <QRegularExpression>

#include <limits>
#include <memory>

namespace {

// Indexed by the link kind stored in VIN_PLA: 0 has no party; 1..16 come in blocks of four per
// party table, ordered provision, realized, fine, interest. Each entry names the table, its key
// and name columns and the party's column holding the account. ColunasVinculo and RotuloVinculo
// count on these blocks, so the entries keep this order.
const EspecieConta Especies[QuantidadeEspecies] = {
    {"Normal", nullptr, nullptr, nullptr, nullptr},
    {"Clientes - Provisão", "TbCli", "Cod_cli", "Nom_cli", "ccp_cli"},
    {"Clientes - Realizado", "TbCli", "Cod_cli", "Nom_cli", "ccn_cli"},
    {"Clientes - Multa", "TbCli", "Cod_cli", "Nom_cli", "ccm_cli"},
    {"Clientes - Juros", "TbCli", "Cod_cli", "Nom_cli", "ccj_cli"},
    {"Fornecedor  - Provisão", "TbFor", "Cod_for", "Nom_for", "ccp_for"},
    {"Fornecedor  - Realizado", "TbFor", "Cod_for", "Nom_for", "ccn_for"},
    {"Fornecedor  - Multa", "TbFor", "Cod_for", "Nom_for", "ccm_for"},
    {"Fornecedor  - Juros", "TbFor", "Cod_for", "Nom_for", "ccj_for"},
    {"Bancos  - Provisão", "TbBan", "Cod_ban", "Nom_ban", "ccp_ban"},
    {"Bancos  - Realizado", "TbBan", "Cod_ban", "Nom_ban", "ccn_ban"},
    {"Bancos  - Multa", "TbBan", "Cod_ban", "Nom_ban", "ccm_ban"},
    {"Bancos  - Juros", "TbBan", "Cod_ban", "Nom_ban", "ccj_ban"},
    {"Receitas e Despesas  - Provisão", "TbReD", "Cod_ReD", "Nom_ReD", "ccp_ReD"},
    {"Receitas e Despesas  - Realizado", "TbReD", "Cod_ReD", "Nom_ReD", "ccn_ReD"},
    {"Receitas e Despesas  - Multa", "TbReD", "Cod_ReD", "Nom_ReD", "ccm_ReD"},
    {"Receitas e Despesas  - Juros", "TbReD", "Cod_ReD", "Nom_ReD", "ccj_ReD"},
};

QString texto(const char* s) {
    return QString::fromUtf8(s);
}

QString nomeTrava(TipoPlano tipo) {
    return tipo == TipoPlano::Fiscal ? QStringLiteral("TbPla") : QStringLiteral("TbPlaG");
}

// Gives the semaphore back on every way out of a save.
// A cursor of its own on a table of a folder; null when the table is not there.
std::unique_ptr<db::Table> abre(const QString& pasta, const QString& nome) {
    // Only the existence check is guarded: an empty folder, an absent table or a db::Error there
    // gives null, which callers read as nothing to do; a failure while opening goes on to the
    // caller.
    try {
        if (pasta.isEmpty() || !db::Database::instance().exists(pasta, nome))
            return nullptr;
    } catch (const db::Error&) {
        return nullptr;
    }
    auto t = std::make_unique<db::Table>();
    t->setDatabaseName(pasta);
    t->setTableName(nome);
    t->open();
    return t;
}

// A cursor of its own on the chart the component shows, ordered by code.
std::unique_ptr<db::Table> abrePlano(const db::Table& plano) {
    // A separate cursor, so key searches, edits and scans never move the window's cursor or change
    // its state; the cde_pla index makes findKey go by structural code.
    auto t = std::make_unique<db::Table>();
    t->setDatabaseName(plano.databaseName());
    t->setTableName(plano.displayName());
    t->open();
    t->setIndexFieldNames(QStringLiteral("cde_pla"));
    return t;
}

QString erroDe(const std::exception& e) {
    if (const auto* erro = dynamic_cast<const db::Error*>(&e))
        return erro->message();
    return QString::fromUtf8(e.what());
}

QString mensagemParte(const QString& tabela) {
    if (tabela.compare(QLatin1String("TbCli"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Não foi possível alocar dados no cadastro de clientes!");
    if (tabela.compare(QLatin1String("TbFor"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Não foi possível alocar dados no cadastro de fornecedores!");
    if (tabela.compare(QLatin1String("TbBan"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Não foi possível alocar dados no cadastro de bancos!");
    return QStringLiteral("Não foi possível alocar dados no cadastro de receitas e despesas!");
}

// Writes (or, with `remove`, takes away) the account's back-link in the
// party's row, inside the caller's unit. A party no longer there is skipped;
// false when its row is being edited or signed by another operator.
bool vinculaParte(const QString& pasta, int vinculo, int codigoParte, const QString& conta, bool remove) {
    // Kind 0 (no table) and a party code of 0 or less need no link and count as done.
    const EspecieConta& e = Especie(vinculo);
    if (!e.tabela || codigoParte <= 0)
        return true;
    auto t = abre(pasta, texto(e.tabela));
    if (!t)
        return true;
    t->setIndexFieldNames(texto(e.chave));
    if (!t->findKey({codigoParte}))
        return true;
    // The signature is a rule apart from the database's edit lock, so both are asked before
    // writing.
    if (!RecusaDeGravacao(*t).isEmpty())
        return false;
    if (t->edit() != db::EditResult::Granted)
        return false;
    // Removal clears every column of the kind's block that holds this account, not only the kind's
    // own column: for kind 6 that is ccp_for, ccn_for, ccm_for and ccj_for, compared after
    // trimming.
    if (remove) {
        // Only this account's links go: the party's links to others stay.
        for (const QString& coluna : ColunasVinculo(vinculo))
            if (t->field(coluna).asString().trimmed() == conta.trimmed())
                t->field(coluna).clear();
    } else {
        t->field(texto(e.coluna)).setString(conta);
    }
    t->post();
    return true;
}

// An absent optional value leaves its column untouched, so an alteration keeps what is stored; the
// managerial chart gets only name, type and CVM_PLA, the other columns being written for the
// fiscal chart alone.
void preencheConta(db::Table& t, const ContaPlano& c, TipoPlano tipo) {
    t.field(QStringLiteral("NOM_PLA")).setString(c.nome);
    if (c.tipo)
        t.field(QStringLiteral("TIP_PLA")).setInteger(*c.tipo);
    if (c.matriz)
        t.field(QStringLiteral("CVM_PLA")).setString(*c.matriz);
    if (tipo == TipoPlano::Gerencial)
        return;
    if (c.natureza)
        t.field(QStringLiteral("IND_PLA")).setInteger(*c.natureza);
    t.field(QStringLiteral("MAD_PLA")).setInteger(c.naturezaManad);
    if (c.gerencial)
        t.field(QStringLiteral("PLAG_PLA")).setString(*c.gerencial);
    t.field(QStringLiteral("DAT_PLA")).setDate(c.data.isValid() ? c.data : QDate::currentDate());
    if (c.referencial)
        t.field(QStringLiteral("REF_PLA")).setString(*c.referencial);
    t.field(QStringLiteral("VIN_PLA")).setInteger(c.vinculo);
    // With no link kind the party code is forced to 0, so a party chosen earlier does not stay
    // behind.
    t.field(QStringLiteral("CVN_PLA")).setInteger(c.vinculo > 0 ? c.codigoVinculo : 0);
}

// Reads the number before any "-": "123-4" gives 123 and " 45 " gives 45; text that is not a
// number, 0, negatives and values beyond int give none, which RecusaReduzido reports with its zero
// message.
std::optional<int> numeroReduzido(const QString& digitado) {
    QString t = digitado.trimmed();
    const qsizetype hifen = t.indexOf(u'-');
    if (hifen >= 0)
        t = t.left(hifen).trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n <= 0 || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(n);
}

// Leaves the component showing what the unit committed.
void relePlano(db::Table& plano) {
    // Only a browsing cursor is refreshed, so an edit the window has in progress is not thrown
    // away; errors are swallowed because the save's result is already decided.
    try {
        if (plano.isOpen() && plano.state() == db::State::Browse)
            plano.refresh();
    } catch (...) {
    }
}

} // namespace

// ---- Link kinds --------------------------------------------------------------------

const EspecieConta& Especie(int vinculo) {
    // A kind outside the table falls back to entry 0, whose null table callers read as no party.
    return Especies[vinculo >= 0 && vinculo < QuantidadeEspecies ? vinculo : 0];
}

QStringList TextosEspecie() {
    QStringList r;
    for (const EspecieConta& e : Especies)
        r << texto(e.texto);
    return r;
}

QString RotuloVinculo(int vinculo) {
    if (vinculo >= 1 && vinculo <= 4)
        return QStringLiteral("Cliente");
    if (vinculo >= 5 && vinculo <= 8)
        return QStringLiteral("Fornecedor");
    if (vinculo >= 9 && vinculo <= 12)
        return QStringLiteral("Banco");
    if (vinculo >= 13 && vinculo <= 16)
        return QStringLiteral("Receitas e Despesas");
    return {};
}

QStringList ColunasVinculo(int vinculo) {
    if (vinculo < 1 || vinculo >= QuantidadeEspecies)
        return {};
    // The block's first kind: kind 7 gives (7 - 1) / 4 = 1, so kinds 5..8 and the columns ccp_for,
    // ccn_for, ccm_for and ccj_for.
    const int primeiro = 1 + ((vinculo - 1) / 4) * 4;
    QStringList r;
    for (int k = primeiro; k < primeiro + 4; ++k)
        r << texto(Especies[k].coluna);
    return r;
}

// Searches the party table in DiretorioCentral, not the chart's folder, in this order: the current
// party while its name is still the text shown, then the text as a code, then the text as a name.
// Typing "12" therefore picks party 12 even when another party's name begins with "12".
std::optional<PartidaVinculo> LocalizaParte(int vinculo, const QString& digitado, int atual) {
    const EspecieConta& e = Especie(vinculo);
    const QString alvo = digitado.trimmed();
    if (!e.tabela || alvo.isEmpty())
        return std::nullopt;
    auto t = abre(DiretorioCentral, texto(e.tabela));
    if (!t)
        return std::nullopt;
    const QString chave = texto(e.chave);
    const QString nome = texto(e.nome);
    t->setIndexFieldNames(chave);
    const auto achado = [&]() -> std::optional<PartidaVinculo> {
        return PartidaVinculo{int(t->field(chave).asInteger()), t->field(nome).asString()};
    };
    // The party already chosen keeps its place while its name is shown.
    if (atual > 0 && t->findKey({atual}) && t->field(nome).asString() == alvo)
        return achado();
    bool ok = false;
    const qlonglong codigo = alvo.toLongLong(&ok);
    if (ok && codigo > 0 && t->findKey({codigo}))
        return achado();
    // Clients' names must match whole; the other tables match on the name's beginning (partial
    // key).
    const bool exato = QLatin1String(e.tabela) == QLatin1String("TbCli");
    if (t->locate(nome, {alvo}, exato ? db::LocateDefault : db::LocatePartialKey))
        return achado();
    return std::nullopt;
}

// ---- Saving ------------------------------------------------------------------------

QString RecusaReduzido(db::Table& plano, const QString& digitado) {
    // An empty answer means the typed reduced code may be used: a positive number not yet in
    // cdr_pla.
    if (digitado.trimmed().isEmpty())
        return QStringLiteral("Código reduzido não pode ser vazio!");
    const std::optional<int> n = numeroReduzido(digitado);
    if (!n)
        return QStringLiteral("O código reduzido não pode ser zero!");
    if (CodigoCadastrado(plano, QStringLiteral("cdr_pla"), *n))
        return QStringLiteral("Código reduzido já existe!");
    return {};
}

// Analytic accounts always keep a reduced code, synthetic ones only when the company allows it; a
// kept code is generated when the company asks for that. A synthetic account in a company that
// does not allow it gets neither and is saved with reduced code 0.
RegraReduzido RegraDoReduzido(const QString& estrutural, const ConfiguracaoEmpresa& cfg) {
    RegraReduzido r;
    r.guarda = !ContaSintetica(estrutural) || cfg.reduzidoEmSinteticas();
    r.automatico = r.guarda && cfg.geraReduzido();
    return r;
}

GravacaoConta IncluiConta(db::Table& plano, const ContaPlano& conta, const ConfiguracaoEmpresa& cfg,
                          TipoPlano tipo) {
    GravacaoConta r;
    // For a fiscal account linked to a party, the party's table is locked too, because
    // vinculaParte will edit its row.
    TravasTabelas trava{{nomeTrava(tipo)}};
    const EspecieConta& especie = Especie(conta.vinculo);
    if (tipo == TipoPlano::Fiscal && especie.tabela && conta.codigoVinculo > 0)
        trava.nomes() << texto(especie.tabela);
    if (!trava.toma()) {
        r.resultado = ResultadoConta::TravaRecusada;
        return r;
    }
    try {
        QString codigo = conta.estrutural;
        if (!ValidaCodigoEstrutural(codigo, tipo == TipoPlano::Fiscal ? QStringLiteral("F") : QStringLiteral("G"))) {
            r.resultado = ResultadoConta::CodigoRecusado;
            return r;
        }
        const RegraReduzido regra = RegraDoReduzido(codigo, cfg);
        int reduzido = 0;
        // This first check answers the operator before the unit opens; the check inside the unit
        // repeats it.
        if (regra.guarda && !regra.automatico) {
            const QString recusa = RecusaReduzido(plano, conta.reduzidoDigitado);
            if (!recusa.isEmpty()) {
                msg::information(recusa);
                r.resultado = ResultadoConta::ReduzidoRecusado;
                return r;
            }
            // RecusaReduzido returned empty, so numeroReduzido has a value here.
            reduzido = *numeroReduzido(conta.reduzidoDigitado);
        }
        // Every return from here to the commit leaves the unit uncommitted, so none of its writes
        // stays.
        db::WriteUnit unidade(plano.databaseName());
        // Read again inside the unit: no other station inserts until it ends.
        if (regra.automatico)
            reduzido = int(unidade.nextNumber(plano.displayName(), QStringLiteral("cdr_pla")));
        else if (reduzido > 0 && CodigoCadastrado(plano, QStringLiteral("cdr_pla"), reduzido)) {
            msg::information(QStringLiteral("Código reduzido já existe!"));
            r.resultado = ResultadoConta::ReduzidoRecusado;
            return r;
        }
        // The structural code is checked only inside the unit, where a row just inserted by
        // another station is seen.
        if (CodigoCadastrado(plano, QStringLiteral("cde_pla"), codigo)) {
            msg::warning(QStringLiteral("Código estrutural já existe!"));
            r.resultado = ResultadoConta::CodigoRecusado;
            return r;
        }
        auto t = abrePlano(plano);
        ContaPlano nova = conta;
        // A fiscal account without a nature takes the one its ancestors or its first group
        // propose.
        if (tipo == TipoPlano::Fiscal && !nova.natureza)
            nova.natureza = NaturezaProposta(plano, codigo);
        t->append();
        t->field(QStringLiteral("CDE_PLA")).setString(codigo);
        t->field(QStringLiteral("CDR_PLA")).setInteger(reduzido);
        preencheConta(*t, nova, tipo);
        // The fiscal chart stores the reduced code's check digit; a managerial account with no
        // type given gets type 3.
        if (tipo == TipoPlano::Fiscal)
            t->field(QStringLiteral("DIG_PLA")).setInteger(DigitoVerificador(reduzido));
        else if (!conta.tipo)
            t->field(QStringLiteral("TIP_PLA")).setInteger(3);
        t->post();
        // The party link is written after the account in the same unit: its refusal rolls the
        // account back too, so no account stays without the link the card asked for.
        if (tipo == TipoPlano::Fiscal && conta.vinculo > 0 &&
            !vinculaParte(plano.databaseName(), conta.vinculo, conta.codigoVinculo, codigo, false)) {
            unidade.rollback();
            msg::information(mensagemParte(texto(especie.tabela)));
            r.resultado = ResultadoConta::ParteRecusada;
            relePlano(plano);
            return r;
        }
        unidade.commit();
        r.resultado = ResultadoConta::Gravada;
        r.codigo = codigo;
        r.reduzido = reduzido;
    } catch (const std::exception& e) {
        r.resultado = ResultadoConta::Falhou;
        r.erro = erroDe(e);
    }
    relePlano(plano);
    return r;
}

GravacaoConta AlteraConta(db::Table& plano, const QString& codigoSalvo, const ContaPlano& conta, bool copiaGrupo,
                          TipoPlano tipo) {
    GravacaoConta r;
    r.codigo = codigoSalvo;
    TravasTabelas trava{{nomeTrava(tipo)}};
    try {
        // This first read, before any semaphore, only learns the old link kind and party, since
        // the lock must cover both the old and the new party tables.
        auto t = abrePlano(plano);
        if (!t->findKey({codigoSalvo})) {
            r.resultado = ResultadoConta::NaoEncontrada;
            return r;
        }
        const int vinculoAntigo = int(t->field(QStringLiteral("VIN_PLA")).asInteger());
        const int parteAntiga = int(t->field(QStringLiteral("CVN_PLA")).asInteger());
        if (tipo == TipoPlano::Fiscal)
            for (int v : {vinculoAntigo, conta.vinculo})
                if (const char* tabela = Especie(v).tabela; tabela && !trava.nomes().contains(texto(tabela)))
                    trava.nomes() << texto(tabela);
        if (!trava.toma()) {
            r.resultado = ResultadoConta::TravaRecusada;
            return r;
        }
        db::WriteUnit unidade(plano.databaseName());
        // Found again inside the unit: the account may have been deleted between the first read
        // and the lock.
        if (!t->findKey({codigoSalvo})) {
            r.resultado = ResultadoConta::NaoEncontrada;
            return r;
        }
        if (const QString recusa = RecusaDeGravacao(*t); !recusa.isEmpty()) {
            msg::error(recusa);
            r.resultado = ResultadoConta::Assinada;
            return r;
        }
        if (t->edit() != db::EditResult::Granted) {
            r.resultado = ResultadoConta::Falhou;
            return r;
        }
        // The reduced code is answered as stored; an alteration never writes it.
        r.reduzido = int(t->field(QStringLiteral("CDR_PLA")).asInteger());
        // The nature is the fiscal chart's alone: the managerial chart has no
        // such column, and only the fiscal chart's group copy uses it.
        int natureza = 0;
        // Read before preencheConta writes the card: the card's nature, else the stored one.
        if (tipo == TipoPlano::Fiscal)
            natureza = conta.natureza ? *conta.natureza : int(t->field(QStringLiteral("IND_PLA")).asInteger());
        preencheConta(*t, conta, tipo);
        t->field(QStringLiteral("ASS_OPR")).setInteger(0); // the save gives the signature back
        t->post();

        if (tipo == TipoPlano::Fiscal) {
            const QString pasta = plano.databaseName();
            // The old link is removed only when the kind or the party changed; the new link is
            // written on every save, so a link cleared on the party's side comes back.
            const bool mudou = vinculoAntigo != conta.vinculo || parteAntiga != conta.codigoVinculo;
            // Rolls back the whole unit, the account's own post included, and answers
            // ParteRecusada.
            const auto recusa = [&](int vinculo) {
                unidade.rollback();
                msg::information(mensagemParte(texto(Especie(vinculo).tabela)));
                r.resultado = ResultadoConta::ParteRecusada;
                return r;
            };
            if (mudou && vinculoAntigo > 0 && !vinculaParte(pasta, vinculoAntigo, parteAntiga, codigoSalvo, true)) {
                relePlano(plano);
                return recusa(vinculoAntigo);
            }
            if (conta.vinculo > 0 && !vinculaParte(pasta, conta.vinculo, conta.codigoVinculo, codigoSalvo, false)) {
                relePlano(plano);
                return recusa(conta.vinculo);
            }
            // Only a synthetic account saved with copiaGrupo spreads its values: every other
            // account of its group gets the referential code (when one is given), the nature and
            // the date, through the same cursor.
            if (copiaGrupo && ContaSintetica(codigoSalvo)) {
                const QDate data = conta.data.isValid() ? conta.data : QDate::currentDate();
                for (const QString& codigo : ContasDoGrupo(plano, codigoSalvo)) {
                    if (codigo == codigoSalvo || !t->findKey({codigo}))
                        continue;
                    // A group account held by another station throws: the catch answers Falhou
                    // and, without the commit, the account and every copy are undone.
                    if (t->edit() != db::EditResult::Granted)
                        throw db::Error(QStringLiteral("A conta %1 está em uso em outra estação").arg(codigo));
                    if (conta.referencial)
                        t->field(QStringLiteral("REF_PLA")).setString(*conta.referencial);
                    t->field(QStringLiteral("IND_PLA")).setInteger(natureza);
                    t->field(QStringLiteral("DAT_PLA")).setDate(data);
                    t->post();
                }
            }
        }
        unidade.commit();
        r.resultado = ResultadoConta::Gravada;
    } catch (const std::exception& e) {
        r.resultado = ResultadoConta::Falhou;
        r.erro = erroDe(e);
    }
    relePlano(plano);
    return r;
}

// Lists codes in cde_pla order. An analytic code gives only itself, when it exists; a synthetic
// one scans from the first code at or after its prefix (PrefixoDaConta's, else the code itself)
// and stops at the first code outside it.
QStringList ContasDoGrupo(db::Table& plano, const QString& codigo) {
    auto t = abrePlano(plano);
    if (!ContaSintetica(codigo))
        return t->findKey({codigo}) ? QStringList{codigo} : QStringList{};
    QString prefixo = PrefixoDaConta(codigo);
    if (prefixo.isEmpty())
        prefixo = codigo;
    QStringList r;
    t->findNearest({prefixo});
    for (; !t->eof(); t->next()) {
        const QString c = t->field(QStringLiteral("CDE_PLA")).asString();
        if (!c.startsWith(prefixo))
            break;
        // Whole levels: the group 1 does not hold 10.
        if (ContaNoPrefixo(prefixo, c) || c == codigo)
            r << c;
    }
    return r;
}

bool ExcluiConta(db::Table& plano, const QString& codigo, QString* erro, TipoPlano tipo) {
    TravasTabelas trava{{nomeTrava(tipo)}};
    // A refused semaphore answers false with an empty error text.
    if (!trava.toma()) {
        if (erro)
            *erro = QString();
        return false;
    }
    bool feito = false;
    try {
        db::WriteUnit unidade(plano.databaseName());
        const QStringList contas = ContasDoGrupo(plano, codigo);
        if (contas.isEmpty())
            throw db::Error(QStringLiteral("Registro não encontrado!"));
        auto t = abrePlano(plano);
        // Children first: the parent goes last, so nothing is left orphaned.
        for (auto it = contas.crbegin(); it != contas.crend(); ++it) {
            if (!t->findKey({*it}))
                continue;
            // Read inside the unit: a row signed by another live station
            // since the operator confirmed keeps the whole group.
            const qint64 dono = t->field(QStringLiteral("ass_opr")).asInteger();
            // Only another operator's signature blocks, and only while AssinaturaAbandonada does
            // not report it abandoned.
            if (dono != 0 && dono != CodigoOperador &&
                !AssinaturaAbandonada(t->databaseName(), t->displayName(), t->rowId(), dono))
                throw db::Error(QStringLiteral("ERRO DE EXCLUSÃO\r\nRegistro está sendo modificado ") +
                                TextoDoDetentor(int(dono)));
            // Any throw skips the commit: the group is deleted whole or not at all.
            if (t->remove() != db::EditResult::Granted)
                throw db::Error(QStringLiteral("A conta %1 está em uso em outra estação").arg(*it));
        }
        unidade.commit();
        feito = true;
    } catch (const std::exception& e) {
        if (erro)
            *erro = erroDe(e);
    }
    relePlano(plano);
    return feito;
}

// ---- Proposals -------------------------------------------------------------------------

int NaturezaProposta(db::Table& plano, const QString& codigo) {
    auto t = abrePlano(plano);
    for (int nivel = QuantidadeNiveis(codigo) - 1; nivel >= 1; --nivel) {
        if (!t->findKey({CodigoNoNivel(codigo, nivel, true)}))
            continue;
        const qint64 natureza = t->field(QStringLiteral("IND_PLA")).asInteger();
        if (natureza >= 1 && natureza <= 6)
            return int(natureza);
    }
    switch (SeparaNiveis(codigo).nivel[0].trimmed().toInt()) {
    case 1:
        return 1;
    case 2:
        return 2;
    default:
        return 4;
    }
}

// Fills only zero columns; the row's own table serves as the chart the nature is proposed from,
// through a cursor of its own.
void PropoeNaturezas(db::Table& conta, const QString& codigo) {
    if (conta.field(QStringLiteral("IND_PLA")).asInteger() == 0)
        conta.field(QStringLiteral("IND_PLA")).setInteger(NaturezaProposta(conta, codigo));
    if (conta.field(QStringLiteral("MAD_PLA")).asInteger() == 0)
        conta.field(QStringLiteral("MAD_PLA")).setInteger(1);
}

// The first group read as a number ("03.1.05" gives 3) makes the prefix "3.", asked of
// MascaraDoCodigo with a lookup returning the chart's first code that starts with a given prefix.
// The card's mask answers when the first group is not a number above zero or nothing is found.
QString MascaraDoPrimeiroNivel(db::Table& plano, const QString& codigo, const QString& mascaraDaFicha) {
    const qsizetype fim = codigo.indexOf(QRegularExpression(QStringLiteral("[.-]")));
    bool ok = false;
    const qlonglong primeiro = codigo.left(fim < 0 ? codigo.size() : fim).trimmed().toLongLong(&ok);
    if (ok && primeiro >= 1) {
        auto t = abrePlano(plano);
        const QString doNivel = MascaraDoCodigo(
            QString::number(primeiro) + u'.', [&t](const QString& prefixo) -> std::optional<QString> {
                t->findNearest({prefixo});
                if (t->eof())
                    return std::nullopt;
                const QString c = t->field(QStringLiteral("CDE_PLA")).asString();
                return c.startsWith(prefixo) ? std::optional<QString>(c.trimmed()) : std::nullopt;
            });
        if (!doNivel.isEmpty())
            return doNivel;
    }
    return mascaraDaFicha;
}

QString RecusaMascaraDoCodigo(db::Table& plano, const QString& codigo, const QString& mascaraDaFicha) {
    const QString mascara = MascaraDoPrimeiroNivel(plano, codigo, mascaraDaFicha);
    QString forma = codigo;
    // Every character but "." and "-" becomes "9": "1.01-5" takes the shape "9.99-9", which must
    // equal the mask exactly, separators and widths alike.
    for (QChar& c : forma)
        if (c != u'.' && c != u'-')
            c = u'9';
    if (mascara.isEmpty() || !ValidaMascara(mascara) || forma != mascara)
        return QStringLiteral("Código estrutural inválido!");
    return {};
}

std::optional<QString> ProximoCodigo(db::Table& plano, const QString& prefixo, int largura,
                                     const QString& codInterno) {
    // None also when the chart has no code under the prefix yet.
    if (prefixo.isEmpty() || largura <= 0)
        return std::nullopt;
    auto t = abrePlano(plano);
    t->findNearest({prefixo});
    if (t->eof() || !t->field(QStringLiteral("CDE_PLA")).asString().startsWith(prefixo))
        return std::nullopt;
    qlonglong numero = 0;
    const QString interno = codInterno.trimmed();
    // A typed internal number is used as it stands; otherwise the highest number in the level
    // after the prefix, plus one.
    if (!interno.isEmpty()) {
        bool ok = false;
        numero = interno.toLongLong(&ok);
        if (!ok || numero < 0)
            return std::nullopt;
    } else {
        qlonglong maior = 0;
        for (; !t->eof(); t->next()) {
            const QString c = t->field(QStringLiteral("CDE_PLA")).asString();
            if (!c.startsWith(prefixo))
                break;
            // The level right after the prefix (a "-" or "." ends it).
            QString nivel = c.mid(prefixo.size());
            const qsizetype fim = nivel.indexOf(QRegularExpression(QStringLiteral("[.-]")));
            if (fim >= 0)
                nivel = nivel.left(fim);
            bool ok = false;
            const qlonglong n = nivel.trimmed().toLongLong(&ok);
            if (ok && n > maior)
                maior = n;
        }
        // Example: prefix "1.01." with codes 1.01.001 and 1.01.007.0002 reads levels 1 and 7, so
        // 8, padded to width 3 as 1.01.008; with width 2 and 99 the highest, "100" is too wide and
        // nothing is proposed.
        numero = maior + 1;
    }
    const QString digitos = QString::number(numero);
    if (digitos.size() > largura)
        return std::nullopt; // the level is full
    return prefixo + digitos.rightJustified(largura, u'0');
}

// Month and year come from the typed texts, the day from today cut to the month's length: day 31
// in a 30-day month gives 30. A bad month or a year that is not a number gives today; years of up
// to two digits below 75 get 2000 added, the others 1900.
QDate PropostaData(const QDate& hoje, const QString& mes, const QString& ano) {
    bool okMes = false, okAno = false;
    const int m = mes.trimmed().toInt(&okMes);
    int a = ano.trimmed().toInt(&okAno);
    if (!okMes || !okAno || m < 1 || m > 12)
        return hoje;
    if (ano.trimmed().size() <= 2)
        a += a < 75 ? 2000 : 1900;
    const QDate inicio(a, m, 1);
    return QDate(a, m, qMin(hoje.day(), inicio.daysInMonth()));
}

// Empty when the company has no head office. The head office's configuration is read by joining
// TbEmp with itself in the root's Tabelas folder; its planoSecundario picks the "2" tables, and a
// failed query leaves the primary ones.
QString ArquivoPlanoMatriz(TipoPlano tipo) {
    if (!TemMatriz)
        return {};
    bool secundario = false;
    try {
        db::Query q;
        q.setName(QStringLiteral("QMatriz"));
        q.setDatabaseName(DiretorioRaiz + QStringLiteral("Tabelas"));
        q.setSql(QStringLiteral("SELECT M.cfg_emp FROM TbEmp E, TbEmp M WHERE E.cod_emp = :EMP AND M.cod_emp = E.mat_emp"));
        q.setParam(QStringLiteral("EMP"), CodigoEmpresa);
        q.open();
        if (!q.eof())
            secundario = ConfiguracaoEmpresa(q.field(0).asString()).planoSecundario();
    } catch (const db::Error&) {
    }
    if (tipo == TipoPlano::Gerencial)
        return secundario ? QStringLiteral("TbPlaG2") : QStringLiteral("TbPlaG");
    return secundario ? QStringLiteral("TbPla2") : QStringLiteral("TbPla");
}

// ---- Referential chart ----------------------------------------------------------------

namespace {

const QString TabelaReferencial = QStringLiteral("CdsPlanRef");

// Dates are kept as text of 10 characters; the CODIGO index serves descricao's exact lookups.
db::TableDef definicaoReferencial() {
    db::TableDef d;
    d.name = TabelaReferencial;
    d.fields = {{QStringLiteral("CODIGO"), db::FieldType::Text, 30},
                {QStringLiteral("DESCRICAO"), db::FieldType::Text, 1000},
                {QStringLiteral("TIPO"), db::FieldType::Text, 1},
                {QStringLiteral("DATA_INI"), db::FieldType::Text, 10},
                {QStringLiteral("DATA_FIN"), db::FieldType::Text, 10}};
    db::IndexDef codigo;
    codigo.name = QStringLiteral("CODIGO");
    codigo.fields = {QStringLiteral("CODIGO")};
    d.indexes = {codigo};
    return d;
}

// The next ";" field of `linha`, taken off it.
QString campo(QString& linha) {
    // Example: "1.01;CAIXA" gives "1.01" and leaves "CAIXA"; a line without ";" is given whole and
    // emptied, so fields lacking at the end read as empty.
    const qsizetype p = linha.indexOf(u';');
    if (p < 0) {
        const QString r = linha;
        linha.clear();
        return r;
    }
    const QString r = linha.left(p);
    linha = linha.mid(p + 1);
    return r;
}

QString data(const QString& texto) {
    const QString t = texto.trimmed();
    return t.isEmpty() ? QString() : FormataDocumento(t, 9);
}

} // namespace

bool PlanoReferencial::carrega(const QString& arquivo, const QString& pasta) {
    // The state is reset first, so after any failure carregado_ is false and descricao answers
    // none. The table is dropped and created again on each load, so a failed load leaves no
    // earlier chart. Each non-blank line is code;description;start;end;type, the type taking all
    // after the fourth ";"; descriptions are stored without accents, in upper case.
    carregado_ = false;
    linhas_ = 0;
    erro_.clear();
    pasta_ = pasta;
    try {
        paths::mkpath(pasta);
        db::Database& base = db::Database::instance();
        if (base.exists(pasta, TabelaReferencial))
            base.remove(pasta, TabelaReferencial);
        base.createTable(pasta, definicaoReferencial());
        textfile::LineReader leitor(arquivo, TamanhoMaximoPlanoReferencial, TamanhoMaximoLinhaPlanoReferencial);
        db::Table t;
        t.setDatabaseName(pasta);
        t.setTableName(TabelaReferencial);
        t.open();
        db::WriteUnit unidade(pasta);
        QString linha;
        while (leitor.next(linha)) {
            if (linha.trimmed().isEmpty())
                continue; // no account on a blank line
            t.append();
            t.field(QStringLiteral("CODIGO")).setString(campo(linha).trimmed());
            t.field(QStringLiteral("DESCRICAO")).setString(RemoveAcentos(campo(linha).trimmed()).toUpper());
            t.field(QStringLiteral("DATA_INI")).setString(data(campo(linha)));
            t.field(QStringLiteral("DATA_FIN")).setString(data(campo(linha)));
            t.field(QStringLiteral("TIPO")).setString(linha.trimmed());
            t.post();
            ++linhas_;
        }
        // A read error wins over the no-account message; either one resets linhas_ to 0 and
        // answers false.
        if (leitor.status() != textfile::LineReader::Status::Ok)
            erro_ = leitor.errorText();
        else if (linhas_ == 0)
            erro_ = QStringLiteral("Nenhuma conta no arquivo %1.").arg(arquivo);
        if (!erro_.isEmpty()) {
            linhas_ = 0;
            return false; // the write unit is dropped: the chart stays empty
        }
        unidade.commit();
        carregado_ = true;
    } catch (const db::Error& e) {
        carregado_ = false;
        linhas_ = 0;
        erro_ = e.message();
    }
    return carregado_;
}

std::optional<QString> PlanoReferencial::descricao(const QString& codigo) const {
    if (!carregado_ || codigo.trimmed().isEmpty())
        return std::nullopt;
    db::Query q;
    q.setName(QStringLiteral("QPlanRef"));
    q.setDatabaseName(pasta_);
    q.setSql(QStringLiteral("SELECT DESCRICAO FROM CdsPlanRef WHERE CODIGO = :C"));
    q.setParam(QStringLiteral("C"), codigo.trimmed());
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.field(0).asString();
}

// Keeps what precedes the first "-": "1.01.01 - CAIXA" gives "1.01.01"; text without "-" is only
// trimmed.
QString PlanoReferencial::codigoDoTexto(const QString& texto) {
    const qsizetype p = texto.indexOf(u'-');
    return (p >= 0 ? texto.left(p) : texto).trimmed();
}
