#pragma once

#include "FormModel/Look/Anchors.h"
#include "FormModel/FormObjectKind.h"
#include "FormModel/FormObjectRequirement.h"
#include "FormModel/ObjectSettings.h"

#include <QJsonObject>
#include <QRectF>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// One object on a form. The runtime copies its initial visibility and enabled state
// into each window; scripts change that state, never this record.
struct FormObject {
    using Requirement = FormObjectRequirement;

    // Stable within the form, unchanged by renames.
    QString id;
    // How scripts reach the object and the first part of its script file names.
    QString name;
    FormObjectKind kind = FormObjectKind::textField;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    Anchors anchors;
    // Absent: after every object that has one.
    std::optional<qint64> focusOrder;
    // The tab page the object lies on: the tab strip's name, "/" and the page's name.
    std::optional<QString> page;
    // A field name, or a dotted path through relationships.
    std::optional<QString> binding;
    std::optional<QString> text;
    std::optional<QString> caption;
    bool isVisible = true;
    bool isEnabled = true;
    // Absent or optional: required exactly when bound to a required stored field of the form's table.
    std::optional<Requirement> requirement;
    ObjectSettings settings;

    FormObject() = default;
    // The arguments stand in the order the form designer has always passed them;
    // `requirement` starts absent.
    FormObject(QString id, QString name, FormObjectKind kind, double x, double y, double width, double height,
               Anchors anchors, std::optional<QString> page = std::nullopt,
               std::optional<qint64> focusOrder = std::nullopt, std::optional<QString> caption = std::nullopt,
               std::optional<QString> binding = std::nullopt, std::optional<QString> text = std::nullopt,
               bool isVisible = true, bool isEnabled = true, ObjectSettings settings = {});

    QRectF frame() const { return {x, y, width, height}; }

    bool operator==(const FormObject &) const = default;
    QJsonObject toJson() const;
    static FormObject fromJson(const QJsonValue &json);
    static FormObject read(const JsonReader &reader);
};

} // namespace brevastol
