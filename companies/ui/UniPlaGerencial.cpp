#include "companies/ui/UniPlaGerencial.h"

#include "core/Bibliotecas.h"
#include "core/CodigosConta.h"
#include "core/ContaEmUso.h"
#include "core/Contexto.h"
#include "core/TabEmpresa.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/MaskEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString arquivoPlanoGerencial() {
    return ConfiguracaoNoTbEmp().planoSecundario() ? QStringLiteral("TbPlaG2") : QStringLiteral("TbPlaG");
}

} // namespace

TCadastroBase::Definicao TForPlaG::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForPlaG");
    d.registro = QStringLiteral("ForPlaG");
    d.titulo = QStringLiteral("Cadastro do Plano de Contas Gerencial");
    d.prefixoBotoes = QStringLiteral("BtPlaG");
    d.tabela = TabEmpresa ? &TabEmpresa->TbPlaG : nullptr;
    d.arquivo = arquivoPlanoGerencial();
    d.pasta = DiretorioCentral;
    d.nomeDicionario = QStringLiteral("TBPLAG");
    d.campoChave = QStringLiteral("CDE_PLA");
    d.nomeTrava = QStringLiteral("TbPlaG");
    d.modulo = QStringLiteral("CAD_PLA");
    d.moduloListagem = QStringLiteral("CAD_PLA");
    d.listagem = [] { return bibliotecas::fListagem_PlaG(); };
    d.colunas = {{QStringLiteral("CDE_PLA"), QStringLiteral("Estrutural"), 154},
                 {QStringLiteral("CDR_PLA"), QStringLiteral("Reduzido"), 63},
                 {QStringLiteral("NOM_PLA"), QStringLiteral("Descrição"), 349}};
    d.setaAcimaVolta = true;
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há registros para alterar!");
    m.semExcluir = QStringLiteral("Não há contas para excluir!");
    m.semListar = QStringLiteral("Não há registros para serem listados!");
    return d;
}

TForPlaG::TForPlaG(QWidget* parent) : TJanelaPlano(definicao(), TipoPlano::Gerencial, parent) {
    // The head office's managerial chart where it keeps it; without a head
    // office (or without that chart) the field stays off and the window opens.
    arquivoMatriz_ = ArquivoPlanoMatriz(TipoPlano::Gerencial);
    try {
        matrizAberta_ = TemMatriz && !arquivoMatriz_.isEmpty() &&
                        db::Database::instance().exists(DiretorioMatriz, arquivoMatriz_);
    } catch (const std::exception&) {
        matrizAberta_ = false;
    }
    montaFichaBasica();
    Ed_Matriz->setParent(Ficha);
    card->addRow(QStringLiteral("Conta Vinculada na Empresa Matriz"), Ed_Matriz);
    Inicia();
    for (auto [botao, nome] : {std::pair{BtIncluir, "BtIncluir"}, {BtAlterar, "BtAlterar"}, {BtExcluir, "BtExcluir"},
                               {BtListar, "BtListar"}, {BtLocalizar, "BtLocalizar"}, {BtOk, "BtOk"},
                               {BtSair, "BtSair"}})
        botao->setObjectName(QString::fromLatin1(nome));
    Modo = u'x';
}

void TForPlaG::AcrescentaTabelas(ListaTabelas& lista) {
    if (matrizAberta_)
        lista.append({&TabEmpresa->TbPlaGM, arquivoMatriz_, DiretorioMatriz});
    AcrescentaCadastrosDoPlano(lista);
}

void TForPlaG::LoadGets() {
    db::Table& t = tabela();
    if (!TabelasAbertas || t.isEmpty())
        return LimpaGets();
    TJanelaPlano::LoadGets();
    Ed_Reduzido->setText(FormataReduzido(int(t.field(QStringLiteral("CDR_PLA")).asInteger()), ConfigEmpresa));
}

bool TForPlaG::validaEspecifico() {
    if (!Ed_Descricao->text().trimmed().isEmpty())
        return true;
    msg::information(QStringLiteral("É necessário preencher a descrição da conta!"));
    MostraPagina(Ficha);
    Ed_Descricao->setFocus();
    return false;
}

ContaPlano TForPlaG::contaDaFicha() {
    ContaPlano c = TJanelaPlano::contaDaFicha();
    // A synthetic managerial account keeps the side 3.
    if (!Cb_Tipo->isEnabled())
        c.tipo = 3;
    return c;
}

bool TForPlaG::emUso(const QString& codigo) {
    return ContaGerencialEmUso(codigo);
}

QString TForPlaG::confirmaSintetica() const {
    return QStringLiteral("Confirma a exclusão desta conta sintética e todas as contas abaixo dela?");
}

bool TForPlaG::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && campo == Ed_Descricao) {
        if (Ed_Matriz->isEnabled())
            Ed_Matriz->setFocus();
        else
            GravarConta();
        return true;
    }
    return TJanelaPlano::TeclaDoCampo(e, campo);
}
