/*
 * Puts a styles, a forms and a reports document into one registry with an undo history over it,
 * and builds plain form objects and forms to fill them, so that a test can edit styles and read
 * the result back.
 */
#pragma once

#include "FormModel/FormDefinition.h"
#include "Reports/ReportDefinition.h"
#include "workspace/DocumentRegistry.h"
#include "workspace/FormsDocument.h"
#include "workspace/ReportsDocument.h"
#include "workspace/StylesDocument.h"
#include "workspace/UndoHistory.h"

#include <QStringList>
#include <memory>

namespace brevastol::test {

// The documents the styles tab works on, as a workspace holds them, without a project folder.
struct StylesDesk {
    // The registry owns the documents and the references below point into it, so it is declared
    // first and destroyed last.
    DocumentRegistry documents;
    StylesDocument &styles = documents.add(std::make_unique<StylesDocument>());
    FormsDocument &forms = documents.add(std::make_unique<FormsDocument>());
    ReportsDocument &reports = documents.add(std::make_unique<ReportsDocument>());
    UndoHistory undo{documents};

    QStringList names() const
    {
        QStringList names;
        for (const ObjectStyle &style : styles.value().styles)
            names.append(style.name);
        return names;
    }
    ObjectStyle styleNamed(const QString &name) const { return *styles.value().style(name); }
    // Changes a copy of the sheet and hands it back through set, so the document takes the
    // addition as one change. The id is new on each call, so two styles may share a name.
    void addStyle(const QString &name, std::optional<double> size = std::nullopt)
    {
        StyleSheet sheet = styles.value();
        sheet.styles.append(ObjectStyle(QUuid::createUuid(), name, QString(), std::nullopt, size));
        styles.set(sheet);
    }
};

inline FormObject objectOf(FormObjectKind kind, const QString &name, ObjectSettings settings = {})
{
    return FormObject(name, name, kind, 0, 0, 100, 24, Anchors(), std::nullopt, std::nullopt, std::nullopt,
                      std::nullopt, std::nullopt, true, true, std::move(settings));
}

inline FormDefinition formWith(QList<FormObject> objects)
{
    FormDefinition form;
    form.objects = std::move(objects);
    return form;
}

} // namespace brevastol::test
