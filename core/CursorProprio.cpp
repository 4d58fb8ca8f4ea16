/*
 * Opens independent table cursors that copy a shared component's folder, table name, event
 * handlers and index order, so moving or filtering them leaves the component's current row alone.
 * For system tables, when the data module has no open component of that name, the table is opened
 * directly from the system folder.
 */
#include "core/CursorProprio.h"

#include "core/Acesso.h"
#include "core/TabPadroes.h"
#include "platform/db/Table.h"

std::unique_ptr<db::Table> CursorProprio(const db::Table& componente) {
    if (componente.databaseName().isEmpty() || componente.tableName().isEmpty())
        return nullptr;
    auto t = std::make_unique<db::Table>();
    t->setDatabaseName(componente.databaseName());
    t->setTableName(componente.tableName());
    // Each event member is copied through a pointer to member, so the new cursor runs the same
    // handlers as the component, including on its own open call below.
    for (auto evento : {&db::Table::beforeOpen, &db::Table::afterOpen, &db::Table::beforeClose,
                        &db::Table::afterClose, &db::Table::beforeInsert, &db::Table::afterInsert,
                        &db::Table::onNewRecord, &db::Table::beforeEdit, &db::Table::afterEdit,
                        &db::Table::beforePost, &db::Table::afterPost, &db::Table::beforeCancel,
                        &db::Table::afterCancel, &db::Table::beforeDelete, &db::Table::afterDelete,
                        &db::Table::onCalcFields})
        (*t).*evento = componente.*evento;
    t->open();
    // The order is copied after opening, and only when the component is itself open.
    if (componente.isOpen())
        t->setIndexFieldNames(componente.indexFieldNames());
    return t;
}

std::unique_ptr<db::Table> CursorDoSistema(const QString& nome) {
    if (TabPadroes)
        if (db::Table* componente = TabPadroes->componente(nome); componente && componente->isOpen())
            if (auto t = CursorProprio(*componente))
                return t;
    return AbreTabelaSistema(nome);
}

db::Table& CursorDoSistema(std::unique_ptr<db::Table>& guardado, const QString& nome) {
    if (!guardado)
        guardado = CursorDoSistema(nome);
    return *guardado;
}
