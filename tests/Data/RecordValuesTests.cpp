/*
 * Checks a record's values as a map from column name to SQLite value, built from two parallel
 * lists, from a hash or from written-out pairs. Lookup, defaults, unequal lists, repeated names,
 * independent changes and equality are each tried on small records. asHash walks the iterators
 * into a plain QHash, so iteration is checked apart from lookup and from the record's own
 * equality.
 */
#include "Data/RecordValues.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

SQLiteValue valuesText(const char *value)
{
    return SQLiteValue::text(QString::fromUtf8(value));
}

QHash<QString, SQLiteValue> asHash(const RecordValues &values)
{
    // A QHash replaces the value of an equal key and has no fixed order, so this shows the content
    // but neither the order nor a name met twice; the number of entries is checked through size().
    QHash<QString, SQLiteValue> hash;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        hash.insert(it.key(), it.value());
    return hash;
}

} // namespace

TEST(RecordValues, ARowReadsByColumnName)
{
    const RecordValues values({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("age")},
                              {SQLiteValue::blob("k"), valuesText("Ann"), SQLiteValue::integer(40)});
    EXPECT_EQ(values.size(), 3);
    EXPECT_EQ(values.value(QStringLiteral("name")), valuesText("Ann"));
    EXPECT_EQ(values.value(QStringLiteral("age")), SQLiteValue::integer(40));
    EXPECT_TRUE(values.contains(QStringLiteral("id")));
    // A column the record does not hold reads as null, or as the value asked for.
    EXPECT_FALSE(values.contains(QStringLiteral("Name")));
    EXPECT_TRUE(values.value(QStringLiteral("city")).isNull());
    EXPECT_EQ(values.value(QStringLiteral("city"), valuesText("none")), valuesText("none"));
    // constFind gives constEnd for a missing column, so compare the two before dereferencing, as
    // the next line can do only because "age" is present.
    EXPECT_EQ(values.constFind(QStringLiteral("city")), values.constEnd());
    EXPECT_EQ(*values.constFind(QStringLiteral("age")), SQLiteValue::integer(40));
    EXPECT_EQ(asHash(values), (QHash<QString, SQLiteValue>{{QStringLiteral("id"), SQLiteValue::blob("k")},
                                                           {QStringLiteral("name"), valuesText("Ann")},
                                                           {QStringLiteral("age"), SQLiteValue::integer(40)}}));
}

TEST(RecordValues, UnevenListsKeepOnlyThePairs)
{
    // The expected size is the shorter of the two lengths: two names with one value give 1, one
    // name with no value gives 0.
    struct Case {
        QStringList names;
        SQLiteRow row;
        qsizetype size;
    };
    const QList<Case> cases{
        {{QStringLiteral("a"), QStringLiteral("b")}, {valuesText("1")}, 1},
        {{QStringLiteral("a")}, {valuesText("1"), valuesText("2")}, 1},
        {{}, {valuesText("1")}, 0},
        {{QStringLiteral("a")}, {}, 0},
    };
    for (const Case &c : cases) {
        const RecordValues values(c.names, c.row);
        EXPECT_EQ(values.size(), c.size);
        EXPECT_EQ(values.isEmpty(), c.size == 0);
        // In the first case "b" is named but has no value at its index, so it must count as absent
        // and not as a null.
        EXPECT_FALSE(values.contains(QStringLiteral("b")));
    }
    // The last of two equal names counts, and setting it changes that one.
    RecordValues twice({QStringLiteral("a"), QStringLiteral("a")}, {valuesText("first"), valuesText("second")});
    EXPECT_EQ(twice.value(QStringLiteral("a")), valuesText("second"));
    // Changing the first "a" instead would leave lookup still answering "second", so insert and
    // value have to settle on the same entry.
    twice.insert(QStringLiteral("a"), valuesText("new"));
    EXPECT_EQ(twice.value(QStringLiteral("a")), valuesText("new"));
}

TEST(RecordValues, SettingChangesOnlyThisRecord)
{
    // Records of one page share the statement's names; each keeps its own row.
    const QStringList names{QStringLiteral("id"), QStringLiteral("name")};
    const SQLiteRow row{SQLiteValue::blob("k"), valuesText("Ann")};
    RecordValues first(names, row);
    const RecordValues second(names, row);
    // "name" exists and is replaced, "photo" is new and is added, so the size goes from 2 to 3.
    first.insert(QStringLiteral("name"), valuesText("Bob"));
    first.insert(QStringLiteral("photo"), SQLiteValue::blob("GIF"));
    EXPECT_EQ(first.value(QStringLiteral("name")), valuesText("Bob"));
    EXPECT_EQ(first.value(QStringLiteral("photo")), SQLiteValue::blob("GIF"));
    EXPECT_EQ(first.size(), 3);
    // Both records were built from the same lists before the change; a write into shared data
    // would show up here as "Bob".
    EXPECT_EQ(second.value(QStringLiteral("name")), valuesText("Ann"));
    EXPECT_FALSE(second.contains(QStringLiteral("photo")));
    EXPECT_EQ(names, (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
    EXPECT_EQ(row.at(1), valuesText("Ann"));
}

TEST(RecordValues, EqualityIgnoresTheOrderOfColumns)
{
    const RecordValues row({QStringLiteral("a"), QStringLiteral("b")}, {valuesText("1"), SQLiteValue::null()});
    const RecordValues fromMap(QHash<QString, SQLiteValue>{{QStringLiteral("b"), SQLiteValue::null()},
                                                           {QStringLiteral("a"), valuesText("1")}});
    EXPECT_EQ(row, fromMap);
    // A stored null is not the same as no column: "b" reads as null on both sides, yet the records
    // differ.
    EXPECT_FALSE(row == RecordValues(QHash<QString, SQLiteValue>{{QStringLiteral("a"), valuesText("1")}}));
    // Both sides have two columns here, so comparing sizes and reading missing names as null would
    // wrongly call them equal.
    EXPECT_FALSE(row == RecordValues({QStringLiteral("a"), QStringLiteral("c")}, {valuesText("1"), SQLiteValue::null()}));
    EXPECT_FALSE(row == RecordValues({QStringLiteral("a"), QStringLiteral("b")}, {valuesText("2"), SQLiteValue::null()}));
    EXPECT_EQ(RecordValues(), RecordValues(QHash<QString, SQLiteValue>()));
    // Written out like a map, a later entry of the same name wins, as in a map.
    const RecordValues written{{QStringLiteral("b"), SQLiteValue::null()}, {QStringLiteral("a"), valuesText("0")},
                               {QStringLiteral("a"), valuesText("1")}};
    EXPECT_EQ(written, row);
}
