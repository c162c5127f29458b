#pragma once

#include "Menus/MenuBar.h"
#include "Support/RuntimeText.h"

#include <QMap>
#include <QString>

namespace brevastol {

class ProjectTranslations;
struct FormDefinition;
struct ReportDefinition;

// Turns a project's forms, menu bar and reports, written in the base language, into the
// copies a built application shows in the language it runs in. Done once at start-up;
// nothing is translated while the application runs.
namespace TranslationApplication {

struct Applied {
    QMap<QString, FormDefinition> forms;
    MenuBar menuBar;
    QMap<QString, ReportDefinition> reports;
    // Out of line, so that this header needs only the declarations of the definitions it holds.
    Applied();
    Applied(QMap<QString, FormDefinition> forms, MenuBar menuBar, QMap<QString, ReportDefinition> reports);
    Applied(const Applied &other);
    Applied(Applied &&other) noexcept;
    Applied &operator=(const Applied &other);
    Applied &operator=(Applied &&other) noexcept;
    ~Applied();
    bool operator==(const Applied &other) const;
};

// Same shape, names, ids and order as given; only display texts change.
Applied applied(const QMap<QString, FormDefinition> &forms, const MenuBar &menuBar,
                const QMap<QString, ReportDefinition> &reports, const ProjectTranslations &translations,
                RuntimeText::Language language, RuntimeText::Language baseLanguage);

} // namespace TranslationApplication

} // namespace brevastol
