#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace brevastol {

// An ".icns" icon file, written and read without any outside tool: the magic "icns" and the
// file's length, then one entry per image, each its four-letter type, its length and a PNG.
// A built application keeps its icons in this form, the same on every system.
namespace IconFile {

// One size an application icon comes in.
struct Rendition {
    int points = 0;
    int scale = 1;
    // The entry type that holds this size in the file.
    QByteArray type;

    int pixels() const { return points * scale; }
    // "icon_16x16@2x.png": its name in an icon set.
    QString fileName() const;
    bool operator==(const Rendition &) const = default;
};

// The ten sizes, in the order they are written.
const QList<Rendition> &renditions();

struct Entry {
    QByteArray type;
    QByteArray data;
    bool operator==(const Entry &) const = default;
};

// The entries packed into one file.
QByteArray pack(const QList<Entry> &entries);
// The entries of a file; throws BrevastolError naming `source` when the bytes are not an
// icon file or are cut short.
QList<Entry> unpack(const QByteArray &bytes, const QString &source);

// The picture drawn at every size, stretched to each square, as PNG entries.
QList<Entry> render(const QImage &icon);

// The width and height a PNG's header states; an empty size when the bytes are no PNG.
QSize pngSize(const QByteArray &data);
// The renditions whose entry is a PNG of exactly their pixel size.
QList<Rendition> present(const QList<Entry> &entries);

} // namespace IconFile

} // namespace brevastol
