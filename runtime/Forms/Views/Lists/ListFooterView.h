#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QTableView;

namespace brevastol {

class ElidedText;

// The strip of column summaries under a list's table: one label under each column,
// kept under its header section while columns move, change width or scroll sideways.
// Texts are given by column path, so a summary travels with its column.
class ListFooterView : public QWidget {
    Q_OBJECT
public:
    explicit ListFooterView(QWidget *parent = nullptr);

    // Starts following the table's header and sideways scrolling.
    void setTableView(QTableView *table);
    // Texts and alignments by column path; a column without one shows nothing, left.
    void show(const QHash<QString, QString> &texts, const QHash<QString, Qt::Alignment> &alignments);
    // One label per column position, in the order the user sees the columns.
    const QList<ElidedText *> &labels() const { return m_labels; }
    // Places the labels under the header sections.
    void placeLabels();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QTableView> m_table;
    QList<ElidedText *> m_labels;
    QHash<QString, QString> m_texts;
    QHash<QString, Qt::Alignment> m_alignments;
};

} // namespace brevastol
