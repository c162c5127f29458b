/*
 * Pins the fixed UTC text form of dates and times. Moments are written from both chrono time
 * points and QDateTime, and the reader accepts just the form with three decimals and a closing Z.
 * Writing what was read must give the same text again.
 */
#include "Schema/CanonicalFormat.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace std::chrono;

namespace {
// Adds the parts to midnight UTC, so no local time zone takes part.
sys_time<nanoseconds> at(int y, unsigned m, unsigned d, int hh, int mm, int ss, qint64 nanos)
{
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss} + nanoseconds{nanos};
}
} // namespace

TEST(CanonicalFormat, Constants)
{
    EXPECT_EQ(CanonicalFormat::date, u"yyyy-MM-dd");
    EXPECT_EQ(CanonicalFormat::time, u"HH:mm:ss");
    EXPECT_EQ(CanonicalFormat::timestamp, u"yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
    EXPECT_EQ(CanonicalFormat::utcCalendar().timeZone.offsetFromUtc(QDateTime::currentDateTimeUtc()), 0);
    EXPECT_TRUE(CanonicalFormat::utcCalendar().calendar.isGregorian());
}

TEST(CanonicalFormat, TimestampTextRoundsMillisecondsWithinTheSecond)
{
    // Milliseconds are rounded, but never carried into the next second. 499'900 ns is 0.4999 ms
    // and gives .000, 500'000 ns gives .001, and 999'600'000 ns would round to 1000 ms but stays
    // at .999, so the seconds remain 59.
    struct Case {
        sys_time<nanoseconds> moment;
        const char *expected;
    } cases[] = {
        {sys_time<nanoseconds>{}, "1970-01-01T00:00:00.000Z"},
        {at(2024, 3, 5, 9, 7, 3, 250'000'000), "2024-03-05T09:07:03.250Z"},
        {at(2024, 3, 5, 9, 7, 59, 999'600'000), "2024-03-05T09:07:59.999Z"},
        {at(2024, 3, 5, 9, 7, 3, 499'900), "2024-03-05T09:07:03.000Z"},
        {at(2024, 3, 5, 9, 7, 3, 500'000), "2024-03-05T09:07:03.001Z"},
        {at(1969, 12, 31, 23, 59, 59, 0), "1969-12-31T23:59:59.000Z"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanonicalFormat::timestampText(c.moment), QLatin1String(c.expected));

    // Short years are padded to four digits, and longer ones keep all their digits.
    EXPECT_EQ(CanonicalFormat::timestampText(QDateTime(QDate(987, 6, 1), QTime(0, 0), QTimeZone::utc())),
              QStringLiteral("0987-06-01T00:00:00.000Z"));
    EXPECT_EQ(CanonicalFormat::timestampText(QDateTime(QDate(12024, 1, 2), QTime(3, 4, 5, 6), QTimeZone::utc())),
              QStringLiteral("12024-01-02T03:04:05.006Z"));
    const QDateTime moment(QDate(2024, 3, 5), QTime(9, 7, 3, 250), QTimeZone::utc());
    EXPECT_EQ(CanonicalFormat::timestampText(moment), QStringLiteral("2024-03-05T09:07:03.250Z"));
    // The same moment seen in another zone writes the same text.
    EXPECT_EQ(CanonicalFormat::timestampText(moment.toTimeZone(QTimeZone(3600 * 5))), QStringLiteral("2024-03-05T09:07:03.250Z"));
}

TEST(CanonicalFormat, ReadsOnlyTheExactForm)
{
    const auto read = CanonicalFormat::dateFromTimestampText(QStringLiteral("2024-03-05T09:07:03.250Z"));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3, 250), QTimeZone::utc()));
    EXPECT_EQ(CanonicalFormat::timestampText(*read), QStringLiteral("2024-03-05T09:07:03.250Z"));
    // The list covers missing decimals, an offset in place of Z, wrong separators, a leading
    // character, and a month and an hour out of range.
    for (const char *bad : {"2024-03-05T09:07:03Z", "2024-03-05 09:07:03.250", "2024-03-05T09:07:03.250+01:00",
                            "2024/03/05T09:07:03.250Z", "2024-13-05T09:07:03.250Z", "", "x2024-03-05T09:07:03.250Z",
                            "2024-03-05T25:07:03.250Z"}) {
        EXPECT_FALSE(CanonicalFormat::dateFromTimestampText(QLatin1String(bad))) << bad;
    }
}
