#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace brevastol {

// The fixed list of a choice object: one field per choice with a button that removes
// it, a field with a button that adds a choice, and a note on what is stored. While the
// choices come from a table it shows only a note saying so. It writes nothing itself:
// every change hands the whole new list to `update`.
//
// `setChoices` takes the list as stored; rows are kept while their number stays, and a row
// being typed in keeps its text, so a refresh after each keystroke does not disturb it.
class FixedChoicesEditor : public QWidget {
    Q_OBJECT
public:
    using Update = std::function<void(const QStringList &choices)>;

    explicit FixedChoicesEditor(Update update, QWidget *parent = nullptr);

    void setChoices(const QStringList &choices, bool isDisabled);
    const QStringList &choices() const { return m_choices; }
    bool isDisabled() const { return m_isDisabled; }

    // Adds what the add field holds, trimmed of spaces; nothing when that is empty.
    void add();

    QLineEdit *addField() const { return m_addField; }
    QToolButton *addButton() const { return m_addButton; }
    QList<QLineEdit *> rowFields() const { return m_rowFields; }
    QList<QToolButton *> removeButtons() const { return m_removeButtons; }
    QLabel *note() const { return m_note; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuildRows();
    void showLook();
    void followAddField();

    Update m_update;
    QStringList m_choices;
    bool m_isDisabled = false;
    QLabel *m_title = nullptr;
    QLabel *m_disabledNote = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowLayout = nullptr;
    QList<QLineEdit *> m_rowFields;
    QList<QToolButton *> m_removeButtons;
    QWidget *m_addRow = nullptr;
    QLineEdit *m_addField = nullptr;
    QToolButton *m_addButton = nullptr;
    QLabel *m_note = nullptr;
};

} // namespace brevastol
