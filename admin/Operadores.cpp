/*
 * Checks and writes behind the operator registry. Each rule (level exists, duplicate name and
 * password, last level-0 operator, session in use) is a small query on the system folder.
 * VerificaFicha, VerificaAlteracao and VerificaExclusao chain these queries in a fixed order and
 * return the first refusal found. MensagemRecusa turns a refusal into the window's text.
 * IncluiOperador runs VerificaFicha with no row to exclude, reads the inherited settings from
 * TbOpr, and only then hands the filling of the new row to IncluiRegistro, so the checks always
 * come before the write.
 */
#include "admin/Operadores.h"

#include "core/Senhas.h"
#include "core/Sessao.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <optional>

namespace {

// Builds an unopened query over the folder `pasta`; callers bind parameters and open it
// themselves.
db::Query consulta(const QString& pasta, const QString& sql) {
    db::Query q;
    q.setName(QStringLiteral("QOperadores"));
    q.setDatabaseName(pasta);
    q.setSql(sql);
    return q;
}

// Runs a single-value query such as a COUNT, with each map entry bound as a named parameter, and
// returns the first column of the first row as an integer.
qint64 conta(const QString& pasta, const QString& sql, const QVariantMap& parametros) {
    db::Query q = consulta(pasta, sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    return q.field(0).asInteger();
}

} // namespace

// Reads the level by code through a fresh query, so it sees the stored value and not a window's
// cursor. An empty result (row gone) gives nullopt.
std::optional<int> NivelDoOperador(const QString& pasta, int codigo) {
    db::Query q = consulta(pasta, QStringLiteral("SELECT niv_opr FROM TbOpr WHERE cod_opr = :C"));
    q.setParam(QStringLiteral("C"), codigo);
    q.open();
    if (q.eof())
        return std::nullopt;
    return int(q.field(0).asInteger());
}

// One text per refusal, and empty for Nenhuma; the trailing return covers a value outside the
// enum.
QString MensagemRecusa(RecusaOperador recusa) {
    switch (recusa) {
    case RecusaOperador::Nenhuma: return {};
    case RecusaOperador::InclusaoNaoPermitida: return QStringLiteral("Acesso não permitido!");
    case RecusaOperador::AcessoNaoAutorizado: return QStringLiteral("Acesso não autorizado!");
    case RecusaOperador::ProprioNivel: return QStringLiteral("O operador não pode alterar o próprio nível!");
    case RecusaOperador::UltimoNivelZero:
        return QStringLiteral("Este é o único operador de nível 0. Operação impossível!");
    case RecusaOperador::NivelObrigatorio: return QStringLiteral("Campo Obrigatório!");
    case RecusaOperador::NivelInvalido: return QStringLiteral("Nível inválido!");
    case RecusaOperador::DadosIncompletos: return QStringLiteral("Dados incompletos!");
    case RecusaOperador::NivelNaoCadastrado: return QStringLiteral("Nível não cadastrado!");
    case RecusaOperador::JaCadastrado: return QStringLiteral("Operador já cadastrado!");
    case RecusaOperador::EmUso: return QStringLiteral("Operador em uso. Exclusão impossível!");
    }
    return {};
}

// toInt on the trimmed text: " 7 " gives 7, while "7a" and a blank box both fail and give 0. Here
// 0 stands for level 0 and for "not a number" alike.
int NivelDaFicha(const QString& texto) {
    bool ok = false;
    const int nivel = texto.trimmed().toInt(&ok);
    return ok ? nivel : 0;
}

// The blank test comes first so that a blank box is told apart from level 0: "" gives nullopt, "0"
// gives 0.
std::optional<int> NivelDaCaixa(const QString& texto) {
    if (texto.trimmed().isEmpty())
        return std::nullopt;
    return NivelDaFicha(texto);
}

// A blank box (nullopt) is NivelInvalido. A number goes to NivelCadastrado, where 0 always passes.
RecusaOperador RecusaDoNivel(const QString& pasta, std::optional<int> nivel) {
    if (!nivel)
        return RecusaOperador::NivelInvalido;
    return NivelCadastrado(pasta, *nivel) ? RecusaOperador::Nenhuma : RecusaOperador::NivelNaoCadastrado;
}

// Function-local static: the list is built on the first call and shared by reference afterwards.
const QStringList& ConfiguracoesHerdadas() {
    static const QStringList campos = {
        QStringLiteral("c10_opr"), QStringLiteral("c12_opr"), QStringLiteral("c20_opr"), QStringLiteral("lpt_opr"),
        QStringLiteral("tpf_opr"), QStringLiteral("csl_opr"), QStringLiteral("esl_opr"), QStringLiteral("cid_opr"),
        QStringLiteral("cfd_opr"), QStringLiteral("esd_opr"), QStringLiteral("ima_opr"), QStringLiteral("eim_opr"),
        QStringLiteral("frs_opr"), QStringLiteral("bot_opr")};
    return campos;
}

// Refresh, then first: the values come from whichever row heads the table's current order. On an
// empty table every field maps to a null QVariant, so the new operator gets nulls for them.
QMap<QString, QVariant> LeConfiguracoesHerdadas(db::Table& tbOpr) {
    QMap<QString, QVariant> herdadas;
    tbOpr.refresh();
    tbOpr.first();
    const bool vazia = tbOpr.eof();
    for (const QString& campo : ConfiguracoesHerdadas())
        herdadas.insert(campo, vazia ? QVariant() : tbOpr.field(campo).value());
    return herdadas;
}

// The password is upper-cased before hashing, as in PreencheOperadorAlterado and
// OperadorDuplicado, so the case typed makes no difference. A blank level is stored as 0. The
// inherited map only writes the fields it holds. The period fields are cleared and lan_opr is "N",
// so a new operator starts with no working period. An invalid birth date leaves nas_opr as the
// insert state left it.
void PreencheNovoOperador(db::Table& t, const FichaOperador& ficha, const QMap<QString, QVariant>& herdadas) {
    t.field(QStringLiteral("nom_opr")).setString(ficha.nome);
    t.field(QStringLiteral("sen_opr")).setString(senhas::gera(ficha.senha.toUpper()));
    t.field(QStringLiteral("emp_opr")).setInteger(0);
    t.field(QStringLiteral("niv_opr")).setInteger(ficha.nivel.value_or(0));
    for (auto it = herdadas.cbegin(); it != herdadas.cend(); ++it)
        t.field(it.key()).setValue(it.value());
    t.field(QStringLiteral("mes_opr")).clear();
    t.field(QStringLiteral("ano_opr")).clear();
    t.field(QStringLiteral("ldn_opr")).setInteger(1);
    t.field(QStringLiteral("lds_opr")).setInteger(1);
    t.field(QStringLiteral("imp_opr")).clear();
    t.field(QStringLiteral("dep_opr")).setString(ficha.departamento);
    t.field(QStringLiteral("fon_opr")).setString(ficha.telefone);
    t.field(QStringLiteral("lan_opr")).setString(QStringLiteral("N"));
    if (ficha.nascimento.isValid())
        t.field(QStringLiteral("nas_opr")).setDate(ficha.nascimento);
}

// Unlike a new row, an invalid birth date clears nas_opr, so erasing the date in the window erases
// it in the row. The password is rehashed on every save. Company, period and inherited settings
// are not touched.
void PreencheOperadorAlterado(db::Table& t, const FichaOperador& ficha) {
    t.field(QStringLiteral("nom_opr")).setString(ficha.nome);
    t.field(QStringLiteral("sen_opr")).setString(senhas::gera(ficha.senha.toUpper()));
    t.field(QStringLiteral("niv_opr")).setInteger(ficha.nivel.value_or(0));
    t.field(QStringLiteral("dep_opr")).setString(ficha.departamento);
    t.field(QStringLiteral("fon_opr")).setString(ficha.telefone);
    if (ficha.nascimento.isValid())
        t.field(QStringLiteral("nas_opr")).setDate(ficha.nascimento);
    else
        t.field(QStringLiteral("nas_opr")).clear();
}

// Example: (5, 3, 5) is true because the codes match; (5, 3, 6) is false; (5, 0, 6) is true.
bool PodeAlterarOperador(int codigoAtual, int nivelAtual, int codigoAlvo) {
    return nivelAtual == 0 || codigoAtual == codigoAlvo;
}

// Level 0 has no rows in TbNiv, so it is answered without a query.
bool NivelCadastrado(const QString& pasta, int nivel) {
    if (nivel == 0)
        return true;
    return conta(pasta, QStringLiteral("SELECT COUNT(*) N FROM TbNiv WHERE cod_niv = :N"),
                 {{QStringLiteral("N"), nivel}}) > 0;
}

// The typed password is upper-cased to match how stored hashes were made. `exceto` lets an
// alteration skip its own row; inclusion passes 0. The search stops at the first match.
bool OperadorDuplicado(const QString& pasta, const QString& nome, const QString& senhaDigitada, int exceto) {
    // The hashes are salted: each row of the name is checked against the typed password.
    db::Query q = consulta(pasta, QStringLiteral("SELECT cod_opr, sen_opr FROM TbOpr WHERE nom_opr = :NOME"));
    q.setParam(QStringLiteral("NOME"), nome);
    q.open();
    const QString senha = senhaDigitada.toUpper();
    for (; !q.eof(); q.next())
        if (int(q.field(0).asInteger()) != exceto && senhas::confere(senha, q.field(1).asString()))
            return true;
    return false;
}

// A missing row reads as -1, so only an operator stored at level 0 can be the last one. The count
// excludes him: zero other level-0 rows means true.
bool UltimoNivelZero(const QString& pasta, int codigo) {
    if (NivelDoOperador(pasta, codigo).value_or(-1) != 0)
        return false;
    return conta(pasta, QStringLiteral("SELECT COUNT(*) N FROM TbOpr WHERE niv_opr = 0 AND cod_opr <> :C"),
                 {{QStringLiteral("C"), codigo}}) == 0;
}

// The range on the index cod_opr;sis_opr restricts the walk to this operator's session rows.
bool OperadorEmUso(const QString& pasta, int codigo) {
    db::Table log;
    log.setDatabaseName(pasta);
    log.setTableName(QStringLiteral("TbOprLog"));
    log.open();
    log.setIndexFieldNames(QStringLiteral("cod_opr;sis_opr"));
    log.setRange({codigo}, {codigo});
    // Every row of the operator, whatever its program (one without a program
    // code included), is tested without being taken.
    for (log.first(); !log.eof(); log.next())
        if (LinhaDeSessaoViva(log))
            return true;
    return false;
}

// The blank level is tested first, so *ficha.nivel is never read from a nullopt. The text tests
// come before the queries. The duplicate search runs last.
RecusaOperador VerificaFicha(const QString& pasta, const FichaOperador& ficha, int codigoAlvo) {
    if (!ficha.nivel)
        return RecusaOperador::NivelObrigatorio;
    if (ficha.nome.trimmed().isEmpty() || ficha.senha.trimmed().isEmpty())
        return RecusaOperador::DadosIncompletos;
    if (!NivelCadastrado(pasta, *ficha.nivel))
        return RecusaOperador::NivelNaoCadastrado;
    if (OperadorDuplicado(pasta, ficha.nome, ficha.senha, codigoAlvo))
        return RecusaOperador::JaCadastrado;
    return RecusaOperador::Nenhuma;
}

// Permission comes first. A row that is gone, or a level left unchanged, needs nothing more. Past
// that point a non-zero operator can only be on his own row, so any level change by him is
// ProprioNivel. Level 0 may change any level except moving the last level-0 operator. Example: the
// sole level-0 operator setting himself to 3 gets UltimoNivelZero.
RecusaOperador VerificaAlteracao(const QString& pasta, int codigoAtual, int nivelAtual, int codigoAlvo,
                                 int nivelNovo) {
    if (!PodeAlterarOperador(codigoAtual, nivelAtual, codigoAlvo))
        return RecusaOperador::AcessoNaoAutorizado;
    const std::optional<int> nivel = NivelDoOperador(pasta, codigoAlvo);
    if (!nivel || *nivel == nivelNovo)
        return RecusaOperador::Nenhuma;
    if (nivelAtual != 0)
        return RecusaOperador::ProprioNivel;
    if (UltimoNivelZero(pasta, codigoAlvo))
        return RecusaOperador::UltimoNivelZero;
    return RecusaOperador::Nenhuma;
}

// Only level 0 deletes. The session test runs before the last-level-0 test, so an operator who is
// both in use and the last level 0 gets EmUso.
RecusaOperador VerificaExclusao(const QString& pasta, int nivelAtual, int codigoAlvo) {
    if (nivelAtual != 0)
        return RecusaOperador::AcessoNaoAutorizado;
    if (OperadorEmUso(pasta, codigoAlvo))
        return RecusaOperador::EmUso;
    if (UltimoNivelZero(pasta, codigoAlvo))
        return RecusaOperador::UltimoNivelZero;
    return RecusaOperador::Nenhuma;
}

// `recusa` is written on success too, as Nenhuma. A refusal returns Falhou with the refusal's text
// and no key. The key field cod_opr is passed with a null value. The lambda captures the card and
// the inherited map by reference; both outlive the call.
InclusaoCadastro IncluiOperador(db::Table& tbOpr, const FichaOperador& ficha, RecusaOperador* recusa) {
    const RecusaOperador r = VerificaFicha(tbOpr.databaseName(), ficha, 0);
    if (recusa)
        *recusa = r;
    if (r != RecusaOperador::Nenhuma)
        return {ResultadoInclusao::Falhou, {}, MensagemRecusa(r)};
    const QMap<QString, QVariant> herdadas = LeConfiguracoesHerdadas(tbOpr);
    return IncluiRegistro(tbOpr, QStringLiteral("cod_opr"), QVariant(), QStringLiteral("TbOpr"),
                          [&](db::Table& t) { PreencheNovoOperador(t, ficha, herdadas); });
}
