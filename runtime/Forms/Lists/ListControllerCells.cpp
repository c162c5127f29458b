/*
 * Turns records into the texts, colours and tips of the list's cells, and takes typed text and
 * chosen files back into the records. For each cell, data reads the record from the row window and
 * formats its value by the type of the column's field. commitEdit goes the other way: it converts
 * the text, saves the record, keeps a refusal as the edit problem that data then marks, and
 * refreshes the footer before scripts hear of the change. File cells have a path of their own, in
 * which a menu built from the cell's state leads to opening, saving, replacing or clearing the
 * stored file.
 */
#include "Forms/Lists/ListController.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/RecordValueReader.h"
#include "Data/Queries/TypedText.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormEventDelivery.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Kit/LookColors.h"
#include "FormModel/Look/FormBackground.h"
#include "FormModel/Lists/ListColumnSummaryValue.h"
#include "Forms/FormWindows/ValueDisplay.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/TextPieces.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <exception>

namespace brevastol {

namespace {

// Booleans are let in so that they reach numberText as 0 or 1 instead of ending as empty text.
bool isNumber(const QVariant &value)
{
    return value.metaType().id() == QMetaType::Bool || isNumericVariant(value);
}

bool holdsFiles(const std::optional<Field> &field)
{
    return field && (field->type == FieldType::image || field->type == FieldType::file);
}

// The order of the tests matters. An amount wanted as money leaves at the first one; otherwise it
// falls through and is written like a decimal with the field's scale. Booleans become a tick or a
// dash, and a number without a known field gets the general description.
QString numberText(double number, const std::optional<Field> &field, bool asMoney)
{
    if (field && field->type == FieldType::amount && asMoney)
        return ValueDisplay::money(number, FieldCodec::clampedScale(field->scale));
    if (field && (field->type == FieldType::amount || field->type == FieldType::decimal))
        return RecordValueReader::formatted(number, field->scale);
    if (field && field->type == FieldType::boolean)
        return number != 0 ? QStringLiteral("✓") : QStringLiteral("—");
    return FieldCodec::describeNumber(number);
}

QString cellText(const QVariant &value, const std::optional<Field> &field, bool asMoney)
{
    // Missing and null values give empty text, as does any type not handled below, so a cell never
    // shows a placeholder for a value it cannot write out.
    if (!value.isValid() || FieldCodec::isNullObject(value))
        return QString();
    const int type = value.metaType().id();
    if (type == QMetaType::QString)
        return value.toString();
    if (type == QMetaType::QDateTime)
        return RecordValueReader::describe(value, field);
    if (isNumber(value))
        return numberText(value.toDouble(), field, asMoney);
    return QString();
}

Qt::Alignment qtAlignment(ObjectAlignment alignment)
{
    switch (alignment) {
    case ObjectAlignment::leading: return Qt::AlignLeft;
    case ObjectAlignment::center: return Qt::AlignHCenter;
    case ObjectAlignment::trailing: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

} // namespace

// MARK: Texts

QString ListController::describe(const QVariant &value, const std::optional<Field> &field)
{
    // The display form, in which amounts appear as money.
    return cellText(value, field, true);
}

QString ListController::plain(const QVariant &value, const std::optional<Field> &field)
{
    // The form handed to the cell editor: an amount comes as a bare number, without its money
    // formatting.
    return cellText(value, field, false);
}

Qt::Alignment ListController::alignment(const ListColumn &column, const std::optional<Field> &field)
{
    // An alignment set on the column wins; otherwise it follows from the field.
    return qtAlignment(column.alignment.value_or(ListColumn::automaticAlignment(field)));
}

std::optional<Field> ListController::field(const ListColumn &column) const
{
    // Without a table there is nothing to resolve the path against. Callers accept the missing
    // field and format the value by its own type.
    const std::optional<QString> table = listTableName();
    if (!table)
        return std::nullopt;
    return m_runtime.session().schema().field(column.path, *table);
}

bool ListController::isEditable(const ListColumn &column) const
{
    // Three things must hold: the column allows editing, its path has no dot, and the path names a
    // stored field of the list's table. A column marked editable can therefore still be fixed.
    if (!column.isEditable.value_or(false) || column.path.contains(QLatin1Char('.')))
        return false;
    const std::optional<QString> table = listTableName();
    return table && m_runtime.session().schema().storedField(*table, column.path);
}

QString ListController::shownText(const ListColumn &column, BrevastolRecord &record) const
{
    const std::optional<Field> resolved = field(column);
    const QVariant value = RecordValueReader::value(column.path, record, m_runtime.session());
    // For a file column the text is the file's name, or empty if the reader delivers no file. The
    // dash that data shows for an empty file cell is left out here.
    if (holdsFiles(resolved))
        return value.metaType() == QMetaType::fromType<StoredFile>() ? value.value<StoredFile>().name : QString();
    return describe(value, resolved);
}

std::optional<ListColumn> ListController::searchColumn() const
{
    // Searching follows the first sort column. If nothing is sorted, or the sort key matches no
    // defined column, the first defined column is used instead.
    if (m_container && !m_sortDescriptors.isEmpty()) {
        const QString &key = m_sortDescriptors.first().key;
        for (const ListColumn &column : definedColumns()) {
            if (column.path == key)
                return column;
        }
    }
    const QList<ListColumn> columns = definedColumns();
    if (columns.isEmpty())
        return std::nullopt;
    return columns.first();
}

// MARK: The cells of the table model

QVariant ListController::data(const QModelIndex &index, int role) const
{
    // Rows are checked against m_shownCount and not against the row window's own count, so a row
    // outside the shown range gets no data.
    if (!index.isValid() || index.column() >= m_columns.size() || index.row() >= m_shownCount)
        return {};
    const ListColumn &column = m_columns.at(index.column());
    const std::optional<Field> resolved = field(column);
    const bool isFileCell = holdsFiles(resolved);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case FileRole: {
        // Fetching a record is not a const operation on the row window, while the model's data
        // method must be const, hence the cast.
        const RecordPointer record = const_cast<RowWindow &>(m_rows).record(index.row());
        if (isFileCell) {
            const FileCell cell = fileCell(column, record);
            if (role == FileRole)
                return cell.file ? QVariant::fromValue(*cell.file) : QVariant();
            // An empty file cell shows a dash, while a stored file without a name shows
            // “(unnamed)”, so the two can be told apart.
            if (!cell.file)
                return QStringLiteral("—");
            return cell.file->name.isEmpty() ? QStringLiteral("(unnamed)") : cell.file->name;
        }
        // A text cell has no file to offer, so FileRole gets an invalid value, while a row without
        // a record gets empty text for display and editing.
        if (role == FileRole || !record)
            return role == FileRole ? QVariant() : QVariant(QString());
        const QVariant value = RecordValueReader::value(column.path, *record, m_runtime.session());
        return role == Qt::EditRole ? plain(value, resolved) : describe(value, resolved);
    }
    case IsFileCellRole: return isFileCell;
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignment(column, resolved) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The refused edit is tested first, so its tint wins over the column's own colour. It is
        // found by row number and column path, the pair that commitEdit stores.
        if (m_editProblem && m_editProblem->row == index.row() && m_editProblem->column == column.path) {
            QColor red = LookColors::current().hue(LookColors::Hue::red);
            red.setAlphaF(0.18f);
            return red;
        }
        if (column.backgroundColor)
            return FormBackground::color(*column.backgroundColor);
        // File cells get no background of their own for being changeable.
        if (!isFileCell && isEditable(column))
            return LookColors::current().textBackground;
        return {};
    case Qt::ToolTipRole:
        // On the cell of a refused edit the reason replaces the file tip.
        if (m_editProblem && m_editProblem->row == index.row() && m_editProblem->column == column.path)
            return m_editProblem->message;
        if (isFileCell) {
            const FileCell cell = fileCell(column, const_cast<RowWindow &>(m_rows).record(index.row()));
            if (cell.file)
                return cell.file->name + QStringLiteral(" · ") + cell.file->readableSize();
        }
        return {};
    default: return {};
    }
}

// MARK: Committing an edit

void ListController::commitEdit(const QString &text, const ListColumn &column, qint64 row)
{
    const RecordPointer record = m_rows.record(row);
    if (!record)
        return;
    DatabaseSession &session = m_runtime.session();
    // Read before the write, because the check for a real change and the event both need the old
    // value.
    const SQLiteValue previous = record->storedValue(column.path);
    const std::optional<Field> stored = session.schema().storedField(record->tableName(), column.path);
    std::optional<BrevastolError> refusal;
    try {
        // Conversion, writing and saving share one try, so an exception from any of them becomes
        // the same kind of refusal. For a path that is no stored field, the text is passed on as
        // it is, and empty text leaves the value invalid.
        QVariant value;
        if (stored)
            value = TypedText::value(text, *stored, record->tableName());
        else if (!text.isEmpty())
            value = text;
        m_runtime.writeBoundValue(FormValue::fromVariant(value), column.path, record);
        session.save(record);
    } catch (const std::exception &error) {
        refusal = ApplicationRuntime::asBrevastolError(error);
    }
    // Remembered before the problem is replaced or cleared, because the row that loses its mark
    // has to be redrawn as well.
    const std::optional<qint64> formerProblemRow =
        m_editProblem ? std::optional<qint64>(m_editProblem->row) : std::nullopt;
    if (refusal) {
        m_editProblem = EditProblem{row, column.path, refusal->message()};
        m_runtime.report(*refusal);
    } else {
        m_editProblem.reset();
    }
    if (m_container && !m_columns.isEmpty()) {
        const int lastColumn = int(m_columns.size() - 1);
        emit dataChanged(index(int(row), 0), index(int(row), lastColumn));
        // If row 2 held the old problem and row 5 was edited, both rows are redrawn; if row 5 held
        // it, one signal is enough. The range check covers a list that has become shorter since
        // the problem was noted.
        if (formerProblemRow && *formerProblemRow != row && *formerProblemRow < m_shownCount)
            emit dataChanged(index(int(*formerProblemRow), 0), index(int(*formerProblemRow), lastColumn));
    }
    refreshFooter();
    // Scripts hear of an edit only if it was accepted and changed the stored value, so confirming
    // a cell without altering it delivers nothing.
    if (refusal || !m_dispatchesEvents || record->storedValue(column.path) == previous)
        return;
    // Scripts get the null object as the previous value unless the old one can be converted, so
    // the entry is always filled.
    QVariant previousValue = FieldCodec::nullObject();
    const std::optional<QString> table = listTableName();
    if (const auto listField = table ? session.schema().storedField(*table, column.path) : std::nullopt) {
        const QVariant converted = FieldCodec::javaScriptValue(previous, *listField);
        if (converted.isValid())
            previousValue = converted;
    }
    FormEventDelivery::deliver(FormEvent::onCellChanged, m_instance, m_object.name, std::nullopt,
                               {{QStringLiteral("column"), column.path},
                                {QStringLiteral("record"), QVariant::fromValue(record)},
                                {QStringLiteral("previous"), previousValue}},
                               m_runtime);
}

// MARK: The footer

bool ListController::hasFooter() const
{
    // One column with a summary is enough to call for a footer.
    for (const ListColumn &column : definedColumns()) {
        if (column.summary)
            return true;
    }
    return false;
}

void ListController::refreshFooter()
{
    const std::optional<QString> table = listTableName();
    if (!m_container || !hasFooter() || !table)
        return;
    DatabaseSession &session = m_runtime.session();
    const std::optional<Query> scripted = m_instance.listQuery(m_object.name);
    // A list that follows a relationship, with neither its own table nor a scripted query, hands
    // its records to the summary directly. In other cases this stays empty, and the summary gets
    // the table and the scripted query, if there is one.
    std::optional<QList<RecordPointer>> inMemory;
    if (relationshipStep() && !m_object.settings.listTable && !scripted)
        inMemory = m_rows.allRecords();
    QHash<QString, QString> texts;
    QHash<QString, Qt::Alignment> alignments;
    for (const ListColumn &column : definedColumns()) {
        const std::optional<Field> resolved = session.schema().field(column.path, *table);
        // Alignments are collected for each column, but texts only for columns with a summary,
        // which is why this comes before the check.
        alignments.insert(column.path, alignment(column, resolved));
        if (!column.summary)
            continue;
        const QVariant value =
            ListColumnSummaryValue::value(*column.summary, column.path, *table, scripted, inMemory, session);
        QString text;
        // A count is not a value of the column's field, so it bypasses the field's formatting: 12
        // rows in an amount column read as 12 and not as money.
        if (*column.summary == ListColumnSummary::count)
            text = isNumber(value) ? QString::number(value.toLongLong()) : QString();
        else
            text = describe(value, resolved);
        texts.insert(column.path, text);
    }
    m_container->showFooter(texts, alignments);
}

// MARK: File cells

ListController::FileCell ListController::fileCell(const ListColumn &column, const RecordPointer &record) const
{
    // A missing record gives a cell without a file, and so does a stored value that is not a blob
    // or is an empty one. Whether the cell may change depends on the column and the list's table,
    // not on a file being there.
    FileCell cell;
    if (record) {
        const SQLiteValue stored = record->storedValue(column.path);
        if (stored.kind() == SQLiteValue::Kind::blob && !stored.asBlob().isEmpty())
            cell.file = StoredFile::read(stored.asBlob());
    }
    cell.mayChange = column.isEditable.value_or(false) && listTableName().has_value();
    return cell;
}

QList<ListController::FileMenuItem> ListController::fileMenu(const FileCell &cell)
{
    using Action = FileMenuItem::Action;
    // A changeable cell with a file offers all four items, and a fixed one with a file just
    // opening and saving. An empty changeable cell offers “Choose…” alone, and an empty fixed one
    // gives an empty menu.
    QList<FileMenuItem> items;
    if (cell.file) {
        items.append({Action::open, QStringLiteral("Open")});
        items.append({Action::saveAs, QStringLiteral("Save as…")});
    }
    if (cell.mayChange)
        items.append({Action::replace, cell.file ? QStringLiteral("Replace…") : QStringLiteral("Choose…")});
    if (cell.file && cell.mayChange)
        items.append({Action::remove, QStringLiteral("Delete"), true});
    return items;
}

void ListController::performFileAction(FileMenuItem::Action action, const ListColumn &column,
                                       const RecordPointer &record)
{
    // The cell is read again from the record, so the checks below apply to its state now and not
    // to the state when the menu was built.
    const FileCell cell = fileCell(column, record);
    switch (action) {
    case FileMenuItem::Action::open: openFile(cell.file); break;
    case FileMenuItem::Action::saveAs: saveFile(cell.file); break;
    case FileMenuItem::Action::replace:
        if (cell.mayChange)
            chooseFile(column, record);
        break;
    case FileMenuItem::Action::remove:
        if (cell.mayChange && cell.file)
            clearFile(column, record);
        break;
    }
}

void ListController::openFile(const std::optional<StoredFile> &file)
{
    if (!file)
        return;
    // Keeps just the last part of the stored name, so “docs/plan.txt” becomes “plan.txt”. An empty
    // name and the two dot names cannot serve as a file name and are replaced.
    QString name = QFileInfo(file->name).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("file");
    // A fresh private folder per file: a name chosen by whoever stored the file never
    // lands in a shared place another user could have prepared.
    QTemporaryDir folder;
    // The folder has to outlast this method, because the program that opens the file may read it
    // after the call has returned.
    folder.setAutoRemove(false);
    bool opened = false;
    if (folder.isValid()) {
        const QString path = QDir(folder.path()).filePath(name);
        QSaveFile out(path);
        // A short write counts as a failure. The commit must come before the file is opened, since
        // QSaveFile puts the content under its final name only then.
        if (out.open(QIODevice::WriteOnly) && out.write(file->bytes) == file->bytes.size() && out.commit()) {
            try {
                opened = desktopHost()->openFile(path);
            } catch (const std::exception &) {
                opened = false;
            }
        }
    }
    // A missing folder, a failed write and a desktop that refuses or throws all end in this one
    // message.
    if (!opened)
        m_runtime.report(BrevastolError(QStringLiteral("“%@” could not be opened."), {name}));
}

void ListController::saveFile(const std::optional<StoredFile> &file)
{
    const std::shared_ptr<ApplicationDialogs> dialogs = m_runtime.windowSystem().dialogs;
    if (!file || !dialogs)
        return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::save;
    request.name = file->name.isEmpty() ? QStringLiteral("file") : file->name;
    const std::optional<QString> path = dialogs->chooseFile(request);
    // No path means that the user chose none, so this ends quietly without a report.
    if (!path)
        return;
    // QSaveFile writes to a temporary file and renames it on commit, so a failed save leaves an
    // existing file at this path as it was.
    QSaveFile out(*path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file->bytes) != file->bytes.size() || !out.commit())
        m_runtime.report(BrevastolError(QStringLiteral("The file could not be saved: %@"), {out.errorString()}));
}

void ListController::chooseFile(const ListColumn &column, const RecordPointer &record)
{
    const std::shared_ptr<ApplicationDialogs> dialogs = m_runtime.windowSystem().dialogs;
    if (!record || !dialogs)
        return;
    const std::optional<QString> path = dialogs->chooseFile(FilePanelRequest{});
    if (!path)
        return;
    try {
        // Reading the file, with largestFile as its limit, is inside the try, so a file that
        // cannot be taken in is reported and the record keeps its old value.
        const StoredFile chosen = StoredFile::open(*path, StoredFile::largestFile);
        record->setStoredValue(SQLiteValue::blob(chosen.storage()), column.path);
        m_runtime.session().save(record);
    } catch (const std::exception &error) {
        report(error);
    }
    // Reached after a failure too, because the record may already hold the new value when saving
    // fails.
    reload();
}

void ListController::clearFile(const ListColumn &column, const RecordPointer &record)
{
    if (!record)
        return;
    try {
        // Clearing stores null and not an empty blob, though fileCell would read either as having
        // no file.
        record->setStoredValue(SQLiteValue::null(), column.path);
        m_runtime.session().save(record);
    } catch (const std::exception &error) {
        report(error);
    }
    reload();
}

void ListController::report(const std::exception &error)
{
    // The list's methods send caught exceptions through here, so the runtime receives one error
    // type whatever was thrown.
    m_runtime.report(ApplicationRuntime::asBrevastolError(error));
}

} // namespace brevastol
