/*
 * Compares the iCalendar text that CalendarFile builds from appointments with expected output,
 * from the whole file down to dates, escaping and line folding. The entries use fixed Berlin or
 * UTC moments and a fixed stamp, and the zone is passed in, so the expected values do not depend
 * on the machine's clock or zone. Escaping and folding are also tested alone, which helps to trace
 * a mismatch in the full comparison to one step. The end dates of all-day entries are held against
 * CalendarLayout too, because file and screen must agree on the last day.
 */
#include "FormModel/Calendar/CalendarFile.h"
#include "FormModel/Calendar/CalendarLayout.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace brevastol;
using Entry = CalendarFile::Entry;

namespace {

// Berlin is one hour ahead of UTC in winter and two in summer, which in 2024 starts on 31 March.
// 09:30 on 7 March is therefore 08:30Z, but 00:30 on 1 July is 22:30Z on 30 June.
const QTimeZone fileBerlin("Europe/Berlin");

QDateTime local(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), fileBerlin);
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

Entry entry(const QString &id, QDateTime from, QDateTime to, bool isAllDay, QString title, QString notes = {},
            QString location = {})
{
    return Entry{QUuid(id), std::move(from), std::move(to), isAllDay, std::move(title), std::move(notes),
                 std::move(location)};
}

// The 789 milliseconds must be cut off, not rounded: the file is expected to say 080910Z, not
// 080911Z.
const QDateTime stamp = utc(2024, 3, 5, 8, 9, 10, 789);

} // namespace

TEST(CalendarFile, AnEmptyListGivesTheCalendarAlone)
{
    EXPECT_EQ(CalendarFile::data({}, stamp, QStringLiteral("Brevastol"), fileBerlin),
              QByteArray("BEGIN:VCALENDAR\r\n"
                         "VERSION:2.0\r\n"
                         "PRODID:-//Brevastol//EN\r\n"
                         "CALSCALE:GREGORIAN\r\n"
                         "METHOD:PUBLISH\r\n"
                         "END:VCALENDAR\r\n"));
    EXPECT_EQ(CalendarFile::fileName(), QStringLiteral("appointments.ics"));
}

// Timed events in UTC, all-day events as local dates ending the day after their last,
// every escaped character, and long non-ASCII lines folded between characters.
TEST(CalendarFile, EventsByteForByte)
{
    // The entries cover, in turn: a start with half a second, which is dropped; an all-day entry
    // ending on 9 March at 15:00, which gives the exclusive end 10 March; an end one hour before
    // its start, which is written as the start; and an all-day entry whose exclusive end falls in
    // the next year.
    const QList<Entry> entries{
        entry(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"), local(2024, 3, 7, 9, 30, 15, 500),
              local(2024, 3, 7, 11, 0),
              false,
              QStringLiteral("Besprechung über die Größenänderung der Straßenbahnhaltestelle in Köln-Mülheim; Raum 3, "
                             "Etage 2 – Ärger, Übermut & Öl"),
              QStringLiteral("Bring: C:\\temp\\plan.pdf\r\nZweite Zeile\nDritte\rVierte; fünf, sechs: \"sieben\""),
              QStringLiteral("Köln, Raum 3")),
        entry(QStringLiteral("00000000-0000-0000-0000-0000000000ab"), local(2024, 3, 7, 0, 0), local(2024, 3, 9, 15, 0),
              true, QString()),
        entry(QStringLiteral("00000000-0000-0000-0000-0000000000cd"), utc(2024, 3, 8, 12, 0), utc(2024, 3, 8, 11, 0),
              false, QStringLiteral("Kurz")),
        entry(QStringLiteral("00000000-0000-0000-0000-0000000000ef"), local(2024, 12, 31, 0, 0),
              local(2024, 12, 31, 0, 0), true, QStringLiteral("Silvester"), QString(), QStringLiteral("Dach\\Terrasse")),
    };
    // Escaping comes before folding, so added backslashes count towards the 75 bytes; the first
    // SUMMARY and DESCRIPTION lines are both exactly that long. The continuation of SUMMARY begins
    // with two spaces, one from the fold and one from the text. Empty notes and locations leave
    // out their line, while an empty title keeps its SUMMARY.
    const QByteArray expected =
        "BEGIN:VCALENDAR\r\n"
        "VERSION:2.0\r\n"
        "PRODID:-//Brevastol//EN\r\n"
        "CALSCALE:GREGORIAN\r\n"
        "METHOD:PUBLISH\r\n"
        "BEGIN:VEVENT\r\n"
        "UID:6F9619FF-8B86-D011-B42D-00C04FC964FF@brevastol\r\n"
        "DTSTAMP:20240305T080910Z\r\n"
        "DTSTART:20240307T083015Z\r\n"
        "DTEND:20240307T100000Z\r\n"
        "SUMMARY:Besprechung über die Größenänderung der Straßenbahnhaltestelle\r\n"
        "  in Köln-Mülheim\\; Raum 3\\, Etage 2 – Ärger\\, Übermut & Öl\r\n"
        "DESCRIPTION:Bring: C:\\\\temp\\\\plan.pdf\\nZweite Zeile\\nDritte\\nVierte\\; fünf\r\n"
        " \\, sechs: \"sieben\"\r\n"
        "LOCATION:Köln\\, Raum 3\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\n"
        "UID:00000000-0000-0000-0000-0000000000AB@brevastol\r\n"
        "DTSTAMP:20240305T080910Z\r\n"
        "DTSTART;VALUE=DATE:20240307\r\n"
        "DTEND;VALUE=DATE:20240310\r\n"
        "SUMMARY:\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\n"
        "UID:00000000-0000-0000-0000-0000000000CD@brevastol\r\n"
        "DTSTAMP:20240305T080910Z\r\n"
        "DTSTART:20240308T120000Z\r\n"
        "DTEND:20240308T120000Z\r\n"
        "SUMMARY:Kurz\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\n"
        "UID:00000000-0000-0000-0000-0000000000EF@brevastol\r\n"
        "DTSTAMP:20240305T080910Z\r\n"
        "DTSTART;VALUE=DATE:20241231\r\n"
        "DTEND;VALUE=DATE:20250101\r\n"
        "SUMMARY:Silvester\r\n"
        "LOCATION:Dach\\\\Terrasse\r\n"
        "END:VEVENT\r\n"
        "END:VCALENDAR\r\n";
    EXPECT_EQ(CalendarFile::data(entries, stamp, QStringLiteral("Brevastol"), fileBerlin), expected);
    EXPECT_EQ(CalendarFile::text(entries, stamp, QStringLiteral("Brevastol"), fileBerlin), QString::fromUtf8(expected));
}

TEST(CalendarFile, AllDayDatesAreLocalAndGregorian)
{
    // Midnight of 7 March in Berlin is still 6 March in UTC.
    const Entry march = entry(QStringLiteral("00000000-0000-0000-0000-000000000001"), local(2024, 3, 7, 0, 0),
                              local(2024, 3, 7, 0, 0), true, QStringLiteral("A"));
    const QString text = CalendarFile::text({march}, stamp, QStringLiteral("Brevastol"), fileBerlin);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nDTSTART;VALUE=DATE:20240307\r\nDTEND;VALUE=DATE:20240308\r\n")));
    // The same moment in another zone: the zone passed in chooses the date, not the one stored in
    // the entry's times.
    const QString inUTC = CalendarFile::text({march}, stamp, QStringLiteral("Brevastol"), QTimeZone::utc());
    EXPECT_TRUE(inUTC.contains(QStringLiteral("\r\nDTSTART;VALUE=DATE:20240306\r\nDTEND;VALUE=DATE:20240307\r\n")));

    // Over the change to summer time the end is still the next calendar day.
    const Entry change = entry(QStringLiteral("00000000-0000-0000-0000-000000000002"), local(2024, 3, 30, 0, 0),
                               local(2024, 3, 31, 23, 30), true, QStringLiteral("B"));
    EXPECT_TRUE(CalendarFile::text({change}, stamp, QStringLiteral("Brevastol"), fileBerlin)
                    .contains(QStringLiteral("\r\nDTSTART;VALUE=DATE:20240330\r\nDTEND;VALUE=DATE:20240401\r\n")));

    // Timed entries are always UTC with a Z, whatever the zone.
    const Entry timed = entry(QStringLiteral("00000000-0000-0000-0000-000000000003"), local(2024, 7, 1, 0, 30),
                              local(2024, 7, 1, 1, 0), false, QStringLiteral("C"));
    EXPECT_TRUE(CalendarFile::text({timed}, stamp, QStringLiteral("Brevastol"), fileBerlin)
                    .contains(QStringLiteral("\r\nDTSTART:20240630T223000Z\r\nDTEND:20240630T230000Z\r\n")));
}

// An all-day entry that ends at midnight after its start does not reach into that day,
// as on screen; one ending later that day does.
TEST(CalendarFile, AnAllDayEntryEndingAtMidnightEndsTheDayBefore)
{
    // The strings are exclusive ends for a start at midnight on 7 March. Ending at 00:00 on 8
    // March keeps the 7th as last day and gives 0308; one minute later the 8th counts and gives
    // 0309. An entry of no length still fills its own day.
    const struct {
        QDateTime to;
        const char *end;
    } cases[] = {
        {local(2024, 3, 8, 0, 0), "20240308"},
        {local(2024, 3, 8, 0, 1), "20240309"},
        {local(2024, 3, 7, 0, 0), "20240308"},
        {local(2024, 4, 1, 0, 0), "20240401"},
    };
    for (const auto &c : cases) {
        const Entry allDay = entry(QStringLiteral("00000000-0000-0000-0000-000000000004"), local(2024, 3, 7, 0, 0), c.to,
                                   true, QStringLiteral("D"));
        EXPECT_TRUE(CalendarFile::text({allDay}, stamp, QStringLiteral("Brevastol"), fileBerlin)
                        .contains(QStringLiteral("DTEND;VALUE=DATE:") + QString::fromUtf8(c.end)))
            << c.end;
        // lastDay() is inclusive while DTEND is exclusive, hence the one day added.
        EXPECT_EQ(CalendarLayout::lastDay(allDay.from, allDay.to, fileBerlin).addDays(1).toString(QStringLiteral("yyyyMMdd")),
                  QString::fromUtf8(c.end));
    }
}

TEST(CalendarFile, Escaping)
{
    // Each pair of backslashes in these literals is one character. A backslash followed by n is
    // not a line break, so only its backslash is doubled. CR LF in that order is one break, but LF
    // CR is two, and CR CR LF is a lone CR followed by one pair. Backslashes that escaping adds
    // must not be doubled in turn.
    const struct {
        QString value;
        QString escaped;
    } cases[] = {
        {QStringLiteral("a;b,c"), QStringLiteral("a\\;b\\,c")},
        {QStringLiteral("\\"), QStringLiteral("\\\\")},
        {QStringLiteral("\\n"), QStringLiteral("\\\\n")},
        {QStringLiteral("one\r\ntwo"), QStringLiteral("one\\ntwo")},
        {QStringLiteral("\n\r"), QStringLiteral("\\n\\n")},
        {QStringLiteral("\r\r\n"), QStringLiteral("\\n\\n")},
        {QStringLiteral("x:y\"z'"), QStringLiteral("x:y\"z'")},
        {QStringLiteral("\\;"), QStringLiteral("\\\\\\;")},
        {QString(), QString()},
    };
    for (const auto &each : cases)
        EXPECT_EQ(CalendarFile::escaped(each.value), each.escaped) << each.value.toStdString();
}

TEST(CalendarFile, FoldingCountsBytesAndKeepsCharactersWhole)
{
    const QString summary = QStringLiteral("SUMMARY:");
    const QString a = QStringLiteral("a");
    // Three emoji of 4 bytes joined by two joiners of 3 bytes: 18 bytes that are seen as one
    // character.
    const QString family = QStringLiteral("👨‍👩‍👧");
    // One letter with 40 combining accents of 2 bytes each, 81 bytes in all, so a single visible
    // character that is longer than a line may be.
    QString cluster = QStringLiteral("e");
    for (int i = 0; i < 40; ++i)
        cluster += QChar(0x0301);
    ASSERT_EQ(cluster.toUtf8().size(), 81);

    // SUMMARY: takes 8 bytes, so 67 letters fill the line to 75 and a 68th moves on. After 66
    // letters one byte is left, too little for the two of é. The family would bring 68 bytes to 86
    // and moves as a whole. The long cluster stays in one piece on a line of its own, although
    // that exceeds the limit.
    const struct {
        QString line;
        QString folded;
    } cases[] = {
        {summary + a.repeated(67), summary + a.repeated(67)},
        {summary + a.repeated(68), summary + a.repeated(67) + QStringLiteral("\r\n a")},
        {summary + a.repeated(66) + QStringLiteral("é"), summary + a.repeated(66) + QStringLiteral("\r\n é")},
        {summary + a.repeated(60) + family, summary + a.repeated(60) + QStringLiteral("\r\n ") + family},
        {QStringLiteral("SUMMARY:x") + cluster + QStringLiteral("y"),
         QStringLiteral("SUMMARY:x\r\n ") + cluster + QStringLiteral("\r\n y")},
    };
    for (const auto &each : cases)
        EXPECT_EQ(CalendarFile::folded(each.line), each.folded) << each.line.toStdString();

    // A long line: every physical line at most 75 bytes, and unfolding gives the line back.
    const QString longLine = QStringLiteral("DESCRIPTION:") + QStringLiteral("é€😀a").repeated(60);
    const QString folded = CalendarFile::folded(longLine);
    const QStringList physical = folded.split(QStringLiteral("\r\n"));
    EXPECT_GT(physical.size(), 5);
    for (const QString &line : physical)
        EXPECT_LE(line.toUtf8().size(), 75);
    // No character here takes more than 4 bytes, so at 71 bytes or fewer another would still have
    // fitted. The first line reaches 74: 12 for the name, six groups of 10, and é.
    EXPECT_EQ(physical.first().toUtf8().size() > 71, true) << "the first line is filled";
    QString unfolded = folded;
    unfolded.replace(QStringLiteral("\r\n "), QString());
    EXPECT_EQ(unfolded, longLine);
}
