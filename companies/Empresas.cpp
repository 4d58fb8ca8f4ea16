/*
 * Applies the company register's rules and writes: validating the central and branch chain,
 * copying a company card into the TbEmp row, including, altering and deleting companies together
 * with their folder under Tabelas, and checking whether another operator's live session uses a
 * company. Inclusion holds the TbEmp semaphore while it checks the code, makes the folder and
 * inserts the row, and removes a folder it just made when the insertion fails. Alteration takes
 * the row's signature and then edits inside a write unit. Deletion takes the semaphore and the
 * signature, renames the folder aside, removes the row and its TbVerEstru keys in one write unit,
 * and only then deletes the folder and unlinks the operators.
 */
#include "companies/Empresas.h"

#include "core/Assinaturas.h"
#include "core/Cadastro.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/OperadorLogado.h"
#include "core/Estrutura.h"
#include "core/SelecaoEmpresa.h"
#include "core/Semaforo.h"
#include "core/Sessao.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/os/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The one semaphore name that both IncluiEmpresa and ExcluiEmpresa take, so an inclusion and a
// deletion never run at the same time between stations.
const QString NomeTrava = QStringLiteral("TbEmp");

RespostaEmpresa resposta(ResultadoEmpresa r, const QString& mensagem = {}) {
    RespostaEmpresa x;
    x.resultado = r;
    x.mensagem = mensagem;
    return x;
}

// A db::Error supplies its own message; any other exception falls back to what().
QString textoErro(const std::exception& e) {
    if (const auto* erro = dynamic_cast<const db::Error*>(&e))
        return erro->message();
    return QString::fromUtf8(e.what());
}

// Gives the semaphore back on every way out.
QString sistema() {
    // The system folder: TbEmp, TbOpr, TbOprLog and TbVerEstru are all queried here.
    return DiretorioRaiz + QStringLiteral("Tabelas");
}

// The folder Tabelas/NNN as it stands on disk (the path helper's spelling).
QString pastaNoDisco(int codigo) {
    return paths::resolve(PastaFisicaDaEmpresa(codigo));
}

// Files or folders inside a folder (hidden ones too).
bool temConteudo(const QString& pasta) {
    // Hidden and system entries count, so a folder that holds only a dot-file is still treated as
    // occupied.
    return !QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

bool localiza(db::Table& tbEmp, int codigo) {
    // The refresh makes rows written by other stations visible. The current-row test avoids a
    // locate when the cursor already sits on the company, and an empty table goes straight to
    // locate.
    tbEmp.refresh();
    if (!tbEmp.isEmpty() && tbEmp.field(QStringLiteral("cod_emp")).asInteger() == codigo)
        return true;
    return tbEmp.locate(QStringLiteral("cod_emp"), {codigo});
}

// Writes what the service itself owns in the row: the percentages, the next
// freight-bill number (never lower than `nucGuardado`) and the reset column.
void gravaProprios(db::Table& t, const GravacaoEmpresa& g, bool inclusao, qint64 nucGuardado) {
    // Example: on inclusion with no simples percentage, psp_emp becomes null; on alteration it
    // becomes 0. pbo_emp is 0 in both cases.
    const auto percentual = [&](const char* campo, const std::optional<double>& valor, bool nuloNaInclusao) {
        if (!valor && inclusao && nuloNaInclusao)
            t.field(QString::fromLatin1(campo)).clear();
        else
            t.field(QString::fromLatin1(campo)).setFloat(valor.value_or(0));
    };
    percentual("psp_emp", g.percentualSimples, true);
    percentual("psf_emp", g.percentualFaturamento, true);
    percentual("pbo_emp", g.percentualBonus, false);
    // Example: with a stored value of 120, a requested 100 leaves nuc_emp at 120 and a requested
    // 130 writes 130; a negative request counts as 0. Inclusion passes 0, so any value is written
    // then.
    const qint64 nuc = qMax<qint64>(0, g.proximoConhecimento);
    if (nuc >= nucGuardado)
        t.field(QStringLiteral("nuc_emp")).setInteger(nuc);
    t.field(QStringLiteral("fxa_emp")).setInteger(0);
    // Only the columns this table actually has are zeroed.
    if (inclusao)
        for (const char* campo : {"pen_emp", "psa_emp", "nm1_emp", "nm2_emp", "nm3_emp"})
            if (t.fieldIndex(QString::fromLatin1(campo)) >= 0)
                t.field(QString::fromLatin1(campo)).setInteger(0);
}

// True when some company names `codigo` in `campo` (cen_emp, mat_emp).
bool nomeadaPorOutra(int codigo, const char* campo) {
    db::Query q;
    q.setDatabaseName(sistema());
    // The row of the company itself is excluded, so a company naming its own code does not count
    // as named by another.
    q.setSql(QStringLiteral("SELECT COUNT(*) N FROM TbEmp WHERE ") + QString::fromLatin1(campo) +
             QStringLiteral(" = :C AND cod_emp <> :C"));
    q.setParam(QStringLiteral("C"), codigo);
    q.open();
    return q.field(0).asInteger() > 0;
}

// The folder of `codigo` when it is exactly <data>/Tabelas/NNN (a link or a
// path that leads elsewhere is refused); empty when it is not.
std::optional<QString> pastaExata(int codigo) {
    // Only three-digit codes map to a Tabelas/NNN folder.
    if (codigo < 1 || codigo > 999)
        return std::nullopt;
    // An empty canonical path means the Tabelas folder does not exist, so nothing is accepted.
    const QString tabelas = QFileInfo(paths::resolve(sistema())).canonicalFilePath();
    if (tabelas.isEmpty())
        return std::nullopt;
    const QString esperada = tabelas + QLatin1Char('/') + CodigoEmTresDigitos(codigo);
    const QString pasta = pastaNoDisco(codigo);
    const QFileInfo info(pasta);
    // A missing folder gives an empty string, which means there is nothing to move aside, but only
    // when its parent resolves to Tabelas. A dangling link is not missing here and falls through
    // to the refusal below.
    if (!info.exists() && !info.isSymLink())
        return QFileInfo(info.absolutePath()).canonicalFilePath() == tabelas ? std::optional<QString>(QString())
                                                                            : std::nullopt;
    // Example: Tabelas/007 as a link to another disk, or as a plain file, is refused, as is any
    // path whose canonical form is not Tabelas/007.
    if (info.isSymLink() || !info.isDir() || info.canonicalFilePath() != esperada)
        return std::nullopt;
    return info.canonicalFilePath();
}

// True when the file carries a flag that forbids deleting it (immutable,
// append-only), which even a process allowed to write the folder cannot pass.
bool protegido(const QString& arquivo) {
    const QByteArray nativo = QFile::encodeName(arquivo);
    // O_NOFOLLOW keeps a link from being followed, and O_NONBLOCK keeps the open of a FIFO or
    // device from blocking. A file that cannot be opened counts as unprotected.
    const int fd = ::open(nativo.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool lido = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    // On a filesystem without FS_IOC_GETFLAGS the ioctl fails and the file counts as unprotected.
    return lido && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// The first entry of `pasta` that could not be deleted (a file in a folder
// the process may not write, a protected file, inside sub-folders too);
// empty when all can.
QString primeiroPreso(const QString& pasta) {
    const QByteArray nativo = QFile::encodeName(pasta);
    // Removing an entry needs write and search rights on its parent folder; without them, the
    // first entry by name is reported.
    const bool gravavel = ::access(nativo.constData(), W_OK | X_OK) == 0;
    const QFileInfoList itens =
        QDir(pasta).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& i : itens) {
        // A link is neither checked for flags nor descended into, since removing a link leaves its
        // target alone.
        if (!gravavel || (!i.isSymLink() && protegido(i.absoluteFilePath())))
            return i.fileName();
        if (i.isDir() && !i.isSymLink()) {
            const QString dentro = primeiroPreso(i.absoluteFilePath());
            if (!dentro.isEmpty())
                return i.fileName() + QLatin1Char('/') + dentro;
        }
    }
    return {};
}

} // namespace

QString VerificaCentralEMatriz(int codigo, int central, int matriz) {
    // Reads one column of company `c`, or nothing when no row has that code.
    const auto linha = [](int c, const char* campo) -> std::optional<qint64> {
        db::Query q;
        q.setDatabaseName(sistema());
        q.setSql(QStringLiteral("SELECT ") + QString::fromLatin1(campo) + QStringLiteral(" FROM TbEmp WHERE cod_emp = :C"));
        q.setParam(QStringLiteral("C"), c);
        q.open();
        if (q.eof())
            return std::nullopt;
        return q.field(0).asInteger();
    };
    if (central > 0) {
        // The chain is one level deep. Example: company 5 may not name 3 as central when 3 already
        // names 2, nor when some company already names 5 as its central. A value of 0 means no
        // central and skips every check.
        if (central == codigo)
            return QStringLiteral("Não é possível informar a própria empresa como sua centralizadora!");
        const auto dela = linha(central, "cen_emp");
        if (!dela)
            return QStringLiteral("Empresa não encontrada!");
        if (*dela >= 1)
            return QStringLiteral("A empresa informada já está centralizando seus cadastros\r\n"
                                  "em outra empresa e portanto não pode ser indicada como Central!");
        if (nomeadaPorOutra(codigo, "cen_emp"))
            return QStringLiteral("Esta empresa é a empresa central de outra e não pode centralizar seus "
                                  "cadastros em outra empresa!");
    }
    if (matriz > 0) {
        if (matriz == codigo)
            return QStringLiteral("Não é possível informar a própria empresa como sua matriz!");
        // The same one-level rule for head office and branches, read from mat_emp.
        const auto dela = linha(matriz, "mat_emp");
        if (!dela)
            return QStringLiteral("Empresa não encontrada!");
        if (*dela >= 1)
            return QStringLiteral("A empresa informada é filial de outra empresa e\r\n"
                                  "portanto não pode ser indicada como matriz!");
        if (nomeadaPorOutra(codigo, "mat_emp"))
            return QStringLiteral("Esta empresa é a matriz de outra e não pode ser filial!");
    }
    return {};
}

bool EmpresaEMatriz(int codigo) {
    // Codes of 0 or below are never queried.
    return codigo > 0 && nomeadaPorOutra(codigo, "mat_emp");
}

void GravaFichaEmpresa(db::Table& t, const FichaGravadaEmpresa& f, bool inclusao) {
    const auto campo = [&](const char* nome) -> db::Field { return t.field(QString::fromLatin1(nome)); };
    // Texts are written by column name first and typed fields after, so a text keyed by a typed
    // column is overwritten.
    for (auto it = f.textos.cbegin(); it != f.textos.cend(); ++it)
        t.field(it.key()).setString(it.value());
    campo("num_emp").setString(f.textos.value(QStringLiteral("nro_emp"))); // the grid's column
    campo("mat_emp").setInteger(f.matriz);
    campo("cen_emp").setInteger(f.central);
    campo("niv_emp").setInteger(f.nivel);
    campo("ctd_emp").setInteger(f.contabilista);
    campo("cfg_emp").setString(f.cfg);
    campo("lfc_emp").setString(f.lfc);
    campo("tip_emp").setString(f.tipo);
    campo("ure_emp").setInteger(f.proximoRecibo);
    // A negative cost method is stored as "0".
    campo("tac_emp").setString(QString::number(qMax(0, f.metodoCusto)));
    campo("iss_emp").setFloat(f.aliquotaIssqn);
    campo("icm_emp").setFloat(f.aliquotaIcms);
    campo("vlf_emp").setMoney(f.valorFrete);
    campo("alf_emp").setFloat(f.aliquotaFrete);
    campo("apu_emp").setMoney(f.apuracaoMinima);
    campo("pma_emp").setString(f.faturamentoMensal ? QStringLiteral("M") : QStringLiteral("A"));
    campo("tqa_emp").setInteger(f.qualificacao);
    campo("per_emp").setString(f.periodoIpi);
    campo("puloli_emp").setString(f.lista16 ? QStringLiteral("1/6") : QStringLiteral("1/8"));
    const auto data = [&](const char* nome, const QDate& d) {
        // An invalid or null date clears the column rather than writing it.
        if (d.isValid())
            campo(nome).setDate(d);
        else
            campo(nome).clear();
    };
    data("djc_emp", f.dataJunta);
    data("iat_emp", f.inicioAtividade);
    campo("cdq_emp").setInteger(f.casasQuantidade);
    campo("cdv_emp").setInteger(f.casasValor);
    campo("LAD_EMP").setString(f.atividade);
    // A new logo replaces the old one. An empty one keeps the stored logo on alteration unless
    // removeLogotipo is set, and inclusion always clears it.
    if (!f.logotipo.isEmpty())
        campo("imag_emp").setValue(f.logotipo);
    else if (inclusao || f.removeLogotipo)
        campo("imag_emp").clear();
}

bool OperadorPodeTrabalharNaEmpresa(db::Table& tbEmp, db::Table& tbOpr) {
    // With no logged operator found, the answer is false. Otherwise the levels are compared with
    // tbEmp's current row, so the caller must already have positioned it on the company.
    if (!LocalizaOperadorLogado(tbOpr))
        return false;
    return NivelPermiteEmpresa(int(tbOpr.field(QStringLiteral("niv_opr")).asInteger()),
                               int(tbEmp.field(QStringLiteral("niv_emp")).asInteger()));
}

bool EmpresaEmUsoPorOutroOperador(TabelasEmpresas, int codigo, bool qualquerPrograma) {
    // The operators are read first: the session cursor moves below.
    QList<int> operadores;
    {
        db::Query q;
        q.setDatabaseName(sistema());
        // Only other operators whose linked company is `codigo` are considered.
        q.setSql(QStringLiteral("SELECT cod_opr FROM TbOpr WHERE emp_opr = :E AND cod_opr <> :EU"));
        q.setParam(QStringLiteral("E"), codigo);
        q.setParam(QStringLiteral("EU"), qint64(CodigoOperador));
        q.open();
        for (q.first(); !q.eof(); q.next())
            operadores << int(q.field(0).asInteger());
    }
    if (operadores.isEmpty())
        return false;
    for (const int operador : operadores) {
        db::Query q;
        q.setDatabaseName(sistema());
        q.setSql(QStringLiteral("SELECT sis_opr FROM TbOprLog WHERE cod_opr = :O"));
        q.setParam(QStringLiteral("O"), operador);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString programa = q.field(0).asString();
            // Unless `qualquerPrograma` is set, only sessions of this application count, compared
            // without regard to case.
            if (!qualquerPrograma && programa.compare(QLatin1String(CodigoAplicacao), Qt::CaseInsensitive) != 0)
                continue;
            // The first live session found settles the answer; the others are not checked.
            if (SessaoViva(sistema(), operador, programa))
                return true;
        }
    }
    return false;
}

QString VerificaTabelasIntegracao(int codigo, const QString& cfgEmp) {
    // Integration tables are checked only when the configuration marks FinNF.
    if (!ConfiguracaoEmpresa(cfgEmp).marcado(PosCfg::FinNF))
        return {};
    const QString pasta = PastaFisicaDaEmpresa(codigo);
    const char* const tabelas[][2] = {
        {"TbLanRecCom", "TbLanRec"}, {"TbLanPagCom", "TbLanPag"}, {"TbChqPagCom", "TbChqPag"}, {"TbChqRecCom", "TbChqRec"}};
    for (const auto& par : tabelas) {
        try {
            // A false result and an exception give the same text, and the pairs after the first
            // failure are not checked.
            if (!VerificaEstrutura(QString::fromLatin1(par[0]), QString::fromLatin1(par[1]), pasta, DiretorioRaiz))
                return QStringLiteral("Erro ao criar tabelas de integração do Comercial com  o Financeiro!");
        } catch (const std::exception&) {
            return QStringLiteral("Erro ao criar tabelas de integração do Comercial com  o Financeiro!");
        }
    }
    return {};
}

RespostaEmpresa IncluiEmpresa(TabelasEmpresas t, const GravacaoEmpresa& g) {
    if (g.codigo < 1 || g.codigo > 999)
        return resposta(ResultadoEmpresa::CodigoInvalido, QStringLiteral("Código inválido!"));
    try {
        // The chain is checked before the semaphore is requested, so a refusal costs no wait.
        const QString cadeia = VerificaCentralEMatriz(g.codigo, g.central, g.matriz);
        if (!cadeia.isEmpty())
            return resposta(ResultadoEmpresa::CadeiaInvalida, cadeia);
    } catch (const std::exception& e) {
        return resposta(ResultadoEmpresa::Falhou, textoErro(e));
    }

    // From here to the insertion the semaphore stays held, so no station using the same name can
    // insert this code in between.
    TravasTabelas trava{{NomeTrava}};
    if (!trava.toma())
        return resposta(ResultadoEmpresa::TravaRecusada);
    try {
        // With the code index set and the cursor refreshed, CodigoCadastrado sees rows added by
        // other stations.
        t.tbEmp.setIndexFieldNames(QStringLiteral("cod_emp"));
        t.tbEmp.refresh();
        if (CodigoCadastrado(t.tbEmp, QStringLiteral("cod_emp"), g.codigo))
            return resposta(ResultadoEmpresa::JaCadastrado, QStringLiteral("Código da empresa já existe!"));
    } catch (const std::exception& e) {
        return resposta(ResultadoEmpresa::Falhou, textoErro(e));
    }

    // The folder: a new one is made; one left with files by another company
    // (a deletion that could not finish, a copy) is never adopted.
    const QString pasta = pastaNoDisco(g.codigo);
    // The message shows the folder in the data folder's own spelling, with backslashes, whatever
    // the path on disk is.
    const QString nomeNaMensagem = DiretorioRaiz + QStringLiteral("Tabelas\\") + CodigoEmTresDigitos(g.codigo);
    const bool existia = QFileInfo(pasta).exists();
    // An existing empty folder is reused. Because `existia` is then true, a later failure leaves
    // it in place.
    if (existia && (!QFileInfo(pasta).isDir() || temConteudo(pasta)))
        return resposta(ResultadoEmpresa::PastaOcupada,
                        QStringLiteral("A pasta ") + nomeNaMensagem +
                            QStringLiteral(" já contém arquivos de outra empresa. Inclusão impossível!"));
    if (!existia)
        paths::mkpath(PastaFisicaDaEmpresa(g.codigo));
    // mkpath's result is not inspected; this isDir test decides whether the folder now exists.
    if (!QFileInfo(pasta).isDir())
        return resposta(ResultadoEmpresa::PastaNaoCriada, QStringLiteral("Não foi possível criar diretório ") +
                                                              nomeNaMensagem + QStringLiteral(". Inclusão impossível!"));
    // Only a folder this call made is removed, and rmdir removes it only while it is still empty.
    const auto desfazPasta = [&] {
        if (!existia)
            QDir().rmdir(pasta);
    };

    // The semaphore is already held: the insertion takes no other.
    const InclusaoCadastro r = IncluiRegistro(t.tbEmp, QStringLiteral("cod_emp"), g.codigo, QString(),
                                              [&](db::Table& tabela) {
                                                  // The order matters: card first, then the caller's
                                                  // fill, then gravaProprios, so the columns the
                                                  // service owns always get the last word.
                                                  if (g.ficha)
                                                      GravaFichaEmpresa(tabela, *g.ficha, true);
                                                  if (g.preenche)
                                                      g.preenche(tabela);
                                                  gravaProprios(tabela, g, true, 0);
                                              });
    switch (r.resultado) {
    case ResultadoInclusao::Incluido:
        break;
    case ResultadoInclusao::JaCadastrado:
        desfazPasta();
        return resposta(ResultadoEmpresa::JaCadastrado, QStringLiteral("Código da empresa já existe!"));
    case ResultadoInclusao::TravaRecusada:
        desfazPasta();
        return resposta(ResultadoEmpresa::TravaRecusada);
    case ResultadoInclusao::Falhou:
        desfazPasta();
        return resposta(ResultadoEmpresa::Falhou, QStringLiteral("Erro na inclusão da empresa: ") + r.erro);
    }
    // The row is already saved here, so an integration problem becomes a warning and not a
    // failure.
    RespostaEmpresa ok = resposta(ResultadoEmpresa::Gravada);
    try {
        if (localiza(t.tbEmp, g.codigo))
            ok.aviso = VerificaTabelasIntegracao(g.codigo, t.tbEmp.field(QStringLiteral("cfg_emp")).asString());
    } catch (const std::exception& e) {
        ok.aviso = textoErro(e);
    }
    return ok;
}

RespostaEmpresa AlteraEmpresa(TabelasEmpresas t, const GravacaoEmpresa& g) {
    const QString campoChave = QStringLiteral("cod_emp");
    try {
        const QString cadeia = VerificaCentralEMatriz(g.codigo, g.central, g.matriz);
        if (!cadeia.isEmpty())
            return resposta(ResultadoEmpresa::CadeiaInvalida, cadeia);
        // Each check runs before the signature is taken, so a refusal leaves nothing to give back.
        if (!localiza(t.tbEmp, g.codigo))
            return resposta(ResultadoEmpresa::NaoEncontrada,
                            QStringLiteral("Não foi possível localizar o registro que estava sendo alterado. "
                                           "Processo cancelado!"));
        if (!OperadorPodeTrabalharNaEmpresa(t.tbEmp, t.tbOpr))
            return resposta(ResultadoEmpresa::NivelNaoPermitido,
                            QStringLiteral("Operador com Nível não permitido para acessar esta empresa!"));
        if (EmpresaEmUsoPorOutroOperador(t, g.codigo, false))
            return resposta(ResultadoEmpresa::EmUso,
                            QStringLiteral("Impossível alterar empresa que está em uso por outro operador!"));
        if (!TomaAssinatura(t.tbEmp, campoChave, g.codigo))
            return resposta(ResultadoEmpresa::Assinada,
                            QStringLiteral("Registro em uso por outro operador. Alteração impossível!"));
        // The row is located again after TomaAssinatura, before it is edited.
        if (!localiza(t.tbEmp, g.codigo))
            return resposta(ResultadoEmpresa::NaoEncontrada, QStringLiteral("Registro não encontrado!"));

        db::WriteUnit unidade(t.tbEmp.databaseName());
        // Read inside the unit: the signature just taken is still this
        // station's (another live station may have taken it meanwhile).
        if (const QString recusa = RecusaDeGravacao(t.tbEmp); !recusa.isEmpty())
            return resposta(ResultadoEmpresa::Assinada, recusa);
        // The stored number is read before edit, so gravaProprios can refuse to lower it.
        const qint64 nucGuardado = t.tbEmp.field(QStringLiteral("nuc_emp")).asInteger();
        const db::EditResult e = t.tbEmp.edit();
        if (e != db::EditResult::Granted) {
            // A row held by another station is reported as signed; any other refusal is reported
            // as a lock refusal.
            if (e == db::EditResult::HeldElsewhere)
                return resposta(ResultadoEmpresa::Assinada,
                                QStringLiteral("Registro em uso por outro operador. Alteração impossível!"));
            return resposta(ResultadoEmpresa::TravaRecusada);
        }
        try {
            if (g.ficha)
                GravaFichaEmpresa(t.tbEmp, *g.ficha, false);
            if (g.preenche)
                g.preenche(t.tbEmp);
            gravaProprios(t.tbEmp, g, false, nucGuardado);
            t.tbEmp.field(QStringLiteral("ass_opr")).setInteger(0); // the save gives the signature back
            // A failed post cancels the edit, and the write unit ends without a commit.
            if (!t.tbEmp.post()) {
                t.tbEmp.cancel();
                return resposta(ResultadoEmpresa::TravaRecusada);
            }
        } catch (...) {
            // The edit is cancelled only while it is still open, and the rethrow reaches the outer
            // handler, which gives the signature back.
            if (t.tbEmp.state() != db::State::Browse)
                t.tbEmp.cancel();
            throw;
        }
        unidade.commit();
    } catch (const std::exception& e) {
        // Errors while giving the signature back are swallowed, so the reported message stays the
        // original one.
        try {
            DevolveAssinatura(t.tbEmp, campoChave, g.codigo);
        } catch (...) {
        }
        return resposta(ResultadoEmpresa::Falhou, QStringLiteral("Erro na gravação da empresa: ") + textoErro(e));
    }
    RespostaEmpresa ok = resposta(ResultadoEmpresa::Gravada);
    try {
        if (localiza(t.tbEmp, g.codigo))
            ok.aviso = VerificaTabelasIntegracao(g.codigo, t.tbEmp.field(QStringLiteral("cfg_emp")).asString());
    } catch (const std::exception& e) {
        ok.aviso = textoErro(e);
    }
    return ok;
}

RespostaEmpresa ExcluiEmpresa(TabelasEmpresas t, int codigo) {
    const QString campoChave = QStringLiteral("cod_emp");
    // Example: with DiretorioEmpresa ending in "007", company 7 is refused even when CodigoEmpresa
    // is another code.
    if (codigo == CodigoEmpresa || (!DiretorioEmpresa.isEmpty() && DiretorioEmpresa.right(3) == CodigoEmTresDigitos(codigo)))
        return resposta(ResultadoEmpresa::EmpresaDeTrabalho, QStringLiteral("Impossível excluir a empresa em uso!"));
    // The folder is validated before any lock is taken; an empty string means no folder exists on
    // disk.
    const std::optional<QString> pasta = pastaExata(codigo);
    if (!pasta)
        return resposta(ResultadoEmpresa::PastaInvalida,
                        QStringLiteral("A pasta da empresa não é ") + DiretorioRaiz + QStringLiteral("Tabelas\\") +
                            CodigoEmTresDigitos(codigo) + QStringLiteral(". Exclusão impossível!"));
    QString aside;
    // Clearing `aside` makes a second call do nothing, so every exit path may call it.
    const auto voltaPasta = [&] {
        if (!aside.isEmpty())
            QDir().rename(aside, *pasta);
        aside.clear();
    };
    // The semaphore is only constructed here; it is requested after the cheap checks below.
    TravasTabelas trava{{NomeTrava}};
    try {
        if (!localiza(t.tbEmp, codigo))
            return resposta(ResultadoEmpresa::NaoEncontrada,
                            QStringLiteral("Empresa ") + QString::number(codigo) + QStringLiteral(" não foi encontrada!"));
        // A company that is still named as central or head office by another cannot be removed.
        if (nomeadaPorOutra(codigo, "cen_emp"))
            return resposta(ResultadoEmpresa::Referenciada,
                            QStringLiteral("Esta empresa está apontada como empresa central de outra.\r\n"
                                           "Exclusão impossível!"));
        if (nomeadaPorOutra(codigo, "mat_emp"))
            return resposta(ResultadoEmpresa::Referenciada,
                            QStringLiteral("Esta empresa está apontada como matriz de outra.\r\nExclusão impossível!"));
        if (!OperadorPodeTrabalharNaEmpresa(t.tbEmp, t.tbOpr))
            return resposta(ResultadoEmpresa::NivelNaoPermitido,
                            QStringLiteral("Operador com Nível não permitido para acessar esta empresa!"));
        if (!trava.toma())
            return resposta(ResultadoEmpresa::TravaRecusada);
        // Here a live session of any program blocks the deletion, not only a session of this
        // application.
        if (EmpresaEmUsoPorOutroOperador(t, codigo, true))
            return resposta(ResultadoEmpresa::EmUso, QStringLiteral("Empresa está em uso no momento por outro "
                                                                    "operador. Exclusão impossível!"));
        if (!TomaAssinatura(t.tbEmp, campoChave, codigo) || !localiza(t.tbEmp, codigo))
            return resposta(ResultadoEmpresa::Assinada,
                            QStringLiteral("Registro em uso por outro operador. Exclusão impossível!"));

        // The folder is put aside first: from here the company cannot be
        // opened, and a failure puts it back whole.
        if (!pasta->isEmpty()) {
            try {
                // Errors are ignored; whether the rename succeeds decides if the folder is free.
                db::Database::instance().closeFolder(*pasta);
            } catch (const db::Error&) {
                // not attached, or a cursor of its own still open: the rename below decides
            }
            // Example: Tabelas/007 becomes Tabelas/007.excluindo-4321, the suffix being this
            // process's id.
            const QString nome = *pasta + QStringLiteral(".excluindo-") + QString::number(QCoreApplication::applicationPid());
            if (!QDir().rename(*pasta, nome)) {
                DevolveAssinatura(t.tbEmp, campoChave, codigo);
                return resposta(ResultadoEmpresa::ArquivoPreso,
                                QStringLiteral("Não foi possível apagar o diretório desta empresa!"));
            }
            aside = nome;
            // Anything that could not be deleted is detected before the row goes; the folder then
            // returns under its name and the signature is given back.
            const QString preso = primeiroPreso(aside);
            if (!preso.isEmpty()) {
                voltaPasta();
                DevolveAssinatura(t.tbEmp, campoChave, codigo);
                return resposta(ResultadoEmpresa::ArquivoPreso, QStringLiteral("Não foi possível apagar arquivo ") + preso);
            }
        }

        // The row and its structure versions, together.
        {
            // One write unit in the system folder, so the row and its structure keys go together
            // or not at all.
            db::WriteUnit unidade(sistema());
            if (!localiza(t.tbEmp, codigo) || t.tbEmp.remove() != db::EditResult::Granted) {
                unidade.rollback();
                voltaPasta();
                DevolveAssinatura(t.tbEmp, campoChave, codigo);
                return resposta(ResultadoEmpresa::Assinada,
                                QStringLiteral("Registro em uso por outro operador. Exclusão impossível!"));
            }
            QString prefixo = ChaveVerEstru(PastaFisicaDaEmpresa(codigo), QStringLiteral("X"), DiretorioRaiz);
            prefixo.chop(4); // "X.DB"
            db::Query versoes;
            versoes.setDatabaseName(sistema());
            versoes.setSql(QStringLiteral("SELECT tab_est FROM TbVerEstru"));
            versoes.open();
            // The keys are all collected before any DELETE runs, so the deletes never act on the
            // table while the query is still reading it.
            QStringList chaves;
            for (versoes.first(); !versoes.eof(); versoes.next()) {
                const QString chave = versoes.field(0).asString();
                // The match is case-insensitive, so keys stored with any case are found.
                if (chave.startsWith(prefixo, Qt::CaseInsensitive))
                    chaves << chave;
            }
            for (const QString& chave : chaves) {
                db::Query apaga;
                apaga.setDatabaseName(sistema());
                apaga.setSql(QStringLiteral("DELETE FROM TbVerEstru WHERE tab_est = :K"));
                apaga.setParam(QStringLiteral("K"), chave);
                apaga.exec();
            }
            unidade.commit();
        }
    } catch (const std::exception& e) {
        // On an exception the folder returns under its name, and the signature goes back after a
        // refresh; errors in that cleanup are ignored.
        voltaPasta();
        try {
            t.tbEmp.refresh();
            DevolveAssinatura(t.tbEmp, campoChave, codigo);
        } catch (...) {
        }
        return resposta(ResultadoEmpresa::Falhou, QStringLiteral("Erro na exclusão da empresa: ") + textoErro(e));
    }

    RespostaEmpresa ok = resposta(ResultadoEmpresa::Gravada);
    // The row is gone: the folder set aside goes now; what cannot be removed
    // stays aside, never again under the company's name.
    if (!aside.isEmpty() && !QDir(aside).removeRecursively())
        ok.aviso = QStringLiteral("Não foi possível apagar o diretório desta empresa!");
    // Only now are the operators unlinked: a refusal above kept them linked.
    try {
        db::Query q;
        q.setDatabaseName(sistema());
        // The operators are unlinked only after the row is gone; a failure here is only a warning.
        q.setSql(QStringLiteral("UPDATE TbOpr SET emp_opr = NULL WHERE emp_opr = :E"));
        q.setParam(QStringLiteral("E"), codigo);
        q.exec();
        t.tbOpr.refresh();
    } catch (const std::exception&) {
        ok.aviso = QStringLiteral("Não foi possível desvincular esta empresa do cadastro de operadores!");
    }
    try {
        // The refresh drops the deleted row from the cursor, and its errors are ignored.
        t.tbEmp.refresh();
    } catch (...) {
    }
    return ok;
}
