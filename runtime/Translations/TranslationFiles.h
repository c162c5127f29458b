#pragma once

#include "Translations/TranslatableTexts.h"

#include <QList>
#include <QString>

namespace brevastol {

class ProjectTranslations;

// The only reader and writer of a project's translation files: below the project folder's
// "translations", one JSON file per language in "application" for the application's texts
// and in "tables/‹table›" for the texts about a table.
namespace TranslationFiles {

QString folderName();

// The folder of a module's files, relative to the translations folder. A table's name
// becomes a single folder name: "%" and "/" are written as %25 and %2F, and a name that
// is empty or only "." or ".." is escaped whole, so no name can point anywhere else.
QString moduleFolder(const TranslatableTexts::Module &module);

// Writes the entries whose keys belong to the given texts, leaving files whose bytes would
// not change untouched, then removes the translation files (JSON files) that were not
// written and the folders this leaves empty. Other files are never removed, nor a
// translation file that cannot be read (its translations were never loaded). Throws
// BrevastolError when a folder cannot be created, a file cannot be written, or a file to be
// replaced cannot be read.
void write(ProjectTranslations translations, const QList<TranslatableTexts::Text> &texts,
           const QString &projectFolder);

// Every ‹code›.json below the translations folder, wherever it lies; unreadable or
// malformed files are skipped whole. Never fails.
ProjectTranslations read(const QString &projectFolder);

} // namespace TranslationFiles

} // namespace brevastol
