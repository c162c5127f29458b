/*
 * Produces the application icon for each of three variants, from the project's own picture or from
 * a built-in drawing. image() looks the picture up, picture() decodes it and framedIcon() puts it
 * on a shadowed tile if the settings ask for that; any failure on the way leads to defaultImage(),
 * which paints everything from shapes. iconAdvice() stands apart and judges a picture's size
 * without changing it. Nothing here keeps state beyond the variant, so the results depend on the
 * arguments alone.
 */
#include "build/ApplicationIcon.h"

#include "Project/ProjectSettings.h"
#include "Support/RuntimeText.h"

#include <QFile>
#include <QLinearGradient>
#include <QPdfDocument>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brevastol {

namespace {

// The drawing is described on a canvas of 1024 units whose y grows upwards from its foot;
// these turn its rectangles and points into the painter's, whose y grows downwards. A
// shape "moved down" in the description therefore lands lower on the image here too.
constexpr double canvas = 1024;

// Takes the lower left corner. A rectangle at y 532.48 with height 491.52 gets the painter's top
// 1024 - 532.48 - 491.52 = 0, so it touches the upper edge.
QRectF up(double x, double y, double width, double height)
{
    return {x, canvas - y - height, width, height};
}

QPointF up(double x, double y)
{
    return {x, canvas - y};
}

// All parts run from 0 to 1, not to 255.
QColor rgb(double red, double green, double blue, double alpha = 1)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

QColor white(double alpha)
{
    return rgb(1, 1, 1, alpha);
}

QColor black(double alpha)
{
    return rgb(0, 0, 0, alpha);
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

const QColor bandYellow = rgb(0.99, 0.76, 0.13);
const QColor titleYellow = rgb(0.99, 0.76, 0.24);
const QColor lampGreen = rgb(0.40, 0.88, 0.47);

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The corners must follow the outline in order; swapping two neighbours would give a crossed
// shape.
void fillParallelogram(QPainter &painter, const QColor &colour, const QPointF &a, const QPointF &b, const QPointF &c,
                       const QPointF &d)
{
    QPainterPath path;
    path.addPolygon(QPolygonF{a, b, c, d});
    path.closeSubpath();
    painter.fillPath(path, colour);
}

// Light at the top of the rectangle, dark at its foot.
QLinearGradient topToFoot(const QRectF &rect, const QColor &top, const QColor &foot)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, foot);
    return gradient;
}

// Draws a form with its lower left corner at x, y. Later fills cover earlier ones, so the order is
// the depth: shadow, sheet behind, card, title strip, rows.
void formCard(QPainter &painter, bool stacked, const QColor &accent, double x, double y, double w, double h)
{
    constexpr double radius = 46;
    painter.fillPath(rounded(up(x, y - 14, w, h), radius), black(0.24));
    // The sheet behind is 34 smaller on each side, then moved 46 right and 58 up. For the single
    // variant its right edge lies at 786 against the card's 774 and its top at 870 against 846, so
    // a narrow rim shows.
    if (stacked)
        painter.fillPath(rounded(up(x + 34 + 46, y + 34 + 58, w - 68, h - 68), radius), white(0.42));
    const QPainterPath card = rounded(up(x, y, w, h), radius);
    painter.fillPath(card, Qt::white);

    const double title = 0.21 * h;
    painter.save();
    // The clip gives the strip the card's round upper corners while its lower edge stays straight.
    painter.setClipPath(card, Qt::IntersectClip);
    painter.fillRect(up(x, y + h - title, w, title), titleYellow);
    painter.restore();

    const double padX = 0.098 * w;
    const double gapX = 0.064 * w;
    const double gapY = 0.077 * h;
    const double rowH = 0.05 * h;
    // Label and value share what margins and gap leave over, 58 to 42, so the right margin equals
    // the left one.
    const double labelW = 0.58 * (w - 2 * padX - gapX);
    const double valueW = w - 2 * padX - gapX - labelW;
    // Runs from the top row down. Measured from the foot, rows start at 0.663, 0.536, 0.409, 0.282
    // and 0.155 of the height; the next, 0.028, is below the 0.06 limit. Since all parts scale
    // with h, a card of any height gets five rows.
    for (double row = y + h - title - gapY - rowH; row > y + 0.06 * h; row -= gapY + rowH) {
        painter.fillPath(rounded(up(x + padX, row, labelW, rowH), rowH / 2), withAlpha(accent, 0.3));
        painter.fillPath(rounded(up(x + padX + labelW + gapX, row, valueW, rowH), rowH / 2), withAlpha(accent, 0.16));
    }
}

// Stacks three units from the foot upwards. Three units and two gaps fill h exactly: for 516 the
// gap is 38.7 and a unit 146.2. The caps on radius and lamp size keep large units from looking
// bloated; small ones scale with the unit.
void rack(QPainter &painter, bool serverRack, const QColor &accent, double x, double y, double w, double h)
{
    const double pad = 0.075 * h;
    const double unitH = (h - 2 * pad) / 3;
    const double unitRadius = std::min(34.0, 0.26 * unitH);
    const double step = pad + unitH;
    const double lamp = std::min(44.0, 0.3 * unitH);
    const double inset = 0.34 * unitH;
    for (int i = 0; i < 3; ++i) {
        const double unitY = y + i * step;
        painter.fillPath(rounded(up(x, unitY - 10, w, unitH), unitRadius), black(0.2));
        painter.fillPath(rounded(up(x, unitY, w, unitH), unitRadius), Qt::white);
        const double middle = unitY + unitH / 2;
        QPainterPath first;
        first.addEllipse(up(x + inset, middle - lamp / 2, lamp, lamp));
        painter.fillPath(first, lampGreen);
        if (!serverRack)
            continue;
        // Positions count in lamp widths: the second lamp ends at 2.36 and the slots begin at 3,
        // so they do not touch.
        QPainterPath second;
        second.addEllipse(up(x + inset + 1.36 * lamp, middle - lamp / 2, lamp, lamp));
        painter.fillPath(second, withAlpha(accent, 0.42));
        const double slotH = 0.09 * unitH;
        const double left = x + inset + 3 * lamp;
        const double right = x + w - inset;
        for (const double lower : {middle - 0.22 * unitH, middle, middle + 0.22 * unitH})
            painter.fillPath(rounded(up(left, lower, right - left, slotH), slotH / 2), withAlpha(accent, 0.26));
    }
}

// Three box passes each way come close to a Gaussian of the given radius, in time that
// does not grow with the radius.
void blurAlpha(QImage &mask, double radius)
{
    // Expects one byte per pixel, as in Format_Alpha8, because the passes below index the scan
    // lines by column.
    const int width = mask.width();
    const int height = mask.height();
    const double sigma = radius / 2;
    // The box widths whose three passes give that spread.
    const int box = std::max(1, int(std::lround(std::sqrt(12 * sigma * sigma / 3 + 1))));
    // The window spans 2 * half + 1 pixels and is therefore odd. A radius of 22.528 gives a sigma
    // of 11.264, a box of 23 and a half of 11; a box of 22 would also end up as 23.
    const int half = box / 2;
    std::vector<int> line(size_t(std::max(width, height)));
    // Handles rows and columns alike through the accessor, which returns a reference to one pixel.
    // Each line is copied out first, because the pass overwrites pixels that the sliding sum still
    // has to subtract.
    const auto pass = [&](int count, int length, auto at) {
        for (int index = 0; index < count; ++index) {
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = at(index, i);
            int sum = 0;
            // Beyond the ends the border pixel is repeated, so the window has the same number of
            // values everywhere.
            for (int i = -half; i <= half; ++i)
                sum += line[size_t(std::clamp(i, 0, length - 1))];
            for (int i = 0; i < length; ++i) {
                at(index, i) = uchar(sum / (2 * half + 1));
                // Moves the window on by one. With a half of 11, going from 20 to 21 adds pixel 32
                // and drops pixel 9.
                sum += line[size_t(std::min(i + half + 1, length - 1))] - line[size_t(std::max(i - half, 0))];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width, [&](int row, int column) -> uchar & { return mask.scanLine(row)[column]; });
        pass(width, height, [&](int column, int row) -> uchar & { return mask.scanLine(row)[column]; });
    }
}

} // namespace

// These texts are keys, not labels: they are not translated here, and fromRawValue() compares them
// exactly. Changing one changes which names are recognised.
QString ApplicationIcon::rawValue() const
{
    switch (m_variant) {
    case Variant::single:
        return QStringLiteral("Einzelplatz");
    case Variant::client:
        return QStringLiteral("Client");
    case Variant::server:
        return QStringLiteral("Server");
    }
    return {};
}

std::optional<ApplicationIcon> ApplicationIcon::fromRawValue(const QString &raw)
{
    // Searches allCases(), so a new variant has to be listed there as well to be found by name.
    for (const ApplicationIcon icon : allCases()) {
        if (icon.rawValue() == raw)
            return icon;
    }
    return std::nullopt;
}

QList<ApplicationIcon> ApplicationIcon::allCases()
{
    return {ApplicationIcon(Variant::single), ApplicationIcon(Variant::client), ApplicationIcon(Variant::server)};
}

// The upper end of the tile's gradient; darkColour() is its foot and also tints the details of the
// form and the rack.
QColor ApplicationIcon::lightColour() const
{
    switch (m_variant) {
    case Variant::single:
        return rgb(0.20, 0.55, 0.95);
    case Variant::client:
        return rgb(0.16, 0.76, 0.70);
    case Variant::server:
        return rgb(0.87, 0.28, 0.26);
    }
    return {};
}

QColor ApplicationIcon::darkColour() const
{
    switch (m_variant) {
    case Variant::single:
        return rgb(0.08, 0.28, 0.72);
    case Variant::client:
        return rgb(0.05, 0.42, 0.46);
    case Variant::server:
        return rgb(0.47, 0.07, 0.11);
    }
    return {};
}

// Each variant has its own setting. A client or server without a picture does not borrow the
// single one.
std::optional<QString> ApplicationIcon::pictureName(const ProjectSettings &settings) const
{
    switch (m_variant) {
    case Variant::single:
        return settings.iconFile;
    case Variant::client:
        return settings.clientIconFile;
    case Variant::server:
        return settings.serverIconFile;
    }
    return std::nullopt;
}

// The size of the result varies: the default and the framed picture are 1024×1024, but a picture
// used without the icon shape keeps its own size.
QImage ApplicationIcon::image(const ProjectSettings &settings, const QMap<QString, QByteArray> &assets) const
{
    // A name that leads nowhere, or bytes that are no picture, quietly give the default:
    // the navigator's well shows the same, so the developer sees what will be built.
    if (const std::optional<QString> name = pictureName(settings); name && !assets.isEmpty()) {
        if (const auto found = assets.constFind(*name); found != assets.constEnd()) {
            const QImage picture = ApplicationIcon::picture(found.value());
            if (!picture.isNull())
                return framedIcon(picture, settings.appliesIconShape());
        }
    }
    return defaultImage(1024);
}

// Draws in canvas units and lets the painter scale: a size of 256 gives a factor of 0.25. A size
// of zero or less is raised to 1, since an empty image cannot be painted on.
QImage ApplicationIcon::defaultImage(int size) const
{
    QImage image(std::max(size, 1), std::max(size, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(image.width() / canvas, image.height() / canvas);

    const QRectF whole = up(0, 0, canvas, canvas);
    const QPainterPath tile = rounded(whole, 224);
    painter.fillPath(tile, topToFoot(whole, lightColour(), darkColour()));

    painter.save();
    painter.setClipPath(tile);
    // The stripes lean right by a full canvas width, so they must begin far to the left: the one
    // starting at -1024 on the foot reaches 0 at the top and covers the upper left corner.
    for (double x = -canvas; x < 2 * canvas; x += 100.8)
        fillParallelogram(painter, white(0.042), up(x, 0), up(x + 28, 0), up(x + 1052, canvas), up(x + 1024, canvas));
    const QRectF gloss = up(0, 532.48, canvas, 491.52);
    painter.fillRect(gloss, topToFoot(gloss, white(0.22), white(0)));

    const double band = 0.13 * canvas;
    painter.save();
    // Intersected with the tile's clip instead of replacing it; otherwise the band would fill the
    // tile's rounded lower corners.
    painter.setClipRect(up(0, 0, canvas, band), Qt::IntersectClip);
    painter.fillRect(up(0, 0, canvas, band), rgb(0.13, 0.13, 0.13));
    // Yellow is 78 wide in steps of 156, so yellow and dark alternate evenly. Leaning by the
    // band's own height gives 45 degrees.
    for (double x = -canvas; x < 2 * canvas; x += 156)
        fillParallelogram(painter, bandYellow, up(x, 0), up(x + 78, 0), up(x + 78 + band, band), up(x + band, band));
    painter.restore();
    // Lies just above the band, so it comes after the band's clip is lifted but while the tile's
    // still holds.
    painter.fillRect(up(0, band, canvas, 10), black(0.45));
    painter.restore();

    switch (m_variant) {
    case Variant::single:
        formCard(painter, true, darkColour(), 250, 268, 524, 578);
        break;
    case Variant::client: {
        formCard(painter, false, darkColour(), 176, 222, 512, 552);
        const ApplicationIcon server(Variant::server);
        // The badge borrows the server variant's colours. The rack is centred in it: 640 + 114 and
        // 562 + 192 are both 754, 608 + 124 and 540 + 192 both 732.
        const QRectF badge = up(562, 540, 384, 384);
        painter.fillPath(rounded(badge.translated(0, 14), 96), black(0.24));
        painter.fillPath(rounded(badge, 96), topToFoot(badge, server.lightColour(), server.darkColour()));
        rack(painter, false, darkColour(), 640, 608, 228, 248);
        break;
    }
    case Variant::server:
        rack(painter, true, darkColour(), 277, 300, 470, 516);
        break;
    }
    painter.end();
    return image;
}

// Leaves 100 on each side of an 824 tile for the shadow. Without the shape the picture passes
// through untouched.
QImage ApplicationIcon::framedIcon(const QImage &picture, bool appliesShape)
{
    if (!appliesShape)
        return picture;
    constexpr int side = 1024;
    const QRectF square(100, 100, 824, 824);
    const QPainterPath tile = rounded(square, 185);

    // The tile's shadow: its shape blurred, shifted down and laid under it.
    QImage shadow(side, side, QImage::Format_Alpha8);
    shadow.fill(0);
    {
        // The block ends this painter before blurAlpha() works on the pixels directly.
        QPainter mask(&shadow);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.fillPath(tile, Qt::black);
    }
    blurAlpha(shadow, 22.528);

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(0.3);
    painter.drawImage(QPointF(0, 12.288), shadow);
    // Back to full opacity, or the tile and the picture would be as faint as the shadow.
    painter.setOpacity(1);
    // Black shows wherever the picture is transparent or does not reach the tile's edges.
    painter.fillPath(tile, Qt::black);

    painter.save();
    painter.setClipPath(tile);
    QRectF target = square;
    // Fits the whole picture inside without distortion, enlarging small ones. 1600×800 scales by
    // 0.515 to 824×412 and lands at 100, 306. The check keeps a zero side out of the division.
    if (picture.width() > 0 && picture.height() > 0) {
        const double scale = std::min(824.0 / picture.height(), 824.0 / picture.width());
        const QSizeF drawn(picture.width() * scale, picture.height() * scale);
        target = QRectF(QPointF(512 - drawn.width() / 2, 512 - drawn.height() / 2), drawn);
    }
    painter.drawImage(target, picture);
    painter.restore();
    painter.end();
    return image;
}

// Tries the image formats first and turns to PDF only when the bytes say so. A null image means
// that neither worked.
QImage ApplicationIcon::picture(const QByteArray &bytes)
{
    QImage image = QImage::fromData(bytes);
    if (!image.isNull() || !bytes.startsWith("%PDF"))
        return image;
    // The PDF reader takes files only when it is to answer at once.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("picture.pdf")));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    // Closing writes out buffered bytes before the reader opens the file by name.
    file.close();
    // Declared after the folder, so it is destroyed first and lets go of the file before the
    // folder is removed.
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None || document.pageCount() < 1)
        return {};
    // The first page alone is used, at one pixel per point: a page of 612×792 points gives an
    // image of that many pixels.
    const QSize points = document.pagePointSize(0).toSize();
    if (points.isEmpty())
        return {};
    return document.render(0, points);
}

std::optional<QString> ApplicationIcon::iconAdvice(const QImage &picture)
{
    return iconAdvice(QSizeF(picture.size()));
}

// Gives the first remark that applies, shape before size, or none when the picture will do. A null
// image has the size 0×0 and is reported as no image.
std::optional<QString> ApplicationIcon::iconAdvice(const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    // Written as a negation so that a size that is not a number is refused too.
    if (!(w > 0) || !(h > 0))
        return T(QStringLiteral("That file is not an image."));
    const QString measured =
        QString::number(qint64(std::trunc(w))) + QStringLiteral("×") + QString::number(qint64(std::trunc(h)));
    const double shorter = std::min(w, h);
    // Allows sides to differ by two per cent: 1024×1010 has a ratio of about 1.014 and passes,
    // 1024×1000 with 1.024 does not.
    if (std::max(w, h) / shorter > 1.02)
        return T(QStringLiteral("%@ — not square. It will be fitted inside the icon with space around it."), measured);
    if (shorter < 256)
        return T(QStringLiteral("%@ — too small. The icon will be soft at every size. 1024×1024 is what the system "
                                "wants."),
                 measured);
    // Reached from 256 upwards, so this covers 256 up to just below 960; from 960 on there is no
    // remark.
    if (shorter < 960)
        return T(QStringLiteral("%@ — the largest size will be soft. 1024×1024 is what the system wants."), measured);
    return std::nullopt;
}

} // namespace brevastol
