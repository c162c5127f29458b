#include "assistant/ExampleLibraryProjects.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Schema/Relationship.h"
#include "SQLite/SQLiteValue.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/FormObject.h"
#include "Project/BrevastolProject.h"
#include "Project/StartingData.h"
#include "Support/BrevastolError.h"
#include "Transfer/SampleData/SampleData.h"
#include "assistant/PlanBuilder.h"
#include "assistant/PlanReading.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace brevastol::ExampleLibraryProjects {

namespace {

QJsonObject description(const QString &sourceFolder)
{
    const QString path = QDir(sourceFolder).filePath(QStringLiteral("example.json"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BrevastolError(QStringLiteral("The example sources “%@” could not be read."), {path}, file.errorString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject())
        throw BrevastolError(QStringLiteral("The example sources “%@” could not be read."), {path}, error.errorString());
    return document.object();
}

// Scripts by their path relative to `sourceFolder`'s subfolder `top`.
QMap<QString, QString> scripts(const QString &sourceFolder, const QString &top)
{
    QMap<QString, QString> found;
    const QDir root(QFileInfo(QDir(sourceFolder).filePath(top)).absoluteFilePath());
    if (!root.exists())
        return found;
    QDirIterator walk(root.path(), {QStringLiteral("*.js")}, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw BrevastolError(QStringLiteral("The example sources “%@” could not be read."), {path}, file.errorString());
        found.insert(root.relativeFilePath(path), QString::fromUtf8(file.readAll()));
    }
    return found;
}

// The sample records of a table in the order they were made.
QList<RecordPointer> recordsOf(DatabaseSession &session, const QString &table)
{
    return session.records(Query(table));
}

// What an example asks for beyond the generator's plausible values: fixed texts for the
// first records of a table ("values": table → field → texts), and children spread over
// all of their parents in turn ("spread": child table → parent table), so that, say,
// every one of twelve countries has customers.
void applyFixedData(DatabaseSession &session, const Schema &schema, const QJsonObject &example)
{
    session.transaction([&] {
        const QJsonObject values = example.value(QStringLiteral("values")).toObject();
        for (auto table = values.begin(); table != values.end(); ++table) {
            const QList<RecordPointer> records = recordsOf(session, table.key());
            const QJsonObject fields = table.value().toObject();
            for (qsizetype index = 0; index < records.size(); ++index) {
                bool changed = false;
                for (auto field = fields.begin(); field != fields.end(); ++field) {
                    const QJsonArray texts = field.value().toArray();
                    if (index < texts.size()) {
                        records[index]->setStoredValue(SQLiteValue::text(texts.at(index).toString()), field.key());
                        changed = true;
                    }
                }
                if (changed)
                    session.save(records[index]);
            }
        }
        const QJsonObject spread = example.value(QStringLiteral("spread")).toObject();
        for (auto child = spread.begin(); child != spread.end(); ++child) {
            for (const Relationship &link : SampleData::parents(child.key(), schema)) {
                if (link.tableA != child.value().toString() || !link.foreignKeyField)
                    continue;
                const QList<RecordPointer> parents = recordsOf(session, link.tableA);
                const QList<RecordPointer> children = recordsOf(session, child.key());
                for (qsizetype index = 0; !parents.isEmpty() && index < children.size(); ++index) {
                    children[index]->setStoredValue(parents[index % parents.size()]->storedValue(QStringLiteral("id")),
                                                    *link.foreignKeyField);
                    session.save(children[index]);
                }
            }
        }
    });
}

} // namespace

QMap<QString, qint64> plannedCounts(const QString &sourceFolder)
{
    QMap<QString, qint64> counts;
    const QJsonObject asked = description(sourceFolder).value(QStringLiteral("counts")).toObject();
    for (auto entry = asked.begin(); entry != asked.end(); ++entry)
        counts.insert(entry.key(), entry.value().toInteger());
    return counts;
}

QString write(const QString &sourceFolder, const QString &outputFolder)
{
    const QJsonObject example = description(sourceFolder);
    const PlanReading::Reading reading = PlanReading::readPlan(example.value(QStringLiteral("plan")).toObject(), std::nullopt);
    // The sources are ours: anything the plan reader or builder would leave out is a mistake in them.
    if (!reading.complaints.isEmpty())
        throw BrevastolError(QStringLiteral("The example sources “%@” could not be used."), {sourceFolder},
                             reading.complaints.join(u'\n'));
    const PlanBuilder::Built built =
        PlanBuilder::build(reading.plan, example.value(QStringLiteral("name")).toString(),
                           example.value(QStringLiteral("bundleIdentifier")).toString(), outputFolder);
    if (!built.complaints.isEmpty())
        throw BrevastolError(QStringLiteral("The example sources “%@” could not be used."), {sourceFolder},
                             built.complaints.join(u'\n'));

    BrevastolProject project = BrevastolProject::open(built.url);
    const QMap<QString, QString> application = scripts(sourceFolder, QStringLiteral("app"));
    for (auto script = application.cbegin(); script != application.cend(); ++script)
        project.applicationScripts.insert(script.key(), script.value());
    const QMap<QString, QString> forms = scripts(sourceFolder, QStringLiteral("forms"));
    for (auto script = forms.cbegin(); script != forms.cend(); ++script)
        project.formScripts.insert(QStringLiteral("forms/") + script.key(), script.value());
    // Texts the generated windows say in the plan builder's words, in the example's own
    // ("texts": window → object → text).
    const QJsonObject texts = example.value(QStringLiteral("texts")).toObject();
    for (auto form = texts.begin(); form != texts.end(); ++form) {
        if (!project.forms.contains(form.key()))
            throw BrevastolError(QStringLiteral("The example sources “%@” could not be used."), {sourceFolder},
                                 QStringLiteral("There is no window %1.").arg(form.key()));
        FormDefinition &definition = project.forms[form.key()];
        const QJsonObject objects = form.value().toObject();
        for (auto object = objects.begin(); object != objects.end(); ++object) {
            const auto found = std::find_if(definition.objects.begin(), definition.objects.end(),
                                            [&](const FormObject &item) { return item.name == object.key(); });
            if (found == definition.objects.end())
                throw BrevastolError(QStringLiteral("The example sources “%@” could not be used."), {sourceFolder},
                                     QStringLiteral("The window %1 has no object %2.").arg(form.key(), object.key()));
            found->text = object.value().toString();
        }
    }
    // An application built from the example starts with the example's data.
    if (example.value(QStringLiteral("startingData")).toString() == StartingData::rawValue(StartingData::Extent::everything))
        project.settings.setStartingData({StartingData::Extent::everything, {}});
    project.save();

    SampleData::Plan data;
    data.counts = plannedCounts(sourceFolder);
    data.makesPictures = false;
    data.seed = quint64(example.value(QStringLiteral("seed")).toInteger(20260826));
    if (!data.counts.isEmpty()) {
        const std::shared_ptr<DatabaseSession> session = project.openDevelopmentDatabase();
        SampleData::fill(*session, project.schema, data);
        applyFixedData(*session, project.schema, example);
    }
    return built.url;
}

} // namespace brevastol::ExampleLibraryProjects
