/*
 * Checks the rules behind the picture picker without showing a dialog: which asset names count as
 * pictures, how folder and search text narrow them, how images are decoded to fit a box and how a
 * file is imported. Most tests walk a table of cases against a project in memory whose assets all
 * hold the same small PNG, so listing depends on names alone. The import test works on a project
 * on disk, because there the saved files matter too. Its steps build on one another, since the
 * model keeps its choice, folder and last problem between calls.
 */
#include "databrowser/PicturePickerModel.h"
#include "Data/Presets/SavedSearch.h"
#include "Project/BrevastolProject.h"
#include "TestSupport.h"
#include "workspace/ProjectWorkspace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::TemporaryFolder;

namespace {

// Equal arguments give equal bytes, which the import test relies on when it compares the copied
// file with a fresh call.
QByteArray pngBytes(const QSize &size = QSize(40, 20), QColor color = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter first and then the writer, in reverse order of
        // declaration. The document is completed only at that point, so returning the bytes from
        // inside the block would give an unfinished PDF.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter painter(&writer);
        painter.fillRect(QRect(100, 100, 800, 800), Qt::blue);
    }
    return bytes;
}

const QByteArray svgBytes = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"12\" viewBox=\"0 0 24 12\">"
                            "<rect width=\"24\" height=\"12\" fill=\"green\"/></svg>";

// A workspace over a project held in memory, with the given assets.
std::unique_ptr<ProjectWorkspace> workspaceWith(const QStringList &assetNames)
{
    ProjectSettings settings;
    settings.name = QStringLiteral("Pictures");
    settings.bundleIdentifier = QStringLiteral("com.example.pictures");
    // A path below /dev/null can never become a folder, so a workspace made here is for reading
    // and filtering, not for saving.
    BrevastolProject project(QStringLiteral("/dev/null/Pictures.brevastol"), settings, Schema(), {}, {}, {}, {}, {},
                             {}, MenuBar::standard(), StyleSheet::empty(), {});
    // The same PNG is stored whatever the extension, so even notes.txt holds image data, and
    // leaving it out of the list proves that the name decides.
    for (const QString &name : assetNames)
        project.assets.insert(name, pngBytes());
    return std::make_unique<ProjectWorkspace>(std::move(project));
}

} // namespace

TEST(PicturePickerModel, WhatIsAPicture)
{
    // The extension of the last path part counts, in either case. So folder.png/readme is no
    // picture although its folder looks like one, and a name without an extension is none either.
    const QList<std::pair<QString, bool>> cases{
        {QStringLiteral("logo.png"), true},        {QStringLiteral("Logo.PNG"), true},
        {QStringLiteral("photo.jpeg"), true},      {QStringLiteral("icons/save.pdf"), true},
        {QStringLiteral("drawing.svg"), true},     {QStringLiteral("scan.tiff"), true},
        {QStringLiteral("anim.gif"), true},        {QStringLiteral("notes.txt"), false},
        {QStringLiteral("data"), false},           {QStringLiteral("folder.png/readme"), false},
        {QStringLiteral("archive.zip"), false},    {QStringLiteral("page.PDF"), true},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(PicturePickerModel::isPicture(name), expected) << name.toStdString();
}

TEST(PicturePickerModel, NamesAndFolders)
{
    EXPECT_EQ(PicturePickerModel::parentFolder(QStringLiteral("icons/toolbar/save.pdf")), QStringLiteral("icons/toolbar"));
    // A picture at the top level has the empty string as its folder, the same value that stands
    // for all pictures in the folder list.
    EXPECT_EQ(PicturePickerModel::parentFolder(QStringLiteral("logo.png")), QString());
    EXPECT_EQ(PicturePickerModel::fileName(QStringLiteral("icons/toolbar/save.pdf")), QStringLiteral("save.pdf"));
    // Spaces become hyphens and the target folder is put in front with a slash. With an empty
    // folder, as below, no slash is added.
    EXPECT_EQ(PicturePickerModel::assetNameFor(QStringLiteral("My Photo 1.png"), QStringLiteral("icons")),
              QStringLiteral("icons/My-Photo-1.png"));
    EXPECT_EQ(PicturePickerModel::assetNameFor(QStringLiteral("My Photo 1.png"), QString()),
              QStringLiteral("My-Photo-1.png"));

    struct Case {
        QStringList assets;
        QStringList pictures;
        QStringList folders;
    };
    // The folder list starts with the empty string, even for a project without pictures. A folder
    // is listed only when it directly holds a picture: icons/small/c.png alone gives icons/small
    // but not icons. Full paths are compared, so a/x and b/x remain two entries.
    const QList<Case> cases{
        {{}, {}, {QString()}},
        {{QStringLiteral("notes.txt"), QStringLiteral("data")}, {}, {QString()}},
        {{QStringLiteral("a.png"), QStringLiteral("b.pdf")}, {QStringLiteral("a.png"), QStringLiteral("b.pdf")}, {QString()}},
        {{QStringLiteral("a.png"), QStringLiteral("icons/b.png"), QStringLiteral("icons/small/c.png")},
         {QStringLiteral("a.png"), QStringLiteral("icons/b.png"), QStringLiteral("icons/small/c.png")},
         {QString(), QStringLiteral("icons"), QStringLiteral("icons/small")}},
        {{QStringLiteral("icons/small/c.png")}, {QStringLiteral("icons/small/c.png")}, {QString(), QStringLiteral("icons/small")}},
        {{QStringLiteral("a/x/p.png"), QStringLiteral("b/x/q.png")},
         {QStringLiteral("a/x/p.png"), QStringLiteral("b/x/q.png")},
         {QString(), QStringLiteral("a/x"), QStringLiteral("b/x")}},
        // Case-sensitive, plain order: capitals first.
        {{QStringLiteral("a.png"), QStringLiteral("Z.png"), QStringLiteral("B/x.png"), QStringLiteral("b/y.png")},
         {QStringLiteral("B/x.png"), QStringLiteral("Z.png"), QStringLiteral("a.png"), QStringLiteral("b/y.png")},
         {QString(), QStringLiteral("B"), QStringLiteral("b")}},
    };
    for (const Case &entry : cases) {
        // The model is given a reference to the workspace, so each case keeps its own workspace
        // alive for as long as its model.
        const auto workspace = workspaceWith(entry.assets);
        const PicturePickerModel model(*workspace);
        EXPECT_EQ(model.pictureNames(), entry.pictures) << entry.assets.join(u',').toStdString();
        EXPECT_EQ(model.folders(), entry.folders) << entry.assets.join(u',').toStdString();
    }
}

TEST(PicturePickerModel, FolderAndSearchNarrowThePictures)
{
    const auto workspace = workspaceWith({QStringLiteral("a.png"), QStringLiteral("icons/b.png"),
                                          QStringLiteral("icons/small/c.png"), QStringLiteral("my pic.png")});
    PicturePickerModel model(*workspace);
    struct Case {
        QString folder;
        QString query;
        QStringList visible;
    };
    // An empty folder shows pictures at every depth, while a named one shows only those directly
    // in it. The query is a plain substring of the whole path, ignoring case, so ICONS/ finds both
    // pictures below icons. Its spaces count: "pic " misses my pic.png, where a dot follows pic,
    // but "y " finds it.
    const QList<Case> cases{
        {QString(), QString(), {"a.png", "icons/b.png", "icons/small/c.png", "my pic.png"}},
        {QStringLiteral("icons"), QString(), {"icons/b.png"}},
        {QStringLiteral("icons/small"), QString(), {"icons/small/c.png"}},
        {QString(), QStringLiteral("ICONS/"), {"icons/b.png", "icons/small/c.png"}},
        {QString(), QStringLiteral("png"), {"a.png", "icons/b.png", "icons/small/c.png", "my pic.png"}},
        {QString(), QStringLiteral("pic "), {}},
        {QString(), QStringLiteral("y "), {"my pic.png"}},
        {QStringLiteral("icons"), QStringLiteral("c.png"), {}},
        {QStringLiteral("old"), QString(), {}},
    };
    for (const Case &entry : cases) {
        // One model serves all the cases, so both filters are set each time and nothing carries
        // over from the case before.
        model.setFolder(entry.folder);
        model.setQuery(entry.query);
        EXPECT_EQ(model.visiblePictures(), entry.visible)
            << entry.folder.toStdString() << " / \"" << entry.query.toStdString() << '"';
    }
}

TEST(PicturePickerModel, OpensOnTheCallersPicture)
{
    const auto workspace = workspaceWith({QStringLiteral("a.png"), QStringLiteral("icons/b.png")});
    PicturePickerModel model(*workspace);
    // Set beforehand to show that open() clears an old query, which could otherwise hide the
    // caller's picture.
    model.setQuery(QStringLiteral("zzz"));
    model.open(QStringLiteral("icons/b.png"));
    EXPECT_EQ(model.folder(), QStringLiteral("icons"));
    EXPECT_EQ(model.chosen(), QStringLiteral("icons/b.png"));
    EXPECT_EQ(model.query(), QString());
    // A picture the project lacks still sets the folder and the choice from its name, so a missing
    // asset is kept rather than silently replaced.
    model.open(QStringLiteral("old/x.png"));
    EXPECT_EQ(model.folder(), QStringLiteral("old"));
    EXPECT_TRUE(model.visiblePictures().isEmpty());
    EXPECT_EQ(model.chosen(), QStringLiteral("old/x.png"));
    // Opening without a picture resets the folder and choice left by the previous call.
    model.open(std::nullopt);
    EXPECT_EQ(model.folder(), QString());
    EXPECT_EQ(model.chosen(), std::nullopt);
}

TEST(PicturePickerModel, DecodesThumbnailsToFit)
{
    const QSize box(92, 62);
    struct Case {
        QString name;
        QByteArray bytes;
        bool decodes;
    };
    // Data that cannot be read, an empty array included, has to give a null image. The two broken
    // entries begin with a genuine signature, so recognising the format is not enough to pass.
    const QList<Case> cases{
        {QStringLiteral("wide.png"), pngBytes(QSize(400, 100)), true},
        {QStringLiteral("tiny.png"), pngBytes(QSize(4, 4)), true},
        {QStringLiteral("drawing.svg"), svgBytes, true},
        {QStringLiteral("page.pdf"), pdfBytes(), true},
        // Named wrongly, decoded by what it holds.
        {QStringLiteral("really-a-png.jpg"), pngBytes(), true},
        {QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\nnot really"), false},
        {QStringLiteral("broken.pdf"), QByteArray("%PDF-1.4 nothing"), false},
        {QStringLiteral("empty.png"), QByteArray(), false},
    };
    for (const Case &entry : cases) {
        const QImage image = PicturePickerModel::decode(entry.bytes, entry.name, box);
        EXPECT_EQ(!image.isNull(), entry.decodes) << entry.name.toStdString();
        // The size checks apply only to a decoded image, since a null one measures 0 by 0 and
        // would fail the last of them.
        if (!image.isNull()) {
            EXPECT_LE(image.width(), box.width()) << entry.name.toStdString();
            EXPECT_LE(image.height(), box.height()) << entry.name.toStdString();
            // At least one side must reach the box exactly, so small pictures are enlarged too:
            // the 4 by 4 PNG has to grow until a side touches the limit.
            EXPECT_TRUE(image.width() == box.width() || image.height() == box.height()) << entry.name.toStdString();
        }
    }
    // The smaller ratio wins: 92/400 is 0.23 and 62/100 is 0.62, so 400 by 100 becomes 92 by 23
    // and keeps its shape.
    EXPECT_EQ(PicturePickerModel::decode(pngBytes(QSize(400, 100)), QStringLiteral("w.png"), box).size(), QSize(92, 23));
}

// TIFF and WebP come through the distribution's extra image format plugins.
TEST(PicturePickerModel, DecodesTiffAndWebP)
{
    for (const char *format : {"tiff", "webp"}) {
        // A missing plugin fails the test with the package to install, instead of showing up later
        // as an unexplained encoding error.
        ASSERT_TRUE(QImageWriter::supportedImageFormats().contains(format)) << format << " needs qt6-image-formats-plugins";
        QImage image(QSize(60, 30), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format)) << format;
        const QString name = QStringLiteral("scan.") + QString::fromLatin1(format);
        EXPECT_TRUE(PicturePickerModel::isPicture(name)) << format;
        // The width limits the scale here as well: 92/60 is about 1.53 against 62/30 at about
        // 2.07, so the height becomes 30 * 92/60 = 46.
        EXPECT_EQ(PicturePickerModel::decode(bytes, name, QSize(92, 62)).size(), QSize(92, 46)) << format;
    }
    EXPECT_TRUE(PicturePickerModel::fileFilter().contains(QStringLiteral("*.webp")));
    EXPECT_FALSE(PicturePickerModel::fileFilter().contains(QStringLiteral("heic")));
}

TEST(PicturePickerModel, AddsAPictureIntoTheProjectAndSavesIt)
{
    TemporaryFolder folder;
    const QString projectFolder = folder.filePath(QStringLiteral("Shop.brevastol"));
    // The project is created on disk first and then opened as a workspace, so that the import has
    // a real assets folder to save into.
    BrevastolProject::create(projectFolder, QStringLiteral("Shop"), QStringLiteral("com.example.shop"));
    const auto workspace = ProjectWorkspace::open(projectFolder);
    PicturePickerModel model(*workspace);
    folder.writeFile(QStringLiteral("in/My Photo 1.png"), pngBytes());
    const QString photo = folder.filePath(QStringLiteral("in/My Photo 1.png"));

    // The current folder decides where an added picture goes, and the message shown to the user
    // names it.
    model.setFolder(QStringLiteral("icons"));
    EXPECT_EQ(model.importMessage(), QStringLiteral("The picture is copied into \u201Cicons\u201D."));
    // A query that hides the new picture must not prevent the import or keep it from being chosen.
    model.setQuery(QStringLiteral("nothing matches this"));
    ASSERT_TRUE(model.addPicture(photo));
    EXPECT_EQ(model.chosen(), QStringLiteral("icons/My-Photo-1.png"));
    EXPECT_EQ(model.problem(), std::nullopt);
    // addPicture() saves the project itself, so success leaves nothing for the user to save.
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    QFile onDisk(projectFolder + QStringLiteral("/assets/icons/My-Photo-1.png"));
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    // The file is copied byte for byte, not decoded and encoded again.
    EXPECT_EQ(onDisk.readAll(), pngBytes());

    // The same file again is refused by the name it would get; nothing changes.
    const QMap<QString, QByteArray> before = workspace->project().assets;
    // The clash is found on the asset name after spaces are replaced, so the message quotes that
    // name with its folder and not the name of the source file.
    EXPECT_FALSE(model.addPicture(photo));
    EXPECT_EQ(model.problem(), QStringLiteral("\u201Cicons/My-Photo-1.png\u201D is already in this project."));
    EXPECT_EQ(workspace->project().assets, before);

    // A damaged file is named as it is on disk; a problem stays until an import succeeds.
    folder.writeFile(QStringLiteral("in/Broken Scan.png"), "\x89PNG damaged");
    model.setFolder(QString());
    EXPECT_EQ(model.importMessage(), QStringLiteral("The picture is copied into this project."));
    EXPECT_FALSE(model.addPicture(folder.filePath(QStringLiteral("in/Broken Scan.png"))));
    EXPECT_EQ(model.problem(), QStringLiteral("\u201CBroken Scan.png\u201D could not be read as a picture."));
    // A path that does not exist is reported in the same words as a damaged file, and the new
    // message replaces the previous one.
    EXPECT_FALSE(model.addPicture(folder.filePath(QStringLiteral("in/missing.png"))));
    EXPECT_EQ(model.problem(), QStringLiteral("\u201Cmissing.png\u201D could not be read as a picture."));
    // Three refused imports have left the assets as they were, and the choice is still the picture
    // added first.
    EXPECT_EQ(workspace->project().assets, before);
    EXPECT_EQ(model.chosen(), QStringLiteral("icons/My-Photo-1.png"));

    // A PDF is a picture too.
    folder.writeFile(QStringLiteral("in/Price List.pdf"), pdfBytes());
    ASSERT_TRUE(model.addPicture(folder.filePath(QStringLiteral("in/Price List.pdf"))));
    // The success clears the problem left by the missing file.
    EXPECT_EQ(model.problem(), std::nullopt);
    EXPECT_EQ(model.chosen(), QStringLiteral("Price-List.pdf"));
    EXPECT_TRUE(QFile::exists(projectFolder + QStringLiteral("/assets/Price-List.pdf")));
    // Plain case-sensitive order puts the capital P before the small i, although one name lies at
    // the top level and the other in a folder.
    EXPECT_EQ(model.pictureNames(), (QStringList{QStringLiteral("Price-List.pdf"), QStringLiteral("icons/My-Photo-1.png")}));
    // Reading the project again from disk shows that both imports were saved, and that none of the
    // refused files got in.
    EXPECT_EQ(BrevastolProject::open(projectFolder).assets.keys(), model.pictureNames());
}
