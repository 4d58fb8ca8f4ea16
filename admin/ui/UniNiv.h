#pragma once

// The access levels "Cadastro de Níveis de Acesso": the registry frame on
// the system's TbNiv, one grid row per level (the rows of the clients'
// module), and on the card the rights grid of every module of the program.
// Opened only by level-0 operators (the main window checks); needs no
// company. A level is many rows: its saves and its deletion are the
// window's own, through admin/Niveis.h, each one write unit.

#include "admin/Niveis.h"
#include "core/ui/CadastroBase.h"

class QLineEdit;
class QTableWidget;

class TForNiv : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForNiv(QWidget* parent = nullptr);
    ~TForNiv() override;

    QLineEdit* Ed_Niv = nullptr;
    QTableWidget* Grade = nullptr;
    int NivelEmTrabalho = 0; // the level under alteration or deletion

    // The template of a new level in the rights grid.
    void GeraModelo();
    // The rights of the grid's rows, as they are saved.
    QList<DireitosModulo> DireitosDaGrade() const;

protected:
    void LoadGets() override;
    void LimpaGets() override;
    void HabilitaCampos(bool ficha, bool codigo) override;
    // The level's save (the frame's one-row insert never runs): false always.
    bool ValidaFicha() override;
    void GravaCampos(db::Table& tabela) override;
    QWidget* CampoInclusao() override;
    QWidget* CampoAlteracao() override;
    bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo) override;

private:
    static Definicao definicao();
    void mostraDireitos(const QList<DireitosModulo>& linhas);
    void AlterarNivel();
    void ExcluirNivel();
    void GravarNivel();
    void voltaANavegacao(QPushButton* botao);
    bool teclaDaGrade(QKeyEvent* evento);
    int nivelDaLinha();
};
