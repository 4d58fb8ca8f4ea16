#include "companies/ui/UniCent.h"

#include "core/Bibliotecas.h"
#include "core/Cadastro.h"
#include "core/CodigosConta.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/Procura.h"
#include "core/TabEmpresa.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QDate>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
const QString MascaraData = QStringLiteral("!99/99/9999;1;_");
}

TCadastroBase::Definicao TForCent::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForCent");
    d.registro = QStringLiteral("FORCENT");
    d.titulo = QStringLiteral("Cadastro de Centros de Custos");
    d.prefixoBotoes = QStringLiteral("BtCen");
    d.tabela = TabEmpresa ? &TabEmpresa->TbCen : nullptr;
    d.arquivo = QStringLiteral("TbCen");
    d.pasta = DiretorioCentral;
    d.nomeDicionario = QStringLiteral("TBCEN");
    d.campoChave = QStringLiteral("cod_cen");
    // Its own lock around the insertion, so the post's release frees only what it took.
    d.nomeTrava = QStringLiteral("TbCen");
    d.modulo = QStringLiteral("CAD_CEN");
    d.moduloListagem = QStringLiteral("LIS_CEN");
    d.listagem = [] { return bibliotecas::fListagem("fListagem_Cen"); };
    d.colunas = {{QStringLiteral("Cod_Cen"), QStringLiteral("Código"), 68},
                 {QStringLiteral("Nom_Cen"), QStringLiteral("Descrição"), 252}};
    d.setaAcimaVolta = true;
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há centro de custos para alterar!");
    m.semExcluir = QStringLiteral("Não há centro de custos para excluir!");
    m.confirmaExcluir = QStringLiteral("Deseja realmente excluir o centro de custo?");
    m.semListar = QStringLiteral("Não há Centro de Custos para listar!");
    m.jaCadastrado = QStringLiteral("Código já existe!");
    m.recarregaVazio = QStringLiteral("Não há centro de custos para alterar!");
    m.sumiuPrefixo = QStringLiteral("Centro de custo ");
    m.sumiuSufixo = QStringLiteral(" não foi encontrado!");
    return d;
}

TForCent::TForCent(QWidget* parent) : TCadastroBase(definicao(), parent) {
    const ConfiguracaoEmpresa cfg = ConfiguracaoNoTbEmp();
    paginaContabil_ = cfg.tipoLucro() == u'R';
    arquivoPlano_ = cfg.planoSecundario() ? QStringLiteral("TbPla2") : QStringLiteral("TbPla");
    // Without its chart the page cannot show what is stored, so it must not write it back.
    contabilAtiva_ = paginaContabil_ && TabEmpresa &&
                     db::Database::instance().exists(DiretorioCentral, arquivoPlano_);

    auto* card = new QFormLayout(Ficha);
    Ed_Cod = new QLineEdit(Ficha);
    Ed_Cod->setObjectName(QStringLiteral("Ed_Cod"));
    Ed_Cod->setMaxLength(11);
    ui::setUpperCase(Ed_Cod);
    Ed_Desc = new QLineEdit(Ficha);
    Ed_Desc->setObjectName(QStringLiteral("Ed_Desc"));
    Ed_Desc->setMaxLength(30);
    ui::setUpperCase(Ed_Desc);
    Ed_DataCad = new ui::MaskEdit(Ficha);
    Ed_DataCad->setObjectName(QStringLiteral("Ed_DataCad"));
    Ed_DataCad->setEditMask(MascaraData);
    Ed_DataCad->installEventFilter(this);
    card->addRow(QStringLiteral("Código"), Ed_Cod);
    card->addRow(QStringLiteral("Descrição"), Ed_Desc);
    card->addRow(QStringLiteral("Data Cadastro"), Ed_DataCad);

    Quorvalindeto = new QWidget;
    Quorvalindeto->setObjectName(QStringLiteral("Quorvalindeto"));
    auto* contabil = new QFormLayout(Quorvalindeto);
    Ed_Conta = new QLineEdit(Quorvalindeto);
    Ed_Conta->setObjectName(QStringLiteral("Ed_Conta"));
    Ed_Conta->setMaxLength(50);
    Ed_Historico = new QLineEdit(Quorvalindeto);
    Ed_Historico->setObjectName(QStringLiteral("Ed_Historico"));
    Ed_Historico->setMaxLength(50);
    contabil->addRow(QStringLiteral("Conta"), Ed_Conta);
    contabil->addRow(QStringLiteral("Histórico Padrão"), Ed_Historico);
    if (paginaContabil_)
        Pagina->addTab(Quorvalindeto, QStringLiteral("Quorvalindeto"));
    Inicia();
}

void TForCent::AcrescentaTabelas(ListaTabelas& lista) {
    if (!contabilAtiva_)
        return;
    lista.append({&TabEmpresa->TbPla, arquivoPlano_, DiretorioCentral});
    lista.append({&TabEmpresa->TbHis, QStringLiteral("TbHis"), DiretorioCentral});
}

void TForCent::LoadGets() {
    if (!TabelasAbertas || tabela().isEmpty())
        return LimpaGets();
    db::Table& t = tabela();
    Ed_Cod->setText(t.field(QStringLiteral("cod_cen")).asString());
    Ed_Desc->setText(t.field(QStringLiteral("nom_cen")).asString());
    const QDate data = t.field(QStringLiteral("dat_cen")).asDate();
    Ed_DataCad->setText(data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    if (!contabilAtiva_)
        return;
    ContaEscolhida = t.field(QStringLiteral("con_cen")).asString().left(30);
    HistoricoEscolhido = int(t.field(QStringLiteral("his_cen")).asInteger());
    try {
        db::Table& pla = TabEmpresa->TbPla;
        const QVariant reduzido = pla.lookup(QStringLiteral("cde_pla"), {ContaEscolhida}, QStringLiteral("cdr_pla"));
        if (!ContaEscolhida.isEmpty() && reduzido.isValid() && !reduzido.isNull())
            Ed_Conta->setText(FormataReduzido(reduzido.toInt(), ConfiguracaoNoTbEmp().codifica()) +
                              QStringLiteral("  ") +
                              pla.lookup(QStringLiteral("cde_pla"), {ContaEscolhida}, QStringLiteral("nom_pla")).toString());
        else
            Ed_Conta->setText(ContaEscolhida);
        const QVariant historico =
            TabEmpresa->TbHis.lookup(QStringLiteral("cod_his"), {HistoricoEscolhido}, QStringLiteral("nom_his"));
        Ed_Historico->setText(HistoricoEscolhido > 0 && historico.isValid() ? historico.toString() : QString());
    } catch (const std::exception&) {
        Ed_Conta->setText(ContaEscolhida);
        Ed_Historico->clear();
    }
}

void TForCent::LimpaGets() {
    Ed_Cod->clear();
    Ed_Desc->clear();
    Ed_DataCad->clear();
    Ed_Conta->clear();
    Ed_Historico->clear();
    ContaEscolhida.clear();
    HistoricoEscolhido = 0;
}

void TForCent::HabilitaCampos(bool ficha, bool codigo) {
    Ed_Cod->setEnabled(codigo);
    Ed_Desc->setEnabled(ficha);
    Ed_DataCad->setEnabled(ficha);
    Ed_Conta->setEnabled(ficha && contabilAtiva_);
    Ed_Historico->setEnabled(ficha && contabilAtiva_);
}

void TForCent::PropoeData() {
    Ed_DataCad->setEditMask(MascaraData);
    Ed_DataCad->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

// The date's own checks: empty gives "Informe a Data" with today proposed;
// one the routine library refuses stops quietly.
bool TForCent::DataValida() {
    if (Ed_DataCad->isBlank()) {
        msg::information(QStringLiteral("Informe a Data"));
        PropoeData();
        MostraPagina(Ficha);
        Ed_DataCad->setFocus();
        return false;
    }
    return TestaData(Ed_DataCad->text());
}

bool TForCent::ValidaFicha() {
    if (!DataValida())
        return false;
    if (Ed_Cod->text().trimmed().isEmpty()) {
        msg::information(QStringLiteral("Código inválido!"));
        MostraPagina(Ficha);
        Ed_Cod->setFocus();
        return false;
    }
    if (Ed_Desc->text().trimmed().isEmpty()) {
        msg::information(QStringLiteral("Descrição inválida!"));
        MostraPagina(Ficha);
        Ed_Desc->setFocus();
        return false;
    }
    return true;
}

QVariant TForCent::CodigoDaFicha() {
    return Ed_Cod->text().toUpper();
}

void TForCent::GravaCampos(db::Table& t) {
    t.field(QStringLiteral("nom_cen")).setString(Ed_Desc->text().toUpper());
    t.field(QStringLiteral("dat_cen")).setDate(QDate::fromString(Ed_DataCad->text(), QStringLiteral("dd/MM/yyyy")));
    if (contabilAtiva_) {
        t.field(QStringLiteral("con_cen")).setString(ContaEscolhida);
        t.field(QStringLiteral("his_cen")).setInteger(HistoricoEscolhido);
    }
}

QWidget* TForCent::CampoInclusao() {
    return Ed_Cod;
}

QWidget* TForCent::CampoAlteracao() {
    return Ed_Desc;
}

bool TForCent::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!enter)
        return false;
    if (campo == Ed_Cod) {
        const QString codigo = Ed_Cod->text();
        if (codigo.trimmed().isEmpty()) {
            msg::information(QStringLiteral("Código inválido!"));
            return true;
        }
        bool usado = false;
        try {
            usado = CodigoCadastrado(tabela(), QStringLiteral("cod_cen"), codigo.toUpper());
        } catch (const std::exception&) {
        }
        if (usado) {
            msg::information(QStringLiteral("Código já existe!"));
            return true;
        }
        Ed_Desc->setFocus();
        return true;
    }
    if (campo == Ed_Desc) {
        if (Ed_Desc->text().trimmed().isEmpty())
            msg::information(QStringLiteral("Descrição inválida!"));
        else
            Ed_DataCad->setFocus();
        return true;
    }
    if (campo == Ed_DataCad) {
        if (!DataValida())
            return true;
        if (contabilAtiva_) {
            Pagina->setCurrentWidget(Quorvalindeto);
            Ed_Conta->setFocus();
        } else {
            Gravar();
        }
        return true;
    }
    if (campo == Ed_Conta) {
        const QString texto = Ed_Conta->text().trimmed();
        const QString achada = texto.isEmpty() ? QString() : ProcuraConta(QStringLiteral("T"), texto);
        Ed_Conta->setText(achada);
        ContaEscolhida = achada.isEmpty() ? QString()
                                          : TabEmpresa->TbPla.field(QStringLiteral("cde_pla")).asString();
        Ed_Historico->setFocus();
        return true;
    }
    if (campo == Ed_Historico) {
        QString texto = Ed_Historico->text().trimmed();
        if (texto.isEmpty()) {
            HistoricoEscolhido = 0;
            Gravar();
            return true;
        }
        int codigo = 0;
        const bool achou = ProcuraHistorico(texto, codigo);
        Ed_Historico->setText(texto);
        HistoricoEscolhido = codigo;
        if (achou)
            Gravar();
        return true;
    }
    return false;
}

bool TForCent::eventFilter(QObject* objeto, QEvent* evento) {
    // Entering an empty date while inserting proposes today.
    if (objeto == Ed_DataCad && evento->type() == QEvent::FocusIn && Ed_DataCad->isBlank() && Modo == u'i')
        PropoeData();
    return TCadastroBase::eventFilter(objeto, evento);
}
