#pragma once

#include <QByteArray>
#include <QString>

namespace brevastol {

// Reading a whole source file, shared by the import, its preview and the analysed import.
namespace TransferFiles {

// Throws a BrevastolError naming the path, with the system's reason as technical detail.
QByteArray read(const QString &path);

} // namespace TransferFiles

} // namespace brevastol
