#pragma once

#include "workspace/ConsoleMessage.h"

#include <QAbstractListModel>
#include <QListView>

namespace brevastol {

class ProjectWorkspace;

// The workspace console as rows for a list view, following every change of the console:
// an appended line is one inserted row, a line counted up again one changed row.
class ConsoleModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { kindRole = Qt::UserRole, placeRole, chatterRole, repeatsRole };

    explicit ConsoleModel(ProjectWorkspace &workspace, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const ConsoleMessage &message(int row) const;

private:
    void follow();

    ProjectWorkspace &m_workspace;
    QList<QUuid> m_ids;
};

// The messages of the workspace console, newest at the bottom: a symbol and colour by
// kind, the text in a small fixed-width font that wraps, a repeat count after a line that
// came several times. A message about a script line is a link that opens the script
// there. Rows can be selected and copied; the console scrolls to the newest message
// whenever the number of messages changes.
class ConsoleView : public QListView {
    Q_OBJECT
public:
    explicit ConsoleView(ProjectWorkspace &workspace, QWidget *parent = nullptr);

    ConsoleModel *consoleModel() const { return m_model; }
    // The symbol and colour role of a kind, as the rows draw them.
    static QString symbol(ConsoleMessage::Kind kind);
    // The text of the selected rows, one per line, as Copy puts it on the clipboard.
    QString selectedText() const;
    // The rectangle of a row's link text; empty for a row without a place.
    QRect linkRect(int row) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ProjectWorkspace &m_workspace;
    ConsoleModel *m_model = nullptr;
    int m_lastCount = 0;
};

} // namespace brevastol
