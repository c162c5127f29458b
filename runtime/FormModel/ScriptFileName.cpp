/*
 * Rejects names that would act as path syntax; dots matter only as the whole name, so "a..b"
 * passes.
 */
#include "FormModel/ScriptFileName.h"

namespace brevastol {

bool ScriptFileName::isUsable(const QString &name)
{
    return name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(u'\0'));
}

} // namespace brevastol
