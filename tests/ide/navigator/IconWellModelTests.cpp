// The application icon wells without a window: pictures read from real files, judged,
// stored in the project's assets and named in its settings, and what a save leaves in
// the project folder.
#include "NavigatorTestSupport.h"

#include "Project/BrevastolProject.h"
#include "Project/ProjectSettings.h"
#include "navigator/IconWellModel.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

const ApplicationIcon single(ApplicationIcon::Variant::single);
const ApplicationIcon client(ApplicationIcon::Variant::client);
const ApplicationIcon server(ApplicationIcon::Variant::server);

// Encodes a picture of one colour as PNG bytes in memory, so a test knows both what must arrive in
// the assets byte for byte and which colour the drawn icon must show. PNG loses nothing, so that
// colour can be compared exactly.
QByteArray wellPicture(int width, int height, QColor colour = QColor(200, 40, 90))
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads project.json from disk instead of asking the workspace, so a check after save() sees what
// was really written. If the file cannot be opened, the expectation fails and the result is an
// empty object.
QJsonObject storedProjectSettings(const QString &projectFolder)
{
    QFile file(QDir(projectFolder).filePath(QStringLiteral("project.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The members depend on one another in the order they stand: workspace refers into bench, and
// model works on workspace. C++ builds them in this order and destroys them in reverse, so moving
// bench below them would bind the reference too early.
struct IconWells {
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    IconWellModel model{workspace};
    TemporaryFolder pictures;

    // A picture file in a folder of its own; its path.
    QString picture(const QString &name, const QByteArray &bytes)
    {
        pictures.writeFile(name, bytes);
        return pictures.filePath(name);
    }
    // Hands out the live map, not a copy; a test that wants to compare with an earlier state has
    // to copy it first.
    const QMap<QString, QByteArray> &assets() const { return workspace.project().assets; }
};

TEST(IconWellModel, AssetNamesAreMadeFromTheKindAndTheFilesName)
{
    // The name is "AppIcon-", the kind, a hyphen and the file's own name without its folders.
    // Spaces become hyphens one for one, so two spaces give two hyphens, and the extension goes to
    // lower case. Only the last dot starts the extension, which keeps "icon.v2" whole, and a file
    // without one still gets the dot: "logo" gives "AppIcon-single-logo.".
    const struct {
        ApplicationIcon kind;
        QString file;
        QString asset;
    } cases[] = {
        {client, QStringLiteral("My Logo.PNG"), QStringLiteral("AppIcon-client-My-Logo.png")},
        {single, QStringLiteral("/home/me/Pictures/logo"), QStringLiteral("AppIcon-single-logo.")},
        {server, QStringLiteral("/tmp/a b  c.Tiff"), QStringLiteral("AppIcon-server-a-b--c.tiff")},
        {single, QStringLiteral("icon.v2.ICNS"), QStringLiteral("AppIcon-single-icon.v2.icns")},
    };
    for (const auto &each : cases)
        EXPECT_EQ(IconWellModel::assetName(each.kind, each.file), each.asset) << each.file.toStdString();
}

TEST(IconWellModel, AdviceJudgesThePicturesPixelSize)
{
    // The sides need not be exact: 1020×1000 passes as square, and 960 is large enough where 959
    // is not. Shape is reported before size, since 300×200 is told that it is not square although
    // it is also small. The 200×200 picture gets the stronger of the two size messages; the
    // 600×600 page in the PDF test still gets the milder one.
    const struct {
        int width;
        int height;
        std::optional<QString> advice;
    } cases[] = {
        {1020, 1000, std::nullopt},
        {960, 960, std::nullopt},
        {959, 959,
         QStringLiteral("959×959 — the largest size will be soft. 1024×1024 is what the system wants.")},
        {300, 200, QStringLiteral("300×200 — not square. It will be fitted inside the icon with space around it.")},
        {200, 200,
         QStringLiteral("200×200 — too small. The icon will be soft at every size. 1024×1024 is what the system "
                        "wants.")},
    };
    for (const auto &each : cases) {
        IconWells wells;
        wells.model.usePicture(client, wells.picture(QStringLiteral("logo.png"), wellPicture(each.width, each.height)));
        EXPECT_EQ(wells.model.problem(), each.advice) << each.width << "×" << each.height;
        // Advice never keeps a picture out.
        EXPECT_EQ(wells.model.iconFile(client), QStringLiteral("AppIcon-client-logo.png"));
    }
}

TEST(IconWellModel, APictureIsStoredUnchangedNamedInTheSettingsAndSavedWithTheProject)
{
    IconWells wells;
    const QByteArray bytes = wellPicture(300, 200);
    const qint64 generation = wells.workspace.settingsGeneration();
    QSignalSpy changed(&wells.model, &IconWellModel::changed);
    ASSERT_FALSE(wells.workspace.hasUnsavedChanges());
    ASSERT_FALSE(wells.model.hasAnyPicture());

    wells.model.usePicture(client, wells.picture(QStringLiteral("My Logo.PNG"), bytes));

    const QString name = QStringLiteral("AppIcon-client-My-Logo.png");
    EXPECT_EQ(wells.workspace.project().settings.clientIconFile, name);
    EXPECT_EQ(wells.assets().value(name), bytes);
    EXPECT_GT(wells.workspace.settingsGeneration(), generation);
    EXPECT_TRUE(wells.workspace.hasUnsavedChanges());
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(wells.model.hasAnyPicture());
    EXPECT_FALSE(wells.model.iconFile(single));
    EXPECT_FALSE(wells.model.iconFile(server));
    // Framed: the picture's colour in the middle of the rounded tile, nothing in the corner.
    const QImage icon = wells.model.icon(client);
    EXPECT_EQ(icon.size(), QSize(1024, 1024));
    EXPECT_EQ(icon.pixelColor(512, 512), QColor(200, 40, 90));
    EXPECT_EQ(icon.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(wells.model.icon(single), single.defaultImage(1024));

    wells.workspace.save();
    ASSERT_FALSE(wells.workspace.lastError());
    EXPECT_EQ(storedProjectSettings(wells.bench.path).value(QStringLiteral("clientIconFile")).toString(), name);
    // Opening the folder as a new project reads the asset from disk, so the workspace's own memory
    // cannot hide a picture that was not written.
    EXPECT_EQ(BrevastolProject::open(wells.bench.path).assets.value(name), bytes);

    // Going back undoes the parts of usePicture() together: the advice, the setting and the stored
    // asset. An asset left behind would stay in the project with no setting naming it.
    wells.model.useStandardIcon(client);
    EXPECT_FALSE(wells.model.problem());
    EXPECT_FALSE(wells.model.iconFile(client));
    EXPECT_FALSE(wells.assets().contains(name));
    EXPECT_EQ(wells.model.icon(client), client.defaultImage(1024));
    EXPECT_TRUE(wells.workspace.hasUnsavedChanges());
    wells.workspace.save();
    ASSERT_FALSE(wells.workspace.lastError());
    EXPECT_FALSE(storedProjectSettings(wells.bench.path).contains(QStringLiteral("clientIconFile")));
    EXPECT_FALSE(wells.assets().contains(name));
}

TEST(IconWellModel, ASecondPictureReplacesTheFirstOrItsBytesUnderTheSameName)
{
    IconWells wells;
    wells.model.usePicture(single, wells.picture(QStringLiteral("first.png"), wellPicture(1024, 1024)));
    wells.model.usePicture(server, wells.picture(QStringLiteral("first.png"), wellPicture(1024, 1024)));
    wells.model.usePicture(single, wells.picture(QStringLiteral("second.png"), wellPicture(1024, 1024)));
    // The kind is part of the name, so the two first.png files were stored apart, and replacing
    // the single one leaves the server's alone. The keys come sorted, "server" before "single".
    EXPECT_EQ(wells.assets().keys(),
              QStringList({QStringLiteral("AppIcon-server-first.png"), QStringLiteral("AppIcon-single-second.png")}));

    // The same kind and file name give the same asset name, so the setting's text does not change
    // here. The icon must still be drawn from the new bytes, which a picture remembered by name
    // alone would miss.
    const QByteArray newer = wellPicture(1000, 1000, Qt::darkGreen);
    wells.model.usePicture(single, wells.picture(QStringLiteral("second.png"), newer));
    EXPECT_EQ(wells.assets().value(QStringLiteral("AppIcon-single-second.png")), newer);
    EXPECT_EQ(wells.model.iconFile(single), QStringLiteral("AppIcon-single-second.png"));
    EXPECT_EQ(wells.model.icon(single).pixelColor(512, 512), QColor(Qt::darkGreen));
}

// One page of that size in points, filled with the colour.
QByteArray wellPdf(QSizeF points, QColor colour)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and then the writer, in reverse order of declaration.
        // The PDF is complete only once they have finished, so the bytes must not be returned
        // before.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(points, QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        // At 72 dots per inch one unit of the painter is one point, so with no margins a rectangle
        // of the page's size in points covers the page exactly.
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.fillRect(QRectF(QPointF(), points), colour);
    }
    return bytes;
}

TEST(IconWellModel, APdfGivesItsFirstPageAtItsSizeInPoints)
{
    IconWells wells;
    const QByteArray bytes = wellPdf(QSizeF(600, 600), QColor(40, 160, 90));
    wells.model.usePicture(single, wells.picture(QStringLiteral("Logo.PDF"), bytes));
    EXPECT_EQ(wells.model.problem(),
              QStringLiteral("600×600 — the largest size will be soft. 1024×1024 is what the system wants."));
    EXPECT_EQ(wells.assets().value(QStringLiteral("AppIcon-single-Logo.pdf")), bytes);
    const QColor middle = wells.model.icon(single).pixelColor(512, 512);
    EXPECT_NEAR(middle.green(), 160, 3);
    EXPECT_NEAR(middle.red(), 40, 3);
}

TEST(IconWellModel, AFileThatIsNoPictureChangesNothingAndSaysSo)
{
    IconWells wells;
    wells.model.usePicture(client, wells.picture(QStringLiteral("logo.png"), wellPicture(1024, 1024)));
    wells.workspace.setHasUnsavedChanges(false);
    const QMap<QString, QByteArray> assets = wells.assets();
    const qint64 generation = wells.workspace.settingsGeneration();

    const QString paths[] = {wells.picture(QStringLiteral("notes.png"), "just some words\n"),
                             wells.picture(QStringLiteral("empty.png"), {}),
                             wells.pictures.filePath(QStringLiteral("missing.png"))};
    for (const QString &path : paths) {
        wells.model.usePicture(client, path);
        EXPECT_EQ(wells.model.problem(),
                  QStringLiteral("“") + QFileInfo(path).fileName() + QStringLiteral("” could not be read as an image."));
        EXPECT_EQ(wells.assets(), assets);
        EXPECT_EQ(wells.model.iconFile(client), QStringLiteral("AppIcon-client-logo.png"));
        EXPECT_EQ(wells.workspace.settingsGeneration(), generation);
        EXPECT_FALSE(wells.workspace.hasUnsavedChanges());
    }
}

TEST(IconWellModel, TheSwitchFramesPicturesOrLeavesThemAsTheyAre)
{
    IconWells wells;
    EXPECT_TRUE(wells.model.appliesIconShape());
    wells.model.usePicture(server, wells.picture(QStringLiteral("rack.png"), wellPicture(300, 200)));
    // Only the server has a picture: the single-user icon stays the standard one.
    EXPECT_TRUE(wells.model.hasAnyPicture());
    EXPECT_EQ(wells.model.icon(single), single.defaultImage(1024));
    EXPECT_EQ(wells.model.icon(server).size(), QSize(1024, 1024));

    const qint64 generation = wells.workspace.settingsGeneration();
    wells.model.setAppliesIconShape(false);
    EXPECT_FALSE(wells.model.appliesIconShape());
    EXPECT_GT(wells.workspace.settingsGeneration(), generation);
    EXPECT_EQ(wells.model.icon(server).size(), QSize(300, 200));

    wells.workspace.save();
    // Compared as a JSON value because a missing key is undefined and not equal to false; toBool()
    // would give false for both.
    EXPECT_EQ(storedProjectSettings(wells.bench.path).value(QStringLiteral("appliesIconShape")), QJsonValue(false));
}

TEST(IconWellModel, ASettingThatNamesNoUsablePictureShowsTheStandardIcon)
{
    IconWells wells;
    // Two ways for a name to be of no use: the first has no asset behind it, the second has one
    // that cannot be read as a picture.
    wells.workspace.project().settings.iconFile = QStringLiteral("AppIcon-single-gone.png");
    wells.workspace.project().settings.clientIconFile = QStringLiteral("AppIcon-client-words.png");
    wells.workspace.project().assets.insert(QStringLiteral("AppIcon-client-words.png"), "not a picture");
    // The settings were written directly into the project here, so the generation is raised by
    // hand to mark them as changed.
    wells.workspace.setSettingsGeneration(wells.workspace.settingsGeneration() + 1);
    EXPECT_EQ(wells.model.icon(single), single.defaultImage(1024));
    EXPECT_EQ(wells.model.icon(client), client.defaultImage(1024));
    // The setting stays, so the well still offers to go back to the standard icon.
    EXPECT_EQ(wells.model.iconFile(single), QStringLiteral("AppIcon-single-gone.png"));
}

} // namespace
} // namespace brevastol::test
