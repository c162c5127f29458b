/*
 * Checks how a layout engine puts records in order, cuts the ordered list into groups and lists
 * the paths its totals read. A test fills a report definition with sorts and a group path, builds
 * an engine from it and compares the names or ranks that come back with the expected sequence.
 * Grouping joins neighbours only, so order() has to run before group() wherever equal labels may
 * lie apart. One fixture opens a database with a schema of its own, because its sort path must
 * yield numbers for one table and texts for the other.
 */
#include "LayoutTestSupport.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

const QString customerTable = QStringLiteral("Customer");
const QString orderTable = QStringLiteral("Order");

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// A record whose name holds no text yields "-" rather than being skipped, so the list keeps one
// entry per record. An empty name stays an empty string and can be told from a missing one.
QStringList namesOf(const QList<RecordPointer> &records)
{
    QStringList names;
    for (const RecordPointer &record : records)
        names.append(record->storedValue(QStringLiteral("name")).textValue().value_or(QStringLiteral("-")));
    return names;
}

ReportSort sortOn(const QString &path, bool descending = false)
{
    return ReportSort(QStringLiteral("sort.") + path, path, descending);
}

class ReportOrderTest : public LayoutTest {
protected:
    RecordPointer named(const QString &name, const QHash<QString, SQLiteValue> &more = {})
    {
        QHash<QString, SQLiteValue> values = more;
        values.insert(QStringLiteral("name"), text(name));
        return customer(values);
    }
    QStringList ordered(const QList<ReportSort> &sorts, const QList<RecordPointer> &records,
                        std::optional<QString> groupPath = std::nullopt)
    {
        ReportDefinition definition = reportOver(customerTable, {});
        definition.sorts = sorts;
        definition.groupPath = std::move(groupPath);
        return namesOf(engine(definition).order(records));
    }
};

} // namespace

// Descending is not the ascending list read backwards: b and e, both without a credit, move to the
// front but keep their input order. A sort that simply reversed its result would give e, b, d, a,
// c.
TEST_F(ReportOrderTest, SortsByValueWithMissingValuesLastAscendingAndFirstDescending)
{
    const QList<RecordPointer> records{
        named(QStringLiteral("a"), {{QStringLiteral("credit"), integer(300)}}),
        named(QStringLiteral("b")),
        named(QStringLiteral("c"), {{QStringLiteral("credit"), integer(-50)}}),
        named(QStringLiteral("d"), {{QStringLiteral("credit"), integer(1200)}}),
        named(QStringLiteral("e")),
    };
    EXPECT_EQ(ordered({sortOn(QStringLiteral("credit"))}, records), QStringList({"c", "a", "d", "b", "e"}));
    EXPECT_EQ(ordered({sortOn(QStringLiteral("credit"), true)}, records), QStringList({"b", "e", "d", "a", "c"}));
    // No sorts: input order.
    EXPECT_EQ(ordered({}, records), QStringList({"a", "b", "c", "d", "e"}));
}

// By character codes "item 10" would precede "item 9" and "Zebra" would precede "apple". The
// expected order compares 9 with 10 as numbers, and the empty name goes to the end, as a missing
// value does.
TEST_F(ReportOrderTest, TextsSortAsNamesIgnoringCaseWithDigitsAsNumbers)
{
    const QList<RecordPointer> records{named(QStringLiteral("item 10")), named(QStringLiteral("Item 9")),
                                       named(QStringLiteral("apple")), named(QStringLiteral("Zebra")),
                                       named(QString())};
    EXPECT_EQ(ordered({sortOn(QStringLiteral("name"))}, records),
              QStringList({"apple", "Item 9", "item 10", "Zebra", ""}));
}

// City decides first: Oslo holds 2 and 4, Rome holds 1, 3 and 5. Both in Oslo have vip 1 and keep
// input order; in Rome the descending vip lifts 3 above 1 and 5, which tie again.
TEST_F(ReportOrderTest, LaterSortsBreakTiesAndEqualKeysKeepInputOrder)
{
    const QList<RecordPointer> records{
        named(QStringLiteral("1"), {{QStringLiteral("city"), text(QStringLiteral("Rome"))}, {QStringLiteral("vip"), integer(0)}}),
        named(QStringLiteral("2"), {{QStringLiteral("city"), text(QStringLiteral("Oslo"))}, {QStringLiteral("vip"), integer(1)}}),
        named(QStringLiteral("3"), {{QStringLiteral("city"), text(QStringLiteral("Rome"))}, {QStringLiteral("vip"), integer(1)}}),
        named(QStringLiteral("4"), {{QStringLiteral("city"), text(QStringLiteral("Oslo"))}, {QStringLiteral("vip"), integer(1)}}),
        named(QStringLiteral("5"), {{QStringLiteral("city"), text(QStringLiteral("Rome"))}, {QStringLiteral("vip"), integer(0)}}),
    };
    EXPECT_EQ(ordered({sortOn(QStringLiteral("city")), sortOn(QStringLiteral("vip"), true)}, records),
              QStringList({"2", "4", "3", "1", "5"}));
}

// Two tables whose field "value" holds a number in one and a text in the other, so
// that one sort path gives keys of different kinds.
class MixedKindOrderTest : public ::testing::Test {
protected:
    static Schema mixedSchema()
    {
        Schema schema;
        schema.tables = {makeTable(QStringLiteral("A"), {makeField(QStringLiteral("value"), FieldType::integer),
                                                         makeField(QStringLiteral("rank"), FieldType::integer)}),
                         makeTable(QStringLiteral("B"), {makeField(QStringLiteral("value")),
                                                         makeField(QStringLiteral("rank"), FieldType::integer)})};
        return schema;
    }
    // Without a value the key is left out of the hash, which makes a gap, not a zero or an empty
    // text.
    RecordPointer make(const QString &table, std::optional<SQLiteValue> value, qint64 rank)
    {
        QHash<QString, SQLiteValue> values{{QStringLiteral("rank"), integer(rank)}};
        if (value)
            values.insert(QStringLiteral("value"), *value);
        return std::make_shared<BrevastolRecord>(table, QUuid::createUuid(), values, true, session);
    }
    QList<qint64> ranks(const QList<RecordPointer> &records)
    {
        QList<qint64> result;
        for (const RecordPointer &record : records)
            result.append(record->storedValue(QStringLiteral("rank")).integerValue().value_or(-1));
        return result;
    }
    // The definition names table A, yet order() takes the records it is given, including those of
    // B. The value sort stays ascending; only the direction of the tie-breaking rank varies.
    ReportLayoutEngine engine(bool rankDescending) const
    {
        ReportDefinition definition = reportOver(QStringLiteral("A"), {});
        definition.sorts = {ReportSort(QStringLiteral("s1"), QStringLiteral("value"), false),
                            ReportSort(QStringLiteral("s2"), QStringLiteral("rank"), rankDescending)};
        return ReportLayoutEngine(definition, session);
    }

    // Members are initialised in declaration order, so the file must stand above the session that
    // is opened from it. Destruction runs the other way round and drops the fixture's session
    // pointer first.
    SessionFile file{mixedSchema(), QStringLiteral("mixed.sqlite")};
    std::shared_ptr<DatabaseSession> session = file.open();
};

TEST_F(MixedKindOrderTest, KeysOfDifferentKindsLeaveThePairInInputOrder)
{
    // A number and a text: neither comes first, and the rank is not asked although it
    // would put them the other way round.
    const QList<RecordPointer> records{make(QStringLiteral("A"), integer(5), 2),
                                       make(QStringLiteral("B"), text(QStringLiteral("x")), 1)};
    EXPECT_EQ(ranks(engine(false).order(records)), QList<qint64>({2, 1}));
    EXPECT_EQ(ranks(engine(true).order(records)), QList<qint64>({2, 1}));
    // Equal keys do consult the rank.
    const QList<RecordPointer> equal{make(QStringLiteral("A"), integer(5), 2), make(QStringLiteral("A"), integer(5), 1)};
    EXPECT_EQ(ranks(engine(false).order(equal)), QList<qint64>({1, 2}));
}

TEST_F(MixedKindOrderTest, MixedKindsInALargeListNeitherCrashNorLoseRecords)
{
    // Numbers, texts and gaps at one path give no strict weak ordering, which a library
    // sort may answer with anything; the report's own sort only has to stay sane.
    QList<RecordPointer> records;
    // The remainders give 667 numbers, 667 texts and 666 gaps, since 1998 and 1999 fall to the
    // first two cases.
    for (int i = 0; i < 2000; ++i) {
        switch (i % 3) {
        // Numbers range from 0 to 100 and texts from t0 to t16, so both kinds repeat and ties
        // occur; i = 3 gives 111 % 101 = 10. The loop index serves as a unique rank.
        case 0: records.append(make(QStringLiteral("A"), integer((i * 37) % 101), i)); break;
        case 1: records.append(make(QStringLiteral("B"), text(QStringLiteral("t") + QString::number(i % 17)), i)); break;
        default: records.append(make(QStringLiteral("A"), std::nullopt, i)); break;
        }
    }
    const QList<RecordPointer> once = engine(true).order(records);
    ASSERT_EQ(once.size(), records.size());
    // Equal sizes alone would miss one record appearing twice while another vanished. The set
    // keeps distinct pointers, so 2000 of them in a list of 2000 rule that out.
    QSet<BrevastolRecord *> seen;
    for (const RecordPointer &record : once)
        seen.insert(record.get());
    EXPECT_EQ(seen.size(), records.size());
    EXPECT_EQ(engine(true).order(records), once);
    // Whatever happens among the others, records without a value end the list, their
    // rank descending.
    QList<qint64> last;
    // 666 is the number of records built without a value, so this tail starts at index 1334 and
    // must hold nothing else.
    for (qsizetype i = once.size() - 666; i < once.size(); ++i) {
        EXPECT_TRUE(once.at(i)->storedValue(QStringLiteral("value")).isNull());
        last.append(once.at(i)->storedValue(QStringLiteral("rank")).integerValue().value_or(-1));
    }
    // Read from the back the ranks must rise, which means they fall from front to back: 1997
    // first, 2 last.
    EXPECT_TRUE(std::is_sorted(last.rbegin(), last.rend()));
}

// Oslo comes first with c, then Rome, where the credit sort still works within the group and puts
// d with 9 before a with 1; b has no city and ends the list. Had the descending city sort survived
// in front, b would lead.
TEST_F(ReportOrderTest, GroupPathSortsFirstAndReplacesOwnSortsOnIt)
{
    const QList<RecordPointer> records{
        named(QStringLiteral("a"), {{QStringLiteral("city"), text(QStringLiteral("Rome"))}, {QStringLiteral("credit"), integer(1)}}),
        named(QStringLiteral("b"), {{QStringLiteral("credit"), integer(3)}}),
        named(QStringLiteral("c"), {{QStringLiteral("city"), text(QStringLiteral("Oslo"))}, {QStringLiteral("credit"), integer(2)}}),
        named(QStringLiteral("d"), {{QStringLiteral("city"), text(QStringLiteral("Rome"))}, {QStringLiteral("credit"), integer(9)}}),
    };
    // The descending sort on the group path is dropped; the group path sorts ascending.
    EXPECT_EQ(ordered({sortOn(QStringLiteral("city"), true), sortOn(QStringLiteral("credit"), true)}, records,
                      QStringLiteral("city")),
              QStringList({"c", "d", "a", "b"}));
}

TEST_F(ReportOrderTest, GroupsAreRunsOfEqualDisplayText)
{
    ReportDefinition definition = reportOver(customerTable, {});
    const QList<RecordPointer> records{
        named(QStringLiteral("a"), {{QStringLiteral("city"), text(QStringLiteral("Rome"))}}),
        named(QStringLiteral("b")),
        named(QStringLiteral("c"), {{QStringLiteral("city"), text(QStringLiteral("Oslo"))}}),
        named(QStringLiteral("d"), {{QStringLiteral("city"), text(QStringLiteral("Rome"))}}),
    };
    // Without a group path: one group of everything, or none without records.
    auto groups = engine(definition).group(records);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.front().label, QString());
    EXPECT_EQ(groups.front().records, records);
    EXPECT_TRUE(engine(definition).group({}).isEmpty());

    definition.groupPath = QStringLiteral("city");
    const ReportLayoutEngine grouped = engine(definition);
    groups = grouped.group(grouped.order(records));
    QStringList labels;
    for (const auto &group : groups)
        labels.append(group.label + QLatin1Char('=') + namesOf(group.records).join(QLatin1Char(',')));
    EXPECT_EQ(labels, QStringList({"Oslo=c", "Rome=a,d", "=b"}));

    // Not ordered: the same label twice makes two runs.
    groups = grouped.group(records);
    // In input order the labels read Rome, empty, Oslo, Rome. Only neighbours are joined, so the
    // two Romes stay apart.
    EXPECT_EQ(groups.size(), 4);

    // A yes/no group path groups by its display text.
    definition.groupPath = QStringLiteral("vip");
    // The stored numbers 1 and 2 differ but both display as Yes, so they share a group. Comparing
    // the stored values would make two.
    const QList<RecordPointer> flags{named(QStringLiteral("x"), {{QStringLiteral("vip"), integer(1)}}),
                                     named(QStringLiteral("y"), {{QStringLiteral("vip"), integer(2)}})};
    groups = engine(definition).group(flags);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.front().label, QStringLiteral("Yes"));
}

// An unresolved path gives both records the same empty label, so it neither separates groups nor
// changes the order, and the report's own descending name sort still decides: b, a.
TEST_F(ReportOrderTest, GroupPathThatNamesNothingKeepsEveryRecordInOneGroup)
{
    ReportDefinition definition = reportOver(customerTable, {});
    definition.groupPath = QStringLiteral("nowhere");
    definition.sorts = {sortOn(QStringLiteral("name"), true)};
    const ReportLayoutEngine grouped = engine(definition);
    const auto groups = grouped.group(grouped.order({named(QStringLiteral("a")), named(QStringLiteral("b"))}));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.front().label, QString());
    EXPECT_EQ(namesOf(groups.front().records), QStringList({"b", "a"}));
}

TEST_F(ReportOrderTest, RelationshipPathsSortAndGroupThroughRelatedRecords)
{
    SQLiteConnection &connection = session->connection();
    const QUuid north = insertRow(connection, QStringLiteral("Region"), {{QStringLiteral("name"), text(QStringLiteral("North"))}});
    const QUuid east = insertRow(connection, QStringLiteral("Region"), {{QStringLiteral("name"), text(QStringLiteral("East"))}});
    // A null id leaves regionId out, which gives a customer without a region.
    const auto add = [&](const char *name, const QUuid &region) {
        QHash<QString, SQLiteValue> values{{QStringLiteral("name"), text(str(name))}};
        if (!region.isNull())
            values.insert(QStringLiteral("regionId"), idValue(region));
        insertRow(connection, customerTable, values);
    };
    add("Ann", north);
    add("Bob", east);
    add("Cid", QUuid());
    add("Dee", north);
    add("Eve", QUuid());
    // Asking for name order fixes the input sequence Ann, Bob, Cid, Dee, Eve that ties fall back
    // on.
    const QList<RecordPointer> records = session->records(Query(customerTable).ordered(QStringLiteral("name")));

    ReportDefinition definition = reportOver(customerTable, {});
    definition.groupPath = QStringLiteral("region.name");
    const ReportLayoutEngine grouped = engine(definition);
    QStringList labels;
    for (const auto &group : grouped.group(grouped.order(records)))
        labels.append(group.label + QLatin1Char('=') + namesOf(group.records).join(QLatin1Char(',')));
    // Dee joins Ann although Bob and Cid lay between them, since ordering by the region's name
    // brings equal ones together. The customers without a region form the last group.
    EXPECT_EQ(labels, QStringList({"East=Bob", "North=Ann,Dee", "=Cid,Eve"}));
}

// Object b is skipped because it is no aggregate and c because it names no path. Repeated paths
// stay, so "total" appears twice, once per object, and e in the second footer band is not reached.
TEST_F(LayoutTest, AggregatePathsComeFromTheFirstBandOfTheKind)
{
    const ReportDefinition definition = reportOver(
        orderTable, {reportBand(BandKind::groupFooter, 20,
                                {reportObject(QStringLiteral("a"), ReportObjectKind::aggregate, 0, 10, QStringLiteral("total")),
                                 reportObject(QStringLiteral("b"), ReportObjectKind::field, 0, 10, QStringLiteral("number")),
                                 reportObject(QStringLiteral("c"), ReportObjectKind::aggregate),
                                 reportObject(QStringLiteral("d"), ReportObjectKind::aggregate, 0, 10, QStringLiteral("total"))}),
                     reportBand(BandKind::groupFooter, 20,
                                {reportObject(QStringLiteral("e"), ReportObjectKind::aggregate, 0, 10, QStringLiteral("number"))})});
    EXPECT_EQ(engine(definition).aggregatePaths(BandKind::groupFooter), QStringList({"total", "total"}));
    EXPECT_TRUE(engine(definition).aggregatePaths(BandKind::reportFooter).isEmpty());
}
