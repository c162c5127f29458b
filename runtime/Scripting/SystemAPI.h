#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace brevastol {

class ScriptContext;

// Installs the frozen global `system` into a script context: the native hooks
// `__systemInformation`, `__languageName`, `__copyToClipboard`, `__pasteFromClipboard`,
// `__beep` and `__openURL`, then the prelude that builds the object over them.
namespace SystemAPI {

// Sounds the alert sound; without one given, the desktop host's (silent without a desktop).
// The clipboard and openURL go to the desktop host, which refuses them without a desktop.
using Beep = std::function<void()>;

// `owner` is the data bridge: the clipboard, the alert sound and openURL hold it
// weakly and do nothing once it is gone; the facts need nothing.
// Never fails: a prelude that cannot be evaluated leaves the context without `system`.
void install(ScriptContext &context, std::weak_ptr<const void> owner, Beep beep = {});

// The address system.openURL opens for that text: spaces and tabs at both ends
// removed, a web, mail, telephone, FaceTime or message address. Throws a
// BrevastolError for a text that is no address or names another scheme.
QUrl openableAddress(const QString &text);

QString preludeSourceName();
QString preludeResource();

} // namespace SystemAPI
} // namespace brevastol
