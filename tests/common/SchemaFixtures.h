#pragma once

#include "Schema/Field.h"
#include "Schema/Table.h"

#include <QString>
#include <QStringList>

namespace brevastol::test {

// A table with plain fields of the given names; ids are "t.<name>" and "f.<field>", so
// tests can predict them.
inline Table table(const QString &name, const QStringList &fieldNames = {})
{
    Table t;
    t.id = QStringLiteral("t.") + name;
    t.name = name;
    for (const QString &fieldName : fieldNames) {
        Field f;
        f.id = QStringLiteral("f.") + fieldName;
        f.name = fieldName;
        t.fields.append(f);
    }
    return t;
}

} // namespace brevastol::test
