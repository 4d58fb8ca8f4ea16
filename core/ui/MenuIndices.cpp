/*
 * Builds and runs a grid's sort menu. PreparaMenuIndices adds the fixed first item and attaches
 * the menu to the grid's right click; AcrescentaItensIndices then appends one item per index. Each
 * item hands only its caption to `ordena`, and OrdenaPorLegenda turns that caption back into an
 * index's field list.
 */
#include "core/ui/MenuIndices.h"

#include "core/Descricoes.h"
#include "platform/db/Table.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/GridModel.h"

#include <QMenu>

const QString LegendaOrdenarPor = QStringLiteral("Ordenar por:");

void PreparaMenuIndices(QMenu* menu, ui::TDB3DGrid* grade,
                        const std::function<void(const QString&)>& ordena) {
    menu->setObjectName(QStringLiteral("Idx_Menu"));
    QAction* ordenar = menu->addAction(LegendaOrdenarPor);
    // `ordena` is copied into the lambda, and the menu is the context object, so the connection
    // ends with the menu.
    QObject::connect(ordenar, &QAction::triggered, menu, [ordena] { ordena(LegendaOrdenarPor); });
    menu->addSeparator();
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grade, &QWidget::customContextMenuRequested, menu,
                     [menu, grade](const QPoint& p) { menu->popup(grade->viewport()->mapToGlobal(p)); });
}

void AcrescentaItensIndices(QMenu* menu, const db::Table& tabela, const QString& nomeDicionario,
                            const QString& prefixo, const std::function<void(const QString&)>& ordena) {
    const QList<db::IndexDef> indices = tabela.indexDefs();
    for (int n = 0; n < indices.size(); ++n) {
        // Fields {cod_his, nome} give "COD_HIS;NOME", which is both the dictionary key and the
        // fallback caption.
        const QString campos = indices[n].fields.join(QLatin1Char(';')).toUpper();
        const QString legenda = DescricaoIndice(nomeDicionario, campos);
        QAction* item = menu->addAction(legenda.isEmpty() ? campos : legenda);
        item->setObjectName(prefixo + QString::number(n));
        // The caption is read when the item is triggered, not when it is built.
        QObject::connect(item, &QAction::triggered, menu, [item, ordena] { ordena(item->text()); });
    }
}

void OrdenaPorLegenda(db::Table& tabela, const QString& nomeDicionario, const QString& legenda) {
    QString campos = CamposDoIndice(nomeDicionario, QStringLiteral("Índice por ") + legenda);
    // An item without a dictionary caption carries the field list itself.
    if (campos.isEmpty() && legenda != LegendaOrdenarPor)
        for (const db::IndexDef& i : tabela.indexDefs())
            if (i.fields.join(QLatin1Char(';')).compare(legenda, Qt::CaseInsensitive) == 0)
                campos = legenda;
    // An empty list, from the first item or from a caption neither path matches, is passed on as
    // is.
    tabela.setIndexFieldNames(campos);
}

void OrdenaPelaColuna(const ui::TDB3DGrid* grade, db::Table& tabela, int coluna) {
    // With no grid model, or with a field that ColunaIndexada rejects, the order stays as it was.
    const QString campo = grade->gridModel() ? grade->gridModel()->fieldName(coluna) : QString();
    if (!campo.isEmpty() && ColunaIndexada(campo, tabela))
        tabela.setIndexFieldNames(campo);
}
