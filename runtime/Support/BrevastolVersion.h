#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace brevastol {

// A program's version as one text: the version, with the build number in parentheses
// when the two differ.
QString brevastolVersion(const QString &version, const QString &build);

// The string values at the top level of an XML property list's dictionary (values of
// other types left out); nothing for a file that cannot be read or is not well-formed.
QHash<QString, QString> propertyListStrings(const QString &plistPath);

// The application bundle folder ("‹Name›.app") whose Contents/MacOS folder is the given
// executable folder and that holds Contents/Info.plist; none outside such a bundle.
std::optional<QString> enclosingBundle(const QString &executableFolder);

// The version text of an application bundle folder ("‹Name›.app"), from the
// "CFBundleShortVersionString" and "CFBundleVersion" of its Contents/Info.plist. A value
// that is missing or not a text, or a property list that cannot be read, counts as empty.
QString brevastolVersionInBundle(const QString &bundlePath);

// The version text of the running program: its bundle's when it runs from inside a built
// application, else the version it was built with.
QString brevastolVersionOfThisProgram();

} // namespace brevastol
