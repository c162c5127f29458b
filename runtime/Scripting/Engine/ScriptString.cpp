/*
 * Copies text between QString and the engine's reference-counted strings, as UTF-16 units in both
 * directions. Each object accounts for at most one reference: copying takes another, moving hands
 * it over, and destruction gives it back.
 */
#include "Scripting/Engine/ScriptString.h"

#include <JavaScriptCore/JavaScript.h>

#include <utility>

namespace brevastol {

static_assert(sizeof(JSChar) == sizeof(char16_t), "engine strings are UTF-16, as QString is");

ScriptString::ScriptString(const QString &text)
    : m_string(JSStringCreateWithCharacters(reinterpret_cast<const JSChar *>(text.utf16()),
                                            static_cast<size_t>(text.size())))
{
}

ScriptString ScriptString::adopt(JSStringRef string)
{
    ScriptString result;
    result.m_string = string;
    return result;
}

ScriptString::ScriptString(const ScriptString &other)
    : m_string(other.m_string ? JSStringRetain(other.m_string) : nullptr)
{
}

ScriptString::ScriptString(ScriptString &&other) noexcept
    : m_string(std::exchange(other.m_string, nullptr))
{
}

ScriptString &ScriptString::operator=(ScriptString other) noexcept
{
    // The by-value parameter already owns its reference, so after the swap the former string is
    // released with it, even on self-assignment.
    std::swap(m_string, other.m_string);
    return *this;
}

ScriptString::~ScriptString()
{
    if (m_string)
        JSStringRelease(m_string);
}

QString ScriptString::toQString() const
{
    return toQString(m_string);
}

QString ScriptString::toQString(JSStringRef string)
{
    if (!string)
        return {};
    // The length is passed explicitly, so a U+0000 inside the text does not cut it short.
    return QString(reinterpret_cast<const QChar *>(JSStringGetCharactersPtr(string)),
                   static_cast<qsizetype>(JSStringGetLength(string)));
}

} // namespace brevastol
