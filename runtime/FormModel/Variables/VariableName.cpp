/*
 * Checks a proposed variable name and returns a message for the first rule it breaks. The tests
 * run from empty, reserved and duplicate names to the rules about characters, so a name that
 * breaks several rules gets a single message. The character rules work on graphemes, each judged
 * by its first code point.
 */
#include "FormModel/Variables/VariableName.h"
#include "Support/TextPieces.h"

#include <QTextBoundaryFinder>

namespace brevastol {

namespace {

// A name is judged by what the user sees as characters (a letter with a combining
// accent is one letter); each character is classed by its first code point.
char32_t firstCodePoint(const QString &character)
{
    // toUcs4 joins surrogate pairs, so a letter outside the basic plane is judged whole. The 0 for
    // an empty text is neither a letter nor a number.
    const QList<uint> codePoints = character.toUcs4();
    return codePoints.isEmpty() ? 0 : char32_t(codePoints.front());
}

bool isLetter(const QString &character)
{
    return QChar::isLetter(firstCodePoint(character));
}

bool isLetterDigitOrUnderscore(const QString &character)
{
    const char32_t first = firstCodePoint(character);
    return first == U'_' || QChar::isLetter(first) || QChar::isNumber(first);
}

} // namespace

const QSet<QString> &VariableName::reserved()
{
    static const QSet<QString> names{
        QStringLiteral("record"),      QStringLiteral("name"),      QStringLiteral("close"),
        QStringLiteral("load"),        QStringLiteral("variable"),  QStringLiteral("value"),
        QStringLiteral("form"),        QStringLiteral("app"),       QStringLiteral("database"),
        QStringLiteral("constructor"), QStringLiteral("prototype"), QStringLiteral("hasOwnProperty"),
        QStringLiteral("toString"),    QStringLiteral("valueOf"),
    };
    return names;
}

std::optional<QString> VariableName::problem(const QString &candidate, const QStringList &existing)
{
    const QString name = candidate.trimmed();
    if (name.isEmpty())
        return QStringLiteral("A variable needs a name.");
    if (reserved().contains(name))
        return QStringLiteral("\"%1\" already means something here. Choose another name.").arg(name);
    if (existing.contains(name, Qt::CaseSensitive))
        return QStringLiteral("\"%1\" is declared twice.").arg(name);
    const QStringList parts = graphemes(name);
    // front needs a non-empty list, which the early return for an empty name provides.
    const QString &first = parts.front();
    if (firstCodePoint(first) != U'_' && !isLetter(first))
        return QStringLiteral("A name starts with a letter.");
    // Digits are accepted here but not in front: "sum2" passes, while "2sum" has already been
    // refused.
    for (const QString &character : parts) {
        if (!isLetterDigitOrUnderscore(character)) {
            return QStringLiteral("A name holds letters and digits, nothing else — a script says form.variable.%1 "
                                  "and has to be able to.")
                .arg(name);
        }
    }
    // The suggestion lowers the first grapheme only and keeps the rest, so "TotalSum" is answered
    // with "totalSum".
    if (QChar::isUpper(firstCodePoint(first)))
        return QStringLiteral("Names start lowercase here: %1.").arg(first.toLower() + name.mid(first.size()));
    return std::nullopt;
}

} // namespace brevastol
