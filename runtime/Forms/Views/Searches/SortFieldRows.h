#pragma once

#include "Data/Queries/QueryOrder.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;
class QVBoxLayout;

namespace brevastol {

// A sort order edited in place: one numbered row per sort field with its field, its
// direction and a remove button, then "Add a field to sort by". It keeps nothing: the
// caller shows it the current order and gets the whole changed order after each edit.
// A row's field that is not among the offered paths stays until another is chosen.
class SortFieldRows : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(const QList<QueryOrder> &orders)>;

    SortFieldRows(QStringList paths, Changed changed, QWidget *parent = nullptr);

    // Builds the rows afresh from the order.
    void display(const QList<QueryOrder> &orders);
    const QList<QueryOrder> &orders() const { return m_orders; }
    QPushButton *addButton() const { return m_add; }

private:
    QWidget *makeRow(qsizetype index);
    void edit(const QList<QueryOrder> &orders);

    QStringList m_paths;
    Changed m_changed;
    QList<QueryOrder> m_orders;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace brevastol
