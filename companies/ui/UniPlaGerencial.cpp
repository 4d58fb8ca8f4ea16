/*
 * Builds the managerial chart window on the shared chart-window base. The definition picks the
 * managerial file (the secondary one when the company setting asks for it) and its listing
 * columns. The constructor fills the basic card, adds the head-office counterpart field and only
 * then starts the chart. The overrides load the formatted reduced code, require a description,
 * give synthetic accounts side 3, check use before deletion, and make Enter move from the
 * description to the head-office field or save.
 */
#include "companies/ui/UniPlaGerencial.h"

#include "core/Bibliotecas.h"
#include "core/CodigosConta.h"
#include "core/ContaEmUso.h"
#include "core/Contexto.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString arquivoPlanoGerencial() {
    // Reads the company setting on every call, so each window built uses the file that matches the
    // setting at that moment.
    return ConfiguracaoNoTbEmp().planoSecundario() ? QStringLiteral("TbPlaG2") : QStringLiteral("TbPlaG");
}

} // namespace

TCadastroBase::Definicao TForPlaG::definicao() {
    Definicao d = definicaoPlano(QStringLiteral("PlaG"), QStringLiteral("Cadastro do Plano de Contas Gerencial"),
                                 TabEmpresa ? &TabEmpresa->TbPlaG : nullptr, arquivoPlanoGerencial());
    d.listagem = [] { return bibliotecas::fListagem_PlaG(); };
    d.colunas = {{QStringLiteral("CDE_PLA"), QStringLiteral("Estrutural"), 154},
                 {QStringLiteral("CDR_PLA"), QStringLiteral("Reduzido"), 63},
                 {QStringLiteral("NOM_PLA"), QStringLiteral("Descrição"), 349}};
    return d;
}

TForPlaG::TForPlaG(QWidget* parent) : TJanelaPlano(definicao(), TipoPlano::Gerencial, parent) {
    montaFichaBasica();
    // The head-office field is moved onto the card page before it is added to the card's form.
    Ed_Matriz->setParent(Ficha);
    card->addRow(QStringLiteral("Conta Vinculada na Empresa Matriz"), Ed_Matriz);
    // Runs last, after every field of the card exists.
    IniciaPlano();
}

void TForPlaG::AcrescentaTabelas(ListaTabelas& lista) {
    // The head-office managerial table is opened only while that chart is available.
    if (matrizAberta_)
        lista.append({&TabEmpresa->TbPlaGM, arquivoMatriz_, DiretorioMatriz});
    AcrescentaCadastrosDoPlano(lista);
}

void TForPlaG::LoadGets() {
    db::Table& t = tabela();
    // A closed or empty table clears the card instead of reading fields from no row.
    if (!TabelasAbertas || t.isEmpty())
        return LimpaGets();
    TJanelaPlano::LoadGets();
    // Runs after the base load, so this formatted reduced code replaces whatever the base put in
    // the field.
    Ed_Reduzido->setText(FormataReduzido(int(t.field(QStringLiteral("CDR_PLA")).asInteger()), ConfigEmpresa));
}

bool TForPlaG::validaEspecifico() {
    if (!Ed_Descricao->text().trimmed().isEmpty())
        return true;
    msg::information(QStringLiteral("É necessário preencher a descrição da conta!"));
    MostraPagina(Ficha);
    ui::enterField(Ed_Descricao);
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
    // Up on the side list moves back whatever side is chosen; the side stays.
    if (campo == Cb_Tipo && e->key() == Qt::Key_Up && !(e->modifiers() & ~Qt::KeypadModifier)) {
        ui::focusPrevious(Cb_Tipo);
        return true;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Enter on the description goes on to the head-office field when it can be edited; otherwise
    // the account is saved at once.
    if (enter && campo == Ed_Descricao) {
        if (Ed_Matriz->isEnabled())
            ui::enterField(Ed_Matriz);
        else
            GravarConta();
        return true;
    }
    return TJanelaPlano::TeclaDoCampo(e, campo);
}
