#pragma once

#include "FormModel/FormDefinition.h"
#include "FormModel/FormObjectKind.h"
#include "Reports/ReportDefinition.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <array>
#include <utility>

namespace brevastol {

// What the styles tab counts over a project's forms and reports, in one walk: how many
// objects have chosen each style themselves, and per object kind how many objects there
// are and how many carry a look typed into the inspector. Redrawn at every keystroke,
// so one pass serves the list, the property list and the defaults page alike.
struct StyleUsage {
    // Form objects and report objects by the style id they chose; report bands are not
    // objects and are not counted, nor are objects that follow a style as their kind's default.
    // A project has a handful of styles, so a short list beats hashing every wearer's id.
    QList<std::pair<QUuid, int>> chosen;
    std::array<int, 27> objects{};
    std::array<int, 27> handSet{};

    static StyleUsage of(const QMap<QString, FormDefinition> &forms, const QMap<QString, ReportDefinition> &reports);

    int chosenBy(const QUuid &styleID) const;
    int objectCount(FormObjectKind kind) const { return objects.at(std::size_t(kind)); }
    int handSetCount(FormObjectKind kind) const { return handSet.at(std::size_t(kind)); }

    bool operator==(const StyleUsage &) const = default;
};

} // namespace brevastol
