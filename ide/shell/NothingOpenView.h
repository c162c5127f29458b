#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLabel;

namespace brevastol {

class ProjectWorkspace;

// The editor area while no tab is active: the program's mark, the project's name, how many
// tables, forms and reports it has, and tiles into the project: the schema, a new table,
// and the data of the first table when there is one.
class NothingOpenView : public QWidget {
    Q_OBJECT
public:
    explicit NothingOpenView(ProjectWorkspace &workspace, QWidget *parent = nullptr);

    // "1 table · 0 forms · 2 reports".
    static QString summary(qsizetype tables, qsizetype forms, qsizetype reports);
    QString summaryText() const;
    // The tiles shown, in order.
    QList<QAbstractButton *> tiles() const;

    // What the tiles do.
    void openSchema();
    void addTable();
    void browseData();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    ProjectWorkspace &m_workspace;
    QLabel *m_name = nullptr;
    QLabel *m_summary = nullptr;
    QAbstractButton *m_schemaTile = nullptr;
    QAbstractButton *m_newTableTile = nullptr;
    QAbstractButton *m_browseTile = nullptr;
};

} // namespace brevastol
