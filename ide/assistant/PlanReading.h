#pragma once

#include "assistant/Plan.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace brevastol {

// Reading a model's answer into the plan. Once a JSON object has been found, reading never
// fails: every entry that cannot be used is dropped on its own, most with one English
// sentence for the developer, and a section that comes out empty is taken over from the
// plan of the earlier rounds, so later rounds need not repeat the data model.
//
// A value of another JSON kind than the one a key wants counts as absent, and so does a
// list with a single element of the wrong kind: a model's answer is never trusted to have
// the shape it was asked for.
namespace PlanReading {

struct Reading {
    Plan plan;
    // In the order they arose.
    QStringList complaints;

    bool operator==(const Reading &) const = default;
};

// The text from the first "{" through the last "}", when it parses as a JSON object.
std::optional<QJsonObject> jsonObject(const QString &answer);

Reading readPlan(const QJsonObject &object, const std::optional<Plan> &previous);
QList<PlanQuestion> readQuestions(const QJsonObject &object);
std::optional<PlanQuestion> readQuestion(const QJsonObject &entry);

std::optional<PlannedWindow::Shape> windowShape(const QString &text);
// Every code point that is neither a letter nor a number (in any script) dropped.
QString lettersAndDigits(const QString &text);
QList<std::pair<QString, QSet<QString>>> fieldNamesByTable(const QList<PlannedTable> &tables);
// A field of the table, a path through a relationship (taken on trust), or a system column.
bool isKnownColumn(const QString &name, const QSet<QString> &fields);
bool hasWindow(const QString &name, const QList<PlannedWindow> &windows);

} // namespace PlanReading

} // namespace brevastol
