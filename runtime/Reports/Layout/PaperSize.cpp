/*
 * Gives each paper size its stored name, its display name and its dimensions. Reading a name
 * compares it with rawValue(), so both directions share one spelling, and size() derives landscape
 * from the upright dimensions.
 */
#include "Reports/Layout/PaperSize.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<PaperSize> PaperSize::allCases()
{
    return {a4, letter};
}

std::optional<PaperSize> PaperSize::fromRawValue(const QString &rawValue)
{
    for (const PaperSize value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString PaperSize::rawValue() const
{
    switch (m_case) {
    case a4: return QStringLiteral("a4");
    case letter: return QStringLiteral("letter");
    }
    return {};
}

QString PaperSize::displayName() const
{
    switch (m_case) {
    case a4: return QStringLiteral("A4");
    case letter: return QStringLiteral("US Letter");
    }
    return {};
}

QSizeF PaperSize::portraitSize() const
{
    switch (m_case) {
    // Whole points, rounded from 210 × 297 mm, which is about 595.28 × 841.89.
    case a4: return {595, 842};
    case letter: return {612, 792};
    }
    return {};
}

QSizeF PaperSize::size(Orientation orientation) const
{
    const QSizeF upright = portraitSize();
    // A4 in landscape is thus 842 wide and 595 high.
    return orientation == Orientation::landscape ? upright.transposed() : upright;
}

PaperSize PaperSize::read(const JsonReader &reader)
{
    return FormCoding::readCase<PaperSize>(reader, "paper size");
}

size_t qHash(PaperSize value, size_t seed)
{
    // Hashes the case number; the qualifier is needed because the local qHash hides Qt's.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
