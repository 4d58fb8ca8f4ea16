/*
 * The standard-history card window. definicao hands TCadastroBase the TbHis table in the central
 * folder, keyed by cod_his, with its grid columns and messages, and the constructor builds a
 * two-field form before calling Inicia. From then on the base drives the card through the
 * overrides: LoadGets and LimpaGets fill or clear it, HabilitaCampos enables it, ValidaFicha
 * checks it before a save, CodigoDaFicha supplies the key and GravaCampos writes the description.
 * On the keyboard, Enter on the code runs SaiDoCodigo, while Enter or Page Down on the description
 * saves.
 */
#include "companies/ui/UniHis.h"

#include "core/Bibliotecas.h"
#include "core/Cadastro.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/TabEmpresa.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>

// Works on the trimmed text and rejects empty text, more than 8 characters, any non-digit, or a
// value of zero. For example, " 0042 " gives 42, "00000000" gives nothing, and "12a" gives
// nothing.
std::optional<qint64> CodigoHistorico(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.size() > 8)
        return std::nullopt;
    for (const QChar c : t)
        if (!c.isDigit())
            return std::nullopt;
    const qint64 codigo = t.toLongLong();
    if (codigo == 0)
        return std::nullopt;
    return codigo;
}

TCadastroBase::Definicao TForHis::definicao() {
    Definicao d;
    d.nomeJanela = QStringLiteral("ForHis");
    d.registro = QStringLiteral("ForHis");
    d.titulo = QStringLiteral("Cadastro de Históricos Padrões");
    d.prefixoBotoes = QStringLiteral("BtHis");
    // Without TabEmpresa the definition carries no table.
    d.tabela = TabEmpresa ? &TabEmpresa->TbHis : nullptr;
    d.arquivo = QStringLiteral("TbHis");
    d.pasta = DiretorioCentral;
    d.nomeDicionario = QStringLiteral("TBHIS");
    d.campoChave = QStringLiteral("cod_his");
    d.nomeTrava = QStringLiteral("TbHis");
    d.modulo = QStringLiteral("CAD_HIS");
    d.moduloListagem = QStringLiteral("LIS_HIS");
    d.listagem = [] { return bibliotecas::fListagem("fListagem_His"); };
    d.colunas = {{QStringLiteral("COD_HIS"), QStringLiteral("Código"), 51},
                 {QStringLiteral("NOM_HIS"), QStringLiteral("Descrição"), 376}};
    Mensagens& m = d.mensagens;
    m.semAlterar = QStringLiteral("Não há históricos para alterar!");
    m.semExcluir = QStringLiteral("Não há históricos para excluir!");
    m.confirmaExcluir = QStringLiteral("Deseja realmente excluir este histórico padrão?");
    m.semListar = QStringLiteral("Não há históricos para listar!");
    m.recarregaVazio = QStringLiteral("Não há históricos padrões para alterar!");
    m.sumiuPrefixo = QStringLiteral("Histórico padrão ");
    m.sumiuSufixo = QStringLiteral(" não foi encontrada!");
    return d;
}

TForHis::TForHis(QWidget* parent) : TCadastroBase(definicao(), parent) {
    auto* card = new QFormLayout(Ficha);
    Ed_codigo = new QLineEdit(Ficha);
    Ed_codigo->setObjectName(QStringLiteral("Ed_codigo"));
    Ed_codigo->setMaxLength(8);
    Ed_codigo->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    ui::setUpperCase(Ed_codigo);
    // Only digits pass the key filter; every other character is mapped to a null QChar.
    ui::setKeyFilter(Ed_codigo, [](const QString&, QChar c) { return c.isDigit() ? c : QChar(); });
    Ed_Nome = new QLineEdit(Ficha);
    Ed_Nome->setObjectName(QStringLiteral("Ed_Nome"));
    ui::setUpperCase(Ed_Nome);
    // Position 68 of the company's configuration allows long descriptions.
    Ed_Nome->setMaxLength(ConfiguracaoNoTbEmp().marcado(68) ? 255 : 40);
    card->addRow(QStringLiteral("Código"), Ed_codigo);
    card->addRow(QStringLiteral("Descrição"), Ed_Nome);
    Inicia();
}

void TForHis::LoadGets() {
    // With the tables closed or the table empty, the card is cleared instead of read.
    if (!TabelasAbertas || tabela().isEmpty())
        return LimpaGets();
    Ed_codigo->setText(tabela().field(QStringLiteral("cod_his")).asString());
    Ed_Nome->setText(tabela().field(QStringLiteral("nom_his")).asString());
}

void TForHis::LimpaGets() {
    Ed_codigo->clear();
    Ed_Nome->clear();
}

void TForHis::HabilitaCampos(bool ficha, bool codigo) {
    Ed_Nome->setEnabled(ficha);
    // The code field follows its own flag, apart from the rest of the card.
    Ed_codigo->setEnabled(codigo);
}

bool TForHis::ValidaFicha() {
    if (Ed_Nome->text().trimmed().isEmpty()) {
        msg::information(QStringLiteral("Descrição do Histórico Padrão é obrigatória!"));
        ui::enterField(Ed_Nome);
        return false;
    }
    // The code is checked before the semaphore is taken, so a bad one never holds it.
    if (Modo == u'i' && !CodigoHistorico(Ed_codigo->text())) {
        msg::information(QStringLiteral("Código inválido!"));
        Saidas->voltaAoCampo(Ed_codigo);
        return false;
    }
    return true;
}

// Gives a null QVariant whenever the typed code is invalid, for example "0" or an empty field.
QVariant TForHis::CodigoDaFicha() {
    const std::optional<qint64> codigo = CodigoHistorico(Ed_codigo->text());
    return codigo ? QVariant(*codigo) : QVariant();
}

void TForHis::GravaCampos(db::Table& t) {
    // Only the description is written here.
    t.field(QStringLiteral("nom_his")).setString(Ed_Nome->text());
}

QWidget* TForHis::CampoInclusao() {
    return Ed_codigo;
}

QWidget* TForHis::CampoAlteracao() {
    return Ed_Nome;
}

// Returns true for each key it handles itself and false for the rest.
bool TForHis::TeclaDoCampo(QKeyEvent* e, QWidget* campo) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (campo == Ed_codigo && enter) {
        SaiDoCodigo();
        return true;
    }
    // The code takes no Page Down: nothing is saved from it.
    if (campo == Ed_codigo && e->key() == Qt::Key_PageDown)
        return true;
    if (campo == Ed_Nome && (enter || e->key() == Qt::Key_PageDown)) {
        Gravar();
        return true;
    }
    return false;
}

void TForHis::SaiDoCodigo() {
    const std::optional<qint64> codigo = CodigoHistorico(Ed_codigo->text());
    if (!codigo) {
        msg::information(QStringLiteral("Código inválido!"));
        Saidas->voltaAoCampo(Ed_codigo);
        return;
    }
    // A failed lookup is swallowed and leaves usado false, so the code goes on to the description.
    bool usado = false;
    try {
        usado = CodigoCadastrado(tabela(), QStringLiteral("cod_his"), *codigo);
    } catch (const std::exception&) {
    }
    if (usado) {
        msg::information(QStringLiteral("Código já cadastrado!"));
        Saidas->voltaAoCampo(Ed_codigo);
        return;
    }
    // The code is accepted only when it is valid and not yet in the table.
    ui::enterField(Ed_Nome);
}
