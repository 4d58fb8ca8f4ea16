/*
 * Implements a text table held whole in memory. open() loads the header and rows through
 * carregaArquivo, or keeps the rows already held when loading fails. It then numbers the rows and
 * sizes each field, either from the declared fields or by measuring the columns. Navigation moves
 * the atual_ index and keeps the bof_/eof_ flags. Edits cut values to the field size and set
 * alterada_, and close() writes the file back through salvaArquivo only when alterada_ is set.
 */
#include "admin/TabelaTexto.h"

#include "platform/text/Encoding.h"
#include "platform/text/TextFile.h"

#include <QFileInfo>

TTextTable::~TTextTable() {
    if (aberta_)
        close();
}

void TTextTable::declaraCampo(const QString& nome, int tamanho) {
    declarados_.append({nome, tamanho});
}

// Each row is cut or padded to the number of names, so a row with 1 cell under 3 names gets 2
// empty cells. open() renumbers these identities anyway.
void TTextTable::defineDadosGuardados(const QStringList& campos, const QList<QStringList>& linhas) {
    nomes_ = campos;
    linhas_.clear();
    int id = 0;
    for (const QStringList& l : linhas) {
        QStringList celulas = l.mid(0, campos.size());
        while (celulas.size() < campos.size())
            celulas << QString();
        linhas_.append({++id, celulas});
    }
}

// Answers false with erro_ left empty when there is no file. A read fault or a refused empty file
// sets erro_. Because open() passes its own lists, a failure here never disturbs held data.
bool TTextTable::carregaArquivo(QStringList& nomes, QList<QStringList>& linhas) {
    erro_.clear();
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return false;
    textfile::LineReader leitor(FileName, MaximoArquivo, MaximoLinha);
    leitor.setCutLongLines(true);
    QString linha;
    // An empty file leaves `nomes` empty yet answers true, unless ExigeRegistro is set, so open()
    // then replaces any held rows with none.
    if (leitor.next(linha)) {
        nomes = linha.split(DivChar);
        // An empty line ends the data (the file's last line end too).
        while (leitor.next(linha) && !linha.isEmpty()) {
            QStringList celulas = linha.split(DivChar).mid(0, nomes.size());
            while (celulas.size() < nomes.size())
                celulas << QString();
            linhas << celulas;
        }
    }
    if (leitor.status() != textfile::LineReader::Status::Ok) {
        erro_ = leitor.errorText();
        return false;
    }
    if (ExigeRegistro && linhas.isEmpty()) {
        erro_ = QStringLiteral("Nenhum registro no arquivo %1.").arg(FileName);
        return false;
    }
    return true;
}

void TTextTable::open() {
    if (aberta_)
        return;
    QStringList nomes;
    QList<QStringList> linhas;
    // On failure nomes_ and linhas_ keep what defineDadosGuardados or an earlier open left.
    if (carregaArquivo(nomes, linhas)) {
        nomes_ = nomes;
        linhas_.clear();
        for (const QStringList& l : linhas)
            linhas_.append({0, l});
    }
    // Identities in file order.
    for (qsizetype i = 0; i < linhas_.size(); ++i)
        linhas_[i].identidade = int(i + 1);
    // The next append continues from here: after loading 3 rows, the new row gets identity 4.
    ultimaIdentidade_ = int(linhas_.size());

    tamanhos_.clear();
    // With declared fields ("Nome",10) and ("Cod",3), the row ["Ana","1","x"] becomes ["Ana","1"].
    // Names are replaced only when the table has names, so a table without a header stays without
    // fields.
    if (!declarados_.isEmpty()) {
        // Declared fields: their own names and sizes, the file's columns by position.
        QStringList nomes2;
        for (const auto& d : declarados_) {
            nomes2 << d.first;
            tamanhos_ << d.second;
        }
        for (Linha& l : linhas_) {
            QStringList c = l.celulas.mid(0, nomes2.size());
            while (c.size() < nomes2.size())
                c << QString();
            l.celulas = c;
        }
        if (!nomes_.isEmpty())
            nomes_ = nomes2;
    } else {
        for (qsizetype c = 0; c < nomes_.size(); ++c) {
            qsizetype maior = nomes_[c].size();
            for (const Linha& l : linhas_)
                maior = std::max(maior, l.celulas.value(c).size());
            // A column named "Nome" holding "Ana" and "Roberto" gets size max(4, 7) + 5 = 12.
            tamanhos_ << int(maior + 5);
        }
    }
    aberta_ = true;
    atual_ = -1;
    bof_ = true;
    eof_ = linhas_.isEmpty();
    // With rows, the first one becomes current.
    if (!linhas_.isEmpty())
        first();
}

void TTextTable::salvaArquivo() const {
    QStringList saida;
    saida << nomes_.join(DivChar);
    for (const Linha& l : linhas_)
        saida << l.celulas.join(DivChar);
    // The result of the write is not checked, so a failed save goes unnoticed here.
    textfile::writeLines(FileName, saida);
}

void TTextTable::close() {
    if (!aberta_)
        return;
    // Nothing is written unless there are names, a file name and a change.
    if (!nomes_.isEmpty() && !FileName.isEmpty() && alterada_)
        salvaArquivo(); // a failure leaves the file as it was
    // With KeepData set, the rows and names stay for the next open, which falls back on them if
    // the file cannot be read.
    if (!KeepData) {
        linhas_.clear();
        nomes_.clear();
    }
    aberta_ = false;
    atual_ = -1;
    ultimaIdentidade_ = 0;
}

int TTextTable::indiceCampo(const QString& nome) const {
    // Field names match without regard to case, and the first match wins.
    for (qsizetype i = 0; i < nomes_.size(); ++i)
        if (nomes_[i].compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TTextTable::tamanhoCampo(const QString& nome) const {
    const int i = indiceCampo(nome);
    return i < 0 ? 0 : tamanhos_.value(i);
}

QString TTextTable::valor(const QString& campo) const {
    const int i = indiceCampo(campo);
    if (i < 0 || atual_ < 0 || atual_ >= linhas_.size())
        return {};
    return linhas_[atual_].celulas.value(i).left(tamanhos_.value(i));
}

void TTextTable::defineValor(const QString& campo, const QString& valor) {
    const int i = indiceCampo(campo);
    if (i < 0 || atual_ < 0 || atual_ >= linhas_.size())
        return;
    linhas_[atual_].celulas[i] = valor.left(tamanhos_.value(i));
    alterada_ = true;
}

int TTextTable::recNo() const {
    if (atual_ >= 0)
        return atual_ + 1;
    return linhas_.isEmpty() ? 0 : 1;
}

void TTextTable::setRecNo(int n) {
    if (n < 1 || n > recordCount())
        return;
    atual_ = n - 1;
    bof_ = eof_ = false;
}

void TTextTable::first() {
    bof_ = true;
    eof_ = linhas_.isEmpty();
    atual_ = linhas_.isEmpty() ? -1 : 0;
}

void TTextTable::last() {
    eof_ = true;
    bof_ = linhas_.isEmpty();
    atual_ = int(linhas_.size()) - 1;
}

void TTextTable::next() {
    bof_ = false;
    // On the last row the position stays there and only eof_ is set.
    if (atual_ + 1 < linhas_.size())
        ++atual_;
    else
        eof_ = true;
}

void TTextTable::prior() {
    eof_ = false;
    if (atual_ > 0)
        --atual_;
    else
        bof_ = true;
}

void TTextTable::moveBy(int n) {
    // Only moves forward, so a zero or negative `n` does nothing.
    for (int i = 0; i < n && !eof_; ++i)
        next();
}

int TTextTable::bookmark() const {
    return atual_ >= 0 && atual_ < linhas_.size() ? linhas_[atual_].identidade : 0;
}

bool TTextTable::gotoBookmark(int identidade) {
    // Linear search, because identities stay fixed while rows are removed.
    for (qsizetype i = 0; i < linhas_.size(); ++i) {
        if (linhas_[i].identidade == identidade) {
            atual_ = int(i);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

void TTextTable::append(const QStringList& valores) {
    QStringList celulas;
    for (qsizetype i = 0; i < nomes_.size(); ++i)
        celulas << valores.value(i).left(tamanhos_.value(i));
    linhas_.append({++ultimaIdentidade_, celulas});
    atual_ = int(linhas_.size()) - 1;
    bof_ = eof_ = false;
    alterada_ = true;
}

void TTextTable::post(const QStringList& valores) {
    if (atual_ < 0 || atual_ >= linhas_.size())
        return;
    for (qsizetype i = 0; i < nomes_.size(); ++i)
        linhas_[atual_].celulas[i] = valores.value(i).left(tamanhos_.value(i));
    alterada_ = true;
}

void TTextTable::remove() {
    if (atual_ < 0 || atual_ >= linhas_.size())
        return;
    linhas_.removeAt(atual_);
    alterada_ = true;
    // The row that moved into the removed one's place becomes current. After removing the last
    // row, the new last row is current; after removing the only row, none is.
    if (atual_ >= linhas_.size())
        atual_ = int(linhas_.size()) - 1;
    eof_ = linhas_.isEmpty();
}
