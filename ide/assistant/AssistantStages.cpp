/*
 * These functions turn a stage or a plan into numbers and strings, so a view needs no rules of its
 * own. round and primary switch over the stage's kind, and roundToolTip builds on round. The
 * others read a plan or one of its parts. None of them keeps anything between calls.
 */
#include "assistant/AssistantStages.h"

#include <algorithm>

namespace brevastol::AssistantStages {

// Only a thinking stage gets past the switch, because its round is known from nothing but its
// progress text.
int round(const Stage &stage)
{
    switch (stage.kind) {
    case Stage::Kind::describing:
    case Stage::Kind::failed:
        return 0;
    case Stage::Kind::answering:
        return 1;
    case Stage::Kind::ready:
        return 3;
    case Stage::Kind::thinking:
        break;
    }
    // A line naming both scripts and windows gives 3, so this test must stay ahead of the next
    // one.
    if (stage.text.contains(QStringLiteral("scripts")))
        return 3;
    if (stage.text.contains(QStringLiteral("windows")))
        return 2;
    return 1;
}

QString roundToolTip(const Stage &stage)
{
    return QStringLiteral("Round %1 of 3").arg(std::max(round(stage), 1));
}

Primary primary(const Stage &stage)
{
    switch (stage.kind) {
    case Stage::Kind::describing:
    case Stage::Kind::failed:
        return {QStringLiteral("Think about it…")};
    case Stage::Kind::thinking:
        return {QStringLiteral("Working…"), false, false};
    case Stage::Kind::answering:
        return {QStringLiteral("Work these in")};
    case Stage::Kind::ready:
        break;
    }
    // Reached for a ready stage; the switch has no default, so compilers can warn when a new kind
    // is not handled.
    return {QStringLiteral("Choose Location…")};
}

QString fieldLine(const PlannedTable &table)
{
    QStringList fields;
    for (const PlannedField &field : table.fields)
        fields.append(field.name + QStringLiteral(" · ") + field.type);
    // A table without fields gives an empty string.
    return fields.join(QStringLiteral("   "));
}

QString windowItem(const PlannedWindow &window)
{
    return window.name + QStringLiteral(" — ") + PlannedWindow::rawValue(window.shape) + QStringLiteral(" of ")
           + window.table;
}

QString reportItem(const PlannedReport &report)
{
    QString item = report.name + QStringLiteral(" — ") + report.columns.join(QStringLiteral(", "));
    if (report.groupBy)
        item += QStringLiteral(", grouped by ") + *report.groupBy;
    return item;
}

QList<Count> counts(const Plan &plan)
{
    // Counts of zero stay in, so the list has the same length for every plan.
    return {{plan.tables.size(), QStringLiteral("tables")},
            {plan.relationships.size(), QStringLiteral("relationships")},
            {plan.windows.size(), QStringLiteral("windows")},
            {plan.reports.size(), QStringLiteral("reports")},
            {plan.scripts.size(), QStringLiteral("scripts")}};
}

} // namespace brevastol::AssistantStages
