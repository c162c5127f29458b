#pragma once

#include <QString>

namespace brevastol {

// The one way generated scripts quote names: whatever a table, field or form is called,
// the script must still parse and name exactly that thing.
namespace JavaScriptLiteral {

// A double-quoted string literal whose value is exactly `text`: quotes, backslashes,
// line breaks, the two Unicode line separators, other control characters and lone
// surrogates are escaped; every other character, non-ASCII letters included, stays as is.
QString string(const QString &text);

// True when `name` can follow a dot as it is: an ASCII identifier that is not a reserved word.
bool isPlainIdentifier(const QString &name);

// `object.name` for a plain identifier, else `object["name"]` with the name quoted.
QString member(const QString &object, const QString &name);

} // namespace JavaScriptLiteral

} // namespace brevastol
