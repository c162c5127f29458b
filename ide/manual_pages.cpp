// Writes the manual's script-object pages into a folder when the program is built:
// manual_pages ‹index template› ‹output folder›.
#include "preferences/ManualPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {

// QSaveFile writes to a temporary file and puts it in place on commit, so a failure leaves an
// earlier page as it was. The chain stops at the first step that fails, and the message reports
// that step's error.
bool write(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "manual_pages: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program's own name counts as the first argument, hence three. Wrong usage ends with 2,
    // failed reading or writing with 1.
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: manual_pages <index template> <output folder>\n");
        return 2;
    }
    QFile introduction(arguments.at(1));
    if (!introduction.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "manual_pages: cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    const QDir folder(arguments.at(2));
    // Creates the output folder itself with any missing parents; a folder that already exists
    // counts as success.
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    using namespace brevastol;
    if (!write(folder.filePath(QStringLiteral("index.html")),
               ManualPages::indexPage(QString::fromUtf8(introduction.readAll()))))
        return 1;
    // The resource list rcc compiles into the program, under the folder name the window looks in.
    QString list = QStringLiteral("<RCC>\n<qresource prefix=\"/ide/Manual\">\n<file>index.html</file>\n");
    // A page enters the resource list only after it has been written.
    for (const CompletionEngine::Group &group : ManualPages::documentedGroups()) {
        const QString name = ManualPages::pageName(group.name);
        if (!write(folder.filePath(name), ManualPages::groupPage(group)))
            return 1;
        list += QStringLiteral("<file>%1</file>\n").arg(name);
    }
    list += QStringLiteral("</qresource>\n</RCC>\n");
    // Written last: a page that fails ends the run before the list is touched.
    return write(folder.filePath(QStringLiteral("manual.qrc")), list) ? 0 : 1;
}
