#pragma once

#include "FormModel/Variables/VariableDeclaration.h"
#include "ScriptTooling/ScriptNameCheck.h"
#include "Translations/TranslatableTexts.h"
#include "workspace/ConsoleMessage.h"
#include "workspace/EditorTab.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

class AISettings;
class BrevastolProject;
class ProjectSettings;

// What in an open project is still wrong, still a placeholder or not yet finished, found by
// a fixed set of machine checks: settings, data model, windows and menus, scripts and
// translations. The review only reads: every project, however incomplete, gives a list.
//
// A model may be asked which of the findings to do first; it sees the list and nothing else
// of the project.
class ProjectReview {
public:
    ProjectReview() = delete;

    // Ordered by how much a finding matters: a fault before a placeholder before work that
    // is not finished.
    enum class Weight { fault = 0, placeholder = 1, unfinished = 2 };
    static QList<Weight> allWeights() { return {Weight::fault, Weight::placeholder, Weight::unfinished}; }
    static QString title(Weight weight);

    struct Finding {
        Weight weight = Weight::fault;
        // The place in words: names joined by " · ".
        QString where_;
        QString what;
        std::optional<QString> fix;
        // Only findings about the text of a script point at a line of it.
        std::optional<ConsoleMessage::Place> place;
        std::optional<EditorTab> tab;

        // "‹weight›|‹where›|‹what›"; not unique, since the review keeps repeats.
        QString id() const;
        bool operator==(const Finding &) const = default;
    };

    using RowCounts = ScriptNameCheck::RowCounts;

    // Generic reverse-domain prefixes that templates put into a new identifier.
    static const QStringList &placeholderIdentifiers();

    // The whole review, sorted by weight and then by place in code-point order. Without
    // texts, the project's own translatable texts are used.
    static QList<Finding> findings(const BrevastolProject &project,
                                   const std::optional<QList<TranslatableTexts::Text>> &texts = std::nullopt,
                                   const RowCounts &rowCounts = {});

    // The check groups, each in the order it finds.
    static QList<Finding> settingsFindings(const ProjectSettings &settings);
    static QList<Finding> variableFindings(const QList<VariableDeclaration> &variables, const QString &where,
                                           const std::optional<EditorTab> &tab);
    static QList<Finding> schemaFindings(const BrevastolProject &project);
    static QList<Finding> windowFindings(const BrevastolProject &project);
    static QList<Finding> scriptFindings(const BrevastolProject &project, const RowCounts &rowCounts);
    static QList<Finding> translationFindings(const BrevastolProject &project,
                                              const QList<TranslatableTexts::Text> &texts);

    // Every script by its project path: form, table and menu scripts as they are kept,
    // application scripts under "app/".
    static QMap<QString, QString> allScripts(const BrevastolProject &project);
    // "forms/Customers/form.onOpen.js" → "Customers · form.onOpen".
    static QString placeName(const QString &scriptPath);
    // The rest of the line after a marker, trimmed of blanks, tabs, colons, slashes,
    // asterisks and hyphens.
    static QString markerNote(qsizetype markerEnd, const QString &text);
    // What the name check needs to know of the form a script belongs to.
    static std::optional<QStringList> formObjectNames(const QString &scriptPath, const BrevastolProject &project);
    static std::optional<QString> formTable(const QString &scriptPath, const BrevastolProject &project);
    static QList<VariableDeclaration> formVariables(const QString &scriptPath, const BrevastolProject &project);
    static std::optional<QStringList> formVariableNames(const QString &scriptPath, const BrevastolProject &project);
    // The editor tab of a script path, none for a path no editor shows.
    static std::optional<EditorTab> scriptTab(const QString &scriptPath);
    // 1 plus the line feeds before the position, which counts UTF-16 units.
    static int lineOf(qsizetype position, const QString &text);
    // Code point by code point, without locale; UTF-16 order differs beyond the basic range.
    static bool placeLess(const QString &left, const QString &right);
    // Stable: ascending weight, then place; equal ones keep their order.
    static void sort(QList<Finding> &findings);

    // --- Advice from a model

    static const QString &adviceInstructions();
    static constexpr double adviceTemperature = 0.2;
    // The findings sent with a prompt; the rest are left out.
    static constexpr qsizetype adviceLines = 40;
    static QString advicePrompt(const QList<Finding> &findings, const QString &applicationName);

    struct AdviceReply {
        std::optional<QString> answer;
        // The failure's text when there is no answer: a BrevastolError's English message.
        QString failure;
    };
    // Asks the model of the settings once, on a worker thread; the reply comes on the main
    // thread, and not at all once `receiver` is gone.
    static void advice(const QString &prompt, const AISettings &ai, QObject *receiver,
                       std::function<void(const AdviceReply &)> reply);
};

} // namespace brevastol
