/*
 * Feeds a Qt view with one row per text and reads the translation column live from the
 * translations document. Rows enter only through show(), which compares the new list with the held
 * one by key and turns the difference into row removals, insertions or a full reset. Edits go the
 * other way: setData() and confirm() hand the row's text to TranslationCell, which works on the
 * document, and m_rows stays as it is until the next show().
 */
#include "projecteditors/TranslationEditorGrid.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"

#include "projecteditors/TranslationCell.h"
#include "projecteditors/TranslationCellDelegate.h"
#include "projecteditors/TranslationEditorModel.h"
#include "workspace/TranslationsDocument.h"

#include <QApplication>
#include <QSet>

namespace brevastol {

TranslationEditorGrid::TranslationEditorGrid(TranslationsDocument &translations, QObject *parent)
    : QAbstractTableModel(parent), m_translations(translations)
{
}

void TranslationEditorGrid::show(const QList<Text> &rows, Language language, const QString &baseHeader)
{
    // Worked out before the members are overwritten. Where it is read at the end, only the base
    // header can differ, because a language change has returned by then.
    const bool headersChanged = baseHeader != m_baseHeader || !m_hasLanguage || language != m_language;
    m_baseHeader = baseHeader;
    if (!m_hasLanguage || language != m_language) {
        // Another column: nothing of the old one stays.
        beginResetModel();
        m_rows = rows;
        m_language = language;
        m_hasLanguage = true;
        endResetModel();
        ++m_resets;
        return;
    }

    QSet<QString> kept;
    for (const Text &text : rows)
        kept.insert(text.key);
    // Rows that went, in runs from the bottom up.
    for (qsizetype end = m_rows.size() - 1; end >= 0;) {
        // Going upwards leaves the indices still to be checked unshifted. With old rows a b c d
        // and new rows a d, d stays, c starts a run that grows to b, rows 1 to 2 go in one step,
        // and a stays.
        if (kept.contains(m_rows.at(end).key)) {
            --end;
            continue;
        }
        qsizetype start = end;
        while (start > 0 && !kept.contains(m_rows.at(start - 1).key))
            --start;
        beginRemoveRows({}, int(start), int(end));
        m_rows.remove(start, end - start + 1);
        endRemoveRows();
        end = start - 1;
    }
    // The rows left are in the new order unless the design reordered its texts; then
    // nothing can be kept.
    qsizetype next = 0;
    // Checks that the rows left appear in the new list in the same order. Left c a against new a b
    // c matches only c, so next ends at 1 rather than 2 and the model resets. A key held more
    // often than it is listed ends here too.
    for (const Text &text : rows) {
        if (next < m_rows.size() && m_rows.at(next).key == text.key)
            ++next;
    }
    if (next != m_rows.size()) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        ++m_resets;
        return;
    }
    // Before each step the rows above index already match the new list, so a differing key means a
    // new row. For a d against a x d, x goes in at 1 and d then matches at 2.
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (index < m_rows.size() && m_rows.at(index).key == rows.at(index).key)
            continue;
        beginInsertRows({}, int(index), int(index));
        m_rows.insert(index, rows.at(index));
        endInsertRows();
    }
    // The keys agree by now, but kept rows may still hold an older base text or context. States
    // can change without the rows changing, so all rows are announced.
    m_rows = rows;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, languageColumn));
    if (headersChanged)
        emit headerDataChanged(Qt::Horizontal, 0, languageColumn);
}

int TranslationEditorGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TranslationEditorGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TranslationEditorGrid::data(const QModelIndex &index, int role) const
{
    // The row is checked as well, since an index may outlive the row it was made for.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Text &text = m_rows.at(index.row());
    switch (index.column()) {
    case whereColumn:
        if (role == Qt::DisplayRole)
            return TranslationEditorModel::whereText(text.key);
        if (role == Qt::ToolTipRole)
            return text.context;
        if (role == Qt::FontRole)
            return LookFont::style(LookFont::TextStyle::caption).qfont();
        if (role == Qt::ForegroundRole)
            return LookColors::from(QApplication::palette()).secondaryLabel;
        return {};
    case baseColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return text.baseText;
        if (role == Qt::ToolTipRole)
            return text.context;
        return {};
    case languageColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return TranslationCell::stored(m_translations, m_language, text);
        if (role == TranslationCellDelegate::stateRole)
            return int(TranslationCell::state(m_translations, m_language, text));
        if (role == TranslationCellDelegate::baseTextRole)
            return text.baseText;
        return {};
    default: return {};
    }
}

bool TranslationEditorGrid::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Refusing the base column here is what keeps it read-only, although flags() lets it open an
    // editor.
    if (!index.isValid() || index.column() != languageColumn || role != Qt::EditRole || index.row() >= m_rows.size())
        return false;
    // Taken before the commit: the refresh it causes may change the rows.
    const Text text = m_rows.at(index.row());
    TranslationCell::commit(m_translations, m_language, text, value.toString());
    return true;
}

Qt::ItemFlags TranslationEditorGrid::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The base text opens a read-only field, so it can be selected and copied.
    if (index.column() == languageColumn || index.column() == baseColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

QVariant TranslationEditorGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case whereColumn: return T(QStringLiteral("Where"));
    case baseColumn: return m_baseHeader;
    case languageColumn: return m_hasLanguage ? TranslationEditorModel::label(m_language) : QString();
    default: return {};
    }
}

void TranslationEditorGrid::confirm(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // A copy, so the text stays whole should the call lead to a show() that replaces m_rows.
    const Text text = m_rows.at(row);
    TranslationCell::confirm(m_translations, m_language, text);
}

} // namespace brevastol

#include "moc_TranslationEditorGrid.cpp"
