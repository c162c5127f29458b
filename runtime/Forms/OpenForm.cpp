/*
 * Gives each open form window its own random id and tells whether its record has unsaved changes.
 */
#include "Forms/OpenForm.h"

namespace brevastol {

OpenForm::OpenForm(FormDefinition definition, RecordPointer record)
    : record(std::move(record)), m_id(QUuid::createUuid()), m_definition(std::move(definition))
{
}

QString OpenForm::idText() const
{
    return m_id.toString(QUuid::WithoutBraces).toUpper();
}

bool OpenForm::hasUnsavedRecord() const
{
    // No record means nothing unsaved.
    return record && !record->isDeleted && record->hasUnsavedChanges();
}

} // namespace brevastol
