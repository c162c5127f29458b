// The derived views of a form definition: its script files, focus order, subject
// table and the warnings about tab pages and buried objects.
#include "Forms/FormDefinition.h"
#include "Forms/FormEvent.h"
#include "Forms/PagePath.h"
#include "Forms/TabStripGeometry.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace brevastol {

namespace {

// Both the set of valid references and the search for empty pages build their keys here, so they
// compare equal to an object's `page` only while that text has the same form.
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
    // The strict comparisons are what exclude touching edges: spans 0 to 10 and 10 to 20 fail
    // because 10 < 10 is false.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

} // namespace

// Lists the names that scripts would have, without looking at which exist: first the form's
// events, then for each object its kind's events followed by its row actions.
QStringList FormDefinition::eventFileNames() const
{
    QStringList names;
    for (const FormEvent event : FormEvent::formEvents())
        names.append(QStringLiteral("form.") + event.rawValue() + QStringLiteral(".js"));
    for (const FormObject &formObject : objects) {
        for (const FormEvent event : formObject.kind.events())
            names.append(formObject.name + QLatin1Char('.') + event.rawValue() + QStringLiteral(".js"));
        if (formObject.settings.rowActions) {
            for (const RowAction &action : *formObject.settings.rowActions) {
                // A row action may have no script file, and then adds nothing.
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
    // Paths are relative: a form named "orders" gets "forms/orders/" in front of each file name.
    const QString folder = QStringLiteral("forms/") + name + QLatin1Char('/');
    for (const QString &file : eventFileNames())
        paths.append(folder + file);
    return paths;
}

QList<FormObject> FormDefinition::objectsInFocusOrder() const
{
    // Indices are sorted instead of the objects, so the definition's own order stays as it is and
    // remains available as the last tie-breaker.
    QList<qsizetype> order(objects.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto focus = [&](qsizetype i) {
        // Objects without a focus order sort behind the numbered ones: orders 2, none, 1 come out
        // as third, first, second.
        return objects[i].focusOrder.value_or(std::numeric_limits<qint64>::max());
    };
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (focus(a) != focus(b))
            return focus(a) < focus(b);
        if (objects[a].y != objects[b].y)
            return objects[a].y < objects[b].y;
        if (objects[a].x != objects[b].x)
            return objects[a].x < objects[b].x;
        // std::sort does not keep equal elements in order; comparing the indices leaves no ties,
        // so objects at the same spot always come out in list order.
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
    if (boundTable && !boundTable->isEmpty())
        return boundTable;
    // Without a bound table, the objects must agree on one. Repeats are collapsed: two lists on
    // "Orders" give "Orders", while one on "Orders" and one on "Customers" give none.
    QStringList named;
    for (const FormObject &formObject : objects) {
        const auto &table = formObject.settings.listTable;
        if (formObject.kind.namesItsTable() && table && !table->isEmpty() && !named.contains(*table))
            named.append(*table);
    }
    if (named.size() == 1)
        return named.first();
    return std::nullopt;
}

QStringList FormDefinition::pageProblems() const
{
    QStringList problems;
    // Filled completely before any object is checked, because an object may stand in the list
    // ahead of the tabs object it refers to.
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
            // A wrong reference has no page area to measure against, so the position checks are
            // skipped.
            continue;
        }
        const std::optional<PagePath> path = PagePath::parse(reference);
        const auto strip = path ? object(path->tabsName) : std::nullopt;
        if (!strip)
            continue;
        // The object's position is compared with this rectangle directly, so both must be in the
        // form's coordinates and not relative to the page.
        const QRectF content = TabStripGeometry::content(strip->frame());
        const double left = placed.x;
        const double top = placed.y;
        const double right = placed.x + placed.width;
        const double bottom = placed.y + placed.height;
        // One unit of overhang is tolerated on each side: with the content starting at 40, a top
        // of 39 passes and 38 is reported. The top is tested first, so an object that sticks out
        // in several directions gets one message only.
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
            // An object without a page never equals a reference, so objects on the form itself do
            // not count as filling one.
            const bool used = std::any_of(objects.cbegin(), objects.cend(),
                                          [&](const FormObject &other) { return other.page == reference; });
            if (!used)
                problems.append(QStringLiteral("The “") + page.title + QStringLiteral("” page is empty."));
        }
    }

    problems.append(buriedObjectProblems());
    return problems;
}

// Compares each opaque object with those before it in the list, since later objects lie over
// earlier ones. Each pair gives its own message, so an object under two others is named twice.
QStringList FormDefinition::buriedObjectProblems() const
{
    QStringList problems;
    for (qsizetype b = 0; b < objects.size(); ++b) {
        const FormObject &over = objects[b];
        if (!over.kind.isOpaque())
            continue;
        const QRectF overFrame = over.frame().normalized();
        // Shrunk by one unit on each side so that slight overlaps pass: a frame from 100 to 200
        // counts as 101 to 199, and an object ending at 101 is not reported. A frame narrower than
        // 2 becomes negative and overlaps() rejects it.
        const QRectF clickArea(overFrame.x() + 1, overFrame.y() + 1, overFrame.width() - 2, overFrame.height() - 2);
        for (qsizetype u = 0; u < b; ++u) {
            const FormObject &under = objects[u];
            // Objects on different pages are not compared. Two without a page compare equal, as
            // both sit on the form itself.
            if (under.page != over.page)
                continue;
            // A box or tabs object underneath is never reported, so opaque objects can be placed
            // on one without a warning.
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

} // namespace brevastol
