#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace brevastol {

// What renames of tables, fields, forms and variables share: the report a rename hands
// back, and the rule for what may stand in a name that scripts spell out.
namespace SchemaRename {

// What one rename did: the places it changed, in the order it changed them, and the script
// lines ("‹script key›:‹line›") that still mention the old name, where rewriting them would
// have been a guess.
struct Report {
    QStringList changed;
    QStringList toCheck;

    bool isEmpty() const { return changed.isEmpty() && toCheck.isEmpty(); }
    // One sentence for the developer's console.
    QString summary(const QString &oldName, const QString &newName) const;

    bool operator==(const Report &) const = default;
    QJsonObject toJson() const;
    // Missing or mistyped members read as empty lists.
    static Report fromJson(const QJsonObject &json);
};

// Whether a user-perceived character is a letter or a number of any script, or "_". The
// character is judged by its first code point, so a letter with combining marks is a letter.
bool isIdentifierCharacter(const QString &character);
// The same judgement for one code point: Alphabetic, or of any numeric type, or "_".
bool isIdentifierCodePoint(char32_t codePoint);
// A table's or a form's name: not empty, identifier characters only (a leading digit is fine).
bool isAcceptableName(const QString &name);

} // namespace SchemaRename

} // namespace brevastol
