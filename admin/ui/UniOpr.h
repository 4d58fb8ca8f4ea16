#pragma once

// The operator registry "Cadastro de Operadores": the registry frame on the
// system's operators table, with the operator rules of admin/Operadores.h.
// Only level 0 includes and deletes; the other levels alter their own row
// and never their own level. "&Trocar" opens the operator switch.

#include "admin/Operadores.h"
#include "core/ui/CadastroBase.h"

#include <QMap>
#include <QVariant>

class QLineEdit;
namespace ui {
class MaskEdit;
}

class TForOpr : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForOpr(QWidget* parent = nullptr);

    QLineEdit* Ed_Nome = nullptr;
    QLineEdit* Ed_Departamento = nullptr;
    QLineEdit* Ed_Telefone = nullptr;
    ui::MaskEdit* Ed_Nascimento = nullptr;
    QLineEdit* Ed_Senha = nullptr;
    QLineEdit* Ed_Nivel = nullptr;
    QPushButton* BtTrocar = nullptr; // BtOpr5 "&Trocar"

    // The card as typed.
    FichaOperador Ficha() const;

protected:
    void LoadGets() override;
    void LimpaGets() override;
    void HabilitaCampos(bool ficha, bool codigo) override;
    bool ValidaFicha() override;
    void GravaCampos(db::Table& tabela) override;
    bool PodeExcluir() override;
    QWidget* CampoInclusao() override;
    QWidget* CampoAlteracao() override;
    bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo) override;
    void showEvent(QShowEvent* evento) override;

private:
    static Definicao definicao();
    bool antesDeIncluir();
    bool antesDeAlterar();
    bool antesDeExcluir();
    void Trocar();
    // Incluir and Excluir only for level 0; the level box read-only when an
    // operator above level 0 alters his own row.
    void ajustaBotoes();
    bool recusa(RecusaOperador r, QWidget* campo, bool aviso = false);
    void saiDaSenha();

    QMap<QString, QVariant> herdadas_;
};
