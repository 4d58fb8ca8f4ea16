#include "platform/archive/Compactador.h"

#include "platform/os/Processo.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace compactador {

namespace {

const QString ProgramaPadrao = QStringLiteral("/usr/bin/7zz");
QString programaDefinido;

// Switches every run takes: no prompts, no progress lines, wildcards
// without regard to case.
const QStringList Comuns{QStringLiteral("-y"), QStringLiteral("-bd"), QStringLiteral("-ssc-")};

// What the archiver said went wrong: its error lines, or else what it said
// without its banner (name, version, copyright, machine) and blank lines.
QString semApresentacao(const QByteArray& saida) {
    QStringList linhas, erros;
    for (const QString& linha : QString::fromUtf8(saida).split(u'\n')) {
        const QString l = linha.trimmed();
        if (l.isEmpty() || l.startsWith(QStringLiteral("7-Zip")) || l.contains(QStringLiteral("Copyright")) ||
            l.contains(QStringLiteral("locale=")))
            continue;
        linhas << l;
        if (l.contains(QStringLiteral("ERROR")))
            erros << l;
    }
    return (erros.isEmpty() ? linhas : erros).join(u'\n');
}

// The archiver's own account of a failed run goes to the program's log.
void registra(const QStringList& argumentos, const processo::Resultado& r) {
    qWarning().noquote() << programa() << argumentos.join(u' ') << "-> código" << r.codigo << '\n'
                         << QString::fromUtf8(r.saida).trimmed();
}

// With a progress receiver, the archiver writes its percentages ("-bsp1"
// in place of "-bd") and the last one read is passed on.
bool roda(QStringList argumentos, milliseconds limite, QString* erro, const Progresso& progresso = {},
          const Continua& continua = {}) {
    processo::AoReceber aoReceber;
    if (progresso) {
        argumentos.replaceInStrings(QRegularExpression(QStringLiteral("^-bd$")), QStringLiteral("-bsp1"));
        aoReceber = [&progresso](const QByteArray& novo) {
            static const QRegularExpression percentual(QStringLiteral("(\\d{1,3})%"));
            int ultimo = -1;
            auto it = percentual.globalMatch(QString::fromLatin1(novo));
            while (it.hasNext())
                ultimo = it.next().captured(1).toInt();
            if (ultimo >= 0 && ultimo <= 100)
                progresso(ultimo);
        };
    }
    const processo::Resultado r =
        processo::executa(programa(), argumentos, limite, {}, processo::LimiteSaidaPadrao, aoReceber, continua);
    if (r.sucesso())
        return true;
    if (r.fim != processo::Fim::Cancelado)
        registra(argumentos, r);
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
        case processo::Fim::Cancelado:
            *erro = QStringLiteral("cancelado");
            break;
        case processo::Fim::Terminou:
            *erro = programa() + " terminou com código " + QString::number(r.codigo) + "\n" +
                    semApresentacao(r.saida);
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

// Size of the listing of an archive that is still read (about 250 bytes an
// entry); a longer one refuses the archive rather than being cut.
constexpr qsizetype LimiteListagem = 64 * 1024 * 1024;

// One entry of an archive's technical listing ("7zz l -slt").
struct Item {
    QString nome;
    bool nomeInvalido = false; // the stored name is not valid UTF-8
    bool pasta = false;
    bool ligacao = false; // a symbolic or hard link, a device, a pipe...
    std::optional<qint64> tamanho{};
};

// True when a Unix mode text ("drwxr-xr-x", "lrwxrwxrwx") names anything
// other than a plain file or a folder; `pasta` receives whether it is one.
bool modoEspecial(const QString& texto, bool& pasta) {
    static const QRegularExpression modo(QStringLiteral("^([-dlcbps?])[-rwxsStT]{9}$"));
    for (const QString& parte : texto.split(u' ', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = modo.match(parte);
        if (!m.hasMatch())
            continue;
        const QChar tipo = m.captured(1).front();
        if (tipo == u'd')
            pasta = true;
        return tipo != u'-' && tipo != u'd';
    }
    return false;
}

// The entries `selecao` picks from `arquivo` (all of them when it is empty),
// as 7-Zip lists them. Nothing when the archive cannot be read or the
// listing has an unexpected shape.
std::optional<QList<Item>> lista(const QString& arquivo, const QStringList& selecao, milliseconds limite,
                                 QString* erro) {
    QStringList args{QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"),
                     QStringLiteral("-ssc-")};
    QStringList mascaras;
    for (const QString& s : selecao)
        (s.startsWith(u'-') ? args : mascaras) << s;
    args << QStringLiteral("--") << arquivo;
    args += mascaras;
    const processo::Resultado r = processo::executa(programa(), args, limite, {}, LimiteListagem);
    if (!r.sucesso()) {
        registra(args, r);
        falha(erro,
              programa() + " não conseguiu ler " + arquivo + "\n" + QString::fromUtf8(r.saida).trimmed());
        return std::nullopt;
    }
    if (r.saidaCortada) {
        falha(erro, "listagem longa demais de " + arquivo);
        return std::nullopt;
    }
    // One "Key = value" line per property, a blank line between entries. A
    // line of any other shape (a name holding a line break, a warning) makes
    // the listing untrustworthy.
    static const QRegularExpression propriedade(QStringLiteral("^([A-Za-z][A-Za-z ]*) =(?: (.*))?$"));
    QList<Item> itens;
    for (const QByteArray& bruta : r.saida.split('\n')) {
        // A name that is not valid UTF-8 (a zip made on Windows) could not be
        // named on this system: it is shown with its bad bytes in hex.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString linha = utf8(bruta);
        const bool invalida = utf8.hasError();
        if (invalida) {
            linha.clear();
            for (char c : bruta)
                linha += uchar(c) < 0x80 ? QString(QLatin1Char(c))
                                         : QStringLiteral("\\x%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
        }
        const QString l = linha.endsWith(u'\r') ? linha.chopped(1) : linha;
        if (l.isEmpty())
            continue;
        const QRegularExpressionMatch m = propriedade.match(l);
        if (!m.hasMatch()) {
            falha(erro, "listagem inesperada de " + arquivo + ": " + l);
            return std::nullopt;
        }
        const QString chave = m.captured(1);
        const QString valor = m.captured(2);
        if (chave == u"Path") {
            itens.append(Item{valor, invalida});
            continue;
        }
        if (itens.isEmpty())
            continue; // a property of the archive itself
        Item& item = itens.back();
        if (chave == u"Folder") {
            item.pasta = item.pasta || valor == u"+";
        } else if (chave == u"Size") {
            bool ok = false;
            const qint64 n = valor.toLongLong(&ok);
            if (ok && n >= 0)
                item.tamanho = n;
        } else if (chave == u"Attributes") {
            item.ligacao = modoEspecial(valor, item.pasta) || item.ligacao;
            if (valor.section(u' ', 0, 0).contains(u'D'))
                item.pasta = true;
        } else if (chave == u"Mode") {
            item.ligacao = modoEspecial(valor, item.pasta) || item.ligacao;
        } else if (chave == u"Symbolic Link" || chave == u"Hard Link" || chave == u"Link") {
            item.ligacao = item.ligacao || !valor.trimmed().isEmpty();
        }
    }
    return itens;
}

// Adds `n` to `total` when the sum stays within `limite` (no overflow).
bool cabe(qint64& total, qint64 n, qint64 limite) {
    if (n > limite - total)
        return false;
    total += n;
    return true;
}

QString emBytes(qint64 n) {
    return QString::number(n) + " bytes";
}

bool estado(const QString& caminho, struct stat& st) {
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0;
}

QStringList conteudo(const QString& pasta) {
    return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Name);
}

// Checks what the archiver actually wrote: plain files and folders only, no
// file with a second name, within the bounds. `bytes` and `entradas` carry
// the running totals.
bool arvoreSegura(const QString& raiz, const QString& pasta, const LimitesExtracao& limites, qint64& bytes,
                  qint64& entradas, QString* erro) {
    for (const QString& nome : conteudo(pasta)) {
        const QString caminho = pasta + u'/' + nome;
        const QString relativo = caminho.mid(raiz.size() + 1);
        struct stat st;
        if (!estado(caminho, st)) {
            falha(erro, "não foi possível examinar " + relativo);
            return false;
        }
        const bool arquivoSimples = S_ISREG(st.st_mode) && st.st_nlink == 1;
        if (!arquivoSimples && !S_ISDIR(st.st_mode)) {
            falha(erro, "entrada não permitida no arquivo compactado: " + relativo);
            return false;
        }
        if (++entradas > limites.entradas) {
            falha(erro,
                  "o arquivo compactado tem mais de " + QString::number(limites.entradas) + " entradas");
            return false;
        }
        if (S_ISREG(st.st_mode)) {
            if (!cabe(bytes, st.st_size, limites.bytes)) {
                falha(erro, "o conteúdo extraído passa do limite de " + emBytes(limites.bytes));
                return false;
            }
        } else if (!arvoreSegura(raiz, caminho, limites, bytes, entradas, erro)) {
            return false;
        }
    }
    return true;
}

// The entry of `pasta` named `nome` without regard to case (the exact name
// first), or the name as given when none exists yet. Links are entries like
// any other: they are never followed.
QString entradaExistente(const QString& pasta, const QString& nome) {
    struct stat st;
    if (estado(pasta + u'/' + nome, st))
        return pasta + u'/' + nome;
    for (const QString& existente : conteudo(pasta))
        if (existente.compare(nome, Qt::CaseInsensitive) == 0)
            return pasta + u'/' + existente;
    return pasta + u'/' + nome;
}

// One rename that puts a staged file or folder in place.
struct Movimento {
    QString origem;
    QString alvo;
    bool substitui = false; // `alvo` exists and is replaced
};

// Plans the moves of the staged tree `origem` into `destino`: a folder the
// target lacks moves whole, a folder it has is merged into, a file replaces
// a file. Refuses a name that reaches a link already in the target (it would
// lead outside), a folder over a file and a file over a folder. `reservados`
// are names of the target the plan must not touch (the staging folders).
bool planeja(const QString& origem, const QString& destino, const QStringList& reservados,
             QList<Movimento>& plano, QSet<QString>& alvos, QString* erro) {
    for (const QString& nome : conteudo(origem)) {
        const QString item = origem + u'/' + nome;
        const QString alvo = entradaExistente(destino, nome);
        if (reservados.contains(alvo) || alvos.contains(alvo.toLower())) {
            falha(erro, "entrada repetida no arquivo compactado: " + nome);
            return false;
        }
        alvos.insert(alvo.toLower());
        struct stat si, sa;
        if (!estado(item, si)) {
            falha(erro, "não foi possível examinar " + item);
            return false;
        }
        const bool existe = estado(alvo, sa);
        if (S_ISDIR(si.st_mode)) {
            if (!existe) {
                plano.append({item, alvo, false});
            } else if (S_ISLNK(sa.st_mode)) {
                falha(erro, "o destino tem uma ligação no lugar da pasta " + alvo);
                return false;
            } else if (!S_ISDIR(sa.st_mode)) {
                falha(erro, "não é uma pasta: " + alvo);
                return false;
            } else if (!planeja(item, alvo, reservados, plano, alvos, erro)) {
                return false;
            }
        } else {
            // A link in the target is replaced by the file, not followed.
            if (existe && S_ISDIR(sa.st_mode)) {
                falha(erro, "já existe uma pasta com o nome " + alvo);
                return false;
            }
            plano.append({item, alvo, existe});
        }
    }
    return true;
}

bool renomeia(const QString& de, const QString& para) {
    return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) == 0;
}

// Carries out the plan. Each replaced entry is first moved aside into
// `reserva`; when a move fails, every move made is undone in reverse order,
// so the target is left as it was. False (with the reason) on failure; when
// even the undoing fails, the entries set aside are kept in `reserva`.
bool executa(const QList<Movimento>& plano, QTemporaryDir& reserva, QString* erro) {
    QList<std::pair<QString, QString>> feitos; // renames made, from and to
    QString motivo;
    for (qsizetype i = 0; i < plano.size() && motivo.isEmpty(); ++i) {
        const Movimento& m = plano[i];
        if (m.substitui) {
            const QString guardado = reserva.filePath(QString::number(i));
            if (!renomeia(m.alvo, guardado)) {
                motivo = "não foi possível substituir " + m.alvo + ": " +
                         QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            feitos.append({m.alvo, guardado});
        }
        if (!renomeia(m.origem, m.alvo)) {
            motivo =
                "não foi possível mover para " + m.alvo + ": " + QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        feitos.append({m.origem, m.alvo});
    }
    if (motivo.isEmpty())
        return true;
    bool desfeito = true;
    for (auto it = feitos.crbegin(); it != feitos.crend(); ++it)
        desfeito = renomeia(it->second, it->first) && desfeito;
    if (!desfeito) {
        reserva.setAutoRemove(false);
        motivo += "\nos arquivos substituídos ficaram em " + reserva.path();
    }
    falha(erro, motivo);
    return false;
}

} // namespace

namespace {
std::function<qint64(const QString&)> medidaLivre;
} // namespace

qint64 espacoLivre(const QString& pasta) {
    QString existente = QDir(pasta).absolutePath();
    while (!QFileInfo(existente).isDir() && existente != QFileInfo(existente).path())
        existente = QFileInfo(existente).path();
    if (medidaLivre)
        return medidaLivre(existente);
    const QStorageInfo disco(existente);
    return disco.isValid() ? disco.bytesAvailable() : 0;
}

void defineEspacoLivre(std::function<qint64(const QString&)> medida) {
    medidaLivre = std::move(medida);
}

qint64 espacoUtil(const QString& pasta) {
    const qint64 livre = espacoLivre(pasta);
    return livre > 0 ? livre - livre / 10 : 0;
}

QString tamanhoEmPalavras(qint64 bytes) {
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" bytes");
    if (bytes < 1024 * 1024)
        return QString::number(bytes / 1024.0, 'f', 1).replace(u'.', u',') + QStringLiteral(" KB");
    if (bytes < qint64(1024) * 1024 * 1024)
        return QString::number(bytes / (1024.0 * 1024), 'f', 1).replace(u'.', u',') + QStringLiteral(" MB");
    return QString::number(bytes / (1024.0 * 1024 * 1024), 'f', 1).replace(u'.', u',') + QStringLiteral(" GB");
}

namespace {
int removeEntrada(const char* caminho, const struct stat*, int, struct FTW*) {
    return ::remove(caminho) == 0 || errno == ENOENT ? 0 : -1;
}
} // namespace

bool removePasta(const QString& pasta) {
    if (pasta.isEmpty())
        return true;
    const QByteArray caminho = QFile::encodeName(pasta);
    struct stat st;
    if (::lstat(caminho.constData(), &st) != 0)
        return errno == ENOENT;
    return ::nftw(caminho.constData(), removeEntrada, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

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

bool adiciona(const QString& arquivo, const QString& origem, milliseconds limite, QString* erro,
              const Progresso& progresso) {
    return adiciona(arquivo, QStringList{origem}, limite, erro, progresso);
}

bool adiciona(const QString& arquivo, const QStringList& origens, milliseconds limite, QString* erro,
              const Progresso& progresso, const Continua& continua) {
    if (arquivo.isEmpty() || origens.isEmpty() || origens.contains(QString())) {
        falha(erro, QStringLiteral("arquivo ou origem vazios"));
        return false;
    }
    QStringList args{QStringLiteral("a"), QStringLiteral("-t7z")};
    args += Comuns;
    args << QStringLiteral("--") << arquivo;
    args += origens;
    return roda(args, limite, erro, progresso, continua);
}

bool remove(const QString& arquivo, const QStringList& nomes, milliseconds limite, QString* erro) {
    if (nomes.isEmpty())
        return true;
    for (const QString& nome : nomes)
        if (!nomeSeguro(nome) || nome.contains(u'*') || nome.contains(u'?')) {
            falha(erro, "nome não permitido: " + nome);
            return false;
        }
    QStringList args{QStringLiteral("d"), QStringLiteral("-t7z")};
    args += Comuns;
    args << QStringLiteral("-r-") << QStringLiteral("--") << arquivo;
    args += nomes;
    return roda(args, limite, erro);
}

bool testa(const QString& arquivo, milliseconds limite, QString* erro) {
    QStringList args{QStringLiteral("t")};
    args += Comuns;
    args << QStringLiteral("--") << arquivo;
    return roda(args, limite, erro);
}

bool falhaDoArquivador(const QString& erro) {
    return erro.startsWith(programa()) || erro.startsWith(QStringLiteral("não foi possível executar "));
}

std::optional<QStringList> entradas(const QString& arquivo, milliseconds limite, QString* erro) {
    const std::optional<QList<Item>> itens = lista(arquivo, {}, limite, erro);
    if (!itens)
        return std::nullopt;
    QStringList nomes;
    for (const Item& item : *itens)
        nomes << item.nome;
    return nomes;
}

bool extrai(const QString& arquivo, const QString& pasta, const QStringList& selecao, milliseconds limite,
            QString* erro, const LimitesExtracao& limites, const Progresso& progresso, const Continua& continua) {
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

    // The whole archive must be sound, whatever is selected.
    const std::optional<QList<Item>> todos = lista(arquivo, {}, limite, erro);
    if (!todos)
        return false;
    for (const Item& item : *todos) {
        if (item.nomeInvalido) {
            falha(erro, "nome de arquivo que não é UTF-8 válido no arquivo compactado: " + item.nome);
            return false;
        }
        if (!nomeSeguro(item.nome)) {
            falha(erro, "nome não permitido no arquivo compactado: " + item.nome);
            return false;
        }
        if (item.ligacao) {
            falha(erro, "entrada não permitida no arquivo compactado: " + item.nome);
            return false;
        }
    }
    // What is selected must fit in the bounds, as the archive declares it...
    const std::optional<QList<Item>> escolhidos =
        selecao.isEmpty() ? todos : lista(arquivo, selecao, limite, erro);
    if (!escolhidos)
        return false;
    if (escolhidos->size() > limites.entradas) {
        falha(erro, "o arquivo compactado tem mais de " + QString::number(limites.entradas) + " entradas");
        return false;
    }
    qint64 declarado = 0;
    for (const Item& item : *escolhidos) {
        if (!item.pasta && item.tamanho && !cabe(declarado, *item.tamanho, limites.bytes)) {
            falha(erro, "o conteúdo do arquivo compactado passa do limite de " + tamanhoEmPalavras(limites.bytes) +
                            " (" + emBytes(limites.bytes) + ")");
            return false;
        }
    }
    // It must fit the destination's disk with a tenth of its free space to spare.
    if (declarado > espacoUtil(pasta)) {
        falha(erro, "o conteúdo do arquivo compactado (" + tamanhoEmPalavras(declarado) +
                        ") não cabe no espaço livre do disco (" + tamanhoEmPalavras(espacoLivre(pasta)) + ")");
        return false;
    }

    if (!QDir().mkpath(pasta)) {
        falha(erro, "não foi possível criar " + pasta);
        return false;
    }
    const QString destino = QDir(pasta).absolutePath();
    // Staging inside the target folder keeps the final moves on one file system.
    QTemporaryDir preparo(destino + QStringLiteral("/.extracao-XXXXXX"));
    if (!preparo.isValid()) {
        falha(erro, "não foi possível criar a pasta de extração em " + pasta);
        return false;
    }
    // Removed on every way out, whatever names the archiver wrote in it.
    preparo.setAutoRemove(false);
    struct Remove {
        QString pasta;
        ~Remove() { removePasta(pasta); }
    } removePreparo{preparo.path()};
    QStringList args{QStringLiteral("x")};
    args += Comuns;
    args << QStringLiteral("-aoa") << ("-o" + preparo.path());
    args += switches;
    args << QStringLiteral("--") << arquivo;
    args += mascaras;
    // While the archiver writes: stopped as soon as what it wrote passes
    // what the archive declared, or the disk's free space runs short.
    QString motivo;
    const qint64 reserva0 = espacoLivre(destino) / 10;
    const Continua vigia = [&]() -> bool {
        if (continua && !continua())
            return false;
        qint64 escrito = 0;
        QDirIterator it(preparo.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            escrito += it.fileInfo().size();
        }
        if (escrito > limites.bytes) {
            motivo = "o conteúdo extraído passa do limite de " + emBytes(limites.bytes);
            return false;
        }
        if (escrito > declarado) {
            motivo = "o conteúdo extraído passa do que o arquivo compactado declara (" + tamanhoEmPalavras(declarado) +
                     "): arquivo danificado";
            return false;
        }
        if (espacoLivre(destino) < reserva0) {
            motivo = "espaço insuficiente no disco de destino";
            return false;
        }
        return true;
    };
    if (!roda(args, limite, erro, progresso, vigia)) {
        if (!motivo.isEmpty())
            falha(erro, motivo);
        return false;
    }
    // ...and as it was actually written.
    qint64 bytes = 0, entradas = 0;
    if (!arvoreSegura(preparo.path(), preparo.path(), limites, bytes, entradas, erro))
        return false;

    QTemporaryDir reserva(destino + QStringLiteral("/.anterior-XXXXXX"));
    if (!reserva.isValid()) {
        falha(erro, "não foi possível criar a pasta de reserva em " + pasta);
        return false;
    }
    QList<Movimento> plano;
    QSet<QString> alvos;
    if (!planeja(preparo.path(), destino, {preparo.path(), reserva.path()}, plano, alvos, erro))
        return false;
    return executa(plano, reserva, erro);
}

} // namespace compactador
