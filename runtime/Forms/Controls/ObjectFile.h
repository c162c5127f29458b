#pragma once

#include "Data/StoredFile.h"
#include "Forms/FormWindows/FormValue.h"
#include "FormModel/FormObject.h"

#include <QImage>
#include <QMimeType>
#include <QString>
#include <optional>

namespace brevastol {

class ApplicationRuntime;
class ValueBindings;

// The file an image or file-well object holds, and what a person can do with it: drop or
// choose a file into it, open it with the desktop's application, save it elsewhere, delete
// it, and, for a barcode picture, save or drag out its PNG. Failures the person must see go
// to the runtime's report(); the object's value stays as it was after any of them.
//
// Copies made for opening and dragging go into a fresh folder that only this user can
// enter, under the last component of the file's name alone, so a stored name can never
// reach outside it or meet a file another user planted. They are left in place for the
// application that opens them. Main thread only.
class ObjectFile {
public:
    // Files larger than this are refused when they are taken in.
    static constexpr qint64 largestFile = StoredFile::largestFile;
    // The size of the barcode picture that is saved or dragged out.
    static constexpr double barcodeWidth = 320;
    static constexpr double barcodeHeight = 160;

    ObjectFile(ApplicationRuntime &runtime, const FormObject &object, ValueBindings &bindings);

    // --- Reading the value

    // A stored file as it is; raw bytes read as one (a nameless file when they are not in
    // the stored-file form); anything else none.
    static std::optional<StoredFile> storedFile(const FormValue &value);
    // The picture the object shows when it shows no barcode or symbol: the named asset
    // (none, without trying further, when its bytes are no picture), else the stored file,
    // else a text value read as strict Base64.
    static std::optional<QImage> loadedImage(const FormObject &object, const FormValue &value,
                                             const ApplicationRuntime &runtime);
    // Strict Base64: any character outside the alphabet is a failure.
    static std::optional<QByteArray> decodeBase64(const QString &text);
    // The kind of data whose icon a file well shows: the type the system knows for the
    // file's extension, else (no file, no extension, an unknown one) generic data.
    static QMimeType fileType(const std::optional<StoredFile> &file);
    // The displayed value when it has any text, else the object's text, else "".
    static QString barcodeText(const QString &displayedText, const FormObject &object);

    // --- Taking a file in

    // Reads the file at `path` into the object: it becomes the value, is written into the
    // record and reported as onChanged, then onDropped with the path. An object with an
    // asset name only hears onDropped. A file over the limit, one that cannot be read and
    // a non-picture on an image object are reported; the last still hears onDropped.
    void accept(const QString &path);
    // An open panel for one file ("Choose"); pictures only for an image object.
    void chooseFile();
    // The first local file of a drop, when the drop offers any.
    static std::optional<QString> droppedFile(const QList<QUrl> &urls);

    // --- The file menu

    // A private copy opened with the desktop's application; silently nothing when the
    // copy cannot be written.
    void openStoredFile(const StoredFile &file);
    // A save panel proposing the file's name; a failed write is reported.
    void saveStoredFile(const StoredFile &file);
    // Empties the value, writes the empty value into the record, reports onChanged.
    void removeFile();
    // "Replace Picture…" on an image object, else "Replace File…".
    QString replaceTitle() const;
    // The menu button's tooltip.
    static QString menuToolTip(const StoredFile &file);

    // --- Barcodes

    // A save panel proposing the text (or "barcode") and ".png"; a failed write is reported.
    void saveBarcode(const QString &text);
    // The barcode's PNG written into a private folder, named after the text with every "/"
    // replaced by "-"; none without a barcode kind, without a picture or when it cannot be written.
    std::optional<QString> barcodeFile(const QString &text) const;

    // --- Private copies

    // The name a copy takes: the last component of `name`; "file" for an empty name, ".", "..".
    static QString copyName(const QString &name, const QString &fallback = QStringLiteral("file"));
    // Writes `bytes` as `name` (through copyName) into a fresh folder of mode 0700 under the
    // system's temporary folder; the copy's path, none when it could not be written.
    static std::optional<QString> privateCopy(const QString &name, const QByteArray &bytes);
    // The copy of a stored file that opening and dragging hand out.
    static std::optional<QString> privateCopy(const StoredFile &file);

private:
    bool isImageObject() const;

    ApplicationRuntime &m_runtime;
    const FormObject &m_object;
    ValueBindings &m_bindings;
};

} // namespace brevastol
