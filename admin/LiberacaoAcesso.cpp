/*
 * Builds the operator list for the override dialog and checks the granting operator's name,
 * password and level. ConfereLiberacao changes the index and the current row of `tbOpr`, so a
 * caller that depends on the earlier order must set it again. The password is verified by
 * senhas::confere against each stored value, and the level is then checked by NivelPermite.
 */
#include "admin/LiberacaoAcesso.h"

#include "core/Acesso.h"
#include "core/Senhas.h"
#include "platform/db/Table.h"

ListaOperadores OperadoresDaLiberacao(db::Table& tbOpr, const QString& usuarioEstacao) {
    ListaOperadores lista;
    for (tbOpr.first(); !tbOpr.eof(); tbOpr.next()) {
        const QString nome = tbOpr.field(QStringLiteral("nom_opr")).asString();
        lista.nomes << nome;
        // A later match replaces an earlier one, so the last row with the name is selected.
        if (!usuarioEstacao.isEmpty() && nome.compare(usuarioEstacao, Qt::CaseInsensitive) == 0)
            lista.selecionado = int(lista.nomes.size()) - 1;
    }
    if (lista.selecionado < 0 && !lista.nomes.isEmpty())
        lista.selecionado = 0;
    return lista;
}

ResultadoLiberacao ConfereLiberacao(db::Table& tbOpr, db::Table& tbNiv, const QString& nome,
                                    const QString& senhaDigitada, const QString& modulo, int operacao) {
    // With this index, findKey on the name alone finds the first row of that name. The loop then
    // tries each row while the name stays the same, because several rows may share a name. Here
    // the name must match exactly in case, unlike the preselection.
    tbOpr.setIndexFieldNames(QStringLiteral("nom_opr;sen_opr"));
    bool achou = false;
    if (!nome.isEmpty() && tbOpr.findKey({nome})) {
        for (; !tbOpr.eof() && tbOpr.field(QStringLiteral("nom_opr")).asString() == nome; tbOpr.next()) {
            if (senhas::confere(senhaDigitada, tbOpr.field(QStringLiteral("sen_opr")).asString())) {
                achou = true;
                break;
            }
        }
    }
    // An empty name skips the search and reads as a wrong password.
    if (!achou)
        return ResultadoLiberacao::SenhaInvalida;
    // The level comes from the row where the loop stopped, which is the row that matched.
    const int nivel = int(tbOpr.field(QStringLiteral("niv_opr")).asInteger());
    return NivelPermite(tbNiv, nivel, modulo, operacao) ? ResultadoLiberacao::Liberado
                                                        : ResultadoLiberacao::NivelNaoPermitido;
}

QString MensagemLiberacao(ResultadoLiberacao r) {
    switch (r) {
    case ResultadoLiberacao::Liberado: return {};
    case ResultadoLiberacao::SenhaInvalida: return QStringLiteral("Senha Inválida!");
    case ResultadoLiberacao::NivelNaoPermitido: return QStringLiteral("Acesso não permitido para este nível de senha!");
    }
    // Reached only for a value outside the enumeration.
    return {};
}
