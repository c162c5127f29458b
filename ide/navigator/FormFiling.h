#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

// A request to put a table, form or report into a folder of the navigator, which the
// navigator answers with its folder sheet.
struct FormFiling {
    // Which of the three folder maps an operation addresses.
    enum class Kind { table, form, report };

    QUuid id;
    // The item's exact name.
    QString name;
    Kind kind = Kind::form;

    bool operator==(const FormFiling &) const = default;

    // "table", "form", "report".
    static QString rawValue(Kind kind);
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<Kind> kindFromRawValue(const QString &rawValue);
};

} // namespace brevastol
