#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace brevastol {

// Dates written by other programs, read by a fixed list of patterns (Unicode date
// pattern syntax) with the POSIX English locale in UTC, never the user's locale.
namespace DateParsing {

// Patterns with a time, always tried first.
const QStringList &timestampPatterns();
// Date-only patterns, day first before month first; each is tried only on a text
// whose separators are the pattern's own.
const QStringList &datePatterns();

// A reader of one pattern: strict, en_US_POSIX, UTC; a text without a zone is read
// as UTC and a date alone as midnight UTC. Not shared between threads.
class Reader {
public:
    explicit Reader(const QString &pattern);
    ~Reader();
    Reader(Reader &&) noexcept;
    Reader &operator=(Reader &&) noexcept;

    // The instant, when the pattern reads the whole text.
    std::optional<QDateTime> read(const QString &text) const;
    QString write(const QDateTime &moment) const;
    bool isUsable() const;

private:
    struct Format;
    std::unique_ptr<Format> m_format;
};

Reader reader(const QString &pattern);
// A reader of this thread for the pattern, made once and kept for reuse.
const Reader &sharedReader(const QString &pattern);

// The first of the eleven patterns that reads the trimmed text.
std::optional<QDateTime> parse(const QString &text);
// One pattern; a date-only pattern of the list still needs matching separators.
std::optional<QDateTime> parse(const QString &text, const QString &pattern);

// Every character that is neither a letter nor a number, in order, repeats kept.
QList<char32_t> separators(const QString &text);
// The same for a pattern, leaving out quoted literals and their quotes.
QList<char32_t> patternSeparators(const QString &pattern);

// A time of day as people write it, H:mm or H:mm:ss (hours 0-23, minutes and seconds
// 0-59), in the stored form HH:mm:ss; none for anything else. The source analysis
// proposes a time column only when every value reads here, and the import reads time
// cells here, so a proposed time column always imports.
std::optional<QString> timeOfDay(const QString &text);

// Spaces and tabs (not line breaks) trimmed from both ends: the trimming of every
// lenient reader of values.
QString trimmedOfBlanks(const QString &text);

} // namespace DateParsing

} // namespace brevastol
