/*
 * Finds a colour pair for an appointment from the texts it is given. resolve tries its sources in
 * turn and passes over text that swatch can't read, so it ends with a swatch for any input. The
 * hash picks by position, so adding, removing or moving table entries changes the colours of kinds
 * that nobody chose a colour for.
 */
#include "FormModel/Calendar/CalendarPalette.h"

#include <QChar>

namespace brevastol::CalendarPalette {

namespace {

bool isHexDigit(QChar character)
{
    return (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
        || (character >= QLatin1Char('a') && character <= QLatin1Char('f'))
        || (character >= QLatin1Char('A') && character <= QLatin1Char('F'));
}

// Blanks in the sense of the kind rule: spaces and tabs, but not line breaks.
bool isBlank(QChar character)
{
    // isSpace also accepts line breaks, so they are ruled out first; a kind holding just a line
    // break therefore counts as a kind.
    return character != QLatin1Char('\n') && character != QLatin1Char('\r') && character != QChar(0x2028)
        && character != QChar(0x2029) && character != QChar(0x0B) && character != QChar(0x0C)
        && character != QChar(0x85) && character.isSpace();
}

// True for empty text as well.
bool isBlankOnly(const QString &text)
{
    for (const QChar character : text) {
        if (!isBlank(character))
            return false;
    }
    return true;
}

} // namespace

const QList<Swatch> &swatches()
{
    static const QList<Swatch> table{
        {QStringLiteral("blue"), QStringLiteral("#3B76E8"), QStringLiteral("#6FA0FF")},
        {QStringLiteral("green"), QStringLiteral("#1E8E4E"), QStringLiteral("#4CC57F")},
        {QStringLiteral("orange"), QStringLiteral("#D2691E"), QStringLiteral("#F0964B")},
        {QStringLiteral("purple"), QStringLiteral("#7A4DD1"), QStringLiteral("#A98CF5")},
        {QStringLiteral("red"), QStringLiteral("#C8322F"), QStringLiteral("#F2685F")},
        {QStringLiteral("teal"), QStringLiteral("#0E8080"), QStringLiteral("#3FBFBF")},
        {QStringLiteral("pink"), QStringLiteral("#C43A78"), QStringLiteral("#F07AAE")},
        {QStringLiteral("brown"), QStringLiteral("#8A6244"), QStringLiteral("#C2926C")},
        {QStringLiteral("indigo"), QStringLiteral("#4B4BC4"), QStringLiteral("#8B8BF0")},
        {QStringLiteral("graphite"), QStringLiteral("#5B6270"), QStringLiteral("#98A0AE")},
    };
    return table;
}

const Swatch &fallback()
{
    // Depends on blue staying at the head of the table.
    return swatches().first();
}

std::optional<Swatch> swatch(const QString &named)
{
    QString text = named.trimmed().toLower();
    if (text.isEmpty())
        return std::nullopt;
    for (const Swatch &entry : swatches()) {
        if (entry.name == text)
            return entry;
    }
    // Comes after the name search, so "#blue" is no name and fails the length check.
    if (text.startsWith(QLatin1Char('#')))
        text.remove(0, 1);
    if (text.size() != 3 && text.size() != 6)
        return std::nullopt;
    for (const QChar character : std::as_const(text)) {
        if (!isHexDigit(character))
            return std::nullopt;
    }
    // Each digit is doubled: "3af" becomes "33aaff" and gives the same swatch as "#33AAFF".
    if (text.size() == 3)
        text = QString(text.at(0)).repeated(2) + QString(text.at(1)).repeated(2) + QString(text.at(2)).repeated(2);
    const QString colour = QLatin1Char('#') + text.toUpper();
    return Swatch{colour, colour, colour};
}

qint64 stableIndex(const QString &key, qint64 among)
{
    if (among < 1)
        return 0;
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : key.toLower().toUtf8()) {
        // Going through quint8 keeps bytes above 127 from being sign-extended where char is
        // signed, which would give another hash there.
        hash ^= quint64(quint8(byte));
        // Unsigned overflow wraps modulo 2^64, as the hash requires.
        hash *= 1099511628211ULL;
    }
    // The remainder is taken while still unsigned, so the index can't be negative.
    return qint64(hash % quint64(among));
}

Swatch swatchForKey(const QString &key)
{
    return swatches().at(stableIndex(key, swatches().size()));
}

Swatch resolve(const std::optional<QString> &own, const std::optional<QString> &kind,
               const std::optional<QMap<QString, QString>> &chosen)
{
    if (own) {
        if (const auto found = swatch(*own))
            return *found;
    }
    if (kind && !isBlankOnly(*kind)) {
        if (chosen) {
            const auto entry = chosen->constFind(*kind);
            if (entry != chosen->constEnd()) {
                // A chosen colour that can't be read falls through to the hash, not to the
                // fallback.
                if (const auto found = swatch(*entry))
                    return *found;
            }
        }
        // The kind is hashed untrimmed, so a trailing blank can change its colour, while upper or
        // lower case can't.
        return swatchForKey(*kind);
    }
    return fallback();
}

} // namespace brevastol::CalendarPalette
