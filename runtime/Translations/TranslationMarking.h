#pragma once

#include <QList>
#include <QString>

namespace brevastol {

// Finds the string literals a script shows to the user (message boxes, problem marks,
// values put into form objects) and wraps the plain ones in language.text(...), so that
// they are translated when the script runs. A literal glued to more text with "+"
// cannot be translated whole: it is reported, never wrapped.
namespace TranslationMarking {

struct Find {
    enum class Kind { sentence, concatenation };
    struct Range {
        // In UTF-16 units of the script, from the opening quote through the closing one.
        qsizetype location = 0;
        qsizetype length = 0;
        bool operator==(const Range &) const = default;
    };

    Range range;
    // The literal's value as the script holds it when it runs.
    QString text;
    Kind kind = Kind::sentence;

    bool operator==(const Find &) const = default;
};

struct Wrapper {
    QString before;
    QString after;
};
Wrapper wrapper();

// Ordered by location.
QList<Find> finds(const QString &script);
// The script with every sentence find wrapped; finds must have been made on this very text.
QString marked(const QString &script, const QList<Find> &finds);

} // namespace TranslationMarking

} // namespace brevastol
