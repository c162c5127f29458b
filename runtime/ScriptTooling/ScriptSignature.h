#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

// Which known call the developer is typing and which of its parameters the caret is in.
// Calls are known by name alone, whatever object they are called on.
class ScriptSignature {
public:
    ScriptSignature() = delete;

    struct Signature {
        QString name;
        QStringList parameters;
        // The parameter the caret is in.
        int active = 0;
        // Values to offer for the active parameter: the comparisons, while typing the
        // comparison of where or whereAny; empty otherwise.
        QStringList choices;

        // "name(a, b, c)" with the active parameter replaced by what `mark` makes of it.
        QString display(const std::function<QString(const QString &)> &mark) const;
        bool operator==(const Signature &) const = default;
    };

    // The innermost open call before the position (a UTF-16 offset), when it is known.
    static std::optional<Signature> signature(const QString &text, qsizetype position);

    // The raw names of the query comparisons, in their declared order.
    static const QStringList &comparisons();
    // The known calls and their parameter names.
    static const QHash<QString, QStringList> &known();
};

} // namespace brevastol
