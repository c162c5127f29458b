/*
 * Lets GoogleTest print form objects, settings and events as text or compact JSON, and reduces
 * object lists to names. GoogleTest finds PrintTo by argument-dependent lookup, so an overload has
 * to stand in the namespace of the type it prints.
 */
#pragma once

#include "FormModel/FormDefinition.h"
#include "FormModel/FormEvent.h"
#include "QtPrinting.h"
#include "Support/JsonWriter.h"

#include <QString>
#include <QStringList>
#include <ostream>

// Readable failure messages for the form tests.
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << "{\n";
    for (const QString &text : texts)
        *os << "  " << text.toStdString() << "\n";
    *os << "}";
}

namespace brevastol {
// Without these overloads GoogleTest would fall back to dumping the bytes of a value it cannot
// stream.
inline void PrintTo(const FormDefinition &form, std::ostream *os) { *os << form.jsonData().toStdString(); }
inline void PrintTo(const FormObject &object, std::ostream *os)
{
    *os << JsonWriter::encodeCompact(object.toJson()).toStdString();
}
inline void PrintTo(const ObjectSettings &settings, std::ostream *os)
{
    *os << JsonWriter::encodeCompact(settings.toJson()).toStdString();
}
inline void PrintTo(FormEvent event, std::ostream *os) { *os << event.rawValue().toStdString(); }
inline void PrintTo(FormObjectKind kind, std::ostream *os) { *os << kind.rawValue().toStdString(); }
} // namespace brevastol

namespace brevastol {
// The objects' names in order, to compare lists of objects at a glance.
inline QStringList names(const QList<FormObject> &objects)
{
    // Keeps order and duplicates, so a comparison of names also checks the sorting.
    QStringList result;
    for (const FormObject &object : objects)
        result.append(object.name);
    return result;
}
} // namespace brevastol
