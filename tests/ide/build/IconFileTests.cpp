/*
 * Takes application icons through the container format and back. Lists of entries are the common
 * currency: render makes them from a picture, pack turns them into bytes, and unpack turns bytes
 * into entries again. BuildPipeline::writeIcon and verifyIcon sit on top, writing into a bundle's
 * Resources folder and checking a file on disk. The refusal tests spoil either a good list before
 * it is packed or the packed bytes themselves, then compare the sentence of the BrevastolError
 * that comes out.
 */
#include "BuildTestSupport.h"

#include "Support/BrevastolError.h"
#include "build/ApplicationIcon.h"
#include "build/IconFile.h"

#include <QBuffer>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The buffer writes straight into `bytes`, so the finished PNG is there once save returns and no
// file is needed.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Hidden entries are listed too, so a dot-named leftover of writeIcon would show up. Sorting makes
// the result independent of the order in which the file system lists the folder.
QStringList resourceNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

TEST(IconFile, TheTenSizesGoInAndComeBackAsPngsOfTheirOwnSize)
{
    // Each point size is followed by its double, so the pixel sizes run 16, 32, 32, 64, 128, 256,
    // 256, 512, 512, 1024. Sizes repeat, which is why an entry is told apart by its type and not
    // by its pixels.
    const QStringList names{QStringLiteral("icon_16x16.png"),     QStringLiteral("icon_16x16@2x.png"),
                            QStringLiteral("icon_32x32.png"),     QStringLiteral("icon_32x32@2x.png"),
                            QStringLiteral("icon_128x128.png"),   QStringLiteral("icon_128x128@2x.png"),
                            QStringLiteral("icon_256x256.png"),   QStringLiteral("icon_256x256@2x.png"),
                            QStringLiteral("icon_512x512.png"),   QStringLiteral("icon_512x512@2x.png")};
    QStringList renditionNames;
    for (const IconFile::Rendition &rendition : IconFile::renditions())
        renditionNames.append(rendition.fileName());
    EXPECT_EQ(renditionNames, names);

    TemporaryFolder folder;
    // Gives the bundle a Resources folder with something in it that writeIcon has to leave alone.
    folder.writeFile(QStringLiteral("Orders.app/Contents/Resources/Payload/project.json"), "{}");
    const QString bundle = folder.filePath(QStringLiteral("Orders.app"));
    BuildPipeline::writeIcon(ApplicationIcon(ApplicationIcon::Variant::server).defaultImage(), bundle,
                             QStringLiteral("AppIcon"));
    const QString resources = bundle + QStringLiteral("/Contents/Resources");
    // One new file and nothing else, no working folder left anywhere near it.
    EXPECT_EQ(resourceNames(resources), (QStringList{QStringLiteral("AppIcon.icns"), QStringLiteral("Payload")}));

    const QByteArray bytes = fileBytes(resources + QStringLiteral("/AppIcon.icns"));
    EXPECT_TRUE(bytes.startsWith("icns"));
    const QList<IconFile::Entry> entries = IconFile::unpack(bytes, QStringLiteral("AppIcon.icns"));
    // Fatal, because the loop below uses the same index in the list of renditions.
    ASSERT_EQ(entries.size(), 10);
    // Entries and renditions are paired by position, so the order inside the file is checked along
    // with the contents.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const IconFile::Rendition &rendition = IconFile::renditions().at(i);
        EXPECT_EQ(entries.at(i).type, rendition.type);
        EXPECT_TRUE(entries.at(i).data.startsWith("\x89PNG\r\n\x1a\n")) << rendition.type.constData();
        const QImage image = QImage::fromData(entries.at(i).data, "PNG");
        EXPECT_EQ(image.size(), QSize(rendition.pixels(), rendition.pixels())) << rendition.type.constData();
        // pngSize has to agree with what Qt's decoder found in the same bytes.
        EXPECT_EQ(IconFile::pngSize(entries.at(i).data), image.size());
    }
    // Packing what was unpacked gives the identical file: unpack drops nothing, and pack depends
    // on the entries alone.
    EXPECT_EQ(IconFile::pack(entries), bytes);

    // A second icon goes beside the first.
    BuildPipeline::writeIcon(ApplicationIcon(ApplicationIcon::Variant::client).defaultImage(), bundle,
                             QStringLiteral("ClientIcon"));
    EXPECT_EQ(resourceNames(resources), (QStringList{QStringLiteral("AppIcon.icns"), QStringLiteral("ClientIcon.icns"),
                                                 QStringLiteral("Payload")}));
    EXPECT_NO_THROW(BuildPipeline::verifyIcon(resources + QStringLiteral("/ClientIcon.icns")));
}

TEST(IconFile, APictureThatIsNotSquareIsStretchedToEverySize)
{
    QImage wide(300, 100, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    const QList<IconFile::Entry> entries = IconFile::render(wide);
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(IconFile::present(entries), IconFile::renditions());
    const QImage largest = QImage::fromData(entries.last().data, "PNG");
    EXPECT_EQ(largest.size(), QSize(1024, 1024));
    // Tells stretching from fitting. Fitted with its proportions kept, 300×100 would become a band
    // about 341 pixels high in the 1024×1024 square, and these two opposite corners would lie
    // outside it.
    EXPECT_EQ(largest.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(largest.pixelColor(1023, 1023), QColor(Qt::green));
}

TEST(IconFile, AFileShortOfSizesIsRefusedWithTheCountOfWhatItHolds)
{
    // The cases share this list; each one changes a copy of its own.
    const QList<IconFile::Entry> good = IconFile::render(ApplicationIcon().defaultImage());
    QImage wrong(40, 40, QImage::Format_ARGB32);
    wrong.fill(Qt::blue);
    const struct {
        const char *what;
        std::function<QList<IconFile::Entry>()> entries;
        QString count;
        QString named;
    } cases[] = {
        {"one size of the wrong pixel size",
         [&] {
             QList<IconFile::Entry> entries = good;
             // A sound PNG, but 40×40 under a type that stands for 32×32, so that size counts as
             // absent and nine are left.
             entries[1].data = pngOf(wrong);
             return entries;
         },
         QStringLiteral("9"), QStringLiteral("ic11 32×32")},
        // Two images of equal pixel size under one type count once.
        {"one type twice, another missing",
         [&] {
             QList<IconFile::Entry> entries = good;
             // Position 2 held icp5, which is 32×32 as well. There are still ten entries with ten
             // fitting pixel sizes, so only a check by type notices the gap.
             entries[2] = {QByteArrayLiteral("ic11"), good.at(1).data};
             return entries;
         },
         QStringLiteral("9"), QStringLiteral("icp5 32×32")},
        {"a size that is not a PNG",
         [&] {
             QList<IconFile::Entry> entries = good;
             // Departs from the PNG signature at its fourth byte.
             entries[9].data = QByteArrayLiteral("\x89PNX not really");
             return entries;
         },
         QStringLiteral("9"), QStringLiteral("ic10 1024×1024")},
        {"nothing at all", [] { return QList<IconFile::Entry>(); }, QStringLiteral("0"),
         QStringLiteral("icp4 16×16, ic11 32×32")},
    };
    for (const auto &c : cases) {
        TemporaryFolder folder;
        // pack takes incomplete lists, even an empty one; judging completeness is left to
        // verifyIcon.
        folder.writeFile(QStringLiteral("AppIcon.icns"), IconFile::pack(c.entries()));
        try {
            BuildPipeline::verifyIcon(folder.filePath(QStringLiteral("AppIcon.icns")));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(),
                      QStringLiteral("The application icon came out with ") + c.count + QStringLiteral(" of 10 sizes."))
                << c.what;
            // The sentence gives the count, the technical detail names the missing sizes. Fatal,
            // because the next line dereferences it.
            ASSERT_TRUE(error.technicalDetail()) << c.what;
            EXPECT_TRUE(error.technicalDetail()->contains(c.named)) << c.what << ": "
                                                                    << error.technicalDetail()->toStdString();
        }
    }
    // A file that cannot be read holds no size either.
    TemporaryFolder folder;
    try {
        BuildPipeline::verifyIcon(folder.filePath(QStringLiteral("Missing.icns")));
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), QStringLiteral("The application icon came out with 0 of 10 sizes."));
    }
}

TEST(IconFile, DamagedBytesAreRefusedWithTheFilesName)
{
    // 24 bytes: a file header of 8 (type and length), an entry header of 8 (type and length), and
    // 8 bytes of data. Cutting off 3 leaves 21 where the header still says 24.
    const QByteArray whole = IconFile::pack({{QByteArrayLiteral("icp4"), QByteArrayLiteral("abcdefgh")}});
    QByteArray longEntry = whole;
    // The last byte of the entry's big-endian length. It goes from 16 to 64, while only 16 bytes
    // remain from the start of the entry.
    longEntry[15] = char(0x40);
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"another format", QByteArrayLiteral("\x89PNG\r\n\x1a\n0000")},
        {"shorter than it says", whole.chopped(3)},
        {"an entry longer than the file", longEntry},
        {"an entry header cut in half", IconFile::pack({}).append("icp4")},
    };
    for (const auto &c : cases) {
        QByteArray bytes = c.bytes;
        // An empty pack is 8 bytes, and four more make 12. With the length set to match, the
        // refusal has to come from the entry header, which needs 8 bytes and has 4.
        if (QByteArray(c.what) == "an entry header cut in half") {
            // The file's own length covers the half header.
            bytes[7] = char(12);
        }
        try {
            IconFile::unpack(bytes, QStringLiteral("Broken.icns"));
            ADD_FAILURE() << c.what << ": read";
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), QStringLiteral("The icon file “Broken.icns” is damaged.")) << c.what;
        }
    }
    // The counterpart to the refusals: the undamaged bytes are read, although their data is no
    // PNG. unpack looks at the structure, not at the pictures.
    EXPECT_EQ(IconFile::unpack(whole, QStringLiteral("Whole.icns")),
              (QList<IconFile::Entry>{{QByteArrayLiteral("icp4"), QByteArrayLiteral("abcdefgh")}}));
}
