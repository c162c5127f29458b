#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace brevastol {

// The development environment's per-user settings.
namespace UserDefaults {

// The settings file of the user running the development environment.
std::unique_ptr<QSettings> standard();
// A text as one key of QSettings, which would take "/" and "\" for group separators:
// "%", "/" and "\" are written as %25, %2F and %5C.
QString key(const QString &text);

} // namespace UserDefaults

} // namespace brevastol
