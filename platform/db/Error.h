#pragma once

#include <QString>
#include <stdexcept>

// Failures of the storage layer. Every failure of a table, a query or a write
// unit raises db::Error with a clear message naming the table or the query; a
// failed query also carries its name and its text as the program wrote it, so
// the SQL error log can record them.
namespace db {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, const QString& queryName = {}, const QString& sqlText = {});

    QString message() const { return m_message; }
    QString queryName() const { return m_queryName; }
    QString sqlText() const { return m_sqlText; }

private:
    QString m_message;
    QString m_queryName;
    QString m_sqlText;
};

inline Error::Error(const QString& message, const QString& queryName, const QString& sqlText)
    : std::runtime_error(message.toStdString()), m_message(message), m_queryName(queryName),
      m_sqlText(sqlText) {}

// Thrown by a before-event handler to abort the operation silently: the
// cursor leaves the operation undone and the caller sees no error.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

} // namespace db
