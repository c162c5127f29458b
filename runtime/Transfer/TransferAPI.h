#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace brevastol {

class DatabaseBridge;
class TransferEncoding;

// The script objects of files, the application's facts, XML and imports and exports
// started by scripts: the natives behind the transfer prelude ("brevastolTransfer.js")
// and the prelude itself. They live here, over the import and export code, and reach a
// context through its data bridge: whoever installs a bridge sets
// bridge.transferInstaller = TransferAPI::install before bridge.install(), which calls it
// at the transfer group's place.
namespace TransferAPI {

// Registers the file dialogs, the XML toolkit and the transfer natives on the bridge's
// context, then evaluates the prelude. Never fails: a prelude that cannot be evaluated
// leaves the context without `files` and `xml`, and it still runs its other scripts.
void install(DatabaseBridge &bridge);

QString preludeSourceName();

// The encoding the text functions of `files` use: a given name must be one of the
// transfer encodings' raw names (anything else is refused with a BrevastolError);
// without one, the bytes decide (a byte-order mark, valid UTF-8, else Windows-1252);
// without either, UTF-8.
TransferEncoding encoding(const std::optional<QString> &name, const std::optional<QByteArray> &bytes);

} // namespace TransferAPI
} // namespace brevastol
