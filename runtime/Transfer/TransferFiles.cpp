/*
 * Reads a whole file into memory, throwing with Qt's error text on failure.
 */
#include "Transfer/TransferFiles.h"

#include "Support/BrevastolError.h"

#include <QFile>

namespace brevastol {

QByteArray TransferFiles::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BrevastolError(QStringLiteral("“%@” could not be opened."), {path}, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll returns what it got even after an error, so only this check reveals a broken read.
    if (file.error() != QFileDevice::NoError)
        throw BrevastolError(QStringLiteral("“%@” could not be opened."), {path}, file.errorString());
    return bytes;
}

} // namespace brevastol
