/*
 * Carries a record in mime data as its table name, a tab and its id in upper case, under a format
 * of its own. Only this reference travels: record() parses it and looks the record up in the given
 * session, and answers null whenever a step fails.
 */
#include "Data/RecordPasteboard.h"

#include "Data/DatabaseSession.h"

#include <QMimeData>
#include <QStringList>
#include <exception>

namespace brevastol::RecordPasteboard {

QString type()
{
    return QStringLiteral("application/x-app.brevastol.record");
}

QString text(const QString &table, const QUuid &id)
{
    return table + QLatin1Char('\t') + id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<Reference> parse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char('\t'));
    // A tab within the table name would make three parts and be refused.
    if (parts.size() != 2 || parts.first().isEmpty())
        return std::nullopt;
    // Only the bare 36-character form: QUuid would also take braces.
    const QString &idText = parts.last();
    if (idText.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(idText);
    // QUuid answers malformed text with a null id, so a null result counts only if the text spells
    // it out.
    if (id.isNull() && idText != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return Reference{parts.first(), id};
}

std::optional<QString> text(const QMimeData &data)
{
    if (!data.hasFormat(type()))
        return std::nullopt;
    return QString::fromUtf8(data.data(type()));
}

void write(QMimeData &data, const QString &table, const QUuid &id)
{
    data.setData(type(), text(table, id).toUtf8());
}

RecordPointer record(const QMimeData &data, DatabaseSession &session)
{
    const auto reference = parse(text(data));
    if (!reference)
        return {};
    RecordPointer found;
    try {
        found = session.find(reference->table, reference->id);
    } catch (const std::exception &) {
        // A table the data model does not know: the drop carries nothing usable.
        return {};
    }
    // The session may still find a record that is marked as deleted.
    if (!found || found->isDeleted)
        return {};
    return found;
}

} // namespace brevastol::RecordPasteboard
