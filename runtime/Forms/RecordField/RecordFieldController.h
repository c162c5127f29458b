#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Queries/Query.h"
#include "FormModel/FormEvent.h"
#include "FormModel/FormObject.h"
#include "FormModel/Lists/RecordPickerStyle.h"
#include "Schema/Table.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace brevastol {

class ApplicationRuntime;
class FormInstance;
class ValueBindings;

// The object behind one related-record field of one open window: which table it offers,
// which face that calls for, how its records are named, the search that runs on every
// keystroke of its search face with the dropdown's rows and highlight, and choosing,
// opening and creating the related record. Its value is the chosen record's id as
// lower-case UUID text, read and written through the object's bindings (a choice is a
// validated write); the empty text chooses nothing.
//
// The view draws what this holds and hands it the user's typing, keys and focus; every
// change of the state is announced by changed(). Nothing here reports a failed query:
// a failed read shows no records, a failed count shows as many as were read. Main
// thread only.
class RecordFieldController : public QObject {
    Q_OBJECT
public:
    // Sends an event of the object, without a value, through the object view's rules.
    using Dispatch = std::function<void(FormEvent)>;

    RecordFieldController(ApplicationRuntime &runtime, FormInstance &instance, FormObject object,
                          ValueBindings &value, bool dispatchesEvents, Dispatch dispatch, QObject *parent = nullptr);

    ApplicationRuntime &runtime() const { return m_runtime; }
    FormInstance &instance() const { return m_instance; }
    const FormObject &object() const { return m_object; }
    bool dispatchesEvents() const { return m_dispatchesEvents; }

    // --- The field's own state

    // The text of the search face's field; between searches the chosen record's label.
    const QString &searchText() const { return m_searchText; }
    // The dropdown's rows: at most RecordPicker::dropdownLimit records, by label.
    const QList<RecordPointer> &results() const { return m_results; }
    qint64 totalMatches() const { return m_totalMatches; }
    bool isDropdownOpen() const { return m_isDropdownOpen; }
    int highlighted() const { return m_highlighted; }
    bool isSheetShown() const { return m_isSheetShown; }
    void setSheetShown(bool shown);
    bool isFocused() const { return m_isFocused; }

    // --- What the field offers

    // The table named by choicesFromTable, else the one the binding leads to.
    std::optional<Table> targetTable() const;
    // The configured face, or the automatic rule applied to the number of candidates;
    // never automatic. A count that fails gives the menu.
    RecordPickerStyle resolvedStyle(const Table &table) const;
    // The candidates: the query a script stored for the object with the given limit,
    // else every record of the table.
    Query baseQuery(const Table &table, const std::optional<qint64> &limit) const;
    // choicesLabelField, else the table's default label field.
    QString labelPath(const Table &table) const;
    // Every candidate, ordered by label unless a stored query orders them; none when the
    // read fails.
    QList<RecordPointer> menuRecords(const Table &table) const;
    // Whether the menu lists the empty choice: when allowed, and whenever nothing is chosen.
    bool menuOffersEmptyChoice() const;

    // The value at the path of the record, described for display.
    QString labelText(BrevastolRecord &record, const QString &path) const;
    // The record's label and, when there is one, " — " and its detail.
    QString displayLine(BrevastolRecord &record, const Table &table) const;
    // The detail text of a record; empty without a detail field.
    QString detailText(BrevastolRecord &record) const;
    // The chosen record's label; empty when nothing (or nothing that exists) is chosen.
    QString currentLabel(const Table &table) const;
    // The record the value names; none when it names nothing of the target table.
    RecordPointer chosenRecord() const;
    // The value as text.
    QString value() const;

    // --- Choosing, opening and creating

    // Writes the record's id as the value (the object's onValidate may refuse it), puts
    // its label into the search text and closes the dropdown.
    void choose(const RecordPointer &record, const Table &table);
    // The dropdown's empty choice: empties the value and closes the dropdown.
    void clearChoice(const Table &table);
    // Opens the record in the form named by openFormName once the current action is
    // over; a record that is gone by then opens nothing.
    void openChosenRecord(const RecordPointer &record);
    // Creates a record of the table, opens the form named by createFormName on it, and
    // chooses it only if it was saved by the time that call returns (a modal form
    // returns when it closes). Failures are reported; the value stays.
    void createRecord(const Table &table);

    // --- The search face

    // The face appeared: its text becomes the chosen record's label.
    void faceShown(const Table &table);
    // The value changed, whatever changed it.
    void valueChanged(const Table &table);
    // The field's text changed, by the user or by the field itself.
    void setSearchText(const QString &text, const Table &table);
    // Searches when the focused field holds something other than the chosen record's label.
    void reactToTyping(const Table &table);
    // Fills the rows and the total and opens the dropdown, also when nothing matches.
    void runSearch(const Table &table);
    // The search of the text with the conditions a script stored for the object.
    Query searchQuery(const Table &table, const QString &text, const std::optional<qint64> &limit) const;
    // Moves the highlight by the step within the rows of the open dropdown; no wrapping.
    void moveHighlight(int step);
    // Chooses the highlighted row of the open dropdown; false when there is none.
    bool chooseHighlighted(const Table &table);
    // Escape: closes an open dropdown and puts the label back; false when it was closed.
    bool dismissDropdown(const Table &table);
    // The field took or lost the keyboard focus.
    void focusChanged(bool isFocused, const Table &table);

signals:
    void changed();

private:
    void setDropdownOpen(bool open);

    ApplicationRuntime &m_runtime;
    FormInstance &m_instance;
    FormObject m_object;
    ValueBindings &m_value;
    bool m_dispatchesEvents = false;
    Dispatch m_dispatch;

    QString m_searchText;
    QList<RecordPointer> m_results;
    qint64 m_totalMatches = 0;
    bool m_isDropdownOpen = false;
    int m_highlighted = 0;
    bool m_isSheetShown = false;
    bool m_isFocused = false;
};

} // namespace brevastol
