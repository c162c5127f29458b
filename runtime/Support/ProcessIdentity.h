#pragma once

#include <QString>

namespace brevastol {

// Names one run of one program on this machine: its process id with the moment it started,
// so that a name left behind by a killed run is never taken for a later run that happens to
// get the same process id. Notes of who is doing some work (files held during a save, a
// backup being written) carry it, so that a later run can tell work still going on from
// work left by a run that is gone.
namespace ProcessIdentity {

// This process's name. Not kept: a child process that a fork made is a run of its own.
QString current();
// Whether the run the name was taken from is still running; false for what is not such a name.
bool isRunning(const QString &identity);

} // namespace ProcessIdentity

} // namespace brevastol
