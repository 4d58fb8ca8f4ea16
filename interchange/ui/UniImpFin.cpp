/*
 * Fits the import frame to the financial system: payments, receipts or both, a "Datas" period
 * label and its own warning when nothing is found. The constructor adds a source batch field to
 * the frame's filter group. Below the filters it places the cheque-date choice and the history
 * format. LeCamposProprios parses the batch into loteOrigem_, and Membro builds each run's
 * ImportaFinanceiro from that stored value and the current choices.
 */
#include "interchange/ui/UniImpFin.h"

#include "interchange/ImportaFinanceiro.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

TForImpFin::TForImpFin(QWidget* parent)
    : TForImportacao({.nomeForm = QStringLiteral("ForImpFin"),
                      .titulo = QStringLiteral("Importação do Financeiro"),
                      .tituloListagem = ImportaFinanceiro::TituloListagem(),
                      .tipos = {QStringLiteral("Pagamentos"), QStringLiteral("Recebimentos"), QStringLiteral("Ambos")},
                      .tipoInicial = int(TipoFinanceiro::Ambos),
                      .temGravacao = true,
                      .arquivoSugestoes = ImportaFinanceiro::ArquivoSugestoes(),
                      .nivelMinimo = 1,
                      .nivelMaximo = 2,
                      .rotuloPeriodo = QStringLiteral("Datas"),
                      .avisoSemRegistros = QStringLiteral("Não foi encontrado nenhum lançamento no período selecionado!"),
                      .teclasDoLote = true,
                      // The default date is checked by Enter and by the run only.
                      .avisoDoVencimento = false},
                     parent) {
    setObjectName(QStringLiteral("ForImpFin"));

    // The source batch beside the period, digits only.
    auto* filtros = findChild<QGroupBox*>(QStringLiteral("Gb_Filtros"));
    Ed_Lote = new QLineEdit(filtros);
    Ed_Lote->setObjectName(QStringLiteral("Ed_Lote"));
    Ed_Lote->setMaxLength(3);
    // Wide enough for five zeros plus 16 pixels of frame.
    Ed_Lote->setMaximumWidth(Ed_Lote->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    // The validator admits zero to three digits, the empty text included; LoteDeOrigem decides
    // what is valid.
    Ed_Lote->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), Ed_Lote));
    if (auto* lf = qobject_cast<QBoxLayout*>(filtros->layout())) {
        lf->addWidget(new QLabel(QStringLiteral("Lote"), filtros));
        lf->addWidget(Ed_Lote);
    }

    // The cheques' date and the history format, under the filters.
    auto* opcoes = new QWidget(this);
    auto* lo = new QHBoxLayout(opcoes);
    lo->setContentsMargins(0, 0, 0, 0);
    Rg_DataCheque = new QGroupBox(QStringLiteral("Importar Cheques por "), opcoes);
    Rg_DataCheque->setObjectName(QStringLiteral("Rg_DataCheque"));
    DatasCheque = new QButtonGroup(Rg_DataCheque);
    auto* ld = new QHBoxLayout(Rg_DataCheque);
    const QStringList datas{QStringLiteral("Data de Lançamento"), QStringLiteral("Data de Vencimento")};
    for (int i = 0; i < datas.size(); ++i) {
        auto* b = new QRadioButton(datas[i], Rg_DataCheque);
        b->setObjectName(QStringLiteral("Rg_DataCheque_%1").arg(i));
        DatasCheque->addButton(b, i);
        ld->addWidget(b);
    }
    // Id 1 is "Data de Vencimento", so cheques go by due date unless changed.
    DatasCheque->button(1)->setChecked(true);
    auto* historico = new QGroupBox(QStringLiteral("Formato do Histórico Complementar"), opcoes);
    auto* lh = new QHBoxLayout(historico);
    Cb_Historico = new QComboBox(historico);
    Cb_Historico->setObjectName(QStringLiteral("Cb_Historico"));
    Cb_Historico->addItems({QStringLiteral("Doc + Fornecedor  + Histórico Variável"),
                            QStringLiteral("Histórico Váriavel "), QStringLiteral("Doc + Histórico Variável"),
                            QStringLiteral("Número do Cheque + Histórico Variável"),
                            QStringLiteral("Doc + Fornecedor  + Histórico Variável + Número do Cheque ")});
    // No format is selected at first, so Membro passes -1 until the operator picks one.
    Cb_Historico->setCurrentIndex(-1);
    lh->addWidget(Cb_Historico);
    lo->addWidget(Rg_DataCheque);
    lo->addWidget(historico, 1);
    // The options go right after the filter group in the left column. That column is the first
    // item of the main box layout; when either cast fails, the widget stays parented but unplaced.
    if (auto* principal = qobject_cast<QBoxLayout*>(layout()))
        if (auto* esquerda = qobject_cast<QBoxLayout*>(principal->itemAt(0)->layout()))
            esquerda->insertWidget(esquerda->indexOf(filtros) + 1, opcoes);

    // The three selection boxes share the batch field's keys: a typed
    // character other than a digit does nothing there, the space bar
    // included (the mouse checks them).
    for (QCheckBox* c : {Cb_Hist, Cb_Red, Cb_Cent})
        c->installEventFilter(this);
}

// Key presses and releases on the three boxes are dropped for the space bar and any printable
// non-digit. So 'a' or ' ' stops here, while '5' and keys with no printable text, such as Enter or
// the arrows, go on to the frame's filter. Every other object and event goes there too.
bool TForImpFin::eventFilter(QObject* objeto, QEvent* e) {
    const bool caixa = objeto == Cb_Hist || objeto == Cb_Red || objeto == Cb_Cent;
    if (caixa && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        if (k->key() == Qt::Key_Space || (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit()))
            return true;
    }
    return TForImportacao::eventFilter(objeto, e);
}

std::unique_ptr<MembroImportacao> TForImpFin::Membro() const {
    OpcoesFinanceiro o;
    o.tipo = TipoFinanceiro(TipoEscolhido());
    o.loteOrigem = loteOrigem_;
    // True only when "Data de Vencimento" is checked.
    o.chequePorVencimento = DatasCheque->checkedId() == 1;
    o.formatoHistorico = Cb_Historico->currentIndex();
    return std::make_unique<ImportaFinanceiro>(o);
}

std::optional<QString> TForImpFin::LeCamposProprios() {
    // On an unreadable batch the frame gets the message and loteOrigem_ keeps its previous value.
    const auto lote = LoteDeOrigem(Ed_Lote->text());
    if (!lote)
        return MensagemLoteDeOrigemInvalido();
    loteOrigem_ = *lote;
    return std::nullopt;
}
