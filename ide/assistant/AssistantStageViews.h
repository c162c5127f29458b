#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace brevastol {

class ProjectAssistant;
struct Plan;

// The views that fill the assistant window's scroll area, one per stage, and the pieces
// they share. Each is built from the assistant as it is when it is called; the description
// form and the question form write what the developer types and picks straight into the
// assistant (its description, answers and extra notes) and follow those fields when they
// change elsewhere. Nothing here acts: the window's footer holds the buttons.
namespace AssistantStageViews {

// While describing, and again after a failure: the description, an example and where the
// description goes.
QWidget *descriptionForm(ProjectAssistant &assistant, QWidget *parent = nullptr);
// While a round runs: what it does and, once there are tables, the data model so far.
QWidget *progressView(const ProjectAssistant &assistant, const QString &line, QWidget *parent = nullptr);
// After round 1 asked back: the plan so far, one card per question and one more sentence.
QWidget *questionForm(ProjectAssistant &assistant, QWidget *parent = nullptr);
// When the plan is ready: all of it, what was left out and a closing word.
QWidget *planSummary(const ProjectAssistant &assistant, QWidget *parent = nullptr);

// The five counts of a plan.
QWidget *countsRow(const Plan &plan, QWidget *parent = nullptr);
// Each table's name over its fields.
QWidget *tablesPreview(const Plan &plan, QWidget *parent = nullptr);
// A small heading over bulleted lines.
QWidget *listSection(const QString &title, const QStringList &items, QWidget *parent = nullptr);

} // namespace AssistantStageViews

} // namespace brevastol
