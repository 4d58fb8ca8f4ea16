#include "core/Sessao.h"

#include "core/Contexto.h"
#include "core/Senhas.h"
#include "platform/db/Database.h"
#include "platform/db/RowLocks.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/os/Paths.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {
const char* const MensagemPadroes = "Arquivos Padrões em processo de Backup! Acesso negado.";
const char* const OutrosControles[][2] = {
    {"Web.Ctr", "Arquivos em processo de envio para web! Acesso negado."},
    {"AtualProd.Ctr", "Arquivos em processo de Atualização de Produtos! Acesso negado."},
};
QString pastaPadroes() { return DiretorioRaiz + QStringLiteral("Tabelas"); }
} // namespace

QString ArquivoDeControlePresente() {
    if (DiretorioRaiz.isEmpty())
        return {};
    const SituacaoMarcador padroes = LeSituacaoMarcador(pastaPadroes());
    if (padroes.existe) {
        QString texto = QString::fromUtf8(MensagemPadroes) + QStringLiteral("\r\n");
        if (padroes.emAndamento)
            texto += QStringLiteral("Backup/restauração iniciado por ") + padroes.autor() +
                     QStringLiteral(" ainda em andamento.\r\nAguarde o seu término e entre novamente.");
        else if (padroes.restauracaoPendente)
            texto += QStringLiteral("A restauração interrompida iniciada por ") + padroes.autor() +
                     QStringLiteral(" ainda precisa ser desfeita.\r\n") +
                     QStringLiteral("Peça a todos os operadores que saiam do sistema e entre novamente.");
        else
            texto += QStringLiteral("O backup/restauração iniciado por ") + padroes.autor() +
                     QStringLiteral(" não está mais em andamento.\r\n") +
                     QStringLiteral("Um operador de nível 0 pode liberar o acesso ao entrar no sistema.");
        return texto;
    }
    for (const auto& c : OutrosControles) {
        const QString caminho =
            paths::resolve(DiretorioRaiz + QStringLiteral("Tabelas\\") + QLatin1String(c[0]));
        if (QFileInfo::exists(caminho))
            return QString::fromUtf8(c[1]);
    }
    return {};
}

bool MarcadorPadroesAbandonado() {
    if (DiretorioRaiz.isEmpty())
        return false;
    for (const auto& c : OutrosControles)
        if (QFileInfo::exists(paths::resolve(DiretorioRaiz + QStringLiteral("Tabelas\\") + QLatin1String(c[0]))))
            return false;
    const SituacaoMarcador padroes = LeSituacaoMarcador(pastaPadroes());
    return padroes.existe && !padroes.emAndamento && !padroes.restauracaoPendente;
}

QString PerguntaMarcadorAbandonado() {
    const SituacaoMarcador padroes = LeSituacaoMarcador(pastaPadroes());
    return QString::fromUtf8(MensagemPadroes) + QStringLiteral("\r\nArquivo de controle deixado por ") +
           padroes.autor() + QStringLiteral(".\r\nNenhum backup ou restauração está em andamento: ") +
           QStringLiteral("o processo que o criou terminou sem removê-lo.\r\n") +
           QStringLiteral("Excluir o arquivo de controle e entrar no sistema?");
}

// ---- Backup markers ------------------------------------------------------

namespace {
// The name whose table byte in "Dados.lck" a backup run holds.
const QString NomeTravaBackup = QStringLiteral("Trava.bkp");
// The last line of a marker written by a run that holds the lock.
const QByteArray LinhaComTrava = QByteArrayLiteral("trava Dados.lck");
const QByteArray LinhaPendente = QByteArrayLiteral("restauracao pendente");
} // namespace

TravaDeBackup::TravaDeBackup() = default;
TravaDeBackup::~TravaDeBackup() = default;

bool TravaDeBackup::toma(const QString& pasta) {
    solta();
    auto arquivo = std::make_unique<db::LockFile>();
    try {
        arquivo->open(paths::resolve(pasta));
        if (!arquivo->lockTableExclusive(NomeTravaBackup))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    arquivo_ = std::move(arquivo);
    return true;
}

void TravaDeBackup::solta() {
    arquivo_.reset(); // closing the descriptor gives the lock back
}

bool TravaDeBackup::tomada() const {
    return arquivo_ != nullptr;
}

QString SituacaoMarcador::autor() const {
    if (operador.isEmpty())
        return QStringLiteral("(desconhecido)");
    return quando.isEmpty() ? operador : operador + QStringLiteral(" em ") + quando;
}

SituacaoMarcador LeSituacaoMarcador(const QString& pastaTexto) {
    SituacaoMarcador s;
    const QString pasta = paths::resolve(pastaTexto);
    s.caminho = paths::resolve(QStringLiteral("Trava.bkp"), pasta);
    if (!QFileInfo::exists(s.caminho))
        return s;
    s.existe = true;
    QFile f(s.caminho);
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> linhas = f.read(4096).split('\n');
        auto linha = [&](int i) { return i < linhas.size() ? QString::fromUtf8(linhas[i]).trimmed() : QString(); };
        s.operador = linha(0);
        s.quando = linha(1);
        s.estacao = linha(2);
        for (const QByteArray& l : linhas) {
            s.comTrava = s.comTrava || l.trimmed() == LinhaComTrava;
            s.restauracaoPendente = s.restauracaoPendente || l.trimmed() == LinhaPendente;
        }
    }
    // Probing takes the lock for a moment: free, nobody's run is alive.
    TravaDeBackup sonda;
    s.emAndamento = !sonda.toma(pasta);
    return s;
}

bool LiberaMarcadorAbandonado(const QString& pastaTexto) {
    const QString pasta = paths::resolve(pastaTexto);
    TravaDeBackup trava;
    if (!trava.toma(pasta))
        return false;
    // Read again under the lock: a swap a dead restore began is the repair's to undo.
    const SituacaoMarcador marcador = LeSituacaoMarcador(pasta);
    if (marcador.restauracaoPendente)
        return false;
    return !marcador.existe || QFile::remove(marcador.caminho);
}

bool MarcaRestauracaoPendente(const QString& caminho) {
    if (!QFileInfo::exists(caminho) && !GravaMarcadorBackup(caminho))
        return false;
    if (LeSituacaoMarcador(QFileInfo(caminho).path()).restauracaoPendente)
        return true;
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray linha = LinhaPendente + '\n';
    return f.write(linha) == linha.size() && f.flush();
}

bool GravaMarcadorBackup(const QString& caminho, const QDateTime& quando) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray texto = NomeOperador.toUtf8() + '\n' +
                             quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toUtf8() + '\n' +
                             QSysInfo::machineHostName().toUtf8() + '\n' + "pid " +
                             QByteArray::number(qint64(::getpid())) + '\n' + LinhaComTrava + '\n';
    return f.write(texto) == texto.size() && f.flush();
}

bool LocalizaOperadorPorSenha(db::Table& tbOpr, const QString& nome, const QString& senhaDigitada) {
    const QString senha = senhaDigitada.toUpper();
    tbOpr.refresh();
    tbOpr.setIndexFieldNames(QStringLiteral("nom_opr;sen_opr"));
    const db::Table::Bookmark antes = tbOpr.bookmark();
    if (nome.isEmpty() || !tbOpr.findKey({nome}))
        return false;
    // Several operators may share a name; each keeps its own hash.
    for (; !tbOpr.eof() && tbOpr.field(QStringLiteral("nom_opr")).asString() == nome; tbOpr.next()) {
        if (senhas::confere(senha, tbOpr.field(QStringLiteral("sen_opr")).asString()))
            return true;
    }
    if (antes.isValid())
        tbOpr.gotoBookmark(antes);
    return false;
}

namespace {
std::function<void(const QString&)> ganchoSessao;
void avisaPasso(const char* passo) {
    if (ganchoSessao)
        ganchoSessao(QString::fromLatin1(passo));
}

// How long a login waits for a row another cursor holds before it takes the
// holder for a live session. A sweep or a test of another station holds a
// row only for its delete and commit; a session holds it until its exit.
constexpr std::chrono::milliseconds EsperaLinhaOcupada{2000};
constexpr std::chrono::milliseconds IntervaloLinhaOcupada{20};

bool linhaDoOperador(db::Table& log, int codigoOperador, const QString& sistema) {
    return log.field(QStringLiteral("cod_opr")).asInteger() == codigoOperador &&
           log.field(QStringLiteral("sis_opr")).asString().trimmed().compare(sistema, Qt::CaseInsensitive) == 0;
}
} // namespace

void InstalaGanchoSessao(std::function<void(const QString& passo)> gancho) {
    ganchoSessao = std::move(gancho);
}

ResultadoSessao TomaSessao(db::Table& tbOprLog, int codigoOperador) {
    if (tbOprLog.state() == db::State::Edit || tbOprLog.state() == db::State::Insert)
        tbOprLog.cancel();
    tbOprLog.close();
    tbOprLog.open();
    tbOprLog.setIndexFieldNames(QStringLiteral("cod_opr;sis_opr"));
    const QString sistema = QString::fromLatin1(CodigoAplicacao);
    const auto prazo = std::chrono::steady_clock::now() + EsperaLinhaOcupada;
    const auto noPrazo = [&] { return std::chrono::steady_clock::now() < prazo; };
    // Each turn finds the row again: between a find and the edit another
    // station's login may sweep it (its station died) and a new row, maybe
    // another operator's, take its row id.
    for (;;) {
        tbOprLog.refresh();
        if (!tbOprLog.findKey({codigoOperador, sistema})) {
            tbOprLog.append();
            tbOprLog.field(QStringLiteral("cod_opr")).setInteger(codigoOperador);
            tbOprLog.field(QStringLiteral("sis_opr")).setString(sistema);
            try {
                tbOprLog.post();
            } catch (const db::Error&) {
                // Another station appended the same row a moment before.
                tbOprLog.cancel();
                tbOprLog.refresh();
                if (!tbOprLog.findKey({codigoOperador, sistema}))
                    throw;
            }
        }
        avisaPasso("achada");
        db::EditResult r;
        try {
            r = tbOprLog.edit();
        } catch (const db::Error&) {
            // Swept between the find and the edit.
            if (!noPrazo())
                throw;
            continue;
        }
        if (r == db::EditResult::Granted) {
            // The edit read the row again under its lock: it may be another's
            // that took the swept row's id. Given back at once.
            if (linhaDoOperador(tbOprLog, codigoOperador, sistema))
                return ResultadoSessao::Tomada;
            tbOprLog.cancel();
            continue;
        }
        if (r == db::EditResult::Aborted)
            return ResultadoSessao::JaLogado;
        // Held by another cursor: a live session keeps it, a sweep or a test
        // gives it back in a moment.
        avisaPasso("ocupada");
        if (!noPrazo())
            return ResultadoSessao::JaLogado;
        QThread::msleep(static_cast<unsigned long>(IntervaloLinhaOcupada.count()));
    }
}

bool LinhaDeSessaoViva(const db::Table& log) {
    avisaPasso("sondada");
    return log.isRowHeldElsewhere();
}

bool SessaoViva(const QString& pastaSistema, int codigoOperador, const QString& sistema) {
    db::Table sonda;
    sonda.setDatabaseName(pastaSistema);
    sonda.setTableName(QStringLiteral("TbOprLog"));
    sonda.open();
    sonda.setIndexFieldNames(QStringLiteral("cod_opr;sis_opr"));
    return sonda.findKey({codigoOperador, sistema}) && LinhaDeSessaoViva(sonda);
}

void LimpaSessoesMortas(const QString& pastaSistema) {
    // A folder without session rows (no system tables yet) has none to sweep.
    if (!db::Database::instance().exists(pastaSistema, QStringLiteral("TbOprLog")))
        return;
    db::Table log;
    log.setDatabaseName(pastaSistema);
    log.setTableName(QStringLiteral("TbOprLog"));
    log.open();
    const QString sistema = QString::fromLatin1(CodigoAplicacao);
    QList<int> codigos;
    for (log.first(); !log.eof(); log.next())
        if (log.field(QStringLiteral("sis_opr")).asString().trimmed().compare(sistema, Qt::CaseInsensitive) == 0)
            codigos << int(log.field(QStringLiteral("cod_opr")).asInteger());
    // The rows a live station holds are left without being touched.
    log.setIndexFieldNames(QStringLiteral("cod_opr;sis_opr"));
    QList<int> mortas;
    for (const int codigo : std::as_const(codigos))
        if (log.findKey({codigo, sistema}) && !LinhaDeSessaoViva(log))
            mortas << codigo;
    if (mortas.isEmpty())
        return;
    // The write lock first, then each row's: a row is held from its edit to
    // the commit (a login that finds it held waits that long), never through
    // a wait for another station's write. Inside the unit the row found is
    // the row deleted.
    db::WriteUnit unidade(pastaSistema);
    log.refresh();
    for (const int codigo : std::as_const(mortas)) {
        if (!log.findKey({codigo, sistema}) || log.edit() != db::EditResult::Granted)
            continue; // gone, or taken by its operator's login meanwhile
        avisaPasso("retida");
        log.remove();
    }
    unidade.commit();
}

void RemoveSessao(db::Table& tbOprLog, int codigoOperador) {
    if (!tbOprLog.isOpen())
        tbOprLog.open();
    const QString sistema = QString::fromLatin1(CodigoAplicacao);
    if (tbOprLog.state() == db::State::Edit &&
        tbOprLog.field(QStringLiteral("cod_opr")).asInteger() == codigoOperador &&
        tbOprLog.field(QStringLiteral("sis_opr")).asString() == sistema) {
        // Deleted under the lock it already holds, so no other station slips in.
        tbOprLog.remove();
        return;
    }
    // The row is no longer held by this cursor: it is sought and deleted
    // when found. A row another station holds keeps its lock and stays.
    if (tbOprLog.state() != db::State::Browse)
        tbOprLog.cancel();
    tbOprLog.refresh();
    tbOprLog.setIndexFieldNames(QStringLiteral("cod_opr;sis_opr"));
    if (tbOprLog.findKey({codigoOperador, sistema}))
        tbOprLog.remove();
}

void CarregaOperador(db::Table& tbOpr) {
    MesPeriodo = tbOpr.field(QStringLiteral("mes_opr")).asString().left(2);
    AnoPeriodo = tbOpr.field(QStringLiteral("ano_opr")).asString().left(2);
    DefineOperador(int32_t(tbOpr.field(QStringLiteral("cod_opr")).asInteger()),
                   tbOpr.field(QStringLiteral("nom_opr")).asString(),
                   tbOpr.field(QStringLiteral("sen_opr")).asString(),
                   int32_t(tbOpr.field(QStringLiteral("niv_opr")).asInteger()));
    LoteAtual = tbOpr.field(QStringLiteral("lot_opr")).asString().left(8);
}

ListaOperadores MontaListaOperadores(db::Table& tbOpr, const QString& usuarioRede) {
    ListaOperadores lista;
    QString preferido;
    const QString usuario = usuarioRede.toUpper();
    tbOpr.refresh();
    tbOpr.setIndexName(QString());
    for (tbOpr.first(); !tbOpr.eof(); tbOpr.next()) {
        const QString nome = tbOpr.field(QStringLiteral("nom_opr")).asString();
        lista.nomes << nome;
        if (!usuario.isEmpty() && nome.toUpper() == usuario)
            preferido = nome;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lista.nomes.begin(), lista.nomes.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    if (!lista.nomes.isEmpty())
        lista.selecionado = preferido.isEmpty() ? 0 : int(lista.nomes.indexOf(preferido));
    return lista;
}
