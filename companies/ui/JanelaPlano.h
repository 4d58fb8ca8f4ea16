#pragma once

// What the chart of accounts window and the managerial chart window share on
// the registry frame: the structural-code field with its mask choice and
// next-code proposal, the reduced-code field, the side list, the description
// and the head-office account; the save through the chart services
// (companies/PlanoContas.h), the group deletion and Sair. Each window adds
// its own fields and says what its save writes.

#include "companies/PlanoContas.h"
#include "core/ui/CadastroBase.h"

class QComboBox;
class QFormLayout;
class QLineEdit;

namespace ui {
class CodeEdit;
class MaskEdit;
} // namespace ui

class TJanelaPlano : public TCadastroBase {
    Q_OBJECT
public:
    ui::MaskEdit* Ed_Estrutural = nullptr;
    QLineEdit* Ed_Reduzido = nullptr;
    QComboBox* Cb_Tipo = nullptr;
    QLineEdit* Ed_Descricao = nullptr;
    // The head-office account: shows its name, holds its code (ContaMatriz),
    // resolved however it is left.
    ui::CodeEdit* Ed_Matriz = nullptr;

    // Window state.
    QString ConfigEmpresa;
    QString CodigoAceito;
    QString ContaMatriz;
    bool Saindo = false;

    // The buttons' steps of the charts (the frame's plus the chart's rules).
    void IncluirConta();
    void GravarConta();
    void ExcluirConta();
    void SairConta();
    // Opens the mask dialog for the code typed so far (CodigoMascara).
    void CriaMascara();

    ConfiguracaoEmpresa configuracao() const { return ConfiguracaoEmpresa(ConfigEmpresa); }
    // The head office's chart is open here (the head-office field works).
    bool matrizAberta() const { return matrizAberta_; }

protected:
    TJanelaPlano(Definicao definicao, TipoPlano tipo, QWidget* parent);

    // What both charts' windows share of their definition: the key, the
    // access module, the messages; `nome` is "Pla" or "PlaG".
    static Definicao definicaoPlano(const QString& nome, const QString& titulo, db::Table* tabela,
                                    const QString& arquivo);
    // The frame's start with the chart's button names (BtIncluir ... BtSair).
    void IniciaPlano();
    // The head office's chart file in its folder (empty when it cannot be
    // opened here); registered by the window when not empty.
    QString arquivoMatriz_;

    // Builds the shared fields on the card (call first in the constructor).
    void montaFichaBasica();
    QFormLayout* card = nullptr;

    // The card as the chart's save writes it.
    virtual ContaPlano contaDaFicha();
    // The window's own checks before the save (false: stop, message shown).
    virtual bool validaEspecifico() { return true; }
    // After an account was inserted.
    virtual void contaIncluida(const QString& codigo) { Q_UNUSED(codigo); }
    // The deletion guard of the chart (messages shown by the guard).
    virtual bool emUso(const QString& codigo) = 0;
    virtual QString confirmaSintetica() const = 0;
    // Whether an alteration of a synthetic account copies to its group.
    virtual bool copiaAoGrupo() { return false; }
    // The last level proposed while typing under an account request (fiscal chart).
    virtual QString codigoInternoPedido() const { return {}; }
    // Enables the fields after the code was accepted.
    virtual void codigoAceito(bool analitica);
    virtual void habilitaExtras(bool analitica) { Q_UNUSED(analitica); }
    // Sair was pressed (before the frame's step).
    virtual void aoSair() {}
    // A new insertion started (the card is clear).
    virtual void aoIncluir() {}

    // The frame's hooks.
    void LimpaGets() override;
    void LoadGets() override;
    void HabilitaCampos(bool ficha, bool codigo) override;
    // Every save of a chart goes through GravarConta: should the frame's own
    // save be reached (its Page Down), it runs the chart's and stops.
    bool ValidaFicha() override;
    void GravaCampos(db::Table&) override {}
    QWidget* CampoInclusao() override;
    QWidget* CampoAlteracao() override;
    bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

    // Puts the head-office account of `codigo` into its field.
    void carregaMatriz(const QString& codigo);
    bool resolveMatriz();
    TipoPlano tipo_;
    bool matrizAberta_ = false;

private:
    void religaBotoes();
    void estruturalMudou();
    bool teclaEstrutural(QKeyEvent* e);
    void enterEstrutural();
    // The typed code is a structural code filling its mask (insertion), or
    // its message was shown.
    bool codigoNaMascara();
    bool recusaReduzido();
    bool codigoPodeSair();
    void finalizaExclusao(const QStringList& assinadas, bool reclica);
    bool mudando_ = false;
    bool gravando_ = false; // a save runs: it checks the codes itself
    QString indiceInclusao_; // the grid's order when the insertion started
};

// The table list shared by the chart windows (besides the window's own chart):
// the parties and registries held open while the window is.
void AcrescentaCadastrosDoPlano(ListaTabelas& lista);
