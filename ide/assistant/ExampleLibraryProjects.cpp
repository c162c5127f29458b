#include "assistant/ExampleLibraryProjects.h"

#include "Data/DatabaseSession.h"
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
#include <QJsonDocument>
#include <QJsonObject>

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
    }
    return built.url;
}

} // namespace brevastol::ExampleLibraryProjects
