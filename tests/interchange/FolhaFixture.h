/*
 * Supports the payroll-import tests. poe writes a text at a 1-based column, and the three line
 * structs lay out their fields column by column into one line each. EmpresaDaFolha adds histories,
 * reduced codes and cost centres to the entries fixture's company, plus helpers to write the file,
 * read the error log and count rows. A test builds lines, writes them with arquivo, runs
 * ImportacaoFolha with ambienteFolha, then reads the journal, the log and the totals.
 */
#pragma once

// A company with the journal, its totals, batches, a small chart and the
// registries the payroll imports check, and builders of the three kinds of
// payroll lines, column by column.

#include "interchange/Folha.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/support/ConsultaSupport.h"

#include <QFile>

namespace folhatest {

using entriestest::R;

// Places `texto` from column `coluna` (from 1) of `linha`, widening it with blanks.
inline void poe(QString& linha, int coluna, const QString& texto) {
    // Widens only when the text would pass the end. For an empty line, coluna 6 and "03", the line
    // grows to 5 + 2 = 7 blanks before the replace. A longer line keeps its length, and only
    // texto.size() characters are overwritten.
    if (linha.size() < coluna - 1 + texto.size())
        linha = linha.leftJustified(coluna - 1 + int(texto.size()), u' ');
    linha.replace(coluna - 1, texto.size(), texto);
}

// An entry line of the RH system: value in reais and cents as "1234,56".
struct LinhaRH {
    int empresa = 1;
    QString data = QStringLiteral("15/03/2024");
    QString valor = QStringLiteral("100,00");
    int receita = 0;
    QString credito, debito;
    int histCredito = 0, histDebito = 0;
    QString textoCredito, textoDebito;
    QString centroCredito, centroDebito;
    // Builds the RH line of 309 columns; the last field is at 295, width 15. For valor "1234,56",
    // columns 14..24 get "00000001234" and 25..26 get "56". A value without a comma gets "00"
    // cents. The date text dd/mm/yyyy goes into 6..13 as ddmmyyyy. The numbers are right-aligned
    // in 5 columns.
    QString texto() const {
        QString l;
        poe(l, 1, QStringLiteral("%1").arg(empresa, 5, 10, QChar(u'0')));
        poe(l, 6, data.mid(0, 2));
        poe(l, 8, data.mid(3, 2));
        poe(l, 10, data.mid(6, 4));
        const QStringList partes = valor.split(u',');
        poe(l, 14, partes[0].rightJustified(11, u'0'));
        poe(l, 25, partes.value(1).leftJustified(2, u'0'));
        poe(l, 27, QStringLiteral("%1").arg(receita, 5));
        poe(l, 32, credito.leftJustified(19));
        poe(l, 51, QStringLiteral("%1").arg(histCredito, 5));
        // leftJustified does not cut: a longer text runs past its field until the next poe
        // overwrites the excess.
        poe(l, 56, textoCredito.leftJustified(100));
        poe(l, 156, centroCredito.leftJustified(15));
        poe(l, 171, debito.leftJustified(19));
        poe(l, 190, QStringLiteral("%1").arg(histDebito, 5));
        poe(l, 195, textoDebito.leftJustified(100));
        poe(l, 295, centroDebito.leftJustified(15));
        return l;
    }
};

struct LinhaVispo {
    QString data = QStringLiteral("15/03/2024");
    QString debito, credito;
    QString valor = QStringLiteral("100,00");
    int historico = 0;
    QString texto_;
    // The Vispo line: the date as typed at 1, the debit at 11 and the credit at 41 (30 columns
    // each), the value in 13 integer digits plus 2 cents at 71..85, and the history right-aligned
    // at 86. The free text runs from 91 with no limit.
    QString texto() const {
        QString l;
        poe(l, 1, data);
        poe(l, 11, debito.leftJustified(30));
        poe(l, 41, credito.leftJustified(30));
        const QStringList partes = valor.split(u',');
        poe(l, 71, partes[0].rightJustified(13, u'0'));
        poe(l, 84, partes.value(1).leftJustified(2, u'0'));
        poe(l, 86, QStringLiteral("%1").arg(historico, 5));
        poe(l, 91, texto_);
        return l;
    }
};

struct LinhaDarodiz {
    QString dataLote = QStringLiteral("20240331");
    QString lote = QStringLiteral("005");
    QString debito = QStringLiteral("00000"), credito = QStringLiteral("00000");
    QString data = QStringLiteral("20240315");
    QString historico = QStringLiteral("000");
    bool credita = false;
    QString centesimos = QStringLiteral("00000000010000");
    QString texto_ = QStringLiteral("SALARIOS");
    QString centro = QStringLiteral("0000");
    // The Darodiz line is 108 columns, since 92 + 17 - 1 = 108. Position 42 holds "+" for a credit
    // line or "-" for a debit. Columns 43..56 hold the value in 14 digits of cents, so the default
    // "00000000010000" is 100,00.
    QString texto() const {
        QString l;
        poe(l, 1, dataLote);
        poe(l, 9, lote);
        poe(l, 12, QStringLiteral("        "));
        poe(l, 20, debito);
        poe(l, 25, data);
        poe(l, 33, credito);
        poe(l, 38, historico);
        poe(l, 41, QStringLiteral(" "));
        poe(l, 42, credita ? QStringLiteral("+") : QStringLiteral("-"));
        poe(l, 43, centesimos);
        poe(l, 57, QStringLiteral(" "));
        poe(l, 58, texto_.leftJustified(30));
        poe(l, 88, centro);
        poe(l, 92, QString(17, u' '));
        return l;
    }
};

class EmpresaDaFolha : public entriestest::EmpresaDeLancamentos {
public:
    // 1.1.00 is the synthetic account that the tests give as an invalid debit. History 7, reduced
    // code 3 and the centres 'ADM' and '12' are the registered values that the lines refer to.
    EmpresaDaFolha() {
        for (const char* t : {"TbHis", "TbReD", "TbCen"})
            entriestest::criaTabela(empresa, QString::fromLatin1(t), QString::fromLatin1(t));
        conta(QStringLiteral("1.1.00"), 100, 9); // synthetic
        testsupport::executaSql(empresa, QStringLiteral("INSERT INTO TbHis (cod_his, nom_his) VALUES (7, 'SALARIOS')"));
        testsupport::executaSql(empresa, QStringLiteral("INSERT INTO TbReD (cod_red, nom_red) VALUES (3, 'FOLHA')"));
        testsupport::executaSql(empresa, QStringLiteral("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('ADM', 'ADMINISTRACAO')"));
        testsupport::executaSql(empresa, QStringLiteral("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('12', 'PRODUCAO')"));
    }

    // The company folder serves as the central folder too. Operator ANA and company 1 appear in
    // the log's header as "Operador: ANA" and "Empresa: 001".
    AmbienteFolha ambienteFolha(const QString& cfg = {}) const {
        AmbienteFolha a;
        a.pastaEmpresa = empresa;
        a.pastaCentral = empresa;
        a.configuracao = cfg;
        a.arquivoLog = folder.file(QStringLiteral("Erros.Log"));
        a.operador = QStringLiteral("ANA");
        a.empresa = 1;
        return a;
    }

    // Writes the payroll file (Windows-1252, CR LF) and returns its path.
    QString arquivo(const QStringList& linhas, const QString& nome = QStringLiteral("folha.txt")) const {
        QByteArray bytes;
        for (const QString& l : linhas)
            bytes += l.toLatin1() + "\r\n";
        // Every line gets CR LF, the last one included.
        folder.write(nome, bytes);
        return folder.file(nome);
    }

    // Gives an empty list when no log was written. Splitting on CR LF and dropping the empty parts
    // leaves one entry for each header or message line.
    QStringList log() const {
        QFile f(folder.file(QStringLiteral("Erros.Log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // Counts the journal unless another table, such as a batch's own, is named.
    qint64 linhas(const QString& tabela = QStringLiteral("TbLct")) const {
        return testsupport::valorSql(empresa, QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toLongLong();
    }
};

// Keeps the order of r.erros, so tests can compare it with the log's body line for line.
inline QStringList Mensagens(const ResultadoFolha& r) {
    QStringList m;
    for (const ErroFolha& e : r.erros)
        m << e.texto();
    return m;
}

} // namespace folhatest
