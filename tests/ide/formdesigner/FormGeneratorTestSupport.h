#pragma once

// The shop workbench grown for the form generator: Categories (a required title, a note,
// an active tick box) and Wide (thirty text fields, enough for a tall form), next to the
// workbench's Orders; and a settings store of its own in the temporary folder.

#include "../workspace/WorkspaceWorkbench.h"
#include "formdesigner/FormGeneratorState.h"

#include <QSettings>
#include <memory>

namespace brevastol::test {

struct GeneratorBench : Workbench {
    std::unique_ptr<QSettings> settings =
        std::make_unique<QSettings>(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);

    GeneratorBench()
    {
        Schema schema = workspace->schema();
        Table categories = table(QStringLiteral("t.categories"), QStringLiteral("Categories"), QStringLiteral("title"));
        categories.fields.first().required = true;
        Field note;
        note.id = QStringLiteral("t.categories.note");
        note.name = QStringLiteral("note");
        Field active;
        active.id = QStringLiteral("t.categories.active");
        active.name = QStringLiteral("active");
        active.type = FieldType::boolean;
        categories.fields += {note, active};
        schema.tables.append(categories);
        Table wide = table(QStringLiteral("t.wide"), QStringLiteral("Wide"), QStringLiteral("field1"));
        for (int number = 2; number <= 30; ++number) {
            Field field;
            field.id = QStringLiteral("t.wide.field%1").arg(number);
            field.name = QStringLiteral("field%1").arg(number);
            wide.fields.append(field);
        }
        schema.tables.append(wide);
        workspace->setSchema(schema);
    }
};

} // namespace brevastol::test
