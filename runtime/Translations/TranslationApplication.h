#pragma once

#include "Forms/Model/FormDefinition.h"
#include "Menus/MenuBar.h"
#include "Reports/ReportDefinition.h"
#include "Support/RuntimeText.h"

#include <QMap>
#include <QString>

namespace brevastol {

class ProjectTranslations;

// Turns a project's forms, menu bar and reports, written in the base language, into the
// copies a built application shows in the language it runs in. Done once at start-up;
// nothing is translated while the application runs.
namespace TranslationApplication {

struct Applied {
    QMap<QString, FormDefinition> forms;
    MenuBar menuBar;
    QMap<QString, ReportDefinition> reports;
    bool operator==(const Applied &) const = default;
};

// Same shape, names, ids and order as given; only display texts change.
Applied applied(const QMap<QString, FormDefinition> &forms, const MenuBar &menuBar,
                const QMap<QString, ReportDefinition> &reports, const ProjectTranslations &translations,
                RuntimeText::Language language, RuntimeText::Language baseLanguage);

} // namespace TranslationApplication

} // namespace brevastol
