/*
 * Holds the state behind a dialog that imports a file into one table: path, options, column
 * mapping, key field, and the preview, problem or result of the latest step. Choosing a file or
 * changing how it is read ends in reload(), which rebuilds preview and mapping; the const methods
 * answer from that state, and changed() tells listeners to ask again. Saved settings pass through
 * applySaved(), which lays a stored mapping over the suggested one. runImport() hands the choices
 * to TransferEngine and keeps the outcome. With a preset store the dialog lists saved imports,
 * otherwise it works with the profile shelf.
 */
#include "Transfer/Import/ImportDialogModel.h"

#include "Data/DatabaseSession.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "Transfer/TransferCancelled.h"
#include "Transfer/TransferDialogChoices.h"

#include <QFileInfo>
#include <algorithm>

namespace brevastol {

using namespace TransferDialogChoices;

namespace {

// The number of rows reload() asks the engine for. sample() searches the same rows, so a column
// blank in all of them has no example to show.
constexpr qint64 sampleSize = 12;

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// No file is read here: the model has no preview until load() names one. A null `presets` selects
// the settings pane and the shelf; runImport() does without an absent `progress` or an empty
// `finished`.
ImportDialogModel::ImportDialogModel(DatabaseSession &session, QString table, ImportProfileShelf shelf,
                                     PresetStore<ImportProfile> *presets,
                                     std::optional<TransferProgressHooks> progress,
                                     std::function<void(const ImportResult &)> finished, QObject *parent)
    : TransferDialogModel(parent)
    , m_session(session)
    , m_shelf(std::move(shelf))
    , m_presets(presets)
    , m_progress(std::move(progress))
    , m_finished(std::move(finished))
    , m_table(std::move(table))
{
}

// The frame.

QString ImportDialogModel::title() const
{
    return QStringLiteral("Import into ") + m_table;
}

QString ImportDialogModel::subtitle() const
{
    return m_path ? fileName(*m_path) : QStringLiteral("Text, CSV, JSON, XML or an SQL dump.");
}

QString ImportDialogModel::footerText() const
{
    // The order sets the precedence: a result hides a problem, and a problem hides the missing
    // preview that may come with it. A delimited file can end up as "40 rows · 5 of 8 columns ·
    // every row added".
    if (m_result)
        return m_result->summary();
    if (m_problem)
        return *m_problem;
    if (!m_preview)
        return QStringLiteral("Nothing to preview");
    QString text = counted(m_preview->totalRows, QStringLiteral("%lld row"), QStringLiteral("%lld rows"));
    if (isDelimited()) {
        text += QStringLiteral(" · ") + QString::number(matchedCount()) + QStringLiteral(" of ")
            + QString::number(m_mapping.size()) + QStringLiteral(" columns");
    }
    if (!m_keyField.isEmpty())
        text += QStringLiteral(" · matching on ") + m_keyField + QStringLiteral(", known rows updated");
    else
        text += QStringLiteral(" · every row added");
    return text;
}

std::optional<QString> ImportDialogModel::primaryTitle() const
{
    // No title means no main action once a result exists; reload() clears the result and so brings
    // "Import" back.
    if (m_result)
        return std::nullopt;
    return QStringLiteral("Import");
}

bool ImportDialogModel::isPrimaryEnabled() const
{
    // A failed reading resets m_preview and so disables the action. Formats without columns to map
    // pass, because reload() gives them an empty preview.
    return m_preview && !m_table.isEmpty();
}

ImportDialogModel::Content ImportDialogModel::content() const
{
    if (m_result)
        return Content::outcome;
    return m_presets ? Content::savedImports : Content::settings;
}

// The file preview.

bool ImportDialogModel::showsSampleGrid() const
{
    return m_preview && isDelimited() && !m_preview->sampleRows.isEmpty();
}

int ImportDialogModel::previewHeight() const
{
    const qsizetype rows = m_preview ? m_preview->sampleRows.size() : 0;
    // One line more than the sample rows, held between 2 and 8: no rows give 2 lines and a height
    // of 54, three rows 4 lines and 86, twelve rows 8 lines and 150.
    const qsizetype lines = std::clamp<qsizetype>(rows + 1, 2, 8);
    return int(16 * lines + 22);
}

QString ImportDialogModel::shownText(const QString &cell)
{
    if (!cell.contains(u'\r'))
        return cell;
    // The pair must go first; replacing lone returns before it would turn one Windows line end
    // into two line breaks.
    return QString(cell).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

QString ImportDialogModel::emptyStateTitle() const
{
    return m_path ? QStringLiteral("Nothing to preview") : QStringLiteral("No file yet");
}

QString ImportDialogModel::emptyStateDescription() const
{
    return m_path ? QStringLiteral("JSON, XML and SQL carry their own field names — there is nothing to map.")
                  : QStringLiteral("Choose a file, or drop one here.");
}

// The settings pane.

QStringList ImportDialogModel::tableNames() const
{
    QStringList names;
    for (const Table &table : m_session.schema().visibleTables())
        names.append(table.name);
    return names;
}

QStringList ImportDialogModel::fieldNames() const
{
    return visibleFieldNames(m_session, m_table);
}

bool ImportDialogModel::showsEncoding() const
{
    return m_options.format.allowsEncodingChoice();
}

bool ImportDialogModel::showsDelimitedControls() const
{
    return isDelimited();
}

bool ImportDialogModel::showsColumns() const
{
    return isDelimited() && m_preview && !m_mapping.isEmpty();
}

QList<ImportProfile> ImportDialogModel::shelfProfiles() const
{
    // The shelf is loaded on every call, also when showsProfilePicker() merely asks whether there
    // is anything to pick. Profiles of other tables are dropped from this list, not from the
    // shelf.
    QList<ImportProfile> profiles = m_shelf.load();
    profiles.removeIf([this](const ImportProfile &profile) { return profile.table != m_table; });
    return profiles;
}

bool ImportDialogModel::showsProfilePicker() const
{
    return !m_presets && !shelfProfiles().isEmpty();
}

bool ImportDialogModel::canSaveSettings() const
{
    return !m_presets && m_preview && !m_table.isEmpty();
}

QString ImportDialogModel::whereItGoesFooter() const
{
    if (m_keyField.isEmpty()) {
        return QStringLiteral("Without a match field the second run of the same file doubles every row — and emptying the table first throws away everything the business added since.");
    }
    return QStringLiteral("A row whose “") + m_keyField
        + QStringLiteral("” already exists updates that record instead of adding a second one. Only the columns in the file are touched.");
}

// The column mapping.

qint64 ImportDialogModel::matchedCount() const
{
    return std::count_if(m_mapping.begin(), m_mapping.end(),
                         [](const ColumnMapping &entry) { return entry.fieldName.has_value(); });
}

bool ImportDialogModel::isFullyMatched() const
{
    // An empty mapping counts as fully matched, 0 of 0.
    return matchedCount() == m_mapping.size();
}

QString ImportDialogModel::matchSummary() const
{
    const qint64 all = m_mapping.size();
    const qint64 matched = matchedCount();
    if (matched == all)
        return QStringLiteral("all ") + QString::number(all) + QStringLiteral(" matched");
    return QString::number(matched) + QStringLiteral(" of ") + QString::number(all) + QStringLiteral(" — ")
        + QString::number(all - matched) + QStringLiteral(" left out");
}

// Counts how many of the file's columns the engine would pair with fields of another table. It
// goes by the column names alone and leaves m_mapping, with its pairings made by hand, untouched.
qint64 ImportDialogModel::matchedCount(const QString &table) const
{
    QStringList columnNames;
    for (const ColumnMapping &entry : m_mapping)
        columnNames.append(entry.columnName);
    const QList<ColumnMapping> proposal = TransferEngine(m_session).suggestMapping(columnNames, table);
    return std::count_if(proposal.begin(), proposal.end(),
                         [](const ColumnMapping &entry) { return entry.fieldName.has_value(); });
}

std::optional<QString> ImportDialogModel::wrongTable() const
{
    if (m_mapping.isEmpty())
        return std::nullopt;
    const qint64 all = m_mapping.size();
    const qint64 matched = matchedCount();
    // Half is enough to keep quiet: 4 of 8 matched gives no warning, 3 of 8 does, as 6 is less
    // than 8. Doubling avoids the rounding of a division.
    if (2 * matched >= all)
        return std::nullopt;
    std::optional<std::pair<QString, qint64>> best;
    for (const Table &candidate : m_session.schema().visibleTables()) {
        if (candidate.name == m_table)
            continue;
        const qint64 score = matchedCount(candidate.name);
        // A rival must beat the present table, and on a tie the earlier one stays. With 3 matched
        // here and rivals scoring 3, 5 and 5, the first 5 is named.
        if (score > matched && (!best || score > best->second))
            best = std::pair(candidate.name, score);
    }
    QString text = QStringLiteral("Only ") + QString::number(matched) + QStringLiteral(" of these ")
        + QString::number(all) + QStringLiteral(" columns has a field of that name in “") + m_table
        + QStringLiteral("”.");
    if (best) {
        text += QStringLiteral(" “") + best->first + QStringLiteral("” would take ") + QString::number(best->second)
            + QStringLiteral(" of them.");
    }
    return text;
}

std::optional<Field> ImportDialogModel::field(const QString &name) const
{
    return TransferDialogChoices::field(m_session, m_table, name);
}

std::optional<QString> ImportDialogModel::sample(const ColumnMapping &entry) const
{
    if (!m_preview)
        return std::nullopt;
    for (const QStringList &row : m_preview->sampleRows) {
        // A row may be shorter than the others, and a stored mapping may carry an index this file
        // does not have. Such rows are skipped, since row.at() needs a valid index.
        if (entry.columnIndex < 0 || entry.columnIndex >= row.size())
            continue;
        const QString value = trimmedName(row.at(qsizetype(entry.columnIndex)));
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

// The list of saved imports.

QList<PresetEntry> ImportDialogModel::savedEntries() const
{
    return m_presets ? m_presets->entries(m_table) : QList<PresetEntry>();
}

std::optional<QString> ImportDialogModel::removableName() const
{
    return SavedSetups::removableName(m_presets, m_chosenSaved);
}

// Changes.

void ImportDialogModel::load(const QString &path)
{
    m_path = path;
    m_options.format = TransferFormat::guessed(path);
    // Detection replaces an encoding picked earlier; when it fails, the earlier one stays and
    // reload() reads with it.
    try {
        m_options.encoding = TransferEngine(m_session).detectEncoding(path);
    } catch (const BrevastolError &) {
        // The reading below says what is wrong with the file.
    }
    reload();
}

void ImportDialogModel::reload()
{
    // Old outcomes go first, so a changed setting leads out of the result view and a cured error
    // does not linger. Without a path nothing is read, but changed() still goes out, as the
    // setters rely on it.
    m_problem.reset();
    m_result.reset();
    if (m_path) {
        if (isDelimited()) {
            try {
                const TransferEngine engine(m_session);
                m_preview = engine.preview(*m_path, m_options, sampleSize);
                // The suggestion replaces the whole mapping, so pairings set through
                // setMappingField() do not survive a reload.
                m_mapping = engine.suggestMapping(m_preview->columnNames, m_table);
            } catch (const BrevastolError &error) {
                m_problem = error.message();
                m_preview.reset();
            } catch (const std::exception &error) {
                m_problem = QString::fromUtf8(error.what());
                m_preview.reset();
            }
        } else {
            // The file is not opened in this branch, so a fault in it shows up at the run. The
            // empty preview still counts as one for isPrimaryEnabled() and canSaveSettings().
            m_preview = TransferEngine::Preview::empty(m_options.encoding);
        }
    }
    emit changed();
}

void ImportDialogModel::setFormat(TransferFormat format)
{
    // This check, repeated in the setters below, saves more than a second reading: a needless
    // reload() would discard pairings made by hand.
    if (m_options.format == format)
        return;
    m_options.format = format;
    reload();
}

void ImportDialogModel::setEncoding(TransferEncoding encoding)
{
    if (m_options.encoding == encoding)
        return;
    m_options.encoding = encoding;
    reload();
}

void ImportDialogModel::setDelimiter(const QString &delimiter)
{
    if (m_options.delimiter == delimiter)
        return;
    m_options.delimiter = delimiter;
    reload();
}

void ImportDialogModel::setHasHeaderRow(bool hasHeaderRow)
{
    if (m_options.hasHeaderRow == hasHeaderRow)
        return;
    m_options.hasHeaderRow = hasHeaderRow;
    reload();
}

void ImportDialogModel::setTable(const QString &table)
{
    if (m_table == table)
        return;
    m_table = table;
    // The key field was picked from the former table and may not exist in the new one.
    m_keyField.clear();
    m_options.keyField.reset();
    reload();
}

void ImportDialogModel::setKeyField(const QString &keyField)
{
    if (m_keyField == keyField)
        return;
    m_keyField = keyField;
    // Two forms of one choice: empty text in m_keyField is no value in m_options. They must change
    // together, because the footers read the first and the engine is given the second. Without a
    // reload() the mapping stays as edited.
    m_options.keyField = keyField.isEmpty() ? std::nullopt : std::optional<QString>(keyField);
    emit changed();
}

void ImportDialogModel::applySaved(const ImportProfile &profile)
{
    m_options = profile.options;
    m_keyField = profile.options.keyField.value_or(QString());
    reload();
    // Must follow reload(), whose suggestion would overwrite the stored mapping. An empty one
    // leaves the suggestion in place. The second changed() is needed because the first went out
    // before the stored mapping was set.
    if (!profile.mapping.isEmpty()) {
        m_mapping = profile.mapping;
        emit changed();
    }
}

void ImportDialogModel::applyProfile(const std::optional<QUuid> &id)
{
    m_chosenProfile = id;
    if (!id) {
        emit changed();
        return;
    }
    const QList<ImportProfile> profiles = m_shelf.load();
    const auto found = std::find_if(profiles.begin(), profiles.end(),
                                    [&](const ImportProfile &profile) { return profile.id == *id; });
    if (found == profiles.end()) {
        emit changed();
        return;
    }
    // Set directly, as setTable() would read the file an extra time. It has to come before
    // applySaved(), whose reload() suggests a mapping for this table.
    m_table = found->table;
    applySaved(*found);
}

void ImportDialogModel::setMappingField(qsizetype position, const std::optional<QString> &fieldName)
{
    if (position < 0 || position >= m_mapping.size())
        return;
    // Empty text and no value both mean that the column is left out. Storing them alike keeps
    // matchedCount() right, since it counts any value that is present.
    const std::optional<QString> value = fieldName && !fieldName->isEmpty() ? fieldName : std::nullopt;
    if (m_mapping.at(position).fieldName == value)
        return;
    m_mapping[position].fieldName = value;
    emit changed();
}

// Saving the settings under a name.

bool ImportDialogModel::saveProfile()
{
    // A blank name is a way out, not an error: the prompt closes and nothing is saved. The return
    // value tells whether the prompt was closed, not whether a profile was kept.
    const QString name = trimmedName(m_naming.name);
    if (name.isEmpty()) {
        m_naming.close();
        emit changed();
        return true;
    }
    // Each save gets a fresh id. Outside delimited formats the mapping is stored empty, because
    // m_mapping may still hold the columns of an earlier reading.
    const ImportProfile profile{QUuid::createUuid(), name, m_table, m_options,
                                isDelimited() ? m_mapping : QList<ColumnMapping>()};
    try {
        m_shelf.save(profile);
    } catch (const BrevastolError &error) {
        // A set-up that was not kept must not look kept: the prompt stays open with the
        // reason and the typed name, and the dialog's choices stay as they are.
        m_naming.problem = error.message();
        emit changed();
        return false;
    }
    m_chosenProfile = profile.id;
    m_naming.close();
    emit changed();
    return true;
}

// The list of saved imports.

void ImportDialogModel::chooseSaved(const std::optional<QString> &name)
{
    if (m_chosenSaved == name)
        return;
    m_chosenSaved = name;
    // A name the store has no preset for still becomes the chosen one, but the settings stay as
    // they are; changed() is then emitted here, since applySaved() does not run.
    const std::optional<ImportProfile> profile = name && m_presets ? m_presets->value(*name) : std::nullopt;
    if (profile)
        applySaved(*profile);
    else
        emit changed();
}

void ImportDialogModel::removeChosen()
{
    const std::optional<QString> name = removableName();
    if (!name)
        return;
    SavedSetups::remove(*m_presets, *name);
    // The choice is dropped, while the settings it brought in stay in the dialog.
    m_chosenSaved.reset();
    emit changed();
}

void ImportDialogModel::duplicateChosen()
{
    if (!m_presets || !m_chosenSaved)
        return;
    // Nothing is chosen after a copy that could not be made.
    const std::optional<QString> copyName = SavedSetups::duplicate(*m_presets, *m_chosenSaved);
    if (copyName) {
        // Choosing the copy applies its stored settings, so edits made since the original was
        // chosen are replaced.
        chooseSaved(copyName);
    } else {
        m_chosenSaved.reset();
        emit changed();
    }
}

// The run.

void ImportDialogModel::runImport()
{
    if (!m_path)
        return;
    // The return above comes before show(), and the handlers below fall through to close(), so the
    // progress display is taken down after success, cancellation and error alike.
    if (m_progress)
        m_progress->show(QStringLiteral("Importing into ") + m_table + QStringLiteral("…"),
                         TransferProgressHooks::cancellableOptions());
    // Speaks for this run alone: m_result may still hold the result of an earlier one, so it
    // cannot tell whether m_finished is due.
    bool succeeded = false;
    try {
        TransferEngine engine(m_session);
        // JSON, XML and SQL name their own fields.
        const std::optional<QList<ColumnMapping>> mapping =
            isDelimited() ? std::optional<QList<ColumnMapping>>(m_mapping) : std::nullopt;
        ImportResult result = engine.importRecords(m_table, *m_path, m_options, mapping,
                                                   m_progress ? m_progress->report : TransferEngine::Progress());
        m_result = std::move(result);
        succeeded = true;
    } catch (const TransferCancelled &) {
        // The engine took the whole import back; the dialog looks as it did before.
    } catch (const BrevastolError &error) {
        // The preview and mapping stay, so the import can be tried again with the same choices.
        m_problem = error.message();
    } catch (const std::exception &error) {
        m_problem = QString::fromUtf8(error.what());
    }
    if (m_progress)
        m_progress->close();
    emit changed();
    // Comes last, when the progress display is closed and listeners have been told; a cancelled or
    // failed run does not get here.
    if (succeeded && m_finished)
        m_finished(*m_result);
}

} // namespace brevastol

#include "moc_ImportDialogModel.cpp"
