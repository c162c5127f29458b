#pragma once

#include "FormModel/FormDefinition.h"
#include "FormModel/FormEvent.h"
#include "FormModel/ObjectArrangement.h"
#include "Reports/Design/DragTracker.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class EditorTabs;
class FormScriptsDocument;
class FormsDocument;
class UndoHistory;
class WindowRequests;

// The form designer of one form without its widgets: what is selected, which tab page
// the canvas shows, the window size being previewed, and every command, key and pointer
// gesture the designer offers, each changing the form through the forms document after
// one labelled undo step. It keeps no copy of the form: every read goes to the document,
// so a change made elsewhere (the inspector, an undo) is seen at once.
//
// Objects are addressed by id. The further selected objects are kept in the order they
// were selected, so everything that walks them gives the same result every time.
class FormDesignerController : public QObject {
    Q_OBJECT
public:
    // The parts of the open project the designer works on.
    struct Parts {
        FormsDocument &forms;
        FormScriptsDocument &scripts;
        UndoHistory &undo;
        EditorTabs &tabs;
        WindowRequests &requests;
    };

    // Moving snaps to this grid when the drag ends.
    static constexpr double gridStep = 5;
    // No object is resized below this, in either direction.
    static constexpr double minimumObjectSide = 16;
    static constexpr QSizeF minimumPreviewSize{200, 140};
    // Where a new object goes, and how far a duplicate lies from its original.
    static constexpr double newObjectPlace = 20;
    static constexpr double duplicateOffset = 20;
    // Between arranged objects and between their columns.
    static constexpr double arrangementGap = 12;
    // What "Into Columns" offers, in order.
    static QList<qint64> columnChoices() { return {5, 8, 10, 12, 15}; }

    FormDesignerController(Parts parts, QString formName, QObject *parent = nullptr);

    const QString &formName() const { return m_formName; }
    void setFormName(const QString &formName);

    // --- State

    // The edited form; nullptr while the project has no form of that name.
    const FormDefinition *form() const;
    const std::optional<QString> &selectedObjectID() const { return m_selectedObjectID; }
    const QStringList &alsoSelected() const { return m_alsoSelected; }
    // The primary first, then the further selected objects; empty without a primary.
    QStringList selectionList() const;
    const std::optional<QString> &editedPage() const { return m_editedPage; }
    void setEditedPage(std::optional<QString> page);
    const std::optional<QSizeF> &previewSize() const { return m_previewSize; }
    // Back to the design size.
    void endPreview();
    // The window size the canvas shows: the preview, else the form's own size.
    QSizeF windowSize() const;
    bool isMoving() const { return m_moveTracker.isDragging(); }
    bool isResizing() const { return m_resizeOrigin.has_value(); }

    // The form's tab strips, in form order.
    QList<FormObject> tabStrips() const;
    // Every page key of the form, strip by strip.
    QStringList pageKeys() const;
    // The edited page's title, or "Page" when no page (or no such page) is edited.
    QString editedPageTitle() const;
    // The objects the canvas shows on the edited page, in form order.
    QList<FormObject> visibleObjects() const;

    // The events of the object (by name) whose scripts have code, sorted by name.
    QStringList scriptedEventNames(const QString &objectName) const;
    bool formScriptHasCode(FormEvent event) const;

    // --- Reactions

    // Keeps the edited page one of the form's pages: the first when it names none.
    void repairEditedPage();
    // Selects the object another editor asked to see, once.
    void revealRequestedObject();

    // --- Commands

    void addObject(FormObjectKind kind);
    // The object and its scripts, as one undo step.
    void deleteObject(const QString &id);
    void nudge(double dx, double dy);
    // The selected objects in the order of the form's objects.
    QList<FormObject> selectedObjects() const;
    void applyOrigins(const ObjectArrangement::Origins &origins, const QString &label);
    void align(ObjectArrangement::Alignment alignment);
    void distribute(ObjectArrangement::Distribution distribution);
    void arrangeInColumns(qint64 perColumn);
    void arrangeInOneColumn();
    void matchSizes(bool width, bool height);
    void duplicate(const QString &id);
    void openScript(const QString &id, FormEvent event);
    void openPrimaryScript(const QString &id);
    void openFormScript(FormEvent event);

    // --- Keys: whether the key was taken; keys it does not take go to the parent.

    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    // --- Gestures, in form coordinates

    void select(const QString &id, Qt::KeyboardModifiers modifiers);
    // A click on the empty window.
    void clearSelection();
    void selectPage(const QString &id, QPointF at, const QRectF &frame);
    void moveObject(const QString &id, QSizeF translation);
    void finishMove(const QString &id);
    // The page an object dropped at the position lies on.
    std::optional<QString> dropPage(const FormObject &object, QPointF position) const;
    void resizeObject(const QString &id, QSizeF translation);
    void finishResize();
    void dragPreviewSize(QSizeF translation);
    // Forgets a move or resize in progress; its undo step stays.
    void dropGesture();

signals:
    // The designer's own state or the edited form changed: the views redraw.
    void changed();
    // A click on an object: the design surface takes the keyboard focus.
    void focusRequested();
    // A running gesture was dropped (after an undo or redo): the canvas forgets its drag.
    void gestureDropped();

private:
    std::optional<FormObject> object(const QString &id) const;
    void updateObject(const QString &id, const std::function<void(FormObject &)> &change);
    void setSelection(std::optional<QString> primary, QStringList also);

    Parts m_parts;
    QString m_formName;
    std::optional<QString> m_selectedObjectID;
    QStringList m_alsoSelected;
    std::optional<QString> m_editedPage;
    std::optional<QSizeF> m_previewSize;
    DragTracker m_moveTracker{gridStep};
    std::optional<QSizeF> m_resizeOrigin;
    QList<FormObject> m_lastTabStrips;
};

} // namespace brevastol
