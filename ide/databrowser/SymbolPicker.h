#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace brevastol {

class SymbolLibrary;
class SymbolGridModel;

// The sheet in which the developer chooses a symbol by name, or removes the one that is
// set. It edits one optional name its caller owns: "Use Symbol" and a double click hand
// the chosen name back, "Remove" hands back none, and Cancel, Escape or closing leave the
// caller's name as it was. The symbols, categories and search come from SymbolLibrary.
class SymbolPicker : public QDialog {
    Q_OBJECT
public:
    SymbolPicker(const std::optional<QString> &symbolName, const SymbolLibrary &library,
                 QWidget *parent = nullptr);
    explicit SymbolPicker(const std::optional<QString> &symbolName, QWidget *parent = nullptr);

    // Shows the sheet modally over the parent and writes the result into the binding.
    // Returns whether the binding changed hands (Use Symbol, double click or Remove).
    static bool choose(std::optional<QString> &symbolName, QWidget *parent);

    // What the sheet hands back once it has ended with Use Symbol, a double click or Remove.
    const std::optional<QString> &result() const { return m_result; }
    const std::optional<QString> &chosen() const { return m_chosen; }
    QString query() const;
    const QString &category() const { return m_category; }

    void setQuery(const QString &query);
    void setCategory(const QString &id);
    void choose(const QString &name);
    // The chosen name handed back; the sheet ends accepted.
    void useSymbol();
    // No name handed back; the sheet ends accepted.
    void removeSymbol();

    QLineEdit *searchField() const { return m_search; }
    QListWidget *categoryList() const { return m_categories; }
    QListView *grid() const { return m_grid; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *useButton() const { return m_use; }
    QLabel *noResultsLabel() const { return m_nothing; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshResults();
    void refreshFooter();

    const SymbolLibrary &m_library;
    std::optional<QString> m_initial;
    std::optional<QString> m_chosen;
    std::optional<QString> m_result;
    QString m_category = QStringLiteral("all");

    QLineEdit *m_search = nullptr;
    QListWidget *m_categories = nullptr;
    QStackedWidget *m_area = nullptr;
    QListView *m_grid = nullptr;
    SymbolGridModel *m_model = nullptr;
    QLabel *m_nothing = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_chosenName = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_use = nullptr;
};

} // namespace brevastol
