#pragma once

#include "platform/db/Query.h"

#include <QVariant>

// A statement or a single value against a data folder, with positional
// parameters :P0, :P1... (header only: a test including it links the storage
// layer itself).
namespace testsupport {

inline int executaSql(const QString& pasta, const QString& texto, const QVariantList& valores = {}) {
    db::Query q;
    q.setDatabaseName(pasta);
    q.setSql(texto);
    for (int i = 0; i < valores.size(); ++i)
        q.setParam(QString("P%1").arg(i), valores[i]);
    return q.exec();
}

// The first column of the first row, or a null value when there is none.
inline QVariant valorSql(const QString& pasta, const QString& texto, const QVariantList& valores = {}) {
    db::Query q;
    q.setDatabaseName(pasta);
    q.setSql(texto);
    for (int i = 0; i < valores.size(); ++i)
        q.setParam(QString("P%1").arg(i), valores[i]);
    q.open();
    return q.eof() ? QVariant() : q.field(0).value();
}

} // namespace testsupport
