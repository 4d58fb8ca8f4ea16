/*
 * Imports three fixed-column text files into the system's tables: standard histories into the
 * central folder's TbHis, chart accounts into the central fiscal chart, and six-line entry blocks
 * into the company's TbLct with origin "PDS". LinhasTexto reads a file forward through a short
 * window of lines. Each Interpreta function turns those lines into records; a malformed line
 * refuses the whole file with its line number, and a block that cannot be placed only becomes a
 * warning. Each Importa function interprets first, then checks the read with leuArquivo, and only
 * then writes inside one write unit, so a refused file writes nothing.
 */
#include "interchange/ImportaTexto.h"

#include "core/SelecaoEmpresa.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Semaforo.h"
#include "core/TabEmpresa.h"
#include "companies/PlanoContas.h"
#include "entries/Lancamento.h"
#include "entries/Lotes.h"
#include "entries/Numeracao.h"
#include "entries/Totais.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/text/Dates.h"
#include "platform/text/Encoding.h"
#include "platform/text/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <optional>

namespace {

// Gives the semaphore back on every way out of a write.
QString erroDe(const std::exception& e) {
    // A db::Error carries its own message; any other exception falls back to what(), read as
    // UTF-8.
    if (const auto* erro = dynamic_cast<const db::Error*>(&e))
        return erro->message();
    return QString::fromUtf8(e.what());
}

// Columns `de`..`ate` (1 first) of a line; `ate` 0: to the end.
QString colunas(const QString& linha, int de, int ate = 0) {
    // For example colunas("ABCDEFGH", 2, 4) is mid(1, 3), giving "BCD"; with `ate` 0,
    // colunas("ABCDEFGH", 7) gives "GH". A line shorter than the range yields what is there, or an
    // empty string.
    return ate > 0 ? linha.mid(de - 1, ate - de + 1) : linha.mid(de - 1);
}

// Always returns false, so interpreters can `return recusa(...)` directly. The `arquivo` argument
// is the heading (such as ErroContas()), and the line part is left out when `linha` is 0.
bool recusa(ResultadoImportaTexto& r, const QString& arquivo, int linha, const QString& motivo) {
    r.ok = false;
    r.linha = linha;
    r.mensagem = linha > 0 ? QStringLiteral("%1\nLinha %2: %3").arg(arquivo).arg(linha).arg(motivo)
                           : QStringLiteral("%1\n%2").arg(arquivo, motivo);
    return false;
}

// A whole number above zero that fits a code column (nine digits at most).
std::optional<qint64> codigoInteiro(const QString& texto) {
    // The nine-digit limit keeps toLongLong from overflowing. Leading zeros are accepted
    // ("000000005" gives 5), and so is "0"; callers reject zero themselves where they need to.
    // Blanks, signs and separators fail the match.
    static const QRegularExpression forma(QStringLiteral("^[0-9]{1,9}$"));
    if (!forma.match(texto).hasMatch())
        return std::nullopt;
    return texto.toLongLong();
}

// Both progress callbacks are optional, so an import can run with an empty ProgressoImportaTexto.
void inicia(const ProgressoImportaTexto& p, int maximo) {
    if (p.inicia)
        p.inicia(maximo);
}
void avanca(const ProgressoImportaTexto& p) {
    if (p.avanca)
        p.avanca();
}

// The index is set to the key column, so findKey on the returned table searches by that column.
std::unique_ptr<db::Table> abre(const QString& pasta, const QString& nome, const QString& ordem) {
    auto t = std::make_unique<db::Table>();
    t->setDatabaseName(pasta);
    t->setTableName(nome);
    t->open();
    t->setIndexFieldNames(ordem);
    return t;
}

// The chart as the entries import searches it: code -> reduced code, in code order.
QMap<QString, qint64> lePlano(const AmbienteImportaTexto& amb) {
    // Keys are trimmed, and QMap keeps them sorted, which contaPorPrefixo relies on when it uses
    // lowerBound.
    QMap<QString, qint64> plano;
    auto t = abre(amb.pastaCentral, TabelaPlanoImportacao(amb), QStringLiteral("cde_pla"));
    for (t->first(); !t->eof(); t->next())
        plano.insert(t->field(QStringLiteral("cde_pla")).asString().trimmed(),
                     t->field(QStringLiteral("cdr_pla")).asInteger());
    return plano;
}

QSet<qint64> leHistoricos(const QString& pasta) {
    QSet<qint64> codigos;
    auto t = abre(pasta, QStringLiteral("TbHis"), QStringLiteral("cod_his"));
    for (t->first(); !t->eof(); t->next())
        codigos.insert(t->field(QStringLiteral("cod_his")).asInteger());
    return codigos;
}

// The text from column 19 up to the first blank after it (leading blanks aside).
QString contaDaLinha(const QString& linha, qsizetype* fim = nullptr) {
    // Example: if the text from column 19 is "  1.1.01 X", then i is 2 and j is 8, so "1.1.01" is
    // returned and *fim is 18 + 8 = 26, the index of the blank that follows. When no blank follows
    // the account, *fim points one past the end of the line.
    const QString resto = colunas(linha, 19);
    qsizetype i = 0;
    while (i < resto.size() && resto.at(i) == u' ')
        ++i;
    qsizetype j = i;
    while (j < resto.size() && resto.at(j) != u' ')
        ++j;
    if (fim)
        *fim = 18 + j; // index in `linha` of the blank after the account
    return resto.mid(i, j - i);
}

// The first analytic account, in code order, whose code begins with `prefixo`.
std::optional<QString> contaPorPrefixo(const QMap<QString, qint64>& plano, const QString& prefixo) {
    // An empty prefix would match every account, so it finds nothing. lowerBound gives the first
    // code not below the prefix, and codes sharing a prefix are contiguous in sorted order, so the
    // loop stops at the first code without it. Codes that ContaSintetica marks are passed over.
    if (prefixo.isEmpty())
        return std::nullopt;
    for (auto it = plano.lowerBound(prefixo); it != plano.end() && it.key().startsWith(prefixo); ++it)
        if (!ContaSintetica(it.key()))
            return it.key();
    return std::nullopt;
}

// True only for a non-blank line that is all dashes once trimmed; "- -" is false because the inner
// blank stays.
bool linhaDeTracos(const QString& linha) {
    const QString t = linha.trimmed();
    return !t.isEmpty() && QString(t).remove(u'-').isEmpty();
}

} // namespace

// Takes the folders and the working configuration from the current context.
AmbienteImportaTexto AmbienteImportaTexto::doContexto() {
    AmbienteImportaTexto a;
    a.pastaCentral = DiretorioCentral;
    a.pastaEmpresa = DiretorioEmpresa;
    a.configuracao = ConfiguracaoDeTrabalho();
    return a;
}

// `nomes` is indexed by the ArquivoTexto value. A blank name means that file was not chosen and is
// skipped. Only the first missing file, in the order histories, accounts, entries, is reported.
std::optional<ArquivoTextoFaltando> ArquivoTextoAusente(const QStringList& nomes) {
    static const struct {
        ArquivoTexto arquivo;
        const char* mensagem;
    } arquivos[] = {
        {ArquivoTexto::Historicos, "Arquivo de Histórico Padrão não encontrado!"},
        {ArquivoTexto::Contas, "Arquivo de Plano de Contas não encontrado!"},
        {ArquivoTexto::Lancamentos, "Arquivo de Lançamentos não encontrado!"},
    };
    for (const auto& a : arquivos) {
        const QString nome = nomes.value(int(a.arquivo)).trimmed();
        if (!nome.isEmpty() && !QFileInfo(nome).isFile())
            return ArquivoTextoFaltando{a.arquivo, QString::fromUtf8(a.mensagem)};
    }
    return std::nullopt;
}

// Returns empty only when nothing was written and nothing was skipped. Warnings are capped: with
// 20 warnings, the first 15 are shown, then "... e mais 5 blocos.".
QString ResumoImportaTexto(const QList<ArquivoTexto>& gravados, const QStringList& avisos) {
    if (gravados.isEmpty() && avisos.isEmpty())
        return {};
    constexpr int avisosMostrados = 15;
    QString texto = QStringLiteral("Dados importados com sucesso!");
    for (const ArquivoTexto a : gravados)
        texto += u'\n' + (a == ArquivoTexto::Historicos ? QStringLiteral("Histórico Padrão ")
                          : a == ArquivoTexto::Contas    ? QStringLiteral("Plano de Contas ")
                                                         : QStringLiteral("Lançamentos "));
    if (!avisos.isEmpty()) {
        QStringList linhas = avisos.mid(0, avisosMostrados);
        if (avisos.size() > avisosMostrados)
            linhas << QStringLiteral("... e mais %1 blocos.").arg(avisos.size() - avisosMostrados);
        texto += QStringLiteral("\n\nBlocos não importados:\n") + linhas.join(u'\n');
    }
    return texto;
}

QString ErroHistoricos() {
    return QStringLiteral("Erro ao importar arquivo de Histórico Padrão!");
}
QString ErroContas() {
    return QStringLiteral("Erro ao importar arquivo de Plano de Contas!");
}
QString ErroLancamentos() {
    return QStringLiteral("Erro ao importar arquivo de Lançamentos!");
}

QString TabelaPlanoImportacao(const AmbienteImportaTexto& amb) {
    return TabelaDoPlano(QStringLiteral("F"), amb.configuracao.codifica());
}

// ---- Reading -----------------------------------------------------------------

struct LinhasTexto::Leitor {
    // The reader enforces the file and line size limits; the constructor inspects its status.
    explicit Leitor(const QString& caminho)
        : arquivo(textfile::LineReader(caminho, TamanhoMaximoArquivoTexto, TamanhoMaximoLinhaTexto)) {}
    textfile::LineReader arquivo;
};

// When the file cannot be used, fim_ is set and leitor_ stays null. tem's read loop runs only
// while fim_ is false, so the null reader is never touched, and every interpreter sees an empty
// file until leuArquivo reports erro_.
LinhasTexto::LinhasTexto(const QString& caminho) {
    const QFileInfo info(caminho);
    if (!info.exists() || !info.isFile()) {
        erro_ = QStringLiteral("Arquivo não encontrado: %1").arg(caminho);
        fim_ = true;
        return;
    }
    leitor_ = std::make_unique<Leitor>(caminho);
    switch (leitor_->arquivo.status()) {
    case textfile::LineReader::Status::Ok:
        break;
    case textfile::LineReader::Status::TooLarge:
        erro_ = QStringLiteral("Arquivo grande demais (%1 bytes; o limite é %2).")
                    .arg(leitor_->arquivo.fileSize())
                    .arg(TamanhoMaximoArquivoTexto);
        fim_ = true;
        break;
    default:
        erro_ = QStringLiteral("Não foi possível ler o arquivo %1.").arg(caminho);
        fim_ = true;
    }
}

LinhasTexto::~LinhasTexto() = default;

bool LinhasTexto::tem(int i) {
    // A record looks a few lines back at most: older lines are let go.
    constexpr int Janela = 16;
    while (base_ < i - Janela && !janela_.isEmpty()) {
        janela_.removeFirst();
        ++base_;
    }
    // Reading continues until line `i` is inside the window or the file ends. A failure ends the
    // file just as a real end does, and the interpreters' loops stop there; the fault is left in
    // erro_ for leuArquivo.
    while (!fim_ && i >= base_ + janela_.size()) {
        QString linha;
        if (!leitor_->arquivo.next(linha)) {
            fim_ = true;
            // A false next() with an Ok status is the normal end of the file, which records no
            // error.
            if (leitor_->arquivo.status() != textfile::LineReader::Status::Ok) {
                linhaComErro_ = leitor_->arquivo.lineNumber();
                erro_ = leitor_->arquivo.errorText();
            }
            break;
        }
        // A NUL character stops the read and marks the file as not text, with the reader's current
        // line number.
        if (linha.contains(QChar(0))) {
            fim_ = true;
            linhaComErro_ = leitor_->arquivo.lineNumber();
            erro_ = QStringLiteral("Linha %1: caractere nulo; o arquivo não é texto.").arg(linhaComErro_);
            break;
        }
        // A blank line is held as nothing: a file of blank lines costs no memory.
        janela_ << (linha.trimmed().isEmpty() ? QString() : linha);
        // Holding at most 64 lines bounds memory when a caller asks far ahead; the dropped lines
        // can no longer be reached.
        if (janela_.size() > 4 * Janela) { // reading far ahead of the record: keep the window short
            janela_.removeFirst();
            ++base_;
        }
    }
    // False both past the end and for lines already dropped from the window.
    return i >= base_ && i < base_ + janela_.size();
}

QString LinhasTexto::at(int i) {
    // A line outside the window reads as empty, the same as a blank line.
    return tem(i) ? janela_.at(i - base_) : QString();
}

// Columns 1 to 8 hold the code and 9 to 38 the name. Blank lines are skipped, but line numbers
// still count them.
bool InterpretaHistoricos(LinhasTexto& linhas, QList<HistoricoTexto>& saida, ResultadoImportaTexto& r) {
    saida.clear();
    QHash<qint64, int> vistos; // code -> its first line
    for (int i = 0; linhas.tem(i); ++i) {
        const QString linha = linhas.at(i);
        if (linha.trimmed().isEmpty())
            continue;
        const QString codigo = colunas(linha, 1, 8).trimmed();
        const auto n = codigoInteiro(codigo);
        if (!n || *n == 0)
            return recusa(r, ErroHistoricos(), i + 1,
                          QStringLiteral("o código \"%1\" não é um número inteiro acima de zero.").arg(codigo));
        if (const int antes = vistos.value(*n); antes > 0)
            return recusa(r, ErroHistoricos(), i + 1,
                          QStringLiteral("o código %1 já está na linha %2.").arg(*n).arg(antes));
        vistos.insert(*n, i + 1);
        saida.append({i + 1, *n, colunas(linha, 9, 38).trimmed()});
    }
    return true;
}

// Columns 1 to 7 hold the reduced code, with inner spaces removed so " 1 2 3" reads as 123.
// Columns 11 to 23 hold the structural code and 24 to 73 the name. The structural form is digits
// joined by "." or "-", such as "1.1-01".
bool InterpretaContas(LinhasTexto& linhas, QList<ContaTexto>& saida, ResultadoImportaTexto& r) {
    saida.clear();
    static const QRegularExpression formaCodigo(QStringLiteral("^[0-9]+([.-][0-9]+)*$"));
    QMap<qint64, QString> reduzidos; // reduced code -> structural code, within the file
    for (int i = 0; linhas.tem(i); ++i) {
        const QString linha = linhas.at(i);
        if (linha.trimmed().isEmpty())
            continue;
        const QString reduzido = QString(colunas(linha, 1, 7)).remove(u' ');
        const auto n = reduzido.isEmpty() ? std::nullopt : codigoInteiro(reduzido);
        if (!n)
            return recusa(r, ErroContas(), i + 1,
                          QStringLiteral("o código reduzido \"%1\" não é um número inteiro.").arg(reduzido));
        const QString estrutural = colunas(linha, 11, 23).trimmed();
        if (estrutural.isEmpty() || !formaCodigo.match(estrutural).hasMatch() ||
            estrutural.size() > TamanhoCodigoEstrutural)
            return recusa(r, ErroContas(), i + 1,
                          QStringLiteral("o código estrutural \"%1\" não é válido.").arg(estrutural));
        // Zero is accepted as a reduced code and is not checked for repeats. A nonzero code may
        // repeat only for the same structural code.
        if (*n > 0) {
            const QString outro = reduzidos.value(*n);
            if (!outro.isEmpty() && outro != estrutural)
                return recusa(r, ErroContas(), i + 1,
                              QStringLiteral("o código reduzido %1 já é da conta %2.").arg(*n).arg(outro));
            reduzidos.insert(*n, estrutural);
        }
        saida.append({i + 1, *n, estrutural, colunas(linha, 24, 73).trimmed()});
    }
    return true;
}

// The chart and the histories are read first; those reads can throw, which the caller catches.
// Column 1 to 7 is the batch, 8 to 18 the date, and from 19 the first account, whose prefix picks
// the first analytic account. After interpreting, r.ok is set even when blocks were skipped.
bool InterpretaLancamentos(const AmbienteImportaTexto& amb, LinhasTexto& linhas,
                           QList<BlocoLancamento>& saida, ResultadoImportaTexto& r) {
    saida.clear();
    const QMap<QString, qint64> plano = lePlano(amb);
    const QSet<qint64> historicos = leHistoricos(amb.pastaCentral);
    // The sign is optional, the integer part has up to 13 digits, and a comma may add 1 to 4
    // decimals. Dots are removed beforehand, so "1.234,56" is checked as "1234,56".
    static const QRegularExpression formaValor(QStringLiteral("^-?[0-9]{1,13}(,[0-9]{1,4})?$"));
    static const QRegularExpression formaLote(QStringLiteral("^[0-9]{1,9}(/[0-9]{1,4})?$"));

    // `erro` refuses the whole file. `pula` only records a warning, and `continue` then resumes at
    // the line after the last one the block read.
    const auto erro = [&](int linha, const QString& motivo) { return recusa(r, ErroLancamentos(), linha, motivo); };
    const auto pula = [&](int linha, const QString& motivo) {
        r.avisos << QStringLiteral("Bloco da linha %1 ignorado: %2").arg(linha).arg(motivo);
    };

    // The first blank line sets the flag, and nothing clears it. From then on, every line of
    // dashes skips itself and the two heading lines after it. Before any blank line, a dash line
    // is read as a block and fails on its date.
    bool quebraDePagina = false;
    int i = 0;
    int sequencia = 0;
    while (linhas.tem(i)) {
        // Blank lines between blocks are skipped; the first one marks the
        // listing's page breaks, whose rule of dashes carries two heading lines.
        if (linhas.at(i).trimmed().isEmpty()) {
            quebraDePagina = true;
            ++i;
            continue;
        }
        if (quebraDePagina && linhaDeTracos(linhas.at(i))) {
            i += 3;
            continue;
        }
        const int inicio = i + 1; // the block's first line, 1 first
        const QString l1 = linhas.at(i++);
        BlocoLancamento b;
        b.linha = inicio;

        // Line 1: batch, date, first account, amount.
        const QString textoLote = colunas(l1, 1, 7).trimmed();
        const QString textoData = colunas(l1, 8, 18).trimmed();
        // The date is checked before the batch because a plain batch number takes the entry's
        // year.
        b.data = datas::fromText(textoData);
        if (!b.data.isValid())
            return erro(inicio, QStringLiteral("a data \"%1\" não é válida.").arg(textoData));
        // An empty batch fails formaLote, so it skips both tests and leaves b.lote at its default.
        if (!textoLote.isEmpty() && !formaLote.match(textoLote).hasMatch())
            return erro(inicio, QStringLiteral("o lote \"%1\" não é válido (de 1 a 999).").arg(textoLote));
        // A "n/year" text goes through NormalizaChaveLote, whose failure refuses the file. A
        // positive number becomes ChaveDoLote(n, year of the date), for example 12 dated in 2023
        // gives ChaveDoLote(12, 2023). "0" gives an empty key.
        if (formaLote.match(textoLote).hasMatch()) {
            std::optional<QString> chave;
            if (textoLote.contains(u'/'))
                chave = NormalizaChaveLote(textoLote);
            else if (textoLote.toLongLong() > 0)
                chave = ChaveDoLote(textoLote.toLongLong(), b.data.year());
            else
                chave = QString();
            if (!chave)
                return erro(inicio, QStringLiteral("o lote \"%1\" não é válido (de 1 a 999).").arg(textoLote));
            b.lote = *chave;
        }
        qsizetype fimConta = 0;
        // fimConta locates the amount. The amount starts 73 characters past the blank after the
        // account, so a blank at index 26 puts it at index 99, through the end of the line.
        const QString primeira = contaDaLinha(l1, &fimConta);
        const auto conta1 = contaPorPrefixo(plano, primeira);
        if (!conta1) {
            pula(inicio, QStringLiteral("conta \"%1\" não encontrada entre as contas analíticas.").arg(primeira));
            continue;
        }
        b.primeiraConta = *conta1;
        const QString textoValor = l1.mid(fimConta + 1 + 72).trimmed().remove(u'.');
        if (!formaValor.match(textoValor).hasMatch() || !Money::parse(textoValor, b.valor) || b.valor <= Money())
            return erro(inicio, QStringLiteral("o valor \"%1\" não é válido.").arg(textoValor));

        // Line 2: history and code.
        if (!linhas.tem(i)) {
            pula(inicio, QStringLiteral("bloco incompleto no fim do arquivo."));
            break;
        }
        const int n2 = i + 1;
        const QString l2 = linhas.at(i++);
        // Blanks and parentheses are removed, so "( 12 )" reads as 12. A code that is not a number
        // refuses the file, while an unregistered one only skips the block.
        const QString textoHistorico = colunas(l2, 1, 36).remove(u' ').remove(u'(').remove(u')');
        const auto historico = codigoInteiro(textoHistorico);
        if (!historico)
            return erro(n2, QStringLiteral("o histórico \"%1\" não é um número.").arg(textoHistorico));
        if (!historicos.contains(*historico)) {
            pula(inicio, QStringLiteral("histórico %1 não cadastrado.").arg(*historico));
            continue;
        }
        b.historico = *historico;
        b.codigo = colunas(l2, 68, 97).trimmed();

        // Line 3: the client.
        if (!linhas.tem(i)) {
            pula(inicio, QStringLiteral("bloco incompleto no fim do arquivo."));
            break;
        }
        // The client is trimmed and cut to 40 characters.
        b.cliente = linhas.at(i++).trimmed().left(40);

        // Line 4: the second account (exactly); lines 5 and 6 are not read.
        if (!linhas.tem(i)) {
            pula(inicio, QStringLiteral("bloco incompleto no fim do arquivo."));
            break;
        }
        // Unlike the first account, the second must match a chart code exactly and not be
        // synthetic.
        const QString segunda = contaDaLinha(linhas.at(i++));
        if (!plano.contains(segunda) || ContaSintetica(segunda)) {
            pula(inicio, QStringLiteral("conta \"%1\" não encontrada entre as contas analíticas.").arg(segunda));
            continue;
        }
        if (segunda == b.primeiraConta)
            return erro(inicio, QStringLiteral("as duas contas do lançamento são a mesma (%1).").arg(segunda));
        b.segundaConta = segunda;
        if (!linhas.tem(i + 1)) {
            pula(inicio, QStringLiteral("bloco incompleto no fim do arquivo."));
            break;
        }
        i += 2;
        // Only accepted blocks are numbered, from 1, with no gaps left by skipped ones.
        b.sequencia = ++sequencia;
        saida.append(b);
    }
    r.ok = true;
    return true;
}

// ---- Writing -----------------------------------------------------------------

namespace {

// After the lines were interpreted: a fault of the file (refused with its
// line) or a file without a record is a refusal.
bool leuArquivo(const LinhasTexto& linhas, const QString& erroArquivo, bool semRegistro, ResultadoImportaTexto& r) {
    // A read fault outranks everything the interpreter produced: its warnings are cleared and the
    // line becomes the reader's failing line. This check catches faults because the interpreters
    // stop at a failure as if the file had ended.
    if (linhas.falhou()) {
        r.avisos.clear();
        recusa(r, erroArquivo, 0, linhas.erro());
        r.linha = linhas.linhaComErro();
        return false;
    }
    if (semRegistro) {
        recusa(r, erroArquivo, 0, QStringLiteral("o arquivo não tem nenhum registro."));
        return false;
    }
    return true;
}

// Rows of a registry keyed by one column, updated in place or appended, in
// one unit of `pasta` under the semaphore of `trava`.
template <class Linha>
void gravaPorChave(ResultadoImportaTexto& r, const QString& erroArquivo, const QString& pasta,
                   const QString& tabela, const QString& chave, const QString& trava, const QList<Linha>& linhas,
                   const ProgressoImportaTexto& progresso, const std::function<QVariant(const Linha&)>& chaveDe,
                   const std::function<void(db::Table&, const Linha&)>& preenche) {
    // If another operator holds the semaphore, nothing is opened or written.
    TravasTabelas semaforo{{trava}};
    if (!semaforo.toma()) {
        recusa(r, erroArquivo, 0, QStringLiteral("A tabela %1 está travada por outro operador.").arg(trava));
        return;
    }
    try {
        inicia(progresso, int(linhas.size()));
        // Rows are committed only after every row is posted. On any exception the result is
        // refused and gravados is reset to 0.
        db::WriteUnit unidade(pasta);
        auto t = abre(pasta, tabela, chave);
        for (const Linha& l : linhas) {
            const QVariant valor = chaveDe(l);
            // An existing key is edited in place, and a refused edit throws with the file line and
            // the key. A new key is appended with the key column set before preenche fills the
            // rest.
            if (t->findKey({valor})) {
                if (t->edit() != db::EditResult::Granted)
                    throw db::Error(QStringLiteral("Linha %1: o registro %2 está em uso em outra estação.")
                                        .arg(l.linha)
                                        .arg(valor.toString()));
            } else {
                t->append();
                t->field(chave).setValue(valor);
            }
            preenche(*t, l);
            t->post();
            avanca(progresso);
        }
        unidade.commit();
        // Counts every row written, whether updated or appended.
        r.gravados = int(linhas.size());
        r.ok = true;
    } catch (const std::exception& e) {
        recusa(r, erroArquivo, 0, erroDe(e));
        r.gravados = 0;
    }
}

} // namespace

// Only nom_his is written, keyed by cod_his, so an existing history keeps its code and gets the
// file's name.
ResultadoImportaTexto ImportaHistoricos(const AmbienteImportaTexto& amb, const QString& caminho,
                                        const ProgressoImportaTexto& progresso) {
    ResultadoImportaTexto r;
    LinhasTexto linhas(caminho);
    QList<HistoricoTexto> historicos;
    const bool lidos = InterpretaHistoricos(linhas, historicos, r);
    // A refusal from InterpretaHistoricos already carries its message and line. leuArquivo runs
    // only after a successful interpretation.
    if (!lidos || !leuArquivo(linhas, ErroHistoricos(), historicos.isEmpty(), r))
        return r;
    gravaPorChave<HistoricoTexto>(
        r, ErroHistoricos(), amb.pastaCentral, QStringLiteral("TbHis"), QStringLiteral("cod_his"),
        QStringLiteral("TbHis"), historicos, progresso, [](const HistoricoTexto& h) { return QVariant(h.codigo); },
        [](db::Table& t, const HistoricoTexto& h) { t.field(QStringLiteral("nom_his")).setString(h.nome); });
    return r;
}

// Before anything is written, each reduced code is checked against the whole chart, not only the
// file. The accounts are then written keyed by structural code.
ResultadoImportaTexto ImportaContas(const AmbienteImportaTexto& amb, const QString& caminho,
                                    const ProgressoImportaTexto& progresso) {
    ResultadoImportaTexto r;
    LinhasTexto linhas(caminho);
    QList<ContaTexto> contas;
    const bool lidas = InterpretaContas(linhas, contas, r);
    if (!lidas || !leuArquivo(linhas, ErroContas(), contas.isEmpty(), r))
        return r;
    const QString tabela = TabelaPlanoImportacao(amb);
    try {
        // A reduced code held by another account of the chart refuses the file.
        auto porReduzido = abre(amb.pastaCentral, tabela, QStringLiteral("cdr_pla"));
        for (const ContaTexto& c : contas) {
            // Zero reduced codes are not checked. A reduced code found on the same structural
            // account passes, since that account is being updated.
            if (c.reduzido <= 0 || !porReduzido->findKey({c.reduzido}))
                continue;
            const QString dono = porReduzido->field(QStringLiteral("cde_pla")).asString().trimmed();
            if (dono != c.estrutural) {
                recusa(r, ErroContas(), c.linha,
                       QStringLiteral("o código reduzido %1 já é da conta %2.").arg(c.reduzido).arg(dono));
                return r;
            }
        }
    } catch (const std::exception& e) {
        recusa(r, ErroContas(), 0, erroDe(e));
        return r;
    }
    // Only the codes, the name and the check digit: the rest of an existing
    // account is the chart window's; a new one takes the natures the card
    // would propose. The semaphore record of both fiscal
    // charts is "TbPla", as the chart window takes it.
    gravaPorChave<ContaTexto>(
        r, ErroContas(), amb.pastaCentral, tabela, QStringLiteral("cde_pla"), QStringLiteral("TbPla"), contas,
        progresso, [](const ContaTexto& c) { return QVariant(c.estrutural); },
        [](db::Table& t, const ContaTexto& c) {
            t.field(QStringLiteral("cdr_pla")).setInteger(c.reduzido);
            t.field(QStringLiteral("dig_pla")).setInteger(DigitoVerificador(int(c.reduzido)));
            t.field(QStringLiteral("nom_pla")).setString(c.nome);
            // Natures are proposed only when the row is being appended, so an existing account
            // keeps its own.
            if (t.state() == db::State::Insert)
                PropoeNaturezas(t, c.estrutural);
        });
    return r;
}

// Each block replaces at most one earlier "PDS" entry with the same date, accounts, history,
// amount and batch. All deletions run first, then the new entries are numbered and appended, and
// totals are adjusted for both in the same unit.
ResultadoImportaTexto ImportaLancamentos(const AmbienteImportaTexto& amb, const QString& caminho,
                                         const ProgressoImportaTexto& progresso) {
    ResultadoImportaTexto r;
    LinhasTexto linhas(caminho);
    QList<BlocoLancamento> blocos;
    try {
        const bool lidos = InterpretaLancamentos(amb, linhas, blocos, r);
        // The interpreter reads tables, so it runs inside the try. An empty file is refused only
        // when no block was skipped either. When every block was skipped, the run succeeds with
        // only warnings and writes nothing.
        if (!lidos || !leuArquivo(linhas, ErroLancamentos(), blocos.isEmpty() && r.avisos.isEmpty(), r))
            return r;
    } catch (const std::exception& e) {
        recusa(r, ErroLancamentos(), 0, erroDe(e));
        return r;
    }
    r.ok = true;
    if (blocos.isEmpty())
        return r;

    const QMap<QString, qint64> plano = lePlano(amb);
    const int planoLancamento = PlanoDaConfiguracao(amb.configuracao.codifica());
    try {
        // Two steps per block: one in the matching pass and one when the entry is written.
        inicia(progresso, int(blocos.size()) * 2);
        db::WriteUnit unidade(amb.pastaEmpresa);
        MovimentoTotais totais;
        QSet<qint64> excluidos;
        QList<Lancamento> novos;
        for (const BlocoLancamento& b : blocos) {
            Lancamento l;
            l.data = b.data;
            l.lote = b.lote;
            l.contaFiscalDebito = amb.primeiroCredito ? b.segundaConta : b.primeiraConta;
            l.contaFiscalCredito = amb.primeiroCredito ? b.primeiraConta : b.segundaConta;
            l.valor = b.valor;
            l.historicoDebito = l.historicoCredito = b.historico;
            l.origem = QStringLiteral("PDS");
            // Example: code "NF 10" with an empty client gives "NF 10", since trimming removes the
            // joining blank.
            l.historicoVariavelDebito = l.historicoVariavelCredito =
                (b.codigo + QLatin1Char(' ') + b.cliente).trimmed();
            // An account missing from the chart map gives reduced code 0, and its check digit is
            // then 0 instead of DigitoVerificador(0).
            l.reduzidoDebito = plano.value(l.contaFiscalDebito);
            l.digitoDebito = l.reduzidoDebito > 0 ? DigitoVerificador(int(l.reduzidoDebito)) : 0;
            l.reduzidoCredito = plano.value(l.contaFiscalCredito);
            l.digitoCredito = l.reduzidoCredito > 0 ? DigitoVerificador(int(l.reduzidoCredito)) : 0;
            l.plano = planoLancamento;

            // The earlier import of the same entry: one row per staged block.
            db::Query repetidos;
            repetidos.setName(QStringLiteral("QRepetidos"));
            repetidos.setDatabaseName(amb.pastaEmpresa);
            repetidos.addLine(QStringLiteral("Select * from TbLct"));
            repetidos.addLine(QStringLiteral(" Where orl_lct = \"PDS\"  "));
            repetidos.addLine(QStringLiteral(" and dat_lct = :dat "));
            repetidos.addLine(QStringLiteral(" and cfd_lct = :cfd"));
            repetidos.addLine(QStringLiteral(" and cfc_lct = :cfc"));
            repetidos.addLine(QStringLiteral(" and chd_lct = :hist"));
            repetidos.addLine(QStringLiteral(" and val_lct = :vlor"));
            // A blank batch is matched as null, since a bound value could not match an empty
            // column.
            repetidos.addLine(l.lote.isEmpty() ? QStringLiteral(" and lot_lct is null")
                                               : QStringLiteral(" and lot_lct = :lote"));
            repetidos.addLine(QStringLiteral(" order by num_lct"));
            repetidos.setParam(QStringLiteral("dat"), l.data);
            repetidos.setParam(QStringLiteral("cfd"), l.contaFiscalDebito);
            repetidos.setParam(QStringLiteral("cfc"), l.contaFiscalCredito);
            repetidos.setParam(QStringLiteral("hist"), l.historicoDebito);
            repetidos.setParam(QStringLiteral("vlor"), l.valor.toDouble());
            if (!l.lote.isEmpty())
                repetidos.setParam(QStringLiteral("lote"), l.lote);
            repetidos.open();
            // Only the lowest-numbered match not already deleted in this run is removed. Example:
            // a block present twice in the file, with two earlier copies in the journal, removes
            // both copies, one per block.
            for (; !repetidos.eof(); repetidos.next()) {
                const Lancamento antigo = LeLancamento(repetidos);
                if (excluidos.contains(antigo.numero))
                    continue;
                excluidos.insert(antigo.numero);
                db::Query apaga;
                apaga.setName(QStringLiteral("QDeleta"));
                apaga.setDatabaseName(amb.pastaEmpresa);
                apaga.addLine(QStringLiteral("delete from TbLct"));
                apaga.addLine(QStringLiteral("where num_lct = :num"));
                apaga.setParam(QStringLiteral("num"), antigo.numero);
                apaga.exec();
                // The deleted entry is taken out of the totals before its replacement is counted
                // in.
                totais.sai(QStringLiteral("TbLct"), antigo);
                break;
            }
            novos << l;
            avanca(progresso);
        }

        auto t = abre(amb.pastaEmpresa, QStringLiteral("TbLct"), QStringLiteral("num_lct"));
        for (Lancamento& l : novos) {
            // Numbers are drawn from the same write unit, after all deletions, so new entries
            // never reuse a number within the run.
            l.numero = ProximoNumeroLancamento(unidade);
            t->append();
            EscreveLancamento(*t, l);
            t->post();
            totais.entra(QStringLiteral("TbLct"), l);
            avanca(progresso);
        }
        // Totals are applied before the commit, so the entries and their totals are committed
        // together.
        totais.aplica(amb.pastaEmpresa);
        unidade.commit();
        r.gravados = int(novos.size());
        r.excluidos = int(excluidos.size());
    } catch (const std::exception& e) {
        recusa(r, ErroLancamentos(), 0, erroDe(e));
        r.gravados = r.excluidos = 0;
    }
    return r;
}
