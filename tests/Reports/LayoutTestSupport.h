#pragma once

// Report definitions built in code, records of the shop data model made in memory or
// read from a real database file, and a readable summary of laid-out pages.

#include "../Data/SessionTestSupport.h"
#include "Data/Queries/Query.h"
#include "Reports/ReportDefinition.h"
#include "Reports/Layout/ReportLayoutEngine.h"
#include "UsEnglishLocale.h"

#include <QLocale>
#include <QStringList>

namespace brevastol::test {

inline ReportObject reportObject(const QString &id, ReportObjectKind kind, double y = 0, double height = 10,
                                 std::optional<QString> binding = std::nullopt,
                                 std::optional<QString> text = std::nullopt)
{
    ReportObject object;
    object.id = id;
    object.name = id;
    object.kind = kind;
    object.x = 5;
    object.y = y;
    object.width = 100;
    object.height = height;
    object.binding = std::move(binding);
    object.text = std::move(text);
    return object;
}

inline ReportBand reportBand(BandKind kind, double height, QList<ReportObject> objects)
{
    return ReportBand(QStringLiteral("band.") + kind.rawValue(), kind, height, std::move(objects), std::nullopt);
}

// A4 upright without margins: 842 points for bands.
inline ReportDefinition reportOver(const QString &table, QList<ReportBand> bands)
{
    ReportDefinition definition;
    definition.name = QStringLiteral("Test");
    definition.table = table;
    definition.title = QStringLiteral("Test");
    definition.bands = std::move(bands);
    return definition;
}

// One line per page: "1: header@0 row@30 …", the object id and the item's top.
inline QStringList pageSummary(const QList<ReportLayoutEngine::Page> &pages)
{
    QStringList lines;
    for (const ReportLayoutEngine::Page &page : pages) {
        QStringList items;
        for (const ReportLayoutEngine::PlacedItem &item : page.items)
            items.append(item.object->id + QLatin1Char('@') + QString::number(item.frame.y()));
        lines.append(QString::number(page.number) + QStringLiteral(": ") + items.join(QLatin1Char(' ')));
    }
    return lines;
}

// The texts of one page's items whose object has that id, in order.
inline QStringList textsOf(const ReportLayoutEngine::Page &page, const QString &id)
{
    QStringList texts;
    for (const ReportLayoutEngine::PlacedItem &item : page.items) {
        if (item.object->id == id)
            texts.append(item.text);
    }
    return texts;
}

inline QStringList textsOf(const QList<ReportLayoutEngine::Page> &pages, const QString &id)
{
    QStringList texts;
    for (const ReportLayoutEngine::Page &page : pages)
        texts += textsOf(page, id);
    return texts;
}

// A session over a fresh shop database, in the English (US) locale so that number
// texts are predictable.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { session = file.open(); }

    // An unsaved record of the session, with these stored values.
    RecordPointer record(const QString &table, const QHash<QString, SQLiteValue> &values)
    {
        return std::make_shared<BrevastolRecord>(table, QUuid::createUuid(), values, true, session);
    }
    RecordPointer order(const QHash<QString, SQLiteValue> &values) { return record(QStringLiteral("Order"), values); }
    RecordPointer customer(const QHash<QString, SQLiteValue> &values)
    {
        return record(QStringLiteral("Customer"), values);
    }

    ReportLayoutEngine engine(const ReportDefinition &definition) const
    {
        return ReportLayoutEngine(definition, session);
    }

    UsEnglishLocale locale;
    SessionFile file;
    std::shared_ptr<DatabaseSession> session;
};

inline SQLiteValue real(double value) { return SQLiteValue::real(value); }

} // namespace brevastol::test
