/*
 * Turns a model's answer into a Plan or a list of questions, reading loosely and keeping what is
 * usable. jsonObject() cuts the JSON out of the answer; readPlan() then reads tables,
 * relationships, windows, reports and scripts in that order, because each later section is checked
 * against names kept from an earlier one. A section that yields nothing falls back to the previous
 * plan, so an answer may hold just the parts that change. Entries that cannot be used are dropped,
 * many of them with a complaint for the developer. Apart from fixed word lists, nothing is kept
 * between calls.
 */
#include "assistant/PlanReading.h"

#include "Schema/FieldType.h"
#include "Schema/Schema.h"
#include "Transfer/SafeName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMap>

namespace brevastol {

namespace {

// Absent and of another type are the same to the caller: the number 5 is not turned into "5". An
// empty string does count as present.
std::optional<QString> text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Takes a real JSON boolean and nothing else. The string "true" counts as absent, and the caller's
// value_or() then decides.
std::optional<bool> boolean(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

// A list holding anything but objects counts as absent, and an absent list as empty.
QList<QJsonObject> objects(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return {};
    QList<QJsonObject> entries;
    for (const QJsonValue element : value.toArray()) {
        if (!element.isObject())
            return {};
        entries.append(element.toObject());
    }
    return entries;
}

// All or nothing, as with objects(): ["name", 3] gives an empty list, not ["name"]. For the
// columns of a report this means that the whole report is left out.
QStringList texts(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return {};
    QStringList entries;
    for (const QJsonValue element : value.toArray()) {
        if (!element.isString())
            return {};
        entries.append(element.toString());
    }
    return entries;
}

// Asks FieldType for its names instead of listing them, so a type added there is accepted here
// without a change.
QStringList fieldTypeNames()
{
    QStringList names;
    for (const FieldType type : FieldType::allCases())
        names.append(type.rawValue());
    return names;
}

// Blanks and tabs, not line breaks: a direction name that ends in a line break keeps it.
bool isBlankOnALine(QChar c)
{
    // The category also covers spaces other than the ordinary one, such as the no-break space.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Start and end enclose what is kept, with end exclusive. For a text of blanks alone the first
// loop runs up to the end, the second has nothing to do and the result is empty.
// QString::trimmed() would not serve here because it also removes line breaks.
QString trimmedOnALine(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOnALine(text.at(start)))
        ++start;
    while (end > start && isBlankOnALine(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The name that SafeName::field returns, not the one in the answer, is what relationships, windows
// and reports are later compared with. Tables and fields without a name are passed over without a
// complaint.
QList<PlannedTable> readTables(const QJsonObject &object, QStringList &complaints)
{
    static const QStringList typeNames = fieldTypeNames();
    QList<PlannedTable> tables;
    QStringList tableNames;
    for (const QJsonObject &entry : objects(object, QStringLiteral("tables"))) {
        const std::optional<QString> written = text(entry, QStringLiteral("name"));
        if (entry.isEmpty() || !written)
            continue;
        // Is given the names of the tables kept so far, so the order of the tables in the answer
        // can matter to the result.
        PlannedTable table{SafeName::field(*written, tableNames), {}};
        QStringList fieldNames;
        for (const QJsonObject &fieldEntry : objects(entry, QStringLiteral("fields"))) {
            const std::optional<QString> fieldName = text(fieldEntry, QStringLiteral("name"));
            if (fieldEntry.isEmpty() || !fieldName)
                continue;
            // A missing type means text. Lower-casing lets "Date" match "date", and the lower-case
            // form is what goes into the plan.
            const QString type = text(fieldEntry, QStringLiteral("type")).value_or(QStringLiteral("text")).toLower();
            if (!typeNames.contains(type)) {
                complaints.append(QStringLiteral("%1.%2 wanted the type “%3”, which does not exist — left out.")
                                      .arg(table.name, *fieldName, type));
                continue;
            }
            if (Schema::systemFieldNames().contains(*fieldName)) {
                complaints.append(
                    QStringLiteral("%1.%2 is maintained by the database itself — left out.").arg(table.name, *fieldName));
                continue;
            }
            // fieldNames starts empty for each table, so fields of different tables do not affect
            // each other's names. Both flags are false unless the answer holds a real boolean.
            PlannedField field{SafeName::field(*fieldName, fieldNames), type,
                               boolean(fieldEntry, QStringLiteral("required")).value_or(false),
                               boolean(fieldEntry, QStringLiteral("unique")).value_or(false)};
            // The name has to be noted before the next line moves the field away; afterwards
            // field.name could no longer be relied on.
            fieldNames.append(field.name);
            table.fields.append(std::move(field));
        }
        // A table whose fields were all refused goes too. Its name has not been noted at this
        // point, so it does not count as taken for the tables that follow.
        if (table.fields.isEmpty()) {
            complaints.append(QStringLiteral("The table “%1” came back with no usable field — left out.").arg(table.name));
            continue;
        }
        tableNames.append(table.name);
        tables.append(std::move(table));
    }
    return tables;
}

QList<PlannedRelationship> readRelationships(const QJsonObject &object, const QStringList &tableNames,
                                             QStringList &complaints)
{
    QList<PlannedRelationship> relationships;
    for (const QJsonObject &entry : objects(object, QStringLiteral("relationships"))) {
        const std::optional<QString> one = text(entry, QStringLiteral("one"));
        const std::optional<QString> many = text(entry, QStringLiteral("many"));
        // The two optionals are tested before they are read, so the order of the conditions
        // matters. A relationship from a table to itself is refused here as well.
        if (entry.isEmpty() || !one || !many || !tableNames.contains(*one) || !tableNames.contains(*many)
            || *one == *many) {
            complaints.append(QStringLiteral("A relationship named tables that are not there — left out."));
            continue;
        }
        // A missing name becomes an empty string, and so does one made of blanks, so the test
        // below covers both cases.
        const QString nameFromMany = trimmedOnALine(text(entry, QStringLiteral("nameFromMany")).value_or(QString()));
        const QString nameFromOne = trimmedOnALine(text(entry, QStringLiteral("nameFromOne")).value_or(QString()));
        // One missing direction is enough to refuse the relationship; no name is made up for it.
        if (nameFromMany.isEmpty() || nameFromOne.isEmpty()) {
            complaints.append(QStringLiteral("The relationship between “%1” and “%2” came back without a name for both "
                                             "directions, so it was left out. Add it in the diagram and give it the "
                                             "names you want.")
                                  .arg(*one, *many));
            continue;
        }
        relationships.append({*one, *many, nameFromMany, nameFromOne});
    }
    return relationships;
}

// The table must match a kept table name exactly, while the window's own name is reduced to
// letters and digits. Scripts refer to the window by that reduced name.
QList<PlannedWindow> readWindows(const QJsonObject &object, const QStringList &tableNames, QStringList &complaints)
{
    QList<PlannedWindow> windows;
    for (const QJsonObject &entry : objects(object, QStringLiteral("windows"))) {
        const std::optional<QString> name = text(entry, QStringLiteral("name"));
        const std::optional<QString> table = text(entry, QStringLiteral("table"));
        const std::optional<QString> shapeText = text(entry, QStringLiteral("shape"));
        // A shape that is missing or not understood stays empty and is refused below together with
        // unknown tables, under the same complaint.
        const std::optional<PlannedWindow::Shape> shape =
            shapeText ? PlanReading::windowShape(*shapeText) : std::nullopt;
        if (entry.isEmpty() || !name || !table || !tableNames.contains(*table) || !shape) {
            complaints.append(QStringLiteral("A window named a table that is not there — left out."));
            continue;
        }
        // "Customer List" becomes "CustomerList", a name that can stand as one piece of a "forms/"
        // path. A name such as "--" leaves nothing, and the window is then passed over.
        const QString usable = PlanReading::lettersAndDigits(*name);
        if (usable.isEmpty())
            continue;
        windows.append({usable, *table, *shape});
    }
    return windows;
}

// Unknown columns are taken out one by one, and the report survives as long as one column remains.
// A grouping or sorting by an unknown column is dropped without costing the report.
QList<PlannedReport> readReports(const QJsonObject &object, const QList<PlannedTable> &tables, QStringList &complaints)
{
    QMap<QString, QSet<QString>> fieldsOf;
    for (const auto &[name, fields] : PlanReading::fieldNamesByTable(tables))
        fieldsOf.insert(name, fields);
    QList<PlannedReport> reports;
    for (const QJsonObject &entry : objects(object, QStringLiteral("reports"))) {
        const std::optional<QString> name = text(entry, QStringLiteral("name"));
        const std::optional<QString> table = text(entry, QStringLiteral("table"));
        if (entry.isEmpty() || !name || !table || !fieldsOf.contains(*table)) {
            complaints.append(QStringLiteral("A report named a table that is not there — left out."));
            continue;
        }
        // operator[] on a map inserts a missing key, but contains() has just shown that this one
        // is there. The map does not change during the loop, so the lambdas can hold on to the
        // reference.
        const QSet<QString> &fields = fieldsOf[*table];
        // Keeps the order of the answer, and repeated names too.
        const auto known = [&fields](const QStringList &names) {
            QStringList kept;
            for (const QString &column : names) {
                if (PlanReading::isKnownColumn(column, fields))
                    kept.append(column);
            }
            return kept;
        };
        const auto knownOne = [&](const QString &key) -> std::optional<QString> {
            const std::optional<QString> column = text(entry, key);
            if (column && PlanReading::isKnownColumn(*column, fields))
                return column;
            return std::nullopt;
        };
        PlannedReport report;
        report.columns = known(texts(entry, QStringLiteral("columns")));
        // Decided before the remaining values are read, because a report without columns has
        // nothing to show.
        if (report.columns.isEmpty()) {
            complaints.append(QStringLiteral("The report “%1” had no column that exists — left out.").arg(*name));
            continue;
        }
        report.name = *name;
        report.table = *table;
        report.title = text(entry, QStringLiteral("title")).value_or(*name);
        report.groupBy = knownOne(QStringLiteral("groupBy"));
        report.sortBy = knownOne(QStringLiteral("sortBy"));
        report.totals = known(texts(entry, QStringLiteral("totals")));
        // Without a usable value in the answer, seven or more columns turn the page. Only kept
        // columns count: eight named with two unknown leaves six, so the report stays upright. An
        // explicit false holds even for a wide report.
        report.landscape = boolean(entry, QStringLiteral("landscape")).value_or(report.columns.size() >= 7);
        reports.append(std::move(report));
    }
    return reports;
}

// Checks just where a script belongs. The source is passed on as written, and
// PlanBuilder::addScripts() tests the exact path, the syntax and the names once the forms exist.
QList<PlannedScript> readScripts(const QJsonObject &object, const QList<PlannedWindow> &windows,
                                 QStringList &complaints)
{
    QList<PlannedScript> scripts;
    for (const QJsonObject &entry : objects(object, QStringLiteral("scripts"))) {
        const std::optional<QString> path = text(entry, QStringLiteral("path"));
        const std::optional<QString> source = text(entry, QStringLiteral("source"));
        // Application and table scripts are the builder's to write, never a model's.
        if (entry.isEmpty() || !path || !source || !path->startsWith(QLatin1String("forms/"))
            || !path->endsWith(QLatin1String(".js")))
            continue;
        // Takes the same piece of the path as formOfPath() in PlanBuilder, so both agree on the
        // form that a script belongs to. "forms/Orders/save.onClick.js" gives "Orders".
        const QString window = path->split(QLatin1Char('/'), Qt::SkipEmptyParts).value(1);
        if (!PlanReading::hasWindow(window, windows)) {
            complaints.append(
                QStringLiteral("A script was written for “%1”, which is not one of the windows — left out.").arg(window));
            continue;
        }
        scripts.append({*path, *source});
    }
    return scripts;
}

// A section that came out empty keeps what the earlier rounds gave; one that yields
// anything replaces it whole.
template<typename Entry>
QList<Entry> orPrevious(QList<Entry> read, const std::optional<Plan> &previous, QList<Entry> Plan::*section)
{
    // An answer with "reports": [] therefore keeps the earlier reports; an empty list cannot clear
    // a section. Without a previous plan the empty list stands. `section` points to a member of
    // Plan, which lets one template serve lists of different entry types.
    if (read.isEmpty() && previous)
        return (*previous).*section;
    return read;
}

} // namespace

// windowShape() understands both words, so a shape written out this way can be read back.
QString PlannedWindow::rawValue(Shape shape)
{
    return shape == Shape::list ? QStringLiteral("list") : QStringLiteral("sheet");
}

// Takes everything from the first opening brace to the last closing one, so text around the JSON
// does no harm: in "Here it is: {...} Done." only the braces and their content are parsed. Two
// objects side by side end up in one piece, which does not parse, and the result is empty.
std::optional<QJsonObject> PlanReading::jsonObject(const QString &answer)
{
    const qsizetype first = answer.indexOf(QLatin1Char('{'));
    const qsizetype last = answer.lastIndexOf(QLatin1Char('}'));
    // Covers an answer without braces and one whose last closing brace stands before the first
    // opening one, where the length for mid() would not be positive.
    if (first < 0 || last < 0 || last <= first)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(first, last - first + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The complaints of all sections gather in one list, in reading order. They come from reading this
// answer, so a section taken over from the previous plan adds none of its own.
PlanReading::Reading PlanReading::readPlan(const QJsonObject &object, const std::optional<Plan> &previous)
{
    Reading reading;
    Plan &plan = reading.plan;
    QStringList &complaints = reading.complaints;

    plan.tables = orPrevious(readTables(object, complaints), previous, &Plan::tables);
    // Collected after the fallback, so an answer that sends only new relationships or windows can
    // still name the tables of an earlier round.
    QStringList tableNames;
    for (const PlannedTable &table : plan.tables)
        tableNames.append(table.name);

    plan.relationships = orPrevious(readRelationships(object, tableNames, complaints), previous, &Plan::relationships);
    plan.windows = orPrevious(readWindows(object, tableNames, complaints), previous, &Plan::windows);
    plan.reports = orPrevious(readReports(object, plan.tables, complaints), previous, &Plan::reports);
    // Checked against plan.windows as just settled, which may be the earlier windows if this
    // answer brought none.
    plan.scripts = orPrevious(readScripts(object, plan.windows, complaints), previous, &Plan::scripts);
    // Differs from the lists: a summary that is present but empty does replace the earlier one.
    // Only a missing summary, or one that is not a string, falls back.
    if (const std::optional<QString> summary = text(object, QStringLiteral("summary")))
        plan.summary = *summary;
    else if (previous)
        plan.summary = previous->summary;
    return reading;
}

// Questions that cannot be used are dropped without a complaint, so the result may be shorter than
// the list in the answer, or empty.
QList<PlanQuestion> PlanReading::readQuestions(const QJsonObject &object)
{
    QList<PlanQuestion> questions;
    for (const QJsonObject &entry : objects(object, QStringLiteral("questions"))) {
        if (std::optional<PlanQuestion> question = readQuestion(entry))
            questions.append(std::move(*question));
    }
    return questions;
}

std::optional<PlanQuestion> PlanReading::readQuestion(const QJsonObject &entry)
{
    const std::optional<QString> id = text(entry, QStringLiteral("id"));
    const std::optional<QString> question = text(entry, QStringLiteral("text"));
    const QStringList options = texts(entry, QStringLiteral("options"));
    // With fewer than two options there is nothing to choose between. The test also guarantees
    // that options.first() below has an element to return.
    if (!id || !question || options.size() < 2)
        return std::nullopt;
    // At most four options are kept; of six, the last two are cut off. Without a fallback in the
    // answer the first option takes its place.
    return PlanQuestion{*id, *question, options.mid(0, 4),
                        text(entry, QStringLiteral("fallback")).value_or(options.first())};
}

// Accepts several English and German words for the two shapes, in upper or lower case. "table"
// means a list and "form" a sheet. The word has to match as a whole and blanks are not trimmed, so
// " list" gives no shape.
std::optional<PlannedWindow::Shape> PlanReading::windowShape(const QString &text)
{
    static const QStringList lists{QStringLiteral("list"), QStringLiteral("table"), QStringLiteral("grid"),
                                   QStringLiteral("browser"), QStringLiteral("liste")};
    static const QStringList sheets{QStringLiteral("sheet"),  QStringLiteral("form"),  QStringLiteral("detail"),
                                    QStringLiteral("entry"),  QStringLiteral("record"), QStringLiteral("maske"),
                                    QStringLiteral("formular")};
    const QString word = text.toLower();
    if (lists.contains(word))
        return PlannedWindow::Shape::list;
    if (sheets.contains(word))
        return PlannedWindow::Shape::sheet;
    return std::nullopt;
}

// Goes by code points, not by QChar, so a letter stored as a surrogate pair is judged and kept
// whole. Letters outside ASCII stay: "Aufträge 2" becomes "Aufträge2".
QString PlanReading::lettersAndDigits(const QString &text)
{
    QString kept;
    for (const char32_t codePoint : text.toUcs4()) {
        if (QChar::isLetterOrNumber(codePoint))
            kept.append(QString::fromUcs4(&codePoint, 1));
    }
    return kept;
}

// A list of pairs keeps the tables in plan order, which a map sorted by name would lose.
QList<std::pair<QString, QSet<QString>>> PlanReading::fieldNamesByTable(const QList<PlannedTable> &tables)
{
    QList<std::pair<QString, QSet<QString>>> pairs;
    for (const PlannedTable &table : tables) {
        QSet<QString> names;
        for (const PlannedField &field : table.fields)
            names.insert(field.name);
        pairs.append({table.name, names});
    }
    return pairs;
}

// A dotted name such as "customer.name" is let through without looking up either part, because
// `fields` holds the names of a single table. System fields count as known although no planned
// table lists them.
bool PlanReading::isKnownColumn(const QString &name, const QSet<QString> &fields)
{
    return fields.contains(name) || name.contains(QLatin1Char('.')) || Schema::systemFieldNames().contains(name);
}

// The comparison is exact, upper and lower case included, and is made with the reduced names that
// readWindows() stored.
bool PlanReading::hasWindow(const QString &name, const QList<PlannedWindow> &windows)
{
    return std::any_of(windows.cbegin(), windows.cend(),
                       [&name](const PlannedWindow &window) { return window.name == name; });
}

} // namespace brevastol
