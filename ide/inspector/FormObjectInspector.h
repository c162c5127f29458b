#pragma once

#include "inspector/FormObjectInspectorModel.h"
#include "inspector/InspectorGroup.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>


class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace brevastol {

class FormObjectListView;
class InspectorGroupList;
class ProjectWorkspace;

// The pane beside the form designer's canvas that edits one form. With no object
// selected it shows the form: its header, "Rename…", "Duplicate" and "Delete", and the
// form's groups (Window, Background, Behavior, Variables). With an object selected it
// shows the object: its header, the line that tells how code reaches it, and its groups
// (Content, the group of its kind, Appearance, Layout, Behavior). Under either, the
// form's objects; a click on one selects it. A missing form leaves the pane empty.
//
// The selection is the form designer's: the pane reads it and sets it only when a row of
// the object list is clicked. The pane follows the forms, their scripts and the styles:
// every change schedules one refresh (several changes in a row give one), and a refresh
// keeps what has not changed in structure, only setting values, so typing in a field of
// the pane is never interrupted.
//
// Group bodies. The group shells come from FormObjectInspectorModel; a body is added by
// a `GroupBody` registered for the group's id (`setGroupBody`, once, where the program
// starts), which fills the shell's `content` (and, where the group has one, its
// `accessory`) as InspectorGroup describes. The pane brings its own bodies for the
// Behavior groups (the script rows), the date group and the Appearance group's accessory;
// a registered body replaces the pane's own (a fuller Behavior group takes over the
// script rows through `scriptRows`).
class FormObjectInspector : public QWidget {
    Q_OBJECT
public:
    // The form designer's selection: reading it, and choosing an object by id.
    struct Selection {
        std::function<std::optional<QString>()> read;
        std::function<void(const QString &id)> choose;
    };
    // What a group body is made for: the pane's model (alive as long as the bodies) and
    // the selected object's id, none for the form's groups. Look the object up by id
    // (`model.object(objectID)`) each time; never keep a copy of it.
    struct BodyContext {
        FormObjectInspectorModel &model;
        std::optional<QString> objectID;
    };
    using GroupBody = std::function<void(InspectorGroup &group, const BodyContext &context)>;
    // An empty body takes the registration back.
    static void setGroupBody(const QString &groupID, GroupBody body);

    FormObjectInspector(ProjectWorkspace &workspace, QString formName, Selection selection, QWidget *parent = nullptr);
    ~FormObjectInspector() override;

    FormObjectInspectorModel &model() { return m_model; }
    void setFormName(const QString &formName);
    // One refresh after the current event, however often it is asked for.
    void scheduleRefresh();
    // At once (tests, and the scheduled refresh).
    void refresh();
    bool isRefreshPending() const { return m_refreshPending; }

    // The script rows of an object (events, then its script actions) or, without an
    // object, of the form; for the Behavior groups.
    static InspectorGroup::View scriptRows(FormObjectInspectorModel &model, const std::optional<QString> &objectID);
    // Replaces whatever the clipboard held with the text, as plain text only.
    static void copyToPasteboard(const QString &text);

    // --- The pane's parts, for the form designer's tests and grabs

    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *formView() const { return m_formView; }
    QWidget *objectView() const { return m_objectView; }
    InspectorGroupList *formGroups() const { return m_formGroups; }
    InspectorGroupList *objectGroups() const { return m_objectGroups; }
    FormObjectListView *objectList() const { return m_objectList; }
    QLabel *formTitle() const { return m_formTitle; }
    QLabel *objectTitle() const { return m_objectTitle; }
    QLabel *objectSubtitle() const { return m_objectSubtitle; }
    QLabel *codePath() const { return m_codePath; }
    QToolButton *copyButton() const { return m_copy; }
    QPushButton *renameButton() const { return m_rename; }
    QPushButton *duplicateButton() const { return m_duplicate; }
    QPushButton *deleteButton() const { return m_delete; }
    // The rename-form sheet while it is open.
    QDialog *renameSheet() const { return m_renameSheet; }

    // The list configurator sheet of a list object of the form. The form designer makes
    // it (it holds what the sheet needs); without a maker the pane opens none.
    using ListSheetMaker = std::function<QDialog *(const QString &formName, const QString &objectName, QWidget *parent)>;
    void setListSheetMaker(ListSheetMaker maker) { m_listSheetMaker = std::move(maker); }
    bool canConfigureLists() const { return bool(m_listSheetMaker); }
    // Opens the sheet for the list object of the name; one at a time.
    void configureList(const QString &objectName);
    // The name of the list whose sheet is open.
    const std::optional<QString> &configuringList() const { return m_configuringList; }
    QDialog *listSheet() const { return m_listSheet; }
    // The symbol sheet for an object's own symbol (the target is the object's id) or for
    // a page of a tab object ("page:" and the page's index); one at a time. Ending it with
    // a symbol or with Remove writes the choice into the target; Cancel changes nothing.
    void chooseSymbol(const QString &objectID, const QString &target);
    // Whose symbol the open sheet chooses.
    const std::optional<QString> &pickingSymbolFor() const { return m_pickingSymbolFor; }
    QDialog *symbolSheet() const { return m_symbolSheet; }
    // The pane a widget of its groups belongs to.
    static FormObjectInspector *of(QWidget *widget);

protected:
    void changeEvent(QEvent *event) override;

private:
    void makeFormView();
    void makeObjectView();
    void addBodies(QList<InspectorGroup> &groups, const std::optional<QString> &objectID);
    void openRenameSheet();
    void showLook();

    FormObjectInspectorModel m_model;
    Selection m_selection;
    bool m_refreshPending = false;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_formView = nullptr;
    QWidget *m_formSymbol = nullptr;
    QLabel *m_formTitle = nullptr;
    QLabel *m_formSubtitle = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_duplicate = nullptr;
    QPushButton *m_delete = nullptr;
    InspectorGroupList *m_formGroups = nullptr;
    QWidget *m_objectView = nullptr;
    QWidget *m_objectSymbol = nullptr;
    QLabel *m_objectTitle = nullptr;
    QLabel *m_objectSubtitle = nullptr;
    QLabel *m_codePath = nullptr;
    QToolButton *m_copy = nullptr;
    InspectorGroupList *m_objectGroups = nullptr;
    FormObjectListView *m_objectList = nullptr;
    QPointer<QDialog> m_renameSheet;
    ListSheetMaker m_listSheetMaker;
    std::optional<QString> m_configuringList;
    QPointer<QDialog> m_listSheet;
    std::optional<QString> m_pickingSymbolFor;
    QPointer<QDialog> m_symbolSheet;
};

} // namespace brevastol
