/*
 * Checks how a project moves between memory and its folder on disk: it is created or built from
 * hand-written files, opened, changed, saved and opened again. The helpers below write sample
 * JSON, take snapshots of a folder as path-to-bytes maps and catch the error a call throws, so a
 * test can compare the disk before and after a save. The recurring rule is that a save touches
 * only what it must: unchanged files keep their bytes, files that could not be read are left
 * alone, and a name unfit for a file stops the whole save. Tests that touch the disk build their
 * own temporary folder, so none depends on another.
 */
#include "Project/BrevastolProject.h"
#include "Support/JsonWriter.h"
#include "TestSupport.h"
#include "Data/Presets/SavedSearch.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/WindowType.h"
#include "Reports/ReportDefinition.h"
#include "Translations/TranslatableTexts.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::TemporaryFolder;

namespace {

// Every file below a folder, by relative path.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    // The map is sorted by path, so its keys can be compared with a literal list. Hidden files are
    // included because .gitignore and dot folders matter here. Empty folders leave no trace in the
    // result, so tests ask for those separately. A file that cannot be opened fails the test but
    // still gets an entry, with empty contents.
    QMap<QString, QByteArray> files;
    QDirIterator items(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (items.hasNext()) {
        const QString item = items.next();
        QFile file(item);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        files.insert(QDir(folder).relativeFilePath(item), file.readAll());
    }
    return files;
}

// A missing file and an empty one both give an empty array, so this only suits comparisons with
// text that is not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The name is pasted into the JSON without escaping, so it must not contain quotes or backslashes.
// The text is deliberately compact, unlike the spaced layout the project writes itself, which lets
// tests notice an unneeded rewrite of project.json.
QByteArray settingsJson(const QString &name = "Shop")
{
    return QStringLiteral(R"({"name":"%1","bundleIdentifier":"com.example.Shop","version":"1.0",)"
                          R"("buildNumber":1,"copyright":"© 2026","formatVersion":1})")
        .arg(name)
        .toUtf8();
}

// Encoding a real FormDefinition keeps the sample in step with the current form format. The name
// is the one stored inside the JSON; the folder a test writes it to may differ, and several tests
// rely on that. The button is added only when an object name is given, and its id is always "b1",
// so two such forms share it.
QByteArray formJson(const QString &name, const QString &objectName = {})
{
    FormDefinition form(name, std::nullopt, WindowType::document, 400, 300, true);
    if (!objectName.isEmpty())
        form.objects.append(FormObject("b1", objectName, FormObjectKind::button, 10, 10, 80, 24, Anchors()));
    return form.jsonData();
}

// Returns the paths of the reported files, not their messages. Sorting them frees the tests from
// the order in which the files were found.
QStringList englishFormats(const QList<BrevastolProject::UnreadableFile> &files)
{
    QStringList paths;
    for (const auto &file : files)
        paths.append(file.path);
    paths.sort();
    return paths;
}

// Sets every file's modification time far back, so a later write shows.
void ageFiles(const QString &folder)
{
    // Three years back leaves a wide gap to the one-year cutoff used by the caller, so the
    // resolution of file timestamps cannot blur the result.
    const QDateTime past = QDateTime::currentDateTimeUtc().addYears(-3);
    QDirIterator items(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (items.hasNext()) {
        // A modification time can only be set on an open file, and ReadWrite opens it without
        // emptying it. A failed ASSERT returns from this helper only; the calling test carries on.
        QFile file(items.next());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
}

// Sees files created or rewritten after the given moment. A deletion does not show, nor does a
// change to a folder alone.
QStringList filesWrittenSince(const QString &folder, const QDateTime &since)
{
    QStringList written;
    QDirIterator items(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (items.hasNext()) {
        const QString item = items.next();
        if (QFileInfo(item).lastModified() > since)
            written.append(QDir(folder).relativeFilePath(item));
    }
    return written;
}

// Catches only BrevastolError; any other exception travels on to the test framework. When nothing
// is thrown the test is marked as failed but continues, so a placeholder error is returned for the
// checks that follow. ADD_FAILURE is used because the fatal macros need a function that returns
// void.
BrevastolError errorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const BrevastolError &error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return BrevastolError("none");
}

} // namespace

// --- Creating

TEST(BrevastolProject, CreateWritesTheStarterFiles)
{
    TemporaryFolder temporary;
    const QString url = temporary.filePath("My Shop.brevastol");
    const BrevastolProject project = BrevastolProject::create(url, "My Shop", "com.example.MyShop");

    const QMap<QString, QByteArray> files = filesBelow(url);
    // This is the complete list, so a new starter file has to be added here. The dot of .gitignore
    // sorts before the letters. The folders checked next hold no files yet, which is why they are
    // missing from the list.
    EXPECT_EQ(files.keys(), (QStringList{".gitignore", "app/app.onQuit.js", "app/app.onStart.js",
                                         "forms/Start/form.json", "menus/menubar.json", "project.json",
                                         "schema/schema.json"}));
    for (const char *folder : {"reports", "assets", "dev"})
        EXPECT_TRUE(QFileInfo(QDir(url).filePath(folder)).isDir()) << folder;
    for (const char *absent : {"styles.json", "navigator.json", "views", "tables", "translations"})
        EXPECT_FALSE(QFileInfo::exists(QDir(url).filePath(absent))) << absent;
    // The development database stays out of version control, and so do this desktop's leftovers.
    const QByteArray ignored = files[".gitignore"];
    // The newlines around each pattern make it match a whole line, so "dev/" inside a longer rule
    // would not count.
    for (const char *line : {"\ndev/\n", "\n*~\n", "\n.directory\n", "\n.Trash-*\n", "\n.nfs*\n"})
        EXPECT_TRUE(ignored.contains(line)) << line;
    EXPECT_FALSE(ignored.contains(".DS_Store"));
    // The byte counts pin the exact length of the starter scripts. Any change to their wording,
    // even a space, must be matched here.
    EXPECT_EQ(files["app/app.onStart.js"].size(), 90);
    EXPECT_EQ(files["app/app.onQuit.js"].size(), 138);
    EXPECT_TRUE(files["app/app.onStart.js"].endsWith("forms.open(\"Start\");"));

    EXPECT_EQ(project.settings.version, "1.0");
    EXPECT_EQ(project.settings.buildNumber, 1);
    EXPECT_EQ(project.settings.formatVersion, 1);
    EXPECT_EQ(project.settings.copyright, "© " + QString::number(QDateTime::currentDateTimeUtc().date().year()));
    EXPECT_TRUE(project.settings.aboutText().startsWith("Built with [Brevastol]("));
    EXPECT_EQ(project.forms.keys(), QStringList{"Start"});
    EXPECT_EQ(project.forms["Start"].title, "My Shop");
    EXPECT_EQ(project.forms["Start"].objects.size(), 4);
    EXPECT_EQ(project.displayName(), "My Shop");

    // What create() returns must equal what a fresh open() reads from the files, otherwise the
    // first session would differ from all later ones.
    const BrevastolProject reopened = BrevastolProject::open(url);
    EXPECT_EQ(reopened.settings, project.settings);
    EXPECT_EQ(reopened.schema, Schema());
    EXPECT_EQ(reopened.applicationScripts, project.applicationScripts);
    EXPECT_EQ(reopened.forms, project.forms);
    EXPECT_EQ(reopened.menuBar, project.menuBar);
    EXPECT_TRUE(reopened.styles.isEmpty());
    EXPECT_TRUE(reopened.unreadableFiles.isEmpty());
}

// Both projects get the same name and identifier, so ids derived from either would collide. Only
// ids made anew for each creation pass.
TEST(BrevastolProject, StartWindowsNeverShareObjectIds)
{
    TemporaryFolder temporary;
    const auto a = BrevastolProject::create(temporary.filePath("A.brevastol"), "A", "com.example.A");
    const auto b = BrevastolProject::create(temporary.filePath("B.brevastol"), "A", "com.example.A");
    for (const FormObject &object : a.forms["Start"].objects)
        EXPECT_FALSE(b.forms["Start"].objectWithId(object.id)) << object.name.toStdString();
    const FormObject foot = *a.forms["Start"].object("footLabel");
    EXPECT_TRUE(foot.anchors.bottom && !foot.anchors.top && foot.anchors.left && foot.anchors.right);
}

TEST(BrevastolProject, CreateRefusesATakenPathAndABadIdentifier)
{
    TemporaryFolder temporary;
    temporary.writeFile("Shop.brevastol/keep.txt", "mine");
    temporary.writeFile("File.brevastol", "a file");
    // One path is taken by a folder, the other by a plain file; both must be refused. The
    // identifier "bad" is passed as well, and the expected message shows that the taken path is
    // the complaint that gets reported.
    for (const QString name : {"Shop.brevastol", "File.brevastol"}) {
        const BrevastolError error = errorOf([&] { BrevastolProject::create(temporary.filePath(name), "Shop", "bad"); });
        EXPECT_EQ(error.englishFormat(), "“%@” already exists at this location.");
        EXPECT_EQ(error.arguments(), QStringList{name});
    }
    // The refused call must not have added starter files to the folder that was already there.
    EXPECT_EQ(filesBelow(temporary.filePath("Shop.brevastol")).keys(), QStringList{"keep.txt"});

    const BrevastolError error =
        errorOf([&] { BrevastolProject::create(temporary.filePath("New.brevastol"), "My Shop", "com.my shop"); });
    // The second argument is the project name without its space: "My Shop" becomes "MyShop", which
    // completes the suggested "com.yourcompany.MyShop" in the message.
    EXPECT_EQ(error.arguments(), (QStringList{"com.my shop", "MyShop"}));
    EXPECT_EQ(error.englishMessage(), "“com.my shop” is not a valid identifier. It looks like “com.yourcompany.MyShop” — "
                                      "letters, digits, hyphens and dots only.");
    // The identifier has to be checked before anything is created, or a refused call would leave a
    // half-made project behind.
    EXPECT_FALSE(QFileInfo::exists(temporary.filePath("New.brevastol")));
}

// --- Saving

TEST(BrevastolProject, SavingAnUnchangedProjectWritesNothing)
{
    TemporaryFolder temporary;
    const QString url = temporary.filePath("Shop.brevastol");
    BrevastolProject::create(url, "Shop", "com.example.Shop");
    // The files are aged after creation and before the open, so anything dated within the last
    // year can only come from the saves below.
    ageFiles(url);
    const QDateTime before = QDateTime::currentDateTimeUtc().addYears(-1);
    BrevastolProject project = BrevastolProject::open(url);
    project.save();
    // The second save guards against the first one changing the bookkeeping in a way that makes
    // unchanged parts look new.
    project.save();
    EXPECT_TRUE(filesWrittenSince(url, before).isEmpty()) << filesWrittenSince(url, before).join(", ").toStdString();
    EXPECT_TRUE(QFileInfo(QDir(url).filePath("menus")).isDir());
}

TEST(BrevastolProject, EveryKindOfFileSurvivesSaveAndOpen)
{
    TemporaryFolder temporary;
    const QString url = temporary.filePath("Full.brevastol");
    BrevastolProject project = BrevastolProject::create(url, "Full", "com.example.Full");
    Table table;
    table.id = "t1";
    table.name = "Customers";
    project.schema.tables.append(table);
    // The form contains okButton because a script file belongs to an object of its form; without
    // that object its onClick script would not be kept by the save.
    project.forms.insert("Clients", FormDefinition::fromJSON(formJson("Clients", "okButton")));
    // Keys in formScripts are paths relative to the project folder, and the map holds form, table
    // and menu scripts side by side. Application scripts live in their own map, keyed by bare file
    // name.
    project.formScripts.insert("forms/Clients/okButton.onClick.js", "log('ok')");
    project.formScripts.insert("forms/Clients/form.onOpen.js", "log('open')");
    project.formScripts.insert("tables/Customers/onInsert.js", "log(1)");
    project.formScripts.insert("menus/about.js", "log(2)");
    // The explicit length takes exactly these four bytes. They are not valid UTF-8, so they would
    // not survive if assets were handled as text.
    project.assets.insert("logo.png", QByteArray("\x89PNG", 4));
    project.assets.insert("icons/add.png", "add");
    project.reports.insert("List", ReportDefinition("List", "Customers", std::nullopt, PaperSize::a4,
                                                    Orientation::portrait, PageMargins(),
                                                    ReportPageLayout::makeContinuous(), std::nullopt, {}, std::nullopt));
    // A search name may contain a slash, unlike a form name. The file becomes
    // views/Open-Closed.json while the real name stays inside the JSON, so the reopened map still
    // has the key "Open/Closed".
    project.searches.insert("Open/Closed", SavedSearch("Open/Closed", "Customers"));
    project.styles.styles = StyleSheet::suggestedStyles();
    project.navigatorSettingsJSON = "{\"open\":true}";
    project.save();

    const QMap<QString, QByteArray> written = filesBelow(url);
    EXPECT_TRUE(written.contains("views/Open-Closed.json"));
    EXPECT_TRUE(written.contains("assets/icons/add.png"));
    EXPECT_TRUE(written.contains("styles.json"));

    BrevastolProject reopened = BrevastolProject::open(url);
    EXPECT_EQ(reopened.settings, project.settings);
    EXPECT_EQ(reopened.schema, project.schema);
    EXPECT_EQ(reopened.applicationScripts, project.applicationScripts);
    EXPECT_EQ(reopened.forms, project.forms);
    EXPECT_EQ(reopened.formScripts, project.formScripts);
    EXPECT_EQ(reopened.assets, project.assets);
    EXPECT_EQ(reopened.reports, project.reports);
    EXPECT_EQ(reopened.searches, project.searches);
    EXPECT_EQ(reopened.styles, project.styles);
    EXPECT_EQ(reopened.navigatorSettingsJSON, project.navigatorSettingsJSON);
    EXPECT_TRUE(reopened.unreadableFiles.isEmpty());

    // Saved again into a fresh folder, every file comes out the same.
    BrevastolProject copy(temporary.filePath("Copy.brevastol"), reopened.settings, reopened.schema,
                          reopened.applicationScripts, reopened.forms, reopened.formScripts, reopened.assets,
                          reopened.reports, reopened.searches, reopened.menuBar, reopened.styles,
                          reopened.navigatorSettingsJSON);
    copy.save();
    // The copy was built from memory alone and saved where no folder existed. Equal paths and
    // bytes therefore show that the output depends only on the parts, not on what an earlier save
    // left behind.
    EXPECT_EQ(filesBelow(copy.url()), written);
}

TEST(BrevastolProject, SavingIntoADeletedFolderWritesEverythingAgain)
{
    TemporaryFolder temporary;
    const QString url = temporary.filePath("Shop.brevastol");
    BrevastolProject project = BrevastolProject::create(url, "Shop", "com.example.Shop");
    const QMap<QString, QByteArray> before = filesBelow(url);
    // The project object has nothing new to save, yet every file is gone. A save that trusted its
    // memory of earlier writes instead of looking at the disk would write nothing here.
    ASSERT_TRUE(QDir(url).removeRecursively());
    project.save();
    EXPECT_EQ(filesBelow(url), before);
}

TEST(BrevastolProject, PartsNoLongerInMemoryLeaveTheFolder)
{
    TemporaryFolder temporary;
    const QString url = temporary.filePath("Shop.brevastol");
    temporary.writeFile("Shop.brevastol/project.json", settingsJson());
    temporary.writeFile("Shop.brevastol/forms/Old/form.json", formJson("Old", "okButton"));
    temporary.writeFile("Shop.brevastol/forms/Old/okButton.onClick.js", "log(1)");
    temporary.writeFile("Shop.brevastol/forms/Keep/form.json", formJson("Keep", "okButton"));
    temporary.writeFile("Shop.brevastol/forms/Keep/okButton.onClick.js", "log(2)");
    temporary.writeFile("Shop.brevastol/views/Old.json", JsonWriter::encode(SavedSearch("Old", "T").toJson()));
    // Files the project did not write itself, like this note and the hidden folder below, are
    // there to show that cleaning up leaves them alone.
    temporary.writeFile("Shop.brevastol/views/notes.txt", "mine");
    temporary.writeFile("Shop.brevastol/reports/.hidden/report.json", "{}");
    temporary.writeFile("Shop.brevastol/assets/logo.png", "png");
    temporary.writeFile("Shop.brevastol/.gitignore", "edited by hand\n");

    BrevastolProject project = BrevastolProject::open(url);
    // Only the form is removed; its script is still in formScripts. The save must drop that script
    // too, since a script without its form has nowhere to belong.
    project.forms.remove("Old");
    project.searches.remove("Old");
    project.assets.remove("logo.png");
    // An object renamed: its old script file goes, the new one is written.
    project.forms["Keep"].objects[0].name = "saveButton";
    // The old key forms/Keep/okButton.onClick.js stays in the map as well. Its file still
    // disappears, because the form no longer has an object of that name.
    project.formScripts.insert("forms/Keep/saveButton.onClick.js", "log(3)");
    project.save();

    const QMap<QString, QByteArray> files = filesBelow(url);
    // Asks for the folder itself, since a snapshot of files would not reveal an empty forms/Old.
    EXPECT_FALSE(QFileInfo::exists(QDir(url).filePath("forms/Old")));
    EXPECT_FALSE(files.contains("views/Old.json"));
    EXPECT_FALSE(files.contains("forms/Keep/okButton.onClick.js"));
    EXPECT_EQ(files["forms/Keep/saveButton.onClick.js"], "log(3)");
    EXPECT_EQ(files["views/notes.txt"], "mine");
    EXPECT_EQ(files["reports/.hidden/report.json"], "{}");
    // Assets are the exception: dropping one from memory does not delete its file.
    EXPECT_EQ(files["assets/logo.png"], "png");
    // The ignore file belongs to the project, so a save replaces hand edits with the standard
    // text.
    EXPECT_EQ(files[".gitignore"], BrevastolProject::gitIgnoreText());
}

TEST(BrevastolProject, DeletedOrEmptiedScriptsDoNotComeBack)
{
    TemporaryFolder temporary;
    const QString url = temporary.filePath("Shop.brevastol");
    temporary.writeFile("Shop.brevastol/project.json", settingsJson());
    temporary.writeFile("Shop.brevastol/app/app.onStart.js", "start()");
    temporary.writeFile("Shop.brevastol/app/app.onQuit.js", "quit()");
    temporary.writeFile("Shop.brevastol/tables/Customers/onInsert.js", "insert()");
    temporary.writeFile("Shop.brevastol/tables/Orders/onDelete.js", "remove()");
    temporary.writeFile("Shop.brevastol/menus/about.js", "about()");
    temporary.writeFile("Shop.brevastol/forms/Start/form.json", formJson("Start"));
    temporary.writeFile("Shop.brevastol/forms/Start/form.onOpen.js", "open()");

    BrevastolProject project = BrevastolProject::open(url);
    // Two ways of losing a script are covered: removing its key and blanking its text. Text made
    // only of spaces, tabs and line breaks counts as blank.
    project.applicationScripts.remove("app.onQuit.js");
    project.applicationScripts["app.onStart.js"] = "";
    project.formScripts["tables/Customers/onInsert.js"] = "  \n\t";
    project.formScripts.remove("tables/Orders/onDelete.js");
    project.formScripts["menus/about.js"] = "";
    project.formScripts["forms/Start/form.onOpen.js"] = "";
    project.save();

    const BrevastolProject reopened = BrevastolProject::open(url);
    EXPECT_TRUE(reopened.applicationScripts.isEmpty());
    EXPECT_TRUE(reopened.formScripts.isEmpty()) << reopened.formScripts.keys().join(", ").toStdString();
    // Accepts either no tables folder or an empty one. A leftover Customers or Orders subfolder
    // would fail, even with no script in it.
    EXPECT_FALSE(QFileInfo::exists(QDir(url).filePath("tables")) && !QDir(QDir(url).filePath("tables")).isEmpty());
}

TEST(BrevastolProject, AFormKeepsItsScriptsWhateverItsFolderIsCalled)
{
    TemporaryFolder temporary;
    const QString url = temporary.filePath("Shop.brevastol");
    temporary.writeFile("Shop.brevastol/project.json", settingsJson());
    // The folder says Customers but the JSON says Clients. The name in the JSON wins, so the
    // script at forms/Customers/form.onOpen.js is found in memory under
    // forms/Clients/form.onOpen.js, and the save moves both files to the matching folder.
    temporary.writeFile("Shop.brevastol/forms/Customers/form.json", formJson("Clients"));
    temporary.writeFile("Shop.brevastol/forms/Customers/form.onOpen.js", "opened()");
    temporary.writeFile("Shop.brevastol/forms/Customers/notes.txt", "mine");

    BrevastolProject project = BrevastolProject::open(url);
    EXPECT_EQ(project.forms.keys(), QStringList{"Clients"});
    EXPECT_EQ(project.formScripts.value("forms/Clients/form.onOpen.js"), "opened()");
    project.save();

    const QMap<QString, QByteArray> files = filesBelow(url);
    EXPECT_EQ(files["forms/Clients/form.onOpen.js"], "opened()");
    EXPECT_TRUE(files.contains("forms/Clients/form.json"));
    // What was carried over moved; what was never read stays where it was.
    EXPECT_FALSE(files.contains("forms/Customers/form.json"));
    EXPECT_FALSE(files.contains("forms/Customers/form.onOpen.js"));
    EXPECT_EQ(files["forms/Customers/notes.txt"], "mine");
    // The old folder now holds only notes.txt. Without a form.json it is not taken for a form, so
    // it does not disturb the next open.
    EXPECT_EQ(BrevastolProject::open(url).formScripts.value("forms/Clients/form.onOpen.js"), "opened()");
}

TEST(BrevastolProject, DuplicateNamesAreReportedAndLeftAlone)
{
    TemporaryFolder temporary;
    const QString url = temporary.filePath("Shop.brevastol");
    temporary.writeFile("Shop.brevastol/project.json", settingsJson());
    // Both folders hold a form named B. The one in forms/B is kept, although forms/A comes first
    // by name. Of the two searches, the one in one.json is kept, which its table "T" proves.
    temporary.writeFile("Shop.brevastol/forms/A/form.json", formJson("B"));
    temporary.writeFile("Shop.brevastol/forms/A/form.onOpen.js", "a()");
    temporary.writeFile("Shop.brevastol/forms/B/form.json", formJson("B"));
    temporary.writeFile("Shop.brevastol/views/one.json", JsonWriter::encode(SavedSearch("Same", "T").toJson()));
    temporary.writeFile("Shop.brevastol/views/two.json", JsonWriter::encode(SavedSearch("Same", "U").toJson()));
    const QMap<QString, QByteArray> before = filesBelow(url);

    BrevastolProject project = BrevastolProject::open(url);
    EXPECT_EQ(project.forms.keys(), QStringList{"B"});
    EXPECT_EQ(project.searches["Same"].table, "T");
    EXPECT_EQ(englishFormats(project.unreadableFiles), (QStringList{"forms/A", "views/two.json"}));
    // Index 0 relies on the unsorted list naming the form before the search. The arguments give
    // the file's place first and the clashing name second.
    EXPECT_EQ(project.unreadableFiles[0].problem.arguments(), (QStringList{"forms/A", "B"}));
    // The second form and search are not in memory, so a plain clean-up would delete them. Being
    // listed in unreadableFiles is what protects them.
    project.save();

    const QMap<QString, QByteArray> after = filesBelow(url);
    for (const char *kept : {"forms/A/form.json", "forms/A/form.onOpen.js", "views/two.json"})
        EXPECT_EQ(after.value(kept), before.value(kept)) << kept;
}

// A hand-edited file can give a form a name no folder can have: the project still opens,
// says which names must change, and saves again once they are renamed.
TEST(BrevastolProject, NamesNoFileCanHaveAreReportedWhenTheProjectOpens)
{
    TemporaryFolder temporary;
    const QString url = temporary.filePath("Shop.brevastol");
    temporary.writeFile("Shop.brevastol/project.json", settingsJson());
    // The null character is joined on as a QChar, because inside an ordinary C string it would end
    // the name after "Or".
    temporary.writeFile("Shop.brevastol/forms/One/form.json", formJson(QStringLiteral("Or") + QChar(u'\0') + "ders"));
    temporary.writeFile("Shop.brevastol/forms/Two/form.json", formJson("Sales/Returns"));
    temporary.writeFile("Shop.brevastol/forms/Three/form.json", formJson("Customers"));

    BrevastolProject project = BrevastolProject::open(url);
    EXPECT_EQ(project.forms.size(), 3);
    ASSERT_EQ(project.nameProblems.size(), 2);
    QStringList named;
    for (const BrevastolError &problem : project.nameProblems) {
        EXPECT_EQ(problem.englishFormat(),
                  "“%@” cannot be the name of a file or folder in the project. Rename it, or the project cannot be saved.");
        named.append(problem.arguments());
    }
    named.sort();
    // The null character is shown as the visible symbol U+2400, so the message can display the
    // name. The key in the map still holds the real character.
    EXPECT_EQ(named, (QStringList{QStringLiteral("Or\u2400ders"), "Sales/Returns"}));
    EXPECT_THROW(project.save(), BrevastolError);

    for (const QString &name : project.unsafeNames()) {
        FormDefinition form = project.forms.take(name);
        // The name inside the form and its key in the map have to change together. "Or", null,
        // "ders" becomes "Orders", and "Sales/Returns" becomes "SalesReturns".
        form.name = QString(name).remove(QChar(u'\0')).remove(QLatin1Char('/'));
        project.forms.insert(form.name, form);
    }
    EXPECT_NO_THROW(project.save());
    const BrevastolProject reopened = BrevastolProject::open(url);
    // Exactly three forms come back, so the old folders One, Two and Three no longer count as
    // forms after the save.
    EXPECT_EQ(reopened.forms.keys(), (QStringList{"Customers", "Orders", "SalesReturns"}));
    EXPECT_TRUE(reopened.nameProblems.isEmpty());
}

// --- Damaged projects

TEST(BrevastolProject, OpeningFailsClearlyWithoutSettings)
{
    TemporaryFolder temporary;
    temporary.writeFile("Shop.brevastol/schema/schema.json", "{}");
    BrevastolError error = errorOf([&] { BrevastolProject::open(temporary.filePath("Shop.brevastol")); });
    EXPECT_EQ(error.englishMessage(), "“Shop.brevastol” is not a Brevastol project — it has no project.json.");

    // An empty file, text that is not JSON, and valid JSON without the other required keys all
    // give the same sentence to the user. The cause is kept in the technical detail.
    for (const QByteArray &broken : {QByteArray(), QByteArray("not json"), QByteArray("{\"name\":\"Shop\"}")}) {
        temporary.writeFile("Shop.brevastol/project.json", broken);
        error = errorOf([&] { BrevastolProject::open(temporary.filePath("Shop.brevastol")); });
        EXPECT_EQ(error.englishMessage(), "The settings of “Shop.brevastol” could not be read.");
        EXPECT_TRUE(error.technicalDetail().has_value());
    }
}

TEST(BrevastolProject, AFolderWithOnlySettingsOpensWithDefaults)
{
    TemporaryFolder temporary;
    temporary.writeFile("Shop.brevastol/project.json", settingsJson());
    temporary.writeFile("Shop.brevastol/app/readme.txt", "not a script");
    // These bytes are not valid UTF-8, so the script is reported. The text file is passed over
    // silently because it is not a script, forms/Old because it has no form.json, and .trash
    // because it is hidden; otherwise its broken JSON would stop the open.
    temporary.writeFile("Shop.brevastol/app/bad.js", "\xff\xfe\xfd");
    temporary.writeFile("Shop.brevastol/forms/Old/form.onOpen.js", "old()");
    temporary.writeFile("Shop.brevastol/forms/.trash/form.json", "broken");
    const BrevastolProject project = BrevastolProject::open(temporary.filePath("Shop.brevastol"));
    EXPECT_EQ(project.schema, Schema());
    EXPECT_TRUE(project.applicationScripts.isEmpty());
    EXPECT_TRUE(project.forms.isEmpty());
    EXPECT_TRUE(project.formScripts.isEmpty());
    EXPECT_TRUE(project.styles.isEmpty());
    EXPECT_EQ(project.menuBar.menus.size(), MenuBar::standard().menus.size());
    EXPECT_EQ(englishFormats(project.unreadableFiles), QStringList{"app/bad.js"});
}

TEST(BrevastolProject, DamagedDefinitionsThatStopTheOpen)
{
    // The data model, forms and reports are too important to open without, so damage there ends
    // the open with an error. Damaged menus, styles, searches and scripts are only reported, as
    // the next test shows.
    const QList<QPair<QString, QString>> cases{
        {"schema/schema.json", "The data model file could not be read. It may have been edited by hand or written by a "
                               "newer version of Brevastol."},
        {"forms/Start/form.json",
         "A form could not be read. It may have been edited by hand or written by a newer version of Brevastol."},
        {"reports/List/report.json",
         "A report could not be read. It may have been edited by hand or written by a newer version of Brevastol."}};
    for (const auto &[file, sentence] : cases) {
        TemporaryFolder temporary;
        temporary.writeFile("Shop.brevastol/project.json", settingsJson());
        temporary.writeFile("Shop.brevastol/" + file, "{ broken");
        const BrevastolError error = errorOf([&] { BrevastolProject::open(temporary.filePath("Shop.brevastol")); });
        EXPECT_EQ(error.englishMessage(), sentence);
        // A failed open must leave the damaged file untouched, so that it can still be repaired by
        // hand.
        EXPECT_EQ(contents(temporary.filePath("Shop.brevastol/" + file)), "{ broken");
    }
}

TEST(BrevastolProject, DamagedFilesThatDoNotStopTheOpenAreReportedAndKept)
{
    TemporaryFolder temporary;
    const QString url = temporary.filePath("Shop.brevastol");
    temporary.writeFile("Shop.brevastol/project.json", settingsJson());
    temporary.writeFile("Shop.brevastol/menus/menubar.json", "{ broken");
    // Valid JSON can be damaged too: here a list stands where an object is expected, and the
    // search below lacks its fields. In the last two files 0xC3 announces a two-byte UTF-8
    // character, but 0x28 cannot be its second byte.
    temporary.writeFile("Shop.brevastol/styles.json", "[]");
    temporary.writeFile("Shop.brevastol/views/broken.json", "{}");
    temporary.writeFile("Shop.brevastol/views/Good.json", JsonWriter::encode(SavedSearch("Good", "T").toJson()));
    temporary.writeFile("Shop.brevastol/navigator.json", "\xc3\x28");
    temporary.writeFile("Shop.brevastol/tables/T/onInsert.js", "\xc3\x28");
    const QMap<QString, QByteArray> before = filesBelow(url);

    BrevastolProject project = BrevastolProject::open(url);
    EXPECT_EQ(englishFormats(project.unreadableFiles),
              (QStringList{"menus/menubar.json", "navigator.json", "styles.json", "tables/T/onInsert.js",
                           "views/broken.json"}));
    for (const auto &file : project.unreadableFiles) {
        EXPECT_EQ(file.problem.englishFormat(), "“%@” could not be read, so it is left as it is.");
        EXPECT_TRUE(file.problem.technicalDetail().has_value());
    }
    EXPECT_EQ(project.searches.keys(), QStringList{"Good"});
    EXPECT_EQ(project.menuBar.menus.size(), MenuBar::standard().menus.size());

    // Even changed in memory, the damaged files are neither replaced nor removed.
    project.styles.styles = StyleSheet::suggestedStyles();
    project.navigatorSettingsJSON = "{}";
    project.save();
    const QMap<QString, QByteArray> after = filesBelow(url);
    // Walks the old snapshot, so files the save adds, such as .gitignore, do not matter. The
    // compact project.json is compared as well, which means unchanged settings are not rewritten
    // in the project's own layout.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();

    // Once the caller lets go of one, the next save replaces it.
    project.unreadableFiles.removeIf([](const auto &file) { return file.path == "styles.json"; });
    project.save();
    EXPECT_EQ(StyleSheet::fromJSON(contents(QDir(url).filePath("styles.json"))), project.styles);
}

TEST(BrevastolProject, KeysOfNewerVersionsSurviveASave)
{
    TemporaryFolder temporary;
    const QString url = temporary.filePath("Shop.brevastol");
    BrevastolProject::create(url, "Shop", "com.example.Shop");
    QByteArray settings = contents(QDir(url).filePath("project.json"));
    // The search text must match the layout the project writes, with a space before the colon. If
    // that layout changes, nothing is inserted and the test no longer proves anything about
    // unknown keys.
    settings.replace("\"name\" :", "\"fromTheFuture\" : 7,\n  \"name\" :");
    temporary.writeFile("Shop.brevastol/project.json", settings);

    BrevastolProject project = BrevastolProject::open(url);
    project.save();
    EXPECT_EQ(contents(QDir(url).filePath("project.json")), settings);

    // Keeping the existing text must not swallow real edits, so a changed value still has to reach
    // the file.
    project.settings.buildNumber = 2;
    project.save();
    EXPECT_EQ(BrevastolProject::open(url).settings.buildNumber, 2);
}

// --- Names that would lead outside the project's folders

TEST(BrevastolProject, NamesNeverLeadASaveOutsideItsFolder)
{
    // Each entry plants one bad name in an otherwise valid project. Some would leave the project
    // altogether, others only their own subfolder, like "../escaped" below reports; all are
    // refused alike.
    const QList<std::function<void(BrevastolProject &)>> hostile{
        [](BrevastolProject &p) { p.forms.insert("../../escaped", FormDefinition::fromJSON(formJson("x"))); },
        [](BrevastolProject &p) { p.forms.insert("a/b", FormDefinition::fromJSON(formJson("x"))); },
        [](BrevastolProject &p) { p.forms.insert("..", FormDefinition::fromJSON(formJson("x"))); },
        [](BrevastolProject &p) {
            // From forms/Start, four steps up pass forms, Shop.brevastol and Shop and end in the
            // temporary folder itself. The name is bad twice, as an object name and as part of a
            // script key.
            p.forms["Start"].objects.append(FormObject("x", "../../../../escaped", FormObjectKind::button, 0, 0, 9, 9, Anchors()));
            p.formScripts.insert("forms/Start/../../../../escaped.onClick.js", "evil()");
        },
        [](BrevastolProject &p) {
            // No script is attached here, so the object name must be refused on its own.
            p.forms["Start"].objects.append(FormObject("x", "sub/dir", FormObjectKind::button, 0, 0, 9, 9, Anchors()));
        },
        [](BrevastolProject &p) {
            // A backslash is refused as well, even though some systems allow it in file names,
            // because others read it as a folder separator.
            p.forms["Start"].objects.append(FormObject("x", "sub\\dir", FormObjectKind::button, 0, 0, 9, 9, Anchors()));
            p.formScripts.insert("forms/Start/sub\\dir.onClick.js", "evil()");
        },
        [](BrevastolProject &p) {
            // The bad name sits deeper this time, in a script action on a list's rows, so checking
            // form and object names would not be enough.
            FormObject list("x", "orders", FormObjectKind::list, 0, 0, 9, 9, Anchors());
            list.settings.rowActions = QList<RowAction>{RowAction(QUuid::createUuid(), RowAction::Kind::script,
                                                                  std::nullopt, std::nullopt, true, true,
                                                                  std::nullopt, QStringLiteral(".."))};
            p.forms["Start"].objects.append(list);
            p.formScripts.insert("forms/Start/orders.....js", "evil()");
        },
        [](BrevastolProject &p) { p.reports.insert("../escaped", ReportDefinition()); },
        [](BrevastolProject &p) { p.applicationScripts.insert("../escaped.js", "evil()"); },
        [](BrevastolProject &p) { p.formScripts.insert("tables/../../escaped.js", "evil()"); },
        [](BrevastolProject &p) { p.formScripts.insert("menus/../escaped.js", "evil()"); },
        [](BrevastolProject &p) { p.assets.insert("../../escaped.png", "evil"); },
    };
    for (qsizetype index = 0; index < hostile.size(); ++index) {
        TemporaryFolder temporary;
        // The project lies one folder deeper than usual, so a file that climbs out of it still
        // lands inside the temporary folder, where the snapshot can see it.
        const QString url = temporary.filePath("Shop/Shop.brevastol");
        BrevastolProject project = BrevastolProject::create(url, "Shop", "com.example.Shop");
        const QMap<QString, QByteArray> before = filesBelow(temporary.path());
        hostile[index](project);
        const BrevastolError error = errorOf([&] { project.save(); });
        EXPECT_EQ(error.englishFormat(),
                  "“%@” cannot be the name of a file or folder in the project, so nothing was saved.")
            << index;
        // Nothing at all may change, not even the valid parts, so every name has to be checked
        // before the first file is written.
        EXPECT_EQ(filesBelow(temporary.path()), before) << index;
    }
}

// --- Smaller pieces

TEST(BrevastolProject, ReadAssetsSkipsHiddenFilesAndFolders)
{
    TemporaryFolder temporary;
    temporary.writeFile("assets/logo.png", "1");
    temporary.writeFile("assets/icons/add.png", "2");
    temporary.writeFile("assets/.DS_Store", "3");
    // This file is not hidden itself, but its folder is, and that is enough to skip it.
    temporary.writeFile("assets/.cache/x.png", "4");
    const QMap<QString, QByteArray> assets = BrevastolProject::readAssets(temporary.filePath("assets"));
    EXPECT_EQ(assets.keys(), (QStringList{"icons/add.png", "logo.png"}));
    // A missing folder counts as having no assets and is not an error.
    EXPECT_TRUE(BrevastolProject::readAssets(temporary.filePath("missing")).isEmpty());
}

TEST(BrevastolProject, DisplayNameAndPlaces)
{
    // The folder does not exist and need not: building a project reads nothing, and these places
    // are worked out from the path alone. The settings are left at their defaults, so the display
    // name comes from the folder name without its .brevastol ending.
    BrevastolProject project("/nowhere/My Shop.brevastol", {}, {}, {}, {}, {}, {}, {}, {}, MenuBar(), StyleSheet(),
                             {});
    EXPECT_EQ(project.displayName(), "My Shop");
    EXPECT_EQ(project.developmentDatabaseURL(), "/nowhere/My Shop.brevastol/dev/development.sqlite");
    EXPECT_EQ(project.backupsFolderURL(), "/nowhere/My Shop.brevastol/dev/Backups");
    EXPECT_EQ(project.schemaURL(), "/nowhere/My Shop.brevastol/schema/schema.json");
    BrevastolProject bare("/nowhere/Plain", {}, {}, {}, {}, {}, {}, {}, {}, MenuBar(), StyleSheet(), {});
    EXPECT_EQ(bare.displayName(), "Plain");
}

TEST(BrevastolProject, TranslatableTextsSeeApplicationScriptsUnderApp)
{
    // Application scripts are keyed by bare file name and the others by full path, and texts must
    // be collected from both maps. No form named Start exists here, so a script is searched even
    // without its form.
    BrevastolProject project("/nowhere/T.brevastol", {}, {}, {{"app.onStart.js", "language.text(\"Hello\")"}}, {},
                             {{"forms/Start/form.onOpen.js", "language.text(\"Welcome\")"}}, {}, {}, {}, MenuBar(),
                             StyleSheet(), {});
    QStringList texts;
    for (const auto &text : project.translatableTexts())
        texts.append(text.baseText);
    EXPECT_TRUE(texts.contains("Hello"));
    EXPECT_TRUE(texts.contains("Welcome"));
}
