/*
 * Fixes the text form of a copied record reference, which is the table name, one tab and the id in
 * upper case without braces, and checks that it survives the trip through QMimeData.
 */
#include "Data/RecordPasteboard.h"

#include <QMimeData>
#include <gtest/gtest.h>

using namespace brevastol;

TEST(RecordPasteboard, WritesAndReadsReferences)
{
    const QUuid id(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_EQ(RecordPasteboard::text(QStringLiteral("Event"), id),
              QStringLiteral("Event\t6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_TRUE(RecordPasteboard::type().endsWith(QStringLiteral(".record")));

    QMimeData data;
    RecordPasteboard::write(data, QStringLiteral("Event"), id);
    // text() yields an optional here, and parse() accepts it directly, so clipboard data without a
    // reference passes through as nullopt.
    const auto read = RecordPasteboard::parse(RecordPasteboard::text(data));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (RecordPasteboard::Reference{QStringLiteral("Event"), id}));
    EXPECT_FALSE(RecordPasteboard::text(QMimeData()));
}

TEST(RecordPasteboard, RefusesMalformedReferences)
{
    // Near misses of the valid form: a tab too many at the end or in the middle, no table name, a
    // bad id, braces, and a space for the tab.
    const char *const refused[] = {
        "Event\t6F9619FF-8B86-D011-B42D-00C04FC964FF\t",
        "Event\t\t6F9619FF-8B86-D011-B42D-00C04FC964FF",
        "\t6F9619FF-8B86-D011-B42D-00C04FC964FF",
        "Event\tnot-an-id",
        "Event\t{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
        "Event 6F9619FF-8B86-D011-B42D-00C04FC964FF",
        "",
    };
    for (const char *text : refused)
        EXPECT_FALSE(RecordPasteboard::parse(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(RecordPasteboard::parse(std::nullopt));
    // Lower-case ids are read as well.
    EXPECT_TRUE(RecordPasteboard::parse(QStringLiteral("Event\t6f9619ff-8b86-d011-b42d-00c04fc964ff")));
}
