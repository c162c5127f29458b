/*
 * Moves files between the outside world and an object's value. A dropped or chosen path goes
 * through accept(), which checks and reads the file before the bindings take it as the value and
 * onDropped is dispatched. On the way out, bytes pass through writeFile(), either to a place
 * picked in a save panel or into a private copy for opening and dragging. The object keeps
 * references to the runtime, the form object and the bindings, so all three must outlive it.
 */
#include "Forms/Controls/ObjectFile.h"

#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "FormModel/FormEvent.h"
#include "Forms/FormWindows/ValueBindings.h"
#include "Forms/Application/WindowSystem.h"
#include "Support/Barcode.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/RuntimeText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

namespace brevastol {

namespace {

// Decodes by content, with no format hint; empty or undecodable bytes give none, so callers never
// receive a null image.
std::optional<QImage> picture(const QByteArray &bytes)
{
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes))
        return std::nullopt;
    return image;
}

// Replaces whatever is at `path`; the system's description of a failure, none on success.
std::optional<QString> writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and renames it over `path` in commit(), so a failure
    // halfway leaves the earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The result of write() needs no check here: QSaveFile remembers a failed write and commit()
    // then fails.
    file.write(bytes);
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

// None stands both for a window system without dialogs and for a panel that yields no path;
// callers treat the two alike and stop quietly.
std::optional<QString> chosenPlace(ApplicationRuntime &runtime, FilePanelRequest request)
{
    const std::shared_ptr<ApplicationDialogs> &dialogs = runtime.windowSystem().dialogs;
    if (!dialogs)
        return std::nullopt;
    return dialogs->chooseFile(request);
}

} // namespace

ObjectFile::ObjectFile(ApplicationRuntime &runtime, const FormObject &object, ValueBindings &bindings)
    : m_runtime(runtime), m_object(object), m_bindings(bindings)
{
}

// MARK: Reading the value

std::optional<StoredFile> ObjectFile::storedFile(const FormValue &value)
{
    switch (value.kind()) {
    case FormValue::file: return value.asFile();
    case FormValue::data: return StoredFile::read(value.asData());
    default: return std::nullopt;
    }
}

std::optional<QByteArray> ObjectFile::decodeBase64(const QString &text)
{
    // toLatin1() has no defined result for characters beyond Latin-1, so anything outside ASCII is
    // turned down before the conversion. Empty text passes and decodes to empty bytes, which
    // picture() then refuses.
    for (const QChar character : text) {
        if (character.unicode() > 0x7F)
            return std::nullopt;
    }
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

std::optional<QImage> ObjectFile::loadedImage(const FormObject &object, const FormValue &value,
                                              const ApplicationRuntime &runtime)
{
    // An asset name the runtime has no bytes for falls through to the value, while an asset that
    // is found settles the answer even when it cannot be decoded.
    if (object.settings.assetName) {
        if (const std::optional<QByteArray> asset = runtime.imageData(*object.settings.assetName))
            return picture(*asset);
    }
    if (const std::optional<StoredFile> file = storedFile(value))
        return picture(file->bytes);
    if (value.kind() == FormValue::text) {
        if (const std::optional<QByteArray> bytes = decodeBase64(value.asText()))
            return picture(*bytes);
    }
    return std::nullopt;
}

QMimeType ObjectFile::fileType(const std::optional<StoredFile> &file)
{
    const QMimeDatabase database;
    if (file && !file->type.isEmpty()) {
        // Only the extension counts, so the made-up name needs no file behind it: type "png" is
        // looked up as "file.png" and gives image/png. An unknown extension yields the default
        // type, which is passed over for the generic one below.
        const QMimeType known =
            database.mimeTypeForFile(QStringLiteral("file.") + file->type, QMimeDatabase::MatchExtension);
        if (known.isValid() && !known.isDefault())
            return known;
    }
    return database.mimeTypeForName(QStringLiteral("application/octet-stream"));
}

QString ObjectFile::barcodeText(const QString &displayedText, const FormObject &object)
{
    if (!displayedText.isEmpty())
        return displayedText;
    return object.text.value_or(QString());
}

bool ObjectFile::isImageObject() const
{
    return m_object.kind == FormObjectKind::image;
}

// MARK: Taking a file in

void ObjectFile::accept(const QString &path)
{
    // The picture comes from the asset here, so the path is neither checked nor read and the value
    // stays untouched.
    if (m_object.settings.assetName) {
        m_bindings.dispatch(FormEvent::onDropped, FormValue(path));
        return;
    }
    // A folder or an unreadable file has no bytes to take; say so in the object's words.
    const QFileInfo place(path);
    if (!place.isFile() || !place.isReadable()) {
        m_runtime.report(BrevastolError(QStringLiteral("“%@” could not be read."), {place.fileName()}));
        return;
    }
    StoredFile file;
    try {
        // Only BrevastolError is caught; any other exception leaves accept() before the value has
        // changed.
        file = StoredFile::open(path, largestFile);
    } catch (const BrevastolError &error) {
        // The reader's own sentence, such as the one for a file over the limit.
        m_runtime.report(error);
        return;
    }
    // Judged after reading, because the test is made on the stored file and not on the path. The
    // value is kept, yet the script still hears of the drop.
    if (isImageObject() && !file.isImage()) {
        m_runtime.report(BrevastolError(QStringLiteral("“%@” is not a picture, so it cannot go in “%@”."),
                                        {file.name, m_object.name}));
        m_bindings.dispatch(FormEvent::onDropped, FormValue(path));
        return;
    }
    // The value is set before onDropped goes out, so a handler for the drop already finds the new
    // file in place.
    m_bindings.setFile(file);
    m_bindings.dispatch(FormEvent::onDropped, FormValue(path));
}

void ObjectFile::chooseFile()
{
    FilePanelRequest request;
    request.prompt = QStringLiteral("Choose");
    if (isImageObject()) {
        // The list follows the image plugins Qt finds at run time, so it can differ between
        // installations. Other objects leave it empty and so pass no restriction.
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            request.extensions.append(QString::fromLatin1(format).toLower());
    }
    if (const std::optional<QString> path = chosenPlace(m_runtime, request))
        accept(*path);
}

std::optional<QString> ObjectFile::droppedFile(const QList<QUrl> &urls)
{
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    return urls.first().toLocalFile();
}

// MARK: The file menu

void ObjectFile::openStoredFile(const StoredFile &file)
{
    // The desktop's application gets a copy on disk because the value holds only bytes; changes
    // made to that copy do not come back into the object.
    if (const std::optional<QString> copy = privateCopy(file))
        desktopHost()->openFile(*copy);
}

void ObjectFile::saveStoredFile(const StoredFile &file)
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::save;
    request.name = file.name.isEmpty() ? QStringLiteral("file") : file.name;
    const std::optional<QString> place = chosenPlace(m_runtime, request);
    if (!place)
        return;
    if (const std::optional<QString> failure = writeFile(*place, file.bytes))
        m_runtime.report(BrevastolError(QStringLiteral("The file could not be saved: %@"), {*failure}));
}

void ObjectFile::removeFile()
{
    m_bindings.setFile(std::nullopt);
}

QString ObjectFile::replaceTitle() const
{
    return isImageObject() ? QStringLiteral("Replace Picture…") : QStringLiteral("Replace File…");
}

QString ObjectFile::menuToolTip(const StoredFile &file)
{
    const QString name = file.name.isEmpty() ? QStringLiteral("this file") : file.name;
    return QStringLiteral("What to do with “") + name + QStringLiteral("”");
}

// MARK: Barcodes

void ObjectFile::saveBarcode(const QString &text)
{
    if (!m_object.settings.barcodeKind)
        return;
    // The picture is made before the panel opens, so a text that cannot be encoded never leads to
    // a question about where to save it.
    const std::optional<QByteArray> png =
        Barcode::pngData(text, *m_object.settings.barcodeKind, QSizeF(barcodeWidth, barcodeHeight));
    if (!png)
        return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::save;
    request.name = (text.isEmpty() ? QStringLiteral("barcode") : text) + QStringLiteral(".png");
    const std::optional<QString> place = chosenPlace(m_runtime, request);
    if (!place)
        return;
    if (const std::optional<QString> failure = writeFile(*place, *png))
        m_runtime.report(BrevastolError(QStringLiteral("The barcode could not be saved: %@"), {*failure}));
}

std::optional<QString> ObjectFile::barcodeFile(const QString &text) const
{
    if (!m_object.settings.barcodeKind)
        return std::nullopt;
    const std::optional<QByteArray> png =
        Barcode::pngData(text, *m_object.settings.barcodeKind, QSizeF(barcodeWidth, barcodeHeight));
    if (!png)
        return std::nullopt;
    QString name = text.isEmpty() ? QStringLiteral("barcode") : text;
    // Must come before privateCopy(), whose copyName() keeps only what follows the last "/":
    // "12/34" becomes "12-34.png" here, but would otherwise end up as "34.png".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return privateCopy(name + QStringLiteral(".png"), *png);
}

// MARK: Private copies

QString ObjectFile::copyName(const QString &name, const QString &fallback)
{
    // Without a "/" the section is the whole name; "a/b.txt" gives "b.txt", and "a/" gives an
    // empty part and so the fallback. A null character is refused because system calls end a path
    // there.
    const QString last = name.section(QLatin1Char('/'), -1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..") || last.contains(QChar(0)))
        return fallback;
    return last;
}

std::optional<QString> ObjectFile::privateCopy(const QString &name, const QByteArray &bytes)
{
    // QTemporaryDir makes its folder with mode 0700 under a name no one can foresee.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brevastol-XXXXXX"));
    if (!folder.isValid())
        return std::nullopt;
    // Without this the destructor would delete the folder, and the copy in it, on return. From
    // here on a failure has to remove the folder itself.
    folder.setAutoRemove(false);
    const QString path = folder.filePath(copyName(name));
    // writeFile() returns the failure's text, so a set result means that the copy was not written.
    if (writeFile(path, bytes)) {
        folder.remove();
        return std::nullopt;
    }
    return path;
}

std::optional<QString> ObjectFile::privateCopy(const StoredFile &file)
{
    return privateCopy(file.name, file.bytes);
}

} // namespace brevastol
