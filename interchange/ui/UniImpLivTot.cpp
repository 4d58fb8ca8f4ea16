#include "interchange/ui/UniImpLivTot.h"

#include "core/Acesso.h"
#include "core/Bibliotecas.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/TabPadroes.h"
#include "interchange/ImportaLivrosFiscais.h"
#include "interchange/ui/MoveGrid.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/messages/Messages.h"
#include "platform/ui/MaskEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

enum Coluna { CFOP, Valor, Debito, Credito, Historico, HistoricoVariavel };

QString Configuracao() {
    return AmbienteImportacao::doContexto().configuracao;
}

} // namespace

TForImpLivTot::TForImpLivTot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ForImpLivTot"));
    setWindowTitle(QStringLiteral("Importação do Livros Fiscais por Totais"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), this);
    auto* lf = new QGridLayout(filtros);
    CoBMes = new QComboBox(filtros);
    CoBMes->setObjectName(QStringLiteral("CoBMes"));
    CoBMes->addItems({QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                      QStringLiteral("Abril"), QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"),
                      QStringLiteral("Agosto"), QStringLiteral("Setembro"), QStringLiteral("Outubro"),
                      QStringLiteral("Novembro"), QStringLiteral("Dezembro")});
    Ed_Ano = new QSpinBox(filtros);
    Ed_Ano->setObjectName(QStringLiteral("Ed_Ano"));
    Ed_Ano->setRange(1, 9999);
    lf->addWidget(new QLabel(QStringLiteral("Mês"), filtros), 0, 0);
    lf->addWidget(new QLabel(QStringLiteral("Ano"), filtros), 0, 1);
    lf->addWidget(CoBMes, 1, 0);
    lf->addWidget(Ed_Ano, 1, 1);
    auto* gravar = new QGroupBox(QStringLiteral("Dados para gravação"), this);
    auto* lg = new QVBoxLayout(gravar);
    Ed_DataCt = new ui::MaskEdit(gravar);
    Ed_DataCt->setObjectName(QStringLiteral("Ed_DataCt"));
    Ed_DataCt->setEditMask(QStringLiteral("!99/99/9999;1;_"));
    lg->addWidget(new QLabel(QStringLiteral("Data de Lançamento"), gravar));
    lg->addWidget(Ed_DataCt);
    Color95Button1 = new QPushButton(QStringLiteral("&Processar"), this);
    topo->addWidget(filtros);
    topo->addWidget(gravar);
    topo->addWidget(Color95Button1);
    raiz->addLayout(topo);
    raiz->addWidget(new QLabel(QStringLiteral("Duplo clique na linha indicada da grade mostra a descrição das contas "
                                              "contábeis e histórico padrão"),
                               this));
    GradeLan = new TMoveGrid(this);
    GradeLan->setObjectName(QStringLiteral("GradeLan"));
    GradeLan->setColumnCount(6);
    GradeLan->SetCaptions({QStringLiteral("CFOP"), QStringLiteral("Valor"), QStringLiteral("Conta Débito"),
                           QStringLiteral("Conta Crédito"), QStringLiteral("Histórico Padrão"),
                           QStringLiteral("Histórico Variável")});
    int c = 0;
    for (int largura : {66, 104, 169, 167, 115, 362})
        GradeLan->setColumnWidth(c++, largura);
    GradeLan->ClearRows();
    raiz->addWidget(GradeLan, 1);
    Barra = new QProgressBar(this);
    Barra->setValue(0);
    raiz->addWidget(Barra);
    auto* botoes = new QHBoxLayout;
    BtOk = new QPushButton(QStringLiteral("&Ok"), this);
    BtSair = new QPushButton(QStringLiteral("&Sair"), this);
    botoes->addStretch();
    botoes->addWidget(BtOk);
    botoes->addWidget(BtSair);
    raiz->addLayout(botoes);
    connect(Color95Button1, &QPushButton::clicked, this, &TForImpLivTot::ProcessaTotaisCFOP);
    connect(BtOk, &QPushButton::clicked, this, &TForImpLivTot::BtOkClick);
    connect(BtSair, &QPushButton::clicked, this, &QWidget::close);
}

void TForImpLivTot::showEvent(QShowEvent* e) {
    // The working period, or today's month when there is none.
    const QDate hoje = QDate::currentDate();
    const int ano = AnoDoPeriodo();
    bool ok = false;
    const int mes = QString(MesPeriodo).trimmed().toInt(&ok);
    CoBMes->setCurrentIndex(ano > 0 ? (ok && mes >= 1 && mes <= 12 ? mes : 2) - 1 : hoje.month() - 1);
    Ed_Ano->setValue(ano > 0 ? ano : hoje.year());
    QWidget::showEvent(e);
}

std::optional<PeriodoCfop> TForImpLivTot::Periodo() const {
    // Read from the controls when asked, so that a month chosen after the
    // window opened is the one processed and written.
    return PeriodoDoMes(CoBMes->currentIndex() + 1, Ed_Ano->value());
}

QList<LinhaCfop> TForImpLivTot::Linhas() const {
    QList<LinhaCfop> r;
    for (int i = 0; i < GradeLan->rowCount(); ++i)
        r << LinhaCfop{GradeLan->Celula(i, CFOP),    GradeLan->Celula(i, Valor),
                       GradeLan->Celula(i, Debito),  GradeLan->Celula(i, Credito),
                       GradeLan->Celula(i, Historico), GradeLan->Celula(i, HistoricoVariavel)};
    return r;
}

void TForImpLivTot::ProcessaTotaisCFOP() {
    GradeLan->ClearRows();
    const auto periodo = Periodo();
    if (!periodo)
        return;
    QChar livros;
    if (TabPadroes && TabPadroes->TbEmp.isOpen() && !TabPadroes->TbEmp.isEmpty())
        livros = TabPadroes->TbEmp.field(QStringLiteral("lfc_emp")).asString().mid(17, 1).leftJustified(1).at(0);
    QList<TotalCfop> totais;
    try {
        totais = TotaisPorCfop(DiretorioEmpresa, FonteDosTotais(TipoEmpresa, livros), *periodo);
    } catch (const db::Error&) {
        msg::error(QStringLiteral("Não foi possível abrir consulta dos lançamentos de entradas. Processo cancelado!"));
        return;
    }
    db::Query cnl;
    cnl.setDatabaseName(DiretorioEmpresa);
    cnl.setSql(QStringLiteral("SELECT chi_cnl, cct_cnl FROM TbCnl WHERE cod_cnl = :CFOP"));
    int linha = 0;
    for (const TotalCfop& t : totais) {
        QString conta, historico;
        try {
            cnl.setParam(QStringLiteral("CFOP"), t.cfop);
            cnl.open();
            if (!cnl.eof()) {
                historico = cnl.field(0).asString().trimmed();
                conta = cnl.field(1).asString().trimmed();
            }
            cnl.close();
        } catch (const db::Error&) {
        }
        GradeLan->setRowCount(linha + 2);
        GradeLan->DefineCelula(linha, CFOP, t.cfop);
        GradeLan->DefineCelula(linha, Valor, t.valor.format(QStringLiteral("0.00")));
        GradeLan->DefineCelula(linha, t.entrada ? Debito : Credito, conta);
        GradeLan->DefineCelula(linha, Historico, historico);
        ++linha;
    }
}

bool TForImpLivTot::ValidaGrade() {
    if (!DataDigitada(Ed_DataCt->text())) {
        Ed_DataCt->setFocus();
        return false;
    }
    const QString tabela = TabelaDoPlano(QStringLiteral("F"), Configuracao());
    db::Query plano;
    plano.setDatabaseName(DiretorioCentral.isEmpty() ? DiretorioEmpresa : DiretorioCentral);
    plano.setSql(QStringLiteral("SELECT CDE_PLA FROM ") + tabela + QStringLiteral(" WHERE CDE_PLA = :CONTA"));
    const auto existe = [&](const QString& conta) {
        plano.setParam(QStringLiteral("CONTA"), conta);
        plano.open();
        const bool achou = !plano.eof();
        plano.close();
        return achou;
    };
    const QList<LinhaCfop> linhas = Linhas();
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaCfop& l = linhas[i];
        const QString n = QString::number(i + 1);
        for (const auto& [conta, nome] : {std::pair{l.debito.trimmed(), QStringLiteral("Débito")},
                                          std::pair{l.credito.trimmed(), QStringLiteral("Crédito")}}) {
            if (conta.isEmpty())
                continue;
            if (!existe(conta)) {
                msg::error(QStringLiteral("Conta %1 na linha: %2 inválida!").arg(nome, n));
                return false;
            }
            if (!conta.startsWith(u'1') && !conta.startsWith(u'2')) {
                msg::information(QStringLiteral("Não é permitido informar contas de resultado! Linha: ") + n);
                return false;
            }
        }
        if (l.cfop.trimmed().isEmpty())
            continue;
        if (l.debito.trimmed().isEmpty() && l.credito.trimmed().isEmpty()) {
            msg::error(QStringLiteral("É obrigatório informar uma das contas contábeis na linha: %1 inválido!").arg(n));
            return false;
        }
        if (l.debito.trimmed() == l.credito.trimmed()) {
            msg::error(QStringLiteral("Conta débito e conta crédito não podem ser iguais. Linha: %1 inválido!").arg(n));
            return false;
        }
    }
    return true;
}

void TForImpLivTot::BtOkClick() {
    resultado_ = {};
    const auto periodo = Periodo();
    if (!periodo || !ValidaGrade())
        return;
    // Writing entries needs the insertion right of the module, too.
    if (!AcessoDaJanela(Inclusao, QStringLiteral("IMP_LIV")))
        return;
    const AmbienteImportacao ambiente = AmbienteImportacao::doContexto();
    if (const auto grupo = EncerramentoNoPeriodo(ambiente.pastaEmpresa, periodo->inicio, periodo->fim,
                                                 DataDigitada(Ed_DataCt->text()))) {
        if (!msg::askYesNo(QStringLiteral("O período informado compreende o período do encerramento\r\n"
                                          "de exercício para o grupo %1\r\nDeseja prosseguir?")
                               .arg(*grupo))) {
            CoBMes->setFocus();
            return;
        }
    }
    resultado_ = ImportaTotaisCfop(ambiente, *periodo, *DataDigitada(Ed_DataCt->text()), Linhas());
    switch (resultado_.situacao) {
    case ResultadoImportacao::Situacao::Concluido:
        if (msg::askYesNo(QStringLiteral("Processo concluído\r\nVisualizar os registros Importados ?"))) {
            const LinhasListagemImportacao l = ListagemDaImportacao(resultado_);
            bibliotecas::fListagem_Importacao(
                ImportaLivrosFiscais::TituloListagem(),
                QStringLiteral("Período de : ") + periodo->inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                    QStringLiteral(" a ") + periodo->fim.toString(QStringLiteral("dd/MM/yyyy")),
                l.colunas, l.linhas, l.resumo);
        }
        break;
    case ResultadoImportacao::Situacao::Interrompido:
        msg::warning(resultado_.mensagem);
        break;
    default:
        if (!resultado_.mensagem.isEmpty())
            msg::error(resultado_.mensagem);
    }
}
