#pragma once

#include <QString>
#include <QUuid>

namespace brevastol {

// One row of the form generator's list: a heading, or an offered field with its tick.
// The id is the row's identity through reordering and removal.
struct FormGeneratorItem {
    enum class Kind { group, field };

    Kind kind = Kind::field;
    QUuid id;
    // The heading's caption as typed, or the field's (or relationship property's) name.
    QString text;
    // Only fields carry a tick; only ticked fields reach the form.
    bool isOn = true;

    static FormGeneratorItem group(const QString &caption, QUuid id = QUuid::createUuid())
    {
        return {Kind::group, id, caption, false};
    }
    static FormGeneratorItem field(const QString &name, bool isOn = true, QUuid id = QUuid::createUuid())
    {
        return {Kind::field, id, name, isOn};
    }
    bool isGroup() const { return kind == Kind::group; }
    bool isField() const { return kind == Kind::field; }

    bool operator==(const FormGeneratorItem &) const = default;
};

} // namespace brevastol
