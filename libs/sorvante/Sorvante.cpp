// The record picker: a modal list of the rows the program hands over, one
// row or several chosen, with a typed search, answering the chosen rows'
// keys. Rows are read through the program's reader a page at a time around
// the row the dataset stands on, so a large table opens at once.

#include "core/BibliotecasAbi.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

// Exports unmangled names with default visibility so the program can find them by name in the
// loaded library.
#define SORVANTE_EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

// Rows read per step: a reload reads up to half a page before the current row and a page after it,
// and each scroll past either end reads one more page.
constexpr int Pagina = 64;

// Tries a 256-byte stack buffer first. The routine answers the full length, so a value of 256
// bytes or more is read a second time into a buffer of exactly n+1 bytes. A 300-byte value costs
// two calls, the second with 301 bytes.
QString texto(const ContabLeituraRegistros* r, size_t (*rotina)(void*, const char*, char*, size_t),
              const QByteArray& campo) {
    char curto[256];
    const size_t n = rotina(r->contexto, campo.constData(), curto, sizeof curto);
    if (n < sizeof curto)
        return QString::fromUtf8(curto, qsizetype(n));
    QByteArray longo(qsizetype(n + 1), '\0');
    rotina(r->contexto, campo.constData(), longo.data(), size_t(longo.size()));
    return QString::fromUtf8(longo.constData(), qsizetype(n));
}

// The rows read so far: a stretch of the dataset in its own order.
class ModeloSelecao : public QAbstractTableModel {
public:
    // The model reads through the given reader and does not own it; campos gives the columns in
    // order, and each row keeps the key field's value apart from what is shown.
    ModeloSelecao(const ContabLeituraRegistros* leitura, QList<QByteArray> campos, QStringList titulos,
                  QByteArray campoChave, bool varios)
        : r_(leitura), campos_(std::move(campos)), titulos_(std::move(titulos)),
          chave_(std::move(campoChave)), varios_(varios) {}

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(linhas_.size()); }
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : int(campos_.size());
    }

    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || i.row() >= int(linhas_.size()))
            return {};
        const Linha& l = linhas_[size_t(i.row())];
        if (role == Qt::DisplayRole)
            return l.textos.value(i.column());
        // Check state comes from the chosen keys, not from the row, so a choice survives a reload
        // that rebuilds every row.
        if (role == Qt::CheckStateRole && varios_ && i.column() == 0)
            return escolhidas_.contains(l.chave) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return s < titulos_.size() && !titulos_[s].isEmpty() ? titulos_[s]
                                                                 : QString::fromUtf8(campos_.value(s));
        return QAbstractTableModel::headerData(s, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        if (varios_ && i.column() == 0)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    // Keeps escolhidas_ free of duplicates and in the order the rows were checked; the key
    // decides, so rows sharing a key share one check state.
    bool setData(const QModelIndex& i, const QVariant& v, int role) override {
        if (role != Qt::CheckStateRole || !varios_ || !i.isValid())
            return false;
        const QString& k = linhas_[size_t(i.row())].chave;
        const bool marcar = v.toInt() == Qt::Checked;
        if (marcar && !escolhidas_.contains(k))
            escolhidas_.append(k);
        else if (!marcar)
            escolhidas_.removeAll(k);
        emit dataChanged(i, i, {Qt::CheckStateRole});
        return true;
    }
    bool canFetchMore(const QModelIndex& p) const override { return !p.isValid() && !fim_; }
    // Puts the dataset back on the last row read before stepping forward, because searches and
    // reads before the first row move it in between. A failed return or a reached end sets fim_,
    // and then canFetchMore offers no more.
    void fetchMore(const QModelIndex& p) override {
        if (p.isValid() || fim_ || linhas_.empty())
            return;
        std::vector<Linha> novas;
        if (r_->volta(r_->contexto, linhas_.back().marca))
            for (int n = 0; n < Pagina; ++n) {
                if (!r_->proximo(r_->contexto)) {
                    fim_ = true;
                    break;
                }
                novas.push_back(le());
            }
        else
            fim_ = true;
        if (novas.empty())
            return;
        beginInsertRows({}, int(linhas_.size()), int(linhas_.size() + novas.size()) - 1);
        linhas_.insert(linhas_.end(), novas.begin(), novas.end());
        endInsertRows();
    }
    bool podeLerAntes() const { return !inicio_ && !linhas_.empty(); }
    // Reads a page before the first row; answers how many rows came.
    int leAntes() {
        if (!podeLerAntes())
            return 0;
        std::vector<Linha> novas;
        if (r_->volta(r_->contexto, linhas_.front().marca))
            for (int n = 0; n < Pagina; ++n) {
                if (!r_->anterior(r_->contexto)) {
                    inicio_ = true;
                    break;
                }
                // Each earlier row goes to the front, so the batch and linhas_ stay in the
                // dataset's order.
                novas.insert(novas.begin(), le());
            }
        else
            inicio_ = true;
        if (novas.empty())
            return 0;
        beginInsertRows({}, 0, int(novas.size()) - 1);
        linhas_.insert(linhas_.begin(), novas.begin(), novas.end());
        endInsertRows();
        // The caller needs the count to shift the scroll bar or the current line, since every
        // loaded row moved down by that many.
        return int(novas.size());
    }
    // Reads the rows around the dataset's current row; answers its line.
    int recarrega() {
        beginResetModel();
        linhas_.clear();
        inicio_ = fim_ = false;
        // A zero bookmark means the dataset is empty: the model stays empty, both ends count as
        // reached and the answer is -1.
        const int64_t atual = r_->marca(r_->contexto);
        int linha = -1;
        if (atual != 0) {
            linhas_.push_back(le());
            for (int n = 0; n < Pagina / 2; ++n) {
                if (!r_->anterior(r_->contexto)) {
                    inicio_ = true;
                    break;
                }
                linhas_.insert(linhas_.begin(), le());
            }
            linha = int(linhas_.size()) - 1;
            // The line is found again by bookmark; if none matches it stays on the last row read
            // backwards, which is the current one.
            for (const Linha& l : linhas_)
                if (l.marca == atual)
                    linha = int(&l - linhas_.data());
            // Reading backwards moved the dataset, so it goes back to the current row before
            // reading forward.
            r_->volta(r_->contexto, atual);
            for (int n = 0; n < Pagina; ++n) {
                if (!r_->proximo(r_->contexto)) {
                    fim_ = true;
                    break;
                }
                linhas_.push_back(le());
            }
        } else {
            inicio_ = fim_ = true;
        }
        endResetModel();
        return linha;
    }
    QString chave(int linha) const {
        return linha >= 0 && linha < int(linhas_.size()) ? linhas_[size_t(linha)].chave : QString();
    }
    int64_t marca(int linha) const {
        return linha >= 0 && linha < int(linhas_.size()) ? linhas_[size_t(linha)].marca : 0;
    }
    const QStringList& escolhidas() const { return escolhidas_; }
    QByteArray campo(int coluna) const { return campos_.value(coluna); }

private:
    struct Linha {
        int64_t marca = 0;
        QString chave;
        QStringList textos;
    };
    // Reads the row the dataset stands on: its bookmark, the key field through valor and each
    // column through exibicao.
    Linha le() const {
        Linha l;
        l.marca = r_->marca(r_->contexto);
        l.chave = texto(r_, r_->valor, chave_);
        for (const QByteArray& c : campos_)
            l.textos.append(texto(r_, r_->exibicao, c));
        return l;
    }

    const ContabLeituraRegistros* r_;
    QList<QByteArray> campos_;
    QStringList titulos_;
    QByteArray chave_;
    bool varios_;
    std::vector<Linha> linhas_;
    // Set once a read reaches the first or last row of the dataset, so no further page is asked
    // for on that side.
    bool inicio_ = false, fim_ = false;
    QStringList escolhidas_;
};

class JanelaSelecao : public QDialog {
public:
    JanelaSelecao(const ArgsSelecao& a, QWidget* pai) : QDialog(pai), varios_(a.Varios) {
        // The window keeps no name: the program's key hook then leaves its
        // Esc alone, and Esc cancels the picker instead of leaving the caller.
        setWindowTitle(QString::fromUtf8(a.Titulo ? a.Titulo : ""));
        QList<QByteArray> campos;
        QStringList titulos;
        // UltimoCampo and UltimoTitulo are the last valid indices, so each list holds one more
        // entry. A null name becomes an empty text, and an empty title falls back to the field
        // name in the header.
        for (int i = 0; a.Campos && i <= a.UltimoCampo; ++i)
            campos.append(QByteArray(a.Campos[i] ? a.Campos[i] : ""));
        for (int i = 0; a.Titulos && i <= a.UltimoTitulo; ++i)
            titulos.append(QString::fromUtf8(a.Titulos[i] ? a.Titulos[i] : ""));
        modelo_ = new ModeloSelecao(a.Tabela, campos, titulos, QByteArray(a.CampoChave ? a.CampoChave : ""),
                                    varios_);
        modelo_->setParent(this);

        procura_ = new QLineEdit(this);
        procura_->setObjectName(QStringLiteral("Ed_Procura"));
        auto* rotulo = new QLabel(QStringLiteral("Procurar:"), this);
        rotulo->setBuddy(procura_);
        grade_ = new QTableView(this);
        grade_->setObjectName(QStringLiteral("Grade"));
        grade_->setModel(modelo_);
        grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
        grade_->setSelectionMode(QAbstractItemView::SingleSelection);
        grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grade_->verticalHeader()->hide();
        grade_->horizontalHeader()->setStretchLastSection(true);
        // The grid and the search box both pass their key presses through eventFilter first, so
        // arrows typed in the search box move the grid.
        grade_->installEventFilter(this);
        procura_->installEventFilter(this);

        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("Bt_Ok"));
        ok->setDefault(true);
        auto* cancela = new QPushButton(QStringLiteral("Cancelar"), this);
        cancela->setObjectName(QStringLiteral("Bt_Cancelar"));
        auto* botoes = new QHBoxLayout;
        botoes->addStretch();
        botoes->addWidget(ok);
        botoes->addWidget(cancela);
        auto* topo = new QHBoxLayout;
        topo->addWidget(rotulo);
        topo->addWidget(procura_);
        auto* corpo = new QVBoxLayout(this);
        corpo->addLayout(topo);
        corpo->addWidget(grade_);
        corpo->addLayout(botoes);
        resize(560, 380);

        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
        connect(procura_, &QLineEdit::textEdited, this, [this](const QString& t) { procura(t); });
        connect(grade_, &QTableView::clicked, this, [this](const QModelIndex& i) { coluna_ = i.column(); });
        connect(grade_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
            if (varios_)
                alterna(i.row());
            else
                accept();
        });
        // On reaching the top, rows read before the first are inserted above the view; adding
        // their count to the value keeps the same rows in sight.
        connect(grade_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
            if (v == grade_->verticalScrollBar()->minimum() && modelo_->podeLerAntes()) {
                const int n = modelo_->leAntes();
                grade_->verticalScrollBar()->setValue(v + n);
            }
        });

        leitura_ = a.Tabela;
        // The bookmark of the row the dataset stood on at opening, restored after the window
        // closes.
        inicio_ = a.Tabela->marca(a.Tabela->contexto);
        // The first reload reads from wherever the caller left the dataset, so the picker opens on
        // that row.
        vaiPara(modelo_->recarrega());
        procura_->setFocus();
    }

    // When several are allowed and some are checked, answers the checked keys in the order
    // checked; otherwise the current row's key, or nothing when no row is current.
    QStringList escolhidas() const {
        if (varios_ && !modelo_->escolhidas().isEmpty())
            return modelo_->escolhidas();
        const int linha = grade_->currentIndex().row();
        return linha >= 0 ? QStringList{modelo_->chave(linha)} : QStringList{};
    }
    int64_t inicio() const { return inicio_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return QDialog::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        const int linha = grade_->currentIndex().row();
        switch (k->key()) {
        case Qt::Key_Up:
            if (linha <= 0 && modelo_->podeLerAntes())
                vaiPara(linha + modelo_->leAntes() - 1);
            else if (o == procura_)
                vaiPara(linha - 1);
            else
                break;
            return true;
        case Qt::Key_Down:
            // On the last loaded line, Down fetches the next page first so the move has a row to
            // land on.
            if (linha + 1 >= modelo_->rowCount() && modelo_->canFetchMore({}))
                modelo_->fetchMore({});
            // From the search box the filter moves the grid and consumes the key; in the grid the
            // view's own handling does the move.
            if (o == procura_) {
                vaiPara(linha + 1);
                return true;
            }
            break;
        case Qt::Key_Space:
            if (varios_ && o == grade_) {
                alterna(linha);
                return true;
            }
            break;
        default:
            break;
        }
        return QDialog::eventFilter(o, e);
    }

private:
    // Lines outside the loaded rows are ignored, which covers the -1 that an empty model answers.
    void vaiPara(int linha) {
        if (linha < 0 || linha >= modelo_->rowCount())
            return;
        const QModelIndex i = modelo_->index(linha, 0);
        grade_->setCurrentIndex(i);
        grade_->scrollTo(i);
    }
    void alterna(int linha) {
        if (linha < 0)
            return;
        const QModelIndex i = modelo_->index(linha, 0);
        const bool marcada = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        modelo_->setData(i, marcada ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    // The search follows the typed text on the grid's current column (the
    // last one until the operator picks another), from the start of the value.
    void procura(const QString& t) {
        if (t.isEmpty())
            return;
        const int coluna = coluna_ >= 0 ? coluna_ : modelo_->columnCount() - 1;
        const ContabLeituraRegistros* r = leitura();
        const QByteArray campo = modelo_->campo(coluna);
        // localiza moves the dataset onto the match; the rows are then reloaded around it, and the
        // cell on the searched column becomes current. With no match nothing changes.
        if (r->localiza(r->contexto, campo.constData(), t.toUtf8().constData())) {
            const int linha = modelo_->recarrega();
            vaiPara(linha);
            grade_->setCurrentIndex(modelo_->index(linha, coluna));
        }
    }
    const ContabLeituraRegistros* leitura() const { return leitura_; }

    const ContabLeituraRegistros* leitura_ = nullptr;
    bool varios_;
    ModeloSelecao* modelo_ = nullptr;
    QLineEdit* procura_ = nullptr;
    QTableView* grade_ = nullptr;
    int64_t inicio_ = 0;
    int coluna_ = -1; // column searched; -1: the last one
};

// Does nothing without arguments, a reader, a key list or a widget application, because the window
// needs QApplication.
void seleciona(const ArgsSelecao* a) {
    if (!a || !a->Tabela || !a->Chaves || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const ContabLeituraRegistros* r = a->Tabela;
    JanelaSelecao janela(*a, QApplication::activeWindow());
    const bool escolheu = janela.exec() == QDialog::Accepted;
    // The dataset goes back to its opening row whether the operator accepted or cancelled, because
    // reading moved it; a zero opening bookmark means it was empty.
    if (janela.inicio() != 0)
        r->volta(r->contexto, janela.inicio());
    if (!escolheu)
        return;
    // Each chosen key goes to the program's list as UTF-8 through its adiciona routine.
    for (const QString& k : janela.escolhidas())
        a->Chaves->adiciona(a->Chaves->contexto, k.toUtf8().constData());
}

} // namespace

// All four exports run the same picker; the reader in the arguments does all dataset access, so
// the export name changes nothing.
SORVANTE_EXPORTA void Sorvante_Table(const ArgsSelecao* a) {
    seleciona(a);
}
SORVANTE_EXPORTA void Sorvante_ClientDataSet(const ArgsSelecao* a) {
    seleciona(a);
}
SORVANTE_EXPORTA void Sorvante_Query(const ArgsSelecao* a) {
    seleciona(a);
}
SORVANTE_EXPORTA void Sorvante_DataSet(const ArgsSelecao* a) {
    seleciona(a);
}
