#pragma once

#include "Data/Presets/SavedSearch.h"
#include "Forms/Views/Searches/RuleRow.h"

#include <QFrame>
#include <QList>
#include <functional>

class QPushButton;
class QVBoxLayout;

namespace brevastol {

// One block of a find on a soft card: its rules, "where" before the first and "and"
// before each further one, each with a minus; then "Add a condition" and, when the
// block may go, "Remove this block". Every edit hands a changed copy of the block up.
// Shown the block again, the card keeps the rows of rules it already has.
class BlockCard : public QFrame {
    Q_OBJECT
public:
    using Change = std::function<void(const SavedSearch::Block &block)>;

    BlockCard(QStringList paths, RuleRow::FieldLookup field, Change change, std::function<void()> removeBlock,
              QWidget *parent = nullptr);

    void display(const SavedSearch::Block &block, bool canRemove);
    const SavedSearch::Block &block() const { return m_block; }
    QList<RuleRow *> rows() const { return m_rows; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void hand(const SavedSearch::Block &block);

    QStringList m_paths;
    RuleRow::FieldLookup m_field;
    Change m_change;
    std::function<void()> m_removeBlock;
    SavedSearch::Block m_block;
    QList<QUuid> m_shownIds;
    QVBoxLayout *m_lines = nullptr;
    QList<RuleRow *> m_rows;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
};

} // namespace brevastol
