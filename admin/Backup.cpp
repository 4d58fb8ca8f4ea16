#include "admin/Backup.h"

#include "admin/Backup7z.h"
#include "admin/BackupAntigo.h"
#include "admin/Restauracao.h"
#include "admin/TrocaOperador.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Periodo.h"
#include "core/RegistroTabelas.h"
#include "core/SelecaoEmpresa.h"
#include "core/Sessao.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "libs/vispo/Vispo.h"
#include "platform/archive/Compactador.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

QString tresDigitos(int n) { return QStringLiteral("%1").arg(n, 3, 10, QChar(u'0')); }

// The session rows this program holds: its operator's, and the one another
// cursor of the system data module keeps in edit (the operator switch).
QSet<int> operadoresDestePrograma() {
    QSet<int> codigos{CodigoOperador};
    if (TabPadroes) {
        const SessoesRetidas retidas = LeSessoesRetidas(TabPadroes->TbOprLog, TabPadroes->TbOprLog1);
        for (int codigo : {retidas.login, retidas.troca})
            if (codigo != 0)
                codigos << codigo;
    }
    return codigos;
}

QString pastaDoItem(int codigo) {
    return codigo == 0 ? PastaSistema() : PastaSistema() + u'\\' + tresDigitos(codigo);
}

// The companies whose central company is `codigo` (itself included).
QSet<int> empresasComCentral(int codigo) {
    QSet<int> empresas{codigo};
    if (!db::Database::instance().exists(PastaSistema(), QStringLiteral("TbEmp")))
        return empresas;
    db::Table emp;
    emp.setDatabaseName(PastaSistema());
    emp.setTableName(QStringLiteral("TbEmp"));
    emp.open();
    for (emp.first(); !emp.eof(); emp.next()) {
        const int cod = int(emp.field(QStringLiteral("cod_emp")).asInteger());
        if (CodigoCentralDe(cod, int(emp.field(QStringLiteral("cen_emp")).asInteger())) == codigo)
            empresas << cod;
    }
    return empresas;
}

// The status text of an old-format run's progress.
QString textoProgresso(const QString& nome, backupantigo::Acao acao) {
    QString n = nome;
    n.replace(u'/', u'\\');
    const qsizetype i = n.indexOf(QStringLiteral("\\Tabelas"), 0, Qt::CaseInsensitive);
    const QString curto = i >= 0 ? n.mid(i) : n;
    switch (acao) {
    case backupantigo::Acao::Inicio:
        return QStringLiteral("Iniciando processo");
    case backupantigo::Acao::Compactando:
        return QStringLiteral("Compactando arquivo: ...") + curto;
    case backupantigo::Acao::Descompactando:
        return QStringLiteral("Descompactanto arquivo: ...") + curto;
    case backupantigo::Acao::Copiando:
        return QStringLiteral("Copiando arquivo: ...") + curto;
    case backupantigo::Acao::Fim:
        return QStringLiteral("Processo concluído");
    case backupantigo::Acao::Aguardando:
        return backup7z::TextoAguardando;
    }
    return {};
}

QStringList mascarasTabelas(const QString& pasta) {
    QStringList m;
    for (const char* e : {"*.db", "*.mb", "*.p*", "*.y*", "*.x*"})
        m << pasta + u'\\' + QLatin1String(e);
    return m;
}

// What runs that died left in the data folder: restore stagings with no
// swap to undo, and custom-backup stagings.
void removeRestosAbandonados() {
    RemoveAreasAbandonadas(DiretorioRaiz);
    backup7z::RemovePersonalizadosAbandonados(DiretorioRaiz);
}

// The folders where archives are written unless the operator names another:
// the one the program's INI keeps, and the file dialog's.
QStringList pastasDeBackup() {
    QStringList pastas;
    for (const QString& pasta : {QFileInfo(paths::resolve(CaminhoBackupPadrao())).absolutePath(),
                                 paths::resolve(PastaPrograma() + QStringLiteral("Backup"))})
        if (!pasta.isEmpty() && QFileInfo(pasta).isDir() && !pastas.contains(pasta))
            pastas << pasta;
    return pastas;
}

// Lets the storage session go of a folder whose files are about to be read whole.
void soltaPasta(const QString& pasta) {
    try {
        db::Database::instance().closeFolder(pasta);
    } catch (...) {
        // Cursors still open elsewhere: the files are read as they stand.
    }
}

// What the system folder `pasta` (file system path or system text) holds
// that a restore of the standard files replaces: its companies, with their
// last backup, and its operators.
struct ListasDoSistema {
    QMap<int, QString> empresas;   // code -> "NNN - name"
    QMap<int, QDateTime> backups;  // code -> last backup
    QMap<int, QString> operadores; // code -> name
};

ListasDoSistema listasDaPasta(const QString& pasta) {
    ListasDoSistema l;
    db::Database& banco = db::Database::instance();
    if (banco.exists(pasta, QStringLiteral("TbEmp"))) {
        db::Table emp;
        emp.setDatabaseName(pasta);
        emp.setTableName(QStringLiteral("TbEmp"));
        emp.open();
        for (emp.first(); !emp.eof(); emp.next()) {
            const int codigo = int(emp.field(QStringLiteral("cod_emp")).asInteger());
            l.empresas.insert(codigo, tresDigitos(codigo) + QStringLiteral(" - ") +
                                          emp.field(QStringLiteral("nom_emp")).asString());
            l.backups.insert(codigo, emp.field(QStringLiteral("bac_emp")).asDateTime());
        }
    }
    if (banco.exists(pasta, QStringLiteral("TbOpr"))) {
        db::Table opr;
        opr.setDatabaseName(pasta);
        opr.setTableName(QStringLiteral("TbOpr"));
        opr.open();
        for (opr.first(); !opr.eof(); opr.next())
            l.operadores.insert(int(opr.field(QStringLiteral("cod_opr")).asInteger()),
                                opr.field(QStringLiteral("nom_opr")).asString());
    }
    return l;
}

QString textoDataBackup(const QDateTime& quando) {
    if (!quando.isValid() || quando.date() == QDate(1899, 12, 30))
        return QStringLiteral("nunca efetuado");
    return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Before the standard files staged in `preparada` replace the live ones,
// the operator hears what the archive's lists take away: the companies
// registered since the backup leave the company list (their folders stay
// on disk), the operators registered since are gone, and the companies'
// last-backup dates go back to the archive's. Asked (default No) when a
// company or an operator leaves; true when nothing does or the operator
// confirmed. Nothing is written here.
bool confirmaOQueSai(const QString& preparada) {
    QStringList empresas, operadores, datas;
    QString desteOperador; // this station's own operator, when he leaves
    try {
        ListasDoSistema doArquivo;
        if (QFileInfo(paths::resolve(QStringLiteral("Dados.db"), preparada)).isFile())
            doArquivo = listasDaPasta(preparada);
        db::Database::instance().closeFolder(preparada);
        const ListasDoSistema vivas = listasDaPasta(PastaSistema());
        for (auto it = vivas.empresas.cbegin(); it != vivas.empresas.cend(); ++it) {
            if (!doArquivo.empresas.contains(it.key())) {
                empresas << it.value();
                continue;
            }
            const QString agora = textoDataBackup(vivas.backups.value(it.key()));
            const QString antes = textoDataBackup(doArquivo.backups.value(it.key()));
            if (agora != antes)
                datas << it.value() + QStringLiteral(": de ") + agora + QStringLiteral(" para ") + antes;
        }
        for (auto it = vivas.operadores.cbegin(); it != vivas.operadores.cend(); ++it)
            if (!doArquivo.operadores.contains(it.key())) {
                operadores << it.value() + QStringLiteral(" (código ") + QString::number(it.key()) + u')';
                if (it.key() == CodigoOperador)
                    desteOperador = it.value().trimmed();
            }
        // Its files are about to be replaced.
        soltaPasta(PastaSistema());
    } catch (const std::exception& e) {
        try {
            db::Database::instance().closeFolder(preparada);
        } catch (...) {
        }
        TrataErro(QStringLiteral("Não foi possível ler a lista de empresas."), e);
        return false;
    }
    if (empresas.isEmpty() && operadores.isEmpty())
        return true;
    QString texto;
    if (!empresas.isEmpty())
        texto += QStringLiteral("As empresas abaixo foram cadastradas depois deste backup e sairão da lista ") +
                 QStringLiteral("de empresas (suas pastas continuam no disco):\r\n") +
                 empresas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (!operadores.isEmpty())
        texto += QStringLiteral("Os operadores abaixo foram cadastrados depois deste backup e deixarão de ") +
                 QStringLiteral("existir:\r\n") + operadores.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The operator at work here leaves too: the station cannot go on as him.
    if (!desteOperador.isEmpty())
        texto += desteOperador + QStringLiteral(", o operador desta estação, está entre eles: ao fim da ") +
                 QStringLiteral("restauração esta estação volta à tela de entrada.\r\n");
    texto += datas.isEmpty()
                 ? QStringLiteral("As datas do último backup das empresas voltam às gravadas neste backup.\r\n")
                 : QStringLiteral("As datas do último backup voltam às gravadas neste backup:\r\n") +
                       datas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return msg::askYesNo(texto + QStringLiteral("Confirma a restauração?"), {}, msg::Answer::No);
}

// A run that ends without its work done says so in one box: why, when
// known, then how the run ended (boxes stacked one over another hide the
// window the operator clicks next).
void terminaSemSucesso(const QString& motivo, const QString& fim) {
    if (motivo.isEmpty())
        msg::information(fim);
    else
        msg::error(motivo + QStringLiteral("\r\n") + fim);
}

} // namespace

// ---- Content list ---------------------------------------------------------------

QStringList ListaConteudo(db::Table& tbEmp) {
    QStringList linhas{LinhaPadroes};
    for (tbEmp.first(); !tbEmp.eof(); tbEmp.next())
        linhas << tresDigitos(int(tbEmp.field(QStringLiteral("cod_emp")).asInteger())) + QStringLiteral(" - ") +
                      tbEmp.field(QStringLiteral("nom_emp")).asString();
    return linhas;
}

int CodigoDaLinha(const QString& linha) {
    if (linha.size() < 3)
        return -1;
    for (int i = 0; i < 3; ++i)
        if (linha[i] < u'0' || linha[i] > u'9')
            return -1;
    return linha.left(3).toInt();
}

QString CaminhoNaMensagem(const QString& caminho) {
    return QDir::toNativeSeparators(paths::resolve(caminho));
}

QString MarcadorBackup(int codigo) {
    return paths::resolve(QStringLiteral("Trava.bkp"), paths::resolve(pastaDoItem(codigo)));
}

// ---- Content lock -----------------------------------------------------------------

QString TravaConteudo::OperadorEmUso(int codigo) {
    const OperadorNoItem o = OperadorNoItemEmUso(codigo);
    return o.nome;
}

TravaConteudo::OperadorNoItem TravaConteudo::OperadorNoItemEmUso(int codigo) {
    const QSet<int> nossos = operadoresDestePrograma();
    // A data folder without operators (an empty one being restored into) has no one at work.
    if (!QFileInfo(paths::resolve(PastaSistema())).isDir() ||
        !db::Database::instance().exists(PastaSistema(), QStringLiteral("TbOpr")) ||
        !db::Database::instance().exists(PastaSistema(), QStringLiteral("TbOprLog")))
        return {};
    // A station works in a company's folder when the company is its working
    // company or that company's central company.
    const QSet<int> empresas = codigo == 0 ? QSet<int>() : empresasComCentral(codigo);
    db::Table opr;
    db::Table log;
    opr.setDatabaseName(PastaSistema());
    opr.setTableName(QStringLiteral("TbOpr"));
    log.setDatabaseName(PastaSistema());
    log.setTableName(QStringLiteral("TbOprLog"));
    opr.open();
    log.open();
    opr.setIndexFieldNames(QStringLiteral("cod_opr"));
    log.setIndexFieldNames(QStringLiteral("cod_opr"));
    for (opr.first(); !opr.eof(); opr.next()) {
        opr.refresh();
        const int cod = int(opr.field(QStringLiteral("cod_opr")).asInteger());
        if (nossos.contains(cod))
            continue;
        const int empresa = int(opr.field(QStringLiteral("emp_opr")).asInteger());
        if (codigo != 0 && !empresas.contains(empresa))
            continue;
        log.refresh();
        if (!log.findKey({cod}))
            continue;
        while (!log.eof() && log.field(QStringLiteral("cod_opr")).asInteger() == cod) {
            // A logged-in operator's session holds the row; tested without
            // taking it, so that operator's login is never kept waiting.
            if (LinhaDeSessaoViva(log))
                return {opr.field(QStringLiteral("nom_opr")).asString(), empresa};
            log.next();
        }
    }
    return {};
}

TravaConteudo::TravaConteudo(ServicosBackup servicos) : servicos_(std::move(servicos)) {}

bool TravaConteudo::Trava(int codigo) {
    OperadorNoItem operador;
    try {
        operador = OperadorNoItemEmUso(codigo);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na verificação dos operadores em uso!"), e);
        return false;
    }
    if (!operador.nome.isEmpty()) {
        msg::warning(QStringLiteral("O operador ") + operador.nome +
                     (codigo == 0 ? QStringLiteral(" está usando o sistema atualmente.")
                                  : QStringLiteral(" está usando a empresa ") + tresDigitos(operador.empresa) +
                                        QStringLiteral(" atualmente.")) +
                     QStringLiteral("\r\n") + QStringLiteral("Não poderá ser feito o backup/restauração enquanto ") +
                     QStringLiteral("\r\n") + QStringLiteral("houverem outros operadores no sistema."));
        return false;
    }

    const QString texto = codigo == 0 ? QStringLiteral("Já está sendo processado backup/restauração dos arquivos padrões!")
                                      : QStringLiteral("Já está sendo processado backup/restauração desta empresa!");
    const QString pasta = pastaDoItem(codigo);
    paths::mkpath(pasta);
    // The run's own lock, held until the unlock (or the run's death).
    auto trava = std::make_unique<TravaDeBackup>();
    if (!trava->toma(pasta)) {
        const SituacaoMarcador viva = LeSituacaoMarcador(pasta);
        msg::information(viva.existe ? texto + QStringLiteral("\r\nIniciado por ") + viva.autor() + u'.' : texto);
        return false;
    }
    const QString marcador = MarcadorBackup(codigo);
    const SituacaoMarcador situacao = LeSituacaoMarcador(pasta);
    // The lock is ours, so a marker present is a run's that is over. One
    // of ours (it held the lock) is cleared; any other may belong to a
    // program that takes no lock: a level-0 operator decides.
    if (situacao.existe && !situacao.comTrava) {
        if (NivelOperador != 0) {
            msg::information(texto);
            return false;
        }
        if (!msg::askYesNo(texto + QStringLiteral("\r\nArquivo de controle deixado por ") + situacao.autor() +
                               QStringLiteral(".\r\nSe nenhum backup ou restauração estiver em andamento, ") +
                               QStringLiteral("o arquivo pode ser excluído.\r\nExcluir o arquivo de controle?"),
                           {}, msg::Answer::No))
            return false;
    }
    if (situacao.existe && !QFile::remove(marcador)) {
        msg::error(QStringLiteral("Não foi possível excluir arquivo de controle de backup.\r\nAbandone o sistema e apaque o arquivo: \r\n") +
                   QDir::toNativeSeparators(marcador));
        return false;
    }
    if (!GravaMarcadorBackup(marcador)) {
        msg::error(codigo == 0 ? QStringLiteral("Não foi possível criar arquivo de travamento dos arquivos padrões!")
                               : QStringLiteral("Não foi possível criar arquivo de controle de \r\nbackup da empresa."));
        return false;
    }
    travados_ << codigo;
    travasSO_.emplace_back(codigo, std::move(trava));
    if (codigo == 0) {
        if (servicos_.liberaPadroes)
            servicos_.liberaPadroes();
    } else if (codigo == CodigoEmpresa && servicos_.liberaEmpresa) {
        servicos_.liberaEmpresa();
    }
    // A restore of this item killed half-way left its journal: with the
    // item ours and its tables closed, the data it had replaced comes back.
    if (ItensInterrompidos(DiretorioRaiz).contains(codigo)) {
        soltaPasta(pasta);
        RecuperaRestauracoes(DiretorioRaiz, {codigo});
        // Never a backup or a restore over a half-swapped folder.
        if (ItensInterrompidos(DiretorioRaiz).contains(codigo)) {
            msg::error(QStringLiteral("Não foi possível desfazer a restauração interrompida ") +
                       (codigo == 0 ? QStringLiteral("dos arquivos padrões.")
                                    : QStringLiteral("da empresa ") + tresDigitos(codigo) + u'.'));
            return false;
        }
    }
    return true;
}

void TravaConteudo::Destrava() {
    const QList<int> codigos = travados_;
    travados_.clear();
    bool terminar = false;
    // A swap this run could neither finish nor undo keeps its items closed.
    const QList<int> interrompidos = ItensInterrompidos(DiretorioRaiz);
    for (int codigo : codigos) {
        const QString marcador = MarcadorBackup(codigo);
        const bool pendente = interrompidos.contains(codigo) && MarcaRestauracaoPendente(marcador);
        // A marker that cannot go is reported; the data modules come back all the same.
        const bool removido = pendente || !QFileInfo::exists(marcador) || QFile::remove(marcador);
        // The run's lock goes with its marker (a marker that could not go
        // stays stale, never live).
        for (auto it = travasSO_.begin(); it != travasSO_.end(); ++it)
            if (it->first == codigo) {
                travasSO_.erase(it);
                break;
            }
        if (!removido)
            msg::error((codigo == 0 ? QStringLiteral("Não foi possível excluir arquivo de controle de travamento.")
                                    : QStringLiteral("Não foi possível excluir arquivo de controle de backup.")) +
                       QStringLiteral("\r\nAbandone o sistema e apaque o arquivo: \r\n") +
                       QDir::toNativeSeparators(marcador));
        if (codigo == 0) {
            if (servicos_.criaPadroes && !servicos_.criaPadroes()) {
                TrataErro(QStringLiteral("Não foi possível abrir as tabelas padrões.\r\nO sistema será terminado!"),
                          QString());
                terminar = true;
                continue;
            }
            if (servicos_.retomaSessoes)
                servicos_.retomaSessoes();
        } else if (codigo == CodigoEmpresa && servicos_.criaEmpresa && !servicos_.criaEmpresa()) {
            TrataErro(QStringLiteral("Não foi possível abrir as tabelas da empresa em uso.\r\nO sistema será terminado!"),
                      QString());
            terminar = true;
        }
    }
    if (terminar && servicos_.termina)
        servicos_.termina();
}

TravaConteudo::~TravaConteudo() {
    if (!travados_.isEmpty())
        Destrava();
}

// ---- Start-up repair ------------------------------------------------------------

void ReparaBackupsInterrompidos(const QList<int>& escolhidos) {
    if (DiretorioRaiz.isEmpty())
        return;
    QList<int> itens = escolhidos;
    const QList<int> interrompidos = ItensInterrompidos(DiretorioRaiz);
    // Items a dead restore had put back in full before it died stay so:
    // they are told as restored, never as undone.
    QList<int> restaurados = ItensRestauradosInterrompidos(DiretorioRaiz);
    if (!escolhidos.isEmpty())
        restaurados.removeIf([&escolhidos](int codigo) { return !escolhidos.contains(codigo); });
    if (itens.isEmpty()) {
        // What a run killed before its swap staged has nothing to undo: it goes,
        // and so do the custom stagings and provisional archives of dead backups.
        removeRestosAbandonados();
        for (const QString& pasta : pastasDeBackup())
            backup7z::RemoveProvisoriosAbandonados(pasta);
        // Every item that may need it: the standard files, each company folder,
        // and whatever an interrupted swap names.
        itens << 0;
        for (const QString& nome :
             QDir(paths::resolve(PastaSistema())).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const int codigo = CodigoDaLinha(nome);
            if (nome.size() == 3 && codigo > 0 && !itens.contains(codigo))
                itens << codigo;
        }
        for (int codigo : interrompidos)
            if (!itens.contains(codigo))
                itens << codigo;
    }

    QStringList desfeitos, liberados, pendentes;
    auto nomeDoItem = [](int codigo) {
        return codigo == 0 ? QStringLiteral("dos arquivos padrões") : QStringLiteral("da empresa ") + tresDigitos(codigo);
    };
    for (int codigo : itens) {
        const QString pasta = pastaDoItem(codigo);
        if (!QFileInfo(paths::resolve(pasta)).isDir() && !interrompidos.contains(codigo))
            continue;
        const SituacaoMarcador antes = LeSituacaoMarcador(pasta);
        const bool interrompido = interrompidos.contains(codigo);
        if (!interrompido && !(antes.existe && antes.comTrava))
            continue;
        paths::mkpath(pasta);
        TravaDeBackup trava;
        if (!trava.toma(pasta))
            continue; // a run still at work: its own business
        // Files are never renamed under stations at work in the item.
        QString operador;
        try {
            operador = TravaConteudo::OperadorEmUso(codigo);
        } catch (const std::exception&) {
            operador = QStringLiteral("?");
        }
        if (!operador.isEmpty()) {
            if (interrompido) {
                pendentes << nomeDoItem(codigo);
                // The folder stays closed, its marker never offered, until the swap is undone.
                MarcaRestauracaoPendente(MarcadorBackup(codigo));
            }
            continue;
        }
        if (interrompido) {
            soltaPasta(pasta);
            RecuperaRestauracoes(DiretorioRaiz, {codigo});
            if (ItensInterrompidos(DiretorioRaiz).contains(codigo)) {
                pendentes << nomeDoItem(codigo);
                MarcaRestauracaoPendente(MarcadorBackup(codigo));
                continue; // the marker stays: the data is not whole yet
            }
            desfeitos << nomeDoItem(codigo);
        }
        const SituacaoMarcador marcador = LeSituacaoMarcador(pasta);
        if (marcador.existe && marcador.comTrava && QFile::remove(marcador.caminho))
            liberados << nomeDoItem(codigo) + u' ' +
                             (marcador.operador.isEmpty() ? marcador.autor()
                                                          : u'(' + marcador.autor() + u')');
    }
    QStringList partes;
    if (!desfeitos.isEmpty())
        partes << QStringLiteral("A restauração interrompida ") + desfeitos.join(QStringLiteral(", ")) +
                      QStringLiteral(" foi desfeita: os dados anteriores a ela foram mantidos.");
    QStringList mantidos;
    for (int codigo : restaurados)
        mantidos << nomeDoItem(codigo);
    if (!mantidos.isEmpty())
        partes << QStringLiteral("A restauração ") + mantidos.join(QStringLiteral(", ")) +
                      QStringLiteral(" foi concluída antes da interrupção: ") +
                      (mantidos.size() > 1 ? QStringLiteral("esses itens continuam restaurados.")
                                           : QStringLiteral("o item continua restaurado."));
    if (!liberados.isEmpty())
        partes << QStringLiteral("O backup/restauração interrompido ") + liberados.join(QStringLiteral(", ")) +
                      QStringLiteral(" não está mais em andamento: o acesso foi liberado.");
    if (!pendentes.isEmpty())
        partes << QStringLiteral("A restauração interrompida ") + pendentes.join(QStringLiteral(", ")) +
                      QStringLiteral(" não pôde ser desfeita enquanto houver operadores usando esses arquivos.") +
                      QStringLiteral("\r\nPeça a todos que saiam do sistema e entre novamente.");
    if (!partes.isEmpty())
        msg::information(partes.join(QStringLiteral("\r\n")));
}

// ---- Stamp and structure check ---------------------------------------------------

bool CarimbaBackup(const QList<int>& empresas, const QDateTime& quando) {
    if (empresas.isEmpty())
        return true;
    try {
        db::Table emp;
        emp.setDatabaseName(PastaSistema());
        emp.setTableName(QStringLiteral("TbEmp"));
        emp.open();
        emp.setIndexFieldNames(QStringLiteral("cod_emp"));
        bool tudo = true;
        for (int codigo : empresas) {
            if (!emp.findKey({codigo}) || emp.edit() != db::EditResult::Granted) {
                tudo = false;
                continue;
            }
            emp.field(QStringLiteral("bac_emp")).setDateTime(quando);
            if (!emp.post()) {
                emp.cancel();
                tudo = false;
            }
        }
        if (!tudo)
            msg::error(QStringLiteral("Erro na atualização da data do backup na empresa!"));
        return tudo;
    } catch (const std::exception&) {
        msg::error(QStringLiteral("Erro na atualização da data do backup na empresa!"));
        return false;
    }
}

void InvalidaVersoesEstrutura(const QList<int>& codigos) {
    try {
        db::Table ver;
        ver.setDatabaseName(PastaSistema());
        ver.setTableName(QStringLiteral("TbVerEstru"));
        if (!db::Database::instance().exists(PastaSistema(), QStringLiteral("TbVerEstru")))
            return;
        ver.open();
        QStringList chaves;
        for (ver.first(); !ver.eof(); ver.next()) {
            const QString chave = ver.field(QStringLiteral("tab_est")).asString();
            // Keys are relative to the data root (TABELAS\001\TBHIS.DB); older
            // rows held the full path.
            QString n = u'\\' + chave.toUpper();
            n.replace(u'/', u'\\');
            const qsizetype i = n.lastIndexOf(QStringLiteral("\\TABELAS\\"));
            if (i < 0)
                continue;
            const QString resto = n.mid(i + 9);
            for (int codigo : codigos) {
                const bool doItem = codigo == 0 ? !resto.contains(u'\\')
                                                : resto.startsWith(tresDigitos(codigo) + u'\\') &&
                                                      !resto.mid(4).contains(u'\\');
                if (doItem)
                    chaves << chave;
            }
        }
        ver.setIndexFieldNames(QStringLiteral("tab_est"));
        for (const QString& chave : chaves)
            if (ver.findKey({chave}))
                ver.remove();
    } catch (const std::exception&) {
        // The structure check also compares each table with the dictionary.
    }
}

// ---- Backup -------------------------------------------------------------------------

bool GeraBackup(const PedidoBackup& pedido, const ServicosBackup& servicos) {
    if (servicos.janelasAbertas && servicos.janelasAbertas()) {
        msg::information(QStringLiteral("O processo de backup não pode ser feito enquanto existirem outras janelas abertas!"));
        return false;
    }
    if (pedido.arquivo.trimmed().isEmpty()) {
        msg::information(QStringLiteral("Arquivo inválido!"));
        return false;
    }
    QList<int> posicoes = pedido.selecionadas;
    std::sort(posicoes.begin(), posicoes.end());
    posicoes.erase(std::unique(posicoes.begin(), posicoes.end()), posicoes.end());
    posicoes.erase(std::remove_if(posicoes.begin(), posicoes.end(),
                                  [&](int p) { return p < 0 || p >= pedido.linhas.size(); }),
                   posicoes.end());
    if (posicoes.isEmpty()) {
        msg::information(QStringLiteral("Não há conteúdo selecionado para gerar backup!"));
        return false;
    }
    const bool seteZip = backup7z::EhArquivo7z(pedido.arquivo);
    if (seteZip && !QFileInfo(compactador::programa()).isExecutable()) {
        msg::information(QStringLiteral("Arquivo de compactação de backup não existe!"));
        return false;
    }
    const QString arquivo = paths::resolve(pedido.arquivo);
    const QString pasta = QFileInfo(arquivo).path();
    if (!QDir().mkpath(pasta) || !QFileInfo(pasta).isDir()) {
        msg::error(QStringLiteral("Não foi possível criar diretório:\n") + QDir::toNativeSeparators(pasta));
        return false;
    }

    // A company with no folder or no tables has nothing to back up: that
    // is a failure, never a success with a stamp.
    for (int p : posicoes) {
        const int codigo = CodigoDaLinha(pedido.linhas[p]);
        if (codigo <= 0)
            continue;
        const QString empresa = PastaSistema() + u'\\' + tresDigitos(codigo);
        bool vazia = !QFileInfo(paths::resolve(empresa)).isDir() ||
                     !QFileInfo(paths::resolve(QStringLiteral("Dados.db"), paths::resolve(empresa))).isFile();
        if (!vazia) {
            try {
                vazia = db::Database::instance().list(empresa, QStringLiteral("*")).isEmpty();
            } catch (const std::exception&) {
                vazia = true;
            }
        }
        if (vazia) {
            terminaSemSucesso(QStringLiteral("A empresa ") + tresDigitos(codigo) +
                                  QStringLiteral(" não tem tabelas para copiar em:\r\n") +
                                  QDir::toNativeSeparators(paths::resolve(empresa)),
                              QStringLiteral("Backup cancelado ou com falha!"));
            return false;
        }
    }

    const bool personalizado = seteZip && pedido.personalizado && QFileInfo(pedido.listaPersonalizada).isFile();
    QStringList recusadas;
    const QStringList tabelasPers =
        personalizado ? backup7z::TabelasPersonalizadas(pedido.listaPersonalizada, &recusadas) : QStringList();
    // A custom backup holds the listed tables the company has: none is a
    // refusal, never an archive without data; names it lacks are told.
    QStringList avisos;
    QMap<int, QStringList> tabelasDaCopia; // the tables each custom copy will hold
    for (int p : personalizado ? posicoes : QList<int>()) {
        const int codigo = CodigoDaLinha(pedido.linhas[p]);
        if (codigo <= 0)
            continue;
        const QString empresa = PastaSistema() + u'\\' + tresDigitos(codigo);
        QStringList ausentes = recusadas;
        int achadas = 0;
        for (const QString& tabela : tabelasPers) {
            QString real;
            try {
                real = db::Database::instance().tableName(empresa, tabela);
            } catch (const std::exception&) {
            }
            if (!real.isEmpty()) {
                ++achadas;
                if (!tabelasDaCopia[codigo].contains(real, Qt::CaseInsensitive))
                    tabelasDaCopia[codigo] << real;
            } else {
                ausentes << tabela;
            }
        }
        const QString lista = QDir::toNativeSeparators(pedido.listaPersonalizada);
        const QString naoTem = QStringLiteral("Tabelas da lista que a empresa ") + tresDigitos(codigo) +
                               QStringLiteral(" não tem: ") + ausentes.join(QStringLiteral(", "));
        if (achadas == 0) {
            terminaSemSucesso(QStringLiteral("O backup personalizado não teria nenhuma tabela da empresa ") +
                                  tresDigitos(codigo) + QStringLiteral(".\r\nLista de tabelas: ") + lista +
                                  QStringLiteral("\r\n") +
                                  (ausentes.isEmpty() ? QStringLiteral("A lista não nomeia nenhuma tabela.") : naoTem),
                              QStringLiteral("Backup cancelado ou com falha!"));
            return false;
        }
        if (!ausentes.isEmpty())
            avisos << naoTem + QStringLiteral(" (lista ") + lista + QStringLiteral(").");
    }

    // A custom copy never takes the place of a whole copy of the same
    // company in the archive, nor drops tables an earlier custom copy holds,
    // unless the operator says so.
    if (personalizado && QFileInfo(arquivo).isFile()) {
        QStringList inteiras, perdidas;
        if (const auto cabecalho = backup7z::LeCabecalho(arquivo))
            for (const QString& linha : cabecalho->linhas) {
                const int codigo = CodigoDaLinha(linha);
                const bool escolhida = std::any_of(posicoes.begin(), posicoes.end(), [&](int p) {
                    return CodigoDaLinha(pedido.linhas[p]) == codigo;
                });
                if (codigo <= 0 || !escolhida)
                    continue;
                if (!cabecalho->itemPersonalizado(codigo)) {
                    inteiras << linha;
                    continue;
                }
                const std::optional<QStringList> antes = backup7z::TabelasDaCopia(arquivo, *cabecalho, codigo);
                QStringList saem;
                for (const QString& tabela : antes.value_or(QStringList()))
                    if (!tabelasDaCopia.value(codigo).contains(tabela, Qt::CaseInsensitive))
                        saem << tabela;
                if (!antes)
                    perdidas << linha + QStringLiteral(": as tabelas da cópia anterior que não estão na lista");
                else if (!saem.isEmpty())
                    perdidas << linha + QStringLiteral(": ") + saem.join(QStringLiteral(", "));
            }
        QString texto;
        if (!inteiras.isEmpty())
            texto += QStringLiteral("O arquivo ") + CaminhoNaMensagem(arquivo) +
                     QStringLiteral(" já contém a cópia completa de:\r\n") + inteiras.join(QStringLiteral("\r\n")) +
                     QStringLiteral("\r\nSubstituí-la pela cópia personalizada (somente as tabelas listadas)?");
        if (!perdidas.isEmpty())
            texto += (texto.isEmpty() ? QString() : QStringLiteral("\r\n")) + QStringLiteral("O arquivo ") +
                     CaminhoNaMensagem(arquivo) +
                     QStringLiteral(" já contém uma cópia personalizada feita com outra lista de tabelas. ") +
                     QStringLiteral("Substituí-la fará sair do arquivo:\r\n") + perdidas.join(QStringLiteral("\r\n")) +
                     QStringLiteral("\r\nSubstituir a cópia personalizada anterior?");
        if (!texto.isEmpty() && !msg::askYesNo(texto, {}, msg::Answer::No)) {
            msg::information(
                QStringLiteral("Backup cancelado pelo operador: nenhum arquivo de backup foi gravado."));
            return false;
        }
    }

    // Staging folders of runs that died go before this run adds its own.
    removeRestosAbandonados();
    TravaConteudo trava(servicos);
    QStringList entradas;
    QMap<int, QString> linhas;
    QList<int> empresas;
    for (int p : posicoes) {
        const QString& linha = pedido.linhas[p];
        const int codigo = CodigoDaLinha(linha);
        if (codigo < 0)
            continue;
        if (!trava.Trava(codigo)) {
            trava.Destrava();
            return false;
        }
        if (codigo == 0) {
            soltaPasta(PastaSistema());
            entradas += mascarasTabelas(PastaSistema());
            if (seteZip)
                entradas << DiretorioRaiz + QStringLiteral("Reports");
            else
                for (const char* e : {"*.rnf", "*.rft", "*.rdp"})
                    entradas << DiretorioRaiz + QStringLiteral("Reports\\") + QLatin1String(e);
        } else {
            const QString empresa = PastaSistema() + u'\\' + tresDigitos(codigo);
            soltaPasta(empresa);
            if (personalizado) {
                QString erro;
                const QString preparo = backup7z::PreparaPersonalizado(DiretorioRaiz, codigo, tabelasPers, &erro);
                if (preparo.isEmpty()) {
                    msg::information(erro);
                    backup7z::RemovePersonalizado(DiretorioRaiz, empresas << codigo);
                    trava.Destrava();
                    return false;
                }
                entradas << preparo;
            } else if (seteZip) {
                entradas << empresa;
            } else {
                entradas += mascarasTabelas(empresa);
            }
            empresas << codigo;
        }
        linhas.insert(p, linha);
    }
    if (entradas.isEmpty()) {
        trava.Destrava();
        msg::information(QStringLiteral("Nenhum arquivo de backup disponível para o momento!"));
        return false;
    }

    bool ok = false;
    bool cancelado = false;
    QString erro;
    if (seteZip) {
        QString texto = QStringLiteral("Compactando: ") + arquivo;
        int ultimo = 0;
        ok = backup7z::Escreve(
            arquivo, entradas, linhas, NomeOperador, VersaoDicionario, &erro,
            [&](const QString& status, int percentual) {
                texto = status;
                ultimo = percentual;
                if (pedido.progresso && !pedido.progresso(texto, percentual))
                    cancelado = true;
            },
            personalizado,
            // The cancel question is answered while the archiver works: it is stopped.
            [&] {
                if (pedido.progresso && !pedido.progresso(texto, ultimo))
                    cancelado = true;
                return !cancelado;
            },
            tabelasDaCopia);
        if (personalizado)
            backup7z::RemovePersonalizado(DiretorioRaiz, empresas);
    } else {
        backupantigo::TBackupFile escrita;
        escrita.BackupTitle = pedido.titulo.isEmpty()
                                  ? QStringLiteral("Backup ") +
                                        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                  : pedido.titulo;
        escrita.OnProgress = [&pedido, &cancelado](const QString& nome, int percentual, bool& continuar,
                                                   backupantigo::Acao acao) {
            if (pedido.progresso && !pedido.progresso(textoProgresso(nome, acao), percentual)) {
                continuar = false;
                cancelado = true;
            }
        };
        try {
            ok = escrita.BackupFiles(entradas, arquivo, VersaoDicionario, linhas.values(), NomeOperador);
        } catch (const backupantigo::ErroBackup& e) {
            erro = e.texto();
        }
    }
    // The date of the last backup tells the truth: only a backup that succeeded writes it.
    if (ok)
        CarimbaBackup(empresas);
    // The bar shows the whole run done while the operator reads it.
    if (ok && pedido.progresso)
        pedido.progresso(textoProgresso({}, backupantigo::Acao::Fim), 100);
    trava.Destrava();
    if (!ok) {
        if (cancelado) {
            msg::information(QStringLiteral("Backup cancelado pelo operador: nenhum arquivo de backup foi gravado."));
            return false;
        }
        terminaSemSucesso(erro, QStringLiteral("Backup cancelado ou com falha!"));
        return false;
    }
    if (!avisos.isEmpty())
        msg::information(avisos.join(QStringLiteral("\r\n")));
    msg::information(QStringLiteral("Backup concluído com sucesso!"));
    if (seteZip && !GravaCaminhoBackup(arquivo))
        msg::information(QStringLiteral("Não foi possível gravar caminho de backup"));
    return true;
}

// ---- Restore -------------------------------------------------------------------

bool RestauraBackup(const PedidoRestauracao& pedido, const ServicosBackup& servicos) {
    if (servicos.janelasAbertas && servicos.janelasAbertas()) {
        msg::information(QStringLiteral("O processo restauração de backup não pode ser feito enquanto existirem outras janelas abertas!"));
        return false;
    }
    if (pedido.arquivo.trimmed().isEmpty()) {
        msg::information(QStringLiteral("Nenhum arquivo selecionado para restauração!"));
        return false;
    }
    const QString arquivo = paths::resolve(pedido.arquivo);
    if (!QFileInfo(arquivo).isFile()) {
        msg::information(QStringLiteral("Arquivo não encontrado: ") + CaminhoNaMensagem(pedido.arquivo));
        return false;
    }
    QList<int> posicoes = pedido.selecionadas;
    std::sort(posicoes.begin(), posicoes.end());
    posicoes.erase(std::unique(posicoes.begin(), posicoes.end()), posicoes.end());
    posicoes.erase(std::remove_if(posicoes.begin(), posicoes.end(),
                                  [&](int p) { return p < 0 || p >= pedido.linhas.size(); }),
                   posicoes.end());
    if (!pedido.linhas.isEmpty() && posicoes.isEmpty()) {
        msg::information(QStringLiteral("Nenhum conteúdo foi selecionado para restaurar!"));
        return false;
    }
    const bool seteZip = backup7z::EhArquivo7z(pedido.arquivo);
    if (seteZip && !QFileInfo(compactador::programa()).isExecutable()) {
        msg::information(QStringLiteral("Arquivo de descompactação de backup não existe!"));
        return false;
    }
    // The archive's lines are its own content: only "000" and company codes pass.
    QList<int> codigos;
    for (int p : posicoes) {
        const int codigo = CodigoDaLinha(pedido.linhas[p]);
        if (codigo < 0) {
            msg::information(QStringLiteral("Conteúdo inválido no backup: ") + pedido.linhas[p]);
            return false;
        }
        if (!codigos.contains(codigo))
            codigos << codigo;
    }
    const bool dicionario = pedido.versaoArquivo >= VersaoDicionario;
    if (codigos.contains(0) && !dicionario &&
        // Yes goes on to replace the company's standard tables: Enter keeps them.
        !msg::askDeletion(
            QStringLiteral("Versão do Dicionário de Dados (TbStr) no backup é menor que \r\no esperado "
                           "pelo sistema. Esta tabela não será restaurada!\r\nConfirma a restauração?"),
            msg::Kind::Warning))
        return false;
    if (codigos.isEmpty()) {
        msg::information(QStringLiteral("Nenhum arquivo para restauração disponível para o momento!"));
        return false;
    }
    // The standard files are locked first, as the list shows them.
    std::stable_sort(codigos.begin(), codigos.end(), [](int a, int b) { return a == 0 && b != 0; });

    TravaConteudo trava(servicos);
    QStringList selecao;
    for (int codigo : codigos) {
        if (!trava.Trava(codigo)) {
            trava.Destrava();
            return false;
        }
        if (codigo == 0)
            selecao << QStringLiteral("Tabelas") << QStringLiteral("Reports");
        else
            selecao << QStringLiteral("Tabelas\\") + tresDigitos(codigo);
    }

    // Staging folders of runs that died are swept before this one counts its space.
    removeRestosAbandonados();
    bool ok = false;
    QString erro;
    // Before the first file moves, each item's marker says a swap began:
    // should this run die half-way, no login offers to clear it, and only
    // the repair that undoes the swap deletes it.
    // Restoring the standard files brings back the archive's lists of
    // companies and operators: the operator confirms first what leaves
    // them, once, before anything of any item is put back.
    bool recusada = false;
    bool perguntado = false;
    const auto confirma = [&codigos, &recusada, &perguntado](const QString& preparada) {
        if (perguntado || !codigos.contains(0))
            return !recusada;
        perguntado = true;
        recusada = !confirmaOQueSai(preparada + QStringLiteral("/Tabelas"));
        return !recusada;
    };
    const std::function<bool(const QString&)> marcaTroca = [&codigos, &erro, &confirma](const QString& preparada) {
        if (!confirma(preparada))
            return false;
        for (int codigo : codigos)
            if (!MarcaRestauracaoPendente(MarcadorBackup(codigo))) {
                erro = QStringLiteral("Não foi possível gravar arquivo de controle de backup:\r\n") +
                       QDir::toNativeSeparators(MarcadorBackup(codigo));
                return false;
            }
        return true;
    };
    if (seteZip) {
        // A custom archive holds only some tables of its companies: those
        // are put back table by table, the others stay.
        bool cancelado = false;
        const auto cabecalho = backup7z::LeCabecalho(arquivo, &erro);
        AreaRestauracao area(DiretorioRaiz);
        ok = cabecalho.has_value() && area.valida();
        for (int codigo : codigos) {
            if (!ok)
                break;
            const QString texto = QStringLiteral("Descompactando: ") + tresDigitos(codigo);
            int ultimo = 0;
            ok = backup7z::ExtraiConteudo(
                arquivo, codigo, area, &erro,
                [&](int percentual) {
                    ultimo = percentual;
                    if (pedido.progresso && !pedido.progresso(texto, percentual))
                        cancelado = true;
                },
                // The cancel question is answered while the archiver works: it is stopped.
                [&] {
                    if (pedido.progresso && !pedido.progresso(texto, ultimo))
                        cancelado = true;
                    return !cancelado;
                });
        }
        if (ok && codigos.contains(0) && !dicionario)
            ok = area.mantemTabelas(QStringLiteral("Tabelas"), {QStringLiteral("TbStr"), QStringLiteral("TbStrD")},
                                    &erro);
        ok = ok && area.verifica(&erro);
        // Asked before a custom item's tables go in below.
        ok = ok && confirma(area.pasta());
        // Nothing restored is never a success.
        const QStringList preparados = area.arquivos();
        const int restaurados = int(std::count_if(preparados.begin(), preparados.end(), [](const QString& rel) {
            return !AreaRestauracao::arquivoDeControle(rel);
        }));
        if (ok) {
            for (int codigo : codigos) {
                if (codigo == 0 || !ok || !cabecalho->itemPersonalizado(codigo))
                    continue;
                const QString preparada = area.pasta() + QStringLiteral("/Tabelas/") + tresDigitos(codigo);
                if (!QFileInfo(preparada).isDir())
                    continue;
                const int tabelas = backup7z::RestauraTabelas(preparada, pastaDoItem(codigo), &erro);
                ok = tabelas >= 0;
                if (ok)
                    area.registraRestaurado(codigo);
                // What was put back leaves the staging: it takes no part in the swap.
                QDir(preparada).removeRecursively();
            }
        }
        if (ok && restaurados == 0)
            erro = QStringLiteral("Nenhum arquivo do backup foi restaurado.");
        area.antesDaTroca(marcaTroca);
        ok = ok && restaurados > 0 &&
             area.aplica(&erro, nullptr, [&pedido](const QString& relativo, int percentual) {
                 if (pedido.progresso)
                     pedido.progresso(QStringLiteral("Copiando arquivo: ...") + relativo, percentual);
             });
        if (cancelado)
            erro.clear(); // the operator's own choice: no error box
    } else {
        backupantigo::TBackupFile leitura;
        leitura.AntesDaTroca = marcaTroca;
        leitura.OnProgress = [&pedido](const QString& nome, int percentual, bool& continuar,
                                       backupantigo::Acao acao) {
            if (pedido.progresso && !pedido.progresso(textoProgresso(nome, acao), percentual))
                continuar = false;
        };
        try {
            ok = leitura.RestoreFiles(arquivo, selecao, dicionario, DiretorioRaiz) > 0;
        } catch (const backupantigo::ErroBackup& e) {
            erro = e.texto();
        }
    }
    if (ok)
        InvalidaVersoesEstrutura(codigos);
    trava.Destrava();
    if (recusada)
        erro.clear(); // the operator's own answer: no error box
    if (ok && pedido.progresso)
        pedido.progresso(textoProgresso({}, backupantigo::Acao::Fim), 100);
    if (!ok) {
        terminaSemSucesso(erro, QStringLiteral("Restauração cancelada ou com falhas!"));
        return false;
    }
    msg::information(QStringLiteral("Restauração concluída com sucesso!"));
    return true;
}

bool LeInformacaoArquivo(const QString& nome, InformacaoArquivo& info) {
    info = {};
    const QString arquivo = paths::resolve(nome);
    if (backup7z::EhArquivo7z(nome)) {
        QString erro;
        const auto cabecalho = backup7z::LeCabecalho(arquivo, &erro);
        if (!cabecalho) {
            // Why, in words (a damaged archive, say).
            msg::information(QStringLiteral("Não foi possível obter informações sobre o arquivo!") +
                             (erro.isEmpty() ? QString() : QStringLiteral("\r\n") + erro));
            return false;
        }
        if (!cabecalho->encontrado) {
            // A sound archive without the header that says what it holds.
            msg::information(QStringLiteral("Não foi possível obter informações sobre o arquivo!\r\nO arquivo ") +
                             CaminhoNaMensagem(arquivo) + QStringLiteral(" não contém o cabeçalho do backup (") +
                             backup7z::NomeCabecalho(arquivo) +
                             QStringLiteral("): não há conteúdo para restaurar."));
            return false;
        }
        info.titulo = cabecalho->titulo();
        info.personalizado = cabecalho->personalizado;
        // A custom archive is partial: its restore leaves the other tables as they are.
        if (info.personalizado)
            info.titulo += QStringLiteral(" - Backup Personalizado (somente as tabelas listadas)");
        info.linhas = cabecalho->linhas;
        info.versao = cabecalho->versao;
        return true;
    }
    // Whatever is wrong with the file is told in one box.
    QStringList motivos;
    try {
        info.titulo = backupantigo::TBackupFile::ReadBackupTitle(arquivo);
    } catch (const backupantigo::ErroBackup& e) {
        motivos << e.texto() + QStringLiteral(": ") + CaminhoNaMensagem(arquivo);
    }
    QString semCabecalho;
    const bool temLista = backupantigo::TBackupFile::ReadContentList(arquivo, info.linhas, &semCabecalho);
    info.versao = backupantigo::TBackupFile::ReadDictionaryVersion(arquivo, &semCabecalho);
    if (!semCabecalho.isEmpty())
        motivos << semCabecalho;
    if (!temLista)
        info.linhas.clear();
    if (!motivos.isEmpty())
        msg::information(QStringLiteral("Não foi possível obter informações sobre o arquivo!\r\n") +
                         motivos.join(QStringLiteral("\r\n")));
    return temLista;
}

// ---- Archive folder ------------------------------------------------------------

QString CaminhoBackupPadrao(const QDate& hoje) {
    QString pasta = IniFile(ArquivoIniPrograma()).readString(QStringLiteral("Backup"), QStringLiteral("Caminho")).trimmed();
    if (pasta.isEmpty())
        pasta = PastaPrograma();
    if (!pasta.endsWith(u'/') && !pasta.endsWith(u'\\'))
        pasta += u'/';
    return pasta + NomeBackupDoDia(hoje);
}

QString NomeBackupDoDia(const QDate& hoje) {
    return QStringLiteral("Bkp") + hoje.toString(QStringLiteral("dd")) + u'-' + hoje.toString(QStringLiteral("MM")) +
           QStringLiteral(".mbk");
}

bool CaractereDoNomeBackup(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u':' || c == u'\\' || c == u'/';
}

bool NomeBackupNomeiaPasta(const QString& texto) {
    return texto.endsWith(u'\\') || texto.endsWith(u'/') || texto.endsWith(u':');
}

NomeBackup VerificaNomeBackup(const QString& nome) {
    const QString n = nome.trimmed();
    if (n.isEmpty())
        return NomeBackup::Vazio;
    if (!QFileInfo(QFileInfo(paths::resolve(n)).path()).isDir())
        return NomeBackup::SemDiretorio;
    return NomeBackup::Valido;
}

QString MensagemNomeBackup(NomeBackup r) {
    switch (r) {
    case NomeBackup::Valido: return {};
    case NomeBackup::Vazio: return QStringLiteral("Arquivo inválido!");
    case NomeBackup::SemDiretorio: return QStringLiteral("Diretório não encontrado!");
    }
    return {};
}

QString TituloBackupPadrao(const QDateTime& quando) {
    return QStringLiteral("Backup em ") + quando.date().toString(QStringLiteral("dd/MM/yyyy")) + u' ' +
           quando.time().toString(QStringLiteral("HH:mm:ss"));
}

QString TextoUltimoBackup(const QDate& ultimoBackup) {
    if (!ultimoBackup.isValid() || ultimoBackup == QDate(1899, 12, 30))
        return QStringLiteral("Nunca efetuado!");
    return ultimoBackup.toString(QStringLiteral("dd/MM/yyyy"));
}

bool GravaCaminhoBackup(const QString& arquivo) {
    const QString pasta = QFileInfo(paths::resolve(arquivo)).absolutePath() + u'/';
    return IniFile(ArquivoIniPrograma()).writeString(QStringLiteral("Backup"), QStringLiteral("Caminho"), pasta);
}

// ---- The program's services ------------------------------------------------------

ServicosBackup ServicosBackupDoPrograma() {
    ServicosBackup s;
    // The session rows the freed module held, taken again once it is back.
    auto retidas = std::make_shared<SessoesRetidas>();
    s.liberaPadroes = [retidas] {
        if (TabPadroes)
            *retidas = LeSessoesRetidas(TabPadroes->TbOprLog, TabPadroes->TbOprLog1);
        // Without a row held by the login's cursor, the working operator's
        // is the one to take (unless the switch's cursor held it).
        if (retidas->login == 0 && CodigoOperador != retidas->troca)
            retidas->login = CodigoOperador;
        DestroiTabPadroes();
    };
    s.criaPadroes = [] { return CriaTabPadroes(); };
    s.liberaEmpresa = [] { LiberaTabEmpresa(); };
    s.criaEmpresa = [] {
        PosicionaEmpresa();
        return CriaTabEmpresa();
    };
    s.retomaSessoes = [retidas] {
        // The recreated module opened its tables afresh: the rows are taken
        // again, so other stations see the operators at work.
        if (TabPadroes)
            RetomaSessoes(*retidas, TabPadroes->TbOprLog, TabPadroes->TbOprLog1);
    };
    s.janelasAbertas = [] {
        const QList<TInfo>* registro = RegistroTabelas();
        return registro && !registro->isEmpty();
    };
    s.termina = [] { SolicitaTermino(); };
    return s;
}
