#pragma once

#include <QString>
#include <QtTest/QTest>

// QTest::keyClicks takes ASCII only; accented letters are sent with their text.
inline void typeChars(QWidget* w, const QString& s) {
    for (QChar c : s)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
