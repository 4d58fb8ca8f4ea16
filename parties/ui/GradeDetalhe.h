#pragma once

// One detail grid of the client card (partners, regimes, registrations,
// sales, products, services, linked products, moratorium): a title row, a
// row per child record, a last column "Excluir" whose "*" marks a row to be
// dropped (Ctrl+Delete toggles it), and keyboard navigation that checks each
// cell before the cursor leaves it. The cell rules and the grid's shape come
// from parties/GradesCliente; the window adds the lookups (agencies, items)
// and says where the focus goes when the grid is left.

#include "parties/GradesCliente.h"

#include <QTableWidget>

#include <functional>

class QComboBox;
namespace ui {
class CodeCells;
}

class GradeDetalhe : public QTableWidget {
    Q_OBJECT
public:
    explicit GradeDetalhe(GradeCliente tipo, QWidget* parent = nullptr);
    ~GradeDetalhe() override;

    GradeCliente tipo() const { return tipo_; }
    const DefinicaoGrade& definicao() const { return Definicao(tipo_); }

    // Clear: one empty row, row 1 (index 0) current.
    void Limpa();
    void Carrega(const DadosGrade& dados);
    DadosGrade Dados() const;
    // The record numbers of the rows the last Carrega showed (none after Limpa).
    const QList<qint64>& Carregados() const { return carregados_; }
    // The read-only or the editing option set.
    void Habilita(bool editavel);
    bool editavel() const { return editavel_; }

    // Resolves what was typed in column 0 of a row into the record's name and
    // key (agency, item); false (after any message) keeps the cursor.
    std::function<bool(int linha, const QString& texto, QString& nome, QString& codigo)> procura;
    // Combo texts of a column (civil status, category, modality, status).
    std::function<QStringList(int linha, int coluna)> opcoes;

    // The navigation of the pattern, also reached by the tests.
    enum class Tecla { Direita, Esquerda, Acima, Abaixo, Inicio, Fim };
    // `setaDireita`: the move to the right made by the Right key, which
    // goes on as Enter does but is no Enter (a picker escaped refuses it).
    void Navega(Tecla tecla, bool setaDireita = false);
    // The cell check of the current cell (with the lookup of column 0);
    // false after its message. `enter` false: a move other than the
    // operator's Enter, which a picker he escapes refuses in silence.
    bool ChecaAtual(bool enter = true);
    // Resolves column 0 of row `r` when its text was typed since it was
    // loaded or resolved (or it holds no key yet); false after the lookup's
    // message.
    bool ResolveLinha(int r);
    // The code cells of a grid whose column 0 names a record (nullptr
    // otherwise), for the window's field exits.
    ui::CodeCells* celulas() const { return celulas_; }
    void AlternaMarca();
    // A key in one of the grid's cell editors (a line of text, a date, an
    // amount): Enter, Up and Down commit the cell, close the editor and run
    // the navigation. True when the key is taken. The window's keys hand the
    // editors' keys here before its own field keys would move the focus on.
    bool TeclaNoEditor(QKeyEvent* evento, QWidget* editor);
    // The grid whose cell editor `editor` is; nullptr for any other widget.
    static GradeDetalhe* DoEditor(QWidget* editor);
    // True the first time a list cell's choice asks to move on; false after
    // (the same choice reaching the grid again).
    static bool SegueDaLista(QComboBox* lista);

signals:
    void Sai();        // Enter on an empty last row: the card moves on
    void PedeGravar(); // Page Down

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QList<qint64> carregados_;
    LinhaGrade linha(int r) const;
    void escreve(int r, const LinhaGrade& l);
    bool linhaVazia(int r) const;
    void confereMoratoria(QTableWidgetItem* celula);
    void linhaAcima();
    void linhaAbaixo();
    bool procuraNaColuna0() const;
    void descartaEdicao();
    void acompanhaCodigo();
    void navegaDepois(Tecla rumo);
    bool teclaNaLista(QKeyEvent* evento, QComboBox* lista);
    bool itens() const { return tipo_ == GradeCliente::Produtos || tipo_ == GradeCliente::Servicos; }

    GradeCliente tipo_;
    bool editavel_ = false;
    ui::CodeCells* celulas_ = nullptr;
    QMetaObject::Connection foco_;
};
