#pragma once

#include <QString>

namespace brevastol {

// A program's version as one text: the version, with the build number in parentheses
// when the two differ.
QString brevastolVersion(const QString &version, const QString &build);

// The version text of an application bundle folder ("‹Name›.app"), from the
// "CFBundleShortVersionString" and "CFBundleVersion" of its Contents/Info.plist. A value
// that is missing or not a text, or a property list that cannot be read, counts as empty.
QString brevastolVersionInBundle(const QString &bundlePath);

// The version text of the running program: its bundle's when it runs from inside a built
// application, else the version it was built with.
QString brevastolVersionOfThisProgram();

} // namespace brevastol
