#include "core/Assinaturas.h"

#include "core/Contexto.h"
#include "core/Presenca.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <optional>
#include <utility>

namespace {

NomeOperadorAssinatura nomeOperador;

const QString CampoAssinatura = QStringLiteral("ass_opr");

const QString TextoErroAtualizacao = QStringLiteral("ERRO DE ATUALIZAÇÃO\r\nNão foi possível completar esta alteração."
                                                    "\r\nRegistro já modificado ");

const QString TextoErroExclusao = QStringLiteral("ERRO DE EXCLUSÃO\r\nNão foi possível completar a exclusão."
                                                 "\r\nRegistro já modificado ");

const QString LinhasRecarregar = QStringLiteral("\r\nPara recarregar o registro escolha \"Sim\".\r\n"
                                                "Para cancelar a operação escolha \"Cancelar\".");

// A signature left by a station that died holds nothing.
bool livreOuMeu(db::Table& tabela, qint64 dono) {
    return dono == 0 || dono == CodigoOperador ||
           AssinaturaAbandonada(tabela.databaseName(), tabela.displayName(), tabela.rowId(), dono);
}

// The warning of a row changed elsewhere: Yes reloads (1), Cancel gives up (2).
int perguntaRecarregar(const QString& inicio, qint64 dono) {
    return msg::askYesCancel(inicio + TextoDoDetentor(int(dono)) + LinhasRecarregar) ? AssinaturaRecarrega
                                                                                     : AssinaturaDesiste;
}

// Deletion of a row held by another operator: "delete anyway?" (Yes: 0);
// after a No, the reload warning (Yes: 1, Cancel: 2).
int perguntaExcluir(qint64 dono) {
    const QString inicio = QStringLiteral("ERRO DE EXCLUSÃO\r\nRegistro está sendo modificado ");
    const QString detentor = TextoDoDetentor(int(dono));
    if (msg::askDeletion(inicio + detentor + QStringLiteral("\r\nDeseja exclui-lo mesmo assim?"), msg::Kind::Warning))
        return AssinaturaLivre;
    return msg::askYesCancel(inicio + detentor + LinhasRecarregar) ? AssinaturaRecarrega : AssinaturaDesiste;
}

bool nomeSimples(const QString& nome) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(nome).hasMatch();
}

// A signed row of a range: its rowid and its holder.
struct Linha {
    qint64 rowid = 0;
    qint64 dono = 0;
};

// A key range as a condition of the program's SQL. Field and table names are
// checked against the open table (never pasted as given); values are bound.
// One rule for every form: a field equals its value, and an empty (NULL)
// field matches a value that reads as empty text.
struct Faixa {
    QString pasta;
    QString tabela;
    QString condicao;
    QVariantList valores; // bound as :K0, :K1, ...

    void prepara(db::Query& q, const QString& texto) const {
        q.setDatabaseName(pasta);
        q.setSql(texto);
        for (int i = 0; i < valores.size(); ++i)
            if (!valores[i].isNull())
                q.setParam(QStringLiteral("K%1").arg(i), valores[i]);
        q.setParam(QStringLiteral("OPR"), qint64(CodigoOperador));
    }
    qint64 contagem() const {
        db::Query q;
        prepara(q, QStringLiteral("SELECT COUNT(*) N FROM ") + tabela + QStringLiteral(" WHERE ") + condicao);
        q.open();
        return q.field(0).asInteger();
    }
    // Signatures of the range held by other operators with a live station,
    // in table order; `abandonados` gets the rows whose signing station died.
    QList<qint64> outrosDetentores(QList<Linha>* abandonados = nullptr) const {
        db::Query q;
        prepara(q, QStringLiteral("SELECT rowid, ass_opr FROM ") + tabela + QStringLiteral(" WHERE ") + condicao +
                       QStringLiteral(" AND ass_opr <> 0 AND ass_opr <> :OPR ORDER BY rowid"));
        q.open();
        QList<qint64> donos;
        for (q.first(); !q.eof(); q.next()) {
            const Linha l{q.field(0).asInteger(), q.field(1).asInteger()};
            if (!AssinaturaAbandonada(pasta, tabela, l.rowid, l.dono))
                donos.append(l.dono);
            else if (abandonados)
                abandonados->append(l);
        }
        return donos;
    }
    // The rows of the range signed by this operator.
    QList<qint64> minhas() const {
        db::Query q;
        prepara(q, QStringLiteral("SELECT rowid FROM ") + tabela + QStringLiteral(" WHERE ") + condicao +
                       QStringLiteral(" AND ass_opr = :OPR"));
        q.open();
        QList<qint64> linhas;
        for (q.first(); !q.eof(); q.next())
            linhas.append(q.field(0).asInteger());
        return linhas;
    }
    // Writes `valor` into every row of the range that is free or this
    // operator's, or into every row of the range with `tambemDeOutros`.
    // The signatures of `abandonados` (stations that died) are cleared first.
    int grava(const QString& valor, bool tambemDeOutros = false, const QList<Linha>& abandonados = {}) const {
        for (const Linha& l : abandonados) {
            db::Query limpa;
            limpa.setDatabaseName(pasta);
            limpa.setSql(QStringLiteral("UPDATE ") + tabela +
                         QStringLiteral(" SET ass_opr = 0 WHERE rowid = :R AND ass_opr = :D"));
            limpa.setParam(QStringLiteral("R"), l.rowid);
            limpa.setParam(QStringLiteral("D"), l.dono);
            limpa.exec();
        }
        db::Query q;
        QString texto = QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET ass_opr = ") + valor +
                        QStringLiteral(" WHERE ") + condicao;
        if (!tambemDeOutros)
            texto += QStringLiteral(" AND (ass_opr IS NULL OR ass_opr = 0 OR ass_opr = :OPR)");
        prepara(q, texto);
        return q.exec();
    }
    bool operator==(const Faixa& o) const {
        return pasta == o.pasta && tabela.compare(o.tabela, Qt::CaseInsensitive) == 0 &&
               condicao == o.condicao && valores == o.valores;
    }
};

// The operator's "Sim" to "Deseja exclui-lo mesmo assim?" for the rows of a
// range held by other operators: the next signing of that same range may take
// those holders' rows. It serves one signing only, and any later check of a
// range replaces it.
struct Consentimento {
    Faixa faixa;
    qint64 operador = 0;
    QList<qint64> donos;
};
std::optional<Consentimento> consentimento;

bool consentido(const std::optional<Consentimento>& c, const Faixa& faixa, const QList<qint64>& outros) {
    if (!c || c->operador != CodigoOperador || !(c->faixa == faixa))
        return false;
    for (const qint64 dono : outros)
        if (!c->donos.contains(dono))
            return false;
    return true;
}

Faixa montaFaixa(db::Table& tabela, const QStringList& campos, const QVariantList& valores) {
    if (!tabela.isOpen())
        throw db::Error(QStringLiteral("A tabela %1 não está aberta").arg(tabela.tableName()));
    if (campos.isEmpty() || campos.size() != valores.size())
        throw db::Error(QStringLiteral("Chave de %1 sem um valor para cada campo").arg(tabela.displayName()));
    Faixa f;
    f.pasta = tabela.databaseName();
    f.tabela = tabela.displayName();
    if (!nomeSimples(f.tabela))
        throw db::Error(QStringLiteral("Nome de tabela inválido: %1").arg(f.tabela));
    if (tabela.fieldIndex(CampoAssinatura) < 0)
        throw db::Error(QStringLiteral("A tabela %1 não tem o campo ass_opr").arg(f.tabela));
    QStringList partes;
    for (int i = 0; i < campos.size(); ++i) {
        const int indice = tabela.fieldIndex(campos[i]);
        if (indice < 0 || !nomeSimples(tabela.fieldInfos()[indice].name))
            throw db::Error(QStringLiteral("Campo %1 não existe em %2").arg(campos[i], f.tabela));
        const db::FieldInfo& info = tabela.fieldInfos()[indice];
        // Blank text is kept as NULL, so a value that reads empty matches NULL.
        const QVariant guardado =
            valores[i].toString().isEmpty() ? QVariant() : db::toStorage(info, valores[i]);
        partes.append(guardado.isNull() ? info.name + QStringLiteral(" IS NULL")
                                        : info.name + QStringLiteral(" = :K%1").arg(i));
        f.valores.append(guardado);
    }
    f.condicao = partes.join(QStringLiteral(" AND "));
    return f;
}

// The range forms look at every row, so the table's filter goes off (and
// stays off); the current row stays where it was.
void desligaFiltro(db::Table& tabela) {
    if (!tabela.filtered() || tabela.state() != db::State::Browse)
        return;
    const db::Table::Bookmark marca = tabela.bookmark();
    tabela.setFiltered(false);
    if (marca.isValid())
        tabela.gotoBookmark(marca);
}

// Shows the range's new signatures on the current row.
void releTabela(db::Table& tabela) {
    if (tabela.state() == db::State::Browse)
        tabela.refresh();
}

} // namespace

bool AssinaturaAbandonada(const QString& pasta, const QString& tabela, qint64 rowid, qint64 dono) {
    return dono > 0 && dono != CodigoOperador && !AssinaturaViva(pasta, tabela, rowid, int(dono));
}

bool AssinaturaAbandonada(const QString& pasta, const QString& tabela, const QString& campoChave,
                          const QVariant& chave, qint64 dono) {
    if (dono <= 0 || dono == CodigoOperador)
        return false;
    const qint64 rowid = LinhaDaChave(pasta, tabela, campoChave, chave);
    return rowid > 0 && AssinaturaAbandonada(pasta, tabela, rowid, dono);
}

QString RecusaDeGravacao(const QString& pasta, const QString& tabela, const QString& campoChave,
                         const QVariant& chave) {
    const qint64 rowid = LinhaDaChave(pasta, tabela, campoChave, chave);
    return rowid > 0 ? RecusaDeGravacao(pasta, tabela, rowid) : QString();
}

QString RecusaDeGravacao(const QString& pasta, const QString& tabela, qint64 rowid) {
    if (!nomeSimples(tabela))
        throw db::Error(QStringLiteral("Nome de tabela inválido: %1").arg(tabela));
    db::Query q;
    q.setDatabaseName(pasta);
    q.setSql(QStringLiteral("SELECT ass_opr FROM ") + tabela + QStringLiteral(" WHERE rowid = :R"));
    q.setParam(QStringLiteral("R"), rowid);
    q.open();
    const qint64 dono = q.recordCount() == 0 ? 0 : q.field(0).asInteger();
    if (dono == 0 || dono == CodigoOperador || AssinaturaAbandonada(pasta, tabela, rowid, dono))
        return {};
    return TextoErroAtualizacao + TextoDoDetentor(int(dono));
}

QString RecusaDoCartao(const QString& pasta, const QString& tabela, const QString& campoChave,
                       const QVariant& chave, qint64 linha, qint64 operador, bool exclusao) {
    if (!nomeSimples(tabela) || !nomeSimples(campoChave))
        throw db::Error(QStringLiteral("Nome inválido: %1.%2").arg(tabela, campoChave));
    db::Query q;
    q.setName(QStringLiteral("QCartao"));
    q.setDatabaseName(pasta);
    q.setSql(QStringLiteral("SELECT rowid, ass_opr FROM ") + tabela + QStringLiteral(" WHERE ") + campoChave +
             QStringLiteral(" = :K"));
    q.setParam(QStringLiteral("K"), chave);
    q.open();
    qint64 dono = 0;
    bool mesma = false;
    for (q.first(); !q.eof(); q.next()) {
        dono = q.field(1).asInteger();
        // The operator's code alone does not make it the card's: the row
        // must carry this station's own signing of it, not a later one (the
        // same operator at another station, or a new row that took the
        // deleted row's rowid and was signed since).
        mesma = linha > 0 && q.field(0).asInteger() == linha && dono == operador &&
                AssinaturaDestaEstacao(pasta, tabela, linha, int(operador));
        if (mesma)
            break;
    }
    if (mesma)
        return {};
    return (exclusao ? TextoErroExclusao : TextoErroAtualizacao) +
           TextoDoDetentor(dono == operador ? 0 : int(dono));
}

QString RecusaDeGravacao(db::Table& tabela) {
    return RecusaDeGravacao(tabela.databaseName(), tabela.displayName(), tabela.rowId());
}

void InstalaNomeOperadorAssinatura(NomeOperadorAssinatura nome) {
    nomeOperador = std::move(nome);
}

QString TextoDoDetentor(int codigo) {
    if (nomeOperador)
        if (const std::optional<QString> nome = nomeOperador(codigo))
            return QStringLiteral("pelo usuário ") + *nome;
    return QStringLiteral("por outro usuário.");
}

int VerificaAssinatura(db::Table& tabela, int modo) {
    const qint64 dono = tabela.field(CampoAssinatura).asInteger();
    switch (modo) {
    case AssinaturaAlteracao:
        if (livreOuMeu(tabela, dono))
            return AssinaturaLivre;
        return perguntaRecarregar(TextoErroAtualizacao, dono);
    case AssinaturaExclusaoAposAlterar:
        if (livreOuMeu(tabela, dono))
            return AssinaturaLivre;
        return perguntaRecarregar(TextoErroExclusao, dono);
    case AssinaturaExclusao:
        return livreOuMeu(tabela, dono) ? AssinaturaLivre : perguntaExcluir(dono);
    case AssinaturaPropria:
        return dono != 0 && dono == CodigoOperador ? AssinaturaLivre : AssinaturaDesiste;
    default:
        return AssinaturaDesiste;
    }
}

bool LiberaAssinatura(db::Table& tabela) {
    const bool jaEditando = tabela.state() == db::State::Edit || tabela.state() == db::State::Insert;
    try {
        // Without a current row an edit would start a new record.
        if (!tabela.isOpen() || (!jaEditando && tabela.rowId() == 0))
            return false;
        if (tabela.edit() != db::EditResult::Granted)
            return false;
        const qint64 dono = tabela.field(CampoAssinatura).asInteger();
        const qint64 rowid = tabela.rowId();
        tabela.field(CampoAssinatura).setInteger(0);
        if (tabela.post()) {
            tabela.flush();
            if (dono == CodigoOperador)
                DesmarcaAssinatura(tabela.databaseName(), tabela.displayName(), rowid, int(dono));
            return true;
        }
    } catch (...) {
    }
    // An edit this call began is given up, so the row's lock goes with it.
    try {
        if (!jaEditando && tabela.state() == db::State::Edit)
            tabela.cancel();
    } catch (...) {
    }
    return false;
}

bool LiberaAssinaturaAtual(db::Table& tabela) {
    return LiberaAssinatura(tabela);
}

bool AssinaRegistros(db::Table& tabela, const QStringList& campos, const QVariantList& valores) {
    const QString texto = QStringLiteral("Erro na assinatura de registros!");
    const std::optional<Consentimento> licenca = std::exchange(consentimento, std::nullopt);
    try {
        const Faixa faixa = montaFaixa(tabela, campos, valores);
        QList<qint64> outros;
        {
            // Inside one write no other station can sign between the test
            // and the update: the range is either wholly ours or untouched.
            // Rows of other operators are taken only after the operator said
            // "Sim" for exactly those holders on this range.
            db::WriteUnit unidade(faixa.pasta);
            const qint64 linhas = faixa.contagem();
            if (linhas == 0)
                return false;
            MarcaPresenca(CodigoOperador);
            QList<Linha> abandonados;
            outros = faixa.outrosDetentores(&abandonados);
            const bool tomaDeOutros = !outros.isEmpty() && consentido(licenca, faixa, outros);
            if (outros.isEmpty() || tomaDeOutros) {
                faixa.grava(QStringLiteral(":OPR"), tomaDeOutros, abandonados);
                // Marked before the commit: no other station sees the
                // signatures without this station's mark on them.
                for (const qint64 rowid : faixa.minhas()) {
                    MarcaAssinatura(faixa.pasta, faixa.tabela, rowid, CodigoOperador);
                    CarimbaAssinatura(faixa.pasta, faixa.tabela, rowid, CodigoOperador);
                }
                unidade.commit();
                releTabela(tabela);
                return true;
            }
            unidade.rollback();
        }
        TrataErro(texto, QStringLiteral("Registro já modificado ") +
                             TextoDoDetentor(outros.isEmpty() ? 0 : int(outros.first())));
    } catch (const std::exception& e) {
        TrataErro(texto, e);
    }
    return false;
}

int VerificaAssinaturaRegistros(db::Table& tabela, int modo, const QStringList& campos,
                                const QVariantList& valores) {
    consentimento.reset();
    const Faixa faixa = montaFaixa(tabela, campos, valores);
    desligaFiltro(tabela);
    if (modo < AssinaturaAlteracao || modo > AssinaturaExclusaoAposAlterar)
        return AssinaturaDesiste;
    // Rows free or this operator's pass; the walk stops at the first held row
    // whose answer is not "go ahead".
    QList<qint64> aceitos;
    for (const qint64 dono : faixa.outrosDetentores()) {
        switch (modo) {
        case AssinaturaAlteracao:
            return perguntaRecarregar(
                QStringLiteral("ERRO DE ATUALIZAÇÃO\r\nNão foi possível completar a gravação."
                               "\r\nRegistro já modificado "),
                dono);
        case AssinaturaExclusaoAposAlterar:
            return perguntaRecarregar(
                QStringLiteral("ERRO DE EXCLUSÃO\r\nNão foi possível completar a exclusão."
                               "\r\nRegistro já modificado "),
                dono);
        default:
            if (const int r = perguntaExcluir(dono); r != AssinaturaLivre)
                return r;
            aceitos.append(dono);
        }
    }
    if (!aceitos.isEmpty())
        consentimento = Consentimento{faixa, CodigoOperador, aceitos};
    return AssinaturaLivre;
}

bool LiberaAssinaturaRegistros(db::Table& tabela, const QStringList& campos, const QVariantList& valores) {
    try {
        const Faixa faixa = montaFaixa(tabela, campos, valores);
        desligaFiltro(tabela);
        db::WriteUnit unidade(faixa.pasta);
        if (faixa.contagem() == 0)
            return false;
        const QList<qint64> minhas = faixa.minhas();
        faixa.grava(QStringLiteral("0"));
        unidade.commit();
        for (const qint64 rowid : minhas)
            DesmarcaAssinatura(faixa.pasta, faixa.tabela, rowid, CodigoOperador);
        releTabela(tabela);
        return true;
    } catch (...) {
        return false;
    }
}

void LimpaAssinaturas(const QString& arquivo, const QString& nomeDicionario, const QString& diretorio,
                      const QString& diretorioRaiz) {
    Q_UNUSED(nomeDicionario);
    Q_UNUSED(diretorioRaiz);
    QString nome;
    {
        db::Table tabela;
        tabela.setDatabaseName(diretorio);
        tabela.setTableName(arquivo);
        tabela.open();
        if (tabela.fieldIndex(CampoAssinatura) < 0)
            return;
        nome = tabela.displayName();
    }
    // The table's own spelling, as the folder keeps it, goes into the text.
    if (!nomeSimples(nome))
        throw db::Error(QStringLiteral("Nome de tabela inválido: %1").arg(nome));
    db::Query q;
    q.setDatabaseName(diretorio);
    q.setSql(QStringLiteral("UPDATE ") + nome + QStringLiteral(" SET ASS_OPR = 0"));
    q.exec();
}

namespace {

// The dead signatures of `operador` in the tables of one data folder,
// found, tested and cleared in one write unit: one commit however many there
// are. A station that signs meanwhile marks its token before its signature
// is written, so no live signature is taken for a dead one.
void limpaAssinaturasNaPasta(const QString& pasta, int operador) {
    db::Database& banco = db::Database::instance();
    QStringList tabelas;
    for (const QString& arquivo : banco.list(pasta)) {
        const db::TableDef def = banco.tableDef(pasta, arquivo);
        const auto campo = std::find_if(def.fields.cbegin(), def.fields.cend(), [](const db::FieldDef& f) {
            return f.name.compare(CampoAssinatura, Qt::CaseInsensitive) == 0;
        });
        const QString tabela = banco.tableName(pasta, arquivo);
        if (campo == def.fields.cend() || !nomeSimples(tabela))
            continue;
        // The signed rows are found by an index that holds only them: a
        // login costs what was signed, not what the journals hold. Without
        // it (a folder that cannot take it now) the table is read whole.
        try {
            banco.ensureSetIndex(pasta, tabela, campo->name);
        } catch (const db::Error&) {
        }
        tabelas << tabela;
    }
    const auto mortasDe = [&](const QString& tabela) {
        QList<qint64> mortas;
        db::Query q;
        q.setDatabaseName(pasta);
        q.setSql(QStringLiteral("SELECT rowid FROM ") + tabela +
                 QStringLiteral(" WHERE ass_opr = :OPR AND ass_opr <> 0"));
        q.setParam(QStringLiteral("OPR"), qint64(operador));
        q.open();
        for (q.first(); !q.eof(); q.next())
            if (!AssinaturaViva(pasta, tabela, q.field(0).asInteger(), operador))
                mortas.append(q.field(0).asInteger());
        return mortas;
    };
    // A login that finds nothing dead takes no write lock.
    if (std::none_of(tabelas.cbegin(), tabelas.cend(),
                     [&](const QString& tabela) { return !mortasDe(tabela).isEmpty(); }))
        return;
    db::WriteUnit unidade(pasta);
    bool limpou = false;
    for (const QString& tabela : std::as_const(tabelas)) {
        const QList<qint64> mortas = mortasDe(tabela);
        if (mortas.isEmpty())
            continue;
        db::Query limpa;
        limpa.setDatabaseName(pasta);
        limpa.setSql(QStringLiteral("UPDATE ") + tabela +
                     QStringLiteral(" SET ass_opr = 0 WHERE rowid = :R AND ass_opr = :OPR"));
        limpa.setParam(QStringLiteral("OPR"), qint64(operador));
        for (const qint64 rowid : std::as_const(mortas)) {
            limpa.setParam(QStringLiteral("R"), rowid);
            limpa.exec();
        }
        limpou = true;
    }
    // Nothing found: nothing written, and the unit ends without a commit.
    if (limpou)
        unidade.commit();
}

} // namespace

bool LimpaAssinaturasDoOperador(int codigoOperador) {
    if (DiretorioRaiz.isEmpty() || codigoOperador < 1)
        return false;
    const QString sistema = db::Database::folderPath(DiretorioRaiz + QStringLiteral("Tabelas\\"));
    QStringList pastas{sistema};
    static const QRegularExpression tresDigitos(QStringLiteral("^\\d{3}$"));
    for (const QString& pasta : QDir(sistema).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (tresDigitos.match(pasta).hasMatch())
            pastas << sistema + QLatin1Char('/') + pasta;
    bool tudo = true;
    for (const QString& pasta : pastas) {
        // A folder without a database has no signatures (and gets none here).
        if (!QFileInfo::exists(pasta + QStringLiteral("/Dados.db")))
            continue;
        try {
            limpaAssinaturasNaPasta(pasta, codigoOperador);
        } catch (const std::exception&) {
            tudo = false;
        }
    }
    return tudo;
}

QString JuntaCampos(const QStringList& campos) {
    return campos.join(QLatin1Char(';'));
}
