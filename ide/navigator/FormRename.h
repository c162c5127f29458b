#pragma once

#include <QString>
#include <QUuid>

namespace brevastol {

// A request to rename a form, which the navigator answers with its rename sheet.
struct FormRename {
    QUuid id;
    QString oldName;

    bool operator==(const FormRename &) const = default;
};

} // namespace brevastol
