/*
 * Turns a set of options into a bundle on disk that the player can be run from. The constructor
 * makes the folders, then `write` saves a project, opens it again, adds a starting database and
 * writes the payload, and `writeInfo` adds the property list. A later `write` changes the payload
 * alone, which lets a test act out a new build or a broken script. One schema function serves the
 * project and the reading of results, so the versions passed to both have to agree.
 */
#pragma once

// A built single-user application in a temporary folder, "Notes.app", made the way the
// build makes one: a project written with the project's own writer (a table of notes, a
// form with a button script, a start script, a data-update script and a quit script),
// read back, turned into a payload with one note of starting data and laid out as
// Contents/{MacOS, Resources/Payload, Info.plist}. Its data goes to a folder of its own.

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "FormModel/FormDefinition.h"
#include "Player/ApplicationPayload.h"
#include "Project/BrevastolProject.h"
#include "Reports/ReportDefinition.h"
#include "Data/Presets/SavedSearch.h"
#include "SQLite/SQLiteValue.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QUuid>

namespace brevastol::test {

// This also names the data folder, and writeInfo() spells the same identifier out again in the
// property list; a change here needs one there.
inline const QString notesIdentifier = QStringLiteral("com.example.notes");

// Version 1 has a table with one text field; from version 2 on a boolean field is added. The ids
// stay the same, so going from 1 to 2 is one added field and nothing else, which gives the player
// something to migrate.
inline Schema notesSchema(qint64 version = 1)
{
    Field text;
    text.id = QStringLiteral("f.text");
    text.name = QStringLiteral("text");
    Table note;
    note.id = QStringLiteral("t.Note");
    note.name = QStringLiteral("Note");
    note.fields = {text};
    if (version >= 2) {
        Field done;
        done.id = QStringLiteral("f.done");
        done.name = QStringLiteral("done");
        done.type = FieldType::boolean;
        note.fields.append(done);
    }
    Schema schema;
    schema.version = version;
    // The table is copied into the list, so its fields have to be complete by now.
    schema.tables = {note};
    return schema;
}

// Each call makes a new id, so two projects written from the same options are not identical. The
// name is the stable part, and scripts are filed under it.
inline FormObject formObject(const char *name, FormObjectKind kind, double x, double y, double width, double height,
                             const QString &text)
{
    FormObject object(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), QLatin1String(name), kind, x, y,
                      width, height, Anchors(true, true, false, false));
    object.text = text;
    return object;
}

struct NotesScripts {
    // Tests wait for this line to know that startup is done. With the starting note and the one
    // from the data update it reads "Started with 2 notes."
    QString start = QStringLiteral("forms.open(\"Main\");\nlog(\"Started with \" + database.Note.count() + \" notes.\");");
    // The label marks the work as done once it has run, so a second start on the same database
    // adds no second note.
    QString dataUpdate = QStringLiteral("event.once(\"first note\", () => {\n"
                                        "    const note = database.Note.create();\n"
                                        "    note.text = \"Written by the data update\";\n"
                                        "    note.save();\n"
                                        "});");
    QString quit = QStringLiteral("log(\"Quitting.\");\nreturn true;");
    QString button = QStringLiteral("const note = database.Note.create();\nnote.text = \"Added\";\nnote.save();\n"
                                    "log(\"Notes: \" + database.Note.count());");
};

// The defaults give a version 1 application with one starting note. `write` uses everything except
// the product kind, which goes into the property list and so takes effect only through the
// constructor or `writeInfo`.
struct NotesOptions {
    qint64 schemaVersion = 1;
    bool startingData = true;
    std::optional<QString> productKind = QStringLiteral("single");
    NotesScripts scripts;
    QString aboutText = QStringLiteral("Keeps *short* notes.\n\nMade by [Example](https://example.com).");
    // Unset leaves the setting as a new project has it, while false sets it expressly.
    std::optional<bool> encryption;
    // A plain red picture as the application's icon.
    bool icon = false;
};

// The notes project in a new project folder, saved as the development environment saves it.
inline BrevastolProject writeNotesProject(const QString &projectFolder, const NotesOptions &options = {})
{
    BrevastolProject project = BrevastolProject::create(projectFolder, QStringLiteral("Notes"), notesIdentifier);
    project.schema = notesSchema(options.schemaVersion);
    project.settings.copyright = QStringLiteral("© 2025 Example Ltd.");
    project.settings.version = QStringLiteral("1.2");
    project.settings.buildNumber = 34;
    project.settings.setAboutText(options.aboutText);
    project.settings.logLevelName = QStringLiteral("info");
    if (options.encryption)
        project.settings.setDatabaseEncryption(*options.encryption);
    if (options.icon) {
        QImage red(64, 64, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        // The buffer writes straight into `png` and has to be open before the image is saved to
        // it.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        // The asset's key and the icon setting have to be the same name, or the setting points to
        // nothing.
        project.assets.insert(QStringLiteral("icon.png"), png);
        project.settings.iconFile = QStringLiteral("icon.png");
    }
    FormDefinition main(QStringLiteral("Main"), QStringLiteral("Notes"), WindowType::document, 420, 220, true,
                        {formObject("title", FormObjectKind::label, 20, 20, 380, 24, QStringLiteral("Your notes")),
                         formObject("add", FormObjectKind::button, 20, 60, 120, 28, QStringLiteral("Add a Note"))});
    // The start script opens the form by this key, so the two names have to match.
    project.forms.insert(QStringLiteral("Main"), main);
    // The key spells out form, object and event: this one belongs to the object named "add" in the
    // form "Main". Renaming either means changing the key too.
    project.formScripts.insert(QStringLiteral("forms/Main/add.onClick.js"), options.scripts.button);
    project.applicationScripts.insert(QStringLiteral("app.onStart.js"), options.scripts.start);
    project.applicationScripts.insert(QStringLiteral("app.onDatabaseMigration.js"), options.scripts.dataUpdate);
    project.applicationScripts.insert(QStringLiteral("app.onQuit.js"), options.scripts.quit);
    // Saving comes last because `write` drops the returned project and reads the folder again;
    // anything set later would not reach the payload.
    project.save();
    return project;
}

// The executable folder stays empty here, and whoever runs the application puts the player into
// it. The bundle has to outlive a process started from it, since the program and its data lie in
// the bundle's folder.
class PlayerBundle {
public:
    explicit PlayerBundle(const NotesOptions &options = {})
    {
        QDir().mkpath(executableFolder());
        QDir().mkpath(resources());
        write(options);
        writeInfo(options.productKind);
    }

    // Replaces the payload by one made from the options; the Info.plist stays.
    void write(const NotesOptions &options) const
    {
        // A new name for each call keeps a second `write` from meeting the project saved by the
        // first.
        const QString projectFolder =
            m_folder.filePath(QStringLiteral("project-") + QUuid::createUuid().toString(QUuid::Id128)
                              + QStringLiteral(".brevastol"));
        writeNotesProject(projectFolder, options);

        // The payload is made from what was read back from disk, so it holds only what the
        // project's writer and reader preserve.
        const BrevastolProject written = BrevastolProject::open(projectFolder);
        std::optional<QByteArray> starting;
        if (options.startingData)
            starting = startingDatabase(written.schema);
        // The fingerprint is taken from the schema, the form scripts and the forms; the start,
        // data-update and quit scripts are not passed to it.
        const ApplicationPayload payload = ApplicationPayload::from(
            written, starting, ApplicationPayload::fingerprintOf(written.schema, written.formScripts, written.forms));
        payload.write(payloadFolder());
    }

    // With no product kind the key is left out altogether, not written empty. The value goes into
    // the XML as it is, so it must not hold characters such as & or <.
    void writeInfo(const std::optional<QString> &productKind) const
    {
        QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                           "<key>CFBundleIdentifier</key><string>com.example.notes</string>\n"
                           "<key>CFBundleShortVersionString</key><string>1.2</string>\n"
                           "<key>BrevastolBuildDate</key><string>2025-03-04T05:06:07Z</string>\n";
        if (productKind)
            plist += "<key>BrevastolProductKind</key><string>" + productKind->toUtf8() + "</string>\n";
        plist += "</dict></plist>\n";
        m_folder.writeFile(QStringLiteral("Notes.app/Contents/Info.plist"), plist);
    }

    QString bundle() const { return m_folder.filePath(QStringLiteral("Notes.app")); }
    QString executableFolder() const { return bundle() + QStringLiteral("/Contents/MacOS"); }
    QString resources() const { return bundle() + QStringLiteral("/Contents/Resources"); }
    QString payloadFolder() const { return resources() + QStringLiteral("/Payload"); }
    // Where the application keeps its data: a folder of this bundle's own, not the user's.
    QString dataRoot() const { return m_folder.filePath(QStringLiteral("data")); }
    // This has to be where the player itself looks: the data home, which the program tests point
    // at dataRoot(), followed by the identifier.
    QString dataFolder() const { return dataRoot() + QLatin1Char('/') + notesIdentifier; }
    QString databasePath() const { return dataFolder() + QStringLiteral("/Notes.sqlite"); }
    QString logFolder() const { return m_folder.filePath(QStringLiteral("logs")); }
    const TemporaryFolder &folder() const { return m_folder; }

    // The notes' texts in the database file, in alphabetical order.
    static QStringList notes(const QString &databasePath, const std::optional<DatabaseKey> &key = std::nullopt,
                             qint64 schemaVersion = 1)
    {
        // The file is opened in the test's own process with the version it has by then, so after
        // an update to version 2 the caller passes 2. The program tests call this once the player
        // has ended.
        const std::shared_ptr<DatabaseSession> session =
            DatabaseSession::open(databasePath, notesSchema(schemaVersion), std::nullopt, key);
        QStringList texts;
        // A note without a text is listed as an empty one, so the size of the list is the number
        // of notes.
        for (const RecordPointer &record : session->records(Query(QStringLiteral("Note"))))
            texts.append(record->storedValue(QStringLiteral("text")).textValue().value_or(QString()));
        texts.sort();
        return texts;
    }

private:
    QByteArray startingDatabase(const Schema &schema) const
    {
        const QString path = m_folder.filePath(QStringLiteral("starting-") + QUuid::createUuid().toString(QUuid::Id128)
                                               + QStringLiteral(".sqlite"));
        {
            // The block ends the session before the file is read. While an SQLite database is
            // open, changes may still lie outside its main file, and the bytes copied would then
            // lack the note.
            const std::shared_ptr<DatabaseSession> session = DatabaseSession::open(path, schema);
            const RecordPointer starter = session->create(QStringLiteral("Note"));
            starter->setStoredValue(SQLiteValue::text(QStringLiteral("Starter")), QStringLiteral("text"));
            session->save(starter);
        }
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    TemporaryFolder m_folder;
};

} // namespace brevastol::test
