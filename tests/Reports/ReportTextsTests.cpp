/*
 * Checks the strings a report layout produces: placeholders merged from a record, the text each
 * kind of report object shows, and the totals behind aggregates. Tests build records with shared
 * helpers, hand them to a layout engine together with a text or an object, and compare the exact
 * result. Totals need an order of calls: paths are registered, records are added one by one, then
 * sums, counts and formatted text are read.
 */
#include "LayoutTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

struct MergeCase {
    const char *text;
    const char *expected;
};

class ReportTextsTest : public LayoutTest {
protected:
    // The calls under test receive their record, object and totals as arguments, so a bare report
    // over Customer is enough.
    ReportLayoutEngine plain() const { return engine(reportOver(QStringLiteral("Customer"), {})); }
};

} // namespace

TEST_F(ReportTextsTest, MergedTextsFillPlaceholdersAndKeepWhatNamesNothing)
{
    // credit holds hundredths, so 123456 merges as 1,234.56, and vip is a flag whose 1 reads Yes.
    // nickname is no field and keeps its braces; city is one without a value here and merges to
    // nothing.
    const RecordPointer ann = customer({{QStringLiteral("name"), text(QStringLiteral("Ann"))},
                                        {QStringLiteral("credit"), integer(123456)},
                                        {QStringLiteral("vip"), integer(1)}});
    // A placeholder runs from its first opening brace to the next closing one, and the part
    // between must match a name exactly. So {{name} looks up "{name" and stays as written, spaces
    // are not trimmed, and the last brace of {name}{name}} has no partner and is copied.
    const QList<MergeCase> cases{
        {"Dear {name}", "Dear Ann"},
        {"Dear {nickname}", "Dear {nickname}"},
        {"Dear {city}", "Dear "},
        {"{name} owes {credit} ({vip})", "Ann owes 1,234.56 (Yes)"},
        {"{}", "{}"},
        {"Total {credit", "Total {credit"},
        {"a}b", "a}b"},
        {"{{x}", "{{x}"},
        {"{{name}", "{{name}"},
        {"{ name }", "{ name }"},
        {"no braces", "no braces"},
        {"", ""},
        {"{name}{name}}", "AnnAnn}"},
        {"\xF0\x9F\x98\x80 {name} \xC3\xA9", "\xF0\x9F\x98\x80 Ann \xC3\xA9"},
    };
    const ReportLayoutEngine layout = plain();
    for (const MergeCase &test : cases)
        EXPECT_EQ(layout.merged(QString::fromUtf8(test.text), ann), QString::fromUtf8(test.expected)) << test.text;
    // Without a record a text is returned as it stands, placeholders included.
    EXPECT_EQ(layout.merged(QStringLiteral("Dear {name}"), nullptr), QStringLiteral("Dear {name}"));
}

TEST_F(ReportTextsTest, MergedPathsFollowRelationships)
{
    SQLiteConnection &connection = session->connection();
    // The region goes in first because Ann's row stores its id. Bob gets no regionId and so has no
    // related record.
    const QUuid north = insertRow(connection, QStringLiteral("Region"), {{QStringLiteral("name"), text(QStringLiteral("North"))}});
    insertRow(connection, QStringLiteral("Customer"),
              {{QStringLiteral("name"), text(QStringLiteral("Ann"))}, {QStringLiteral("regionId"), idValue(north)}});
    insertRow(connection, QStringLiteral("Customer"), {{QStringLiteral("name"), text(QStringLiteral("Bob"))}});
    // Sorting by name fixes Ann at 0 and Bob at 1, the positions the checks below rely on.
    const auto customers = session->records(Query(QStringLiteral("Customer")).ordered(QStringLiteral("name")));
    ASSERT_EQ(customers.size(), 2);
    const ReportLayoutEngine layout = plain();
    EXPECT_EQ(layout.merged(QStringLiteral("{name} of {region.name}"), customers.at(0)), QStringLiteral("Ann of North"));
    // No related record: the field exists, so the placeholder is simply empty.
    EXPECT_EQ(layout.merged(QStringLiteral("{name} of {region.name}"), customers.at(1)), QStringLiteral("Bob of "));
    // Ann does have a region, so it is the unknown last step of the path that keeps the
    // placeholder.
    EXPECT_EQ(layout.merged(QStringLiteral("{region.nothing}"), customers.at(0)), QStringLiteral("{region.nothing}"));
}

TEST_F(ReportTextsTest, EveryKindHasItsText)
{
    const RecordPointer ann = customer({{QStringLiteral("name"), text(QStringLiteral("Ann"))},
                                        {QStringLiteral("credit"), integer(250)}});
    // The totals cover Ann's single record, so an aggregate over credit gives 250 hundredths,
    // shown as 2.50.
    ReportLayoutEngine::Totals totals;
    totals.registerPath(QStringLiteral("credit"));
    totals.add(*ann, *session);

    struct KindCase {
        ReportObjectKind kind;
        std::optional<QString> binding;
        std::optional<QString> text;
        bool withRecord;
        bool withTotals;
        const char *expected;
    };
    const QString credit = QStringLiteral("credit");
    const QString name = QStringLiteral("name");
    const QString words = QStringLiteral("words");
    // A label shows its fixed text and ignores a binding; a field does the reverse. An aggregate
    // needs totals and a binding but no record. A barcode prefers the bound value and falls back
    // to its text when the binding or the record is absent. Page numbers keep {page} and {pages},
    // so the numbers are not filled in at this stage.
    const QList<KindCase> cases{
        {ReportObjectKind::label, std::nullopt, words, true, false, "words"},
        {ReportObjectKind::label, name, std::nullopt, true, false, ""},
        {ReportObjectKind::field, name, words, true, false, "Ann"},
        {ReportObjectKind::field, credit, std::nullopt, true, false, "2.50"},
        {ReportObjectKind::field, name, words, false, false, ""},
        {ReportObjectKind::field, QStringLiteral("nothing"), std::nullopt, true, false, ""},
        {ReportObjectKind::image, name, words, true, true, ""},
        {ReportObjectKind::box, name, words, true, true, ""},
        {ReportObjectKind::chart, name, words, true, true, ""},
        {ReportObjectKind::aggregate, credit, std::nullopt, true, true, "2.50"},
        {ReportObjectKind::aggregate, credit, std::nullopt, false, true, "2.50"},
        {ReportObjectKind::aggregate, credit, std::nullopt, true, false, ""},
        {ReportObjectKind::aggregate, std::nullopt, std::nullopt, true, true, ""},
        {ReportObjectKind::pageNumber, std::nullopt, std::nullopt, true, false, "Page {page} of {pages}"},
        {ReportObjectKind::pageNumber, std::nullopt, QStringLiteral("{page}"), true, false, "{page}"},
        {ReportObjectKind::barcode, name, words, true, false, "Ann"},
        {ReportObjectKind::barcode, std::nullopt, words, true, false, "words"},
        {ReportObjectKind::barcode, name, words, false, false, "words"},
        {ReportObjectKind::barcode, std::nullopt, std::nullopt, true, false, ""},
        {ReportObjectKind::mergeText, std::nullopt, QStringLiteral("Hi {name}"), true, false, "Hi Ann"},
        {ReportObjectKind::mergeText, std::nullopt, std::nullopt, true, false, ""},
    };
    const ReportLayoutEngine layout = plain();
    for (const KindCase &test : cases) {
        ReportObject object = reportObject(QStringLiteral("o"), test.kind, 0, 10, test.binding, test.text);
        EXPECT_EQ(layout.text(object, test.withRecord ? ann : nullptr, test.withTotals ? &totals : nullptr),
                  QString::fromUtf8(test.expected))
            << test.kind.rawValue().toStdString() << " " << test.expected;
    }
}

// A text counts if it is a number from its first to its last character. Fractions, exponents and
// hexadecimal pass, while "12,5", " 7" and "7 kg" do not.
TEST_F(ReportTextsTest, TotalsCountOnlyWholeNumbersOfRegisteredPaths)
{
    ReportLayoutEngine::Totals totals;
    totals.registerPath(QStringLiteral("note"));
    totals.registerPath(QStringLiteral("total"));
    // "nan", "inf" and a number beyond the largest double are no numbers to add up.
    const QStringList notes{"12.5", "-3", "1e3", "0x10", "12,5", " 7", "7 kg", "7 ", "", "inf", "nan", "-INF", "1e400"};
    for (const QString &note : notes)
        totals.add(*order({{QStringLiteral("note"), text(note)}, {QStringLiteral("placedAt"), text(QStringLiteral("2024-05-01T10:00:00.000Z"))}}), *session);
    // This order has a total but no note, so it raises the records to 14 and leaves the note count
    // at 4.
    totals.add(*order({{QStringLiteral("total"), real(2)}}), *session);
    EXPECT_EQ(totals.records, 14);
    EXPECT_EQ(totals.counts.value(QStringLiteral("note")), 4);
    EXPECT_EQ(totals.sums.value(QStringLiteral("note")), 12.5 - 3 + 1000 + 16);
    // The average divides by the 4 numeric notes, not by the 14 records: 1025.5 / 4 = 256.375,
    // rounded to 256.38.
    EXPECT_EQ(totals.text(QStringLiteral("note"), AggregateFunction::average, 2), QStringLiteral("256.38"));
    EXPECT_EQ(totals.sums.value(QStringLiteral("total")), 2);
    EXPECT_EQ(totals.counts.value(QStringLiteral("total")), 1);
    // Paths nobody registered are not read.
    EXPECT_FALSE(totals.sums.contains(QStringLiteral("placedAt")));

    ReportLayoutEngine::Totals finite;
    finite.registerPath(QStringLiteral("note"));
    for (const char *note : {"12.5", "-3", "1e3", "0x10", "12,5"})
        finite.add(*order({{QStringLiteral("note"), text(QString::fromUtf8(note))}}), *session);
    EXPECT_EQ(finite.sums.value(QStringLiteral("note")), 12.5 - 3 + 1000 + 16);
    EXPECT_EQ(finite.text(QStringLiteral("note"), AggregateFunction::sum, 1), QStringLiteral("1,025.5"));
    EXPECT_EQ(finite.text(QStringLiteral("note"), AggregateFunction::average, 3), QStringLiteral("256.375"));
    // The count shown is the number of records, 5, although the average above divides by the 4
    // values that are numbers.
    EXPECT_EQ(finite.text(QStringLiteral("note"), AggregateFunction::count, 3), QStringLiteral("5"));
    // other was not registered: its sum reads 0, while an average over no values shows nothing.
    EXPECT_EQ(finite.text(QStringLiteral("other"), AggregateFunction::sum, 0), QStringLiteral("0"));
    EXPECT_EQ(finite.text(QStringLiteral("other"), AggregateFunction::average, 0), QString());

    // A yes/no value counts as 1 or 0; a date is no number.
    ReportLayoutEngine::Totals flags;
    flags.registerPath(QStringLiteral("vip"));
    flags.registerPath(QStringLiteral("born"));
    flags.add(*customer({{QStringLiteral("vip"), integer(1)}, {QStringLiteral("born"), text(QStringLiteral("2001-02-03"))}}), *session);
    flags.add(*customer({{QStringLiteral("vip"), integer(0)}}), *session);
    EXPECT_EQ(flags.sums.value(QStringLiteral("vip")), 1);
    EXPECT_EQ(flags.counts.value(QStringLiteral("vip")), 2);
    EXPECT_EQ(flags.counts.value(QStringLiteral("born")), 0);

    // Two of the largest numbers add up beyond what a double holds: the total shows nothing.
    ReportLayoutEngine::Totals huge;
    huge.registerPath(QStringLiteral("total"));
    // 1.7e308 is finite, but twice that passes the limit of about 1.8e308 and becomes infinity,
    // which spoils the average too. The count does not depend on the sum.
    for (int i = 0; i < 2; ++i)
        huge.add(*order({{QStringLiteral("total"), real(1.7e308)}}), *session);
    EXPECT_EQ(huge.text(QStringLiteral("total"), AggregateFunction::sum, 2), QString());
    EXPECT_EQ(huge.text(QStringLiteral("total"), AggregateFunction::average, 2), QString());
    EXPECT_EQ(huge.text(QStringLiteral("total"), AggregateFunction::count, 2), QStringLiteral("2"));
}
