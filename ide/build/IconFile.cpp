/*
 * Turns a picture into the PNG entries of an ".icns" file, and such a file's bytes back into
 * entries. render() draws one entry for each size in the table of renditions, and pack() joins
 * entries into one block of bytes. unpack() goes the other way and checks each stated length
 * before it reads by it. present() compares entries with the same table to tell which sizes a file
 * really holds.
 */
#include "build/IconFile.h"

#include "Support/BrevastolError.h"

#include <QBuffer>
#include <QtEndian>

namespace brevastol::IconFile {

namespace {

// Four letters and a four-byte length. The file and each entry begin with a header of this form,
// so the one constant serves both.
constexpr qsizetype headerLength = 8;
const QByteArray magic = QByteArrayLiteral("icns");
const QByteArray pngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");

// The format wants the highest byte first on every machine: 1000 is written as 00 00 03 E8.
void appendLength(QByteArray &bytes, qsizetype length)
{
    char field[4];
    qToBigEndian(quint32(length), field);
    bytes.append(field, 4);
}

// Checks no bounds: the caller must know that four bytes exist at the offset.
quint32 lengthAt(const QByteArray &bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

BrevastolError damaged(const QString &source, const QString &why)
{
    return BrevastolError(QStringLiteral("The icon file “%@” is damaged."), {source}, why);
}

} // namespace

QString Rendition::fileName() const
{
    return QStringLiteral("icon_") + QString::number(points) + QLatin1Char('x') + QString::number(points)
           + (scale == 2 ? QStringLiteral("@2x") : QString()) + QStringLiteral(".png");
}

// Two entries can have the same pixel size and differ only in type: "ic11" and "icp5" are both 32
// pixels wide. A size is therefore told by its type, not by its width alone.
const QList<Rendition> &renditions()
{
    static const QList<Rendition> all{
        {16, 1, "icp4"},  {16, 2, "ic11"},  {32, 1, "icp5"},  {32, 2, "ic12"},  {128, 1, "ic07"},
        {128, 2, "ic13"}, {256, 1, "ic08"}, {256, 2, "ic14"}, {512, 1, "ic09"}, {512, 2, "ic10"},
    };
    return all;
}

QByteArray pack(const QList<Entry> &entries)
{
    // The header states the length of the whole file, so it is summed before anything is written.
    // One entry of 100 bytes gives 8 + 8 + 100 = 116, and its own length field says 108.
    qsizetype total = headerLength;
    for (const Entry &entry : entries)
        total += headerLength + entry.data.size();
    QByteArray bytes;
    bytes.reserve(total);
    bytes.append(magic);
    appendLength(bytes, total);
    for (const Entry &entry : entries) {
        // Cut or filled with spaces to exactly four bytes, as any other width would shift every
        // field after it.
        bytes.append(entry.type.left(4).leftJustified(4, ' '));
        appendLength(bytes, headerLength + entry.data.size());
        bytes.append(entry.data);
    }
    return bytes;
}

QList<Entry> unpack(const QByteArray &bytes, const QString &source)
{
    if (bytes.size() < headerLength || !bytes.startsWith(magic))
        throw damaged(source, QStringLiteral("It does not begin with “icns”."));
    const quint32 declared = lengthAt(bytes, 4);
    // Bytes beyond the declared length are ignored; a file that declares more than it holds is
    // refused.
    if (declared < headerLength || declared > quint32(bytes.size()))
        throw damaged(source, QStringLiteral("It states %1 bytes and holds %2.").arg(declared).arg(bytes.size()));
    QList<Entry> entries;
    qsizetype offset = headerLength;
    while (offset < qsizetype(declared)) {
        if (qsizetype(declared) - offset < headerLength)
            throw damaged(source, QStringLiteral("An entry is cut short at byte %1.").arg(offset));
        const quint32 length = lengthAt(bytes, offset + 4);
        // The length counts the entry's own header. At least 8 keeps the loop moving forward, and
        // at most the rest keeps the read inside the file: with 116 declared, the entry at byte 8
        // may state 108 but not 109.
        if (length < headerLength || length > quint32(qsizetype(declared) - offset))
            throw damaged(source,
                          QStringLiteral("The entry at byte %1 states a length of %2.").arg(offset).arg(length));
        entries.append({bytes.mid(offset, 4), bytes.mid(offset + headerLength, qsizetype(length) - headerLength)});
        offset += length;
    }
    return entries;
}

QList<Entry> render(const QImage &icon)
{
    // With premultiplied colours the averaging weighs each pixel by its opacity, so the hidden
    // colour of transparent pixels does not bleed into the edges.
    const QImage source = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QList<Entry> entries;
    for (const Rendition &rendition : renditions()) {
        const int side = rendition.pixels();
        // Scaled in one step from the large picture: its smooth reduction averages every
        // pixel it covers, which keeps the small sizes crisp rather than speckled.
        const QImage scaled = source.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A size that cannot be encoded is left out; the count of sizes afterwards says so.
        if (scaled.save(&buffer, "PNG"))
            entries.append({rendition.type, png});
    }
    return entries;
}

// Width and height are at bytes 16 and 20, hence the 24 bytes needed. The image data behind them
// is not looked at.
QSize pngSize(const QByteArray &data)
{
    // The signature, then the IHDR chunk: its length, its name, the width and the height.
    if (data.size() < 24 || !data.startsWith(pngSignature) || data.mid(12, 4) != "IHDR")
        return {};
    return {int(lengthAt(data, 16)), int(lengthAt(data, 20))};
}

QList<Rendition> present(const QList<Entry> &entries)
{
    QList<Rendition> found;
    for (const Rendition &rendition : renditions()) {
        for (const Entry &entry : entries) {
            // An entry of the right type but the wrong size does not end the search, while the
            // first full match does, so duplicates count once.
            if (entry.type == rendition.type && pngSize(entry.data) == QSize(rendition.pixels(), rendition.pixels())) {
                found.append(rendition);
                break;
            }
        }
    }
    return found;
}

} // namespace brevastol::IconFile
