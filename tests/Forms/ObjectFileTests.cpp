// The file an image or file-well object holds: reading it from the value, taking files in,
// the file menu's actions and barcode files. Headless, over a real database, with the fake
// window system's panels and a fake desktop; events wait in the fake main loop.

#include "ControlsFixture.h"
#include "FakeDesktopHost.h"

#include "Forms/Controls/ObjectFile.h"
#include "Forms/FormWindows/ValueBindings.h"
#include "Support/Barcode.h"

#include <QBuffer>
#include <QFileDevice>
#include <QScopeGuard>

namespace brevastol::test {
namespace {

// Encodes a real PNG in memory, so tests need no picture files. The fill is needed because a new
// QImage holds undefined pixels.
QByteArray pngOf(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Sets one saved order behind a form with four objects that differ in where their content comes
// from: two bound to file fields, one showing an asset, and one drawing a barcode from the title.
class ObjectFileTest : public ControlsTest {
protected:
    void SetUp() override
    {
        FormDefinition orders = form(QStringLiteral("Orders"), WindowType::document, QStringLiteral("Order"));
        FormObject picture = formObject(QStringLiteral("picture"), FormObjectKind::image, QStringLiteral("picture"));
        FormObject attachment =
            formObject(QStringLiteral("attachment"), FormObjectKind::fileWell, QStringLiteral("attachment"));
        FormObject logo = formObject(QStringLiteral("logo"), FormObjectKind::image);
        // This object has an asset and no binding, so there is no field a dropped file could be
        // stored in.
        logo.settings.assetName = QStringLiteral("logo.png");
        FormObject code = formObject(QStringLiteral("code"), FormObjectKind::image, QStringLiteral("title"));
        code.settings.barcodeKind = BarcodeKind::qr;
        orders.objects = {picture, attachment, logo, code};
        forms.insert(orders.name, orders);
        // Gives each of the four objects both event scripts, eight in all. A script logs the
        // object's name, the event and, if there is one, the event's value, so a drop reads
        // "attachment onDropped /some/path" and a change without a value just "attachment
        // onChanged".
        for (const QString &name : {QStringLiteral("picture"), QStringLiteral("attachment"), QStringLiteral("logo"),
                                    QStringLiteral("code")}) {
            for (const QString &event : {QStringLiteral("onChanged"), QStringLiteral("onDropped")}) {
                scripts.insert(QStringLiteral("forms/Orders/%1.%2.js").arg(name, event),
                               QStringLiteral("log.push('%1 %2' + (event.value === undefined ? '' : ' ' + "
                                              "event.value));")
                                   .arg(name, event));
            }
        }
        openRuntime();
        runtime->prepare();
        // The event scripts push to this array, so it has to exist before the first event runs or
        // they would fail on an unknown name.
        runtime->evaluateScript(QStringLiteral("globalThis.log = [];"), QStringLiteral("test.js"), false);
        // The record is created and saved before the form opens on it, so the window shows an
        // existing order.
        order = session().create(QStringLiteral("Order"));
        session().save(order);
        instance = std::make_shared<FormInstance>(forms.value(QStringLiteral("Orders")), order, runtime.get());
        installDesktopHost(desktop);
    }

    // Takes the fake desktop away again, so it does not stay installed for later tests.
    void TearDown() override { installDesktopHost(nullptr); }

    // The object's bindings and file, made afresh for each use, as a view would hold them.
    struct Held {
        // Has to stay the first member: bindings and file are constructed from it, and members are
        // initialized in the order they are declared.
        FormObject object;
        ValueBindings bindings;
        ObjectFile file;
        Held(ApplicationRuntime &runtime, FormInstance &instance, FormObject made)
            : object(std::move(made)), bindings(runtime, instance, object, true), file(runtime, object, bindings)
        {
        }
    };
    // Each call makes a new holder, so two calls for one object share nothing but the window and
    // its record. What one call stored is still visible to the next only because it lives there.
    // The name must be one of the form's objects, as the lookup is dereferenced unchecked.
    Held &of(const QString &name)
    {
        // Held through a pointer so the holder keeps its address when the vector grows; its parts
        // were built from one another, and the returned reference must stay valid too.
        held.push_back(std::make_unique<Held>(*runtime, *instance, *instance->definition().object(name)));
        return *held.back();
    }

    // Runs the waiting events first, because scripts do not run until the main loop does. Then it
    // returns the entries joined by " | " and empties the log, so each call covers only what
    // happened since the one before, and an empty string means nothing did.
    QString log()
    {
        fakes.mainLoop->runPending();
        const QString text = evaluated(*runtime, QStringLiteral("log.join(' | ')"));
        evaluated(*runtime, QStringLiteral("log.length = 0"));
        return text;
    }
    // Looks at the record's stored value and not at the window's, to show that a change went past
    // the form. An empty field gives no file.
    std::optional<StoredFile> storedIn(const QString &field)
    {
        const SQLiteValue stored = order->storedValue(field);
        if (stored.isNull())
            return std::nullopt;
        return StoredFile::read(stored.dataValue().value_or(QByteArray()));
    }

    TemporaryFolder files;
    std::shared_ptr<FakeDesktopHost> desktop = std::make_shared<FakeDesktopHost>();
    RecordPointer order;
    std::shared_ptr<FormInstance> instance;
    // Declared last so the holders are destroyed before the window and the record they work on.
    std::vector<std::unique_ptr<Held>> held;
};

// MARK: Reading the value

TEST_F(ObjectFileTest, TheValueReadsAsAStoredFileOnlyWhenItIsOne)
{
    StoredFile report;
    report.name = QStringLiteral("report.pdf");
    report.type = QStringLiteral("pdf");
    report.bytes = "%PDF";
    struct Case {
        const char *what;
        FormValue value;
        std::optional<StoredFile> expected;
    };
    // What loose bytes should turn into: a file with content but neither name nor type.
    StoredFile raw;
    raw.bytes = "loose bytes";
    const QList<Case> cases = {
        {"a stored file", FormValue(report), report},
        {"bytes in the stored form", FormValue(report.storage()), report},
        {"other bytes", FormValue(QByteArray("loose bytes")), raw},
        {"a text", FormValue(QStringLiteral("report.pdf")), std::nullopt},
        {"no value", FormValue(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ObjectFile::storedFile(c.value), c.expected) << c.what;
}

// Qt's default Base64 decoding skips characters outside the alphabet, so it would accept the space
// and the line break below; here one such character rejects the whole text.
TEST_F(ObjectFileTest, Base64IsReadStrictly)
{
    EXPECT_EQ(ObjectFile::decodeBase64(QStringLiteral("aGVsbG8=")), QByteArray("hello"));
    // Empty text is valid and gives empty bytes, which is not the same answer as the missing
    // result for bad text.
    EXPECT_EQ(ObjectFile::decodeBase64(QString()), QByteArray());
    for (const QString &bad : {QStringLiteral("aGVs bG8="), QStringLiteral("aGVsbG8=\n"), QStringLiteral("aGVsbG8*"),
                               QStringLiteral("aGVsbG8é")})
        EXPECT_EQ(ObjectFile::decodeBase64(bad), std::nullopt) << bad.toStdString();
}

TEST_F(ObjectFileTest, ThePictureComesFromTheAssetThenTheFileThenBase64Text)
{
    // The size doubles as the picture's identity in the checks below, and unequal sides would also
    // reveal a swapped width and height.
    const QByteArray red = pngOf({4, 2}, Qt::red);
    StoredFile file;
    file.name = QStringLiteral("red.png");
    file.type = QStringLiteral("png");
    file.bytes = red;
    FormObject plain = formObject(QStringLiteral("plain"), FormObjectKind::image);
    // No image becomes an invalid QSize, which no loaded picture can have, so the two outcomes
    // cannot be confused.
    const auto sizeOf = [&](const FormObject &object, const FormValue &value) {
        const std::optional<QImage> image = ObjectFile::loadedImage(object, value, *runtime);
        return image ? image->size() : QSize();
    };
    EXPECT_EQ(sizeOf(plain, file), QSize(4, 2));
    EXPECT_EQ(sizeOf(plain, QString::fromLatin1(red.toBase64())), QSize(4, 2));
    EXPECT_EQ(sizeOf(plain, QStringLiteral("not base64!")), QSize());
    // An asset of that name whose bytes are no picture gives nothing, even beside a file.
    FormObject withAsset = plain;
    withAsset.settings.assetName = QStringLiteral("logo.png");
    EXPECT_EQ(sizeOf(withAsset, file), QSize());
    // An asset name that names no asset falls back to the file.
    withAsset.settings.assetName = QStringLiteral("missing.png");
    EXPECT_EQ(sizeOf(withAsset, file), QSize(4, 2));
}

TEST_F(ObjectFileTest, AFileTypeTheSystemDoesNotKnowIsGenericData)
{
    // Neither name nor bytes are set, so the answer can come from the type alone.
    StoredFile file;
    file.type = QStringLiteral("pdf");
    EXPECT_EQ(ObjectFile::fileType(file).name(), QStringLiteral("application/pdf"));
    file.type = QStringLiteral("zzunknown");
    EXPECT_EQ(ObjectFile::fileType(file).name(), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(ObjectFile::fileType(std::nullopt).name(), QStringLiteral("application/octet-stream"));
}

// MARK: Taking files in

TEST_F(ObjectFileTest, ADroppedFileBecomesTheValueAndReachesTheRecord)
{
    // The capitals are deliberate: the name is kept as written, while the type is the extension in
    // lower case, so "Notes.TXT" gives "txt".
    files.writeFile(QStringLiteral("Notes.TXT"), "a note");
    const QString path = files.filePath(QStringLiteral("Notes.TXT"));
    of(QStringLiteral("attachment")).file.accept(path);
    const std::optional<StoredFile> value = ObjectFile::storedFile(instance->value(QStringLiteral("attachment")));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->name, QStringLiteral("Notes.TXT"));
    EXPECT_EQ(value->type, QStringLiteral("txt"));
    EXPECT_EQ(value->bytes, QByteArray("a note"));
    // The test never saves the form itself; accepting the file alone has to carry it into the
    // record's field.
    ASSERT_TRUE(storedIn(QStringLiteral("attachment")));
    EXPECT_EQ(storedIn(QStringLiteral("attachment"))->bytes, QByteArray("a note"));
    // The change is heard before the drop, and only the drop event carries the path.
    EXPECT_EQ(log(), QStringLiteral("attachment onChanged | attachment onDropped ") + path);
    EXPECT_TRUE(reported().isEmpty());
}

TEST_F(ObjectFileTest, FilesThatCannotComeInAreReportedAndChangeNothing)
{
    // One byte past the limit, with a second file exactly on it, pins down which side the limit
    // itself falls on. Being so close, both sizes print as the same number of megabytes in the
    // message.
    files.writeFile(QStringLiteral("big.bin"), QByteArray(ObjectFile::largestFile + 1, 'x'));
    files.writeFile(QStringLiteral("exact.bin"), QByteArray(ObjectFile::largestFile, 'x'));
    // A folder has a valid path but no content to read, so it ends with the same kind of message
    // as a file that does not exist.
    QDir(files.path()).mkdir(QStringLiteral("folder"));

    of(QStringLiteral("attachment")).file.accept(files.filePath(QStringLiteral("big.bin")));
    EXPECT_EQ(reported(), QStringList{QStringLiteral(
                              "“big.bin” is 21 MB, and a single file may be 21 MB. Files are kept inside the "
                              "database, so they travel with every copy and every backup of it.")});
    of(QStringLiteral("attachment")).file.accept(files.filePath(QStringLiteral("folder")));
    EXPECT_EQ(reported(), QStringList{QStringLiteral("“folder” could not be read.")});
    of(QStringLiteral("attachment")).file.accept(files.filePath(QStringLiteral("absent.txt")));
    EXPECT_EQ(reported(), QStringList{QStringLiteral("“absent.txt” could not be read.")});
    EXPECT_TRUE(instance->value(QStringLiteral("attachment")).isNothing());
    EXPECT_FALSE(storedIn(QStringLiteral("attachment")));
    // Files that are too large or unreadable do not even raise the drop event.
    EXPECT_EQ(log(), QString());

    // A file of exactly the limit comes in.
    of(QStringLiteral("attachment")).file.accept(files.filePath(QStringLiteral("exact.bin")));
    EXPECT_TRUE(reported().isEmpty());
    EXPECT_EQ(instance->value(QStringLiteral("attachment")).asFile().size(), ObjectFile::largestFile);
}

TEST_F(ObjectFileTest, AnImageObjectTakesPicturesOnly)
{
    files.writeFile(QStringLiteral("scan.pdf"), "%PDF-1.7");
    const QString pdf = files.filePath(QStringLiteral("scan.pdf"));
    of(QStringLiteral("picture")).file.accept(pdf);
    EXPECT_EQ(reported(), QStringList{QStringLiteral("“scan.pdf” is not a picture, so it cannot go in “picture”.")});
    EXPECT_TRUE(instance->value(QStringLiteral("picture")).isNothing());
    // The drop is still announced although the picture was refused: the file could be read and
    // only its type was wrong. No change event comes with it, because the value stayed as it was.
    EXPECT_EQ(log(), QStringLiteral("picture onDropped ") + pdf);

    files.writeFile(QStringLiteral("dot.png"), pngOf({1, 1}, Qt::blue));
    of(QStringLiteral("picture")).file.accept(files.filePath(QStringLiteral("dot.png")));
    EXPECT_TRUE(reported().isEmpty());
    EXPECT_EQ(instance->value(QStringLiteral("picture")).asFile().name, QStringLiteral("dot.png"));
    EXPECT_EQ(log(), QStringLiteral("picture onChanged | picture onDropped ") + files.filePath(QStringLiteral("dot.png")));
}

TEST_F(ObjectFileTest, AnObjectWithAnAssetOnlyHearsOfTheDrop)
{
    files.writeFile(QStringLiteral("dot.png"), pngOf({1, 1}, Qt::blue));
    const QString path = files.filePath(QStringLiteral("dot.png"));
    // The asset supplies this object's picture, so the drop leaves the value empty and the script
    // is the only one to learn of the file.
    of(QStringLiteral("logo")).file.accept(path);
    EXPECT_EQ(instance->value(QStringLiteral("logo")), FormValue());
    EXPECT_EQ(log(), QStringLiteral("logo onDropped ") + path);
}

TEST_F(ObjectFileTest, OnlyTheFirstLocalFileOfADropCounts)
{
    const QUrl first = QUrl::fromLocalFile(QStringLiteral("/tmp/one.txt"));
    const QUrl second = QUrl::fromLocalFile(QStringLiteral("/tmp/two.txt"));
    EXPECT_EQ(ObjectFile::droppedFile({first, second}), QStringLiteral("/tmp/one.txt"));
    // A web address in first place is not passed over in favour of the local file behind it; only
    // the first entry is considered.
    EXPECT_EQ(ObjectFile::droppedFile({QUrl(QStringLiteral("https://example.com/a.png")), first}), std::nullopt);
    EXPECT_EQ(ObjectFile::droppedFile({}), std::nullopt);
}

TEST_F(ObjectFileTest, ChoosingAFileGoesThroughThePanelAndTheDrop)
{
    files.writeFile(QStringLiteral("dot.png"), pngOf({1, 1}, Qt::blue));
    const QString path = files.filePath(QStringLiteral("dot.png"));
    // Answers are used up in order: the first panel returns the path, the second is cancelled.
    fakes.dialogs->fileAnswers = {path, std::nullopt};
    of(QStringLiteral("picture")).file.chooseFile();
    ASSERT_EQ(fakes.dialogs->fileRequests.size(), 1);
    const FilePanelRequest &request = fakes.dialogs->fileRequests.first();
    EXPECT_EQ(request.kind, FilePanelRequest::Kind::open);
    EXPECT_EQ(request.prompt, QStringLiteral("Choose"));
    // An image object limits the panel to picture types, in line with what it accepts when a file
    // is dropped.
    EXPECT_TRUE(request.extensions.contains(QStringLiteral("png")));
    EXPECT_FALSE(request.extensions.contains(QStringLiteral("pdf")));
    // Both events appear as they do after a drop, so a script need not distinguish the two ways
    // in.
    EXPECT_EQ(log(), QStringLiteral("picture onChanged | picture onDropped ") + path);

    // A well takes any file; cancelling does nothing.
    of(QStringLiteral("attachment")).file.chooseFile();
    EXPECT_TRUE(fakes.dialogs->fileRequests.last().extensions.isEmpty());
    EXPECT_TRUE(instance->value(QStringLiteral("attachment")).isNothing());
    EXPECT_EQ(log(), QString());
}

// MARK: The file menu

TEST_F(ObjectFileTest, OpeningWritesAPrivateCopyUnderTheLastPartOfTheName)
{
    struct Case {
        QString name;
        QString copy;
    };
    // Only the part after the last slash is used, since a name with folders in it could otherwise
    // place the copy outside its own folder. "../../.bashrc" leaves ".bashrc", whereas "folder/"
    // leaves nothing. An empty part, "." and ".." cannot name a file, so they become "file".
    const QList<Case> cases = {{QStringLiteral("plan.txt"), QStringLiteral("plan.txt")},
                               {QStringLiteral("../../.bashrc"), QStringLiteral(".bashrc")},
                               {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
                               {QStringLiteral(".."), QStringLiteral("file")},
                               {QStringLiteral("."), QStringLiteral("file")},
                               {QString(), QStringLiteral("file")},
                               {QStringLiteral("folder/"), QStringLiteral("file")}};
    for (const Case &c : cases) {
        StoredFile file;
        file.name = c.name;
        file.bytes = "contents";
        of(QStringLiteral("attachment")).file.openStoredFile(file);
        ASSERT_FALSE(desktop->openedFiles.isEmpty()) << c.name.toStdString();
        // Taken off the list, so the check above proves in every round that this round opened
        // something.
        const QString opened = desktop->openedFiles.takeLast();
        const QFileInfo copy(opened);
        EXPECT_EQ(copy.fileName(), c.copy);
        QFile written(opened);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("contents"));
        // A fresh folder only its owner may enter, in the system's temporary folder.
        const QFileInfo folder(copy.absolutePath());
        // The folder sits directly in the temporary folder, which shows that no part of the file's
        // name added a level in between.
        EXPECT_EQ(folder.absoluteDir().path(), QDir(QDir::tempPath()).absolutePath());
        const QFileDevice::Permissions mode = QFile::permissions(folder.filePath());
        EXPECT_TRUE(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        EXPECT_FALSE(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
        // The copy has to outlive the call because another program reads it, so the test clears it
        // away itself.
        QDir(folder.filePath()).removeRecursively();
    }
    EXPECT_EQ(log(), QString()) << "opening changes nothing";
}

TEST_F(ObjectFileTest, SavingWritesWhereThePersonChose)
{
    StoredFile file;
    file.name = QStringLiteral("plan.txt");
    file.bytes = "the plan";
    const QString place = files.filePath(QStringLiteral("saved.txt"));
    // The target already exists, so this also covers replacing an older file.
    files.writeFile(QStringLiteral("saved.txt"), "old");
    // The second answer lies in a folder that does not exist, which makes the second save fail.
    fakes.dialogs->fileAnswers = {place, files.filePath(QStringLiteral("no/such/folder/plan.txt"))};
    of(QStringLiteral("attachment")).file.saveStoredFile(file);
    EXPECT_EQ(fakes.dialogs->fileRequests.last().kind, FilePanelRequest::Kind::save);
    EXPECT_EQ(fakes.dialogs->fileRequests.last().name, QStringLiteral("plan.txt"));
    QFile saved(place);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("the plan"));
    EXPECT_TRUE(reported().isEmpty());

    of(QStringLiteral("attachment")).file.saveStoredFile(file);
    const QStringList failure = reported();
    ASSERT_EQ(failure.size(), 1);
    // Only the beginning is compared, leaving the reason after the colon free to vary.
    EXPECT_TRUE(failure.first().startsWith(QStringLiteral("The file could not be saved: "))) << failure.first().toStdString();

    // A nameless file is proposed as "file"; cancelling writes nothing.
    of(QStringLiteral("attachment")).file.saveStoredFile(StoredFile());
    EXPECT_EQ(fakes.dialogs->fileRequests.last().name, QStringLiteral("file"));
}

TEST_F(ObjectFileTest, DeletingEmptiesTheValueAndTheRecordAtOnce)
{
    files.writeFile(QStringLiteral("a.txt"), "a");
    of(QStringLiteral("attachment")).file.accept(files.filePath(QStringLiteral("a.txt")));
    // Called for its side effect: it runs and discards the events from taking the file in, so the
    // last check sees only those of the deletion.
    log();
    of(QStringLiteral("attachment")).file.removeFile();
    EXPECT_EQ(instance->value(QStringLiteral("attachment")), FormValue());
    // The record's own field is empty as well, without a separate save.
    EXPECT_FALSE(storedIn(QStringLiteral("attachment")));
    EXPECT_EQ(log(), QStringLiteral("attachment onChanged"));
}

TEST_F(ObjectFileTest, TheMenuSpeaksOfTheFileAndTheObject)
{
    StoredFile file;
    file.name = QStringLiteral("plan.txt");
    EXPECT_EQ(ObjectFile::menuToolTip(file), QStringLiteral("What to do with “plan.txt”"));
    // A file without a name is spoken of as "this file", in the same quotation marks.
    EXPECT_EQ(ObjectFile::menuToolTip(StoredFile()), QStringLiteral("What to do with “this file”"));
    // The wording follows the kind of object, picture or file well, and not the file it holds;
    // both are empty here.
    EXPECT_EQ(of(QStringLiteral("picture")).file.replaceTitle(), QStringLiteral("Replace Picture…"));
    EXPECT_EQ(of(QStringLiteral("attachment")).file.replaceTitle(), QStringLiteral("Replace File…"));
}

// MARK: Barcodes

TEST_F(ObjectFileTest, BarcodeTextFallsBackToTheObjectsText)
{
    // A copy, so giving it a text below does not change the form's definition.
    FormObject code = *instance->definition().object(QStringLiteral("code"));
    EXPECT_EQ(ObjectFile::barcodeText(QStringLiteral("A-1"), code), QStringLiteral("A-1"));
    // With neither a value nor a text of its own, the object has nothing to encode and the result
    // is empty.
    EXPECT_EQ(ObjectFile::barcodeText(QString(), code), QString());
    code.text = QStringLiteral("fixed");
    EXPECT_EQ(ObjectFile::barcodeText(QString(), code), QStringLiteral("fixed"));
}

TEST_F(ObjectFileTest, ABarcodeIsDraggedOutWithSlashesReplacedAndSavedAsProposed)
{
    Held &code = of(QStringLiteral("code"));
    // The result is the path of a file already written to disk, which is why the test reads it
    // back and then removes its folder.
    const std::optional<QString> dragged = code.file.barcodeFile(QStringLiteral("a/b"));
    ASSERT_TRUE(dragged);
    // A slash would split the name into folders, so the text "a/b" becomes the file "a-b.png".
    EXPECT_EQ(QFileInfo(*dragged).fileName(), QStringLiteral("a-b.png"));
    QImage picture(*dragged);
    EXPECT_FALSE(picture.isNull());
    QDir(QFileInfo(*dragged).absolutePath()).removeRecursively();
    // Both an empty text and an object without a barcode kind give no file.
    EXPECT_EQ(code.file.barcodeFile(QString()), std::nullopt) << "nothing to encode";
    EXPECT_EQ(of(QStringLiteral("picture")).file.barcodeFile(QStringLiteral("x")), std::nullopt) << "no barcode kind";

    const QString place = files.filePath(QStringLiteral("code.png"));
    fakes.dialogs->fileAnswers = {place};
    code.file.saveBarcode(QStringLiteral("a/b"));
    // When saving, the text goes to the panel as it is, slash included; the replacement applies
    // only to the file that is dragged out.
    EXPECT_EQ(fakes.dialogs->fileRequests.last().name, QStringLiteral("a/b.png"));
    EXPECT_FALSE(QImage(place).isNull());
    // Without a picture no panel opens.
    const qsizetype asked = fakes.dialogs->fileRequests.size();
    code.file.saveBarcode(QString());
    EXPECT_EQ(fakes.dialogs->fileRequests.size(), asked);
}

} // namespace
} // namespace brevastol::test
