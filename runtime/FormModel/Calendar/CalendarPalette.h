#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace brevastol {

// The colours of calendar appointments: ten named swatches, and the rule that picks
// one for an appointment. The appointment's own colour wins, then the colour the
// calendar chose for its kind, then a swatch picked from the kind's text by a stable
// hash, so that every appointment of a kind has the same colour on every computer and
// in every run without anybody choosing it.
namespace CalendarPalette {

// A colour pair; the name is the palette name, or for a colour written in hexadecimal
// the same text as the two colours ("#" and six upper-case hexadecimal digits).
struct Swatch {
    QString name;
    QString light;
    QString dark;

    bool operator==(const Swatch &) const = default;
};

// The table, in the order the hash picks from.
const QList<Swatch> &swatches();
// Blue: for an appointment with neither a usable colour nor a kind.
const Swatch &fallback();

// A palette name (any case, blanks around it ignored) or a hexadecimal colour of three
// or six digits with or without "#"; nothing for anything else.
std::optional<Swatch> swatch(const QString &named);
// The swatch the hash of the key picks.
Swatch swatchForKey(const QString &key);
// 64-bit FNV-1a of the lower-cased key's UTF-8 bytes, modulo the count; 0 for a count
// below 1.
qint64 stableIndex(const QString &key, qint64 among);
// Own colour, then the chosen colour of the kind (its key spelled exactly), then the
// kind's hashed swatch, then the fallback. A kind of blanks alone is no kind.
Swatch resolve(const std::optional<QString> &own, const std::optional<QString> &kind,
               const std::optional<QMap<QString, QString>> &chosen);

} // namespace CalendarPalette

} // namespace brevastol
