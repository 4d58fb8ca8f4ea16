/*
 * Parses the data dictionary built into the program into a Dicionario of table definitions,
 * captions and module codes. The text holds a VERSION line, TABLE ... END blocks and a MODULES ...
 * END block. parseDicionario reads the lines in three states (top level, inside a table, inside
 * modules). It splits each line with separaPalavras and hands table lines to leCampo, leIndice or
 * leCopia, which check them and add to the table being read; fechaTabela moves each finished table
 * into the dictionary. Any error throws std::runtime_error naming the line, so loading yields
 * either the whole dictionary or nothing.
 */
#include "core/Dicionario.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <stdexcept>

namespace {

// Wide enough for a full file path, the longest text key the program keeps.
const int LarguraMaximaTexto = 1024;

struct NomeDeTipo {
    db::FieldType tipo;
    const char* nome;
};

// Pairs each field type with its word in the dictionary text; nomeDoTipo and tipoDoNome both scan
// it, and a type not listed has an empty name.
const NomeDeTipo NomesDeTipos[] = {
    {db::FieldType::Text, "Text"},       {db::FieldType::SmallInt, "SmallInt"},
    {db::FieldType::Integer, "Integer"}, {db::FieldType::Float, "Float"},
    {db::FieldType::Money, "Money"},     {db::FieldType::Date, "Date"},
    {db::FieldType::Time, "Time"},       {db::FieldType::DateTime, "DateTime"},
    {db::FieldType::Logical, "Logical"}, {db::FieldType::Memo, "Memo"},
    {db::FieldType::Blob, "Blob"},       {db::FieldType::AutoInc, "AutoInc"},
};

// Every parse error ends here: the message carries the line number counted from 1, and because it
// throws, callers need no return after a failed check.
[[noreturn]] void falha(int linha, const QString& mensagem) {
    throw std::runtime_error(
        QStringLiteral("Dicionário de dados, linha %1: %2").arg(linha).arg(mensagem).toStdString());
}

// A line split into words; a word in double quotes keeps its blanks.
struct Palavra {
    QString texto;
    bool entreAspas = false;
};

// Blanks separate words. A quoted word may hold blanks but no quote, drops its quotes and must be
// followed by a blank or the line end; a quote inside a bare word is an error. E.g. `nom_cli
// Text(40) "Nome do cliente"` gives three words, the last marked entreAspas.
QList<Palavra> separaPalavras(const QString& linha, int numero) {
    QList<Palavra> palavras;
    int i = 0;
    const int n = linha.size();
    while (i < n) {
        if (linha[i].isSpace()) {
            ++i;
            continue;
        }
        if (linha[i] == QLatin1Char('"')) {
            const int fim = linha.indexOf(QLatin1Char('"'), i + 1);
            if (fim < 0)
                falha(numero, QStringLiteral("aspas sem fechamento"));
            palavras.append({linha.mid(i + 1, fim - i - 1), true});
            i = fim + 1;
            if (i < n && !linha[i].isSpace())
                falha(numero, QStringLiteral("texto colado após as aspas"));
            continue;
        }
        int fim = i;
        while (fim < n && !linha[fim].isSpace()) {
            if (linha[fim] == QLatin1Char('"'))
                falha(numero, QStringLiteral("aspas no meio de uma palavra"));
            ++fim;
        }
        palavras.append({linha.mid(i, fim - i), false});
        i = fim;
    }
    return palavras;
}

bool nomeValido(const QString& nome) {
    // An ASCII letter first, then letters, digits or underscores; "2cli" and "nom-cli" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return re.match(nome).hasMatch();
}

bool terminaEmExcluidos(const QString& nome) {
    // The name needs more than two characters, so a bare "_x" counts as a plain name.
    return nome.size() > 2 && nome.right(2).compare(QLatin1String("_x"), Qt::CaseInsensitive) == 0;
}

// "Text(30)", "Integer", ... -> type and width.
void leTipo(const QString& palavra, int linha, db::FieldType& tipo, int& largura) {
    // Captures the type word and an optional width in parentheses: "Text(30)" gives "Text" and
    // "30"; "Integer" gives no width.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]+)(?:\\((\\d+)\\))?$"));
    const auto m = re.match(palavra);
    if (!m.hasMatch())
        falha(linha, QStringLiteral("tipo inválido: %1").arg(palavra));
    const QString nome = m.captured(1);
    const bool temLargura = m.hasCaptured(2);
    if (!tipoDoNome(nome, tipo))
        falha(linha, QStringLiteral("tipo desconhecido: %1").arg(nome));
    largura = 0;
    // Only Text takes a width, and it must have one from 1 to LarguraMaximaTexto; every other type
    // gets width 0. So "Integer(4)" and a bare "Text" both fail.
    if (tipo == db::FieldType::Text) {
        if (!temLargura)
            falha(linha, QStringLiteral("Text sem largura"));
        bool ok = false;
        largura = m.captured(2).toInt(&ok);
        if (!ok || largura < 1 || largura > LarguraMaximaTexto)
            falha(linha, QStringLiteral("largura fora de 1 a %1: %2").arg(LarguraMaximaTexto).arg(palavra));
    } else if (temLargura) {
        falha(linha, QStringLiteral("largura só cabe em Text: %1").arg(palavra));
    }
}

// The table being read and the line of its TABLE declaration.
struct TabelaEmLeitura {
    TabelaDicionario tabela;
    // An error found at the end of the text, or a table with no fields found at END, points to
    // this TABLE line.
    int linhaInicio = 0;
};

// Names match without regard to case, so "NOM_CLI" finds "nom_cli"; -1 when absent.
int posicaoDoCampo(const db::TableDef& def, const QString& nome) {
    for (int i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].name.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int posicaoDoIndice(const db::TableDef& def, const QString& nome) {
    for (int i = 0; i < def.indexes.size(); ++i)
        if (def.indexes[i].name.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString listaDoIndice(const db::IndexDef& idx) {
    return idx.fields.join(QLatin1Char(';'));
}

void acrescentaCampo(TabelaEmLeitura& t, const db::FieldDef& campo, const QString& legenda, int linha) {
    // A repeated field is an error, including one already brought in by LIKE; the caption is
    // stored only when one was given.
    if (posicaoDoCampo(t.tabela.def, campo.name) >= 0)
        falha(linha, QStringLiteral("campo repetido: %1").arg(campo.name));
    t.tabela.def.fields.append(campo);
    if (!legenda.isEmpty())
        t.tabela.fieldCaptions.insert(campo.name, legenda);
}

void acrescentaIndice(TabelaEmLeitura& t, const db::IndexDef& idx, const QString& legenda, int linha) {
    db::TableDef& def = t.tabela.def;
    // The primary index has no name, so it is checked against a second primary rather than by
    // name.
    if (idx.primary) {
        for (const auto& outro : def.indexes)
            if (outro.primary)
                falha(linha, QStringLiteral("segundo índice primário"));
    } else if (posicaoDoIndice(def, idx.name) >= 0) {
        falha(linha, QStringLiteral("índice repetido: %1").arg(idx.name));
    }
    const QString lista = listaDoIndice(idx);
    // Two indexes on the same field list, compared without case, are refused even under different
    // names; both captions would share the one key that list gives.
    for (const auto& outro : def.indexes)
        if (listaDoIndice(outro).compare(lista, Qt::CaseInsensitive) == 0)
            falha(linha, QStringLiteral("dois índices com os campos %1").arg(lista));
    QSet<QString> vistos;
    // Compared lowercased, so a list like "a;A" is caught as a repeat.
    for (const QString& f : idx.fields) {
        if (!vistos.contains(f.toLower()))
            vistos.insert(f.toLower());
        else
            falha(linha, QStringLiteral("campo repetido no índice: %1").arg(f));
    }
    def.indexes.append(idx);
    if (!legenda.isEmpty())
        t.tabela.indexCaptions.insert(lista, legenda);
}

// TABLE <name> "<caption>" app=... folder=... [deleted]
TabelaEmLeitura leCabecalho(const QList<Palavra>& p, int linha) {
    // After the caption, the attributes come in any order. app= must be one of the two accepted
    // values, folder= must be system, company, central or any, and deleted marks a table that has
    // a companion of deleted rows; app= and folder= are required.
    if (p.size() < 2 || p[1].entreAspas)
        falha(linha, QStringLiteral("TABLE sem nome"));
    TabelaEmLeitura t;
    t.linhaInicio = linha;
    TabelaDicionario& tab = t.tabela;
    tab.def.name = p[1].texto;
    if (!nomeValido(tab.def.name))
        falha(linha, QStringLiteral("nome de tabela inválido: %1").arg(tab.def.name));
    // The "_x" ending is kept for the companion of deleted rows, which find maps back to its base
    // table.
    if (terminaEmExcluidos(tab.def.name))
        falha(linha, QStringLiteral("o sufixo _x é reservado à tabela de excluídos: %1").arg(tab.def.name));
    if (p.size() < 3 || !p[2].entreAspas || p[2].texto.trimmed().isEmpty())
        falha(linha, QStringLiteral("tabela %1 sem descrição").arg(tab.def.name));
    tab.caption = p[2].texto;
    for (int i = 3; i < p.size(); ++i) {
        const QString& w = p[i].texto;
        if (p[i].entreAspas)
            falha(linha, QStringLiteral("texto inesperado: \"%1\"").arg(w));
        if (w.compare(QLatin1String("deleted"), Qt::CaseInsensitive) == 0) {
            tab.temExcluidos = true;
        } else if (w.startsWith(QLatin1String("app="), Qt::CaseInsensitive)) {
            // app is uppercased and folder lowercased before the check, so their values ignore
            // case; a repeated attribute overwrites the earlier one.
            tab.aplicacao = w.mid(4).toUpper();
            if (tab.aplicacao != QLatin1String("QUORVALINDETO") && tab.aplicacao != QLatin1String("GENERICO"))
                falha(linha, QStringLiteral("aplicação desconhecida: %1").arg(w.mid(4)));
        } else if (w.startsWith(QLatin1String("folder="), Qt::CaseInsensitive)) {
            tab.pasta = w.mid(7).toLower();
            static const QStringList pastas = {QStringLiteral("system"), QStringLiteral("company"),
                                               QStringLiteral("central"), QStringLiteral("any")};
            if (!pastas.contains(tab.pasta))
                falha(linha, QStringLiteral("pasta desconhecida: %1").arg(w.mid(7)));
        } else {
            falha(linha, QStringLiteral("atributo desconhecido: %1").arg(w));
        }
    }
    if (tab.aplicacao.isEmpty())
        falha(linha, QStringLiteral("tabela %1 sem app=").arg(tab.def.name));
    if (tab.pasta.isEmpty())
        falha(linha, QStringLiteral("tabela %1 sem folder=").arg(tab.def.name));
    return t;
}

// <field> <type> [REQUIRED] ["caption"]
void leCampo(TabelaEmLeitura& t, const QList<Palavra>& p, int linha) {
    db::FieldDef campo;
    // Any line of a table block that starts with no keyword is a field; a REQUIRED may repeat, and
    // a quoted caption must be the last word.
    campo.name = p[0].texto;
    if (!nomeValido(campo.name))
        falha(linha, QStringLiteral("nome de campo inválido: %1").arg(campo.name));
    if (p.size() < 2 || p[1].entreAspas)
        falha(linha, QStringLiteral("campo %1 sem tipo").arg(campo.name));
    leTipo(p[1].texto, linha, campo.type, campo.size);
    QString legenda;
    for (int i = 2; i < p.size(); ++i) {
        if (p[i].entreAspas) {
            if (i != p.size() - 1)
                falha(linha, QStringLiteral("a descrição deve ser a última palavra"));
            legenda = p[i].texto;
        } else if (p[i].texto.compare(QLatin1String("REQUIRED"), Qt::CaseInsensitive) == 0) {
            campo.required = true;
        } else {
            falha(linha, QStringLiteral("palavra inesperada: %1").arg(p[i].texto));
        }
    }
    acrescentaCampo(t, campo, legenda, linha);
}

// INDEX PRIMARY <fields> [BLANKKEY] ["caption"]
// INDEX <name> <fields> [UNIQUE] [CI] [DESC] [BLANKKEY] ["caption"]
void leIndice(TabelaEmLeitura& t, const QList<Palavra>& p, int linha) {
    if (p.size() < 3 || p[1].entreAspas || p[2].entreAspas)
        falha(linha, QStringLiteral("INDEX precisa de nome e campos"));
    db::IndexDef idx;
    // "PRIMARY" in the name position makes the primary index, which is always unique and keeps an
    // empty name.
    if (p[1].texto.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0) {
        idx.primary = true;
        idx.unique = true;
    } else {
        idx.name = p[1].texto;
        if (!nomeValido(idx.name))
            falha(linha, QStringLiteral("nome de índice inválido: %1").arg(idx.name));
    }
    // Fields are separated by ";" with no blanks, e.g. "cod_cli;dat_mov". Each must already be
    // declared, so a field line has to come before any index that uses it. The table's own
    // spelling of each name is stored.
    const QStringList campos = p[2].texto.split(QLatin1Char(';'));
    for (const QString& c : campos) {
        if (c.isEmpty())
            falha(linha, QStringLiteral("lista de campos inválida: %1").arg(p[2].texto));
        const int pos = posicaoDoCampo(t.tabela.def, c);
        if (pos < 0)
            falha(linha, QStringLiteral("o índice usa um campo que a tabela não tem: %1").arg(c));
        idx.fields.append(t.tabela.def.fields[pos].name);
    }
    QString legenda;
    for (int i = 3; i < p.size(); ++i) {
        const QString& w = p[i].texto;
        if (p[i].entreAspas) {
            if (i != p.size() - 1)
                falha(linha, QStringLiteral("a descrição deve ser a última palavra"));
            legenda = w;
        } else if (w.compare(QLatin1String("BLANKKEY"), Qt::CaseInsensitive) == 0) {
            idx.blankIsKey = true;
        } else if (idx.primary) {
            falha(linha, QStringLiteral("o índice primário só tem a opção BLANKKEY: %1").arg(w));
        } else if (w.compare(QLatin1String("UNIQUE"), Qt::CaseInsensitive) == 0) {
            idx.unique = true;
        } else if (w.compare(QLatin1String("CI"), Qt::CaseInsensitive) == 0) {
            idx.caseInsensitive = true;
        } else if (w.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
            idx.descending = true;
        } else {
            falha(linha, QStringLiteral("opção de índice desconhecida: %1").arg(w));
        }
    }
    // BLANKKEY needs uniqueness, which PRIMARY sets.
    if (idx.blankIsKey && !idx.unique)
        falha(linha, QStringLiteral("BLANKKEY só cabe em índice único"));
    acrescentaIndice(t, idx, legenda, linha);
}

// LIKE <table>: fields, indexes and captions of a table declared before.
void leCopia(TabelaEmLeitura& t, const QList<Palavra>& p, int linha, const Dicionario& dic) {
    if (p.size() != 2 || p[1].entreAspas)
        falha(linha, QStringLiteral("LIKE precisa só do nome da tabela"));
    // find strips an "_x" ending, so the second test refuses LIKE of a deleted-rows name. Only
    // tables already closed with END are in dic, so a table cannot copy itself.
    const TabelaDicionario* origem = dic.find(p[1].texto);
    if (!origem || terminaEmExcluidos(p[1].texto))
        falha(linha, QStringLiteral("LIKE de tabela não declarada antes: %1").arg(p[1].texto));
    // Copied members pass the same checks as declared ones, so a LIKE after a field or index it
    // also brings, or a second LIKE of the same table, fails as a repeat.
    for (const auto& campo : origem->def.fields)
        acrescentaCampo(t, campo, origem->fieldCaptions.value(campo.name), linha);
    for (const auto& idx : origem->def.indexes)
        acrescentaIndice(t, idx, origem->indexCaptions.value(listaDoIndice(idx)), linha);
}

void fechaTabela(TabelaEmLeitura& t, Dicionario& dic) {
    db::TableDef& def = t.tabela.def;
    if (def.fields.isEmpty())
        falha(t.linhaInicio, QStringLiteral("tabela %1 sem campos").arg(def.name));
    // The primary index goes first.
    for (int i = 1; i < def.indexes.size(); ++i)
        if (def.indexes[i].primary)
            def.indexes.move(i, 0);
    dic.tabelas.append(t.tabela);
}

} // namespace

const TabelaDicionario* Dicionario::find(const QString& name) const {
    // "Clientes_x" finds "Clientes", ignoring case, so a deleted-rows companion gets its base
    // table's definition. The pointer points into tabelas and stays valid only while tabelas is
    // unchanged.
    const QString base = terminaEmExcluidos(name) ? name.left(name.size() - 2) : name;
    for (const auto& t : tabelas)
        if (t.def.name.compare(base, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

Dicionario parseDicionario(const QString& text) {
    Dicionario dic;
    // The top level accepts VERSION, TABLE and MODULES. Inside a table, a line is a field, INDEX,
    // LIKE or END; inside MODULES, a line is a module or END.
    enum class Secao { Topo, Tabela, Modulos } secao = Secao::Topo;
    TabelaEmLeitura atual;
    int linhaModulos = 0;
    bool temVersao = false;
    QSet<QString> codigos;

    const QStringList linhas = text.split(QLatin1Char('\n'));
    int numero = 0;
    // Lines are counted before blanks and "#" comments are skipped, so error numbers match the
    // text; a trailing "\r" is dropped for CRLF text.
    for (QString linha : linhas) {
        ++numero;
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        const QString limpa = linha.trimmed();
        if (limpa.isEmpty() || limpa.startsWith(QLatin1Char('#')))
            continue;
        const QList<Palavra> p = separaPalavras(limpa, numero);
        // p always has a word here, because limpa holds a character that is not blank; a quoted
        // first word never matches a keyword.
        const QString chave = p[0].entreAspas ? QString() : p[0].texto.toUpper();

        switch (secao) {
        case Secao::Topo:
            if (chave == QLatin1String("VERSION")) {
                if (temVersao)
                    falha(numero, QStringLiteral("VERSION repetida"));
                bool ok = false;
                // Only one bare number of at least 1 is accepted: "VERSION 3" gives 3, while
                // "VERSION" or "VERSION 0" leaves ok false or the value below 1 and fails.
                dic.versao = p.size() == 2 && !p[1].entreAspas ? p[1].texto.toInt(&ok) : 0;
                if (!ok || dic.versao < 1)
                    falha(numero, QStringLiteral("VERSION precisa de um número a partir de 1"));
                temVersao = true;
            } else if (chave == QLatin1String("TABLE")) {
                // VERSION must come before the first TABLE; a MODULES block may come before it,
                // but the check after the loop still demands a VERSION.
                if (!temVersao)
                    falha(numero, QStringLiteral("VERSION deve vir antes das tabelas"));
                atual = leCabecalho(p, numero);
                if (dic.find(atual.tabela.def.name))
                    falha(numero, QStringLiteral("tabela repetida: %1").arg(atual.tabela.def.name));
                secao = Secao::Tabela;
            } else if (chave == QLatin1String("MODULES")) {
                if (p.size() != 1)
                    falha(numero, QStringLiteral("MODULES não leva argumentos"));
                linhaModulos = numero;
                secao = Secao::Modulos;
            } else {
                falha(numero, QStringLiteral("declaração desconhecida: %1").arg(p[0].texto));
            }
            break;

        case Secao::Tabela:
            if (chave == QLatin1String("END")) {
                if (p.size() != 1)
                    falha(numero, QStringLiteral("END não leva argumentos"));
                fechaTabela(atual, dic);
                secao = Secao::Topo;
            } else if (chave == QLatin1String("INDEX")) {
                leIndice(atual, p, numero);
            } else if (chave == QLatin1String("LIKE")) {
                leCopia(atual, p, numero, dic);
            } else if (chave == QLatin1String("TABLE") || chave == QLatin1String("MODULES") ||
                       chave == QLatin1String("VERSION")) {
                // A top-level keyword inside a table means that table's END is missing.
                falha(numero, QStringLiteral("tabela %1 sem END").arg(atual.tabela.def.name));
            } else {
                leCampo(atual, p, numero);
            }
            break;

        case Secao::Modulos:
            if (chave == QLatin1String("END")) {
                if (p.size() != 1)
                    falha(numero, QStringLiteral("END não leva argumentos"));
                secao = Secao::Topo;
                break;
            }
            {
                // Module codes allow only uppercase letters, digits and underscores; each needs a
                // quoted description that is not blank, and no code may repeat.
                static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
                if (p[0].entreAspas || !re.match(p[0].texto).hasMatch())
                    falha(numero, QStringLiteral("código de módulo inválido: %1").arg(p[0].texto));
                if (p.size() != 2 || !p[1].entreAspas || p[1].texto.trimmed().isEmpty())
                    falha(numero, QStringLiteral("módulo %1 sem descrição").arg(p[0].texto));
                if (codigos.contains(p[0].texto))
                    falha(numero, QStringLiteral("módulo repetido: %1").arg(p[0].texto));
                codigos.insert(p[0].texto);
                dic.modulos.append({p[0].texto, p[1].texto});
            }
            break;
        }
    }

    if (secao == Secao::Tabela)
        falha(atual.linhaInicio, QStringLiteral("tabela %1 sem END").arg(atual.tabela.def.name));
    if (secao == Secao::Modulos)
        falha(linhaModulos, QStringLiteral("MODULES sem END"));
    if (!temVersao)
        falha(1, QStringLiteral("falta VERSION"));
    return dic;
}

static void registraRecursoDicionario() {
    // Registers the resource compiled as "dicionario", so the ":/dicionario/" path below can be
    // opened.
    Q_INIT_RESOURCE(dicionario);
}

Dicionario carregaDicionario() {
    registraRecursoDicionario();
    QFile arquivo(QStringLiteral(":/dicionario/dicionario.txt"));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("Dicionário de dados ausente do programa.");
    // The resource is read as UTF-8; a parse error reaches the caller as the runtime_error thrown
    // by falha.
    return parseDicionario(QString::fromUtf8(arquivo.readAll()));
}

QString nomeDoTipo(db::FieldType tipo) {
    for (const auto& n : NomesDeTipos)
        if (n.tipo == tipo)
            return QString::fromLatin1(n.nome);
    return QString();
}

bool tipoDoNome(const QString& nome, db::FieldType& tipo) {
    for (const auto& n : NomesDeTipos)
        if (nome.compare(QLatin1String(n.nome), Qt::CaseInsensitive) == 0) {
            tipo = n.tipo;
            return true;
        }
    return false;
}

QString descricaoIndiceArmazenada(const QString& caption) {
    // Builds the stored form of an index caption; DescricaoIndice cuts this same prefix back off.
    return QStringLiteral("Índice por ") + caption;
}
