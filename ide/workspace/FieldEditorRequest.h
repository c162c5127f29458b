#pragma once

#include <QString>

namespace brevastol {

// Asks the project window for the field editor of one field.
struct FieldEditorRequest {
    QString tableID;
    QString fieldID;
    // The field has just been added.
    bool isNew = false;

    QString id() const { return tableID + QLatin1Char('/') + fieldID; }
    bool operator==(const FieldEditorRequest &) const = default;
};

size_t qHash(const FieldEditorRequest &request, size_t seed = 0);

} // namespace brevastol
