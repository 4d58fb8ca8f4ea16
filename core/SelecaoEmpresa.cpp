/*
 * Keeps a captured copy of the working company's row and runs the steps that turn a TbEmp row into
 * the working company. EmpresaDeTrabalho serves the capture and re-reads it through leEmpresa
 * whenever GeracaoEmpresa has moved or the row was missing. abreEmpresa is shared by three
 * callers: SelecionaEmpresa, after its same-company test; SelecionaEmpresaDoBotao, after the level
 * test and closing other windows; and AbreEmpresaDoOperador, used by the login after
 * PosicionaEmpresaDoOperador has placed the cursor. Window work goes through ServicosSelecao hooks
 * called via chama, which skips empty hooks.
 */
#include "core/SelecaoEmpresa.h"

#include "core/Contexto.h"
#include "core/OperadorLogado.h"
#include "core/Periodo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The captured row and the company change it belongs to.
struct EmpresaCapturada {
    DadosEmpresa dados;
    // The GeracaoEmpresa value at the time of the read. lida stays false until the first read, so
    // an initial generation 0 is never taken as current.
    uint32_t geracao = 0;
    bool lida = false;
};

EmpresaCapturada& capturada() {
    static EmpresaCapturada c;
    return c;
}

// Answers an empty value (codigo 0) when there is no code, no root folder, no row or a query
// error. codigo is set only after every column has loaded, so a failure never passes for a found
// row.
DadosEmpresa leEmpresa(int codigo) {
    DadosEmpresa d;
    if (codigo == 0 || DiretorioRaiz.isEmpty())
        return d;
    try {
        db::Query q;
        q.setName(QStringLiteral("QEmpresaDeTrabalho"));
        q.setDatabaseName(paths::join(DiretorioRaiz, QStringLiteral("Tabelas")));
        q.setSql(QStringLiteral("SELECT * FROM TbEmp WHERE cod_emp = :COD"));
        q.setParam(QStringLiteral("COD"), codigo);
        q.open();
        if (q.isEmpty())
            return d;
        for (int i = 0; i < q.fieldCount(); ++i)
            d.colunas.insert(q.fieldInfos().at(i).name.toLower(), q.field(i).asString());
    } catch (const db::Error& e) {
        GravaErroSQL(e.queryName(), QString(), e.sqlText());
        return d;
    }
    d.codigo = codigo;
    d.configuracao = ConfiguracaoEmpresa(d.texto(QStringLiteral("cfg_emp")));
    d.livros = ConfiguracaoLivros(d.texto(QStringLiteral("lfc_emp")));
    return d;
}

void chama(const std::function<void()>& f) {
    if (f)
        f();
}

void chama(const std::function<void(bool)>& f, bool a) {
    if (f)
        f(a);
}

void chama(const std::function<void(const QString&)>& f, const QString& a) {
    if (f)
        f(a);
}

// Steps shared by the company window and the login, from re-reading the
// tables on.
bool abreEmpresa(TabelasSelecao t, const ServicosSelecao& s) {
    // Both tables are re-read first, so the test for companies and the operator row see other
    // stations' changes.
    t.tbEmp.refresh();
    t.tbOpr.refresh();
    if (t.tbEmp.isEmpty()) {
        msg::information(QStringLiteral("Não há empresas para selecionar!"));
        LimpaEmpresaDeTrabalho();
        chama(s.mostraEmpresa, QString());
        return false;
    }

    // The grid is detached and events are processed before the slow steps. Every later way out,
    // failure or success, calls liberaGrade.
    chama(s.congelaGrade);
    QCoreApplication::processEvents();

    const int codigo = int(t.tbEmp.field(QStringLiteral("cod_emp")).asInteger());
    const int central = CodigoCentralDe(codigo, int(t.tbEmp.field(QStringLiteral("cen_emp")).asInteger()));
    const QString nome = t.tbEmp.field(QStringLiteral("nom_emp")).asString();

    // The central folder is created without a check. Only the company's own folder is tested again
    // after its creation.
    paths::mkpath(PastaFisicaDaEmpresa(central));
    const QString pasta = PastaFisicaDaEmpresa(codigo);
    if (!QFileInfo(paths::resolve(pasta)).isDir())
        paths::mkpath(pasta);
    if (!QFileInfo(paths::resolve(pasta)).isDir()) {
        msg::information(QStringLiteral("Não foi possível criar o diretório da empresa!"));
        chama(s.liberaGrade);
        QCoreApplication::processEvents();
        return false;
    }
    // The repair hook may clear the marker, so the marker is tested a second time below.
    if (EmpresaEmBackup(codigo) && s.reparaBackup)
        s.reparaBackup(codigo);
    if (EmpresaEmBackup(codigo)) {
        msg::information(QStringLiteral("Empresa está em processo de backup. Seleção não disponível!"));
        chama(s.liberaGrade);
        QCoreApplication::processEvents();
        return false;
    }

    AmpulhetaTemporaria ampulheta;
    chama(s.habilitaJanelaEmpresa, false);
    // The row is captured right after the definition, so readers see the new company at once.
    DefineEmpresaDeTrabalho(codigo, central, PastaDaEmpresa(codigo), PastaDaEmpresa(central));
    AtualizaEmpresaDeTrabalho();
    // The working batch belongs to the previous company: it is given up
    // before the data module is built, which would otherwise verify (and
    // create) that batch's table in the new company's folder.
    LoteAtual.clear();
    chama(s.recriaModuloEmpresa);
    chama(s.habilitaJanelaEmpresa, true);
    chama(s.liberaGrade);

    // The operator's row records the company for the next login; when another
    // station holds that row the selection still stands, only unrecorded, so
    // the context stays whole.
    chama(s.limpaPainelLote);
    // Failing to record the operator's row does not undo the selection: the function still answers
    // true.
    if (LocalizaOperadorLogado(t.tbOpr) && t.tbOpr.edit() == db::EditResult::Granted) {
        try {
            // lot_opr is emptied to match LoteAtual, which was cleared above.
            t.tbOpr.field(QStringLiteral("lot_opr")).clear();
            t.tbOpr.field(QStringLiteral("emp_opr")).setInteger(codigo);
            if (!t.tbOpr.post())
                t.tbOpr.cancel();
        } catch (const db::Error&) {
            t.tbOpr.cancel();
        }
    }

    chama(s.mostraEmpresa, CodigoEmTresDigitos(codigo) + QStringLiteral(" - ") + nome);
    return true;
}

} // namespace

const DadosEmpresa& EmpresaDeTrabalho() {
    EmpresaCapturada& c = capturada();
    // A row missing when last read is looked for again (it may have come since).
    if (!c.lida || c.geracao != GeracaoEmpresa || (c.dados.codigo == 0 && CodigoEmpresa != 0))
        AtualizaEmpresaDeTrabalho();
    // The reference points at the static capture, so a later re-read changes what a caller already
    // holding it sees.
    return c.dados;
}

ConfiguracaoEmpresa ConfiguracaoDeTrabalho() {
    // The result is a copy, taken from the capture, which is refreshed first if stale.
    return EmpresaDeTrabalho().configuracao;
}

void AtualizaEmpresaDeTrabalho() {
    EmpresaCapturada& c = capturada();
    c.dados = leEmpresa(CodigoEmpresa);
    c.geracao = GeracaoEmpresa;
    c.lida = true;
}

ServicosSelecao& ServicosSelecaoDoPrograma() {
    static ServicosSelecao servicos;
    return servicos;
}

QString CodigoEmTresDigitos(int codigo) {
    // Codes are zero-padded to width 3 and cut to 3: 7 gives "007", 1234 gives "123".
    return QStringLiteral("%1").arg(codigo, 3, 10, QLatin1Char('0')).left(3);
}

QString PastaDaEmpresa(int codigo) {
    // The two folder forms differ only in the case of "TABELAS".
    return DiretorioRaiz + QStringLiteral("TABELAS\\") + CodigoEmTresDigitos(codigo);
}

QString PastaFisicaDaEmpresa(int codigo) {
    return DiretorioRaiz + QStringLiteral("Tabelas\\") + CodigoEmTresDigitos(codigo);
}

QString MarcadorBackupDaEmpresa(int codigo) {
    return PastaFisicaDaEmpresa(codigo) + QStringLiteral("\\trava.bkp");
}

bool EmpresaEmBackup(int codigo) {
    // Only the marker's existence counts; its content is never read.
    return QFileInfo::exists(paths::resolve(MarcadorBackupDaEmpresa(codigo)));
}

int CodigoCentralDe(int codigoEmpresa, int cenEmp) {
    return cenEmp == 0 ? codigoEmpresa : cenEmp;
}

bool NivelPermiteEmpresa(int nivelOperador, int nivelEmpresa) {
    // A lower number is a higher level: operator level 1 may open a level-2 company, but operator
    // level 3 is refused on it.
    return nivelOperador <= nivelEmpresa;
}

bool SelecionaEmpresa(TabelasSelecao t, const ServicosSelecao& s) {
    // An empty table skips this test, and abreEmpresa then reports that there are no companies.
    if (!t.tbEmp.isEmpty() && t.tbEmp.field(QStringLiteral("cod_emp")).asInteger() == CodigoEmpresa) {
        msg::information(QStringLiteral("Esta empresa já está selecionada!"));
        return false;
    }
    return abreEmpresa(t, s);
}

bool SelecionaEmpresaDoBotao(TabelasSelecao t, const ServicosSelecao& s) {
    const bool outra =
        t.tbEmp.isEmpty() || t.tbEmp.field(QStringLiteral("cod_emp")).asInteger() != CodigoEmpresa;
    // For the company already working, SelecionaEmpresa only refuses, so the level test and window
    // closing are skipped.
    if (!outra)
        return SelecionaEmpresa(t, s);

    const int nivelEmpresa = int(t.tbEmp.field(QStringLiteral("niv_emp")).asInteger());
    // Without the operator's row the level cannot be checked: no company opens.
    if (!LocalizaOperadorLogado(t.tbOpr)) {
        OperadorLogadoAusente(QStringLiteral("Operador não encontrado : ") + NomeOperador);
        return false;
    }
    if (!NivelPermiteEmpresa(int(t.tbOpr.field(QStringLiteral("niv_opr")).asInteger()), nivelEmpresa)) {
        msg::information(QStringLiteral("Operador com Nível não permitido para acessar esta empresa!"));
        return false;
    }
    // The company data module is rebuilt only once no other window uses it.
    chama(s.habilitaMenus, false);
    // A missing close hook counts as every window closed.
    if (s.fechaOutrasJanelas && !s.fechaOutrasJanelas()) {
        chama(s.habilitaMenus, true);
        return false;
    }
    const bool selecionada = SelecionaEmpresa(t, s);
    // On success the menus are left disabled here.
    if (!selecionada)
        chama(s.habilitaMenus, true);
    return selecionada;
}

void PosicionaEmpresaDoOperador(TabelasSelecao t, int empOpr) {
    t.tbEmp.refresh();
    // The index on cod_emp makes findKey search by company code and makes first() the lowest code.
    t.tbEmp.setIndexFieldNames(QStringLiteral("cod_emp"));
    if (empOpr != 0) {
        if (!t.tbEmp.findKey({empOpr})) {
            msg::information(
                QStringLiteral("Empresa selecionada não encontrada!\r\nSelecione outra para trabalho."));
        } else {
            const int central =
                CodigoCentralDe(empOpr, int(t.tbEmp.field(QStringLiteral("cen_emp")).asInteger()));
            paths::mkpath(PastaFisicaDaEmpresa(central));
            paths::mkpath(PastaFisicaDaEmpresa(empOpr));
            // Backup only warns here. The cursor stays on the company, and abreEmpresa refuses it
            // later.
            if (EmpresaEmBackup(empOpr))
                msg::warning(QStringLiteral("A empresa selecionada está em processo de backup!\r\n"
                                            "Empresa temporariamente não disponível."));
            return;
        }
    }
    // Reached when empOpr is 0 or not found.
    t.tbEmp.first();
}

bool AbreEmpresaDoOperador(TabelasSelecao t, const ServicosSelecao& s) {
    // Without the same-company test, the login can reopen the company already in CodigoEmpresa.
    return abreEmpresa(t, s);
}
