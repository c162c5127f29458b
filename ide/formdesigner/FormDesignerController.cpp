/*
 * Edits one named form of a project for the designer: it keeps the selection, the edited tab page,
 * a previewed window size and any running drag, and turns clicks, keys and commands into changes
 * of the forms and scripts documents. The form itself is not stored here; form() looks it up by
 * name on every use, and the commands change it through the forms document after recording an undo
 * step. That document's change signal then repairs the edited page if the tab strips differ and
 * passes on changed(). Moving and resizing are fed by repeated calls with the whole translation
 * since the press, and finishMove, finishResize or dropGesture must close them before another
 * begins.
 */
#include "formdesigner/FormDesignerController.h"

#include "FormModel/PageVisibility.h"
#include "FormModel/TabStripGeometry.h"
#include "Support/RuntimeText.h"
#include "workspace/EditorTabs.h"
#include "workspace/FormsDocument.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/ScriptsDocument.h"
#include "workspace/UndoHistory.h"
#include "workspace/WindowRequests.h"

#include <QUuid>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// A page is known throughout by strip name and page name, as in "tabs1/page2". Objects store this
// key as their page, so renaming a strip or a page makes a different key.
QString pageKey(const QString &strip, const QString &page)
{
    return strip + QLatin1Char('/') + page;
}

// The trailing slash is part of the result: callers append a file name such as "button1.click.js"
// directly.
QString scriptFolder(const QString &form)
{
    return QStringLiteral("forms/") + form + QLatin1Char('/');
}

QString newObjectID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// The minimum is applied after rounding, so a tiny or negative side still gives a usable object. A
// side of 2.5 grid steps becomes 3 steps.
double snappedSide(double side)
{
    // std::round takes halves away from zero, as the grid wants.
    return std::max(FormDesignerController::minimumObjectSide,
                    FormDesignerController::gridStep * std::round(side / FormDesignerController::gridStep));
}

} // namespace

FormDesignerController::FormDesignerController(Parts parts, QString formName, QObject *parent)
    : QObject(parent), m_parts(parts), m_formName(std::move(formName))
{
    // The strips are remembered so that the handler below can tell a change of tabs from any other
    // change of the forms.
    m_lastTabStrips = tabStrips();
    connect(&m_parts.forms, &FormsDocument::changed, this, [this] {
        const QList<FormObject> strips = tabStrips();
        if (strips != m_lastTabStrips) {
            m_lastTabStrips = strips;
            // The page is repaired before changed() goes out, so listeners do not read a page that
            // the new strips no longer have. The repair may emit changed() once more by itself.
            repairEditedPage();
        }
        emit changed();
    });
    connect(&m_parts.scripts, &FormScriptsDocument::changed, this, &FormDesignerController::changed);
    connect(&m_parts.requests, &WindowRequests::revealFormObjectChanged, this,
            &FormDesignerController::revealRequestedObject);
    // A step put back may take away the page being edited or the object being dragged.
    connect(&m_parts.undo, &UndoHistory::isRestoringChanged, this, [this] {
        // The signal comes at both ends of a restore. Only the end counts, when the documents hold
        // their final state.
        if (m_parts.undo.isRestoring())
            return;
        repairEditedPage();
        dropGesture();
    });
    repairEditedPage();
    // A request may have been made before this controller was connected, and no signal would come
    // for it, so it is looked up once here. It follows the repair so that the requested object's
    // page replaces the default one.
    revealRequestedObject();
}

void FormDesignerController::setFormName(const QString &formName)
{
    if (formName == m_formName)
        return;
    // The new name must be in place before the lines below, because tabStrips() and
    // repairEditedPage() read the form through it. Taking the strips afresh also keeps the next
    // document change from being compared with those of the previous form.
    m_formName = formName;
    dropGesture();
    m_lastTabStrips = tabStrips();
    repairEditedPage();
    emit changed();
}

// --- State

const FormDefinition *FormDesignerController::form() const
{
    // Null when no form has this name, which the callers must expect. The pointer leads into the
    // document's own data, so it should not be kept across an update; object() hands out a copy
    // instead.
    const auto &forms = m_parts.forms.value();
    const auto found = forms.constFind(m_formName);
    return found != forms.cend() ? &*found : nullptr;
}

// The primary object comes first, then the others without repeating it. Without a primary the list
// is empty, even if m_alsoSelected still holds ids.
QStringList FormDesignerController::selectionList() const
{
    if (!m_selectedObjectID)
        return {};
    QStringList list{*m_selectedObjectID};
    for (const QString &id : m_alsoSelected) {
        if (id != *m_selectedObjectID)
            list.append(id);
    }
    return list;
}

void FormDesignerController::setEditedPage(std::optional<QString> page)
{
    // Setting the same page again stays silent, so the repair can run after any change without
    // causing needless redraws.
    if (page == m_editedPage)
        return;
    m_editedPage = std::move(page);
    emit changed();
}

void FormDesignerController::endPreview()
{
    if (!m_previewSize)
        return;
    m_previewSize.reset();
    emit changed();
}

// A preview wins over the form's own size. With neither, the result is a default QSizeF, which is
// invalid (-1 by -1) rather than zero.
QSizeF FormDesignerController::windowSize() const
{
    if (m_previewSize)
        return *m_previewSize;
    if (const FormDefinition *edited = form())
        return {edited->width, edited->height};
    return {};
}

QList<FormObject> FormDesignerController::tabStrips() const
{
    QList<FormObject> strips;
    if (const FormDefinition *edited = form()) {
        for (const FormObject &object : edited->objects) {
            if (object.kind == FormObjectKind::tabs)
                strips.append(object);
        }
    }
    return strips;
}

// The order is that of the strips in the form, then of the pages in each strip. repairEditedPage()
// relies on it when it falls back to the first key.
QStringList FormDesignerController::pageKeys() const
{
    QStringList keys;
    for (const FormObject &strip : tabStrips()) {
        for (const TabPage &page : strip.settings.pages.value_or(QList<TabPage>{}))
            keys.append(pageKey(strip.name, page.name));
    }
    return keys;
}

QString FormDesignerController::editedPageTitle() const
{
    if (m_editedPage) {
        // "tabs1/page2" gives two pieces, the strip and the page. A key that splits otherwise, or
        // that names a strip or page no longer there, ends at the general word below.
        const QStringList pieces = m_editedPage->split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pieces.size() == 2) {
            for (const FormObject &strip : tabStrips()) {
                if (strip.name != pieces.at(0))
                    continue;
                for (const TabPage &page : strip.settings.pages.value_or(QList<TabPage>{})) {
                    if (page.name == pieces.at(1))
                        return page.title;
                }
                break;
            }
        }
    }
    return RuntimeText::text(QStringLiteral("Page"));
}

QList<FormObject> FormDesignerController::visibleObjects() const
{
    const FormDefinition *edited = form();
    return edited ? PageVisibility::edited(edited->objects, m_editedPage) : QList<FormObject>{};
}

QStringList FormDesignerController::scriptedEventNames(const QString &objectName) const
{
    return ProjectWorkspace::scriptedEventNames(m_parts.scripts.value(), m_formName, objectName);
}

bool FormDesignerController::formScriptHasCode(FormEvent event) const
{
    // For a form named "main" this gives "forms/main/form.", then the event's raw value and ".js".
    // A script that is absent counts as having no code.
    const QString path = scriptFolder(m_formName) + QStringLiteral("form.") + event.rawValue() + QStringLiteral(".js");
    const auto &scripts = m_parts.scripts.value();
    const auto found = scripts.constFind(path);
    return found != scripts.cend() && ProjectWorkspace::hasCode(*found);
}

// --- Reactions

void FormDesignerController::repairEditedPage()
{
    const QStringList keys = pageKeys();
    std::optional<QString> page;
    // A page that still exists is kept. Otherwise the first page of the first strip that has pages
    // is taken: with keys "tabs1/page1" and "tabs1/page2", an edited "tabs2/page1" becomes
    // "tabs1/page1". Without any page the result is empty.
    if (!keys.isEmpty())
        page = m_editedPage && keys.contains(*m_editedPage) ? *m_editedPage : keys.first();
    setEditedPage(page);
}

void FormDesignerController::revealRequestedObject()
{
    const std::optional<QString> requested = m_parts.requests.revealFormObject();
    if (!requested)
        return;
    // The request is used up before it is carried out, so it is not answered twice, and it is
    // dropped even when the form or the object is not found. If clearing it signals a change, the
    // nested call finds nothing and returns.
    m_parts.requests.setRevealFormObject(std::nullopt);
    const FormDefinition *edited = form();
    if (!edited)
        return;
    for (const FormObject &object : edited->objects) {
        if (object.name != *requested)
            continue;
        // The page is opened first so that the object is visible when it becomes selected. An
        // object without a page leaves the edited page as it is.
        if (object.page)
            setEditedPage(object.page);
        setSelection(object.id, {});
        return;
    }
}

// --- Commands

void FormDesignerController::addObject(FormObjectKind kind)
{
    FormObject object;
    object.id = newObjectID();
    // The name is chosen against the form as it stands, before the object is appended.
    object.name = ProjectWorkspace::uniqueObjectName(kind, form());
    object.kind = kind;
    object.x = newObjectPlace;
    object.y = newObjectPlace;
    const QSizeF size = kind.defaultSize();
    object.width = size.width();
    // A kind that takes a caption starts 19 higher than its default size: 24 would become 43.
    object.height = size.height() + (kind.takesCaption() ? 19 : 0);
    object.anchors = Anchors(true, true, false, false);
    // Tab strips belong to no page, so they are not nested in one another. duplicate() and
    // dropPage() keep the same rule.
    if (kind != FormObjectKind::tabs)
        object.page = m_editedPage;
    if (kind.takesCaption())
        object.caption = kind.displayName();
    if (kind == FormObjectKind::checkbox || kind == FormObjectKind::label || kind == FormObjectKind::button
        || kind == FormObjectKind::box)
        object.text = kind.displayName();
    // A new strip needs pages at once, since objects are placed by page key. If no page was being
    // edited, the change signal makes the new strip's "page1" the edited one.
    if (kind == FormObjectKind::tabs) {
        object.settings.pages = QList<TabPage>{TabPage{QStringLiteral("page1"), QStringLiteral("Page 1"), std::nullopt},
                                               TabPage{QStringLiteral("page2"), QStringLiteral("Page 2"), std::nullopt}};
    }
    m_parts.undo.record(QStringLiteral("Add ") + kind.displayName());
    m_parts.forms.update(m_formName, [&](FormDefinition &edited) { edited.objects.append(object); });
    // Without a form nothing was appended, so there is nothing to select.
    if (form())
        setSelection(object.id, m_alsoSelected);
}

void FormDesignerController::deleteObject(const QString &id)
{
    // This is a copy, so the name can still be used for the scripts after the object has been
    // removed.
    const std::optional<FormObject> doomed = object(id);
    if (!doomed)
        return;
    m_parts.undo.record(QStringLiteral("Delete ") + doomed->name);
    m_parts.forms.update(m_formName, [&](FormDefinition &edited) {
        edited.objects.removeIf([&](const FormObject &each) { return each.id == id; });
    });
    // Its scripts go with it: the next object of its kind takes the freed name and would run them.
    const QString prefix = scriptFolder(m_formName) + doomed->name + QLatin1Char('.');
    QMap<QString, QString> scripts = m_parts.scripts.value();
    bool removed = false;
    // The map is sorted, so all keys with the prefix lie together and the walk ends at the first
    // one without it. The dot closing the prefix matters: deleting "button1" takes
    // "button1.click.js" but leaves "button10.click.js". Keys with a further folder after the
    // prefix, or not ending in ".js", stay.
    for (auto it = scripts.lowerBound(prefix); it != scripts.end() && it.key().startsWith(prefix);) {
        if (it.key().endsWith(QLatin1String(".js")) && !it.key().mid(prefix.size()).contains(QLatin1Char('/'))) {
            it = scripts.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // The scripts document is replaced only when something was erased, so an object without
    // scripts causes no change there.
    if (removed)
        m_parts.scripts.set(std::move(scripts));
    if (m_selectedObjectID == id)
        setSelection(std::nullopt, m_alsoSelected);
}

// Moves the primary object only, and does nothing while another window size is previewed. Each
// coordinate stops at 0: from x = 3, a step of -10 ends at 0.
void FormDesignerController::nudge(double dx, double dy)
{
    if (m_previewSize || !m_selectedObjectID)
        return;
    const std::optional<FormObject> moved = object(*m_selectedObjectID);
    if (!moved)
        return;
    m_parts.undo.record(QStringLiteral("Move ") + moved->name);
    updateObject(moved->id, [&](FormObject &each) {
        each.x = std::max(0.0, each.x + dx);
        each.y = std::max(0.0, each.y + dy);
    });
}

// The objects come in the order of the form, not in the order they were selected, and ids that no
// longer exist are left out.
QList<FormObject> FormDesignerController::selectedObjects() const
{
    QList<FormObject> objects;
    const FormDefinition *edited = form();
    if (!edited)
        return objects;
    const QStringList ids = selectionList();
    for (const FormObject &each : edited->objects) {
        if (ids.contains(each.id))
            objects.append(each);
    }
    return objects;
}

// The shared end of aligning, distributing and arranging. One undo step is recorded for the whole
// group, and none when the arrangement yields no origins.
void FormDesignerController::applyOrigins(const ObjectArrangement::Origins &origins, const QString &label)
{
    if (origins.isEmpty())
        return;
    m_parts.undo.record(label);
    for (auto it = origins.cbegin(); it != origins.cend(); ++it) {
        updateObject(it.key(), [&](FormObject &each) {
            each.x = it.value().x();
            each.y = it.value().y();
        });
    }
}

void FormDesignerController::align(ObjectArrangement::Alignment alignment)
{
    applyOrigins(ObjectArrangement::align(selectedObjects(), alignment), alignment.displayName());
}

void FormDesignerController::distribute(ObjectArrangement::Distribution distribution)
{
    applyOrigins(ObjectArrangement::distribute(selectedObjects(), distribution), distribution.displayName());
}

void FormDesignerController::arrangeInColumns(qint64 perColumn)
{
    applyOrigins(ObjectArrangement::arrangeInColumns(selectedObjects(), perColumn, arrangementGap),
                 QStringLiteral("Arrange in Columns"));
}

void FormDesignerController::arrangeInOneColumn()
{
    // As many places per column as there are selected objects, so that a second column is never
    // begun.
    applyOrigins(ObjectArrangement::arrangeInColumns(selectedObjects(), selectionList().size(), arrangementGap),
                 QStringLiteral("Arrange in One Column"));
}

void FormDesignerController::matchSizes(bool width, bool height)
{
    const ObjectArrangement::Sizes sizes = ObjectArrangement::matchSize(selectedObjects(), width, height);
    if (sizes.isEmpty())
        return;
    // Recorded once before the loop, so that all resized objects belong to one step.
    m_parts.undo.record(QStringLiteral("Match size"));
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        updateObject(it.key(), [&](FormObject &each) {
            each.width = it.value().width();
            each.height = it.value().height();
        });
    }
}

// The copy takes over size, page and settings but not the scripts, which are filed under the
// object's name; the copy has a name of its own.
void FormDesignerController::duplicate(const QString &id)
{
    const std::optional<FormObject> original = object(id);
    if (!original)
        return;
    FormObject copy = *original;
    copy.id = newObjectID();
    copy.name = ProjectWorkspace::uniqueObjectName(copy.kind, form());
    copy.x += duplicateOffset;
    copy.y += duplicateOffset;
    if (copy.kind == FormObjectKind::tabs)
        copy.page.reset();
    m_parts.undo.record(QStringLiteral("Duplicate ") + original->name);
    m_parts.forms.update(m_formName, [&](FormDefinition &edited) { edited.objects.append(copy); });
    setSelection(copy.id, m_alsoSelected);
}

void FormDesignerController::openScript(const QString &id, FormEvent event)
{
    if (const std::optional<FormObject> scripted = object(id))
        m_parts.tabs.openTab(EditorTab::formScript(m_formName, scripted->name + QLatin1Char('.') + event.rawValue()
                                                                   + QStringLiteral(".js")));
}

// A kind without a primary event opens nothing.
void FormDesignerController::openPrimaryScript(const QString &id)
{
    const std::optional<FormObject> scripted = object(id);
    if (!scripted)
        return;
    if (const std::optional<FormEvent> event = FormEvent::primary(scripted->kind))
        openScript(id, *event);
}

void FormDesignerController::openFormScript(FormEvent event)
{
    m_parts.tabs.openTab(EditorTab::formScript(m_formName, QStringLiteral("form.") + event.rawValue() + QStringLiteral(".js")));
}

// --- Keys

bool FormDesignerController::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const double step = modifiers.testFlag(Qt::AltModifier) ? 10 : 1;
    switch (key) {
    case Qt::Key_Left: nudge(-step, 0); return true;
    case Qt::Key_Right: nudge(step, 0); return true;
    case Qt::Key_Up: nudge(0, -step); return true;
    case Qt::Key_Down: nudge(0, step); return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (!m_selectedObjectID || !object(*m_selectedObjectID))
            return false;
        deleteObject(*m_selectedObjectID);
        return true;
    case Qt::Key_Escape:
        if (!m_selectedObjectID)
            return false;
        setSelection(std::nullopt, m_alsoSelected);
        return true;
    default: return false;
    }
}

// --- Gestures

void FormDesignerController::select(const QString &id, Qt::KeyboardModifiers modifiers)
{
    // Shift with no primary object acts like a plain click, which selects this object alone.
    if (modifiers.testFlag(Qt::ShiftModifier) && m_selectedObjectID) {
        QStringList also = m_alsoSelected;
        if (id != *m_selectedObjectID) {
            // Removing first makes this a toggle: an object already in the group leaves it, any
            // other joins at the end.
            if (!also.removeOne(id))
                also.append(id);
            setSelection(m_selectedObjectID, also);
        } else {
            // Shift on the primary object takes it out and promotes the next one. With A primary
            // and B, C also selected, B becomes primary and C stays; with A alone, the selection
            // becomes empty.
            const std::optional<QString> primary = also.isEmpty() ? std::nullopt : std::optional(also.first());
            also.removeAll(id);
            if (primary)
                also.removeAll(*primary);
            setSelection(primary, also);
        }
    } else {
        setSelection(id, {});
    }
    // Sent even when the selection did not change, so that a click on an already selected object
    // still brings the keyboard back.
    emit focusRequested();
}

void FormDesignerController::clearSelection()
{
    setSelection(std::nullopt, {});
}

void FormDesignerController::selectPage(const QString &id, QPointF at, const QRectF &frame)
{
    const std::optional<FormObject> strip = object(id);
    if (!strip || strip->kind != FormObjectKind::tabs || !strip->settings.pages)
        return;
    // A point that hits no tab leaves the edited page unchanged. The point and the frame must use
    // the same coordinates.
    if (const std::optional<TabPage> page = TabStripGeometry::page(at, *strip->settings.pages, frame))
        setEditedPage(pageKey(strip->name, page->name));
}

void FormDesignerController::moveObject(const QString &id, QSizeF translation)
{
    if (m_previewSize)
        return;
    const std::optional<FormObject> dragged = object(id);
    if (!dragged)
        return;
    // Only the first call of a drag records, because the tracker is not dragging yet. It must
    // therefore come before position(), or the drag would have no undo step.
    if (!m_moveTracker.isDragging())
        m_parts.undo.record(QStringLiteral("Move ") + dragged->name);
    // The object's present place already includes the earlier calls of this drag. The delta is
    // thus only what this call adds, and can be added to the other objects as it is.
    const QPointF before(dragged->x, dragged->y);
    QPointF delta = m_moveTracker.position(before, translation) - before;

    // The objects that move along keep their places relative to the dragged one, so the
    // whole group stops where the first of them would leave the content area.
    QList<FormObject> along;
    for (const QString &other : m_alsoSelected) {
        if (other == id)
            continue;
        if (const std::optional<FormObject> found = object(other))
            along.append(*found);
    }
    for (const FormObject &other : along) {
        // Limits the leftward and upward part only. If the dragged object is to go 12 left but
        // another stands at x = 5, the delta becomes -5 for all; one at 0 or below allows no
        // further step that way.
        delta.setX(std::max(delta.x(), -std::max(0.0, other.x)));
        delta.setY(std::max(delta.y(), -std::max(0.0, other.y)));
    }
    updateObject(id, [&](FormObject &each) {
        each.x = before.x() + delta.x();
        each.y = before.y() + delta.y();
    });
    if (delta.isNull())
        return;
    for (const FormObject &other : along) {
        updateObject(other.id, [&](FormObject &each) {
            each.x += delta.x();
            each.y += delta.y();
        });
    }
}

void FormDesignerController::finishMove(const QString &id)
{
    // A drag the preview ignored never began: it has nothing to finish and no undo step.
    if (!m_moveTracker.isDragging())
        return;
    const std::optional<FormObject> dragged = object(id);
    if (!dragged) {
        m_moveTracker.cancel();
        return;
    }
    // The tracker settles the final place, and the page is then worked out from that place rather
    // than from the last one shown. No undo step is recorded here, as the first moveObject() call
    // already did so.
    const QPointF position = m_moveTracker.finish({dragged->x, dragged->y});
    const std::optional<QString> page = dropPage(*dragged, position);
    updateObject(id, [&](FormObject &each) {
        each.x = position.x();
        each.y = position.y();
        each.page = page;
    });
}

// The page an object belongs to after a drop, judged by its centre. Outside every strip's content
// area it belongs to no page.
std::optional<QString> FormDesignerController::dropPage(const FormObject &object, QPointF position) const
{
    if (object.kind == FormObjectKind::tabs)
        return std::nullopt;
    const QPointF centre(position.x() + object.width / 2, position.y() + object.height / 2);
    const QList<FormObject> strips = tabStrips();
    // Searched from the end, so where two strips overlap the later one in the form wins.
    for (auto strip = strips.crbegin(); strip != strips.crend(); ++strip) {
        const QRectF content = TabStripGeometry::content(strip->frame());
        // The left and top edges count as inside, the right and bottom ones do not, so a centre on
        // the line between two adjoining areas falls into just one.
        const bool inside = centre.x() >= content.left() && centre.x() < content.right() && centre.y() >= content.top()
                            && centre.y() < content.bottom();
        if (!inside)
            continue;
        const QList<TabPage> pages = strip->settings.pages.value_or(QList<TabPage>{});
        if (pages.isEmpty())
            return std::nullopt;
        // The page in view is preferred, so an object dropped on it does not vanish to another.
        // With "tabs1/page2" edited, a drop on tabs1 gives that page; a drop on a strip whose page
        // is not edited gives its first page.
        if (m_editedPage && m_editedPage->startsWith(strip->name + QLatin1Char('/'))) {
            for (const TabPage &page : pages) {
                if (pageKey(strip->name, page.name) == *m_editedPage)
                    return m_editedPage;
            }
        }
        return pageKey(strip->name, pages.first().name);
    }
    return std::nullopt;
}

void FormDesignerController::resizeObject(const QString &id, QSizeF translation)
{
    const std::optional<FormObject> resized = object(id);
    if (!resized)
        return;
    // The size at the start is kept because the translation counts from there. From a width of
    // 100, translations of 7 and then 12 mean 107 and 112 before snapping; adding to the current
    // width would pile them up. Its absence also marks the first call, the one that records the
    // undo step.
    if (!m_resizeOrigin) {
        m_resizeOrigin = QSizeF(resized->width, resized->height);
        m_parts.undo.record(QStringLiteral("Resize ") + resized->name);
    }
    updateObject(id, [&](FormObject &each) {
        each.width = snappedSide(m_resizeOrigin->width() + translation.width());
        each.height = snappedSide(m_resizeOrigin->height() + translation.height());
    });
}

void FormDesignerController::finishResize()
{
    // The kept size is not tied to an object, so without this the next resize would start from the
    // size of the last one.
    m_resizeOrigin.reset();
}

void FormDesignerController::dragPreviewSize(QSizeF translation)
{
    const FormDefinition *edited = form();
    // The translation is added to the form's own size, not to an earlier preview, so each new drag
    // starts from the form's size again. A form of 600 by 400 dragged by (50, 20) previews 650 by
    // 420; the form itself is not changed.
    const QSizeF base = edited ? QSizeF(edited->width, edited->height) : QSizeF(600, 400);
    const QSizeF size(std::max(minimumPreviewSize.width(), base.width() + translation.width()),
                      std::max(minimumPreviewSize.height(), base.height() + translation.height()));
    if (m_previewSize == size)
        return;
    m_previewSize = size;
    emit changed();
}

// Ends a drag without finishing it: what has already been moved or resized stays. The signal lets
// the surface that feeds the gesture forget its side too.
void FormDesignerController::dropGesture()
{
    m_moveTracker.cancel();
    m_resizeOrigin.reset();
    emit gestureDropped();
}

// --- Helpers

std::optional<FormObject> FormDesignerController::object(const QString &id) const
{
    if (const FormDefinition *edited = form()) {
        for (const FormObject &each : edited->objects) {
            if (each.id == id)
                return each;
        }
    }
    return std::nullopt;
}

// Changes the first object with this id inside the document. With an unknown id the change is not
// called and the form keeps its content.
void FormDesignerController::updateObject(const QString &id, const std::function<void(FormObject &)> &change)
{
    m_parts.forms.update(m_formName, [&](FormDefinition &edited) {
        for (FormObject &each : edited.objects) {
            if (each.id == id) {
                change(each);
                return;
            }
        }
    });
}

void FormDesignerController::setSelection(std::optional<QString> primary, QStringList also)
{
    // The order of the other ids counts as a difference, since the first of them is next in line
    // to become primary.
    if (primary == m_selectedObjectID && also == m_alsoSelected)
        return;
    m_selectedObjectID = std::move(primary);
    m_alsoSelected = std::move(also);
    emit changed();
}

} // namespace brevastol
