#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace brevastol {

// The names a table, a field or a form object may not take, because a member of the
// script object that reaches it already has that name and would hide it from scripts.
class ReservedNames {
public:
    enum class Subject { table, field, formObject };

    ReservedNames() = delete;

    // The sentence that refuses the name (trimmed of blanks and line breaks first), or
    // nothing when it is free. Case counts.
    static std::optional<QString> problem(const QString &name, Subject subject);
    static bool isFree(const QString &name, Subject subject);
    static const QSet<QString> &names(Subject subject);

    static const QSet<QString> &tableNames();
    static const QSet<QString> &fieldNames();
    static const QSet<QString> &formObjectNames();
};

} // namespace brevastol
