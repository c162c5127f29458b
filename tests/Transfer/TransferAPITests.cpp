// The transfer prelude against a real session and real files in a temporary folder:
// `files`, `application`, `forms`, `xml`, and imports and exports started by scripts.

#include "../Scripting/ScriptingTestSupport.h"
#include "Data/Queries/Query.h"
#include "Data/StoredFile.h"
#include "Data/Presets/TransferEncoding.h"
#include "SQLite/UUIDStorage.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/FilePanelRequest.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Transfer/TransferAPI.h"
#include "TransferSessionSupport.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QStandardPaths>

#include <unistd.h>

namespace brevastol::test {
namespace {

// A text as a JavaScript string literal.
QString literal(const QString &text)
{
    // QJsonDocument takes an array or an object at the top, so the text goes in as a one-element
    // array and the two brackets are cut off again. The quotes and escapes stay: a"b becomes
    // ["a\"b"] and then "a\"b", ready to stand in a script as it is.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Hidden and system entries are listed too, so a temporary file whose name begins with a dot would
// show up in the comparisons. The order is by name, which lets tests compare the whole list.
QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Tests hand scripts to the bridge through `run` or `failure`, then compare the described result,
// or look at files, records and log lines from the C++ side. The members are destroyed in reverse
// order of declaration: the bridge goes before the context and the session, and the database
// folder goes last.
class TransferScriptTest : public ::testing::Test {
protected:
    // The installer, the application facts and the asset callbacks are all in place before
    // `install()` is called at the end. Tests that change a fact or set a panel callback do so
    // later, on the installed bridge.
    void SetUp() override
    {
        session = database.open();
        script = std::make_shared<ScriptContext>();
        bridge = std::make_unique<DatabaseBridge>(session, script);
        bridge->transferInstaller = TransferAPI::install;
        bridge->applicationIdentifier = QStringLiteral("com.example.TransferScripts");
        bridge->applicationName = QStringLiteral("Shop");
        bridge->applicationVersion = QStringLiteral("1.0");
        bridge->applicationBuild = 7;
        // The callback looks into the fixture's map at each call, so a test can add assets after
        // the installation. An unknown name gives nullopt, which keeps it apart from an asset that
        // exists but is empty.
        bridge->assetNamed = [this](const QString &name) -> std::optional<QByteArray> {
            const auto found = assets.constFind(name);
            return found == assets.constEnd() ? std::nullopt : std::optional(*found);
        };
        // QMap returns its keys in ascending order, whatever the order of insertion.
        bridge->assetNames = [this] { return assets.keys(); };
        script->setLogHandler([this](const QString &line) { logged.append(line); });
        bridge->install();
    }

    // The braces give each script its own scope. All scripts of a test share one context, so a
    // second `const r` at the top level would be refused as a redeclaration. The value of a block
    // is still that of its last expression, which is what `run` returns.
    static QString block(const QString &text) { return QStringLiteral("{\n") + text + QStringLiteral("\n}"); }

    QString run(const QString &text)
    {
        // The result is compared as text: a script's null reads "null" and a missing value
        // "undefined". An error thrown by the script is not caught here and fails the test.
        return ScriptContext::describe(bridge->run(block(text), QStringLiteral("test.js")));
    }

    // Runs a script that is expected to fail and returns the message of its BrevastolError; any
    // other exception type passes through. What the script did before failing stays done.
    QString failure(const QString &text)
    {
        try {
            bridge->run(block(text), QStringLiteral("test.js"));
        } catch (const BrevastolError &error) {
            return error.englishMessage();
        }
        // A script that succeeds gives this marker, so a comparison with an expected sentence
        // fails visibly instead of matching an empty text.
        return QStringLiteral("(no error)");
    }

    // The result already has its quotes, so scripts write `files.readText(%1)` without any. For
    // calls made from C++, `database.filePath` gives the bare path.
    QString path(const QString &name) const { return literal(database.filePath(name)); }

    TransferDatabase database;
    std::shared_ptr<DatabaseSession> session;
    std::shared_ptr<ScriptContext> script;
    std::unique_ptr<DatabaseBridge> bridge;
    QMap<QString, QByteArray> assets;
    QStringList logged;
};

// MARK: files

TEST_F(TransferScriptTest, ReadLinesEndsLinesAtEveryKindOfLineEnd)
{
    // A line end closes a line and does not open another: "a\nb\n" has two lines, and only the
    // second \n of "a\nb\n\n" adds an empty one. CR LF counts as one end. The last rows cover
    // vertical tab, form feed, U+0085, U+2028 and U+2029. Literals are split where a following
    // letter such as c would otherwise be read as part of the hex escape.
    const QList<std::pair<QByteArray, QString>> cases{
        {"a\nb\n", QStringLiteral(R"(["a","b"])")},
        {"", QStringLiteral("[]")},
        {"a\nb\n\n", QStringLiteral(R"(["a","b",""])")},
        {"a\nb", QStringLiteral(R"(["a","b"])")},
        {"a\r\nb\r\n", QStringLiteral(R"(["a","b"])")},
        {"a\r\n\r\nb", QStringLiteral(R"(["a","","b"])")},
        {"a\rb\x0B" "c\x0C" "d", QStringLiteral(R"(["a","b","c","d"])")},
        {"a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9", QStringLiteral(R"(["a","b","c"])")},
    };
    for (const auto &[bytes, lines] : cases) {
        database.writeFile(QStringLiteral("lines.txt"), bytes);
        // JSON keeps apart what a plain join would merge: no lines at all is [] while one empty
        // line would be [""].
        EXPECT_EQ(run(QStringLiteral("JSON.stringify(files.readLines(%1))").arg(path(QStringLiteral("lines.txt")))), lines)
            << bytes.toStdString();
    }
}

TEST_F(TransferScriptTest, ReadTextTakesTheNamedEncodingOrDetectsIt)
{
    // `options` is pasted directly behind the path inside the call, so it is either empty or
    // begins with a comma. `detected` is what detection says about the same bytes without any
    // options, and can therefore differ from the encoding named in `options`.
    struct Case {
        QByteArray bytes;
        QString options;
        QString text;
        QString detected;
    };
    // The UTF-16 rows give their length because they contain zero bytes, at which a plain literal
    // would end. Byte 80 is € in Windows-1252. Byte A4 is ¤ in Latin-1 but € in Latin-9, so the
    // last two rows show that the named encoding decides the text, while detection still answers
    // windows1252 for both.
    const QList<Case> cases{
        {"Gr\xC3\xBC\xC3\x9F" "e", QString(), QStringLiteral("Grüße"), QStringLiteral("utf8")},
        {"\xEF\xBB\xBF" "caf\xC3\xA9", QString(), QStringLiteral("café"), QStringLiteral("utf8WithBOM")},
        {QByteArray("\xFE\xFF\x00h\x00\xE9", 6), QString(), QStringLiteral("hé"), QStringLiteral("utf16")},
        {QByteArray("\xFF\xFE" "h\x00\xE9\x00", 6), QString(), QStringLiteral("hé"), QStringLiteral("utf16")},
        {"caf\xE9 \x80", QString(), QStringLiteral("café €"), QStringLiteral("windows1252")},
        // An empty name detects, like no name.
        {"caf\xE9", QStringLiteral(", { encoding: '' }"), QStringLiteral("café"), QStringLiteral("windows1252")},
        {"caf\xE9 \xA4", QStringLiteral(", { encoding: 'isoLatin1' }"), QStringLiteral("café ¤"), QStringLiteral("windows1252")},
        {"caf\xE9 \xA4", QStringLiteral(", { encoding: 'isoLatin9' }"), QStringLiteral("café €"), QStringLiteral("windows1252")},
    };
    for (const Case &each : cases) {
        database.writeFile(QStringLiteral("text.txt"), each.bytes);
        const QString file = path(QStringLiteral("text.txt"));
        // Both placeholders are filled in a single call, so a percent sign with a digit in the
        // path would not be taken for the second placeholder.
        EXPECT_EQ(run(QStringLiteral("files.readText(%1%2)").arg(file, each.options)), each.text) << each.bytes.toHex().toStdString();
        EXPECT_EQ(run(QStringLiteral("files.detectEncoding(%1)").arg(file)), each.detected);
    }
    // Detection answers null for a file that is not there, whereas `readText` throws for it.
    EXPECT_EQ(run(QStringLiteral("files.detectEncoding(%1)").arg(path(QStringLiteral("missing.txt")))), QStringLiteral("null"));
}

TEST_F(TransferScriptTest, TextFunctionsRefuseWithSentencesNamingTheFile)
{
    // The lone E9 is é in Latin-1 but an unfinished sequence in UTF-8, so the file reads well by
    // detection and must fail once utf8 is demanded.
    database.writeFile(QStringLiteral("latin.txt"), "caf\xE9");
    // Only the start of the sentence is compared; the reason after the colon is left open. The
    // sentence names the file by its last path component, not by the whole path.
    const QString missing = failure(QStringLiteral("files.readText(%1)").arg(path(QStringLiteral("missing.txt"))));
    EXPECT_TRUE(missing.startsWith(QStringLiteral("“missing.txt” could not be read: "))) << missing.toStdString();
    EXPECT_TRUE(failure(QStringLiteral("files.readLines(%1)").arg(path(QStringLiteral("missing.txt"))))
                    .startsWith(QStringLiteral("“missing.txt” could not be read: ")));
    const QString encodings = QStringLiteral(
        "“latin1” is not an encoding Brevastol knows. Use one of: utf8, utf8WithBOM, utf16, isoLatin1, isoLatin9, "
        "windows1252, windows1250, macRoman.");
    EXPECT_EQ(failure(QStringLiteral("files.readText(%1, { encoding: 'latin1' })").arg(path(QStringLiteral("latin.txt")))),
              encodings);
    EXPECT_EQ(failure(QStringLiteral("files.writeText(%1, 'x', { encoding: 'latin1' })").arg(path(QStringLiteral("new.txt")))),
              encodings);
    // The unknown encoding is refused before anything is created, so no empty file is left at the
    // new path.
    EXPECT_FALSE(QFile::exists(database.filePath(QStringLiteral("new.txt"))));
    // The decoding and encoding sentences of the transfer formats pass unchanged.
    EXPECT_TRUE(failure(QStringLiteral("files.readText(%1, { encoding: 'utf8' })").arg(path(QStringLiteral("latin.txt"))))
                    .startsWith(QStringLiteral("This file is not UTF-8.")));
    // Ł and ź have no place in Latin-1. The text is aimed at an existing file, so that the next
    // comparison can show that a failed encoding leaves the old bytes untouched.
    EXPECT_TRUE(failure(QStringLiteral("files.writeText(%1, 'Łódź', { encoding: 'isoLatin1' })").arg(path(QStringLiteral("latin.txt"))))
                    .startsWith(QStringLiteral("This data cannot be written as ")));
    EXPECT_EQ(database.readFile(QStringLiteral("latin.txt")), QByteArray("caf\xE9"));
    // Missing folders are not created on the way: writing into one that does not exist is an
    // error.
    const QString noFolder = failure(QStringLiteral("files.writeText(%1, 'x')").arg(path(QStringLiteral("nowhere/new.txt"))));
    EXPECT_TRUE(noFolder.startsWith(QStringLiteral("“new.txt” could not be written: "))) << noFolder.toStdString();
}

TEST_F(TransferScriptTest, WriteTextReplacesTheWholeFileThroughARename)
{
    const QString file = path(QStringLiteral("out.txt"));
    EXPECT_EQ(run(QStringLiteral("files.writeText(%1, 'Grüße')").arg(file)), QStringLiteral("true"));
    EXPECT_EQ(database.readFile(QStringLiteral("out.txt")), QByteArray("Gr\xC3\xBC\xC3\x9F" "e"));
    // A null is written as the word, four bytes long, and not as an empty file.
    run(QStringLiteral("files.writeText(%1, null)").arg(file));
    EXPECT_EQ(database.readFile(QStringLiteral("out.txt")), QByteArray("null"));
    // The same path is written again and again in different encodings. é is the single byte E9
    // here, where UTF-8 would take two.
    run(QStringLiteral("files.writeText(%1, 'café', { encoding: 'windows1252' })").arg(file));
    EXPECT_EQ(database.readFile(QStringLiteral("out.txt")), QByteArray("caf\xE9"));
    run(QStringLiteral("files.writeText(%1, 'a', { encoding: 'utf8WithBOM' })").arg(file));
    EXPECT_EQ(database.readFile(QStringLiteral("out.txt")), QByteArray("\xEF\xBB\xBF" "a"));

    // A longer file replaced by a shorter text keeps nothing of the old one, and no
    // temporary file stays behind.
    database.writeFile(QStringLiteral("long.txt"), QByteArray(10000, 'x'));
    // These permissions are set explicitly because a new file that takes the place of the old one
    // would otherwise come with its own defaults. The comparison below needs a mode that is known
    // beforehand.
    ASSERT_TRUE(QFile::setPermissions(database.filePath(QStringLiteral("long.txt")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    run(QStringLiteral("files.writeText(%1, 'short')").arg(path(QStringLiteral("long.txt"))));
    EXPECT_EQ(database.readFile(QStringLiteral("long.txt")), QByteArray("short"));
    // The mask drops the flags Qt reports for the current user besides those for the owner.
    // ReadOther is in the mask but not in the expected value, so a replacement that opened the
    // file to everyone would fail.
    EXPECT_EQ(QFile::permissions(database.filePath(QStringLiteral("long.txt")))
                  & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // An empty name gives the folder itself. Filtering by "long" catches the file and any leftover
    // whose name contains that word, while out.txt is ignored.
    const QStringList entries = folderEntries(database.filePath(QString()));
    EXPECT_EQ(entries.filter(QStringLiteral("long")), QStringList{QStringLiteral("long.txt")});

    // Through a link the linked file is replaced, and the link stays a link.
    database.writeFile(QStringLiteral("target.txt"), "old");
    ASSERT_TRUE(QFile::link(database.filePath(QStringLiteral("target.txt")), database.filePath(QStringLiteral("link.txt"))));
    run(QStringLiteral("files.writeText(%1, 'new')").arg(path(QStringLiteral("link.txt"))));
    // Renaming a new file onto the link itself would turn the link into an ordinary file and leave
    // "old" in the target. These two checks together rule that out.
    EXPECT_TRUE(QFileInfo(database.filePath(QStringLiteral("link.txt"))).isSymLink());
    EXPECT_EQ(database.readFile(QStringLiteral("target.txt")), QByteArray("new"));
}

TEST_F(TransferScriptTest, CanReadAndCanWriteAnswerByTryingAndLeaveNothingBehind)
{
    database.writeFile(QStringLiteral("folder/kept.txt"), "contents");
    const QString folder = path(QStringLiteral("folder"));
    const QString file = path(QStringLiteral("folder/kept.txt"));
    const QString missing = path(QStringLiteral("folder/missing.txt"));
    // Joining the two answers gives one text for both, with reading first and writing second.
    EXPECT_EQ(run(QStringLiteral("[files.canRead(%1), files.canWrite(%1)].join()").arg(folder)), QStringLiteral("true,true"));
    EXPECT_EQ(run(QStringLiteral("[files.canRead(%1), files.canWrite(%1)].join()").arg(file)), QStringLiteral("true,true"));
    // Even where a new file could be made, a path with nothing at it is neither.
    EXPECT_EQ(run(QStringLiteral("[files.canRead(%1), files.canWrite(%1)].join()").arg(missing)), QStringLiteral("false,false"));
    // Trying to write must not leave a probe file in the folder, nor shorten or change the file
    // that was asked about.
    EXPECT_EQ(folderEntries(database.filePath(QStringLiteral("folder"))), QStringList{QStringLiteral("kept.txt")});
    EXPECT_EQ(database.readFile(QStringLiteral("folder/kept.txt")), QByteArray("contents"));

    // A read-only attribute of the kernel's and its folder refuse writing whatever the
    // permissions say, to the superuser as well: a refused write is answered and reported
    // for every user.
    const QString kernelFile = literal(QStringLiteral("/sys/devices/system/cpu/online"));
    const QString kernelFolder = literal(QStringLiteral("/sys/devices/system/cpu"));
    EXPECT_EQ(run(QStringLiteral("[files.canRead(%1), files.canWrite(%1)].join()").arg(kernelFile)), QStringLiteral("true,false"));
    EXPECT_EQ(run(QStringLiteral("[files.canRead(%1), files.canWrite(%1)].join()").arg(kernelFolder)), QStringLiteral("true,false"));
    EXPECT_TRUE(failure(QStringLiteral("files.writeText(%1, 'x')").arg(kernelFile)).startsWith(QStringLiteral("“online” could not be written: ")));

    // Permissions bind everyone but the superuser, who may read and write whatever they say.
    if (::geteuid() == 0)
        return;
    // The folder stays writable while the file becomes read-only. A rename needs only the folder's
    // permission, so replacing the file could succeed; both `canWrite` and `writeText` are
    // expected to respect the file's own permission all the same.
    QFile::setPermissions(database.filePath(QStringLiteral("folder/kept.txt")), QFileDevice::ReadOwner);
    EXPECT_EQ(run(QStringLiteral("[files.canRead(%1), files.canWrite(%1)].join()").arg(file)), QStringLiteral("true,false"));
    EXPECT_TRUE(failure(QStringLiteral("files.writeText(%1, 'x')").arg(file)).startsWith(QStringLiteral("“kept.txt” could not be written: ")));
    // With only the execute permission left, the folder can be entered but neither listed nor
    // given new entries, so both answers turn false.
    QFile::setPermissions(database.filePath(QStringLiteral("folder")), QFileDevice::ExeOwner);
    EXPECT_EQ(run(QStringLiteral("[files.canRead(%1), files.canWrite(%1)].join()").arg(folder)), QStringLiteral("false,false"));
    // The folder gets its permissions back because its contents could not be removed otherwise.
    // The file may stay read-only, since deleting it depends on the folder alone.
    QFile::setPermissions(database.filePath(QStringLiteral("folder")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(TransferScriptTest, AssetsAreFileObjectsAndTheirNamesComeSorted)
{
    assets.insert(QStringLiteral("zebra.txt"), "z");
    assets.insert(QStringLiteral("Logo.PNG"), "\x89PNG");
    assets.insert(QStringLiteral("apple.csv"), "a,b");
    // The order goes by character code and not by alphabet, so the capital L comes before the
    // small a.
    EXPECT_EQ(run(QStringLiteral("JSON.stringify(files.assetNames())")), QStringLiteral(R"(["Logo.PNG","apple.csv","zebra.txt"])"));
    // The type is the file extension in small letters, PNG becoming png, while the name keeps its
    // spelling. The size counts bytes: 89 and the three letters make 4.
    EXPECT_EQ(run(QStringLiteral("const a = files.asset('Logo.PNG'); [a.name, a.type, a.size].join()")),
              QStringLiteral("Logo.PNG,png,4"));
    EXPECT_EQ(run(QStringLiteral("files.asset('apple.csv').text")), QStringLiteral("a,b"));
    EXPECT_EQ(run(QStringLiteral("files.asset('missing.png')")), QStringLiteral("null"));
}

TEST_F(TransferScriptTest, FoldersAreTheUsersAndTheApplicationsOwn)
{
    const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                 .filePath(QStringLiteral("com.example.TransferScripts"));
    // Removing the folder first makes sure that the call below creates it. The permissions checked
    // afterwards are then those it was created with and not those of a folder left by an earlier
    // run.
    QDir(expected).removeRecursively();
    EXPECT_EQ(run(QStringLiteral("files.applicationFolder()")), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(QFile::permissions(expected) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(run(QStringLiteral("files.home()")), QDir::homePath());
    EXPECT_EQ(run(QStringLiteral("files.temporary()")), QDir::tempPath());
    // Only the type is checked, since the place of the documents folder depends on the system and
    // the user.
    EXPECT_EQ(run(QStringLiteral("typeof files.documents()")), QStringLiteral("string"));
    // There is no settings page to open: the log says so, and nothing is thrown.
    EXPECT_EQ(run(QStringLiteral("files.openPermissionSettings()")), QStringLiteral("undefined"));
    // This has to stop the test when nothing was logged, because `first()` must not be called on
    // an empty list.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().startsWith(QStringLiteral("files.openPermissionSettings: ")));
    // `files` is not frozen: a script may replace its members.
    EXPECT_EQ(run(QStringLiteral("files.home = () => 'mine'; files.home()")), QStringLiteral("mine"));
}

TEST_F(TransferScriptTest, FilePanelsGoToTheHostAndACancelIsNull)
{
    // Without a host able to show panels, every panel answers as cancelled.
    EXPECT_EQ(run(QStringLiteral("files.chooseOpen()")), QStringLiteral("null"));

    QList<FilePanelRequest> requests;
    // One answer is taken for each panel, in order: a path, a cancel, a path. The list and the
    // requests are captured by reference, so a fourth panel would find no answer left.
    QList<std::optional<QString>> answers{QStringLiteral("/chosen/input.csv"), std::nullopt,
                                          QStringLiteral("/chosen/output.csv")};
    bridge->chooseFile = [&](const FilePanelRequest &request) {
        requests.append(request);
        return answers.takeFirst();
    };
    // The extensions are tidied before they reach the host: ".txt" loses its dot, and "*", the
    // empty text and the number 5 are dropped, which leaves csv and txt.
    EXPECT_EQ(run(QStringLiteral("files.chooseOpen({ message: 'Pick the list', extensions: ['csv', '.txt', '*', '', 5] })")),
              QStringLiteral("/chosen/input.csv"));
    // Something that is not an options object counts as no options, so the host gets an open
    // request without message, name or extensions. The null here comes from the second answer, the
    // cancel.
    EXPECT_EQ(run(QStringLiteral("files.chooseOpen('not options')")), QStringLiteral("null"));
    EXPECT_EQ(run(QStringLiteral("files.chooseSave({ name: 'out.csv', extensions: ['csv'] })")),
              QStringLiteral("/chosen/output.csv"));
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0], (FilePanelRequest{FilePanelRequest::Kind::open, QStringLiteral("Pick the list"), std::nullopt,
                                             {QStringLiteral("csv"), QStringLiteral("txt")}}));
    EXPECT_EQ(requests[1], (FilePanelRequest{FilePanelRequest::Kind::open, std::nullopt, std::nullopt, {}}));
    EXPECT_EQ(requests[2], (FilePanelRequest{FilePanelRequest::Kind::save, std::nullopt, QStringLiteral("out.csv"),
                                             {QStringLiteral("csv")}}));
}

// MARK: application and forms

TEST_F(TransferScriptTest, ApplicationVariablesKeepOneObject)
{
    run(QStringLiteral("__fillApplicationVariables({ user: 'anna', count: 2 })"));
    EXPECT_EQ(run(QStringLiteral("JSON.stringify(application.variable)")), QStringLiteral(R"({"user":"anna","count":2})"));
    // Replacing keeps the object that scripts hold on to; assigning it to itself keeps everything.
    EXPECT_EQ(run(QStringLiteral("const held = application.variable; application.variable = { other: true }; "
                                 "held === application.variable && JSON.stringify(held)")),
              QStringLiteral(R"({"other":true})"));
    // Emptying the object before copying the new members into it would lose everything when both
    // are the same object.
    EXPECT_EQ(run(QStringLiteral("application.variable = application.variable; JSON.stringify(application.variable)")),
              QStringLiteral(R"({"other":true})"));
    for (const QString &value : {QStringLiteral("5"), QStringLiteral("null"), QStringLiteral("'text'")}) {
        EXPECT_EQ(failure(QStringLiteral("application.variable = %1").arg(value)),
                  QStringLiteral("application.variable holds the variables of this session, so it can only be replaced "
                                 "by an object — application.variable = {} forgets them all."));
    }
    // An empty object is the permitted way to clear the variables, the one the refusal above
    // recommends.
    EXPECT_EQ(run(QStringLiteral("application.variable = {}; Object.keys(application.variable).length")), QStringLiteral("0"));
    // Variables set by one script are there for the next.
    run(QStringLiteral("application.variable.total = 12"));
    // Each script runs in a block of its own, so a constant would not survive, but a member of the
    // shared object does.
    EXPECT_EQ(run(QStringLiteral("application.variable.total")), QStringLiteral("12"));
}

TEST_F(TransferScriptTest, ApplicationFactsAreReadAfreshAndCannotBeAssigned)
{
    EXPECT_EQ(run(QStringLiteral("[application.name, application.version, application.buildNumber, "
                                 "application.bundleIdentifier].join()")),
              QStringLiteral("Shop,1.0,7,com.example.TransferScripts"));
    // The change comes after the installation, so the new version shows up only if the script's
    // property asks the bridge at each reading. Loose code may assign to it, which has no effect
    // and raises no error.
    bridge->applicationVersion = QStringLiteral("1.1");
    EXPECT_EQ(run(QStringLiteral("application.version = '9'; application.version")), QStringLiteral("1.1"));
    // Strict code learns of it.
    EXPECT_NE(failure(QStringLiteral("(function () { 'use strict'; application.name = 'x'; })()")), QStringLiteral("(no error)"));
    EXPECT_EQ(run(QStringLiteral("Object.keys(application).join()")),
              QStringLiteral("variable,name,version,buildNumber,bundleIdentifier,copyright,builtWith"));
}

TEST_F(TransferScriptTest, FormsIsEmptyWithoutWindows)
{
    EXPECT_EQ(run(QStringLiteral("typeof forms + ' ' + Object.keys(forms).length")), QStringLiteral("object 0"));
    // The object has no members, so `forms.open` is undefined and calling it gives the engine's
    // own error.
    EXPECT_TRUE(failure(QStringLiteral("forms.open('Main')")).contains(QStringLiteral("not a function")));
}

TEST_F(TransferScriptTest, NativesAnswerNeutrallyOnceTheBridgeIsGone)
{
    // The fixture still holds the context, so the script functions outlive the bridge they were
    // installed by. They have to notice that it is gone.
    bridge.reset();
    // This goes to the context directly, as `run` needs the bridge. There is no block around the
    // text, so these scripts declare nothing.
    const auto evaluate = [&](const QString &text) { return ScriptContext::describe(script->evaluate(text, QStringLiteral("after.js"))); };
    EXPECT_EQ(evaluate(QStringLiteral("String(application.name)")), QStringLiteral("undefined"));
    EXPECT_EQ(evaluate(QStringLiteral("files.canRead('/')")), QStringLiteral("false"));
    // The answer is null whether or not the file exists, as no reading takes place any more. The
    // import below likewise answers null where a live bridge would throw for the missing file.
    EXPECT_EQ(evaluate(QStringLiteral("files.readText('/etc/hostname')")), QStringLiteral("null"));
    EXPECT_EQ(evaluate(QStringLiteral("JSON.stringify(files.assetNames())")), QStringLiteral("[]"));
    EXPECT_EQ(evaluate(QStringLiteral("database.Items.importFrom('/nowhere.csv')")), QStringLiteral("null"));
    EXPECT_TRUE(evaluate(QStringLiteral("files.applicationFolder()")).endsWith(DatabaseBridge::placeholderIdentifier()));
}

// MARK: xml

TEST_F(TransferScriptTest, XmlParsesTextAsTextWhateverItsDeclarationSays)
{
    // A script's string is already decoded, so the encoding in the declaration must not be applied
    // to it. If it were, é in UTF-8, the bytes C3 A9, would come out as the two characters Ã©.
    EXPECT_EQ(run(QStringLiteral("xml.parse('<?xml version=\"1.0\" encoding=\"windows-1252\"?><a note=\"Grüße\">café</a>').text")),
              QStringLiteral("café"));
    EXPECT_EQ(run(QStringLiteral("xml.parse('<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a note=\"Grüße\"/>').attributes.note")),
              QStringLiteral("Grüße"));
    // Attribute values stay text, hence "1" with quotes, and an element without content has an
    // empty text rather than null.
    EXPECT_EQ(run(QStringLiteral("const e = xml.parse('<list><item id=\"1\">a</item><item/></list>'); "
                                 "JSON.stringify([e.name, e.children.length, e.children[0].attributes.id, e.children[1].text])")),
              QStringLiteral(R"(["list",2,"1",""])"));
    EXPECT_TRUE(failure(QStringLiteral("xml.parse('')")).startsWith(QStringLiteral("This XML could not be read")));
    EXPECT_TRUE(failure(QStringLiteral("xml.parse('<a><b></a>')")).startsWith(QStringLiteral("This XML could not be read (line ")));
}

TEST_F(TransferScriptTest, XmlBuildsUtf8DocumentsAndCannotBeChanged)
{
    EXPECT_EQ(run(QStringLiteral("xml.build({ name: 'order', children: [{ name: 'number', text: '4711' }] })")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<order>\n    <number>4711</number>\n</order>\n"));
    // Building and parsing again must give back the characters that have a meaning in markup, so
    // the builder has to escape them within the attribute.
    EXPECT_EQ(run(QStringLiteral("xml.parse(xml.build({ name: 'a', attributes: { b: '<&\">' }, text: 'é' })).attributes.b")),
              QStringLiteral("<&\">"));
    EXPECT_TRUE(failure(QStringLiteral("xml.build({ text: 'no name' })")).startsWith(QStringLiteral("buildXML needs an object with a name")));
    // The loop wraps the first element 300 times, giving 301 levels. Nesting that deep is answered
    // with an error.
    EXPECT_TRUE(failure(QStringLiteral("let e = { name: 'x' }; for (let i = 0; i < 300; i++) e = { name: 'x', children: [e] }; xml.build(e)"))
                    .startsWith(QStringLiteral("This XML could not be built")));
    // The object is frozen, and loose code gets no error for trying to change it: the assignment,
    // the new member and the deletion are each ignored, which the four answers show in turn.
    EXPECT_EQ(run(QStringLiteral("const parse = xml.parse; xml.parse = null; xml.extra = 1; delete xml.build; "
                                 "[xml.parse === parse, 'extra' in xml, typeof xml.build, Object.isFrozen(xml)].join()")),
              QStringLiteral("true,false,function,true"));
}

// MARK: Imports and exports

class TransferScriptImportTest : public TransferScriptTest {
protected:
    qint64 count(const QString &table) { return countOf(*session, table); }

    // The photo column holds the stored form of a file, made by `storage()` from name, type and
    // bytes, not the bare bytes. The record is written to the database only by the `save` at the
    // end.
    RecordPointer itemWithPhoto(const QByteArray &bytes)
    {
        const RecordPointer record = session->create(QStringLiteral("Items"));
        record->setStoredValue(SQLiteValue::text(QStringLiteral("camera")), QStringLiteral("name"));
        const StoredFile photo{QStringLiteral("photo.jpg"), QStringLiteral("jpg"), std::nullopt, std::nullopt, bytes,
                               std::nullopt, std::nullopt};
        record->setStoredValue(SQLiteValue::blob(photo.storage()), QStringLiteral("photo"));
        session->save(record);
        return record;
    }
};

TEST_F(TransferScriptImportTest, ImportReadsTheFormatOfThePathOrOfTheOptions)
{
    database.writeFile(QStringLiteral("items.csv"), "name,count\nbolt,3\nnut,4\n");
    // The extension .txt stands for tab-separated text, whereas .data says nothing about the
    // contents and needs the format option.
    database.writeFile(QStringLiteral("items.txt"), "name\tcount\nscrew\t5\n");
    database.writeFile(QStringLiteral("items.data"), R"([{"name": "washer", "count": 6}])");
    EXPECT_EQ(run(QStringLiteral("JSON.stringify(database.Items.importFrom(%1))").arg(path(QStringLiteral("items.csv")))),
              QStringLiteral(R"({"imported":2,"problems":[],"summary":"2 records imported."})"));
    EXPECT_EQ(run(QStringLiteral("database.Items.importFrom(%1).imported").arg(path(QStringLiteral("items.txt")))),
              QStringLiteral("1"));
    EXPECT_EQ(run(QStringLiteral("database.Items.importFrom(%1, { format: 'json' }).imported").arg(path(QStringLiteral("items.data")))),
              QStringLiteral("1"));
    // The four counts 3, 4, 5 and 6 come from three different files, so the order proves that the
    // values arrived as numbers in the right columns.
    EXPECT_EQ(run(QStringLiteral("database.Items.where('count', '>', 2).orderBy('count').all().map(r => r.name).join()")),
              QStringLiteral("bolt,nut,screw,washer"));
    // A script import has no key field: the same file twice adds its rows twice.
    run(QStringLiteral("database.Items.importFrom(%1)").arg(path(QStringLiteral("items.csv"))));
    // Two rows from the first import, one each from the tab-separated and the JSON file, and the
    // same two again make 6.
    EXPECT_EQ(count(QStringLiteral("Items")), 6);
    // importFrom belongs to the table for good and stays out of loops over it.
    EXPECT_EQ(run(QStringLiteral("const f = database.Items.importFrom; database.Items.importFrom = null; "
                                 "[database.Items.importFrom === f, Object.keys(database.Items).includes('importFrom')].join()")),
              QStringLiteral("true,false"));
}

TEST_F(TransferScriptImportTest, RowsThatCannotBeReadAreReportedWithTheirLines)
{
    database.writeFile(QStringLiteral("people.csv"), "name,email,age\nAnna,anna@example.com,31\n,nobody@example.com,40\n"
                                                     "Bernd,bernd@example.com,twelve\nCarla,carla@example.com,29\n");
    const QString result = run(QStringLiteral("const r = database.People.importFrom(%1); "
                                              "JSON.stringify([r.imported, r.problems.map(p => p.line), r.summary])")
                                   .arg(path(QStringLiteral("people.csv"))));
    EXPECT_EQ(result, QStringLiteral(R"([2,[3,4],"2 records imported, 2 rows could not be read."])"));
    // Imported again, the unique addresses refuse the rows that went in before.
    EXPECT_EQ(run(QStringLiteral("const r = database.People.importFrom(%1); "
                                 "JSON.stringify([r.imported, r.problems.map(p => p.line)])").arg(path(QStringLiteral("people.csv")))),
              QStringLiteral("[0,[2,3,4,5]]"));
    EXPECT_TRUE(run(QStringLiteral("database.People.importFrom(%1).problems.find(p => p.line === 4).message")
                        .arg(path(QStringLiteral("people.csv"))))
                    .contains(QStringLiteral("twelve")));
    EXPECT_EQ(run(QStringLiteral("Object.keys(database.People.importFrom(%1).problems[0]).join()").arg(path(QStringLiteral("people.csv")))),
              QStringLiteral("line,message"));
    // A file that cannot be opened is an error for the whole import and does not appear in the
    // list of problems.
    EXPECT_TRUE(failure(QStringLiteral("database.People.importFrom(%1)").arg(path(QStringLiteral("missing.csv"))))
                    .contains(QStringLiteral("could not be opened")));
}

TEST_F(TransferScriptImportTest, PictureAndFileCellsAreContentNeverPathsToLocalFiles)
{
    database.writeFile(QStringLiteral("secret.key"), "private key material");
    const QString secret = database.filePath(QStringLiteral("secret.key"));
    // The first row names a path in the home folder and the second the full path of a file that
    // does exist, so only the refusal to follow paths keeps it out. The third holds real content:
    // aGVsbG8= is base64 for "hello".
    database.writeFile(QStringLiteral("items.csv"),
                       ("name,photo,document\nfirst,~/.ssh/id_rsa,\nsecond,," + secret + "\nthird,,aGVsbG8=\n").toUtf8());
    const QString result = run(QStringLiteral("const r = database.Items.importFrom(%1); JSON.stringify([r.imported, r.problems.map(p => p.line)])")
                                   .arg(path(QStringLiteral("items.csv"))));
    EXPECT_EQ(result, QStringLiteral("[1,[2,3]]"));
    const QList<RecordPointer> items = session->records(Query(QStringLiteral("Items")));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(StoredFile::read(items.first()->storedValue(QStringLiteral("document")).asBlob()).bytes, QByteArray("hello"));
    // The stored column is searched for the bytes of the key file, which would find them even
    // inside the stored form of a file.
    const SQLiteValue leaked = session->connection().scalar(QStringLiteral("SELECT count(*) FROM \"Items\" WHERE instr(\"document\", ?) > 0"),
                                                            {SQLiteValue::blob("private key material")});
    EXPECT_EQ(leaked.integerValue(), 0);
}

TEST_F(TransferScriptImportTest, AnExportedJpegImportsAgain)
{
    // JPEG data begins with FF D8 FF, whose base64 begins with a slash like a path.
    const QByteArray jpeg = QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000FFD9");
    ASSERT_TRUE(jpeg.toBase64().startsWith('/'));
    itemWithPhoto(jpeg);
    // The collection is limited to one record, so every round writes and reads exactly one,
    // although the table grows each time. The import adds a new record even while the exported one
    // is still there.
    for (const QString &name : {QStringLiteral("items.csv"), QStringLiteral("items.json"), QStringLiteral("items.xml")}) {
        EXPECT_EQ(run(QStringLiteral("database.Items.limit(1).all().exportTo(%1)").arg(path(name))), QStringLiteral("1"));
        EXPECT_EQ(run(QStringLiteral("const r = database.Items.importFrom(%1); r.imported + ' ' + r.problems.length").arg(path(name))),
                  QStringLiteral("1 0"))
            << name.toStdString();
    }
    const QList<RecordPointer> items = session->records(Query(QStringLiteral("Items")));
    // The original and one import for each of the three formats.
    ASSERT_EQ(items.size(), 4);
    for (const RecordPointer &item : items)
        EXPECT_EQ(StoredFile::read(item->storedValue(QStringLiteral("photo")).asBlob()).bytes, jpeg);
}

TEST_F(TransferScriptImportTest, ExportWritesTheRecordsStillThereAndRefusesWhatIsNoCollection)
{
    run(QStringLiteral("for (const n of ['a', 'b', 'c']) { const r = database.Items.create(); r.name = n; r.save(); }"));
    // An empty collection is refused before the file is created, as the check below confirms.
    EXPECT_EQ(failure(QStringLiteral("database.Items.where('name', '=', 'none').all().exportTo(%1)").arg(path(QStringLiteral("none.csv")))),
              QStringLiteral("exportTo was given no records, so there would be nothing to write."));
    EXPECT_FALSE(QFile::exists(database.filePath(QStringLiteral("none.csv"))));

    // A record deleted after the collection was read is left out.
    EXPECT_EQ(run(QStringLiteral("const all = database.Items.orderBy('name').all(); all[1].delete(); all.exportTo(%1)")
                      .arg(path(QStringLiteral("two.csv")))),
              QStringLiteral("2"));
    const QString written = QString::fromUtf8(database.readFile(QStringLiteral("two.csv")));
    // The name stands between other columns, so searching with the commas on both sides finds the
    // cell itself and not a letter somewhere in an identifier.
    EXPECT_TRUE(written.contains(QStringLiteral(",a,")) && written.contains(QStringLiteral(",c,")) && !written.contains(QStringLiteral(",b,")))
        << written.toStdString();
    EXPECT_TRUE(written.startsWith(QStringLiteral("id,createdAt,modifiedAt,revision,name,")));

    // An object without an id is no record at all, while the next case has an id that is no
    // identifier. Each gets its own sentence, and a single bad entry refuses the whole export
    // before a file exists.
    EXPECT_EQ(failure(QStringLiteral("const all = database.Items.all(); all.push({ name: 'x' }); all.exportTo(%1)").arg(path(QStringLiteral("x.csv")))),
              QStringLiteral("A collection of records was expected here."));
    EXPECT_EQ(failure(QStringLiteral("const all = database.Items.all(); all.push({ id: 'nope' }); all.exportTo(%1)").arg(path(QStringLiteral("x.csv")))),
              QStringLiteral("“nope” is not a record identifier. An identifier looks like “3f2504e0-4f89-41d3-9a0c-0305e82c3301”."));
    EXPECT_FALSE(QFile::exists(database.filePath(QStringLiteral("x.csv"))));
    // Like `importFrom` on the table, the method is hidden from loops over the keys of the
    // collection.
    EXPECT_EQ(run(QStringLiteral("Object.keys(database.Items.all()).includes('exportTo')")), QStringLiteral("false"));
}

TEST_F(TransferScriptImportTest, ExportTakesTheReadingOptionsAndOnlyThose)
{
    // The semicolon shows that a cell needs no quotes when the delimiter is a tab, and the umlauts
    // show the chosen encoding.
    run(QStringLiteral("const r = database.Items.create(); r.name = 'Grüße; Ä'; r.count = 2; r.save();"));
    // The key field means nothing for writing, and naming it does not make the export fail.
    EXPECT_EQ(run(QStringLiteral("database.Items.all().exportTo(%1, { delimiter: 'tab', encoding: 'windows1252', hasHeaderRow: false, "
                                 "keyField: 'name' })")
                      .arg(path(QStringLiteral("items.csv")))),
              QStringLiteral("1"));
    const QByteArray bytes = database.readFile(QStringLiteral("items.csv"));
    // In Windows-1252 ü, ß and Ä are the single bytes FC, DF and C4. The tabs on both sides show
    // where the cells end, and the count 2 follows directly after the name.
    EXPECT_TRUE(bytes.contains("\tGr\xFC\xDF" "e; \xC4\t2\t")) << bytes.toStdString();
    // The header row would begin with the id column, as it does in an export without options.
    EXPECT_FALSE(bytes.startsWith("id"));
    EXPECT_EQ(run(QStringLiteral("database.Items.all().exportTo(%1)").arg(path(QStringLiteral("items.sql")))), QStringLiteral("1"));
    EXPECT_FALSE(database.readFile(QStringLiteral("items.sql")).contains("CREATE TABLE"));
}

} // namespace
} // namespace brevastol::test
