#pragma once

#include <QHash>
#include "FormModel/FormDefinition.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Menus/MenuBar.h"
#include "Reports/ReportDefinition.h"
#include "Schema/Schema.h"
#include "Translations/ProjectTranslations.h"

#include <QList>
#include <QMap>
#include <QString>
#include <any>

namespace brevastol {

// The documents an undo step puts back, under the label of the edit: each captured value by
// the kind of its document. No equality: every change of an undo stack is announced.
struct Snapshot {
    // Which documents an undo step holds: the design, or the design together with what a
    // project-wide rename rewrites besides it. Undo leaves application scripts, variables
    // and translations alone, but a rename changes them together with the data model or
    // the forms, and putting back only half of it would leave scripts and translations
    // naming what no longer exists.
    enum class Scope { design, designAndApplication };

    QString label;
    Scope scope = Scope::design;
    QHash<QString, std::any> documents;

    // The value of a kind of document in this step; throws std::bad_any_cast when the step
    // does not hold that kind.
    template <typename DocumentKind>
    const typename DocumentKind::Value &value() const
    {
        const auto found = documents.constFind(DocumentKind::kindName());
        if (found == documents.cend())
            throw std::bad_any_cast();
        return std::any_cast<const typename DocumentKind::Value &>(*found);
    }
};

} // namespace brevastol
