#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// The plan of a new project as the project assistant builds it up from a model's answers,
// round by round, and as the plan builder turns it into a project folder. Plain values;
// names are the ones reading settled on, never checked again.

struct PlannedField {
    QString name;
    // One of the eleven field type names, in lower case.
    QString type;
    bool required = false;
    bool unique = false;

    bool operator==(const PlannedField &) const = default;
};

struct PlannedTable {
    QString name;
    QList<PlannedField> fields;

    bool operator==(const PlannedTable &) const = default;
};

// A one-to-many link between two planned tables.
struct PlannedRelationship {
    QString one;
    QString many;
    QString nameFromMany;
    QString nameFromOne;

    bool operator==(const PlannedRelationship &) const = default;
};

struct PlannedWindow {
    enum class Shape { list, sheet };
    static QString rawValue(Shape shape);

    // Letters and digits only; two windows may share a name.
    QString name;
    QString table;
    Shape shape = Shape::list;

    bool operator==(const PlannedWindow &) const = default;
};

struct PlannedReport {
    QString name;
    QString table;
    QString title;
    // Known columns of the table, in order; a name may repeat.
    QStringList columns;
    std::optional<QString> groupBy;
    std::optional<QString> sortBy;
    QStringList totals;
    bool landscape = false;

    bool operator==(const PlannedReport &) const = default;
};

// A form script: its path is "forms/‹window›/‹file›.js".
struct PlannedScript {
    QString path;
    QString source;

    bool operator==(const PlannedScript &) const = default;
};

struct Plan {
    QString summary;
    QList<PlannedTable> tables;
    QList<PlannedRelationship> relationships;
    QList<PlannedWindow> windows;
    QList<PlannedReport> reports;
    QList<PlannedScript> scripts;

    bool operator==(const Plan &) const = default;
};

// A multiple-choice question the first round asks back; the developer's choice is kept
// under its id.
struct PlanQuestion {
    QString id;
    QString text;
    QStringList options;
    QString fallback;

    bool operator==(const PlanQuestion &) const = default;
};

} // namespace brevastol
