#pragma once

#include "Data/DatabaseSession.h"
#include "Data/Presets/SavedSearch.h"
#include "FormModel/FormBuilder.h"
#include "FormModel/FormDefinition.h"
#include "Data/Presets/SavedSearch.h"
#include "Project/BrevastolProject.h"
#include "QtPrinting.h"
#include "Reports/ReportDefinition.h"
#include "TestSupport.h"
#include "workspace/BuildRequest.h"
#include "workspace/FieldEditorRequest.h"
#include "workspace/FormGeneration.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/RelationshipOffer.h"
#include "workspace/RunControl.h"
#include "workspace/SchemaDocument.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <memory>
#include <ostream>

namespace brevastol::test {

inline QString workspaceFixture(const QString &name)
{
    return QDir(QStringLiteral(BREVASTOL_TEST_DATA_DIR)).filePath(name);
}

// Every file below a folder with its bytes, by relative path.
inline QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator items(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (items.hasNext()) {
        const QString item = items.next();
        QFile file(item);
        const QString relative = QDir(folder).relativeFilePath(item);
        if (QFileInfo(item).isDir())
            contents.insert(relative + QLatin1Char('/'), {});
        else if (file.open(QIODevice::ReadOnly))
            contents.insert(relative, file.readAll());
    }
    return contents;
}

// A copy of a folder in the temporary folder under the given name; the copy's path.
inline QString copyFolder(const QString &source, const TemporaryFolder &into, const QString &name)
{
    const QString target = into.filePath(name);
    QDir().mkpath(target);
    const QMap<QString, QByteArray> contents = folderContents(source);
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        if (it.key().endsWith(QLatin1Char('/')))
            QDir().mkpath(QDir(target).filePath(it.key()));
        else
            into.writeFile(name + QLatin1Char('/') + it.key(), it.value());
    }
    return target;
}

// A copy of a fixture project in the temporary folder, so tests may let the project write.
inline QString copyFixture(const QString &name, const TemporaryFolder &into)
{
    return copyFolder(workspaceFixture(name), into, name);
}

// A project held in memory only, with a form "Start", one table script and one application script.
// Each gets a folder path of its own, so that what the user's settings keep per folder
// (breakpoints) does not pass from one test to the next.
inline BrevastolProject memoryProject(std::optional<QString> folder = std::nullopt)
{
    if (!folder)
        folder = QStringLiteral("/dev/null/Memory-%1.brevastol").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    ProjectSettings settings;
    settings.name = QStringLiteral("Memory");
    settings.bundleIdentifier = QStringLiteral("com.example.memory");
    FormDefinition start(QStringLiteral("Start"), QStringLiteral("Start"), WindowType::document, 620, 440, true);
    return BrevastolProject(*folder, settings, Schema(),
                            {{QStringLiteral("app.onStart.js"), QStringLiteral("forms.open(\"Start\");")}},
                            {{QStringLiteral("Start"), start}},
                            {{QStringLiteral("tables/Customers/table.onSave.js"), QStringLiteral("log(1);")}}, {}, {},
                            {}, MenuBar::standard(), StyleSheet::empty(), {});
}

// The console's texts, oldest first.
inline QStringList consoleTexts(const ProjectWorkspace &workspace)
{
    QStringList texts;
    for (const ConsoleMessage &message : workspace.console())
        texts.append(message.text);
    return texts;
}

// The labels of an undo or redo stack, oldest first.
inline QStringList labels(const QList<Snapshot> &stack)
{
    QStringList result;
    for (const Snapshot &snapshot : stack)
        result.append(snapshot.label);
    return result;
}

// Records, in order, the names of the workspace's own signals as they are emitted.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    explicit SignalRecorder(ProjectWorkspace &workspace)
    {
        const QMetaObject &meta = ProjectWorkspace::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() == QMetaMethod::Signal)
                connect(&workspace, method, this, metaObject()->method(metaObject()->indexOfSlot("note()")));
        }
    }

    const QStringList &names() const { return m_names; }
    void clear() { m_names.clear(); }

public slots:
    void note()
    {
        const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
        m_names.append(QString::fromLatin1(signal.name()));
    }

private:
    QStringList m_names;
};

} // namespace brevastol::test
