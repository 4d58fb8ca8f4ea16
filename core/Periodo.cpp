/*
 * Keeps the hooks for status text and cursor in file-scope state, so windows install a sink once
 * and every operation reports through MostraStatus and DefineCursor. The current cursor is
 * recorded even when no hook is installed; AmpulhetaTemporaria relies on that to put the earlier
 * cursor back. The period checks read MesPeriodo and AnoPeriodo from the context on every call.
 * The backup test and the SQL error log find their files from DiretorioRaiz and DiretorioEmpresa.
 */
#include "core/Periodo.h"

#include "core/Contexto.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/text/Dates.h"
#include "platform/text/TextFile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

SaidaStatus saidaStatus;
GanchoCursor ganchoCursor;
// Updated by every DefineCursor, hook or not, so CursorAtual and nested hourglasses stay right
// before any hook exists.
Cursor cursorAtual = Cursor::Normal;

bool vazio(const QString& s) {
    return s.trimmed().isEmpty();
}

} // namespace

void InstalaSaidaStatus(SaidaStatus saida) {
    saidaStatus = std::move(saida);
}

void MostraStatus(const QString& texto) {
    if (saidaStatus)
        saidaStatus(texto);
}

void InstalaGanchoCursor(GanchoCursor gancho) {
    ganchoCursor = std::move(gancho);
}

void DefineCursor(Cursor cursor) {
    cursorAtual = cursor;
    if (ganchoCursor)
        ganchoCursor(cursor);
}

Cursor CursorAtual() {
    return cursorAtual;
}

// The earlier cursor is taken before the hourglass is set, so nesting works: an outer guard saves
// Normal, an inner one saves Ampulheta, and the inner leaves the hourglass on until the outer
// ends.
AmpulhetaTemporaria::AmpulhetaTemporaria() : anterior_(cursorAtual) {
    DefineCursor(Cursor::Ampulheta);
}
AmpulhetaTemporaria::~AmpulhetaTemporaria() {
    DefineCursor(anterior_);
}

int AnoDoPeriodo() {
    const QString ano = AnoPeriodo.str();
    if (vazio(ano))
        return 0;
    bool ok = false;
    const int n = ano.trimmed().toInt(&ok);
    // A year text that is not a number, or is negative, reaches datas::fullYear as 0; "74" reaches
    // it as 74.
    return datas::fullYear(ok && n >= 0 ? n : 0);
}

QString MotivoForaDoPeriodo(const QString& data) {
    const bool semMes = vazio(MesPeriodo.str());
    const bool semAno = vazio(AnoPeriodo.str());
    // With no month and no year the date text is not even parsed, so any text, valid or not,
    // passes.
    if (semMes && semAno)
        return {};
    return MotivoForaDoPeriodo(datas::fromText(data));
}

QString MotivoForaDoPeriodo(const QDate& d) {
    const bool semMes = vazio(MesPeriodo.str());
    const bool semAno = vazio(AnoPeriodo.str());
    if (semMes && semAno)
        return {};
    if (!d.isValid())
        return QStringLiteral("Data inválida!");
    // Each part is tested only when it is set. A month text that is not a number reads as 0, which
    // no valid date matches. With month "3" and year "24", 15/04/2024 is refused for its month.
    if ((!semAno && d.year() != AnoDoPeriodo()) ||
        (!semMes && d.month() != MesPeriodo.str().trimmed().toInt()))
        return QStringLiteral("Data está fora do período selecionado!");
    return {};
}

bool DataNoPeriodo(const QString& data) {
    const QString motivo = MotivoForaDoPeriodo(data);
    if (motivo.isEmpty())
        return true;
    msg::warning(motivo);
    return false;
}

bool BackupEmAndamento() {
    // Markers are looked for only at absolute places: nothing relative to the
    // current folder when a folder is not known yet.
    bool emAndamento = false;
    // DiretorioRaiz is joined with no separator, so it is taken to end with one; the company
    // folder gets its separator here. Both markers are checked, and the warning is shown once
    // either way.
    if (!DiretorioRaiz.isEmpty() && QFileInfo::exists(paths::resolve(DiretorioRaiz + "Tabelas\\Trava.bkp")))
        emAndamento = true;
    if (!DiretorioEmpresa.isEmpty() && QFileInfo::exists(paths::resolve(DiretorioEmpresa + "\\Trava.bkp")))
        emAndamento = true;
    if (emAndamento)
        msg::warning("Backup está sendo processado. Acesso não disponível!");
    return emAndamento;
}

// The company folder comes first, so once a company is open its log is used instead of the root's.
QString ArquivoErrosSQL() {
    if (!DiretorioEmpresa.isEmpty())
        return paths::resolve(DiretorioEmpresa + "\\ErrosSQL.txt");
    if (!DiretorioRaiz.isEmpty())
        return paths::resolve(DiretorioRaiz + "ErrosSQL.txt");
    return {};
}

void GravaErroSQL(const QString& consulta, const QString& janela, const QString& textoSQL,
                  const QDateTime& quando) {
    const QString arquivo = ArquivoErrosSQL();
    if (arquivo.isEmpty())
        return;
    QStringList linhas{
        "Consulta  : " + consulta,
        "Form      : " + janela,
        "Data/Hora : " + quando.toString(QStringLiteral("dd/MM/yy")) + u' ' +
            quando.toString(QStringLiteral("HH:mm:ss")),
        "Operador  : " + NomeOperador,
        QStringLiteral("Texto SQL :"),
        QString(),
    };
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    QString sql = textoSQL;
    // One trailing line break is dropped so the split gives no empty last line; a single blank
    // line is then appended after the SQL.
    if (sql.endsWith(u'\n'))
        sql.chop(sql.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
    if (!sql.isEmpty())
        linhas += sql.split(quebra);
    linhas += QString();
    textfile::writeLines(arquivo, linhas);
}
