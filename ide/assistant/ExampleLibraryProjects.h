#pragma once

#include <QMap>
#include <QString>

namespace brevastol {

// Writes the example projects when Brevastol is built. An example's sources are a folder
// (under resources/ide/Examples/‹resource›) holding "example.json" — the project's name
// and bundle identifier, its plan in the form the project assistant reads, and how many
// sample records each table gets — beside the scripts it carries: "app/*.js" for the
// application and "forms/‹window›/*.js" for its windows. The project is written by the
// project's own writer and its development data filled by the sample-data generator with
// a fixed seed, so the same sources always give the same project.
namespace ExampleLibraryProjects {

// Writes "‹name›.brevastol" into `outputFolder` (which must not hold it yet) and answers
// its path. Throws a BrevastolError naming what in the sources could not be used.
QString write(const QString &sourceFolder, const QString &outputFolder);

// The sample records per table "example.json" asks for.
QMap<QString, qint64> plannedCounts(const QString &sourceFolder);

} // namespace ExampleLibraryProjects

} // namespace brevastol
