/*
 * Converts saved sort orders and saved exports to JSON and back. Reading goes through read, which
 * lets JsonReader::Failure escape, and fromJson wraps it for callers that expect a BrevastolError.
 * The keys written by toJson and those asked for by read must stay the same, or files already
 * saved stop loading.
 */
#include "Data/Presets/SavedPresets.h"

#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"

#include <QJsonArray>

namespace brevastol {

namespace {

// Gives reader.list a plain function to call for each element, as QueryOrder::read does for sort
// keys.
QString readText(const JsonReader &reader)
{
    return reader.string();
}

} // namespace

QJsonObject SavedSort::toJson() const
{
    QJsonArray list;
    // The array order carries the precedence of the sort keys, so it must follow the list.
    for (const QueryOrder &order : orders)
        list.append(order.toJson());
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("table"), table}, {QStringLiteral("orders"), list}};
}

SavedSort SavedSort::read(const JsonReader &reader)
{
    SavedSort sort;
    sort.name = reader.string(QStringLiteral("name"));
    sort.table = reader.string(QStringLiteral("table"));
    sort.orders = reader.list(QStringLiteral("orders"), &QueryOrder::read);
    return sort;
}

SavedSort SavedSort::fromJson(const QJsonValue &json)
{
    // PresetStore::reload catches JsonReader::Failure alone, so it calls read and not this
    // wrapper.
    try {
        return read(JsonReader(json));
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("This saved sort order could not be read."), {}, failure.description);
    }
}

QJsonObject SavedExport::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("table"), table},
                       {QStringLiteral("fields"), QJsonArray::fromStringList(fields)},
                       {QStringLiteral("options"), options.toJson()}};
}

SavedExport SavedExport::read(const JsonReader &reader)
{
    SavedExport saved;
    saved.name = reader.string(QStringLiteral("name"));
    saved.table = reader.string(QStringLiteral("table"));
    saved.fields = reader.list(QStringLiteral("fields"), &readText);
    // The options are a nested object with their own reader, and a Failure thrown there also
    // passes through to the caller.
    saved.options = TransferOptions::read(reader.member(QStringLiteral("options")));
    return saved;
}

SavedExport SavedExport::fromJson(const QJsonValue &json)
{
    try {
        return read(JsonReader(json));
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("This saved export could not be read."), {}, failure.description);
    }
}

} // namespace brevastol
