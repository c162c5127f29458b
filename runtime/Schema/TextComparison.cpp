#include "Schema/TextComparison.h"

namespace brevastol {

namespace {
bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}
} // namespace

bool sameText(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // Plain ASCII has one spelling only, which keeps the usual lookup cheap.
    if (isAscii(a) && isAscii(b))
        return false;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace brevastol
