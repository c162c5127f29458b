/*
 * Checks how a project's translations are saved as JSON files and read back. The fixture sets up a
 * project folder on disk with a small set of texts and translations; a test saves them, changes
 * the disk or the data, saves or reads again, and compares file lists and bytes. On the way to
 * disk an entry's key finds its text, the text's module picks the folder, and the language gives
 * the file name. The tests also fix what a save may remove, what it must leave alone, and when it
 * has to stop with an error.
 */
#include "TestSupport.h"

#include "Support/BrevastolError.h"
#include "Translations/ProjectTranslations.h"
#include "Translations/TranslatableTexts.h"
#include "Translations/TranslationFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::TemporaryFolder;
using Language = RuntimeText::Language;
using Entry = ProjectTranslations::Entry;
using Provenance = ProjectTranslations::Provenance;
using Module = TranslatableTexts::Module;
using Text = TranslatableTexts::Text;

namespace {

// Decodes as UTF-8, so accents, curly quotes and emoji in the literals arrive intact.
QString fileText(const char *text)
{
    return QString::fromUtf8(text);
}

Text text(const char *key, const char *base, Module module)
{
    return Text{fileText(key), fileText(base), QString(), std::move(module)};
}

// A file that cannot be opened gives an empty array, the same as an empty file. Comparing with
// non-empty bytes therefore also fails when the file is missing.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below a folder, relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    // Hidden and system entries are listed too, so a stray dot file left by a save would show up
    // in the comparisons. Links to folders are not entered, because the iterator is not told to
    // follow them.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order, and the tests compare whole lists.
    files.sort();
    return files;
}

// Finds empty folders as well, which filesBelow cannot show; the clean-up tests need both.
QStringList foldersBelow(const QString &folder)
{
    QStringList folders;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(QDir(folder).relativeFilePath(it.next()));
    folders.sort();
    return folders;
}

class TranslationFilesTest : public ::testing::Test {
protected:
    TranslationFilesTest()
    {
        QDir(folder.path()).mkpath(fileText("Project.brevastol"));
        project = folder.filePath(fileText("Project.brevastol"));
        // Two texts belong to the application and two to tables. “Stock” gets no translation, so
        // the table Products must get no folder.
        texts = {
            text("forms/Invoice.title", "Invoice", Module::table(fileText("Invoices"))),
            text("menus/menu.file.title", "File", Module::application()),
            text("texts/Saved", "Saved", Module::application()),
            text("reports/Stock.title", "Stock", Module::table(fileText("Products"))),
        };
        translations.set(Entry{fileText("Invoice"), fileText("Rechnung"), Provenance::manual}, Language::german,
                         fileText("forms/Invoice.title"));
        translations.set(Entry{fileText("File"), fileText("Datei"), Provenance::automatic}, Language::german,
                         fileText("menus/menu.file.title"));
        translations.set(Entry{fileText("Saved"), fileText("Enregistré"), Provenance::manual}, Language::french, fileText("texts/Saved"));
        // No text has this key. The entry lives in memory only, and a save must leave it out.
        translations.set(Entry{fileText("Gone"), fileText("Weg"), Provenance::manual}, Language::german, fileText("forms/Gone.title"));
        // Setting no entry must not bring a Polish file into being; the file list in the first
        // test would show one.
        translations.set(std::nullopt, Language::polish, fileText("x"));
    }

    QString path(const QString &relative) const { return QDir(project).filePath(relative); }
    QString translationsPath(const QString &relative) const { return path(fileText("translations/") + relative); }
    // Uses the members as they are at the moment of the call, so a test edits translations or
    // texts and calls it again to save the change.
    void write() const { TranslationFiles::write(translations, texts, project); }

    TemporaryFolder folder;
    QString project;
    QList<Text> texts;
    ProjectTranslations translations;
};

} // namespace

TEST_F(TranslationFilesTest, WritesOneFilePerModuleAndLanguageAndReadsThemBack)
{
    write();
    // The German title of Invoice goes to tables/Invoices/de.json, the menu title to
    // application/de.json, and the French “Saved” to application/fr.json. Nothing appears for
    // Products, Polish or the key without a text.
    EXPECT_EQ(filesBelow(path(fileText("translations"))),
              (QStringList{fileText("application/de.json"), fileText("application/fr.json"), fileText("tables/Invoices/de.json")}));
    // The layout is fixed byte for byte: two spaces per level, a space before the colon, fields in
    // alphabetical order and no line break at the end. Any change here would alter the files of
    // existing projects on their next save.
    EXPECT_EQ(contents(translationsPath(fileText("application/de.json"))),
              QByteArray("{\n"
                         "  \"menus/menu.file.title\" : {\n"
                         "    \"provenance\" : \"automatic\",\n"
                         "    \"source\" : \"File\",\n"
                         "    \"translation\" : \"Datei\"\n"
                         "  }\n"
                         "}"));
    // The é is stored as plain UTF-8 and not as an escape sequence.
    EXPECT_EQ(contents(translationsPath(fileText("application/fr.json"))),
              fileText("{\n  \"texts/Saved\" : {\n    \"provenance\" : \"manual\",\n    \"source\" : \"Saved\",\n"
                "    \"translation\" : \"Enregistré\"\n  }\n}")
                  .toUtf8());

    ProjectTranslations expected = translations;
    // dropKeys receives the keys that stay. “Gone” is not among them, and it was not written
    // either, so both sides of the comparison lack it.
    expected.dropKeys({fileText("forms/Invoice.title"), fileText("menus/menu.file.title"), fileText("texts/Saved")});
    const ProjectTranslations read = TranslationFiles::read(project);
    EXPECT_EQ(read.languages(), expected.languages());
    for (const Language language : expected.languages())
        EXPECT_EQ(read.entries()[language], expected.entries()[language]);
}

TEST_F(TranslationFilesTest, ReadingAndWritingAgainGivesTheSameBytes)
{
    // Covers what JSON must escape (line break, quotes, tab), the slash, and an emoji that takes
    // two UTF-16 units in a QString. The odd characters are in the key as well, since keys become
    // JSON member names.
    translations.set(Entry{fileText("Line\none \"quoted\" / ü 😀"), fileText("Zeile\teins"), Provenance::manual}, Language::german,
                     fileText("texts/Line\none \"quoted\" / ü 😀"));
    texts.append(text("texts/Line\none \"quoted\" / ü 😀", "", Module::application()));
    write();
    const QStringList files = filesBelow(path(fileText("translations")));

    TemporaryFolder other;
    // Saving to a fresh folder means every compared byte comes from this write; in the old folder,
    // files left from the first save could hide a difference.
    TranslationFiles::write(TranslationFiles::read(project), texts, other.path());
    EXPECT_EQ(filesBelow(other.filePath(fileText("translations"))), files);
    for (const QString &file : files)
        EXPECT_EQ(contents(other.filePath(fileText("translations/") + file)), contents(translationsPath(file)))
            << file.toStdString();
}

TEST_F(TranslationFilesTest, SavingWithoutChangesWritesNothing)
{
    write();
    // A fixed moment far in the past makes any rewrite visible, even on a file system that stores
    // times coarsely.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1'000'000'000, Qt::UTC);
    for (const QString &file : filesBelow(path(fileText("translations")))) {
        QFile handle(translationsPath(file));
        // setFileTime works only on an open file.
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(old, QFileDevice::FileModificationTime));
    }
    write();
    for (const QString &file : filesBelow(path(fileText("translations"))))
        EXPECT_EQ(QFileInfo(translationsPath(file)).lastModified(), old) << file.toStdString();

    // Changes one German application text, so only application/de.json may get a new time. The
    // French file next to it proves that the decision is made per file and not per folder.
    translations.applyHand(fileText("Datei!"), Language::german, fileText("menus/menu.file.title"), fileText("File"));
    write();
    EXPECT_NE(QFileInfo(translationsPath(fileText("application/de.json"))).lastModified(), old);
    EXPECT_EQ(QFileInfo(translationsPath(fileText("application/fr.json"))).lastModified(), old);
}

TEST_F(TranslationFilesTest, StaleFilesGoAndOtherFilesStay)
{
    write();
    // Two files that are not translations, followed by five JSON names. The save removes
    // tables/Old/de.json, EN.json, english.json and .hidden/it.json. It keeps de.JSON, because the
    // ending counts only in lower case.
    folder.writeFile(fileText("Project.brevastol/translations/notes.txt"), "mine");
    folder.writeFile(fileText("Project.brevastol/translations/tables/Invoices/readme.md"), "mine too");
    folder.writeFile(fileText("Project.brevastol/translations/tables/Old/de.json"), "{}");
    folder.writeFile(fileText("Project.brevastol/translations/EN.json"), "{}");
    folder.writeFile(fileText("Project.brevastol/translations/english.json"), "{}");
    folder.writeFile(fileText("Project.brevastol/translations/de.JSON"), "{}");
    folder.writeFile(fileText("Project.brevastol/translations/.hidden/it.json"), "{}");

    // The French table empties: its file goes.
    translations.applyHand(fileText(""), Language::french, fileText("texts/Saved"), fileText("Saved"));
    write();
    EXPECT_EQ(filesBelow(path(fileText("translations"))),
              (QStringList{fileText("application/de.json"), fileText("de.JSON"), fileText("notes.txt"), fileText("tables/Invoices/de.json"),
                           fileText("tables/Invoices/readme.md")}));
    // Folders emptied by the clean-up, tables/Old and .hidden, go as well.
    EXPECT_EQ(foldersBelow(path(fileText("translations"))),
              (QStringList{fileText("application"), fileText("tables"), fileText("tables/Invoices")}));
}

TEST_F(TranslationFilesTest, ANewTableNameMovesItsFiles)
{
    write();
    // Only the module changes; key and translation stay. The folder follows from the module, so
    // the next save writes tables/Bills and clears the old place.
    texts[0].module = Module::table(fileText("Bills"));
    write();
    EXPECT_EQ(filesBelow(path(fileText("translations"))),
              (QStringList{fileText("application/de.json"), fileText("application/fr.json"), fileText("tables/Bills/de.json")}));
    EXPECT_FALSE(QFileInfo::exists(translationsPath(fileText("tables/Invoices"))));
}

TEST_F(TranslationFilesTest, FilesAnywhereAreReadByTheirLanguageCode)
{
    const QByteArray entry = R"({"k" : {"provenance" : "manual", "source" : "a", "translation" : "b"}})";
    // The extra field “x” must not stop the entry from being read.
    const QByteArray second = R"({"k2" : {"provenance" : "automatic", "source" : "c", "translation" : "d", "x" : 1}})";
    folder.writeFile(fileText("Project.brevastol/translations/de.json"), entry);
    // Depth and folder names do not matter for reading; the file name alone gives the language.
    folder.writeFile(fileText("Project.brevastol/translations/deep/er/tr.json"), second);
    folder.writeFile(fileText("Project.brevastol/translations/EN.json"), entry);
    folder.writeFile(fileText("Project.brevastol/translations/english.json"), entry);
    folder.writeFile(fileText("Project.brevastol/translations/fr.JSON"), entry);
    // One good and one bad entry. The unknown provenance “robot” makes the whole file unreadable,
    // so even the good Italian entry is missing from the result.
    folder.writeFile(fileText("Project.brevastol/translations/it.json"),
                     R"({"k" : {"provenance" : "manual", "source" : "a", "translation" : "b"},
                         "bad" : {"provenance" : "robot", "source" : "a", "translation" : "b"}})");
    // Three more ways to fail: no JSON at all, an array at the top, and an entry that is a string
    // where an object is expected.
    folder.writeFile(fileText("Project.brevastol/translations/es.json"), "not json");
    folder.writeFile(fileText("Project.brevastol/translations/pt.json"), "[1, 2]");
    folder.writeFile(fileText("Project.brevastol/translations/nl.json"), R"({"k" : "b"})");

    const ProjectTranslations read = TranslationFiles::read(project);
    EXPECT_EQ(read.languages(), (QList<Language>{Language::german, Language::turkish}));
    EXPECT_EQ(read.entry(Language::german, fileText("k")), (Entry{fileText("a"), fileText("b"), Provenance::manual}));
    EXPECT_EQ(read.entry(Language::turkish, fileText("k2")), (Entry{fileText("c"), fileText("d"), Provenance::automatic}));

    // The next save puts the entry where it belongs and removes the loose files it read;
    // the ones it could not read hold translations nobody has seen, and stay.
    TranslationFiles::write(read, {text("k", "a", Module::application())}, project);
    // “k” moves from the loose de.json to application/de.json because its text belongs to the
    // application. “k2” has no text in this list, so tr.json goes without a successor.
    EXPECT_EQ(filesBelow(path(fileText("translations"))), (QStringList{fileText("application/de.json"), fileText("es.json"), fileText("fr.JSON"),
                                                                fileText("it.json"), fileText("nl.json"), fileText("pt.json")}));
    EXPECT_TRUE(TranslationFiles::read(fileText("/nonexistent/project")).entries().isEmpty());
}

TEST_F(TranslationFilesTest, AnUnreadableFileIsNeitherRemovedNorReplaced)
{
    write();
    // The first entry is complete and the text breaks off after it, so reading must not settle for
    // the part that parsed.
    const QByteArray broken = R"({"forms/Invoice.title" : {"provenance" : "manual", "source" : "Invoice", )"
                              R"("translation" : "Rechnung"}, "half" : )";
    folder.writeFile(fileText("Project.brevastol/translations/tables/Invoices/de.json"), broken);
    folder.writeFile(fileText("Project.brevastol/translations/tables/Old/fr.json"), "{ not json");

    // Reading skipped both; saving what it read must not destroy them.
    const ProjectTranslations read = TranslationFiles::read(project);
    // These translations hold a German entry for Invoices and so need exactly the file that is
    // broken. The save has to throw, as overwriting would lose whatever else the file held.
    try {
        TranslationFiles::write(translations, texts, project);
        // FAIL returns from the test and throws nothing, so the catch below cannot swallow it.
        FAIL() << "replacing an unreadable translation file must fail";
    } catch (const BrevastolError &error) {
        EXPECT_TRUE(error.message().contains(fileText("could not be read")));
        EXPECT_TRUE(error.message().contains(fileText("tables/Invoices/de.json")));
    }
    EXPECT_EQ(contents(translationsPath(fileText("tables/Invoices/de.json"))), broken);
    // What was read has no entry for either broken file, so here the danger is removal as stale
    // and not replacement. Both must survive this path too.
    TranslationFiles::write(read, texts, project);
    EXPECT_EQ(contents(translationsPath(fileText("tables/Invoices/de.json"))), broken);
    EXPECT_EQ(contents(translationsPath(fileText("tables/Old/fr.json"))), QByteArray("{ not json"));
}

TEST_F(TranslationFilesTest, NothingLeftRemovesOnlyTranslationFiles)
{
    write();
    // Without translation files and other content the folder goes entirely.
    TranslationFiles::write(ProjectTranslations(), texts, project);
    // Saving an empty set removes the files, then the emptied folders, up to and including the
    // translations folder.
    EXPECT_FALSE(QFileInfo::exists(path(fileText("translations"))));

    write();
    folder.writeFile(fileText("Project.brevastol/translations/tables/Invoices/notes.txt"), "keep me");
    folder.writeFile(fileText("Project.brevastol/translations/README"), "keep me too");
    // Lies beside the translations folder, so the clean-up must not reach it.
    folder.writeFile(fileText("Project.brevastol/neighbour.json"), "{}");
    // No text any more carries the translated keys.
    TranslationFiles::write(translations, {}, project);
    // With no texts, no entry has a place and both language files count as stale. The two other
    // files stay, and so do the folders that lead to them, while the emptied application folder
    // goes.
    EXPECT_EQ(filesBelow(path(fileText("translations"))), (QStringList{fileText("README"), fileText("tables/Invoices/notes.txt")}));
    EXPECT_EQ(foldersBelow(path(fileText("translations"))), (QStringList{fileText("tables"), fileText("tables/Invoices")}));
    EXPECT_EQ(contents(path(fileText("neighbour.json"))), QByteArray("{}"));
}

TEST_F(TranslationFilesTest, HostileTableNamesStayInsideTheTranslationsFolder)
{
    // Names that are unusable or dangerous as folder names, plus one ordinary name for comparison.
    const char *names[] = {"../..", "..", ".", "", "a/b", "../../../escape", "%2F", "/", "tables/../..", "Normal"};
    QList<Text> hostile;
    ProjectTranslations hostileTranslations;
    int index = 0;
    for (const char *name : names) {
        // The counter gives keys from forms/F0.title to forms/F9.title, so entries differ even
        // where folder names might clash.
        const QString key = fileText("forms/F") + QString::number(index++) + fileText(".title");
        hostile.append(Text{key, fileText("Base"), QString(), Module::table(fileText(name))});
        // The translation repeats the table name, so a mix-up between two tables shows when the
        // files are read back.
        hostileTranslations.set(Entry{fileText("Base"), fileText(name), Provenance::manual}, Language::german, key);
    }
    folder.writeFile(fileText("Project.brevastol/project.json"), "{}");
    TranslationFiles::write(hostileTranslations, hostile, project);

    // Nothing outside the translations folder was written.
    EXPECT_EQ(filesBelow(folder.path()).filter(fileText(".json")).filter(fileText("translations/"), Qt::CaseSensitive).size(),
              qsizetype(std::size(names)));
    for (const QString &file : filesBelow(folder.path())) {
        if (file != fileText("Project.brevastol/project.json")) {
            EXPECT_TRUE(file.startsWith(fileText("Project.brevastol/translations/tables/"))) << file.toStdString();
        }
    }
    // Each table got a folder of its own, one level below "tables".
    const QStringList files = filesBelow(path(fileText("translations")));
    // Ten names must give ten files. Had two names been turned into the same folder, one file
    // would be missing.
    EXPECT_EQ(files.size(), qsizetype(std::size(names)));
    for (const QString &file : files)
        EXPECT_EQ(file.count(u'/'), 2) << file.toStdString();
    EXPECT_TRUE(files.contains(fileText("tables/Normal/de.json")));
    // Dots and slashes are written as percent codes: “..” becomes %2E%2E and “a/b” becomes a%2Fb.
    // The percent sign is encoded too, so “%2F” becomes %252F and cannot meet the folder of the
    // table “/”.
    EXPECT_TRUE(files.contains(fileText("tables/%2E%2E/de.json")));
    EXPECT_TRUE(files.contains(fileText("tables/a%2Fb/de.json")));
    EXPECT_TRUE(files.contains(fileText("tables/%252F/de.json")));

    EXPECT_EQ(TranslationFiles::read(project), hostileTranslations);
    // A second save leaves them all in place.
    TranslationFiles::write(hostileTranslations, hostile, project);
    EXPECT_EQ(filesBelow(path(fileText("translations"))), files);
}

TEST_F(TranslationFilesTest, LinksNeverCarryWritesOrRemovalsOutside)
{
    TemporaryFolder outside;
    // An empty folder behind a link is bait: a clean-up that followed links would delete it.
    QDir(outside.path()).mkpath(fileText("empty/inner"));
    outside.writeFile(fileText("de.json"), "outside file");
    outside.writeFile(fileText("stale/fr.json"), "outside stale");
    QDir(path(QString())).mkpath(fileText("translations/application"));
    // A file link in a translation file's place, a folder link among the folders.
    ASSERT_TRUE(QFile::link(outside.filePath(fileText("de.json")), translationsPath(fileText("application/de.json"))));
    ASSERT_TRUE(QFile::link(outside.filePath(fileText("empty")), translationsPath(fileText("linked"))));
    ASSERT_TRUE(QFile::link(outside.filePath(fileText("stale")), translationsPath(fileText("stale"))));
    write();

    // The link itself is replaced by a regular file; writing through it would have changed the
    // file outside.
    EXPECT_EQ(contents(outside.filePath(fileText("de.json"))), QByteArray("outside file"));
    EXPECT_FALSE(QFileInfo(translationsPath(fileText("application/de.json"))).isSymLink());
    EXPECT_TRUE(contents(translationsPath(fileText("application/de.json"))).contains("Datei"));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(fileText("empty/inner"))));
    EXPECT_EQ(contents(outside.filePath(fileText("stale/fr.json"))), QByteArray("outside stale"));

    // A module folder that leads outside is refused before anything is written there.
    ASSERT_TRUE(QFile::remove(translationsPath(fileText("tables/Invoices/de.json"))));
    ASSERT_TRUE(QDir(translationsPath(fileText("tables"))).rmdir(fileText("Invoices")));
    // The link leads to the folder that holds the outside de.json. A German save through it would
    // hit exactly that file.
    ASSERT_TRUE(QFile::link(outside.path(), translationsPath(fileText("tables/Invoices"))));
    try {
        write();
        // ADD_FAILURE lets the test run on, so the check of the outside file still happens.
        ADD_FAILURE() << "the write went through a link";
    } catch (const BrevastolError &error) {
        // Compares the message before the path is filled in for %@, as the path differs on every
        // run.
        EXPECT_EQ(error.englishFormat(),
                  fileText("The folder “%@” lies outside the project's translations folder, so no translations were written there."));
    }
    EXPECT_EQ(contents(outside.filePath(fileText("de.json"))), QByteArray("outside file"));
}

TEST_F(TranslationFilesTest, AFolderThatCannotBeMadeStopsTheSave)
{
    write();
    // A stale file that a successful save would remove; it shows whether removal waits for the
    // writing.
    folder.writeFile(fileText("Project.brevastol/translations/tables/Old/de.json"), "{}");
    QFile::remove(translationsPath(fileText("tables/Invoices/de.json")));
    QDir(translationsPath(fileText("tables"))).rmdir(fileText("Invoices"));
    // A plain file now has the name the module folder needs, so the folder cannot be created.
    folder.writeFile(fileText("Project.brevastol/translations/tables/Invoices"), "a file where a folder belongs");
    try {
        write();
        ADD_FAILURE() << "the save went on";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishFormat(), fileText("The folder “%@” could not be created."));
    }
    // Stale files stay until a save succeeds.
    EXPECT_TRUE(QFileInfo::exists(translationsPath(fileText("tables/Old/de.json"))));
}
