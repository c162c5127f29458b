/*
 * Checks how the parts of an application travel from a project into a payload folder and back, and
 * how two fingerprints are derived from them. A project goes through from, write and load; the
 * folder then holds a readable project.json and one sealed container, and the bundle identifier in
 * the first is needed to open the second. The helpers build a fixture project, write folders by
 * hand around chosen entries, and turn a thrown error into a value to compare. No test hands state
 * to another. The expected fingerprints are hashed again here step by step, so a change in what is
 * hashed, or in its order, makes a test fail.
 */
#include "Player/ApplicationPayload.h"

#include "Project/BrevastolProject.h"
#include "SQLite/SQLiteConnection.h"
#include "Scripting/Engine/ProtectedPayload.h"
#include "Support/JsonWriter.h"
#include "TestSupport.h"
#include "Data/Presets/SavedSearch.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/WindowType.h"
#include "Reports/ReportDefinition.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>

using namespace brevastol;
using brevastol::test::TemporaryFolder;

namespace {

// Compared with englishFormat() character by character, so a new wording in the product has to be
// repeated here.
const QString missingCode =
    QStringLiteral("This application's program code is missing. The application needs to be downloaded again.");
// One sentence for every kind of changed container, whether a bit was flipped, the end was cut off
// or the identifier is another one.
const QString alteredCode = QStringLiteral(
    "This application's program code has been altered and cannot be run. The application needs to be downloaded again.");

// Hands the thrown error back so that a test can check its sentence, arguments and detail one by
// one. Exceptions of other types are not caught here and end the test through the framework.
BrevastolError errorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const BrevastolError &error) {
        return error;
    }
    // ADD_FAILURE records the failure and goes on, so a value still has to be returned. The text
    // "none" matches no expected sentence, and the caller's own checks fail as well and show which
    // case it was.
    ADD_FAILURE() << "no error";
    return BrevastolError(QStringLiteral("none"));
}

QByteArray contents(const QString &path)
{
    // A file that cannot be opened gives empty bytes, just as an empty file does. A comparison
    // with expected contents then fails, but it does not say which of the two it was.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString &path, const QByteArray &bytes)
{
    // The ASSERT macros leave only this function, which is why it returns void; the calling test
    // goes on after a failed write. Truncate matters when the new bytes are shorter than the old
    // ones, since the old tail would otherwise remain.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList filesBelow(const QString &folder)
{
    // Gives paths relative to the folder, so expected lists do not depend on where the temporary
    // folder lies. Hidden files are included, so a stray dot file left by a write would be noticed
    // too.
    QStringList files;
    QDirIterator items(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (items.hasNext())
        files.append(QDir(folder).relativeFilePath(items.next()));
    // QDirIterator promises no order, and the tests compare whole lists.
    files.sort();
    return files;
}

QStringList entryNames(const ProtectedPayload &container)
{
    // Keeps the container's own order and does not sort, because the order of the entries is part
    // of what the tests check.
    QStringList names;
    for (const ProtectedPayload::Entry &entry : container.entries)
        names.append(entry.name);
    return names;
}

// A real database file with a few rows, as a build ships it.
QByteArray startingDatabase(const TemporaryFolder &temporary)
{
    const QString path = temporary.filePath(QStringLiteral("startingData.sqlite"));
    {
        // The inner block ends the connection's life before the file is read, so the bytes are
        // taken when no connection is open on it any more.
        SQLiteConnection connection(path);
        connection.executeScript(QStringLiteral("CREATE TABLE \"Customers\" (id BLOB PRIMARY KEY, name TEXT);"
                                                "INSERT INTO \"Customers\" VALUES (x'01', 'Ada');"
                                                "INSERT INTO \"Customers\" VALUES (x'02', 'Grace');"));
    }
    return contents(path);
}

FormDefinition form(const QString &name, const QString &buttonName = QStringLiteral("okButton"))
{
    // The second argument is made from the name: form("Clients") gets "Clients window", the source
    // text the fixture's translations use. The button's name can be chosen so that two forms of
    // the same name can be told apart after loading.
    FormDefinition definition(name, name + QStringLiteral(" window"), WindowType::document, 480, 320, true);
    definition.objects.append(FormObject(QStringLiteral("b1"), buttonName, FormObjectKind::button, 10, 10, 80, 24, Anchors()));
    return definition;
}

ReportDefinition report(const QString &name)
{
    // The name is the only thing that varies, since the tests look at reports by name or compare
    // them whole.
    return ReportDefinition(name, QStringLiteral("Customers"), std::nullopt, PaperSize::a4, Orientation::portrait,
                            PageMargins(), ReportPageLayout::makeContinuous(), std::nullopt, {}, std::nullopt);
}

// A project with something of every kind a payload carries, saved and opened again from
// its folder, as the build finds it.
BrevastolProject fixtureProject(const TemporaryFolder &temporary)
{
    const QString url = temporary.filePath(QStringLiteral("Shop.brevastol"));
    // The project has more in it than is added below. The tests also expect a form "Start" and the
    // application scripts app.onStart.js and app.onQuit.js, which nobody inserts here.
    BrevastolProject project = BrevastolProject::create(url, QStringLiteral("Shop"), QStringLiteral("com.example.Shop"));
    Table customers;
    customers.id = QStringLiteral("t1");
    customers.name = QStringLiteral("Customers");
    Field name;
    name.id = QStringLiteral("f1");
    name.name = QStringLiteral("name");
    customers.fields.append(name);
    project.schema.tables.append(customers);
    project.forms.insert(QStringLiteral("Clients"), form(QStringLiteral("Clients")));
    // These keys already have the form they keep in a payload's scripts; the container only puts
    // "scripts/" before them.
    project.formScripts.insert(QStringLiteral("forms/Clients/okButton.onClick.js"), QStringLiteral("log('ok')"));
    project.formScripts.insert(QStringLiteral("forms/Clients/form.onOpen.js"), QStringLiteral("log('open')"));
    project.formScripts.insert(QStringLiteral("tables/Customers/onSaved.js"), QStringLiteral("log('saved')"));
    // The letters outside ASCII make a wrong text encoding on the way through the files visible.
    project.formScripts.insert(QStringLiteral("menus/aboutTheShop.onSelect.js"), QStringLiteral("log('Grüße')"));
    project.reports.insert(QStringLiteral("Customer list"), report(QStringLiteral("Customer list")));
    // The slash in the name is deliberate: the search becomes the entry "views/Open/Closed.json",
    // and its full name has to come back from there, not just "Closed".
    project.searches.insert(QStringLiteral("Open/Closed"),
                            SavedSearch(QStringLiteral("Open/Closed"), QStringLiteral("Customers"), {}, {},
                                        QStringLiteral("moll")));
    // The separator only serves as a ready-made item to start from; its id, title and kind are all
    // replaced below.
    MenuItem about = MenuItem::separator();
    about.id = MenuItem::freshId();
    about.title = QStringLiteral("About the Shop");
    // The kind names the script without its folder, while the script itself is stored above as
    // "menus/aboutTheShop.onSelect.js".
    about.kind = MenuItemKind::script(QStringLiteral("aboutTheShop.onSelect.js"));
    project.menuBar.menus.first().items.prepend(about);
    project.styles.styles = StyleSheet::suggestedStyles();
    // The length is given because the bytes end in two zeros. Measured as a C string the literal
    // would stop after 8 bytes; with 10 the zeros are kept, and the round trip shows whether
    // binary assets survive.
    project.assets.insert(QStringLiteral("logo.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    project.assets.insert(QStringLiteral("icons/add.png"), QByteArray("add"));
    project.save();
    // Reading the project back means that the tests compare against what the files give, not
    // against the objects built above.
    BrevastolProject opened = BrevastolProject::open(url);
    // Set after the save, so the translations exist only in the returned object. A second open of
    // the same url does not find them in the project's files.
    opened.translations.set(ProjectTranslations::Entry{QStringLiteral("Clients window"), QStringLiteral("Kundenfenster"),
                                                        ProjectTranslations::Provenance::manual},
                             RuntimeText::Language::german, QStringLiteral("forms/Clients/title"));
    // The same key and source as in German but with the other provenance, so that both kinds go
    // through the container.
    opened.translations.set(ProjectTranslations::Entry{QStringLiteral("Clients window"), QStringLiteral("Fenêtre clients"),
                                                        ProjectTranslations::Provenance::automatic},
                             RuntimeText::Language::french, QStringLiteral("forms/Clients/title"));
    return opened;
}

// The two files of a payload, written by hand around a container of the given entries.
QString writePayloadFolder(const TemporaryFolder &temporary, const QList<ProtectedPayload::Entry> &entries,
                           const QString &bundleIdentifier = QStringLiteral("com.example.Shop"))
{
    // Used where a test needs entries that a normal write would not produce, such as damaged JSON
    // or unknown names. The project.json is always a complete one, so a failing load has its cause
    // in the container.
    const QString folder = temporary.filePath(QStringLiteral("Payload"));
    QDir().mkpath(folder);
    ProjectSettings settings;
    settings.name = QStringLiteral("Shop");
    settings.bundleIdentifier = bundleIdentifier;
    settings.version = QStringLiteral("1.0");
    settings.buildNumber = 1;
    overwrite(QDir(folder).filePath(QStringLiteral("project.json")), settings.jsonData());
    // The container is sealed with the same identifier that project.json carries. Loading takes
    // the identifier from there, so two different values would make every load end in the altered
    // code error.
    ProtectedPayload(entries).write(QDir(folder).filePath(ApplicationPayload::payloadFileName()), bundleIdentifier);
    return folder;
}

ProtectedPayload::Entry schemaEntry()
{
    // An empty data model is enough. Loading refuses a container that has none, so the tests put
    // this entry first to get as far as the entries they are about.
    return {QStringLiteral("schema/schema.json"), Schema().jsonData()};
}

QString expectedFingerprint(const Schema &schema, const QList<std::pair<QString, QString>> &scripts,
                            const QList<std::pair<QString, FormDefinition>> &forms)
{
    // Takes lists instead of maps so that the caller fixes the order, which is what some tests are
    // about. The pieces follow one another without separators or lengths, and any added byte would
    // change the result.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(schema.jsonData());
    for (const auto &[path, source] : scripts) {
        hash.addData(path.toUtf8());
        hash.addData(source.toUtf8());
    }
    for (const auto &[name, definition] : forms) {
        hash.addData(name.toUtf8());
        hash.addData(definition.jsonData());
    }
    // Keeps 12 of the 32 digest bytes; at two hexadecimal digits each that makes 24 characters.
    return QString::fromLatin1(hash.result().left(12).toHex());
}

} // namespace

// --- From a project to a folder and back

TEST(ApplicationPayload, AProjectComesBackWholeFromItsPayloadFolder)
{
    TemporaryFolder temporary;
    const BrevastolProject project = fixtureProject(temporary);
    const QByteArray starting = startingDatabase(temporary);
    // The fingerprint is worked out by the caller and handed to from, which carries it as given.
    const QString fingerprint =
        ApplicationPayload::fingerprintOf(project.schema, project.formScripts, project.forms);
    const ApplicationPayload payload = ApplicationPayload::from(project, starting, fingerprint);

    // None of the folders above the last one exist yet, so this also checks that write makes the
    // whole path.
    const QString folder = temporary.filePath(QStringLiteral("Shop.app/Contents/Resources/Payload"));
    payload.write(folder);
    // Exactly two files may remain, so temporary files of the write would fail the test as well.
    EXPECT_EQ(filesBelow(folder), (QStringList{"application.brevastolpayload", "project.json"}));
    // The settings stay readable beside the container because the bundle identifier must be known
    // before the container can be opened.
    EXPECT_EQ(contents(QDir(folder).filePath(QStringLiteral("project.json"))), project.settings.jsonData());

    // Nothing of the project shows in the container's bytes.
    const QByteArray sealed = contents(QDir(folder).filePath(ApplicationPayload::payloadFileName()));
    // These 17 characters are the one part of the container that the test expects to be readable.
    EXPECT_TRUE(sealed.startsWith("BREVASTOL-PAYLOAD"));
    // Looks for entry names, model and form names, script text and a translation. "SQLite format"
    // is how every SQLite database file begins, so it stands for the shipped database.
    for (const char *visible : {"schema.json", "Customers", "okButton", "log(", "Kundenfenster", "SQLite format"})
        EXPECT_FALSE(sealed.contains(visible)) << visible;

    const ApplicationPayload loaded = ApplicationPayload::load(folder);
    // The comparison of the whole comes first; the ones after it repeat it part by part, so that a
    // failure names the part that differs.
    EXPECT_EQ(loaded, payload);
    EXPECT_EQ(loaded.settings, project.settings);
    EXPECT_EQ(loaded.schema, project.schema);
    EXPECT_EQ(loaded.forms, project.forms);
    EXPECT_EQ(loaded.reports, project.reports);
    EXPECT_EQ(loaded.searches, project.searches);
    EXPECT_EQ(loaded.assets, project.assets);
    EXPECT_EQ(loaded.menuBar, project.menuBar);
    EXPECT_EQ(loaded.styles, project.styles);
    EXPECT_EQ(loaded.translations, project.translations);
    EXPECT_EQ(loaded.startingData, starting);
    EXPECT_EQ(loaded.fingerprint, fingerprint);
    // QMap gives its keys sorted. The application scripts and the other scripts end up in one map
    // here, the former with "app/" put before their names.
    EXPECT_EQ(loaded.scripts.keys(),
              (QStringList{"app/app.onQuit.js", "app/app.onStart.js", "forms/Clients/form.onOpen.js",
                           "forms/Clients/okButton.onClick.js", "menus/aboutTheShop.onSelect.js",
                           "tables/Customers/onSaved.js"}));
    // The same script under its two names: "app.onStart.js" in the project and
    // "app/app.onStart.js" in the payload.
    EXPECT_EQ(loaded.scripts.value(QStringLiteral("app/app.onStart.js")),
              project.applicationScripts.value(QStringLiteral("app.onStart.js")));
    EXPECT_EQ(loaded.scripts.value(QStringLiteral("menus/aboutTheShop.onSelect.js")), QStringLiteral("log('Grüße')"));

    // The container holds exactly these entries, by name in code point order.
    const ProtectedPayload container = ProtectedPayload::read(
        QDir(folder).filePath(ApplicationPayload::payloadFileName()), QStringLiteral("com.example.Shop"));
    // The order follows the whole name, folder included. "fingerprint.txt" comes before
    // "forms/..." because "i" is less than "o", and "schema/" before "scripts/" because "h" is
    // less than "r".
    EXPECT_EQ(entryNames(container),
              (QStringList{"assets/icons/add.png", "assets/logo.png", "data/startingData.sqlite", "fingerprint.txt",
                           "forms/Clients/form.json", "forms/Start/form.json", "menus/menubar.json",
                           "reports/Customer list/report.json", "schema/schema.json", "scripts/app/app.onQuit.js",
                           "scripts/app/app.onStart.js", "scripts/forms/Clients/form.onOpen.js",
                           "scripts/forms/Clients/okButton.onClick.js", "scripts/menus/aboutTheShop.onSelect.js",
                           "scripts/tables/Customers/onSaved.js", "styles.json", "translations/de.json",
                           "translations/fr.json", "views/Open/Closed.json"}));
    // Reads the entry directly, without going through load, so a mistake made alike in writing and
    // loading would still show.
    EXPECT_EQ(container.data(QStringLiteral("fingerprint.txt")), fingerprint.toUtf8());
    EXPECT_EQ(container.data(QStringLiteral("data/startingData.sqlite")), starting);
}

TEST(ApplicationPayload, ThePayloadTakesTheProjectAsItIs)
{
    // The project is built in memory and never saved, so from has to take everything from the
    // object. The application script "app.onStart.js" and the other script "app/app.onStart.js"
    // meet at one path in the payload; "start()" has to remain and "stale()" has to go, while the
    // table's script is untouched.
    BrevastolProject project(QStringLiteral("/nowhere/Shop.brevastol"), {}, {},
                             {{QStringLiteral("app.onStart.js"), QStringLiteral("start()")}}, {},
                             {{QStringLiteral("app/app.onStart.js"), QStringLiteral("stale()")},
                              {QStringLiteral("tables/T/onSaved.js"), QStringLiteral("saved()")}},
                             {}, {}, {}, MenuBar::standard(), StyleSheet(), {});
    const ApplicationPayload payload = ApplicationPayload::from(project, std::nullopt, std::nullopt);
    // An application script wins over a script of the same path.
    EXPECT_EQ(payload.scripts, (QMap<QString, QString>{{"app/app.onStart.js", "start()"},
                                                        {"tables/T/onSaved.js", "saved()"}}));
    EXPECT_EQ(payload.menuBar, project.menuBar);
    // No value at all, which is different from an empty database or an empty text.
    EXPECT_FALSE(payload.startingData);
    EXPECT_FALSE(payload.fingerprint);
}

TEST(ApplicationPayload, OnlyTheChosenLanguagesAreCarried)
{
    BrevastolProject project(QStringLiteral("/nowhere/Shop.brevastol"), {}, {}, {}, {}, {}, {}, {}, {},
                             MenuBar::standard(), StyleSheet(), {});
    // One entry serves all languages, since only the question which languages are carried matters
    // here.
    const ProjectTranslations::Entry entry{QStringLiteral("Hello"), QStringLiteral("…"),
                                           ProjectTranslations::Provenance::manual};
    project.translations.set(entry, RuntimeText::Language::german, QStringLiteral("k"));
    project.translations.set(entry, RuntimeText::Language::turkish, QStringLiteral("k"));
    // A language whose table is empty writes no file.
    project.translations.set(std::nullopt, RuntimeText::Language::polish, QStringLiteral("k"));

    // Without a fourth argument all languages of the project are carried.
    const ApplicationPayload all = ApplicationPayload::from(project, std::nullopt, std::nullopt);
    EXPECT_EQ(all.translations, project.translations);
    // With a list only the languages named in it are carried: of German and Turkish just German is
    // left.
    const ApplicationPayload german = ApplicationPayload::from(
        project, std::nullopt, std::nullopt, QList<RuntimeText::Language>{RuntimeText::Language::german});
    EXPECT_EQ(german.translations.languages(), QList<RuntimeText::Language>{RuntimeText::Language::german});

    TemporaryFolder temporary;
    const QString folder = temporary.filePath(QStringLiteral("Payload"));
    all.write(folder);
    const ProtectedPayload container =
        ProtectedPayload::read(QDir(folder).filePath(ApplicationPayload::payloadFileName()), QString());
    // Looks at the entries themselves, because a loaded payload could not show whether an empty
    // Polish file had been written.
    EXPECT_TRUE(container.data(QStringLiteral("translations/de.json")));
    EXPECT_TRUE(container.data(QStringLiteral("translations/tr.json")));
    EXPECT_FALSE(container.data(QStringLiteral("translations/pl.json")));
    // Writes over the folder that still holds both languages. The loaded payload may then know
    // only German, so nothing of the earlier container may survive.
    german.write(folder);
    const ApplicationPayload loaded = ApplicationPayload::load(folder);
    EXPECT_EQ(loaded.translations.languages(), QList<RuntimeText::Language>{RuntimeText::Language::german});
    EXPECT_EQ(loaded.translations.entry(RuntimeText::Language::german, QStringLiteral("k")), entry);
}

TEST(ApplicationPayload, OptionalPartsStayOutWhenThereIsNothingToCarry)
{
    TemporaryFolder temporary;
    // Starts from an empty payload and sets only what the test needs: the identifier that seals
    // the container, and a menu bar.
    ApplicationPayload client;
    client.settings.bundleIdentifier = QStringLiteral("com.example.Shop.client");
    // Loading adds required commands that a menu bar lacks. Starting with the standard one lets
    // the loaded payload equal the written one.
    client.menuBar = MenuBar::standard();
    const QString folder = temporary.filePath(QStringLiteral("Payload"));
    client.write(folder);

    const ProtectedPayload container = ProtectedPayload::read(
        QDir(folder).filePath(ApplicationPayload::payloadFileName()), QStringLiteral("com.example.Shop.client"));
    // The menu bar and the data model are written even when there is nothing else. The data model
    // must be, since load refuses a container without it; the style sheet is left out when it is
    // empty.
    EXPECT_EQ(entryNames(container), (QStringList{"menus/menubar.json", "schema/schema.json"}));
    const ApplicationPayload loaded = ApplicationPayload::load(folder);
    EXPECT_EQ(loaded, client);
    EXPECT_FALSE(loaded.startingData);
    EXPECT_FALSE(loaded.fingerprint);
    EXPECT_TRUE(loaded.styles.isEmpty());
}

TEST(ApplicationPayload, WritingReplacesTheWholeFolder)
{
    TemporaryFolder temporary;
    const QString folder = temporary.filePath(QStringLiteral("Payload"));
    // One leftover lies directly in the folder and one in a folder below it, so deleting only the
    // top files would not be enough.
    temporary.writeFile(QStringLiteral("Payload/old/leftover.txt"), "old");
    temporary.writeFile(QStringLiteral("Payload/notes.txt"), "old");
    ApplicationPayload payload;
    payload.settings.bundleIdentifier = QStringLiteral("com.example.Shop");
    payload.write(folder);
    EXPECT_EQ(filesBelow(folder), (QStringList{"application.brevastolpayload", "project.json"}));

    // A link in the folder's place is replaced, and what it points to is left alone.
    temporary.writeFile(QStringLiteral("Elsewhere/keep.txt"), "keep");
    // A link can only be made where nothing exists yet, so the folder written before has to go
    // first.
    QDir(folder).removeRecursively();
    // The first argument is the target and the second is where the link is placed, so the
    // payload's path now leads to "Elsewhere".
    ASSERT_TRUE(QFile::link(temporary.filePath(QStringLiteral("Elsewhere")), folder));
    payload.write(folder);
    // Had the write followed the link, the two files would have landed in "Elsewhere" and the link
    // would still be there.
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_EQ(filesBelow(folder), (QStringList{"application.brevastolpayload", "project.json"}));
    // Shows both that nothing was written through the link and that clearing the folder did not
    // delete the target's contents.
    EXPECT_EQ(filesBelow(temporary.filePath(QStringLiteral("Elsewhere"))), QStringList{"keep.txt"});
}

TEST(ApplicationPayload, AFolderThatCannotBeMadeStopsTheWrite)
{
    TemporaryFolder temporary;
    temporary.writeFile(QStringLiteral("plain"), "a file, not a folder");
    ApplicationPayload payload;
    // The parent "plain" is an ordinary file, so no folder can be made below it, whatever the
    // rights of the user running the test.
    const QString folder = temporary.filePath(QStringLiteral("plain/Payload"));
    const BrevastolError error = errorOf([&] { payload.write(folder); });
    // englishFormat() gives the sentence with its placeholder "%@" unfilled, so the changing
    // temporary path does not get into the comparison.
    EXPECT_EQ(error.englishFormat(), QStringLiteral("The folder “%@” could not be created."));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// --- Refusals

TEST(ApplicationPayload, ADamagedSettingsFileStopsTheLoadWithItsPath)
{
    TemporaryFolder temporary;
    ApplicationPayload payload;
    payload.settings.bundleIdentifier = QStringLiteral("com.example.Shop");
    const QString folder = temporary.filePath(QStringLiteral("Payload"));
    // Made absolute because the error's detail is compared with it character by character.
    const QString settings = QFileInfo(QDir(folder).filePath(QStringLiteral("project.json"))).absoluteFilePath();

    // Each closure damages the file in one way, from a missing file to one that is valid JSON but
    // lacks keys. The last puts a folder in the file's place, so the path exists but cannot be
    // read as a file.
    const QList<std::pair<const char *, std::function<void()>>> damages{
        {"missing", [&] { QFile::remove(settings); }},
        {"not JSON", [&] { overwrite(settings, "{\"name\":"); }},
        {"not an object", [&] { overwrite(settings, "[]"); }},
        {"missing keys", [&] { overwrite(settings, "{\"name\":\"Shop\"}"); }},
        {"a folder", [&] { QFile::remove(settings); QDir().mkpath(settings); }},
    };
    for (const auto &[what, damage] : damages) {
        // Writes the payload afresh for each case, so that one kind of damage never adds to the
        // one before it.
        payload.write(folder);
        damage();
        const BrevastolError error = errorOf([&] { ApplicationPayload::load(folder); });
        EXPECT_EQ(error.englishFormat(), QStringLiteral("This application is damaged and cannot start.")) << what;
        // The detail is the bare path for every kind of damage, even where the JSON parser would
        // have more to say.
        EXPECT_EQ(error.technicalDetail(), settings) << what;
    }
}

TEST(ApplicationPayload, AMissingContainerIsMissingCode)
{
    TemporaryFolder temporary;
    ApplicationPayload payload;
    payload.settings.bundleIdentifier = QStringLiteral("com.example.Shop");
    const QString folder = temporary.filePath(QStringLiteral("Payload"));
    payload.write(folder);
    const QString container = QDir(folder).filePath(ApplicationPayload::payloadFileName());
    // Only the container goes. The project.json stays, so loading gets past the settings and fails
    // at the container.
    ASSERT_TRUE(QFile::remove(container));

    const BrevastolError error = errorOf([&] { ApplicationPayload::load(folder); });
    EXPECT_EQ(error.englishFormat(), missingCode);
    // A missing detail becomes an empty text, which fails the check below with a message instead
    // of throwing here.
    const QString detail = error.technicalDetail().value_or(QString());
    // Only the start is compared: the container's path and a colon. What follows may vary, so it
    // is left open.
    EXPECT_TRUE(detail.startsWith(container + QStringLiteral(": "))) << detail.toStdString();
}

TEST(ApplicationPayload, AnyChangeToTheContainerIsAlteredCode)
{
    TemporaryFolder temporary;
    const BrevastolProject project = fixtureProject(temporary);
    const QString folder = temporary.filePath(QStringLiteral("Payload"));
    // The fingerprint is made up and does not match the project. The load at the end of the test
    // succeeds all the same, so loading does not compare it with the contents.
    ApplicationPayload::from(project, startingDatabase(temporary), QStringLiteral("0123456789abcdef01234567"))
        .write(folder);
    const QString path = QDir(folder).filePath(ApplicationPayload::payloadFileName());
    const QString settingsPath = QDir(folder).filePath(QStringLiteral("project.json"));
    const QByteArray original = contents(path);
    const QByteArray settings = contents(settingsPath);
    // The cases below touch fixed places up to byte 60 and the middle of the file. With more than
    // 200 bytes the middle lies at 100 or later, well behind those fixed places.
    ASSERT_GT(original.size(), 200);

    // Changes the lowest bit of one byte, the smallest change there is, and one that never gives
    // the old value again. At index 3 the "V" of the magic, 0x56, becomes 0x57, a "W".
    auto flipped = [&](qsizetype at) {
        QByteArray bytes = original;
        bytes[at] = char(bytes.at(at) ^ 0x01);
        return bytes;
    };
    // The magic fills bytes 0 to 16, and byte 20 behind it carries the version. The values used in
    // the cases must differ from the format's current one; with the current one the bytes would
    // stay as they were and the load would succeed.
    auto withVersion = [&](char version) {
        QByteArray bytes = original;
        bytes[20] = version;
        return bytes;
    };
    // The fixed positions follow the layout that the labels name: bytes 30 and 40 lie in the salt,
    // 56 in the entry count and 60 in the first record's length. A change of the layout means
    // choosing them again, or a label would no longer fit what its case touches.
    const QList<std::pair<const char *, QByteArray>> alterations{
        {"magic", flipped(3)},
        {"version 1", withVersion(1)},
        {"version 3", withVersion(3)},
        {"salt", flipped(30)},
        {"entry count", flipped(56)},
        {"first record's length", flipped(60)},
        {"a byte inside a box", flipped(original.size() / 2)},
        {"the last tag byte", flipped(original.size() - 1)},
        {"cut after the magic", original.left(17)},
        {"cut inside the salt", original.left(40)},
        {"cut inside a box", original.left(original.size() / 2)},
        {"last byte cut off", original.chopped(1)},
        {"empty", QByteArray()},
        {"not a container", QByteArray("PK\x03\x04 just some zip file")},
    };
    for (const auto &[what, bytes] : alterations) {
        // Each case starts from the original bytes and replaces the file as a whole, so the
        // changes do not pile up.
        overwrite(path, bytes);
        const BrevastolError error = errorOf([&] { ApplicationPayload::load(folder); });
        EXPECT_EQ(error.englishFormat(), alteredCode) << what;
        // Unlike a missing container, an altered one comes without any detail. This holds for the
        // empty file too, which counts as altered and not as missing.
        EXPECT_FALSE(error.technicalDetail()) << what;
    }

    // Sealed for one application, the container does not open for another.
    overwrite(path, original);
    QByteArray otherIdentifier = settings;
    // Only the last letter changes and the JSON stays valid, so the settings load normally and the
    // container is then opened under the wrong identifier.
    otherIdentifier.replace("com.example.Shop", "com.example.Shoq");
    overwrite(settingsPath, otherIdentifier);
    EXPECT_EQ(errorOf([&] { ApplicationPayload::load(folder); }).englishFormat(), alteredCode);
    overwrite(settingsPath, settings);
    // With both files restored the load works again, which shows that the refusals came from the
    // changes and not from the test's setup.
    EXPECT_NO_THROW(ApplicationPayload::load(folder));
}

TEST(ApplicationPayload, PartsThatCannotBeReadStopTheLoadOrFallBack)
{
    // Only the bytes of this entry are used; the lambda below puts them under whatever name a case
    // needs.
    const ProtectedPayload::Entry broken(QStringLiteral("placeholder"), QByteArray("{ not json"));
    auto entry = [&](const char *name) { return ProtectedPayload::Entry(QString::fromUtf8(name), broken.data); };
    const QString formSentence = QStringLiteral(
        "A form could not be read. It may have been edited by hand or written by a newer version of Brevastol.");
    const QString reportSentence = QStringLiteral(
        "A report could not be read. It may have been edited by hand or written by a newer version of Brevastol.");

    // One way a load fails. The sentence is compared with its placeholder unfilled and the
    // arguments separately. An empty detail means that the detail is not checked, not that there
    // must be none.
    struct Case {
        const char *what;
        QList<ProtectedPayload::Entry> entries;
        QString sentence;
        QStringList arguments;
        QString detail;
    };
    // All cases but the first two begin with a valid data model, because load would otherwise stop
    // there and never reach the damaged part. The translation errors name the language in its own
    // words, "Deutsch" for de, and give the entry's name as detail. The Turkish entry is valid
    // JSON and lacks only its provenance, which is enough to refuse the language.
    const QList<Case> failures{
        {"no data model",
         {ProtectedPayload::Entry(QStringLiteral("assets/logo.png"), QByteArray("png"))},
         QStringLiteral("This application has no data model and cannot start."),
         {},
         {}},
        {"a damaged data model",
         {entry("schema/schema.json")},
         QStringLiteral("The data model file could not be read. It may have been edited by hand or written by a newer version of Brevastol."),
         {},
         {}},
        {"a damaged form", {schemaEntry(), entry("forms/Start/form.json")}, formSentence, {}, {}},
        {"a damaged report", {schemaEntry(), entry("reports/List/report.json")}, reportSentence, {}, {}},
        {"damaged German translations",
         {schemaEntry(), entry("translations/de.json")},
         QStringLiteral("This application's %@ translations cannot be read."),
         {QStringLiteral("Deutsch")},
         QStringLiteral("translations/de.json in the payload")},
        {"a translation entry without its provenance",
         {schemaEntry(),
          ProtectedPayload::Entry(QStringLiteral("translations/tr.json"),
                                  QByteArray(R"({"k":{"source":"a","translation":"b"}})"))},
         QStringLiteral("This application's %@ translations cannot be read."),
         {QStringLiteral("Türkçe")},
         QStringLiteral("translations/tr.json in the payload")},
    };
    for (const Case &failure : failures) {
        // A new folder for each pass, so no container of an earlier case can be read by mistake.
        TemporaryFolder temporary;
        const QString folder = writePayloadFolder(temporary, failure.entries);
        const BrevastolError error = errorOf([&] { ApplicationPayload::load(folder); });
        EXPECT_EQ(error.englishFormat(), failure.sentence) << failure.what;
        EXPECT_EQ(error.arguments(), failure.arguments) << failure.what;
        if (!failure.detail.isEmpty()) {
            EXPECT_EQ(error.technicalDetail(), failure.detail) << failure.what;
        }
    }

    // A menu bar, a style sheet or a saved search that cannot be read is done without.
    TemporaryFolder temporary;
    // Three damaged entries and one good search in the same container: the load has to go on past
    // each of them.
    const QString folder = writePayloadFolder(
        temporary, {schemaEntry(), entry("menus/menubar.json"), entry("styles.json"), entry("views/Broken.json"),
                    ProtectedPayload::Entry(QStringLiteral("views/Good.json"),
                                            JsonWriter::encode(SavedSearch(QStringLiteral("Good"), QStringLiteral("T")).toJson()))});
    const ApplicationPayload loaded = ApplicationPayload::load(folder);
    // Compares only the number of menus, which is enough to show that the standard menu bar took
    // the place of the damaged one.
    EXPECT_EQ(loaded.menuBar.menus.size(), MenuBar::standard().menus.size());
    EXPECT_TRUE(loaded.styles.isEmpty());
    // The damaged search is dropped alone; its neighbour "Good" is still loaded.
    EXPECT_EQ(loaded.searches.keys(), QStringList{"Good"});
}

TEST(ApplicationPayload, EntriesAreTakenByTheirNames)
{
    // Keeps the menus but takes out all their items, so any item found after loading must have
    // been added by the load.
    MenuBar trimmed = MenuBar::standard();
    for (ApplicationMenu &menu : trimmed.menus)
        menu.items.clear();
    // Order counts here, since the two forms named "Inner" compete and the later one has to win.
    // The ignored JSON entries hold broken JSON on purpose: if one of them were read as a
    // translation or a form, the load would throw. The script with the invalid byte is split into
    // two literals because "b" is a hexadecimal digit and would otherwise belong to the escape
    // before it.
    const QList<ProtectedPayload::Entry> entries{
        schemaEntry(),
        {QStringLiteral("menus/menubar.json"), trimmed.jsonData()},
        // Stored under the name inside the form; of two forms of one name the later entry wins.
        {QStringLiteral("forms/Folder/form.json"), form(QStringLiteral("Inner"), QStringLiteral("first")).jsonData()},
        {QStringLiteral("forms/Later/form.json"), form(QStringLiteral("Inner"), QStringLiteral("second")).jsonData()},
        {QStringLiteral("reports/Folder/report.json"), report(QStringLiteral("Inside")).jsonData()},
        {QStringLiteral("views/x.json"), JsonWriter::encode(SavedSearch(QStringLiteral("Named"), QStringLiteral("T")).toJson())},
        {QStringLiteral("assets/deep/picture.png"), QByteArray("png")},
        {QStringLiteral("assets/"), QByteArray("nameless")},
        {QStringLiteral("scripts/forms/Inner/form.onOpen.js"), QByteArray("open()")},
        {QStringLiteral("scripts/bad.js"), QByteArray("a\xff" "b")},
        {QStringLiteral("fingerprint.txt"), QByteArray("abc\xfe")},
        {QStringLiteral("data/startingData.sqlite"), QByteArray("rows")},
        // A language's code without ".json" still names that language.
        {QStringLiteral("translations/de"),
         QByteArray(R"({"k":{"source":"Hello","translation":"Hallo","provenance":"manual"}})")},
        // Ignored: no language, a deeper path, no slash, nothing known.
        {QStringLiteral("translations/xx.json"), QByteArray("{ not json")},
        {QStringLiteral("translations/app/de.json"), QByteArray("{ not json")},
        {QStringLiteral("scriptsbad.js"), QByteArray("ignored")},
        {QStringLiteral("readme.txt"), QByteArray("ignored")},
        {QStringLiteral("forms/Other/notes.json"), QByteArray("{ not json")},
    };
    TemporaryFolder temporary;
    const ApplicationPayload loaded = ApplicationPayload::load(writePayloadFolder(temporary, entries));

    // The folder names "Folder" and "Later" do not appear; only the name inside the form counts.
    EXPECT_EQ(loaded.forms.keys(), QStringList{"Inner"});
    // The button's name tells which of the two forms was kept.
    EXPECT_EQ(loaded.forms.value(QStringLiteral("Inner")).objects.first().name, QStringLiteral("second"));
    EXPECT_EQ(loaded.reports.keys(), QStringList{"Inside"});
    // The entry was called "x.json", so the name can only come from the search's own JSON.
    EXPECT_EQ(loaded.searches.keys(), QStringList{"Named"});
    // The asset's name is whatever follows "assets/", further folders included. For the entry
    // "assets/" nothing follows, and the asset is kept under an empty name.
    EXPECT_EQ(loaded.assets, (QMap<QString, QByteArray>{{"", "nameless"}, {"deep/picture.png", "png"}}));
    // The byte 0xff cannot occur in UTF-8, so it becomes the replacement character U+FFFD and the
    // script is kept instead of stopping the load. The script name loses only its "scripts/", and
    // "scriptsbad.js" is missing because it has no slash after the folder's name.
    EXPECT_EQ(loaded.scripts, (QMap<QString, QString>{{"bad.js", QStringLiteral("a\uFFFDb")},
                                                       {"forms/Inner/form.onOpen.js", "open()"}}));
    // Decoded as leniently as the scripts: the byte 0xfe becomes U+FFFD.
    EXPECT_EQ(loaded.fingerprint, QStringLiteral("abc\uFFFD"));
    EXPECT_EQ(loaded.startingData, QByteArray("rows"));
    // German came from "translations/de"; neither the unknown code "xx" nor the deeper path
    // "app/de.json" may add anything.
    EXPECT_EQ(loaded.translations.languages(), QList<RuntimeText::Language>{RuntimeText::Language::german});
    EXPECT_EQ(loaded.translations.entry(RuntimeText::Language::german, QStringLiteral("k"))->translation,
              QStringLiteral("Hallo"));
    // The required standard commands come back into a menu bar that lost them.
    qsizetype items = 0;
    for (const ApplicationMenu &menu : loaded.menuBar.menus)
        items += menu.items.size();
    // All items were removed before, so the sum counts just those put back, one for each required
    // command.
    EXPECT_EQ(items, MenuBar::requiredSystemActions().size());
    // Adding the required commands once more changes nothing, so they are not doubled by repeated
    // loading and saving.
    EXPECT_EQ(loaded.menuBar.ensuringSystemItems(), loaded.menuBar);
    EXPECT_EQ(loaded.menuBar.menus.size(), trimmed.menus.size());
}

// --- Fingerprint

TEST(ApplicationPayload, TheFingerprintIsTheSameForTheSameContent)
{
    TemporaryFolder temporary;
    const BrevastolProject first = fixtureProject(temporary);
    // A second, independent reading of the same project files, to show that the value depends on
    // the content and not on one particular object.
    const BrevastolProject second = BrevastolProject::open(first.url());
    const QString fingerprint = ApplicationPayload::fingerprintOf(first.schema, first.formScripts, first.forms);
    EXPECT_EQ(fingerprint.size(), 24);
    // The anchors \A and \z cover the whole text; "$" would also let a line break at the end pass.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A[0-9a-f]{24}\\z")).match(fingerprint).hasMatch());
    EXPECT_EQ(ApplicationPayload::fingerprintOf(second.schema, second.formScripts, second.forms), fingerprint);

    // Whatever was read back from a written payload gives the same value again.
    const QString folder = temporary.filePath(QStringLiteral("Payload"));
    ApplicationPayload::from(first, std::nullopt, fingerprint).write(folder);
    const ApplicationPayload loaded = ApplicationPayload::load(folder);
    // The loaded map also holds the application scripts, which were not part of the scripts hashed
    // above. They are taken out of a copy, while the loop runs over the keys of the untouched map.
    QMap<QString, QString> scripts = loaded.scripts;
    for (const QString &path : loaded.scripts.keys())
        if (path.startsWith(QStringLiteral("app/")))
            scripts.remove(path);
    EXPECT_EQ(ApplicationPayload::fingerprintOf(loaded.schema, scripts, loaded.forms), fingerprint);
    EXPECT_EQ(loaded.fingerprint, fingerprint);

    // Made by hand: the data model's JSON, then each path and source, then each name and form.
    EXPECT_EQ(fingerprint,
              expectedFingerprint(first.schema,
                                  {{"forms/Clients/form.onOpen.js", "log('open')"},
                                   {"forms/Clients/okButton.onClick.js", "log('ok')"},
                                   {"menus/aboutTheShop.onSelect.js", "log('Grüße')"},
                                   {"tables/Customers/onSaved.js", "log('saved')"}},
                                  {{"Clients", first.forms.value("Clients")}, {"Start", first.forms.value("Start")}}));
    // A data model alone.
    EXPECT_EQ(ApplicationPayload::fingerprintOf(first.schema, {}, {}),
              QString::fromLatin1(QCryptographicHash::hash(first.schema.jsonData(), QCryptographicHash::Sha256)
                                      .left(12)
                                      .toHex()));
}

TEST(ApplicationPayload, TheFingerprintFollowsScriptsFormsAndTheDataModelOnly)
{
    TemporaryFolder temporary;
    const BrevastolProject project = fixtureProject(temporary);
    // Passes the same three parts for every variant, so a change elsewhere in the project can only
    // show if one of these three changes with it.
    auto fingerprintOf = [](const BrevastolProject &changed) {
        return ApplicationPayload::fingerprintOf(changed.schema, changed.formScripts, changed.forms);
    };
    const QString original = fingerprintOf(project);

    // Each change touches one thing that must count. The new script is empty, so only its path can
    // make the difference. In the form name case the definition still says "Clients" inside, which
    // shows that the map's key is hashed.
    const QList<std::pair<const char *, std::function<void(BrevastolProject &)>>> changes{
        {"script source", [](BrevastolProject &p) { p.formScripts["tables/Customers/onSaved.js"] += " "; }},
        {"script path",
         [](BrevastolProject &p) {
             // take removes the entry and returns its source, so the same text now stands under
             // another path and nothing but the path differs.
             p.formScripts.insert("tables/Customers/onSaving.js", p.formScripts.take("tables/Customers/onSaved.js"));
         }},
        {"new script", [](BrevastolProject &p) { p.formScripts.insert("menus/other.onSelect.js", ""); }},
        {"form name", [](BrevastolProject &p) { p.forms.insert("Clients2", p.forms.take("Clients")); }},
        {"form content", [](BrevastolProject &p) { p.forms["Clients"].width += 1; }},
        {"data model", [](BrevastolProject &p) { p.schema.tables.first().name = "Clients"; }},
    };
    for (const auto &[what, change] : changes) {
        // Works on a copy, so each change is measured against the unchanged project.
        BrevastolProject changed = project;
        change(changed);
        EXPECT_NE(fingerprintOf(changed), original) << what;
    }

    // These parts must not count. The application scripts are among them, although they too end up
    // among the payload's scripts.
    const QList<std::pair<const char *, std::function<void(BrevastolProject &)>>> unrelated{
        {"application script", [](BrevastolProject &p) { p.applicationScripts["app.onStart.js"] += " "; }},
        {"report", [](BrevastolProject &p) { p.reports.clear(); }},
        {"saved search", [](BrevastolProject &p) { p.searches.clear(); }},
        {"asset", [](BrevastolProject &p) { p.assets.insert("more.png", "more"); }},
        {"translation", [](BrevastolProject &p) { p.translations = ProjectTranslations(); }},
        {"settings", [](BrevastolProject &p) { p.settings.version = "2.0"; }},
    };
    for (const auto &[what, change] : unrelated) {
        BrevastolProject changed = project;
        change(changed);
        EXPECT_EQ(fingerprintOf(changed), original) << what;
    }
}

TEST(ApplicationPayload, TheFingerprintOrdersNamesByComposedCodePoints)
{
    // An empty data model adds the same bytes on both sides, so only the order of the names can
    // make a difference.
    const Schema schema;
    // In UTF-16 the emoji (a surrogate pair) sorts before U+FB01 and the decomposed "é"
    // before "f"; by code points of the composed text both come after.
    const QString emoji = QStringLiteral("menus/\U0001F600.js");
    const QString ligature = QStringLiteral("menus/\uFB01.js");
    // An "e" followed by a combining accent. Its first unit, 0x65, is less than the 0x66 of "f",
    // while the composed "é" is 0xE9 and so greater.
    const QString decomposed = QStringLiteral("menus/e\u0301.js");
    const QString plain = QStringLiteral("menus/f.js");
    // A QMap would give these in its own order: decomposed, plain, emoji, ligature. The
    // fingerprint may not simply follow it.
    const QMap<QString, QString> scripts{{emoji, "1"}, {ligature, "2"}, {decomposed, "3"}, {plain, "4"}};
    // Makes sure that QString's own order really is the opposite; otherwise the test would pass
    // without any special sorting.
    ASSERT_LT(emoji, ligature);
    ASSERT_LT(decomposed, plain);

    // Composing serves the comparison only. The expected value hashes the decomposed path as it
    // was given, so the bytes are not composed before hashing.
    EXPECT_EQ(ApplicationPayload::fingerprintOf(schema, scripts, {}),
              expectedFingerprint(schema, {{plain, "4"}, {decomposed, "3"}, {ligature, "2"}, {emoji, "1"}}, {}));

    // The same rule for the names of forms, shown with the emoji and the ligature.
    const QMap<QString, FormDefinition> forms{{QStringLiteral("\U0001F600"), form(QStringLiteral("\U0001F600"))},
                                              {QStringLiteral("\uFB01"), form(QStringLiteral("\uFB01"))}};
    EXPECT_EQ(ApplicationPayload::fingerprintOf(schema, {}, forms),
              expectedFingerprint(schema, {},
                                  {{QStringLiteral("\uFB01"), forms.value(QStringLiteral("\uFB01"))},
                                   {QStringLiteral("\U0001F600"), forms.value(QStringLiteral("\U0001F600"))}}));
}

TEST(ApplicationPayload, TheShortFingerprintFollowsTheVersionScriptsAndFormNames)
{
    TemporaryFolder temporary;
    const ApplicationPayload payload = ApplicationPayload::from(fixtureProject(temporary), std::nullopt, std::nullopt);
    // Takes the whole payload, where fingerprintOf takes three parts, but uses fewer of its
    // contents, as the cases below show.
    const QString original = ApplicationPayload::shortFingerprint(payload);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A[0-9a-f]{12}\\z")).match(original).hasMatch()) << original.toStdString();

    // Made by hand: the version in decimal, each path and source in order, each form name in order.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(payload.schema.version));
    // Walking the map in its own order is enough here, because the fixture's names are all ASCII
    // and both ways of sorting agree on them. The application scripts are included, unlike in the
    // long fingerprint.
    for (auto script = payload.scripts.begin(); script != payload.scripts.end(); ++script) {
        hash.addData(script.key().toUtf8());
        hash.addData(script.value().toUtf8());
    }
    // Only the names are hashed and not the forms themselves, so moving a button goes unnoticed
    // here.
    for (const QString &name : payload.forms.keys())
        hash.addData(name.toUtf8());
    // Six digest bytes give the 12 digits checked above.
    EXPECT_EQ(original, QString::fromLatin1(hash.result().left(6).toHex()));

    // The third value says whether the short fingerprint has to change. A form's layout and a
    // table's name change the long fingerprint but not this one; with application scripts it is
    // the other way round.
    const QList<std::tuple<const char *, std::function<void(ApplicationPayload &)>, bool>> cases{
        {"a form's layout", [](ApplicationPayload &p) { p.forms["Clients"].width += 1; }, false},
        {"a table's name", [](ApplicationPayload &p) { p.schema.tables.first().name = "Clients"; }, false},
        {"a report", [](ApplicationPayload &p) { p.reports.clear(); }, false},
        {"an asset", [](ApplicationPayload &p) { p.assets.insert("more.png", "more"); }, false},
        {"a stored fingerprint", [](ApplicationPayload &p) { p.fingerprint = QStringLiteral("0123"); }, false},
        {"a form's name", [](ApplicationPayload &p) { p.forms.insert("Clients2", p.forms.take("Clients")); }, true},
        {"a script", [](ApplicationPayload &p) { p.scripts["tables/Customers/onSaved.js"] += " "; }, true},
        {"an application script", [](ApplicationPayload &p) { p.scripts["app/app.onStart.js"] += " "; }, true},
        {"the data model's version", [](ApplicationPayload &p) { p.schema.version += 1; }, true},
    };
    for (const auto &[what, change, differs] : cases) {
        // A fresh copy for each case, so the changes do not add up.
        ApplicationPayload changed = payload;
        change(changed);
        EXPECT_EQ(ApplicationPayload::shortFingerprint(changed) != original, differs) << what;
    }
}

// --- Data folder

TEST(ApplicationPayload, TheDataFolderIsOneFolderInTheUsersDataLocation)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = ApplicationPayload::dataFolder(QStringLiteral("com.example.Shop.server"));
    // The identifier follows the data location directly, with no folder of a company or program in
    // between.
    EXPECT_EQ(folder, QDir::cleanPath(base) + QStringLiteral("/com.example.Shop.server"));
    // Asking for the path must not create the folder. The check relies on the user running the
    // tests having no folder of this name already.
    EXPECT_FALSE(QFileInfo::exists(folder));

    // Whatever the text, it stays one folder directly inside the data location.
    for (const QString &text : {QStringLiteral("../../etc"), QStringLiteral(".."), QStringLiteral("."), QString(),
                                QStringLiteral("a/b"), QStringLiteral("/absolute"), QStringLiteral("100%")}) {
        const QFileInfo item(ApplicationPayload::dataFolder(text));
        // The parent has to be the data location itself, so "a/b" may not become two levels and
        // "/absolute" may not leave it.
        EXPECT_EQ(QDir::cleanPath(item.absolutePath()), QDir::cleanPath(base)) << text.toStdString();
        // An empty last part would make the data location itself the application's folder.
        EXPECT_FALSE(item.fileName().isEmpty()) << text.toStdString();
        // A folder called ".." would be the parent of the data location, and "." the location
        // itself, so both are ruled out by name.
        EXPECT_NE(item.fileName(), QStringLiteral("..")) << text.toStdString();
        EXPECT_NE(item.fileName(), QStringLiteral(".")) << text.toStdString();
    }
}
