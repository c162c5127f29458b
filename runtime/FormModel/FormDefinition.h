#pragma once

#include "FormModel/Look/FormBackground.h"
#include "FormModel/FormObject.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "FormModel/WindowType.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class JsonReader;

// One form: a window of a built application, described entirely as data. The
// development environment edits it; the runtime only reads it.
struct FormDefinition {
    // The key under which the project holds the form and the name of its script folder.
    QString name;
    QString title;
    WindowType windowType = WindowType::document;
    // Design size of the window's content; object frames are laid out for it.
    double width = 0;
    double height = 0;
    bool isResizable = true;
    // Absent counts as yes.
    std::optional<bool> canClose;
    std::optional<bool> canMinimize;
    // A minimum or maximum size applies only when both of its members are present.
    std::optional<double> minimumWidth;
    std::optional<double> minimumHeight;
    std::optional<double> maximumWidth;
    std::optional<double> maximumHeight;
    std::optional<QString> boundTable;
    std::optional<FormBackground> background;
    std::optional<bool> edgeToEdgeHeader;
    // In drawing order: each object lies on top of those before it.
    QList<FormObject> objects;
    std::optional<QList<VariableDeclaration>> variables;

    FormDefinition() = default;
    // A form made without a title is titled with its name.
    FormDefinition(QString name, std::optional<QString> title, WindowType windowType, double width, double height,
                   bool isResizable, QList<FormObject> objects = {});

    // The first object in drawing order with exactly this name (or id), case-sensitive.
    std::optional<FormObject> object(const QString &name) const;
    std::optional<FormObject> objectWithId(const QString &id) const;

    // --- Events and checks, computed afresh on each call

    // The file names of every script that may answer an event of the form: the form's
    // own events, then each object's events and script row actions, in drawing order.
    // Objects and script names that cannot be part of a file name have none.
    QStringList eventFileNames() const;
    // The same as paths within the project's scripts: "forms/‹name›/‹file›"; none at all
    // when the form's name cannot be a folder's.
    QStringList eventScriptPaths() const;
    // Every object: explicit focus orders first, then top to bottom, left to right, list order.
    QList<FormObject> objectsInFocusOrder() const;
    // The bound table, else the one table that the form's lists, charts and calendars name.
    std::optional<QString> subjectTable() const;
    // Warnings about tab pages, followed by those of buriedObjectProblems and then those
    // of scriptNameProblems.
    QStringList pageProblems() const;
    // The names that would have script files but cannot be part of a file name: the
    // form's own, then in drawing order those of objects that offer events or script row
    // actions and the script names of those row actions.
    QStringList unusableScriptNames() const;
    // One warning for each of them: their scripts never run.
    QStringList scriptNameProblems() const;
    // Warnings about objects lying under an object that takes every click in its rectangle.
    QStringList buriedObjectProblems() const;

    // --- The form file

    bool operator==(const FormDefinition &) const = default;
    QJsonObject toJson() const;
    static FormDefinition read(const JsonReader &reader);
    // Throws BrevastolError when the value holds a number that is not finite.
    QByteArray jsonData() const;
    // All or nothing: any fault is the one form sentence, with where and what in the technical detail.
    static FormDefinition fromJSON(const QByteArray &bytes);
    static FormDefinition fromJson(const QJsonValue &json);
};

} // namespace brevastol
