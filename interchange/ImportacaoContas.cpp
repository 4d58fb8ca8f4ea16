/*
 * Loads the fiscal chart as a list of structural code, reduced code and name, then serves the
 * account grid of the table imports from that list. ClassificaTextoConta decides what a typed text
 * is, and ResolveTextoConta finds its account. ConflitoDaConta checks a candidate against the
 * other rows. CarregaSugestoes and SalvaSugestoes keep the grid in a file, and ValidaGradeContas
 * makes the final check. Every lookup by structural code goes through PorEstrutural, a linear scan
 * of the list PlanoDaGrade returned, so that list must outlive the pointers it hands out.
 */
#include "interchange/ImportacaoContas.h"

#include "core/CodigosConta.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/os/Paths.h"
#include "platform/text/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Exact, case-sensitive match against the trimmed codes PlanoDaGrade stored. The first match wins,
// and the pointer stays valid only while `plano` is not changed.
const ContaDoPlano* PorEstrutural(const QList<ContaDoPlano>& plano, const QString& codigo) {
    for (const ContaDoPlano& c : plano)
        if (c.estrutural == codigo)
            return &c;
    return nullptr;
}

} // namespace

QList<ContaDoPlano> PlanoDaGrade(const QString& pasta, const QString& configuracao) {
    QList<ContaDoPlano> plano;
    const QString tabela = TabelaDoPlano(QStringLiteral("F"), configuracao);
    // When the chart table is absent the grid gets an empty chart, so no lookup finds anything and
    // any grid but a single blank row fails ValidaGradeContas.
    if (!db::Database::instance().exists(pasta, tabela))
        return plano;
    db::Query q;
    q.setName(QStringLiteral("QPlanoGrade"));
    q.setDatabaseName(pasta);
    // The CDE_PLA order is what makes a name search return the first matching account in code
    // order.
    q.setSql(QStringLiteral("SELECT CDE_PLA, CDR_PLA, NOM_PLA FROM ") + tabela + QStringLiteral(" ORDER BY CDE_PLA"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        plano << ContaDoPlano{q.field(0).asString().trimmed(), q.field(1).asInteger(), q.field(2).asString()};
    return plano;
}

// The tests run in this order: any other character makes a name, then two dots make a structural
// code, then the reduced-code rule applies. With position 17 not "S": "125" is Reduzido, "125-3"
// is Seletor (a dash without a check digit), "1.2" is Seletor (one dot) and "Caixa 1" is Nome. An
// empty text is Seletor.
TipoTextoConta ClassificaTextoConta(const QString& texto, const QString& configuracao) {
    const QString t = texto.trimmed();
    int pontos = 0, digitos = 0;
    bool nome = false, traco = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch == u'.')
            ++pontos;
        else if (ch == u'-')
            traco = true;
        else if (ch.isDigit())
            ++digitos;
        else
            nome = true;
    }
    if (nome)
        return TipoTextoConta::Nome;
    if (pontos >= 2)
        return TipoTextoConta::Estrutural;
    // When this is true a reduced code is typed with its dash, so the dash must be present exactly
    // then.
    const bool comDigito = PosicaoConfiguracao(configuracao, 17) == QStringLiteral("S");
    if (pontos == 0 && (digitos > 0 || traco) && comDigito == traco)
        return TipoTextoConta::Reduzido;
    return TipoTextoConta::Seletor;
}

std::optional<ContaDoPlano> ResolveTextoConta(const QString& texto, const QList<ContaDoPlano>& plano,
                                              const QString& configuracao) {
    const QString t = texto.trimmed();
    switch (ClassificaTextoConta(t, configuracao)) {
    case TipoTextoConta::Estrutural:
        if (const ContaDoPlano* c = PorEstrutural(plano, t))
            return *c;
        break;
    case TipoTextoConta::Nome:
        // Prefix match, case-sensitive, on the untrimmed name; the first account in chart order
        // wins.
        for (const ContaDoPlano& c : plano)
            if (c.nome.startsWith(t))
                return c;
        break;
    case TipoTextoConta::Reduzido: {
        const int traco = t.indexOf(u'-');
        // The part before the dash is read as the number. Text toLongLong cannot read gives 0,
        // which the `reduzido > 0` test below rejects.
        const qint64 reduzido = (traco < 0 ? t : t.left(traco)).toLongLong();
        for (const ContaDoPlano& c : plano)
            if (c.reduzido == reduzido && reduzido > 0 && FormataReduzido(int(reduzido), configuracao) == t)
                return c;
        break;
    }
    case TipoTextoConta::Seletor:
        break;
    }
    return std::nullopt;
}

QString ConflitoDaConta(const QString& candidata, const QStringList& codigos, int linha, int nivelMinimo,
                        int nivelMaximo) {
    bool ok = false;
    // Only the first level is range-checked. A first level that is not a number gets the same
    // message as one out of range.
    const int primeiro = SeparaNiveis(candidata).nivel[0].trimmed().toInt(&ok);
    if (!ok || primeiro < nivelMinimo || primeiro > nivelMaximo)
        return QStringLiteral("Não é permitido informar contas de resultado!");
    // Rows are scanned from row 1 and the first conflict found is reported; row `linha` itself and
    // blank rows are skipped. Example: linha 3, rows "1.01", "", "1.01" and candidate "1.01" stop
    // at row 1 with "Conta já informada na linha 1".
    for (int i = 0; i < codigos.size(); ++i) {
        const QString outra = codigos[i].trimmed();
        const int n = i + 1;
        if (n == linha || outra.isEmpty())
            continue;
        if (outra == candidata)
            return QStringLiteral("Conta já informada na linha %1").arg(n);
        // ContaDoGrupo(outra, candidata) takes the message that the candidate is already covered
        // by row n's account. The reverse test below takes the message that row n lies under the
        // candidate.
        if (ContaDoGrupo(outra, candidata))
            return QStringLiteral("A conta informada já será importada por pertencer\r\na conta %1 indicada na linha "
                                  "%2\r\nSelecione outra conta!")
                .arg(outra)
                .arg(n);
        if (ContaDoGrupo(candidata, outra))
            return QStringLiteral("A conta %1 indicada na linha %2\r\npertence à conta informada e está num nível "
                                  "abaixo.\r\nMuda a conta da linha %2 ou selecione outra conta!")
                .arg(outra)
                .arg(n);
    }
    return {};
}

QStringList CarregaSugestoes(const QString& arquivo, const QList<ContaDoPlano>& plano, QString* erro) {
    // `erro` is cleared up front, so a missing file and a good read both leave it empty.
    if (erro)
        erro->clear();
    QStringList codigos;
    // A missing file is not an error: the grid simply starts empty.
    if (!QFileInfo::exists(arquivo))
        return codigos;
    // One code per line, whole lines; a line that is not a chart code is dropped.
    textfile::LineReader leitor(arquivo, TamanhoMaximoSugestoes, TamanhoMaximoLinhaSugestoes);
    QString linha;
    while (leitor.next(linha)) {
        linha = linha.trimmed();
        // Lines longer than a structural code cannot be a chart code and are skipped without a
        // lookup.
        if (linha.isEmpty() || linha.size() > TamanhoCodigoEstrutural)
            continue;
        // A code is kept only when the chart knows it, and only at its first occurrence, so file
        // order is preserved without duplicates.
        if (PorEstrutural(plano, linha) && !codigos.contains(linha))
            codigos << linha;
    }
    // A read problem discards everything gathered, even codes read before the failing line.
    if (leitor.status() != textfile::LineReader::Status::Ok) {
        if (erro)
            *erro = leitor.errorText();
        return {};
    }
    return codigos;
}

bool SalvaSugestoes(const QString& arquivo, const QStringList& codigos) {
    // QSaveFile writes a temporary file and replaces the old one only on commit, so a failure
    // leaves the previous suggestions in place.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString& c : codigos)
        if (!c.trimmed().isEmpty())
            f.write(c.toLatin1() + "\r\n");
    return f.commit();
}

QString ValidaGradeContas(const QStringList& codigos, const QList<ContaDoPlano>& plano) {
    // A grid with one blank row passes. In any other grid a blank row is looked up like a code.
    if (codigos.size() == 1 && codigos[0].trimmed().isEmpty())
        return {};
    for (int i = 0; i < codigos.size(); ++i)
        if (!PorEstrutural(plano, codigos[i].trimmed()))
            return QStringLiteral("Conta inválida ou não encontrada na linha %1").arg(i + 1);
    return {};
}
