/*
 * Keeps the supplier card's rules apart from its window. Three tables pair TbFor columns with
 * Fornecedor members, so LeFornecedor and GravaFornecedor walk the same lists. Every duplicate
 * search runs one parameterised query over the central folder through primeiro.
 * ValidacaoFornecedor holds the code being altered, the loaded CNPJ and CPF and the Yes answers
 * between Inicia, the field checks and the save checks, so Inicia comes first on each card.
 * Insertion re-checks the internal code inside IncluiRegistro. Deletion locks clients, refuses on
 * a live signature, unlinks the clients and removes the row in one write unit.
 */
#include "parties/Fornecedores.h"

#include "core/Assinaturas.h"
#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/Rotinas.h"
#include "core/Semaforo.h"
#include "core/Validadores.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"

namespace {

// Shared by the field check, the save check and the error thrown at writing, so all three show the
// same text.
const QString CodigoInternoExiste = QStringLiteral("Código Interno de Fornecedor já existe!");
const QString InscricaoExiste = QStringLiteral("Inscrição estadual já cadastrada!");

// The text columns of the card, in the order of Fornecedor's members.
struct ColunaTexto {
    const char* nome;
    // Pointer to member: f.*membro reaches the Fornecedor field named here.
    QString Fornecedor::*membro;
};
// A column added here is both read and written, because LeFornecedor and GravaFornecedor both walk
// this list.
const ColunaTexto ColunasTexto[] = {
    {"cdi_for", &Fornecedor::cdi}, {"nom_for", &Fornecedor::nom}, {"fan_for", &Fornecedor::fan},
    {"cgc_for", &Fornecedor::cgc}, {"ins_for", &Fornecedor::ins}, {"cpf_for", &Fornecedor::cpf},
    {"ies_for", &Fornecedor::ies}, {"end_for", &Fornecedor::end}, {"num_for", &Fornecedor::num},
    {"com_for", &Fornecedor::com}, {"bai_for", &Fornecedor::bai}, {"cid_for", &Fornecedor::cid},
    {"uf_for", &Fornecedor::uf},   {"cep_for", &Fornecedor::cep}, {"pai_for", &Fornecedor::pai},
    {"tel_for", &Fornecedor::tel}, {"fax_for", &Fornecedor::fax}, {"con_for", &Fornecedor::con},
    {"ema_for", &Fornecedor::ema}, {"sac_for", &Fornecedor::sac}, {"sit_for", &Fornecedor::sit},
    {"col_for", &Fornecedor::col},
};
struct ColunaData {
    const char* nome;
    QDate Fornecedor::*membro;
};
// Invalid dates are written as a cleared column, not as a date.
const ColunaData ColunasData[] = {
    {"ani_for", &Fornecedor::ani}, {"cad_for", &Fornecedor::cad}, {"atu_for", &Fornecedor::atu}};
struct ColunaCodigo {
    const char* nome;
    qint64 Fornecedor::*membro;
};
// Read with asInteger and written with setInteger into qint64 members.
const ColunaCodigo ColunasCodigo[] = {
    {"exp_for", &Fornecedor::exp}, {"fab_for", &Fornecedor::fab}, {"cor_for", &Fornecedor::cor}};

// Flags are stored as "S" or "N"; on reading, any value but "S" counts as false.
QString sn(bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); }

// The first value of one query over the central folder, or nothing.
QVariant primeiro(const QString& sql, const QVariantMap& parametros) {
    db::Query q;
    q.setName(QStringLiteral("QFornecedor"));
    q.setDatabaseName(DiretorioCentral);
    q.setSql(sql);
    for (auto i = parametros.cbegin(); i != parametros.cend(); ++i)
        q.setParam(i.key(), i.value());
    q.open();
    // An empty result gives an invalid QVariant, which callers test with isValid.
    return q.eof() ? QVariant() : q.field(0).value();
}

// Another supplier with `valor` in `coluna` (a fixed column name of TbFor).
bool outroFornecedorCom(const char* coluna, const QString& valor, qint64 codigoAtual) {
    // A blank or empty value returns false without running a query.
    const QString v = valor.trimmed();
    if (v.isEmpty())
        return false;
    // The column name is spliced in with arg because it cannot be a parameter, so only fixed
    // column names from this file reach it.
    return primeiro(QStringLiteral("SELECT COD_FOR FROM TbFor WHERE %1 = :V AND COD_FOR <> :C").arg(QLatin1String(coluna)),
                    {{QStringLiteral("V"), v}, {QStringLiteral("C"), codigoAtual}})
        .isValid();
}

// The duplicate search with its status text and hourglass.
bool procuraDocumento(const char* coluna, const QString& status, const QString& texto, qint64 codigoAtual) {
    // The status text is cleared whether the search returns or throws, and the exception then goes
    // on to the caller.
    MostraStatus(status);
    AmpulhetaTemporaria ampulheta;
    bool achou = false;
    try {
        achou = outroFornecedorCom(coluna, texto, codigoAtual);
    } catch (...) {
        MostraStatus(QString());
        throw;
    }
    MostraStatus(QString());
    return achou;
}

// Gives the semaphore back on every way out.
} // namespace

// With the CPF mask, "         -  " or "   " gives an empty string; any other text comes back
// untrimmed.
QString SemMascaraVazia(const QString& texto, const char* mascaraVazia) {
    if (texto == QLatin1String(mascaraVazia) || texto.trimmed().isEmpty())
        return {};
    return texto;
}

Fornecedor LeFornecedor(db::Dataset& linha) {
    Fornecedor f;
    for (const ColunaTexto& c : ColunasTexto)
        f.*c.membro = linha.field(QString::fromLatin1(c.nome)).asString();
    for (const ColunaData& c : ColunasData)
        f.*c.membro = linha.field(QString::fromLatin1(c.nome)).asDate();
    for (const ColunaCodigo& c : ColunasCodigo)
        f.*c.membro = linha.field(QString::fromLatin1(c.nome)).asInteger();
    // Exactly "S" is true, so "s" or an empty column reads as false.
    f.rur = linha.field(QStringLiteral("rur_for")).asString() == QLatin1String("S");
    f.ret = linha.field(QStringLiteral("ret_for")).asString() == QLatin1String("S");
    f.contas = LeContasParte(linha, QStringLiteral("for"));
    f.dpg = linha.field(QStringLiteral("dpg_for")).asString();
    return f;
}

void GravaFornecedor(db::Dataset& linha, const Fornecedor& f) {
    for (const ColunaTexto& c : ColunasTexto)
        linha.field(QString::fromLatin1(c.nome)).setString(f.*c.membro);
    for (const ColunaData& c : ColunasData) {
        // An invalid date clears the column, so "none" is stored as an empty column.
        const QDate& d = f.*c.membro;
        if (d.isValid())
            linha.field(QString::fromLatin1(c.nome)).setDate(d);
        else
            linha.field(QString::fromLatin1(c.nome)).clear();
    }
    for (const ColunaCodigo& c : ColunasCodigo)
        linha.field(QString::fromLatin1(c.nome)).setInteger(f.*c.membro);
    linha.field(QStringLiteral("rur_for")).setString(sn(f.rur));
    linha.field(QStringLiteral("ret_for")).setString(sn(f.ret));
    GravaContasParte(linha, QStringLiteral("for"), f.contas);
    // When dpg is unset, dpg_for keeps whatever the row already holds.
    if (f.dpg)
        linha.field(QStringLiteral("dpg_for")).setString(*f.dpg);
}

bool ProcuraCPFFornecedor(const QString& texto, qint64 codigoAtual) {
    return procuraDocumento("cpf_for", QStringLiteral("Validando CPF..."), texto, codigoAtual);
}

bool ProcuraCNPJFornecedor(const QString& texto, qint64 codigoAtual) {
    return procuraDocumento("cgc_for", QStringLiteral("Validando CNPJ..."), texto, codigoAtual);
}

bool ProcuraInscricaoFornecedor(const QString& texto, qint64 codigoAtual) {
    return procuraDocumento("ins_for", QStringLiteral("Validando Inscrição Estadual..."), texto, codigoAtual);
}

// Unlike the document searches, this one shows no status text and no hourglass.
bool CodigoInternoFornecedorExiste(const QString& texto, qint64 codigoAtual) {
    return outroFornecedorCom("cdi_for", texto, codigoAtual);
}

std::optional<ClienteDoFornecedor> ClienteVinculado(qint64 fornecedor) {
    db::Query q;
    q.setName(QStringLiteral("QClienteFornecedor"));
    q.setDatabaseName(DiretorioCentral);
    // ORDER BY COD_CLI makes the lowest code the one returned; any later rows are ignored.
    q.setSql(QStringLiteral("SELECT COD_CLI, NOM_CLI FROM TbCli WHERE FOR_CLI = :F ORDER BY COD_CLI"));
    q.setParam(QStringLiteral("F"), fornecedor);
    q.open();
    if (q.eof())
        return std::nullopt;
    return ClienteDoFornecedor{q.field(0).asInteger(), q.field(1).asString()};
}

bool AcrescentaSituacao(const QString& letra, const QString& tipo) {
    // A blank letter is never added.
    if (letra.trimmed().isEmpty())
        return false;
    const auto existe = [&] {
        return primeiro(QStringLiteral("SELECT Cod_Situa FROM TbSitua WHERE Nom_Situa = :L AND Tip_Situa = :T"),
                        {{QStringLiteral("L"), letra}, {QStringLiteral("T"), tipo}})
            .isValid();
    };
    // This first look avoids taking the semaphore when the pair is already there.
    if (existe())
        return false;
    TravasTabelas trava{{QStringLiteral("TbSitua")}};
    if (!trava.toma())
        return false;
    db::WriteUnit unidade(DiretorioCentral);
    // Leaving here without commit rolls the unit back, the same behaviour ExcluiFornecedor relies
    // on.
    if (existe()) // another station added it meanwhile
        return false;
    db::Query q;
    q.setName(QStringLiteral("QSitua"));
    q.setDatabaseName(DiretorioCentral);
    q.setSql(QStringLiteral("INSERT INTO TbSitua (Cod_Situa, Nom_Situa, Tip_Situa) VALUES (:C, :L, :T)"));
    // The number is taken inside the unit while the semaphore is held, so two stations adding
    // letters cannot take the same Cod_Situa.
    q.setParam(QStringLiteral("C"), unidade.nextNumber(QStringLiteral("TbSitua"), QStringLiteral("Cod_Situa")));
    q.setParam(QStringLiteral("L"), letra);
    q.setParam(QStringLiteral("T"), tipo);
    q.exec();
    unidade.commit();
    return true;
}

// ---- ValidacaoFornecedor ------------------------------------------------------

void ValidacaoFornecedor::Inicia(qint64 codigoAtual, const QString& cnpjCarregado, const QString& cpfCarregado) {
    codigoAtual_ = codigoAtual;
    cnpjCarregado_ = cnpjCarregado;
    cpfCarregado_ = cpfCarregado;
    // Clearing both answers keeps a Yes given on one card from skipping the question on the next.
    cnpjAceito_ = cpfAceito_ = false;
}

// A supplier being altered that another station deleted meanwhile.
bool ValidacaoFornecedor::sumiu() const {
    // Code 0 is an insertion, so there is no row to lose. Otherwise the message is shown only when
    // the row is missing.
    if (codigoAtual_ == 0 ||
        primeiro(QStringLiteral("SELECT COD_FOR FROM TbFor WHERE COD_FOR = :C"), {{QStringLiteral("C"), codigoAtual_}})
            .isValid())
        return false;
    msg::information(QStringLiteral("Fornecedor não encontrado !"));
    return true;
}

bool ValidacaoFornecedor::ConfereCodigoInterno(const QString& texto) const {
    // Returns false both when the supplier is gone and when the code is taken; each case shows its
    // own message.
    if (sumiu())
        return false;
    if (!CodigoInternoFornecedorExiste(texto, codigoAtual_))
        return true;
    msg::information(CodigoInternoExiste);
    return false;
}

void ValidacaoFornecedor::ConfereCNPJ(const QString& texto) {
    const QString v = SemMascaraVazia(texto, MascaraVaziaCNPJ);
    // The search runs only when the unmasked text differs from the loaded one, with No as the
    // default answer. A No leaves an earlier Yes in place.
    if (v != cnpjCarregado_ && ProcuraCNPJFornecedor(v, codigoAtual_) &&
        msg::askYesNo(QStringLiteral("C.N.P.J já cadastrado deseja continuar?"), {}, msg::Answer::No))
        cnpjAceito_ = true;
}

void ValidacaoFornecedor::ConfereCPF(const QString& texto) {
    const QString v = SemMascaraVazia(texto, MascaraVaziaCPF);
    if (v != cpfCarregado_ && ProcuraCPFFornecedor(v, codigoAtual_) &&
        msg::askYesNo(QStringLiteral("C.P.F  já cadastrado deseja continuar?"), {}, msg::Answer::No))
        cpfAceito_ = true;
}

bool ValidacaoFornecedor::DigitosCNPJ(const QString& texto) {
    const QString v = SemMascaraVazia(texto, MascaraVaziaCNPJ);
    // Empty and mask-only texts pass. The CNPJ is validated as typed, while the CPF is reduced to
    // its digits first.
    if (v.isEmpty() || TChecaCGC().ValidaCGC(v))
        return true;
    msg::information(QStringLiteral("C.N.P.J. inválido!"));
    return false;
}

bool ValidacaoFornecedor::DigitosCPF(const QString& texto) {
    const QString v = SemMascaraVazia(texto, MascaraVaziaCPF);
    if (v.isEmpty() || TChecaCPF().ValidaCPF(SomenteDigitos(v)))
        return true;
    msg::information(QStringLiteral("C.P.F. inválido!"));
    return false;
}

void ValidacaoFornecedor::ConfereInscricao(const QString& texto) const {
    // The text is searched as given and only triggers a warning; it never blocks anything.
    if (ProcuraInscricaoFornecedor(texto, codigoAtual_))
        msg::warning(InscricaoExiste);
}

CampoFornecedor ValidacaoFornecedor::ValidaIdentificacao(const Fornecedor& f) const {
    // Checks run in the order gone, internal code, name; the first failure returns its field after
    // its message.
    if (sumiu())
        return CampoFornecedor::Registro;
    if (CodigoInternoFornecedorExiste(f.cdi, codigoAtual_)) {
        msg::information(CodigoInternoExiste);
        return CampoFornecedor::CodigoInterno;
    }
    if (f.nom.trimmed().isEmpty()) {
        msg::information(QStringLiteral("Nome do fornecedor é obrigatório!"));
        return CampoFornecedor::Nome;
    }
    return CampoFornecedor::Nenhum;
}

CampoFornecedor ValidacaoFornecedor::ValidaDocumentos(const Fornecedor& f) const {
    // Check digits of a document typed or changed on this card: a loaded value
    // that was never valid does not block an unrelated change.
    if (f.cpf != cpfCarregado_ && !DigitosCPF(f.cpf))
        return CampoFornecedor::CPF;
    // These comparisons use the texts held in f, not mask-stripped ones.
    if (f.cgc != cnpjCarregado_ && !DigitosCNPJ(f.cgc))
        return CampoFornecedor::CNPJ;
    // A Yes given in the field skips the question. A Yes here lets the save go on but is not
    // remembered, because the method is const.
    if (f.cpf != cpfCarregado_ && !cpfAceito_ && ProcuraCPFFornecedor(f.cpf, codigoAtual_) &&
        !msg::askYesNo(QStringLiteral("C.P.F  já cadastrado deseja continuar?"), {}, msg::Answer::No))
        return CampoFornecedor::CPF;
    if (f.cgc != cnpjCarregado_ && !cnpjAceito_ && ProcuraCNPJFornecedor(f.cgc, codigoAtual_) &&
        !msg::askYesNo(QStringLiteral("C.N.P.J  já cadastrado deseja continuar?"), {}, msg::Answer::No))
        return CampoFornecedor::CNPJ;
    // Always last and never a refusal: the save goes on after the warning.
    ConfereInscricao(f.ins);
    return CampoFornecedor::Nenhum;
}

// ---- Writing ------------------------------------------------------------------

void GravaFornecedorConferido(db::Dataset& linha, const Fornecedor& f, qint64 codigoAtual) {
    // Throwing, not returning, is the only way a failure can leave the IncluiRegistro callback,
    // which has no result.
    if (CodigoInternoFornecedorExiste(f.cdi, codigoAtual))
        throw db::Error(CodigoInternoExiste);
    GravaFornecedor(linha, f);
}

InclusaoCadastro IncluiFornecedor(db::Table& tbFor, const Fornecedor& f) {
    // Code 0 excludes no supplier, since the row being inserted has no code yet.
    return IncluiRegistro(tbFor, QStringLiteral("cod_for"), QVariant(), QStringLiteral("TbFor"),
                          [&f](db::Table& t) { GravaFornecedorConferido(t, f, 0); });
}

bool ExcluiFornecedor(db::Table& tbFor, QString* erro) {
    // A refused semaphore returns false with erro untouched and nothing written.
    TravasTabelas trava{{QStringLiteral("TbCli")}};
    if (!trava.toma())
        return false;
    // The code is taken from the row the table stands on before the unit opens.
    const qint64 codigo = tbFor.field(QStringLiteral("cod_for")).asInteger();
    db::WriteUnit unidade(tbFor.databaseName());
    {
        // Read inside the unit: a client whose card another live station
        // holds in alteration keeps its link, and the supplier stays.
        db::Query assinados;
        assinados.setName(QStringLiteral("QDesvinculaClientes"));
        assinados.setDatabaseName(tbFor.databaseName());
        // Rows with ASS_OPR 0 or this operator's own signature are left out; rowid lets the
        // abandonment check locate the signed row.
        assinados.setSql(QStringLiteral("SELECT COD_CLI, NOM_CLI, ASS_OPR, rowid FROM TbCli WHERE FOR_CLI = :F "
                                        "AND ASS_OPR <> 0 AND ASS_OPR <> :OPR ORDER BY COD_CLI"));
        assinados.setParam(QStringLiteral("F"), codigo);
        assinados.setParam(QStringLiteral("OPR"), qint64(CodigoOperador));
        assinados.open();
        for (assinados.first(); !assinados.eof(); assinados.next()) {
            const qint64 dono = assinados.field(2).asInteger();
            // A signature this check reports as abandoned does not block the deletion, and that
            // client is unlinked below like the others.
            if (AssinaturaAbandonada(tbFor.databaseName(), QStringLiteral("TbCli"), assinados.field(3).asInteger(), dono))
                continue;
            // erro may be null; the refusal still returns false.
            if (erro)
                *erro = QStringLiteral("Este fornecedor está vinculado ao cliente: \n") +
                        QString::number(assinados.field(0).asInteger()) + QStringLiteral(" - ") +
                        assinados.field(1).asString().trimmed() + QStringLiteral("\nRegistro está sendo modificado ") +
                        TextoDoDetentor(int(dono));
            // Only the first live holder, by lowest client code, is named.
            return false; // the unit rolls back
        }
    }
    db::Query q;
    q.setName(QStringLiteral("QDesvinculaClientes"));
    q.setDatabaseName(tbFor.databaseName());
    // Every linked client is unlinked, including those with abandoned signatures; only FOR_CLI
    // changes.
    q.setSql(QStringLiteral("UPDATE TbCli SET FOR_CLI = 0 WHERE FOR_CLI = :F"));
    q.setParam(QStringLiteral("F"), codigo);
    q.exec();
    // Any result other than Granted leaves without commit, so the clients stay linked.
    if (tbFor.remove() != db::EditResult::Granted)
        return false; // the unit rolls the unlinking back
    unidade.commit();
    return true;
}
