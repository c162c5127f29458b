#pragma once

#include <QString>
#include <QStringList>

namespace brevastol {

// Free labels (column headers, JSON keys, file names) made into names the data model and
// scripts accept: letters and digits in lower camel case, never starting with a digit.
namespace SafeName {

// Never a system field name and never one of the taken names (exact comparison).
QString field(const QString &label, const QStringList &taken);
QString table(const QString &label);
// A leading run of capitals lowered, all but the last when more follows (URLString → urlString).
QString startingLowercase(const QString &text);

} // namespace SafeName

} // namespace brevastol
