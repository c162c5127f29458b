#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace brevastol {

class FormObjectListRow;

// The list of a form's objects under the inspector: "OBJECTS" with their count, then one
// row per object in the form's order (the kind's symbol, the name, the binding), the
// selected one marked. A click on a row announces the object's id.
class FormObjectListView : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString id;
        QString name;
        QString symbol;
        std::optional<QString> binding;

        bool operator==(const Entry &) const = default;
    };

    explicit FormObjectListView(QWidget *parent = nullptr);
    // The rows are kept while the objects' ids stay the same.
    void setEntries(const QList<Entry> &entries, const std::optional<QString> &selectedID);
    const QList<FormObjectListRow *> &rows() const { return m_rows; }
    QLabel *countLabel() const { return m_count; }
    QLabel *emptyLabel() const { return m_empty; }

signals:
    void chosen(const QString &id);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showLook();

    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<FormObjectListRow *> m_rows;
};

class FormObjectListRow : public QWidget {
    Q_OBJECT
public:
    explicit FormObjectListRow(QWidget *parent = nullptr);
    void setEntry(const FormObjectListView::Entry &entry, bool selected);
    const FormObjectListView::Entry &entry() const { return m_entry; }
    bool isSelected() const { return m_selected; }
    QLabel *nameLabel() const { return m_name; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    FormObjectListView::Entry m_entry;
    bool m_selected = false;
    QLabel *m_symbol = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_binding = nullptr;
};

} // namespace brevastol
