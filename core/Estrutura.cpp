#include "core/Estrutura.h"

#include "core/Contexto.h"
#include "core/Descricoes.h"
#include "core/Inicio.h"
#include "core/Periodo.h"
#include "core/Semaforo.h"
#include "core/TabPadroes.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/RowLocks.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/text/TextFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <memory>
#include <thread>

namespace {

std::optional<Dicionario>& dicionarioDefinido() {
    static std::optional<Dicionario> d;
    return d;
}

bool terminaEmExcluidos(const QString& nome) {
    return nome.size() > 2 && nome.right(2).toUpper() == QLatin1String("_X");
}

QString semExcluidos(const QString& nome) {
    return terminaEmExcluidos(nome) ? nome.chopped(2) : nome;
}

QString semExtensao(const QString& nome) {
    return nome.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? nome.chopped(3) : nome;
}

QString pastaDoSistema(const QString& raiz) {
    return paths::join(raiz, QStringLiteral("Tabelas"));
}

// ---- Dictionary rows ---------------------------------------------------------

QString opcoesDoIndice(const db::IndexDef& indice) {
    QStringList opcoes;
    if (indice.primary)
        opcoes << QStringLiteral("PRIMARY");
    else if (indice.unique)
        opcoes << QStringLiteral("UNIQUE");
    if (indice.caseInsensitive)
        opcoes << QStringLiteral("CI");
    if (indice.descending)
        opcoes << QStringLiteral("DESC");
    if (indice.blankIsKey)
        opcoes << QStringLiteral("BLANKKEY");
    return opcoes.join(QLatin1Char(' '));
}

void leOpcoesDoIndice(const QString& texto, db::IndexDef& indice) {
    for (const QString& palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString p = palavra.toUpper();
        if (p == QLatin1String("PRIMARY"))
            indice.primary = indice.unique = true;
        else if (p == QLatin1String("UNIQUE"))
            indice.unique = true;
        else if (p == QLatin1String("CI"))
            indice.caseInsensitive = true;
        else if (p == QLatin1String("DESC"))
            indice.descending = true;
        else if (p == QLatin1String("BLANKKEY"))
            indice.blankIsKey = true;
    }
}

void gravaLinhasDaTabela(db::Table& str, db::Table& strD, const TabelaDicionario& t, int versao) {
    const QString nome = t.def.name.toUpper();
    str.append();
    str.field(QStringLiteral("tab_str")).setString(nome);
    str.field(QStringLiteral("nom_str")).setString(t.caption);
    str.field(QStringLiteral("Apl_Str")).setString(t.aplicacao);
    str.field(QStringLiteral("ver_str")).setInteger(versao);
    str.field(QStringLiteral("pas_str")).setString(t.pasta);
    str.field(QStringLiteral("exc_str")).setBoolean(t.temExcluidos);
    str.post();

    int seq = 0;
    for (const db::FieldDef& campo : t.def.fields) {
        strD.append();
        strD.field(QStringLiteral("tab_str")).setString(nome);
        strD.field(QStringLiteral("seq_str")).setInteger(++seq);
        strD.field(QStringLiteral("Tip_Str")).setString(QStringLiteral("C"));
        strD.field(QStringLiteral("cam_str")).setString(campo.name);
        strD.field(QStringLiteral("des_str")).setString(t.fieldCaptions.value(campo.name));
        strD.field(QStringLiteral("tpc_str")).setString(nomeDoTipo(campo.type));
        strD.field(QStringLiteral("tam_str")).setInteger(campo.size);
        strD.field(QStringLiteral("obr_str")).setBoolean(campo.required);
        strD.post();
    }
    seq = 0;
    for (const db::IndexDef& indice : t.def.indexes) {
        const QString lista = indice.fields.join(QLatin1Char(';'));
        const QString legenda = t.indexCaptions.value(lista);
        strD.append();
        strD.field(QStringLiteral("tab_str")).setString(nome);
        strD.field(QStringLiteral("seq_str")).setInteger(++seq);
        strD.field(QStringLiteral("Tip_Str")).setString(QStringLiteral("I"));
        strD.field(QStringLiteral("cam_str")).setString(lista);
        strD.field(QStringLiteral("des_str"))
            .setString(legenda.isEmpty() ? QString() : descricaoIndiceArmazenada(legenda));
        strD.field(QStringLiteral("ind_str")).setString(indice.name);
        strD.field(QStringLiteral("opc_str")).setString(opcoesDoIndice(indice));
        strD.post();
    }
}

// TbStr.Apl_Str of the tables only this program uses.
const QString AplicacaoDoPrograma = QStringLiteral("QUORVALINDETO");

const TabelaDicionario& tabelaDoDicionario(const Dicionario& dic, const char* nome) {
    const TabelaDicionario* t = dic.find(QString::fromLatin1(nome));
    if (!t)
        throw db::Error(
            QStringLiteral("O dicionário de dados não descreve a tabela %1").arg(QLatin1String(nome)));
    return *t;
}

// ---- Integrity results -------------------------------------------------------

void registraIntegridade(const QString& caminho, const QString& resultado) {
    const QString quando = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    // The path as the operator reads it elsewhere: one separator throughout.
    textfile::appendLine(ArquivoResultadoIntegridade(),
                         quando + QStringLiteral(" ") + paths::resolve(caminho) + QStringLiteral(" - ") + resultado);
}

// ---- The version rows --------------------------------------------------------

// The cursor on TbVerEstru: the system data module's while it is open, else
// one of this call's own.
class TabelaVersoes {
public:
    explicit TabelaVersoes(const QString& raiz) {
        if (TabPadroes && TabPadroes->TbVerEstru.isOpen()) {
            tabela_ = &TabPadroes->TbVerEstru;
            return;
        }
        propria_ = std::make_unique<db::Table>();
        propria_->setDatabaseName(pastaDoSistema(raiz));
        propria_->setTableName(QStringLiteral("TbVerEstru"));
        propria_->open();
        tabela_ = propria_.get();
    }
    db::Table& operator*() const { return *tabela_; }
    db::Table* operator->() const { return tabela_; }

private:
    std::unique_ptr<db::Table> propria_;
    db::Table* tabela_ = nullptr;
};

// A table's turn to be checked: the station that works on a table's structure
// holds the table's turn in the lock file of the versions' folder while it
// does, and a station that needs the same table waits for it in the kernel,
// in the order the stations came, for as long as a semaphore name is waited
// for. The kernel gives the turn back when its holder dies.
class VezDaVerificacao {
public:
    VezDaVerificacao(const QString& pasta, const QString& chave)
        : ficha_(QStringLiteral("Estrutura\n") + chave.toUpper()) {
        try {
            arquivo_.open(db::Database::folderPath(pasta));
        } catch (const std::exception&) {
            // No lock file: the row's own lock is all there is.
        }
    }
    ~VezDaVerificacao() {
        if (tida_)
            arquivo_.unlockToken(ficha_);
    }
    VezDaVerificacao(const VezDaVerificacao&) = delete;
    VezDaVerificacao& operator=(const VezDaVerificacao&) = delete;

    // True once this station holds the turn (at once when there is no lock
    // file); false when the patience ran out first.
    bool espera() {
        if (!tida_)
            tida_ = !arquivo_.isOpen() || arquivo_.waitTurn(ficha_, paciencia());
        return tida_;
    }
    bool tida() const { return tida_; }

    static std::chrono::milliseconds paciencia() {
        const ConfiguracaoSemaforo c = ConfiguracaoSemaforoAtual();
        return c.intervaloTrava * std::max(1, c.tentativas);
    }

private:
    db::LockFile arquivo_;
    QString ficha_;
    bool tida_ = false;
};

bool procuraLinha(db::Table& versoes, const QString& chave);
bool garanteLinha(db::Table& versoes, const QString& chave);

// Puts the key's row in edit. With the turn held only a program that takes
// no turns can hold the row: it is tried again, one semaphore period apart,
// for the semaphore's patience. False when the row stayed held.
bool editaNoPrazo(db::Table& versoes, const QString& chave, bool comVez) {
    const ConfiguracaoSemaforo c = ConfiguracaoSemaforoAtual();
    const int tentativas = comVez ? std::max(1, c.tentativas) : 1;
    for (int i = 0;; ++i) {
        if (!procuraLinha(versoes, chave))
            garanteLinha(versoes, chave);
        if (versoes.edit() == db::EditResult::Granted)
            return true;
        if (i + 1 >= tentativas)
            return false;
        std::this_thread::sleep_for(c.intervaloTrava);
    }
}

// Re-reads TbVerEstru and puts it on the key's row; false when there is none.
bool procuraLinha(db::Table& versoes, const QString& chave) {
    versoes.setIndexFieldNames(QStringLiteral("tab_est"));
    versoes.refresh();
    return versoes.findKey({chave});
}

// The key's row, appended (at version 0, "still to be done") when missing.
// Two stations may append it together: the unique key keeps one.
bool garanteLinha(db::Table& versoes, const QString& chave) {
    if (procuraLinha(versoes, chave))
        return false;
    try {
        versoes.append();
        versoes.field(QStringLiteral("tab_est")).setString(chave);
        versoes.field(QStringLiteral("ver_est")).setInteger(0);
        versoes.post();
    } catch (const db::Error&) {
        versoes.cancel();
        if (!procuraLinha(versoes, chave))
            throw;
        return false;
    }
    return procuraLinha(versoes, chave);
}

int versaoDaLinha(db::Table& versoes) {
    return int(versoes.field(QStringLiteral("ver_est")).asInteger());
}

} // namespace

// ---- The shipped dictionary -------------------------------------------------------

const Dicionario& DicionarioDoPrograma() {
    auto& d = dicionarioDefinido();
    if (!d)
        d = carregaDicionario();
    return *d;
}

void DefineDicionarioDoPrograma(std::optional<Dicionario> dicionario) {
    dicionarioDefinido() = std::move(dicionario);
}

void GravaDicionario(const QString& pastaSistema, const Dicionario& dic) {
    db::Database& base = db::Database::instance();
    const TabelaDicionario* proprias[] = {&tabelaDoDicionario(dic, "TbStr"),
                                          &tabelaDoDicionario(dic, "TbStrD"),
                                          &tabelaDoDicionario(dic, "TbMod")};

    db::WriteUnit unidade(pastaSistema);
    // A dictionary table found missing is written whole again: an empty
    // detail would leave every table without its description, an empty
    // module table would refuse every access.
    bool faltava = false;
    for (const TabelaDicionario* t : proprias)
        if (!base.exists(pastaSistema, t->def.name)) {
            base.createTable(pastaSistema, t->def);
            faltava = true;
        }

    // The rows of this program: those of the tables this dictionary
    // describes, and those marked as this program's own. Other programs of
    // the suite keep their tables' rows in the same dictionary.
    QSet<QString> descritas;
    for (const TabelaDicionario& t : dic.tabelas)
        descritas.insert(t.def.name.toUpper());
    QSet<QString> nossas = descritas;
    bool maisNova = false, atualizada = true;
    {
        db::Table str;
        str.setDatabaseName(pastaSistema);
        str.setTableName(QStringLiteral("TbStr"));
        str.open();
        QSet<QString> vistas;
        for (str.first(); !str.eof(); str.next()) {
            const QString nome = str.field(QStringLiteral("tab_str")).asString().toUpper();
            const bool descrita = descritas.contains(nome);
            if (!descrita && str.field(QStringLiteral("Apl_Str"))
                                 .asString()
                                 .compare(AplicacaoDoPrograma, Qt::CaseInsensitive))
                continue;
            nossas.insert(nome);
            const int versao = int(str.field(QStringLiteral("ver_str")).asInteger());
            maisNova = maisNova || versao > dic.versao;
            atualizada = atualizada && descrita && versao == dic.versao;
            if (descrita)
                vistas.insert(nome);
        }
        atualizada = atualizada && vistas.size() == descritas.size();
    }
    // A newer version of the program wrote its dictionary: it stays.
    if ((maisNova || atualizada) && !faltava) {
        unidade.commit();
        return;
    }
    for (const TabelaDicionario* t : proprias)
        if (!EstruturaConfere(pastaSistema, t->def.name, t->def))
            base.restructure(pastaSistema, t->def);

    for (const QString& nome : std::as_const(nossas))
        for (const char* tabela : {"TbStr", "TbStrD"}) {
            db::Query limpa;
            limpa.setName(QStringLiteral("QLimpaDicionario"));
            limpa.setDatabaseName(pastaSistema);
            limpa.addLine(
                QStringLiteral("DELETE FROM %1 WHERE tab_str = :TABELA").arg(QLatin1String(tabela)));
            limpa.setParam(QStringLiteral("TABELA"), nome);
            limpa.exec();
        }
    db::Table str, strD, mod;
    const auto abre = [&](db::Table& t, const QString& nome) {
        t.setDatabaseName(pastaSistema);
        t.setTableName(nome);
        t.open();
    };
    abre(str, QStringLiteral("TbStr"));
    abre(strD, QStringLiteral("TbStrD"));
    abre(mod, QStringLiteral("TbMod"));
    for (const TabelaDicionario& t : dic.tabelas)
        gravaLinhasDaTabela(str, strD, t, dic.versao);
    for (const auto& [codigo, descricao] : dic.modulos) {
        if (mod.findKey({codigo}))
            continue;
        mod.append();
        mod.field(QStringLiteral("cod_mod")).setString(codigo);
        mod.field(QStringLiteral("des_mod")).setString(descricao);
        mod.field(QStringLiteral("QV_mod")).setBoolean(true);
        mod.post();
    }
    str.close();
    strD.close();
    mod.close();
    unidade.commit();
}

std::optional<db::TableDef> DefinicaoDaTabela(const QString& raiz, const QString& nomeDicionario) {
    const QString nome = semExcluidos(nomeDicionario.trimmed());
    db::Table strD;
    strD.setDatabaseName(pastaDoSistema(raiz));
    strD.setTableName(QStringLiteral("TbStrD"));
    strD.open();
    strD.setIndexFieldNames(QStringLiteral("tab_str;Tip_Str;seq_str"));
    strD.setRange({nome.toUpper()}, {nome.toUpper()});
    db::TableDef def;
    def.name = nome;
    for (strD.first(); !strD.eof(); strD.next()) {
        const QString tipoLinha = strD.field(QStringLiteral("Tip_Str")).asString().toUpper();
        const QString cam = strD.field(QStringLiteral("cam_str")).asString();
        if (tipoLinha == QLatin1String("C")) {
            db::FieldDef campo;
            campo.name = cam;
            if (!tipoDoNome(strD.field(QStringLiteral("tpc_str")).asString(), campo.type))
                return std::nullopt;
            campo.size = campo.type == db::FieldType::Text
                             ? int(strD.field(QStringLiteral("tam_str")).asInteger())
                             : 0;
            campo.required = strD.field(QStringLiteral("obr_str")).asBoolean();
            def.fields.append(campo);
        } else if (tipoLinha == QLatin1String("I")) {
            db::IndexDef indice;
            indice.name = strD.field(QStringLiteral("ind_str")).asString();
            indice.fields = cam.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            leOpcoesDoIndice(strD.field(QStringLiteral("opc_str")).asString(), indice);
            if (indice.primary)
                def.indexes.prepend(indice);
            else
                def.indexes.append(indice);
        }
    }
    if (def.fields.isEmpty())
        return std::nullopt;
    return def;
}

bool EstruturaConfere(const QString& pasta, const QString& arquivo, const db::TableDef& definicao) {
    const db::TableDef atual = db::Database::instance().tableDef(pasta, arquivo);
    for (const db::FieldDef& campo : definicao.fields) {
        const auto existente =
            std::find_if(atual.fields.begin(), atual.fields.end(), [&](const db::FieldDef& f) {
                return f.name.compare(campo.name, Qt::CaseInsensitive) == 0;
            });
        if (existente == atual.fields.end() || existente->type != campo.type ||
            (campo.type == db::FieldType::Text && existente->size != campo.size))
            return false;
    }
    const auto lista = [](const db::IndexDef& i) { return i.fields.join(QLatin1Char(';')).toUpper(); };
    for (const db::IndexDef& indice : definicao.indexes) {
        const bool tem = std::any_of(atual.indexes.begin(), atual.indexes.end(), [&](const db::IndexDef& i) {
            return lista(i) == lista(indice) && i.primary == indice.primary && i.unique == indice.unique &&
                   i.caseInsensitive == indice.caseInsensitive && i.descending == indice.descending &&
                   i.blankIsKey == indice.blankIsKey;
        });
        if (!tem)
            return false;
    }
    return true;
}

// ---- Table-structure and integrity services ------------------------------------

namespace {

// The definition to create or restructure `arquivo` with: the dictionary's
// description named as the file (the companion with its "_X").
std::optional<db::TableDef> definicaoDoArquivo(const QString& nomeDicionario, const QString& raiz,
                                               const QString& arquivo, bool companheira) {
    std::optional<db::TableDef> def = DefinicaoDaTabela(raiz, nomeDicionario);
    if (def) {
        def->name = arquivo.trimmed().isEmpty() ? nomeDicionario.trimmed() : arquivo.trimmed();
        if (companheira)
            def->name += QStringLiteral("_X");
    }
    return def;
}

} // namespace

bool CriaTabela(const QString& nomeDicionario, const QString& pasta, const QString& raiz,
                const QString& arquivo, bool companheira) {
    try {
        const auto def = definicaoDoArquivo(nomeDicionario, raiz, arquivo, companheira);
        if (!def)
            return false;
        db::Database::instance().createTable(pasta, *def);
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

bool ReestruturaTabela(const QString& nomeDicionario, const QString& pasta, const QString& raiz,
                       const QString& arquivo, bool companheira) {
    try {
        const auto def = definicaoDoArquivo(nomeDicionario, raiz, arquivo, companheira);
        if (!def)
            return false;
        db::Database::instance().restructure(pasta, *def);
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

bool CheckTable(const QString& caminhoTabela, const QString& raiz, const QString& aplicacao) {
    Q_UNUSED(raiz);
    Q_UNUSED(aplicacao);
    const qsizetype barra =
        std::max(caminhoTabela.lastIndexOf(QLatin1Char('\\')), caminhoTabela.lastIndexOf(QLatin1Char('/')));
    const QString pasta = barra < 0 ? QString() : caminhoTabela.left(barra);
    const QString arquivo = semExtensao(caminhoTabela.mid(barra + 1));
    try {
        db::Database& base = db::Database::instance();
        if (!paths::exists(pasta) || !base.exists(pasta, arquivo))
            return true;
        const QString resultado = base.integrityCheck(pasta, arquivo);
        if (resultado.trimmed() == QLatin1String("ok")) {
            registraIntegridade(caminhoTabela, QStringLiteral("OK"));
            return true;
        }
        for (const QString& linha : resultado.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            registraIntegridade(caminhoTabela, linha);
        return false;
    } catch (const db::Error& e) {
        registraIntegridade(caminhoTabela, e.message());
        return false;
    }
}

// ---- Structure check --------------------------------------------------------------

namespace {

// `pasta` relative to `raiz` ("" for the root itself), "/"-separated; nothing
// when it lies outside.
std::optional<QString> relativaARaiz(const QString& pasta, const QString& raiz) {
    if (pasta.isEmpty() || raiz.isEmpty())
        return std::nullopt;
    if (pasta == raiz)
        return QString();
    const QString prefixo = raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/');
    if (pasta.startsWith(prefixo))
        return pasta.mid(prefixo.size());
    return std::nullopt;
}

} // namespace

QString ChaveVerEstru(const QString& pasta, const QString& arquivo, const QString& raiz) {
    const QString caminho = db::Database::folderPath(pasta);
    const QString base = db::Database::folderPath(raiz);
    // As the station names them first; else with links resolved (a root
    // reached through a link, a folder named through another).
    std::optional<QString> relativa = relativaARaiz(caminho, base);
    if (!relativa) {
        const QString real = QFileInfo(caminho).canonicalFilePath();
        relativa = relativaARaiz(real, QFileInfo(base).canonicalFilePath());
        if (!relativa)
            relativa = real.isEmpty() ? caminho : real;
    }
    QString chave = *relativa;
    chave.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!chave.isEmpty() && !chave.endsWith(QLatin1Char('\\')))
        chave += QLatin1Char('\\');
    return (chave + semExtensao(arquivo.trimmed()) + QStringLiteral(".DB")).toUpper();
}

bool VerificaEstrutura(const QString& arquivo, const QString& nomeDicionario, const QString& pasta,
                       const QString& raiz) {
    paths::mkpath(pasta);
    if (ModoLiberar != 0 && !CheckTable(paths::comBarra(pasta) + arquivo, raiz, QStringLiteral("QV")))
        return false;

    QString nomeArquivo = arquivo.trimmed().isEmpty() ? nomeDicionario.trimmed() : arquivo.trimmed();
    QString dicionario = nomeDicionario.trimmed();
    const bool companheira = terminaEmExcluidos(nomeArquivo);
    if (companheira) {
        nomeArquivo.chop(2);
        dicionario = semExcluidos(dicionario);
    }
    // The table's own name, for keys and messages.
    const QString nomeTabela = companheira ? nomeArquivo + QStringLiteral("_X") : nomeArquivo;
    const QString chave = ChaveVerEstru(pasta, nomeTabela, raiz);
    const QString descricao = DescricaoTabela(companheira ? dicionario + QStringLiteral("_x") : dicionario);
    const QString descricaoErro = DescricaoTabela(dicionario);

    db::Database& base = db::Database::instance();
    const auto estruturaAtual = [&]() {
        const auto def = DefinicaoDaTabela(raiz, dicionario);
        return def && EstruturaConfere(pasta, nomeTabela, *def);
    };
    // Done already: the file exists, its row shows the dictionary's version
    // and the file itself matches the dictionary (a newer version's row is
    // trusted as it stands).
    const auto pronta = [&](db::Table& versoes) {
        if (!base.exists(pasta, nomeTabela) || !procuraLinha(versoes, chave))
            return false;
        const int versao = versaoDaLinha(versoes);
        return versao > VersaoDicionario || (versao == VersaoDicionario && estruturaAtual());
    };

    TabelaVersoes versoes(raiz);
    if (pronta(*versoes))
        return true;

    // Hold the file's row while the file is worked on: other stations see it
    // held and wait their turn, as for a semaphore name, before any question.
    VezDaVerificacao vez(pastaDoSistema(raiz), chave);
    const bool linhaNova = garanteLinha(*versoes, chave);
    for (;;) {
        if (!vez.tida() && vez.espera()) {
            // The station before may have done the work meanwhile.
            if (pronta(*versoes))
                return true;
        }
        if (editaNoPrazo(*versoes, chave, vez.tida()))
            break;
        const QString pergunta = QStringLiteral("Tabela ") + nomeTabela +
                                 QStringLiteral(" está sendo verificada por outro operador.\r\n"
                                                "Deseja tentar novamente ou cancelar a execução do sistema?");
        if (msg::service().show(msg::Kind::Question, {}, pergunta, msg::Buttons::YesCancel,
                                msg::Answer::Yes) != msg::Answer::Yes)
            return false;
        if (pronta(*versoes))
            return true;
    }

    // Another station may have finished the work just before this one got the row.
    if (base.exists(pasta, nomeTabela) && versaoDaLinha(*versoes) >= VersaoDicionario && estruturaAtual()) {
        versoes->cancel();
        return true;
    }
    // A file without its row (version 0: appended above, or left by a check
    // that never ended) that already matches the dictionary only needs its
    // row: restructuring it would need it closed at every station.
    if (versaoDaLinha(*versoes) == 0 && base.exists(pasta, nomeTabela) && estruturaAtual()) {
        versoes->field(QStringLiteral("ver_est")).setInteger(VersaoDicionario);
        versoes->post();
        return true;
    }

    const bool criacao = !base.exists(pasta, nomeTabela);
    MostraStatus((criacao ? QStringLiteral("Criando ") : QStringLiteral("Verificando estrutura de ")) +
                 descricao);
    const bool feito = criacao ? CriaTabela(dicionario, pasta, raiz, nomeArquivo, companheira)
                               : ReestruturaTabela(dicionario, pasta, raiz, nomeArquivo, companheira);
    if (feito) {
        versoes->field(QStringLiteral("tab_est")).setString(chave);
        versoes->field(QStringLiteral("ver_est")).setInteger(VersaoDicionario);
        versoes->post();
        if (criacao)
            MostraStatus(QString());
        return true;
    }

    versoes->cancel();
    if (linhaNova && procuraLinha(*versoes, chave) && versaoDaLinha(*versoes) == 0)
        versoes->remove();
    if (criacao)
        msg::error(QStringLiteral("Erro de criação de") + descricaoErro + QStringLiteral("\r\nCaminho: ") +
                   pasta +
                   QStringLiteral("\r\nVerifique se o caminho é valido e se há espaço suficiente em disco."
                                  "\r\nA aplicação será terminada"));
    else
        msg::error(QStringLiteral("Não foi possível fazer mudança de estrutura de ") + descricaoErro +
                   QStringLiteral("\r\nCaminho: ") + pasta +
                   QStringLiteral("\r\nVerifique se o caminho é válido e se há espaço suficiente em disco."
                                  "\r\nA aplicação será terminada."));
    return false;
}
