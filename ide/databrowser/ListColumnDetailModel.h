#pragma once

#include "FormModel/Lists/ListColumn.h"

#include <QColor>
#include <QStringList>
#include <optional>

namespace brevastol {

class ListConfiguratorModel;

// The Columns part of the list configurator, without its widgets: the list object's
// columns, the fields a column can show, and every change of a column, each handed to
// the sheet's `update`. A column is known here by its path, which no two columns share
// as long as columns are added and re-pointed through this part. A change aimed at a
// column position the list no longer has does nothing.
class ListColumnDetailModel {
public:
    static constexpr double newWidth = 120;
    static constexpr double smallestWidth = 30;
    static constexpr int relatedFieldLimit = 6;

    explicit ListColumnDetailModel(ListConfiguratorModel &sheet) : m_sheet(sheet) {}

    QList<ListColumn> columns() const;
    std::optional<qsizetype> chosenIndex() const;
    // The list table's visible fields, then the first six fields of each related table
    // behind the relationship's name and a point; less the paths other columns show,
    // `keeping` staying on offer.
    QStringList offeredPaths(const std::optional<QString> &keeping = std::nullopt) const;

    // Appends a column for the path and chooses it.
    void addColumn(const QString &path);
    // Removes the chosen column and chooses the first other one.
    void removeChosen();
    void moveColumn(qsizetype from, qsizetype to);

    void setPath(qsizetype index, const QString &path);
    void setTitle(qsizetype index, const QString &title);
    void setSummary(qsizetype index, const std::optional<ListColumnSummary> &summary);
    void setWidth(qsizetype index, double width);
    void setAlignment(qsizetype index, const std::optional<ObjectAlignment> &alignment);
    void setEditable(qsizetype index, bool editable);
    void setCustomColor(qsizetype index, bool custom);
    void setColor(qsizetype index, const QColor &color);

    QString emptyTitle() const;
    QString emptyDescription() const;
    static QString editingFooter(const ListColumn &column);
    static QString summaryTitle(const std::optional<ListColumnSummary> &summary);

private:
    void change(qsizetype index, const std::function<void(ListColumn &)> &edit);

    ListConfiguratorModel &m_sheet;
};

} // namespace brevastol
