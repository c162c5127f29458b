#pragma once

#include "Data/BrevastolRecord.h"
#include "Forms/FormDefinition.h"

#include <QUuid>
#include <QVariant>

namespace brevastol {

// What the running application knows of one open form window: the form it shows, the
// window's id, its record and what it hands back to the script that opened it. Shared
// between the runtime, the window's controller and the window system; the id never
// changes, so it is the key under which everything else about the window is filed.
class OpenForm {
public:
    OpenForm(FormDefinition definition, RecordPointer record);

    const QUuid &id() const { return m_id; }
    const FormDefinition &definition() const { return m_definition; }
    // As scripts see it: the id as upper-case UUID text.
    QString idText() const;

    // The window's record; none for a form without one.
    RecordPointer record;
    // What a modal window or sheet answers to its opener; invalid when it answers nothing.
    QVariant result;
    // Set once the window has closed; never cleared.
    bool isClosed = false;
    // The last close attempt was refused by the form's close script.
    bool closeWasRefused = false;

    // Unsaved as far as closing is concerned: a record that is not deleted and is new or changed.
    bool hasUnsavedRecord() const;

private:
    QUuid m_id;
    FormDefinition m_definition;
};

} // namespace brevastol
