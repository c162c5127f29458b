#pragma once

#include "Data/BrevastolRecord.h"
#include "FormModel/Lists/RecordPickerStyle.h"
#include "Forms/Views/FormWindows/FormControl.h"
#include "Schema/Table.h"

#include <QPointer>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brevastol {

class DropdownAnchor;
class ElidedText;
class RecordFieldController;
class RecordPickerSheet;

// The related-record field: the control with which a window's record chooses one
// related record. It shows one of three faces, by the object's setting or, left
// automatic, by the number of candidates: a pop-up menu of every candidate; a search
// field whose typing lists the first matches in a dropdown under it (with buttons to
// open the chosen record and to choose from the whole list); or the chosen record's
// label with a button that opens the record picker sheet. Without a table to choose
// from it says so.
//
// It draws itself again, with its face chosen anew, whenever the value, the window's
// record, the query a script stored for it or its reload counter changes. The state and
// every decision are the controller's; this view draws them and passes on the user's
// clicks, typing, keys and focus.
class RecordFieldView : public FormControl {
    Q_OBJECT
public:
    explicit RecordFieldView(FormObjectView &view);
    ~RecordFieldView() override;

    RecordFieldController &controller() const { return *m_controller; }
    // The face on show; none while there is no table to choose from.
    std::optional<RecordPickerStyle> face() const { return m_face; }

    // The widgets of the faces, each none while its face is not on show.
    QComboBox *menu() const { return m_menu; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *openButton() const { return m_open; }
    QToolButton *listButton() const { return m_list; }
    ElidedText *label() const { return m_label; }
    QPushButton *chooseButton() const { return m_choose; }
    // The record picker sheet while it is shown.
    RecordPickerSheet *sheet() const;
    // The search face's dropdown; none on the other faces.
    DropdownAnchor *dropdownAnchor() const;
    QWidget *dropdownPanel() const;

    void refresh() override;
    QWidget *focusTarget() override;

    // Reads the table, the face and what the face shows again.
    void redraw();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFace(const std::optional<RecordPickerStyle> &face);
    void clearFace();
    void buildNoTableFace();
    void buildMenuFace();
    void buildListFace();
    void buildSearchFace();
    void fillMenu(const Table &table);
    void fillList(const Table &table);
    void stateChanged();
    void presentSheet(const Table &table);
    bool keyPressed(int key);

    // The dropdown's content (the file RecordFieldViewDropdown.cpp).
    QWidget *dropdown(const Table &table);
    QWidget *resultRow(const RecordPointer &record, const Table &table, bool isHighlighted);
    QWidget *specialRow(const QString &title, const QString &symbol, std::function<void()> action);
    // Runs a row's action once the click on it is over.
    void afterClick(std::function<void(RecordFieldController &, const Table &)> action, const Table &table);

    std::unique_ptr<RecordFieldController> m_controller;
    std::optional<Table> m_table;
    std::optional<RecordPickerStyle> m_face;
    bool m_hasFace = false;
    QString m_shownValue;
    bool m_hasRefreshed = false;

    // The face's widgets, which live as long as the face.
    QWidget *m_faceWidget = nullptr;
    QComboBox *m_menu = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_open = nullptr;
    QToolButton *m_list = nullptr;
    ElidedText *m_label = nullptr;
    QPushButton *m_choose = nullptr;
    DropdownAnchor *m_anchor = nullptr;
    QPointer<RecordPickerSheet> m_sheet;
};

} // namespace brevastol
