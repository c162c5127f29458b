// Writes the example projects and zips them when the program is built:
// example_projects ‹sources folder› ‹output folder› ‹resource›…
// Each ‹resource› is a folder of sources; its project is zipped into "‹resource›.zip" and
// listed in "examples.qrc", which rcc compiles into the development environment.
#include "assistant/ExampleLibraryArchive.h"
#include "assistant/ExampleLibraryProjects.h"

#include "Support/BrevastolError.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: example_projects <sources folder> <output folder> <resource>...\n");
        return 2;
    }
    using namespace brevastol;
    const QDir sources(arguments.at(1));
    const QDir output(arguments.at(2));
    QString list = QStringLiteral("<RCC>\n<qresource prefix=\"/ide/Examples\">\n");
    for (const QString &resource : arguments.mid(3)) {
        // Written afresh every time: the project writer refuses a folder that is already there.
        QDir work(output.filePath(QStringLiteral("work/") + resource));
        work.removeRecursively();
        if (!work.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "example_projects: cannot create %s\n", qPrintable(work.path()));
            return 1;
        }
        try {
            const QString project = ExampleLibraryProjects::write(sources.filePath(resource), work.path());
            ExampleLibraryArchive::write(output.filePath(resource + QStringLiteral(".zip")),
                                         ExampleLibraryArchive::entriesOf(project));
        } catch (const BrevastolError &error) {
            std::fprintf(stderr, "example_projects: %s: %s\n%s\n", qPrintable(resource), qPrintable(error.message()),
                         qPrintable(error.technicalDetail().value_or(QString())));
            return 1;
        }
        list += QStringLiteral("<file>%1.zip</file>\n").arg(resource);
    }
    list += QStringLiteral("</qresource>\n</RCC>\n");
    QSaveFile file(output.filePath(QStringLiteral("examples.qrc")));
    if (!file.open(QIODevice::WriteOnly) || file.write(list.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "example_projects: cannot write the resource list: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
