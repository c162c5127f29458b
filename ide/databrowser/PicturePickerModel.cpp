/*
 * Answers the picker's questions straight from the project's asset map, filtering its keys by file
 * type, then by folder and search text. pictureNames() is the common source: folders() and
 * visiblePictures() call it again each time, so an imported picture appears in the next answer
 * without any cache to update. addPicture() uses decode() as a trial before it touches the map.
 * open() resets the search, folder, choice and problem for a new session.
 */
#include "databrowser/PicturePickerModel.h"

#include "Project/BrevastolProject.h"
#include "workspace/ProjectWorkspace.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>

namespace brevastol {

namespace {

// Goes by the extension alone, so it works for asset names that are no files on disk.
bool isPdf(const QString &assetName)
{
    return QMimeDatabase().mimeTypeForFile(assetName, QMimeDatabase::MatchExtension).name()
           == QStringLiteral("application/pdf");
}

QImage firstPdfPage(const QByteArray &bytes, const QSize &box)
{
    // QtPdf reads a file synchronously; from a device it loads in the background.
    QTemporaryFile file;
    // The document opens the file by name, so bytes still waiting in the write buffer would be
    // missing from it without the flush.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return {};
    // Declared after the temporary file, so it is destroyed first and has let go of the file when
    // that is removed.
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None || document.pageCount() < 1)
        return {};
    const QSizeF page = document.pagePointSize(0);
    if (page.isEmpty())
        return {};
    // An A4 page of 595 x 842 points in a 64 x 64 box becomes 45 x 64. The lower bound of one
    // pixel keeps a very narrow page from rounding to an empty size.
    const QSize size = page.scaled(QSizeF(box), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    QImage image = document.render(0, size);
    if (image.isNull())
        return {};
    // A page is paper: white where the document paints nothing.
    QImage paper(image.size(), QImage::Format_ARGB32_Premultiplied);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    painter.end();
    return paper;
}

} // namespace

PicturePickerModel::PicturePickerModel(ProjectWorkspace &workspace) : m_workspace(workspace) {}

bool PicturePickerModel::isPicture(const QString &assetName)
{
    const QString extension = QFileInfo(assetName).suffix().toLower();
    if (extension.isEmpty())
        return false;
    // Only the lowercased extension is looked up, so "Logo.PNG" is asked as "x.png" and the rest
    // of the name cannot match a file type pattern. An extension may belong to several types; one
    // picture type among them is enough.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + extension);
    return std::any_of(types.cbegin(), types.cend(), [](const QMimeType &type) {
        return type.name() == QStringLiteral("application/pdf") || type.name().startsWith(QStringLiteral("image/"))
               || type.inherits(QStringLiteral("application/pdf"));
    });
}

QString PicturePickerModel::parentFolder(const QString &assetName)
{
    const qsizetype slash = assetName.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : assetName.left(slash);
}

QString PicturePickerModel::fileName(const QString &assetName)
{
    // Without a slash lastIndexOf gives -1, and adding 1 starts at 0, which returns the whole
    // name.
    return assetName.mid(assetName.lastIndexOf(QLatin1Char('/')) + 1);
}

QString PicturePickerModel::assetNameFor(const QString &fileName, const QString &folder)
{
    // Only the file name is changed: "my logo.png" in "icons" becomes "icons/my-logo.png".
    // "my-logo.png" gets the same asset name.
    QString name = fileName;
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

QImage PicturePickerModel::decode(const QByteArray &bytes, const QString &assetName, const QSize &box)
{
    if (bytes.isEmpty() || box.isEmpty())
        return {};
    if (isPdf(assetName))
        return firstPdfPage(bytes, box);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(assetName).suffix().toLower().toLatin1());
    // The reader goes by the bytes and not by the extension, so a JPEG named ".png" still decodes.
    reader.setDecideFormatFromContent(true);
    const QSize natural = reader.size();
    // Small pictures are enlarged too: 16 x 16 becomes 64 x 64 in a box of that size. A 1000 x 10
    // strip would come to 64 x 0, hence the minimum of one pixel.
    if (natural.isValid() && !natural.isEmpty())
        reader.setScaledSize(natural.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Catches pictures whose size the reader could not tell beforehand, which are therefore read
    // at full size. This step only shrinks.
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QString PicturePickerModel::fileFilter()
{
    QStringList patterns;
    QSet<QString> readable;
    // The image formats depend on the installed Qt plugins, so an extension is offered only if a
    // reader reports it. PDF goes through QtPdf and is added regardless.
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        readable.insert(QString::fromLatin1(format).toLower());
    for (const char *extension : {"png", "jpg", "jpeg", "gif", "bmp", "svg", "svgz", "tif", "tiff", "webp"})
        if (readable.contains(QString::fromLatin1(extension)))
            patterns.append(QStringLiteral("*.") + QString::fromLatin1(extension));
    patterns.append(QStringLiteral("*.pdf"));
    return QStringLiteral("Pictures (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList PicturePickerModel::pictureNames() const
{
    QStringList names;
    const QMap<QString, QByteArray> &assets = m_workspace.project().assets;
    for (auto it = assets.constBegin(); it != assets.constEnd(); ++it)
        if (isPicture(it.key()))
            names.append(it.key());
    // QMap's keys come sorted by QString's operator<: UTF-16 code units, case-sensitive.
    return names;
}

QStringList PicturePickerModel::folders() const
{
    // The set starts with the empty folder, which sorts first. "icons/toolbar/save.pdf" adds
    // "icons/toolbar" but not "icons".
    QSet<QString> found{QString()};
    for (const QString &name : pictureNames())
        if (name.contains(QLatin1Char('/')))
            found.insert(parentFolder(name));
    QStringList list(found.cbegin(), found.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QStringList PicturePickerModel::visiblePictures() const
{
    QStringList visible;
    for (const QString &name : pictureNames()) {
        // The folder must match exactly, so "icons" does not show "icons/toolbar/save.pdf". The
        // search looks at the whole asset name, folders included.
        if (!m_folder.isEmpty() && parentFolder(name) != m_folder)
            continue;
        if (!m_query.isEmpty() && !name.contains(m_query, Qt::CaseInsensitive))
            continue;
        visible.append(name);
    }
    return visible;
}

void PicturePickerModel::open(const std::optional<QString> &assetName)
{
    m_query.clear();
    m_problem.reset();
    m_chosen = assetName;
    m_folder = assetName ? parentFolder(*assetName) : QString();
}

QString PicturePickerModel::importMessage() const
{
    if (m_folder.isEmpty())
        return QStringLiteral("The picture is copied into this project.");
    return QStringLiteral("The picture is copied into \u201C") + m_folder + QStringLiteral("\u201D.");
}

bool PicturePickerModel::addPicture(const QString &filePath)
{
    const QString shownName = QFileInfo(filePath).fileName();
    QFile file(filePath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // The small decoded image is thrown away; it only proves that the file is a picture. The
    // project gets the original bytes.
    if (file.error() != QFileDevice::NoError || decode(bytes, shownName, QSize(64, 64)).isNull()) {
        m_problem = QStringLiteral("\u201C") + shownName + QStringLiteral("\u201D could not be read as a picture.");
        return false;
    }
    const QString assetName = assetNameFor(shownName, m_folder);
    QMap<QString, QByteArray> &assets = m_workspace.project().assets;
    // Must come before the insert, because QMap::insert replaces the value of an existing key.
    if (assets.contains(assetName)) {
        m_problem = QStringLiteral("\u201C") + assetName + QStringLiteral("\u201D is already in this project.");
        return false;
    }
    assets.insert(assetName, bytes);
    // A failed save is shown by the workspace; the picture stays in memory for the next one.
    m_workspace.save();
    m_problem.reset();
    m_chosen = assetName;
    return true;
}

} // namespace brevastol
