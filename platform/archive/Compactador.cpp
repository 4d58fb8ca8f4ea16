#include "platform/archive/Compactador.h"

#include "platform/os/Processo.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>

namespace compactador {

namespace {

const QString ProgramaPadrao = QStringLiteral("/usr/bin/7zz");
QString programaDefinido;

// Switches every run takes: no prompts, no progress lines, wildcards
// without regard to case.
const QStringList Comuns{QStringLiteral("-y"), QStringLiteral("-bd"), QStringLiteral("-ssc-")};

bool roda(const QStringList& argumentos, milliseconds limite, QString* erro) {
    const processo::Resultado r = processo::executa(programa(), argumentos, limite);
    if (r.sucesso())
        return true;
    if (erro) {
        switch (r.fim) {
        case processo::Fim::NaoIniciou:
            *erro = "não foi possível executar " + programa() + ": " + QString::fromUtf8(r.saida);
            break;
        case processo::Fim::Excedeu:
            *erro = programa() + " excedeu o tempo limite";
            break;
        case processo::Fim::Caiu:
            *erro = programa() + " terminou de forma anormal";
            break;
        case processo::Fim::Terminou:
            *erro = programa() + " terminou com código " + QString::number(r.codigo) + "\n" +
                    QString::fromUtf8(r.saida).trimmed();
            break;
        }
    }
    return false;
}

bool switchPermitido(const QString& s) {
    static const QRegularExpression exclusao(QStringLiteral("^-x(r|r-|r0)?!(.+)$"));
    if (s == u"-r" || s == u"-r-" || s == u"-r0")
        return true;
    const QRegularExpressionMatch m = exclusao.match(s);
    return m.hasMatch() && nomeSeguro(m.captured(2));
}

void falha(QString* erro, const QString& texto) {
    if (erro)
        *erro = texto;
}

// The entry of `pasta` named `nome` without regard to case, or the name as
// given when none exists yet.
QString entradaExistente(const QString& pasta, const QString& nome) {
    if (QFileInfo::exists(pasta + u'/' + nome))
        return pasta + u'/' + nome;
    const QStringList todos =
        QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& existente : todos)
        if (existente.compare(nome, Qt::CaseInsensitive) == 0)
            return pasta + u'/' + existente;
    return pasta + u'/' + nome;
}

// Moves the staged tree `origem` into `destino`, folder by folder, files
// replacing files of the same name (matched without regard to case).
bool moveParaDestino(const QString& origem, const QString& destino, QString* erro) {
    const QFileInfoList itens =
        QDir(origem).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : itens) {
        const QString alvo = entradaExistente(destino, item.fileName());
        if (item.isSymLink() || (!item.isDir() && !item.isFile())) {
            falha(erro, "entrada não permitida no arquivo compactado: " + item.fileName());
            return false;
        }
        if (item.isDir()) {
            const QFileInfo alvoInfo(alvo);
            if (alvoInfo.exists() && !alvoInfo.isDir()) {
                falha(erro, "não é uma pasta: " + alvo);
                return false;
            }
            if (!alvoInfo.exists() && !QDir().mkdir(alvo)) {
                falha(erro, "não foi possível criar " + alvo);
                return false;
            }
            if (!moveParaDestino(item.filePath(), alvo, erro))
                return false;
        } else {
            if (QFileInfo(alvo).isDir()) {
                falha(erro, "já existe uma pasta com o nome " + alvo);
                return false;
            }
            if (std::rename(QFile::encodeName(item.filePath()).constData(),
                            QFile::encodeName(alvo).constData()) != 0) {
                falha(erro, "não foi possível mover " + item.fileName() + " para " + alvo);
                return false;
            }
        }
    }
    return true;
}

// True when nothing in the staged tree is a link or a special file.
bool arvoreSegura(const QString& pasta, QString* erro) {
    QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() || (!info.isDir() && !info.isFile())) {
            falha(erro,
                  "entrada não permitida no arquivo compactado: " + info.filePath().mid(pasta.size() + 1));
            return false;
        }
    }
    return true;
}

} // namespace

QString programa() {
    return programaDefinido.isEmpty() ? ProgramaPadrao : programaDefinido;
}
void definePrograma(const QString& caminho) {
    programaDefinido = caminho;
}

bool nomeSeguro(const QString& nome) {
    if (nome.isEmpty() || nome.contains(QChar(0)))
        return false;
    if (nome.startsWith(u'/') || nome.startsWith(u'\\'))
        return false;
    if (nome.size() >= 2 && nome[1] == u':')
        return false; // a drive letter
    static const QRegularExpression separador(QStringLiteral("[/\\\\]"));
    for (const QString& parte : nome.split(separador))
        if (parte == u"..")
            return false;
    return true;
}

bool adiciona(const QString& arquivo, const QString& origem, milliseconds limite, QString* erro) {
    if (arquivo.isEmpty() || origem.isEmpty()) {
        falha(erro, QStringLiteral("arquivo ou origem vazios"));
        return false;
    }
    QStringList args{QStringLiteral("a"), QStringLiteral("-t7z")};
    args += Comuns;
    args << QStringLiteral("--") << arquivo << origem;
    return roda(args, limite, erro);
}

std::optional<QStringList> entradas(const QString& arquivo, milliseconds limite, QString* erro) {
    const processo::Resultado r = processo::executa(
        programa(),
        {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"), QStringLiteral("--"), arquivo},
        limite);
    if (!r.sucesso()) {
        falha(erro,
              programa() + " não conseguiu ler " + arquivo + "\n" + QString::fromUtf8(r.saida).trimmed());
        return std::nullopt;
    }
    // One "Key = value" line per property, a blank line between entries. A
    // line of any other shape (a name holding a line break, a warning) makes
    // the listing untrustworthy.
    static const QRegularExpression propriedade(QStringLiteral("^[A-Za-z][A-Za-z ]* = "));
    QStringList nomes;
    for (const QString& linha : QString::fromUtf8(r.saida).split(u'\n')) {
        const QString l = linha.endsWith(u'\r') ? linha.chopped(1) : linha;
        if (l.isEmpty())
            continue;
        if (l.startsWith(QStringLiteral("Path = "))) {
            nomes << l.mid(7);
        } else if (!propriedade.match(l).hasMatch()) {
            falha(erro, "listagem inesperada de " + arquivo + ": " + l);
            return std::nullopt;
        }
    }
    return nomes;
}

bool extrai(const QString& arquivo, const QString& pasta, const QStringList& selecao, milliseconds limite,
            QString* erro) {
    QStringList switches, mascaras;
    for (const QString& s : selecao) {
        if (s.startsWith(u'-')) {
            if (!switchPermitido(s)) {
                falha(erro, "opção não permitida: " + s);
                return false;
            }
            switches << s;
        } else {
            if (!nomeSeguro(s)) {
                falha(erro, "nome não permitido: " + s);
                return false;
            }
            mascaras << s;
        }
    }
    if (pasta.isEmpty() || !QFileInfo(arquivo).isFile()) {
        falha(erro, "arquivo não encontrado: " + arquivo);
        return false;
    }

    const std::optional<QStringList> nomes = entradas(arquivo, limite, erro);
    if (!nomes)
        return false;
    for (const QString& nome : *nomes) {
        if (!nomeSeguro(nome)) {
            falha(erro, "nome não permitido no arquivo compactado: " + nome);
            return false;
        }
    }

    if (!QDir().mkpath(pasta)) {
        falha(erro, "não foi possível criar " + pasta);
        return false;
    }
    // Staging inside the target folder keeps the final moves on one file system.
    QTemporaryDir preparo(QDir(pasta).absoluteFilePath(QStringLiteral(".extracao-XXXXXX")));
    if (!preparo.isValid()) {
        falha(erro, "não foi possível criar a pasta de extração em " + pasta);
        return false;
    }
    QStringList args{QStringLiteral("x")};
    args += Comuns;
    args << QStringLiteral("-aoa") << ("-o" + preparo.path());
    args += switches;
    args << QStringLiteral("--") << arquivo;
    args += mascaras;
    if (!roda(args, limite, erro))
        return false;
    if (!arvoreSegura(preparo.path(), erro))
        return false;
    return moveParaDestino(preparo.path(), QDir(pasta).absolutePath(), erro);
}

} // namespace compactador
