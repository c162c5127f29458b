#pragma once

#include "assistant/ProjectReview.h"

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>


namespace brevastol {

// The rows of the review tab's list: for each weight that has findings, a heading and then
// its findings in the review's order. Every finding gets its own row, also when two share
// an id.
class ReviewTabRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { isHeadingRole = Qt::UserRole + 1, weightRole, countRole, findingRole };

    struct Row {
        bool isHeading = false;
        ProjectReview::Weight weight = ProjectReview::Weight::fault;
        // Of a heading: its weight's findings. Of a finding: its index in the findings.
        qsizetype number = 0;
    };

    using QAbstractListModel::QAbstractListModel;

    void setFindings(const QList<ProjectReview::Finding> &findings);
    const QList<ProjectReview::Finding> &findings() const { return m_findings; }
    const QList<Row> &rows() const { return m_rows; }
    // The finding a row shows; none for a heading.
    const ProjectReview::Finding *finding(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The symbol and colour of a weight.
    static QString symbol(ProjectReview::Weight weight);
    static QColor color(ProjectReview::Weight weight, const QWidget *widget);

private:
    QList<ProjectReview::Finding> m_findings;
    QList<Row> m_rows;
};

// Draws the headings and findings of the list; only rows on screen are drawn, and a row's
// height follows the wrapping of its texts at the list's width.
class ReviewTabDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ReviewTabDelegate(QListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int placeWidth = 190;

private:
    struct Layout {
        QRect where;
        QRect what;
        QRect fix;
        QRect chevron;
        int height = 0;
    };
    Layout layout(const ProjectReview::Finding &finding, int width) const;
    int width(const QStyleOptionViewItem &option) const;

    QPointer<QListView> m_view;
};

} // namespace brevastol
