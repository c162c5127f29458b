// A project's "project.json": the bytes placed in a project folder that is then opened the
// way the development environment opens it. Settings that are read must write and read back
// the same.
#include "FuzzSupport.h"

#include "Project/BrevastolProject.h"
#include "Project/ProjectSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    // One project folder for every input: only its settings file changes.
    static QTemporaryDir folder;
    static const QString project = [] {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("Fuzz.brevastol"));
        QDir().mkpath(path);
        return path;
    }();
    const QByteArray bytes = fuzz::bytes(data, size);
    QFile file(QDir(project).filePath(QStringLiteral("project.json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    file.close();
    fuzz::run([&] {
        const BrevastolProject opened = BrevastolProject::open(project);
        const ProjectSettings again = ProjectSettings::fromJSON(opened.settings.jsonData());
        fuzz::expect(again == opened.settings, "what was read writes back and reads back the same");
    });
    return 0;
}
