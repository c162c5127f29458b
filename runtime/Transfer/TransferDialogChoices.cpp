/*
 * Lookups and small text helpers without state of their own, apart from one constant list of
 * separators. The session is only read, and a table or name that isn't found gives an empty result
 * rather than an error.
 */
#include "Transfer/TransferDialogChoices.h"

#include "Data/DatabaseSession.h"
#include "Schema/Schema.h"
#include "Support/RuntimeText.h"

namespace brevastol::TransferDialogChoices {

const QList<Delimiter> &delimiters()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QList<Delimiter> choices{
        {QStringLiteral("Tab"), QStringLiteral("\t")},
        {QStringLiteral("Comma"), QStringLiteral(",")},
        {QStringLiteral("Semicolon"), QStringLiteral(";")},
        {QStringLiteral("Pipe"), QStringLiteral("|")},
    };
    return choices;
}

// The whole string must match: "," gives 1, while an empty or longer string gives none.
std::optional<qsizetype> delimiterIndex(const QString &delimiter)
{
    const QList<Delimiter> &choices = delimiters();
    for (qsizetype index = 0; index < choices.size(); ++index) {
        if (choices.at(index).value == delimiter)
            return index;
    }
    return std::nullopt;
}

QString trimmedName(const QString &name)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = name.size();
    // Both loops stop where start meets end, so a name of blanks alone comes out empty. For " a b"
    // plus a tab, start is 1 and end 4, which keeps "a b".
    while (start < end && blank(name.at(start)))
        ++start;
    while (end > start && blank(name.at(end - 1)))
        --end;
    return name.mid(start, end - start);
}

QStringList visibleFieldNames(const DatabaseSession &session, const QString &table)
{
    QStringList names;
    if (const std::optional<Table> found = session.schema().table(table)) {
        for (const Field &field : found->visibleFields())
            names.append(field.name);
    }
    return names;
}

std::optional<Field> field(const DatabaseSession &session, const QString &table, const QString &name)
{
    const std::optional<Table> found = session.schema().table(table);
    if (!found)
        return std::nullopt;
    for (const Field &candidate : found->fields) {
        // Case counts here. The match is returned as a copy, because `found` ends with this call.
        if (candidate.name == name)
            return candidate;
    }
    return std::nullopt;
}

QString countOf(qint64 done, qint64 total)
{
    return QString::number(done) + QStringLiteral(" of ") + QString::number(total);
}

// Only a count of exactly 1 takes `englishOne`; 0 takes `englishOther`.
QString counted(qint64 count, const QString &englishOne, const QString &englishOther)
{
    // The summaries around it are English: the count stays English too.
    return RuntimeText::format(count == 1 ? englishOne : englishOther, {QString::number(count)});
}

} // namespace brevastol::TransferDialogChoices
