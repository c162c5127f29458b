/*
 * Gives scripts native functions for reading and writing files, file panels, XML, and the import
 * and export of records. install() registers them in the bridge's script context and then
 * evaluates a JavaScript prelude from the resources. A function takes its arguments from the
 * NativeCall, works through the helpers here or a TransferEngine on the bridge's session, and
 * answers with a value or throws a BrevastolError. The functions refer to the bridge without
 * owning it: they are registered with its lifetime as a weak owner, except for two that check that
 * owner themselves so as to answer even without the bridge.
 */
#include "Transfer/TransferAPI.h"

#include "Data/DatabaseSession.h"
#include "Data/Presets/PresetFolder.h"
#include "Data/StoredFile.h"
#include "Data/Presets/TransferEncoding.h"
#include "Data/Presets/TransferFormat.h"
#include "Data/Presets/TransferOptions.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/FilePanelRequest.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/NativeFunction.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"
#include "Transfer/Formats/DelimitedText.h"
#include "Transfer/Import/ImportResult.h"
#include "Transfer/TransferEngine.h"
#include "Transfer/Formats/XMLToolkit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <dirent.h>

#include <algorithm>

namespace brevastol::TransferAPI {

namespace {

using Neutral = NativeFunction::Neutral;

// A resource that cannot be opened gives an empty script, so install() evaluates nothing instead
// of failing.
QString transferPrelude()
{
    QFile file(QStringLiteral(":/Scripting/brevastolTransfer.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Messages name the file, not the whole path a script built.
QString shownName(const QString &path)
{
    // A path that ends in a slash has no file name: for "/tmp/out/" the message shows the whole
    // path instead of an empty pair of quotes.
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BrevastolError(QStringLiteral("“%@” could not be read: %@"), {shownName(path), file.errorString()});
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error and does not report one. Without this
    // check a file cut short by a read error would pass for a complete one.
    if (file.error() != QFileDevice::NoError)
        throw BrevastolError(QStringLiteral("“%@” could not be read: %@"), {shownName(path), file.errorString()});
    return bytes;
}

// Undefined and null both mean that the script left the argument out. An empty text is passed on
// as it is; encoding() treats it like a missing name.
std::optional<QString> optionalText(NativeCall &call, size_t index)
{
    if (call.isUndefined(index) || call.isNull(index))
        return std::nullopt;
    return call.text(index);
}

// The range covers line feed, vertical tab, form feed and carriage return; the others are
// Unicode's next line, line separator and paragraph separator.
bool isNewline(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A carriage return followed by a line feed ends one line, as script authors are told;
// so does each of the other newline characters alone. A final line end adds no empty line.
QStringList linesOf(const QString &text)
{
    // For "a\r\nb\n" the carriage return closes "a", the line feed after it is skipped, the last
    // line feed closes "b", and the empty rest is dropped, which leaves two lines.
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isNewline(c))
            continue;
        lines.append(text.mid(start, i - start));
        // Skips the second half of the pair, which would otherwise end an empty line of its own.
        if (c == u'\r' && i + 1 < length && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    // Drops one empty line only, so "a\n\n" keeps its blank second line. An empty text gives no
    // lines at all.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Extensions as a panel's name filters take them: without the point, and never a
// pattern or a path of their own.
QStringList panelExtensions(const QVariant &given)
{
    QStringList extensions;
    // Anything but a list counts as no extensions given; entries that are not text are passed over
    // in the same way further down.
    if (given.metaType().id() != QMetaType::QVariantList)
        return extensions;
    for (const QVariant &entry : given.toList()) {
        if (entry.metaType().id() != QMetaType::QString)
            continue;
        QString extension = entry.toString().trimmed();
        // Takes off a single leading point: ".csv" becomes "csv" and ".tar.gz" becomes "tar.gz".
        // "*.csv" is left out by the test below because of its asterisk.
        if (extension.startsWith(u'.'))
            extension.remove(0, 1);
        // Path separators, wildcards, brackets and blanks, each of which would make the entry more
        // than a plain extension.
        static const QString refused = QStringLiteral("/\\*?[]{} \t");
        const bool usable = !extension.isEmpty()
            && std::none_of(extension.cbegin(), extension.cend(), [](QChar c) { return refused.contains(c); });
        if (usable)
            extensions.append(extension);
    }
    return extensions;
}

FilePanelRequest panelRequest(FilePanelRequest::Kind kind, const QVariant &options)
{
    FilePanelRequest request;
    request.kind = kind;
    if (options.metaType().id() != QMetaType::QVariantMap)
        return request;
    const QVariantMap map = options.toMap();
    // Takes a value only if it already is text. A number given as the message counts as missing
    // and is not converted.
    const auto text = [&](const QString &key) -> std::optional<QString> {
        const QVariant value = map.value(key);
        return value.metaType().id() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
    };
    request.message = text(QStringLiteral("message"));
    // Only a save panel proposes a file name; for an open panel a given name is ignored.
    if (kind == FilePanelRequest::Kind::save)
        request.name = text(QStringLiteral("name"));
    request.extensions = panelExtensions(map.value(QStringLiteral("extensions")));
    return request;
}

// Panels are modal windows of the application's own thread; a script elsewhere (a table
// event on a server's lane) gets null, as for a cancelled panel.
bool onTheApplicationThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    // Without an application object there is no thread to compare with, and the answer is no.
    return application && QThread::currentThread() == application->thread();
}

// The kinds are compared exactly, including case. An unknown one gives no folder, which the script
// sees as null.
std::optional<QString> standardFolder(const QString &kind)
{
    // Qt answers an empty path when it cannot determine a location; that becomes "none" here, so a
    // script never builds a file path on an empty folder.
    const auto location = [](QStandardPaths::StandardLocation which) -> std::optional<QString> {
        const QString path = QStandardPaths::writableLocation(which);
        return path.isEmpty() ? std::nullopt : std::optional(path);
    };
    if (kind == u"desktop")
        return location(QStandardPaths::DesktopLocation);
    if (kind == u"documents")
        return location(QStandardPaths::DocumentsLocation);
    if (kind == u"downloads")
        return location(QStandardPaths::DownloadLocation);
    if (kind == u"home")
        return QDir::homePath();
    if (kind == u"temporary")
        return QDir::tempPath();
    return std::nullopt;
}

bool canRead(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (info.isDir()) {
        // Opens the folder for real, which is the permission to list it that a script needs; the
        // handle is given back at once.
        DIR *folder = ::opendir(QFile::encodeName(path).constData());
        if (!folder)
            return false;
        ::closedir(folder);
        return true;
    }
    // Opening a pipe or a device could wait for a writer for good: those are asked, not tried.
    if (!info.isFile())
        return info.isReadable();
    // The attempt itself is the test. Nothing is read, and the file closes when the function
    // returns.
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

bool canWrite(const QString &path)
{
    const QFileInfo info(path);
    // A path where nothing exists yet is not writable by this answer, even if a file could be
    // created there; asking about the folder tells that.
    if (!info.exists())
        return false;
    if (info.isDir()) {
        // Whether a folder takes new files is found out by creating one. The random name keeps
        // clear of existing files, and NewOnly makes the attempt fail on a name already taken, so
        // the removal below can only concern the file made here.
        QFile probe(QDir(path).filePath(QStringLiteral(".brevastol-probe-")
                                        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        probe.close();
        probe.remove();
        return true;
    }
    // Pipes and devices are asked and not opened, for the same reason as in canRead().
    if (!info.isFile())
        return info.isWritable();
    // Appending opens for writing without emptying the file; nothing is written.
    QFile file(path);
    // ExistingOnly covers a file deleted since the check above: the test then fails and does not
    // create the file anew.
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly);
}

BrevastolError noCollection()
{
    return BrevastolError(QStringLiteral("A collection of records was expected here."));
}

// Tests the stored type and converts nothing, so a number is not text here. It also serves as the
// predicate for the list of identifiers in __exportRecords.
bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}

} // namespace

QString preludeSourceName()
{
    return QStringLiteral("brevastolTransfer.js");
}

// A name that is given wins over the bytes, the bytes are examined only without a name, and UTF-8
// is left when there is neither. Readers pass their bytes; __writeText passes none, so it writes
// UTF-8 unless the script names something else.
TransferEncoding encoding(const std::optional<QString> &name, const std::optional<QByteArray> &bytes)
{
    if (name && !name->isEmpty()) {
        if (const auto named = TransferEncoding::fromRawValue(*name))
            return *named;
        // The list in the message is made from allCases(), so it stays right when encodings are
        // added.
        QStringList names;
        for (const TransferEncoding &each : TransferEncoding::allCases())
            names.append(each.rawValue());
        throw BrevastolError(QStringLiteral("“%@” is not an encoding Brevastol knows. Use one of: %@."),
                             {*name, names.join(QStringLiteral(", "))});
    }
    if (bytes)
        return TransferEncoding::detected(*bytes);
    return TransferEncoding::utf8;
}

namespace {

void installFileDialogs(DatabaseBridge &bridge)
{
    ScriptContext &script = bridge.script();
    const std::weak_ptr<const void> owner = bridge.lifetime();
    // Registers a function with the bridge's lifetime as its owner. Several bodies below hold the
    // bridge by reference, which is valid only as long as that owner lives, so functions that use
    // the bridge should be added through this.
    auto define = [&](const QString &name, Neutral neutral, NativeFunction::Body body) {
        script.defineFunction(name, owner, std::move(body), neutral);
    };

    define(QStringLiteral("__readText"), Neutral::nullValue, [](NativeCall &call) {
        const QString path = call.text(0);
        const std::optional<QString> name = optionalText(call, 1);
        // The name is checked first: a wrong one is the script's mistake whatever the file.
        if (name && !name->isEmpty())
            encoding(name, std::nullopt);
        const QByteArray bytes = readWhole(path);
        return call.make(DelimitedText::decode(bytes, encoding(name, bytes)));
    });
    define(QStringLiteral("__readLines"), Neutral::nullValue, [](NativeCall &call) {
        const QString path = call.text(0);
        const std::optional<QString> name = optionalText(call, 1);
        // As in __readText, a wrong name is reported before the file is touched.
        if (name && !name->isEmpty())
            encoding(name, std::nullopt);
        const QByteArray bytes = readWhole(path);
        const QStringList lines = linesOf(DelimitedText::decode(bytes, encoding(name, bytes)));
        return call.make(QVariant(QVariantList(lines.cbegin(), lines.cend())));
    });
    define(QStringLiteral("__writeText"), Neutral::falseValue, [](NativeCall &call) {
        const QString path = call.text(0);
        const QString text = call.text(1);
        // Encoding comes before any writing, so an unknown encoding name throws while the file on
        // disk is still untouched.
        const QByteArray bytes = DelimitedText::encode(text, encoding(optionalText(call, 2), std::nullopt));
        // Through a temporary file and a rename: a write that fails half-way leaves the
        // old file as it was, never a cut-off one.
        try {
            writeFileAtomically(path, bytes);
        } catch (const BrevastolError &error) {
            // Thrown anew so that the message names the file. The technical detail gives the
            // cause, and the general message stands in when there is none.
            throw BrevastolError(QStringLiteral("“%@” could not be written: %@"),
                                 {shownName(path), error.technicalDetail().value_or(error.englishMessage())});
        }
        return call.make(true);
    });
    define(QStringLiteral("__detectEncoding"), Neutral::nullValue, [](NativeCall &call) {
        QFile file(call.text(0));
        // A file that cannot be read gives null here, whereas __readText and __readLines throw.
        if (!file.open(QIODevice::ReadOnly))
            return call.null();
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return call.null();
        return call.make(TransferEncoding::detected(bytes).rawValue());
    });

    // Makes the body for one kind of panel. The kind is copied into the inner function because the
    // parameter is gone by the time a script calls it.
    const auto choose = [&bridge](FilePanelRequest::Kind kind) {
        return [&bridge, kind](NativeCall &call) {
            const FilePanelRequest request = panelRequest(kind, call.variant(0));
            // The application may have set no panel handler. That, the wrong thread and a
            // cancelled panel all look the same to the script: null.
            if (!bridge.chooseFile || !onTheApplicationThread())
                return call.null();
            const std::optional<QString> path = bridge.chooseFile(request);
            return path ? call.make(*path) : call.null();
        };
    };
    define(QStringLiteral("__chooseOpenFile"), Neutral::nullValue, choose(FilePanelRequest::Kind::open));
    define(QStringLiteral("__chooseSaveFile"), Neutral::nullValue, choose(FilePanelRequest::Kind::save));

    // Runs also once the bridge is gone, with the identifier a new bridge starts with.
    script.defineFunction(QStringLiteral("__applicationFolder"), [&bridge, owner](NativeCall &call) {
        const QString identifier = owner.lock() ? bridge.applicationIdentifier : DatabaseBridge::placeholderIdentifier();
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // Without a known data location the folder is made under the temporary one, so the script
        // still gets a full path.
        if (base.isEmpty())
            base = QDir::tempPath();
        const QString path = QDir(base).filePath(identifier);
        try {
            PresetFolder(path).create();
        } catch (const BrevastolError &) {
            // The script learns of it when it writes there.
        }
        return call.make(path);
    }, Neutral::emptyText);

    define(QStringLiteral("__standardFolder"), Neutral::nullValue, [](NativeCall &call) {
        const std::optional<QString> path = standardFolder(call.text(0));
        return path ? call.make(*path) : call.null();
    });
    define(QStringLiteral("__canRead"), Neutral::falseValue, [](NativeCall &call) {
        return call.make(canRead(call.text(0)));
    });
    define(QStringLiteral("__canWrite"), Neutral::falseValue, [](NativeCall &call) {
        return call.make(canWrite(call.text(0)));
    });
    define(QStringLiteral("__openPermissionSettings"), Neutral::undefinedValue, [&bridge](NativeCall &call) {
        // Access to files follows their own permissions here; there is no settings page
        // that grants it, so the script's log says so instead of pretending to open one.
        if (const ScriptContext::LogHandler &log = bridge.script().logHandler())
            log(QStringLiteral("files.openPermissionSettings: this system has no settings page for file and folder "
                               "access; a file can be read or written as its own permissions allow."));
        return call.undefined();
    });
    define(QStringLiteral("__asset"), Neutral::nullValue, [&bridge](NativeCall &call) {
        const QString name = call.text(0);
        // No source of assets and no asset of that name both give null.
        if (!bridge.assetNamed)
            return call.null();
        const std::optional<QByteArray> bytes = bridge.assetNamed(name);
        if (!bytes)
            return call.null();
        // The members are filled by position, with the optional ones left empty. The extension is
        // lower-cased, so "Logo.PNG" is given "png".
        const StoredFile file{name, QFileInfo(name).suffix().toLower(), std::nullopt, std::nullopt, *bytes,
                              std::nullopt, std::nullopt};
        return bridge.javaScriptObject(file).value();
    });
    define(QStringLiteral("__assetNames"), Neutral::emptyArray, [&bridge](NativeCall &call) {
        QStringList names = bridge.assetNames ? bridge.assetNames() : QStringList();
        // Sorted so that scripts get the same order whatever order the source has. The comparison
        // goes by character code, which puts "Zebra" before "apple".
        std::sort(names.begin(), names.end());
        return call.make(QVariant(QVariantList(names.cbegin(), names.cend())));
    });
}

void installXMLToolkit(DatabaseBridge &bridge)
{
    ScriptContext &script = bridge.script();
    const std::weak_ptr<const void> owner = bridge.lifetime();
    script.defineFunction(QStringLiteral("__parseXML"), owner, [](NativeCall &call) {
        // The script hands over characters: a declared encoding describes bytes this text
        // no longer is, so it must not decode them a second time.
        return call.make(QVariant(XMLToolkit::parse(call.text(0)).asJavaScriptObject()));
    }, Neutral::nullValue);
    // The way back from __parseXML: the script's value becomes an element first, and the element
    // becomes text.
    script.defineFunction(QStringLiteral("__buildXML"), owner, [](NativeCall &call) {
        return call.make(XMLToolkit::build(XMLToolkit::element(call.variant(0)), TransferEncoding::utf8));
    }, Neutral::nullValue);
}

void installTransfer(DatabaseBridge &bridge)
{
    ScriptContext &script = bridge.script();
    const std::weak_ptr<const void> owner = bridge.lifetime();

    script.defineFunction(QStringLiteral("__importRecords"), owner, [&bridge](NativeCall &call) {
        const QString tableName = call.text(0);
        const QString path = call.text(1);
        // Only the reading options come from the script: a script import never matches
        // existing records and never stops at its first problem.
        const TransferOptions options = TransferOptions::fromJavaScript(call.variant(2), TransferFormat::guessed(path));
        TransferEngine engine(bridge.session());
        const ImportResult result = engine.importRecords(tableName, path, options);
        // Relationships cached before the import may not contain the records just added, so they
        // are dropped and read afresh when next needed.
        bridge.forgetCachedRelationships();

        // Problems with single rows are part of the answer and are not thrown, so the script
        // learns what was imported and what was not. Counts and line numbers go out as doubles,
        // the number type of JavaScript.
        QVariantList problems;
        for (const ImportResult::RowProblem &problem : result.problems) {
            problems.append(QVariantMap{{QStringLiteral("line"), static_cast<double>(problem.line)},
                                        {QStringLiteral("message"), problem.message}});
        }
        return call.make(QVariant(QVariantMap{
            {QStringLiteral("imported"), static_cast<double>(result.importedCount)},
            {QStringLiteral("problems"), problems},
            {QStringLiteral("summary"), result.summary()},
        }));
    }, Neutral::nullValue);

    script.defineFunction(QStringLiteral("__exportRecords"), owner, [&bridge](NativeCall &call) {
        // The script describes its collection as an object with a text "table" and a list "ids".
        // Anything else is refused before a record is looked up or a file written.
        const QVariant context = call.variant(0);
        if (context.metaType().id() != QMetaType::QVariantMap)
            throw noCollection();
        const QVariantMap map = context.toMap();
        const QVariant table = map.value(QStringLiteral("table"));
        const QVariant ids = map.value(QStringLiteral("ids"));
        if (!isText(table) || ids.metaType().id() != QMetaType::QVariantList)
            throw noCollection();
        const QVariantList idList = ids.toList();
        // A single entry that is not text refuses the whole export. An empty list passes and leads
        // to an export of no records.
        if (!std::all_of(idList.cbegin(), idList.cend(), isText))
            throw noCollection();

        const QString tableName = table.toString();
        // Follows the order of the identifiers, so the file has the order of the script's
        // collection; an identifier given twice is looked up and exported twice.
        QList<RecordPointer> records;
        for (const QVariant &entry : idList) {
            // Deleted since the collection was read: left out without a word. A text that
            // is no identifier is refused by the look-up.
            if (RecordPointer found = bridge.session().find(tableName, entry.toString()))
                records.append(std::move(found));
        }

        const QString path = call.text(1);
        const TransferOptions options = TransferOptions::fromJavaScript(call.variant(2), TransferFormat::guessed(path));
        TransferEngine engine(bridge.session());
        engine.exportRecords(records, tableName, path, options);
        // Counts the records found, not the identifiers given: with five identifiers of which two
        // were deleted meanwhile, the answer is 3.
        return call.make(static_cast<double>(records.size()));
    }, Neutral::nullValue);
}

} // namespace

void install(DatabaseBridge &bridge)
{
    // Answers an empty object, not null, once the bridge is gone: the prelude reads
    // members of it.
    const std::weak_ptr<const void> owner = bridge.lifetime();
    bridge.script().defineFunction(QStringLiteral("__applicationInformation"), [&bridge, owner](NativeCall &call) {
        if (!owner.lock())
            return call.make(QVariant(QVariantMap()));
        // Read from the bridge at each call, so values that the application sets after install()
        // are seen as well.
        return call.make(QVariant(QVariantMap{
            {QStringLiteral("name"), bridge.applicationName},
            {QStringLiteral("version"), bridge.applicationVersion},
            {QStringLiteral("buildNumber"), static_cast<double>(bridge.applicationBuild)},
            {QStringLiteral("bundleIdentifier"), bridge.applicationIdentifier},
            {QStringLiteral("copyright"), bridge.applicationCopyright},
            {QStringLiteral("builtWith"), bridge.builtWithBrevastol},
        }));
    });
    installFileDialogs(bridge);
    installXMLToolkit(bridge);
    installTransfer(bridge);
    // The prelude comes last because it relies on the functions registered above; it already reads
    // the answer of __applicationInformation.
    try {
        bridge.script().evaluate(transferPrelude(), preludeSourceName());
    } catch (const BrevastolError &) {
        // A context without `files` and `xml` still runs its other scripts.
    }
}

} // namespace brevastol::TransferAPI
