#include "Project/StartingData.h"

#include "Schema/JsonReader.h"

#include <QJsonArray>
#include <algorithm>

namespace brevastol {

QString StartingData::rawValue(Extent extent)
{
    switch (extent) {
    case Extent::nothing:
        return QStringLiteral("nothing");
    case Extent::everything:
        return QStringLiteral("everything");
    case Extent::only:
        return QStringLiteral("only");
    }
    return QStringLiteral("nothing");
}

bool StartingData::isEmpty() const
{
    switch (extent) {
    case Extent::nothing:
        return true;
    case Extent::everything:
        return false;
    case Extent::only:
        return tableIdentities.isEmpty();
    }
    return true;
}

QJsonObject StartingData::toJson() const
{
    QStringList identities(tableIdentities.cbegin(), tableIdentities.cend());
    std::sort(identities.begin(), identities.end());
    return {{QStringLiteral("extent"), rawValue(extent)},
            {QStringLiteral("tableIdentities"), QJsonArray::fromStringList(identities)}};
}

StartingData StartingData::read(const JsonReader &reader)
{
    StartingData data;
    const JsonReader extentReader = reader.member(QStringLiteral("extent"));
    const QString extent = extentReader.string();
    if (extent == QLatin1String("nothing"))
        data.extent = Extent::nothing;
    else if (extent == QLatin1String("everything"))
        data.extent = Extent::everything;
    else if (extent == QLatin1String("only"))
        data.extent = Extent::only;
    else
        extentReader.fail(QStringLiteral("“%1” is not one of nothing, everything, only").arg(extent));
    for (const JsonReader &identity : reader.member(QStringLiteral("tableIdentities")).elements())
        data.tableIdentities.insert(identity.string());
    return data;
}

} // namespace brevastol
