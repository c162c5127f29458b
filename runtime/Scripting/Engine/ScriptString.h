#pragma once

#include "Scripting/Engine/ScriptEngineTypes.h"

#include <QString>

namespace brevastol {

// Owns one reference to an engine string, so no string handle is ever leaked or
// released twice, whichever way a function is left.
class ScriptString {
public:
    ScriptString() = default;
    explicit ScriptString(const QString &text);
    // Takes over a reference the caller owns (the result of a Create or Copy call).
    static ScriptString adopt(JSStringRef string);

    ScriptString(const ScriptString &other);
    ScriptString(ScriptString &&other) noexcept;
    ScriptString &operator=(ScriptString other) noexcept;
    ~ScriptString();

    bool isNull() const { return m_string == nullptr; }
    JSStringRef get() const { return m_string; }
    QString toQString() const;

    static QString toQString(JSStringRef string);

private:
    JSStringRef m_string = nullptr;
};

} // namespace brevastol
