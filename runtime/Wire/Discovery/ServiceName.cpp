/*
 * Keeps service instance names within one DNS label and finds the next name after a collision
 * through Avahi's own renaming rule.
 */
#include "Wire/Discovery/ServiceName.h"

#include "Wire/Discovery/TxtRecord.h"

#include <avahi-common/alternative.h>
#include <avahi-common/malloc.h>

namespace brevastol {

QString ServiceName::fitted(const QString &name)
{
    return QString::fromUtf8(TxtRecord::fitUtf8(name, byteLimit));
}

QString ServiceName::alternative(const QString &name)
{
    const QByteArray current = fitted(name).toUtf8();
    char *next = avahi_alternative_service_name(current.constData());
    if (!next)
        return fitted(name + QStringLiteral(" #2"));
    // The string comes from Avahi's allocator: it is copied first, then released with
    // avahi_free().
    const QString result = QString::fromUtf8(next);
    avahi_free(next);
    return result;
}

} // namespace brevastol
