#pragma once

#include "Transfer/Import/ColumnMapping.h"
#include "Data/Presets/TransferOptions.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

namespace brevastol {

class JsonReader;

// A stored import set-up under a name the user chose: the table, the options and the
// column mapping. The preset stores find it by name and filter it by table.
struct ImportProfile {
    QUuid id;
    QString name;
    QString table;
    TransferOptions options;
    QList<ColumnMapping> mapping;

    // "CSV · UTF-8 · matches on email" and the like; English, for lists.
    QString summary() const;

    bool operator==(const ImportProfile &other) const = default;
    QJsonObject toJson() const;
    // All five keys are required; throws JsonReader::Failure.
    static ImportProfile read(const JsonReader &reader);
    // The same, failing with a BrevastolError whose technical detail says what was wrong.
    static ImportProfile fromJson(const QJsonValue &json);
};

} // namespace brevastol
