#include "Player/SystemChatter.h"

#include <QRegularExpression>

namespace brevastol {

namespace {

// Blanks, tabs and the other space separators; line breaks stay.
bool isTrimmedSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString SystemChatter::pattern()
{
    return QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d+[+-]\d{4} \S.*?\[\d+:\d+\]\s*(.*)$)");
}

std::optional<QString> SystemChatter::body(const QString &line)
{
    // Unicode classes for \d, \s and \S, and every Unicode line terminator stopping "." and
    // "$", as the system's own regular expressions have them.
    static const QRegularExpression expression(QStringLiteral("(*ANY)") + pattern(),
                                               QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const QString captured = match.captured(1);
    qsizetype first = 0;
    qsizetype last = captured.size();
    while (first < last && isTrimmedSpace(captured.at(first)))
        ++first;
    while (last > first && isTrimmedSpace(captured.at(last - 1)))
        --last;
    if (first == last)
        return std::nullopt;
    return captured.mid(first, last - first);
}

bool SystemChatter::isChatter(const QString &line) { return body(line).has_value(); }

} // namespace brevastol
