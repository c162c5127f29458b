// The derived views of a form definition: its script files, focus order, subject
// table and the warnings about tab pages and buried objects.
#include "FormModel/FormDefinition.h"
#include "FormModel/FormEvent.h"
#include "FormModel/PagePath.h"
#include "FormModel/ScriptFileName.h"
#include "FormModel/TabStripGeometry.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace brevastol {

namespace {

// The reference by which an object says it lies on this page. It has to be built here in the same
// way as the text in FormObject::page, because pageProblems compares the two as whole strings.
QString pageReference(const FormObject &tabs, const TabPage &page)
{
    return PagePath::key(tabs.name, page.name);
}

// Two rectangles meet only when they share some area of their own: touching edges do
// not count, and a rectangle whose size is negative meets nothing.
bool overlaps(const QRectF &a, const QRectF &b)
{
    if (a.width() < 0 || a.height() < 0 || b.width() < 0 || b.height() < 0)
        return false;
    // All four comparisons are strict, so a rectangle from 0 to 100 and one from 100 to 180 do not
    // meet: 100 < 100 is false.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

} // namespace

// Puts names together as owner, event and “.js”: “form.onOpen.js” for the form itself,
// “save.onClick.js” for an object named save whose kind offers that event. These are the names
// that may occur; whether a script exists is not looked up.
QStringList FormDefinition::eventFileNames() const
{
    QStringList names;
    for (const FormEvent event : FormEvent::formEvents())
        names.append(QStringLiteral("form.") + event.rawValue() + QStringLiteral(".js"));
    for (const FormObject &formObject : objects) {
        // Skipping the object drops its row actions too, since their file names are built from the
        // object's name as well.
        if (!ScriptFileName::isUsable(formObject.name))
            continue;
        for (const FormEvent event : formObject.kind.events())
            names.append(formObject.name + QLatin1Char('.') + event.rawValue() + QStringLiteral(".js"));
        if (formObject.settings.rowActions) {
            for (const RowAction &action : *formObject.settings.rowActions) {
                if (const auto file = action.scriptFile(formObject.name))
                    names.append(*file);
            }
        }
    }
    return names;
}

QStringList FormDefinition::eventScriptPaths() const
{
    QStringList paths;
    // The form's name becomes a folder, so an unusable one makes every path below it impossible,
    // and the list stays empty. Otherwise a form named Customer gives paths such as
    // “forms/Customer/form.onOpen.js”.
    if (!ScriptFileName::isUsable(name))
        return paths;
    const QString folder = QStringLiteral("forms/") + name + QLatin1Char('/');
    for (const QString &file : eventFileNames())
        paths.append(folder + file);
    return paths;
}

QList<FormObject> FormDefinition::objectsInFocusOrder() const
{
    // Positions are sorted instead of the objects, which leaves the drawing order untouched and
    // lets the original position break ties. The parentheses matter: they make a list of that
    // size, where braces would make a list holding one number.
    QList<qsizetype> order(objects.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto focus = [&](qsizetype i) {
        // An object without a focus order counts as the largest number, which puts it behind those
        // with a smaller explicit one.
        return objects[i].focusOrder.value_or(std::numeric_limits<qint64>::max());
    };
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (focus(a) != focus(b))
            return focus(a) < focus(b);
        // Heights are compared exactly, with no tolerance for a row: an object at y 20 comes
        // before one at y 21 even when it lies further to the right.
        if (objects[a].y != objects[b].y)
            return objects[a].y < objects[b].y;
        if (objects[a].x != objects[b].x)
            return objects[a].x < objects[b].x;
        // std::sort does not keep equal elements in order, so the position settles what remains
        // and makes the result the same on each call.
        return a < b;
    });
    QList<FormObject> result;
    result.reserve(order.size());
    for (const qsizetype i : order)
        result.append(objects[i]);
    return result;
}

std::optional<QString> FormDefinition::subjectTable() const
{
    // An empty table name counts as unbound and falls through to the objects.
    if (boundTable && !boundTable->isEmpty())
        return boundTable;
    QStringList named;
    for (const FormObject &formObject : objects) {
        const auto &table = formObject.settings.listTable;
        if (formObject.kind.namesItsTable() && table && !table->isEmpty() && !named.contains(*table))
            named.append(*table);
    }
    // Two lists of the same table count once and still give an answer. Lists of two different
    // tables leave the subject open, as does a form that names none.
    if (named.size() == 1)
        return named.first();
    return std::nullopt;
}

// Works in three passes: it collects the pages that exist, checks each placed object against them,
// then looks for pages that no object refers to. The references have to be complete before the
// second pass, because an object may come before its tabs in drawing order.
QStringList FormDefinition::pageProblems() const
{
    QStringList problems;
    QSet<QString> validReferences;
    for (const FormObject &tabs : objects) {
        if (tabs.kind != FormObjectKind::tabs)
            continue;
        const auto &pages = tabs.settings.pages;
        if (pages) {
            for (const TabPage &page : *pages)
                validReferences.insert(pageReference(tabs, page));
        }
        if (!pages || pages->isEmpty())
            problems.append(QStringLiteral("“%1” has no pages, so nothing can be put on it.").arg(tabs.name));
    }

    for (const FormObject &placed : objects) {
        if (!placed.page)
            continue;
        const QString &reference = *placed.page;
        if (!validReferences.contains(reference)) {
            problems.append(QStringLiteral("“") + placed.name + QStringLiteral("” says it is on “") + reference
                            + QStringLiteral("”, and there is no such page. It will be shown on the form itself."));
            // There is no page to measure against, so the position checks below do not apply.
            continue;
        }
        // The reference leads back to the tabs object by name, whose frame then gives the area of
        // the page. When either step finds nothing, the object gets no position warning.
        const std::optional<PagePath> path = PagePath::parse(reference);
        const auto strip = path ? object(path->tabsName) : std::nullopt;
        if (!strip)
            continue;
        const QRectF content = TabStripGeometry::content(strip->frame());
        const double left = placed.x;
        const double top = placed.y;
        const double right = placed.x + placed.width;
        const double bottom = placed.y + placed.height;
        // One unit of slack is allowed on each side: with a content area starting at 100, an
        // object at 99 passes and one at 98 is reported. The branches exclude each other, so an
        // object gets at most one position warning, and lying too high wins.
        if (top < content.top() - 1) {
            problems.append(QStringLiteral("“") + placed.name + QStringLiteral("” sits above its page, behind the tabs."));
        } else if (left < content.left() - 1 || right > content.right() + 1 || bottom > content.bottom() + 1) {
            problems.append(QStringLiteral("“") + placed.name + QStringLiteral("” hangs over the edge of its page."));
        }
    }

    for (const FormObject &tabs : objects) {
        if (tabs.kind != FormObjectKind::tabs || !tabs.settings.pages)
            continue;
        for (const TabPage &page : *tabs.settings.pages) {
            const QString reference = pageReference(tabs, page);
            // An object without a page never equals a reference, so objects placed on the form
            // itself do not make a page count as used.
            const bool used = std::any_of(objects.cbegin(), objects.cend(),
                                          [&](const FormObject &other) { return other.page == reference; });
            if (!used)
                problems.append(QStringLiteral("The “") + page.title + QStringLiteral("” page is empty."));
        }
    }

    problems.append(buriedObjectProblems());
    problems.append(scriptNameProblems());
    return problems;
}

QStringList FormDefinition::buriedObjectProblems() const
{
    QStringList problems;
    for (qsizetype b = 0; b < objects.size(); ++b) {
        const FormObject &over = objects[b];
        if (!over.kind.isOpaque())
            continue;
        const QRectF overFrame = over.frame().normalized();
        // Shrinking the rectangle by 1 on each side forgives slight overlaps. An opaque object at
        // x 100 with width 80 counts from 101 to 179, so a neighbour that ends at 101 is not
        // reported. If it is narrower than 2, the width turns negative and overlaps answers false.
        const QRectF clickArea(overFrame.x() + 1, overFrame.y() + 1, overFrame.width() - 2, overFrame.height() - 2);
        // Only objects earlier in the list can lie underneath. An object covered by two opaque
        // ones gets a warning for each of them.
        for (qsizetype u = 0; u < b; ++u) {
            const FormObject &under = objects[u];
            // Objects on different pages are not compared. Two objects without a page are equal
            // here and so are compared with each other.
            if (under.page != over.page)
                continue;
            // Boxes and tabs are never reported as buried, so putting an opaque object on top of
            // one gives no warning.
            if (under.kind == FormObjectKind::box || under.kind == FormObjectKind::tabs)
                continue;
            if (!overlaps(under.frame().normalized(), clickArea))
                continue;
            problems.append(QStringLiteral("“") + under.name + QStringLiteral("” lies under “") + over.name
                            + QStringLiteral("”, which is a ") + over.kind.displayName().toLower()
                            + QStringLiteral(" and takes every click in its rectangle. It will be invisible in the window."));
        }
    }
    return problems;
}

namespace {

// Where a name that cannot be part of a file name was found.
enum class NameUse { form, object, rowAction };

// A script action with a missing or empty name does not count. The answer decides whether an
// object whose kind has no events still needs a usable name.
bool hasScriptActions(const FormObject &formObject)
{
    if (!formObject.settings.rowActions)
        return false;
    return std::any_of(formObject.settings.rowActions->cbegin(), formObject.settings.rowActions->cend(),
                       [](const RowAction &action) {
                           return action.kind == RowActionKind::script && action.scriptName
                               && !action.scriptName->isEmpty();
                       });
}

// Calls `found` with each name of the form that would have script files but cannot be
// part of a file name, and with the object it belongs to.
template <typename Found>
void forEachUnusableScriptName(const FormDefinition &form, Found &&found)
{
    if (!ScriptFileName::isUsable(form.name))
        found(NameUse::form, form.name, form.name);
    for (const FormObject &formObject : form.objects) {
        // An object that offers no events and has no script actions has no script files, so its
        // name may be anything. A bad object name does not end the check: its row actions are
        // still looked at below and can add names of their own.
        if ((!formObject.kind.events().isEmpty() || hasScriptActions(formObject))
            && !ScriptFileName::isUsable(formObject.name))
            found(NameUse::object, formObject.name, formObject.name);
        if (!formObject.settings.rowActions)
            continue;
        for (const RowAction &action : *formObject.settings.rowActions) {
            if (action.kind == RowActionKind::script && action.scriptName
                && !ScriptFileName::isUsable(*action.scriptName))
                found(NameUse::rowAction, *action.scriptName, formObject.name);
        }
    }
}

} // namespace

QStringList FormDefinition::unusableScriptNames() const
{
    QStringList names;
    // Names are kept as they are found, so one that is used in two places appears twice.
    forEachUnusableScriptName(*this, [&](NameUse, const QString &unusable, const QString &) { names.append(unusable); });
    return names;
}

QStringList FormDefinition::scriptNameProblems() const
{
    const QString whichNames =
        QStringLiteral(" Names that contain “/” or “\\”, and the names “.” and “..”, cannot be file names.");
    QStringList problems;
    forEachUnusableScriptName(*this, [&](NameUse use, const QString &unusable, const QString &objectName) {
        // For a form or an object the unusable name is itself the subject of the sentence. Only
        // the row action needs objectName, to say which object holds it.
        switch (use) {
        case NameUse::form:
            problems.append(QStringLiteral("“") + unusable
                            + QStringLiteral("” cannot name the folder of the form's scripts, so none of them can run.")
                            + whichNames);
            break;
        case NameUse::object:
            problems.append(QStringLiteral("“") + unusable
                            + QStringLiteral("” cannot be part of a script file's name, so none of its scripts can run.")
                            + whichNames);
            break;
        case NameUse::rowAction:
            problems.append(QStringLiteral("The script “") + unusable + QStringLiteral("” of a row action of “")
                            + objectName + QStringLiteral("” cannot be a file name, so the action runs nothing.")
                            + whichNames);
            break;
        }
    });
    return problems;
}

} // namespace brevastol
