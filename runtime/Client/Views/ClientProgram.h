#pragma once

#include <QString>

namespace brevastol {

// The player program as a client application: the host of a client, its connect window,
// reconnect veil, alerts and form windows as widgets, run on the application's event loop.
namespace ClientProgram {

// Whether the bundle around the executable's folder says its product is a client.
bool isClientBundle(const QString &executableFolder);

// Runs the client until it ends; answers the program's exit status. Needs the QApplication.
int run();

} // namespace ClientProgram

} // namespace brevastol
