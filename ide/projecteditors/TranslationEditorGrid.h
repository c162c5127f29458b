#pragma once

#include "Support/RuntimeText.h"
#include "Translations/TranslatableTexts.h"

#include <QAbstractTableModel>
#include <QList>

namespace brevastol {

class TranslationsDocument;

// The rows of the translations grid, one per text: where it stands, the base text, and the
// translation cell of the current language. A refresh with the same language keeps the rows
// that stay, removes and inserts only the others and announces changed data, never a reset,
// so the cell being edited (and the next one) keeps its editor.
class TranslationEditorGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    using Language = RuntimeText::Language;
    using Text = TranslatableTexts::Text;
    enum Column { whereColumn, baseColumn, languageColumn };

    explicit TranslationEditorGrid(TranslationsDocument &translations, QObject *parent = nullptr);

    // Both lists are in the collector's order, so the old rows that stay keep their order.
    void show(const QList<Text> &rows, Language language, const QString &baseHeader);
    const QList<Text> &rows() const { return m_rows; }
    Language language() const { return m_language; }
    // How many times the rows were reset rather than updated.
    qint64 resets() const { return m_resets; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The ✓ of a row's cell.
    void confirm(int row);

private:
    TranslationsDocument &m_translations;
    QList<Text> m_rows;
    Language m_language = Language::english;
    bool m_hasLanguage = false;
    QString m_baseHeader;
    qint64 m_resets = 0;
};

} // namespace brevastol
