#include "admin/Backup7z.h"

#include "admin/Backup.h"
#include "admin/Restauracao.h"
#include "platform/archive/Compactador.h"
#include "platform/db/Database.h"
#include "platform/db/WriteUnit.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace backup7z {

namespace {

void falha(QString* erro, const QString& texto) {
    if (erro)
        *erro = texto;
}

QString tresDigitos(int n) { return QStringLiteral("%1").arg(n, 3, 10, QChar(u'0')); }

// The file system's path of an entry, with a mask's file part kept apart.
// False when a mask matches nothing or a folder is missing: the archiver
// is not asked for what is not there.
bool entradaPresente(const QString& entrada, QString& caminho) {
    QString e = entrada;
    e.replace(u'/', u'\\');
    const qsizetype barra = e.lastIndexOf(u'\\');
    const QString parte = e.mid(barra + 1);
    if (parte.contains(u'*') || parte.contains(u'?')) {
        const QString pasta = paths::resolve(e.left(barra + 1));
        if (QDir(pasta).entryList({parte}, QDir::Files | QDir::Hidden).isEmpty())
            return false;
        caminho = pasta + u'/' + parte;
        return true;
    }
    caminho = paths::resolve(e);
    return QFileInfo(caminho).isDir() || QFileInfo(caminho).isFile();
}

} // namespace

namespace {

// The header an update of `arquivo` writes: this run's lines, and the lines
// of the items the archive already holds that this run does not back up
// again (keyed then by their item's code, so none collide). The dictionary
// version is the oldest of the standard files kept; a custom item kept
// keeps the archive custom (restored table by table, nothing is lost).
struct CabecalhoNovo {
    QMap<int, QString> lista;
    int versao = 0;
    bool personalizado = false;
};

bool itemNoArquivo(const QStringList& nomes, int codigo, const QString& cabecalho) {
    for (const QString& nome : nomes) {
        const QString topo = nome.section(u'/', 0, 0).section(u'\\', 0, 0);
        const int item = CodigoDaLinha(topo) > 0 && topo.size() == 3 ? CodigoDaLinha(topo) : 0;
        if (item == codigo && topo.compare(cabecalho, Qt::CaseInsensitive) != 0)
            return true;
    }
    return false;
}

CabecalhoNovo cabecalhoAtualizado(const QString& arquivo, const QMap<int, QString>& linhas, int versao,
                                  bool personalizado) {
    CabecalhoNovo novo;
    novo.lista = linhas;
    novo.versao = versao;
    novo.personalizado = personalizado;
    if (!QFileInfo(arquivo).isFile())
        return novo;
    const std::optional<Cabecalho> antigo = LeCabecalho(arquivo);
    const std::optional<QStringList> nomes = compactador::entradas(arquivo);
    if (!antigo || !nomes)
        return novo; // an unreadable archive fails the update itself
    QSet<int> desteBackup;
    for (const QString& linha : linhas)
        desteBackup << CodigoDaLinha(linha);
    QMap<int, QString> porItem;
    for (const QString& linha : antigo->linhas) {
        const int codigo = CodigoDaLinha(linha);
        if (codigo < 0 || desteBackup.contains(codigo) || porItem.contains(codigo) ||
            !itemNoArquivo(*nomes, codigo, NomeCabecalho(arquivo)))
            continue;
        porItem.insert(codigo, linha);
        if (codigo == 0)
            novo.versao = std::min(novo.versao, antigo->versao);
        else
            novo.personalizado = novo.personalizado || antigo->personalizado;
    }
    if (porItem.isEmpty())
        return novo;
    for (const QString& linha : linhas)
        porItem.insert(CodigoDaLinha(linha), linha);
    novo.lista = porItem;
    return novo;
}

} // namespace

bool EhArquivo7z(const QString& arquivo) {
    return arquivo.endsWith(QStringLiteral(".mbk"), Qt::CaseSensitive);
}

QString NomeCabecalho(const QString& arquivo) {
    return QFileInfo(arquivo).completeBaseName() + QStringLiteral(".ID");
}

bool Escreve(const QString& arquivo, const QStringList& entradas, const QMap<int, QString>& linhas,
             const QString& operador, int versaoDicionario, QString* erro,
             const std::function<void(const QString&, int)>& progresso, bool personalizado,
             const std::function<bool()>& continua) {
    QTemporaryDir privado;
    if (!privado.isValid()) {
        falha(erro, QStringLiteral("Não foi possível criar pasta temporária"));
        return false;
    }
    // An archive of the same name is updated, and keeps what it held: its
    // header keeps offering the items this run does not replace.
    const CabecalhoNovo conteudo = cabecalhoAtualizado(arquivo, linhas, versaoDicionario, personalizado);
    // 1. The header.
    const QString cabecalho = privado.path() + u'/' + NomeCabecalho(arquivo);
    {
        const QDateTime agora = QDateTime::currentDateTime();
        IniFile ini(cabecalho);
        // Each section in one read and one write of the file.
        QList<QPair<QString, QString>> cabeca{{QStringLiteral("Disco"), QStringLiteral("001")},
                                              {QStringLiteral("Data"), agora.toString(QStringLiteral("dd/MM/yyyy"))},
                                              {QStringLiteral("Hora"), agora.toString(QStringLiteral("HH:mm:ss"))},
                                              {QStringLiteral("Operador"), operador},
                                              {QStringLiteral("VersaoStr"), QString::number(conteudo.versao)}};
        if (conteudo.personalizado)
            cabeca.append({QStringLiteral("Personalizado"), QStringLiteral("S")});
        QList<QPair<QString, QString>> lista;
        for (auto it = conteudo.lista.cbegin(); it != conteudo.lista.cend(); ++it)
            lista.append({tresDigitos(it.key()), it.value()});
        const bool ok = ini.writeStrings(QStringLiteral("CABECALHO"), cabeca) &&
                        ini.writeStrings(QStringLiteral("LISTA"), lista);
        if (!ok) {
            falha(erro, QStringLiteral("Não foi possível gravar arquivo"));
            return false;
        }
    }

    // The runs update a copy; the archive keeps its name until the end.
    const QString provisorio = QFileInfo(arquivo).absolutePath() + QStringLiteral("/.") +
                               QFileInfo(arquivo).fileName() + QStringLiteral(".parcial");
    QFile::remove(provisorio);
    if (QFileInfo(arquivo).isFile() && !QFile::copy(arquivo, provisorio)) {
        falha(erro, QStringLiteral("Não foi possível gravar arquivo"));
        return false;
    }
    auto desiste = [&] {
        QFile::remove(provisorio);
        return false;
    };
    // 2-4. Every entry in order, then the header: one run of the archiver
    // (separate runs would copy the growing archive once per entry).
    QStringList origens;
    for (const QString& entrada : entradas) {
        QString caminho;
        if (entradaPresente(entrada, caminho))
            origens << caminho;
    }
    origens << cabecalho;
    compactador::Progresso doArquivo;
    if (progresso)
        doArquivo = [&progresso, &arquivo](int percentual) { progresso(arquivo, percentual); };
    if (!compactador::adiciona(provisorio, origens, compactador::LimitePadrao, erro, doArquivo, continua))
        return desiste();
    if (QFileInfo(arquivo).isFile() && !QFile::remove(arquivo)) {
        falha(erro, QStringLiteral("Não foi possível gravar arquivo"));
        return desiste();
    }
    if (!QFile::rename(provisorio, arquivo)) {
        falha(erro, QStringLiteral("Não foi possível gravar arquivo"));
        return desiste();
    }
    return true;
}

std::optional<Cabecalho> LeCabecalho(const QString& arquivo, QString* erro) {
    QTemporaryDir privado;
    if (!privado.isValid()) {
        falha(erro, QStringLiteral("Não foi possível criar pasta temporária"));
        return std::nullopt;
    }
    const std::optional<QStringList> nomes = compactador::entradas(arquivo, compactador::LimitePadrao, erro);
    if (!nomes)
        return std::nullopt;
    Cabecalho c;
    bool tem = false;
    for (const QString& n : *nomes)
        tem = tem || n.compare(NomeCabecalho(arquivo), Qt::CaseInsensitive) == 0;
    if (!tem)
        return c; // a renamed archive: nothing to offer
    if (!compactador::extrai(arquivo, privado.path(), {QStringLiteral("*.id"), QStringLiteral("-r-")},
                             compactador::LimitePadrao, erro, {1 << 20, 1000}))
        return std::nullopt;
    const QString caminho = paths::resolve(NomeCabecalho(arquivo), privado.path());
    if (!QFileInfo(caminho).isFile())
        return c;
    const IniFile ini(caminho);
    c.data = ini.readString(QStringLiteral("Cabecalho"), QStringLiteral("Data"));
    c.hora = ini.readString(QStringLiteral("Cabecalho"), QStringLiteral("Hora"));
    c.operador = ini.readString(QStringLiteral("Cabecalho"), QStringLiteral("Operador"));
    c.versao = ini.readInteger(QStringLiteral("Cabecalho"), QStringLiteral("VersaoStr"), 0);
    c.personalizado =
        ini.readString(QStringLiteral("Cabecalho"), QStringLiteral("Personalizado")).trimmed().toUpper() == u"S";
    for (int i = 0; i <= 999; ++i) {
        const QString v = ini.readString(QStringLiteral("Lista"), tresDigitos(i));
        if (!v.isEmpty())
            c.linhas << v;
    }
    return c;
}

QStringList TabelasPersonalizadas(const QString& caminho, QStringList* recusados) {
    static const QRegularExpression nomeTabela(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    QStringList tabelas;
    if (!QFileInfo(caminho).isFile())
        return tabelas;
    const IniFile ini(caminho);
    for (int j = 1; j <= 100; ++j) {
        const QString chave = QStringLiteral("TABELA_") + QString::number(j);
        if (!ini.valueExists(QStringLiteral("TABELAS"), chave))
            break;
        const QString escrito = ini.readString(QStringLiteral("TABELAS"), chave).trimmed();
        // The table's file name names the table.
        QString nome = escrito;
        if (nome.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
            nome.chop(3);
        if (nomeTabela.match(nome).hasMatch())
            tabelas << nome;
        else if (recusados && !escrito.isEmpty())
            *recusados << escrito;
    }
    return tabelas;
}

QString PreparaPersonalizado(const QString& raiz, int codigo, const QStringList& tabelas, QString* erro) {
    const QString empresa = raiz + QStringLiteral("Tabelas\\") + tresDigitos(codigo);
    const QString preparo = raiz + QStringLiteral("BkpPers\\") + tresDigitos(codigo);
    try {
        db::Database::instance().closeFolder(preparo);
    } catch (...) {
    }
    QDir(paths::resolve(preparo)).removeRecursively();
    if (!paths::mkpath(preparo)) {
        falha(erro, QStringLiteral("Não foi possível criar diretório:\n") + preparo);
        return {};
    }
    db::Database& banco = db::Database::instance();
    int copiadas = 0;
    try {
        for (const QString& tabela : tabelas) {
            const QString real = banco.tableName(empresa, tabela);
            if (real.isEmpty())
                continue; // a table the company does not have copies nothing
            banco.copy(empresa, real, preparo, real);
            ++copiadas;
        }
        banco.closeFolder(preparo);
    } catch (const std::exception& e) {
        falha(erro, QStringLiteral("Erro ao copiar ") + empresa + QStringLiteral(" para ") + preparo + u'\n' +
                        QString::fromUtf8(e.what()));
        return {};
    }
    if (copiadas == 0) {
        falha(erro, QStringLiteral("A empresa ") + tresDigitos(codigo) +
                        QStringLiteral(" não tem nenhuma das tabelas do backup personalizado."));
        return {};
    }
    return preparo;
}

void RemovePersonalizado(const QString& raiz) {
    const QString pasta = paths::resolve(raiz + QStringLiteral("BkpPers"));
    try {
        for (const QString& sub : QDir(pasta).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            db::Database::instance().closeFolder(pasta + u'/' + sub);
    } catch (...) {
    }
    QDir(pasta).removeRecursively();
}

bool ExtraiConteudo(const QString& arquivo, int codigo, AreaRestauracao& area, QString* erro,
                    const std::function<void(int)>& progresso, const std::function<bool()>& continua) {
    if (codigo < 0 || codigo > 999) {
        falha(erro, QStringLiteral("Conteúdo inválido"));
        return false;
    }
    const std::optional<QStringList> nomes = compactador::entradas(arquivo, compactador::LimitePadrao, erro);
    if (!nomes)
        return false;
    auto contem = [&](const QString& nome) {
        for (const QString& n : *nomes)
            if (n.compare(nome, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const QString tabelas = area.pasta() + QStringLiteral("/Tabelas");
    if (codigo == 0) {
        if (!compactador::extrai(arquivo, tabelas,
                                 {QStringLiteral("*.db"), QStringLiteral("*.mb"), QStringLiteral("*.p*"),
                                  QStringLiteral("*.y*"), QStringLiteral("*.x*"), QStringLiteral("-r-")},
                                 compactador::LimitePadrao, erro, {}, progresso, continua))
            return false;
        if (contem(QStringLiteral("Reports")) &&
            !compactador::extrai(arquivo, area.pasta(), {QStringLiteral("Reports")}, compactador::LimitePadrao,
                                 erro, {}, progresso, continua))
            return false;
        return true;
    }
    const QString nnn = tresDigitos(codigo);
    if (!contem(nnn)) {
        falha(erro, QStringLiteral("O backup não contém a empresa ") + nnn);
        return false;
    }
    return compactador::extrai(arquivo, tabelas, {nnn}, compactador::LimitePadrao, erro, {}, progresso, continua);
}

int RestauraTabelas(const QString& preparada, const QString& viva, QString* erro) {
    db::Database& banco = db::Database::instance();
    int restauradas = 0;
    try {
        paths::mkpath(viva);
        QStringList tabelas = banco.list(preparada, QStringLiteral("*"));
        {
            db::WriteUnit unidade(viva, {preparada});
            for (QString tabela : tabelas) {
                tabela.chop(3); // ".db"
                const QString existente = banco.tableName(viva, tabela);
                banco.copy(preparada, tabela, viva, existente.isEmpty() ? tabela : existente);
                ++restauradas;
            }
            unidade.commit();
        }
        banco.closeFolder(preparada);
    } catch (const std::exception& e) {
        try {
            banco.closeFolder(preparada);
        } catch (...) {
        }
        falha(erro, QStringLiteral("Não foi possível restaurar as tabelas em ") + viva + u'\n' +
                        QString::fromUtf8(e.what()));
        return -1;
    }
    return restauradas;
}

} // namespace backup7z
