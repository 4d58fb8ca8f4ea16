#include "platform/archive/Compactador.h"

#include "platform/os/Processo.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace compactador {

namespace {

const QString ProgramaPadrao = QStringLiteral("/usr/bin/7zz");
QString programaDefinido;

// Switches every run takes: no prompts, no progress lines, wildcards
// without regard to case.
const QStringList Comuns{QStringLiteral("-y"), QStringLiteral("-bd"), QStringLiteral("-ssc-")};

// With a progress receiver, the archiver writes its percentages ("-bsp1"
// in place of "-bd") and the last one read is passed on.
bool roda(QStringList argumentos, milliseconds limite, QString* erro, const Progresso& progresso = {}) {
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
        processo::executa(programa(), argumentos, limite, {}, processo::LimiteSaidaPadrao, aoReceber);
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

// Size of the listing of an archive that is still read (about 250 bytes an
// entry); a longer one refuses the archive rather than being cut.
constexpr qsizetype LimiteListagem = 64 * 1024 * 1024;

// One entry of an archive's technical listing ("7zz l -slt").
struct Item {
    QString nome;
    bool pasta = false;
    bool ligacao = false; // a symbolic or hard link, a device, a pipe...
    std::optional<qint64> tamanho;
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
    for (const QString& linha : QString::fromUtf8(r.saida).split(u'\n')) {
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
            itens.append(Item{valor});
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
              const Progresso& progresso) {
    if (arquivo.isEmpty() || origens.isEmpty() || origens.contains(QString())) {
        falha(erro, QStringLiteral("arquivo ou origem vazios"));
        return false;
    }
    QStringList args{QStringLiteral("a"), QStringLiteral("-t7z")};
    args += Comuns;
    args << QStringLiteral("--") << arquivo;
    args += origens;
    return roda(args, limite, erro, progresso);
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
            QString* erro, const LimitesExtracao& limites, const Progresso& progresso) {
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
            falha(erro, "o conteúdo extraído passaria do limite de " + emBytes(limites.bytes));
            return false;
        }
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
    QStringList args{QStringLiteral("x")};
    args += Comuns;
    args << QStringLiteral("-aoa") << ("-o" + preparo.path());
    args += switches;
    args << QStringLiteral("--") << arquivo;
    args += mascaras;
    if (!roda(args, limite, erro, progresso))
        return false;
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
