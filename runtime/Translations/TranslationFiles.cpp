/*
 * Saves translations as JSON files grouped by module and language, and loads them again. write
 * pairs keys with the folders of their texts, replaces the files whose bytes differ, and only then
 * clears away stale files and empty folders. read takes the language from the file name and
 * ignores the folder, so entries found in an unexpected folder load too and move to their proper
 * place on the next save. The walk does not enter linked folders, and a resolved path must lie
 * under the resolved root before a file there is written or deleted.
 */
#include "Translations/TranslationFiles.h"

#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"
#include "Translations/ProjectTranslations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <functional>

namespace brevastol::TranslationFiles {

namespace {

using Language = RuntimeText::Language;

const QDir::Filters everyItem = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Visits every item below a folder that is not a folder itself. Links are visited as
// items but never followed into, so nothing outside the folder is ever walked.
void forEachItem(const QString &folder, const std::function<void(const QFileInfo &)> &visit)
{
    // The listing is complete before the first visit, so a visitor may delete the item it is
    // given, as removeStaleFiles does.
    const QFileInfoList items = QDir(folder).entryInfoList(everyItem, QDir::Name);
    for (const QFileInfo &item : items) {
        if (!item.isSymLink() && item.isDir())
            forEachItem(item.filePath(), visit);
        else
            visit(item);
    }
}

// Works from the bottom up: with a/b/c and nothing else inside, c goes first, which empties b, and
// then a. The given folder itself stays; write tries to remove the root separately when there is
// nothing to save.
void removeEmptyFolders(const QString &folder)
{
    const QFileInfoList items = QDir(folder).entryInfoList(everyItem, QDir::Name);
    for (const QFileInfo &item : items) {
        if (item.isSymLink() || !item.isDir())
            continue;
        removeEmptyFolders(item.filePath());
        QDir parent(folder);
        if (QDir(item.filePath()).entryList(everyItem).isEmpty())
            parent.rmdir(item.fileName());
    }
}

using FileEntries = QList<std::pair<QString, ProjectTranslations::Entry>>;

// The entries of one translation file, or nothing when it cannot be read or is not a
// translation file's JSON.
std::optional<FileEntries> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    FileEntries entries;
    // An entry that fails to parse discards those already gathered, so a damaged file is never
    // half loaded.
    try {
        const JsonReader document = JsonReader::parseObject(file.readAll());
        const QJsonObject object = document.value().toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            entries.append({it.key(), ProjectTranslations::Entry::read(JsonReader(it.value(), it.key()))});
    } catch (const JsonReader::Failure &) {
        return std::nullopt;
    }
    return entries;
}

// A file reading skipped holds translations nobody has seen: a save must not destroy it.
bool isUnreadable(const QFileInfo &item)
{
    // False for a link or a missing file, so write may replace the first and create the second.
    return item.isFile() && !item.isSymLink() && !readFile(item.filePath());
}

// Deletes the JSON files below the translations folder that this save did not write.
// A file whose real place lies outside the folder is not ours and stays.
void removeStaleFiles(const QString &root, const QSet<QString> &written)
{
    const QString resolvedRoot = QFileInfo(root).canonicalFilePath();
    if (resolvedRoot.isEmpty())
        return;
    // The trailing slash keeps a sibling such as translations-old from passing as a path inside
    // translations.
    const QString prefix = resolvedRoot + QLatin1Char('/');
    forEachItem(root, [&](const QFileInfo &item) {
        if (item.suffix() != QLatin1String("json"))
            return;
        // A link is judged by its target; a dangling one resolves to an empty path and is left
        // alone.
        const QString resolved = item.canonicalFilePath();
        if (resolved.isEmpty() || !resolved.startsWith(prefix))
            return;
        // The remainder has the shape write records, such as application/de.json. Removing a link
        // takes the link, not its target.
        if (!written.contains(resolved.mid(prefix.size())) && !isUnreadable(item))
            QFile::remove(item.filePath());
    });
}

// Gives nothing for a link, a missing file or one that cannot be opened. Nothing is unequal to any
// bytes, so write then goes on to its further checks.
std::optional<QByteArray> currentBytes(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Keeps different names in different folders: A/B becomes A%2FB, and a name already spelled A%2FB
// becomes A%252FB. The empty name turns into a lone %, which no other name yields, as any other %
// is followed by two hex digits.
QString escapedFolderName(const QString &name)
{
    const auto hex = [](char16_t unit) {
        return QStringLiteral("%") + QStringLiteral("%1").arg(unsigned(unit), 2, 16, QLatin1Char('0')).toUpper();
    };
    if (name.isEmpty())
        return QStringLiteral("%");
    // Dots are escaped just here, giving %2E or %2E%2E; a dot within any other name stays as it
    // is.
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        QString all;
        for (const QChar c : name)
            all += hex(c.unicode());
        return all;
    }
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('%') || c == QLatin1Char('/') || c.unicode() == 0)
            out += hex(c.unicode());
        else
            out += c;
    }
    return out;
}

} // namespace

QString folderName()
{
    return QStringLiteral("translations");
}

QString moduleFolder(const TranslatableTexts::Module &module)
{
    if (module.isApplication())
        return QStringLiteral("application");
    return QStringLiteral("tables/") + escapedFolderName(module.tableName);
}

void write(ProjectTranslations translations, const QList<TranslatableTexts::Text> &texts,
           const QString &projectFolder)
{
    const QString root = QDir(projectFolder).filePath(folderName());

    QSet<QString> keys;
    QHash<QString, QString> folderOfKey;
    for (const TranslatableTexts::Text &text : texts) {
        keys.insert(text.key);
        folderOfKey.insert(text.key, moduleFolder(text.module));
    }
    translations.dropKeys(keys);

    // Module folder → language → the file's entries.
    QMap<QString, QMap<Language, QJsonObject>> grouping;
    for (const Language language : translations.languages()) {
        const ProjectTranslations::Table &table = translations.entries()[language];
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            const auto folder = folderOfKey.constFind(it.key());
            // An entry whose key belongs to none of the given texts finds no folder and is left
            // out of the save.
            if (folder != folderOfKey.cend())
                grouping[*folder][language].insert(it.key(), it->toJson());
        }
    }

    if (grouping.isEmpty()) {
        // Nothing to keep: the translation files go, and the folders they leave empty,
        // but whatever else someone put in the folder stays where it is.
        if (QFileInfo(root).isDir()) {
            removeStaleFiles(root, {});
            removeEmptyFolders(root);
            QDir(projectFolder).rmdir(folderName());
        }
        return;
    }

    QSet<QString> written;
    QString resolvedRoot;
    for (auto module = grouping.cbegin(); module != grouping.cend(); ++module) {
        const QString folder = QDir(root).filePath(module.key());
        if (!QDir().mkpath(folder))
            throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {folder});
        // Resolved after the first mkpath, since the root may not exist before and would then
        // resolve to nothing.
        if (resolvedRoot.isEmpty())
            resolvedRoot = QFileInfo(root).canonicalFilePath();
        // mkpath passes through existing links, so the place it led to is compared with the root;
        // a tables folder linked elsewhere ends the save here.
        const QString resolvedFolder = QFileInfo(folder).canonicalFilePath();
        if (resolvedRoot.isEmpty() || !resolvedFolder.startsWith(resolvedRoot + QLatin1Char('/'))) {
            throw BrevastolError(
                QStringLiteral("The folder “%@” lies outside the project's translations folder, so no translations were written there."),
                {folder});
        }
        for (auto language = module->cbegin(); language != module->cend(); ++language) {
            const QString fileName = RuntimeText::rawValue(language.key()) + QStringLiteral(".json");
            const QString path = QDir(folder).filePath(fileName);
            const QByteArray bytes = JsonWriter::encode(language.value());
            if (currentBytes(path) != bytes) {
                if (isUnreadable(QFileInfo(path)))
                    throw BrevastolError(
                        QStringLiteral("The translation file “%@” could not be read, so it was not replaced. Correct or remove it, then save again."),
                        {path});
                // A link in a file's place would carry the write elsewhere: replace the link itself.
                if (QFileInfo(path).isSymLink())
                    QFile::remove(path);
                writeFileAtomically(path, bytes);
            }
            // Recorded even when the bytes were the same, or removeStaleFiles would delete the
            // unchanged file.
            written.insert(module.key() + QLatin1Char('/') + fileName);
        }
    }

    // Comes last because an exception above then leaves the old files in place: entries that moved
    // to another module are not deleted before their new file exists.
    removeStaleFiles(root, written);
    removeEmptyFolders(root);
}

ProjectTranslations read(const QString &projectFolder)
{
    ProjectTranslations result;
    const QString root = QDir(projectFolder).filePath(folderName());
    if (!QFileInfo(root).isDir())
        return result;
    forEachItem(root, [&](const QFileInfo &item) {
        // isFile follows links, so a linked JSON file is read even though a linked folder is not
        // entered.
        if (item.suffix() != QLatin1String("json") || !item.isFile())
            return;
        const QString name = item.fileName();
        // Cuts the five characters of .json, so de.json gives de. A name that is no known language
        // code is passed over.
        const std::optional<Language> language = RuntimeText::languageFromRawValue(name.left(name.size() - 5));
        if (!language)
            return;
        const std::optional<FileEntries> entries = readFile(item.filePath());
        if (!entries)
            return;
        for (const auto &[key, entry] : *entries)
            result.set(entry, *language, key);
    });
    return result;
}

} // namespace brevastol::TranslationFiles
