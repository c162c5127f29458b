#pragma once

#include <QMap>
#include <QString>

namespace brevastol {

// Writes the example projects when Brevastol is built. An example's sources are a folder
// (under resources/ide/Examples/‹resource›) holding "example.json" beside the scripts the
// example carries, filed as in a project folder: "app/*.js", "forms/‹window›/*.js",
// "tables/‹table›/*.js" and "menus/*.js".
//
// "example.json" holds the project's name and bundle identifier and its plan in the form
// the project assistant reads; the plan builder makes the project of it. What a plan cannot
// say follows in the project's own formats, each read by the project's own reader:
// - "windows": window name → form settings and objects laid over the generated window of
//   that name (an object replaces or extends the generated one of its name, and takes
//   another name with "renameTo"), or a whole window of its own. Objects and list columns without an id get one made from their
//   names, so that the same sources give the same ids; anchors default to left and top.
// - "searches": saved searches; "menus": menus put into the menu bar after its Edit menu;
// - "translations": language code → base text → its translation, for every text of the
//   project with that base text;
// - "counts" and "seed": how many sample records each table gets, filled by the
//   sample-data generator; then "prepare.js", when there is one, runs once over that data
//   with the script engine's database object (it is not part of the project).
// Everything is written by the project's own writer, and the project is read back and
// checked: a script that no object of its window can run, or anything the reader leaves
// aside, stops the build with a sentence saying so.
namespace ExampleLibraryProjects {

// Writes "‹name›.brevastol" into `outputFolder` (which must not hold it yet) and answers
// its path. Throws a BrevastolError naming what in the sources could not be used.
QString write(const QString &sourceFolder, const QString &outputFolder);

// The sample records per table "example.json" asks for.
QMap<QString, qint64> plannedCounts(const QString &sourceFolder);

} // namespace ExampleLibraryProjects

} // namespace brevastol
