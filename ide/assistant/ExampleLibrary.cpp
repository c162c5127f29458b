/*
 * Lists the examples that come with the program and turns one of them into a project of the
 * developer's own. makeCopy finds the archive through archiveURL, unpacks it into a temporary
 * folder, moves the project it finds there to the chosen place and then writes the new name and
 * bundle identifier into it. The move is a rename where the file system allows it and a copy
 * followed by a delete where it does not. Steps that fail throw, and the temporary folder is
 * removed on the way out.
 */
#include "assistant/ExampleLibrary.h"

#include "Project/BrevastolProject.h"
#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"
#include "assistant/ExampleLibraryArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The example archives are compiled into the program from the list written when it is built.
static void initialiseExampleResources()
{
    // This macro declares a function and must not be used inside a namespace, which is why the
    // wrapper stands outside the one below.
    Q_INIT_RESOURCE(brevastol_examples);
}

namespace brevastol::ExampleLibrary {

namespace {

BrevastolError fileSystemFailure(const QString &path, const QString &reason)
{
    return BrevastolError(QStringLiteral("“%@” could not be written."), {path}, reason);
}

// Removes its folder with everything in it at every end; a failed removal is ignored.
struct TemporaryFolder {
    // The destructor deletes the folder, so a copy of this object would delete it as well; keep a
    // single one for each folder.
    QString path;
    ~TemporaryFolder() { QDir(path).removeRecursively(); }
};

// A copy of the tree `from` at `to`, links copied as links. Used when the two lie on
// different file systems, where a rename cannot go.
void copyTree(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    // Links are tested first because isDir follows them: a link to a folder would otherwise be
    // copied as a real folder with all its contents.
    if (source.isSymLink()) {
        // The target is recreated as it was written, relative targets staying relative.
        char target[4096];
        // readlink does not end the text with a null byte, so the returned length decides where
        // the target stops.
        const ssize_t length = readlink(QFile::encodeName(from).constData(), target, sizeof target - 1);
        if (length < 0 || symlink(QByteArray(target, int(length)).constData(), QFile::encodeName(to).constData()) != 0)
            throw fileSystemFailure(to, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (source.isDir()) {
        // mkdir also fails when the folder exists, so a tree is not merged into one that is
        // already there.
        if (!QDir().mkdir(to))
            throw fileSystemFailure(to, QStringLiteral("the folder could not be created"));
        // Hidden entries are left out unless asked for, and System also brings in links whose
        // target is missing.
        const QStringList names = QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString &name : names)
            copyTree(QDir(from).filePath(name), QDir(to).filePath(name));
        return;
    }
    QFile file(from);
    if (!file.copy(to))
        throw fileSystemFailure(to, file.errorString());
}

// Renames without ever replacing what is at the target; across file systems, copies and
// then deletes the original.
void move(const QString &from, const QString &to)
{
    // The kernel checks the target and renames in one step, so something that appears there after
    // the caller's own check is not overwritten.
    if (renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                  RENAME_NOREPLACE)
        == 0)
        return;
    // Only EXDEV, a target on another file system, leads to copying; any other error, such as an
    // existing target, ends the move.
    if (errno != EXDEV)
        throw fileSystemFailure(to, QString::fromLocal8Bit(std::strerror(errno)));
    try {
        copyTree(from, to);
    } catch (...) {
        QDir(to).removeRecursively();
        throw;
    }
    // The original goes only after the whole tree has been copied. The result is not checked; in
    // makeCopy whatever stays behind lies in the temporary folder, which is removed anyway.
    QDir(from).removeRecursively();
}

} // namespace

QJsonObject Example::toJson() const
{
    // read looks for these same six keys, so a key renamed here must be renamed there as well.
    return {{QStringLiteral("resource"), resource}, {QStringLiteral("name"), name},
            {QStringLiteral("summary"), summary},   {QStringLiteral("contents"), contents},
            {QStringLiteral("symbol"), symbol},     {QStringLiteral("color"), color}};
}

Example Example::read(const JsonReader &reader)
{
    // The values are matched by position, so their order must follow that of the members.
    return {reader.string(QStringLiteral("resource")), reader.string(QStringLiteral("name")),
            reader.string(QStringLiteral("summary")),  reader.string(QStringLiteral("contents")),
            reader.string(QStringLiteral("symbol")),   reader.string(QStringLiteral("color"))};
}

Example Example::fromJson(const QJsonValue &json)
{
    // Only the reader's own failure is translated, with its description kept as the reason; other
    // exceptions pass through.
    try {
        return read(JsonReader(json));
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("This example could not be read."), {}, failure.description);
    }
}

std::optional<QString> Example::archiveURL(const QString &resources) const
{
    // The static runs the registration once, on the first call and before the lookup below, even
    // if several threads arrive together.
    static const bool initialised = (initialiseExampleResources(), true);
    Q_UNUSED(initialised);
    const QString path = resources + QLatin1Char('/') + resource + QStringLiteral(".zip");
    // A missing archive and a folder of that name both give no value, which makeCopy turns into an
    // error.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

size_t qHash(const Example &example, size_t seed)
{
    // Examples that compare equal must hash alike, so a field that equality ignores may not be
    // added here.
    return qHashMulti(seed, example.resource, example.name, example.summary, example.contents, example.symbol,
                      example.color);
}

const QList<Example> &examples()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The first string of each entry is the archive's file name without ".zip": "Benchmark"
    // is looked up as Benchmark.zip.
    static const QList<Example> list{
        {QStringLiteral("HarbourSupply"), QStringLiteral("Harbour Supply"),
         QStringLiteral("A ship chandler — the example everything else is photographed from."),
         QStringLiteral("7 tables · 11 windows · 7 reports · 79 scripts · 7,628 invoices and 26,730 lines to look at. "
                        "500 customers in twelve countries, every object kind Brevastol has, find and sort, import and "
                        "export, translation and a drafted reply."),
         QStringLiteral("shippingbox.fill"), QStringLiteral("#2F6BFF")},
        {QStringLiteral("Benchmark"), QStringLiteral("Benchmark"),
         QStringLiteral("Brevastol measuring itself, and showing the numbers."),
         QStringLiteral("22 measurements over the language, the database and the bridge, each run three times with the "
                        "median kept — and a window that says what moved since the last build rather than leaving you "
                        "to find it."),
         QStringLiteral("speedometer"), QStringLiteral("#3D4A5C")},
    };
    return list;
}

QString makeCopy(const Example &example, const QString &name, const QString &bundleIdentifier, const QString &folder,
                 const QString &resources)
{
    const std::optional<QString> archiveURL = example.archiveURL(resources);
    if (!archiveURL)
        throw BrevastolError(QStringLiteral("The example “%@” is missing from this build of Brevastol."), {example.name});

    const QString lastComponent = name + QLatin1Char('.') + BrevastolProject::fileExtension();
    const QString destination = QDir(folder).filePath(lastComponent);
    // exists follows links and says no for one whose target is missing, so links are asked about
    // separately. This check comes before the unpacking to give a clear message early; the move
    // refuses an existing target by its own means when it renames.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        throw BrevastolError(QStringLiteral("“%@” already exists here."), {lastComponent});

    const TemporaryFolder temporary{
        QDir(QDir::tempPath()).filePath(QStringLiteral("brevastol-example-") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
    // Private to this user, and made here rather than found: a folder of that name that is
    // already there is nobody's to unpack into.
    if (!QDir().mkpath(QDir::tempPath())
        || !QDir().mkdir(temporary.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw fileSystemFailure(temporary.path, QStringLiteral("the folder could not be created"));

    QFile archive(*archiveURL);
    if (!archive.open(QIODevice::ReadOnly))
        throw BrevastolError(QStringLiteral("The example could not be unpacked."), {}, archive.errorString());
    // The whole archive is read into memory before it is unpacked.
    ExampleLibraryArchive::unpack(archive.readAll(), temporary.path);

    QString project;
    // Sorting by name makes the choice below predictable: if the archive holds several projects,
    // the first by name is taken.
    const QStringList entries =
        QDir(temporary.path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        // The entry is a bare name, and suffix gives what follows its last dot, so a project name
        // with dots in it is still recognised.
        if (QFileInfo(entry).suffix() == BrevastolProject::fileExtension()) {
            project = QDir(temporary.path).filePath(entry);
            break;
        }
    }
    if (project.isEmpty())
        throw BrevastolError(QStringLiteral("The example archive holds no project."));

    // From here on the project is no longer in the temporary folder, so the clean-up at the end
    // removes only what else the archive held.
    move(project, destination);

    BrevastolProject copy = BrevastolProject::open(destination);
    // The name in the settings is separate from the folder's name, so the move alone would leave
    // the example's own name and identifier in place.
    copy.settings.name = name;
    copy.settings.bundleIdentifier = bundleIdentifier;
    copy.save();
    return destination;
}

} // namespace brevastol::ExampleLibrary
