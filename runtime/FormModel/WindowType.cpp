/*
 * Maps each window type to its stored raw value and its display title. Looking up a raw value
 * walks allCases and compares against rawValue, so a new type has to be added to that list as well
 * as to both switches.
 */
#include "FormModel/WindowType.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<WindowType> WindowType::allCases()
{
    return {document, modal, palette, sheet};
}

std::optional<WindowType> WindowType::fromRawValue(const QString &rawValue)
{
    for (const WindowType value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString WindowType::rawValue() const
{
    switch (m_case) {
    case document: return QStringLiteral("document");
    case modal: return QStringLiteral("modal");
    case palette: return QStringLiteral("palette");
    case sheet: return QStringLiteral("sheet");
    }
    return {};
}

QString WindowType::displayName() const
{
    switch (m_case) {
    case document: return QStringLiteral("Document window");
    case modal: return QStringLiteral("Modal dialog");
    case palette: return QStringLiteral("Palette");
    case sheet: return QStringLiteral("Sheet");
    }
    return {};
}

WindowType WindowType::read(const JsonReader &reader)
{
    return FormCoding::readCase<WindowType>(reader, "window type");
}

size_t qHash(WindowType value, size_t seed)
{
    // Hashing the enumerator's number keeps equal types on equal hashes, as hashed containers
    // require.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
