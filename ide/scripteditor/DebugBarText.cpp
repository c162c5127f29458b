/*
 * Turns debugger and query data into the bar's texts and works out new watch lists, with no
 * widgets and no stored state. The functions return new values and leave it to the caller to apply
 * them. Pane titles serve both ways: title makes them, and pane searches panes() for the one that
 * matches.
 */
#include "scripteditor/DebugBarText.h"

#include <QLocale>
#include <cmath>

namespace brevastol::DebugBarText {

QList<DebugPane> panes()
{
    return {DebugPane::variables, DebugPane::watch, DebugPane::queries, DebugPane::stack};
}

QString title(DebugPane pane)
{
    switch (pane) {
    case DebugPane::variables: return QStringLiteral("Variables");
    case DebugPane::watch: return QStringLiteral("Watch");
    case DebugPane::queries: return QStringLiteral("Queries");
    case DebugPane::stack: return QStringLiteral("Call stack");
    }
    return {};
}

std::optional<DebugPane> pane(const QString &text)
{
    for (DebugPane candidate : panes()) {
        if (title(candidate) == text)
            return candidate;
    }
    return std::nullopt;
}

QString paneTitle(DebugPane pane, qsizetype queryCount)
{
    if (pane == DebugPane::queries && queryCount > 0)
        return title(pane) + QStringLiteral(" (") + QString::number(queryCount) + QStringLiteral(")");
    return title(pane);
}

QString headline(const ScriptDebugger::Pause &pause)
{
    if (pause.line >= 1)
        return QStringLiteral("Stopped at line ") + QString::number(pause.line) + QStringLiteral(" · ") + pause.reason;
    return QStringLiteral("Stopped · ") + pause.reason;
}

QString hitText(int hitCount)
{
    return hitCount >= 2 ? QStringLiteral("hit ") + QString::number(hitCount) + QStringLiteral("×") : QString();
}

// Rounds to whole milliseconds: 0.0124 s gives 12 ms. The first branch keeps very short reads from
// showing as 0 ms.
QString durationText(double seconds)
{
    if (seconds < 0.001)
        return QStringLiteral("<1 ms");
    return QString::number(static_cast<qint64>(std::round(seconds * 1000))) + QStringLiteral(" ms");
}

QStringList stackRows(const ScriptDebugger::Pause &pause)
{
    QStringList rows{pause.file + QStringLiteral(":") + QString::number(std::max(pause.line, 1))};
    rows.append(pause.callStack);
    return rows;
}

QString breakHereTip(int line)
{
    return QStringLiteral("Put a breakpoint on line ") + QString::number(line)
           + QStringLiteral(" so the next run stops there before it fails");
}

namespace {

// QString::trimmed would take line feeds too. For text made of blanks alone, start meets end in
// the first loop, the second loop does not run and the result is empty.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<QStringList> addingWatch(const QStringList &watches, const QString &typed)
{
    const QString expression = trimmedOfSpacesAndTabs(typed);
    // The comparison comes after trimming and minds case: with total already watched, total typed
    // with a trailing space is refused, while Total is added.
    if (expression.isEmpty() || watches.contains(expression))
        return std::nullopt;
    QStringList result = watches;
    result.append(expression);
    return result;
}

QStringList removingWatch(QStringList watches, const QString &expression)
{
    watches.removeAll(expression);
    return watches;
}

QString trimmedCondition(const QString &condition)
{
    return trimmedOfSpacesAndTabs(condition);
}

std::optional<int> readSkip(const QString &typed)
{
    bool ok = false;
    // The locale's digit grouping is accepted, so 1,000 reads as 1000 in US English, and so is a
    // minus sign. A number beyond the range of int gives none.
    const int value = QLocale().toInt(typed.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString skipText(int skip)
{
    return QLocale().toString(skip);
}

} // namespace brevastol::DebugBarText
