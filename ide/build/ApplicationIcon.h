#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <optional>

namespace brevastol {

class ProjectSettings;

// The icon of one product a project can become: the project's own picture for it, set into
// the rounded icon shape unless the project turns that off, or else a drawn default (a
// coloured tile with stripes, a gloss, a striped band along its foot and an emblem). The
// build, the navigator's icon wells and the build sheet all show these same images.
class ApplicationIcon {
public:
    enum class Variant { single, client, server };

    ApplicationIcon() = default;
    constexpr explicit ApplicationIcon(Variant variant) : m_variant(variant) {}

    Variant variant() const { return m_variant; }
    // "Einzelplatz", "Client" or "Server": the identity a variant is stored and compared by.
    QString rawValue() const;
    static std::optional<ApplicationIcon> fromRawValue(const QString &raw);
    static QList<ApplicationIcon> allCases();

    // The project's picture for this variant, framed as its settings say, or the drawn
    // default at 1024 pixels when the settings name none, or name an asset that is missing
    // or is no picture.
    QImage image(const ProjectSettings &settings, const QMap<QString, QByteArray> &assets) const;
    // The drawn default icon, `size` pixels square; any size is the 1024 drawing scaled.
    QImage defaultImage(int size = 1024) const;
    // The asset name the settings keep for this variant's picture.
    std::optional<QString> pictureName(const ProjectSettings &settings) const;

    // Top of the tile, and its foot (also the emblem's accent).
    QColor lightColour() const;
    QColor darkColour() const;

    // The picture fitted into the rounded tile over its shadow, 1024 pixels square; the
    // picture itself, untouched, when the shape is not applied.
    static QImage framedIcon(const QImage &picture, bool appliesShape);
    // The picture a file's bytes make: any image format Qt reads, or the first page of a
    // PDF at its size in points. A null image when they make none.
    static QImage picture(const QByteArray &bytes);
    // One sentence on a picture offered as an icon; none when it is fit to be one.
    static std::optional<QString> iconAdvice(const QImage &picture);
    static std::optional<QString> iconAdvice(const QSizeF &size);

    bool operator==(const ApplicationIcon &) const = default;

private:
    Variant m_variant = Variant::single;
};

} // namespace brevastol
