/*
 * Words the result of a rename for people, carries it to and from JSON, and decides which
 * characters a name may hold. The report's two lists are written by toJson and read by fromJson
 * under the same two keys. A name check goes from the whole name to its graphemes to a single code
 * point, where ICU's character properties decide.
 */
#include "Project/SchemaRename.h"
#include "Support/TextPieces.h"

#include <QJsonArray>

#include <algorithm>
#include <unicode/uchar.h>

namespace brevastol {

namespace {

QJsonArray array(const QStringList &texts)
{
    QJsonArray values;
    for (const QString &text : texts)
        values.append(text);
    return values;
}

QStringList texts(const QJsonValue &value)
{
    // A value that is no array gives an empty list, because toArray() then returns an empty array.
    // Items that are not strings are dropped, not turned into empty texts.
    QStringList result;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isString())
            result.append(item.toString());
    }
    return result;
}

} // namespace

QString SchemaRename::Report::summary(const QString &oldName, const QString &newName) const
{
    QString text = QStringLiteral("Renamed “") + oldName + QStringLiteral("” to “") + newName + QStringLiteral("”");
    const qsizetype n = changed.size();
    if (n > 0) {
        text += QStringLiteral(" and updated ") + QString::number(n) + QStringLiteral(" reference");
        if (n != 1)
            text += QLatin1Char('s');
        text += QLatin1Char('.');
    } else {
        text += QStringLiteral(" — nothing else named it.");
    }
    const qsizetype m = toCheck.size();
    if (m > 0) {
        // "mention" is a verb here: 1 more mentions it, 2 more mention it.
        text += QLatin1Char(' ') + QString::number(m) + QStringLiteral(" more mention");
        if (m == 1)
            text += QLatin1Char('s');
        text += QStringLiteral(" it in a script, where a rewrite would have been a guess: ");
        // Names at most three places: five give the first three and then "…", while exactly three
        // are listed in full.
        text += toCheck.mid(0, 3).join(QStringLiteral(", "));
        if (m > 3)
            text += QStringLiteral(", …");
    }
    return text;
}

QJsonObject SchemaRename::Report::toJson() const
{
    return QJsonObject{{QStringLiteral("changed"), array(changed)}, {QStringLiteral("toCheck"), array(toCheck)}};
}

SchemaRename::Report SchemaRename::Report::fromJson(const QJsonObject &json)
{
    return Report{texts(json.value(QStringLiteral("changed"))), texts(json.value(QStringLiteral("toCheck")))};
}

bool SchemaRename::isIdentifierCodePoint(char32_t codePoint)
{
    if (codePoint == U'_')
        return true;
    const auto c = static_cast<UChar32>(codePoint);
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC)
           || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool SchemaRename::isIdentifierCharacter(const QString &character)
{
    // One code point takes at most two UTF-16 units, so two are enough to decode the first. An
    // empty text decodes to nothing and is refused.
    const QList<uint> codePoints = character.left(2).toUcs4();
    return !codePoints.isEmpty() && isIdentifierCodePoint(char32_t(codePoints.front()));
}

bool SchemaRename::isAcceptableName(const QString &name)
{
    // all_of is true for an empty list, so without this check an empty name would pass. "Tax_2"
    // passes below, while "Tax 2" fails on its space.
    if (name.isEmpty())
        return false;
    const QStringList characters = graphemes(name);
    return std::all_of(characters.cbegin(), characters.cend(),
                       [](const QString &character) { return isIdentifierCharacter(character); });
}

} // namespace brevastol
