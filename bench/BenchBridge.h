#pragma once

// The sample "Sale" table with a session, a script context and the data bridge installed
// over it: what the benchmarks of scripts reading and writing records start from.
#include "Data/DatabaseSession.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/ScriptContext.h"

#include <QTemporaryDir>

#include "BenchTables.h"

namespace brevastol::bench {

struct ScriptedSales {
    QTemporaryDir folder;
    std::shared_ptr<DatabaseSession> session;
    std::shared_ptr<ScriptContext> script;
    std::unique_ptr<DatabaseBridge> bridge;
};

// "Sale" with a region text and an amount, `rowCount` rows of region "region ‹i % 40›"
// and amount i.
inline ScriptedSales *scriptedSales(int rowCount)
{
    auto *setting = new ScriptedSales;
    const Schema schema = saleSchema({field("region"), field("amount", FieldType::amount)});
    auto connection = createSaleFile(
        setting->folder.filePath(QStringLiteral("sales.sqlite")), schema, rowCount,
        {QStringLiteral("region"), QStringLiteral("amount")}, [](int i, const QUuid &) {
            return QList<SQLiteValue>{SQLiteValue::text(QStringLiteral("region ") + QString::number(i % 40)),
                                      SQLiteValue::integer(qint64(i))};
        });
    setting->session = DatabaseSession::make(std::move(connection), schema);
    setting->script = std::make_shared<ScriptContext>();
    setting->bridge = std::make_unique<DatabaseBridge>(setting->session, setting->script);
    setting->bridge->install();
    return setting;
}

} // namespace brevastol::bench
