#pragma once

#include <QDebug>
#include <QString>
#include <QVariant>
#include <ostream>

// Readable failure messages for Qt's values, one definition for every test program (the
// test files of a program are compiled several to a unit, so each printer is made once).
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QVariant &value, std::ostream *os)
{
    QString text;
    QDebug(&text) << value;
    *os << text.toStdString();
}
