#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

// An item the developer is creating from the navigator's add menu while typing its name.
struct NewNavigatorItem {
    // Which creation of the workspace the navigator commits it to.
    enum class Kind { form, formFromTable, listFromTable, report, script };

    QUuid id;
    Kind kind = Kind::form;
    // The table the new item is for.
    std::optional<QString> table;
    // The name typed so far.
    QString name;

    bool operator==(const NewNavigatorItem &) const = default;
};

} // namespace brevastol
