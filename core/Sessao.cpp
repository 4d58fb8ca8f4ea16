#include "core/Sessao.h"

#include "core/Contexto.h"
#include "core/Senhas.h"
#include "platform/db/Table.h"
#include "platform/os/Paths.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>

QString ArquivoDeControlePresente() {
    static const struct {
        const char* arquivo;
        const char* mensagem;
    } controles[] = {
        {"trava.bkp", "Arquivos Padrões em processo de Backup! Acesso negado."},
        {"Web.Ctr", "Arquivos em processo de envio para web! Acesso negado."},
        {"AtualProd.Ctr", "Arquivos em processo de Atualização de Produtos! Acesso negado."},
    };
    if (DiretorioRaiz.isEmpty())
        return {};
    for (const auto& c : controles) {
        const QString caminho =
            paths::resolve(DiretorioRaiz + QStringLiteral("Tabelas\\") + QLatin1String(c.arquivo));
        if (QFileInfo::exists(caminho))
            return QString::fromUtf8(c.mensagem);
    }
    return {};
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

ResultadoSessao TomaSessao(db::Table& tbOprLog, int codigoOperador) {
    if (tbOprLog.state() == db::State::Edit || tbOprLog.state() == db::State::Insert)
        tbOprLog.cancel();
    tbOprLog.close();
    tbOprLog.open();
    tbOprLog.refresh();
    tbOprLog.setIndexFieldNames(QStringLiteral("cod_opr;sis_opr"));
    const QString sistema = QString::fromLatin1(CodigoAplicacao);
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
        }
        if (!tbOprLog.findKey({codigoOperador, sistema}))
            return ResultadoSessao::JaLogado;
    }
    return tbOprLog.edit() == db::EditResult::Granted ? ResultadoSessao::Tomada : ResultadoSessao::JaLogado;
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
