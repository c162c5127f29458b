/*
 * Checks what FormDefinition works out from its objects: their focus order, the one table the form
 * is about, page membership and fit, and objects covered by others. Each test builds objects with
 * the helpers below, wraps them in a definition and compares the answer with an exact list or
 * value. The order of the objects passed in matters, because it stands for drawing order from back
 * to front and also shapes the order of the reported problems. Expected messages are compared word
 * for word, so a change of wording in the form code has to be repeated here.
 */
#include "../Forms/FormPrinting.h"
#include "FormModel/FormDefinition.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

FormObject objectAt(const QString &name, FormObjectKind kind, double x, double y, double width, double height,
              std::optional<QString> page = std::nullopt)
{
    // The id gets a prefix so that it differs from the name. Page references such as “tabs/one”
    // and the expected messages use the bare name, so mixing up the two would show.
    FormObject object(QStringLiteral("id.") + name, name, kind, x, y, width, height, Anchors(), std::move(page));
    return object;
}

// Objects keep the order given. The 800 by 600 size adds no problems of its own: a page object 900
// high is expected to be reported only against its tab strip.
FormDefinition checkedForm(QList<FormObject> objects)
{
    return FormDefinition(QStringLiteral("F"), std::nullopt, WindowType::document, 800, 600, true, std::move(objects));
}

FormObject tabStrip(const QString &name, double x, double y, double width, double height, QStringList pageNames)
{
    FormObject tabs = objectAt(name, FormObjectKind::tabs, x, y, width, height);
    QList<TabPage> pages;
    // The page name forms the part of a reference after the slash, while the title appears in
    // messages: page “two” of strip “tabs” is referred to as “tabs/two” and reported as “Page
    // two”.
    for (const QString &page : pageNames)
        pages.append(TabPage{page, QStringLiteral("Page ") + page, std::nullopt});
    tabs.settings.pages = pages;
    return tabs;
}

} // namespace

// Objects with a focus number come first, in ascending order, whatever their position. The rest
// follow from top to bottom, then from left to right, so “high” at y 10 precedes “low” at y 40
// although its x is larger.
TEST(FormChecks, FocusOrder)
{
    FormObject a = objectAt(QStringLiteral("a"), FormObjectKind::textField, 0, 500, 10, 10);
    // The positions contradict the numbers on purpose: a is higher up at y 500 and listed earlier,
    // yet b, at y 900 with number 1, must come first.
    a.focusOrder = 2;
    FormObject b = objectAt(QStringLiteral("b"), FormObjectKind::textField, 0, 900, 10, 10);
    b.focusOrder = 1;
    const FormObject low = objectAt(QStringLiteral("low"), FormObjectKind::textField, 0, 40, 10, 10);
    const FormObject high = objectAt(QStringLiteral("high"), FormObjectKind::textField, 50, 10, 10, 10);
    const FormObject left = objectAt(QStringLiteral("left"), FormObjectKind::textField, 0, 10, 10, 10);
    // Shares its position with “left”, and the two are expected in the order they have in the
    // form.
    const FormObject twin = objectAt(QStringLiteral("twin"), FormObjectKind::label, 0, 10, 10, 10);
    // Neither being a separator nor being invisible and disabled removes an object from the order.
    // At y 0 it leads the unnumbered ones.
    FormObject hidden = objectAt(QStringLiteral("hidden"), FormObjectKind::separator, 0, 0, 10, 10);
    hidden.isVisible = false;
    hidden.isEnabled = false;
    FormObject last = objectAt(QStringLiteral("last"), FormObjectKind::textField, 0, 0, 10, 10);
    // Even the largest possible number still counts as a number, so this object stays ahead of
    // those without one.
    last.focusOrder = std::numeric_limits<qint64>::max();
    const FormDefinition f = checkedForm({low, a, high, last, left, b, twin, hidden});
    EXPECT_EQ(names(f.objectsInFocusOrder()),
              (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("last"), QStringLiteral("hidden"),
                           QStringLiteral("left"), QStringLiteral("twin"), QStringLiteral("high"), QStringLiteral("low")}));
}

TEST(FormChecks, SubjectTable)
{
    // Sets the table whatever the kind, so that a record field can carry one and be shown to have
    // no influence.
    auto listOf = [](const QString &name, FormObjectKind kind, const std::optional<QString> &table) {
        FormObject object = objectAt(name, kind, 0, 0, 10, 10);
        object.settings.listTable = table;
        return object;
    };
    // The form's own bound table takes precedence over the table named by a list on it.
    FormDefinition bound = checkedForm({listOf(QStringLiteral("l"), FormObjectKind::list, QStringLiteral("Order"))});
    bound.boundTable = QStringLiteral("Customer");
    EXPECT_EQ(bound.subjectTable(), QStringLiteral("Customer"));
    bound.boundTable = QStringLiteral("");
    EXPECT_EQ(bound.subjectTable(), QStringLiteral("Order"));

    // Several objects naming the same table still agree on one subject, so the repeated “Order” is
    // no conflict.
    EXPECT_EQ(checkedForm({listOf(QStringLiteral("l"), FormObjectKind::list, QStringLiteral("Order")),
                    listOf(QStringLiteral("c"), FormObjectKind::chart, QStringLiteral("Order")),
                    listOf(QStringLiteral("e"), FormObjectKind::calendar, QStringLiteral(""))})
                  .subjectTable(),
              QStringLiteral("Order"));
    // Two different tables leave no single subject, and the result is empty rather than the first
    // one found.
    EXPECT_EQ(checkedForm({listOf(QStringLiteral("l"), FormObjectKind::list, QStringLiteral("Order")),
                    listOf(QStringLiteral("m"), FormObjectKind::list, QStringLiteral("Invoice"))})
                  .subjectTable(),
              std::nullopt);
    // Only lists, charts and calendars name their table.
    EXPECT_EQ(checkedForm({listOf(QStringLiteral("r"), FormObjectKind::recordField, QStringLiteral("Order"))}).subjectTable(),
              std::nullopt);
    EXPECT_EQ(checkedForm({}).subjectTable(), std::nullopt);
}

// An object may stick out of its page's content rectangle by up to one point on a side. Beyond
// that it gets one message, and sitting above the page takes precedence over hanging over an edge.
TEST(FormChecks, PageProblems)
{
    // The content rectangle of this strip is x 8...392, y 36...292.
    const FormObject tabs = tabStrip(QStringLiteral("tabs"), 0, 0, 400, 300, {QStringLiteral("one"), QStringLiteral("two")});
    struct Case {
        const char *name;
        QList<FormObject> objects;
        QStringList problems;
    };
    // With one point of slack the limits are x 7 to 393 and y 35 to 293. “wide” spans exactly 7 to
    // 393 and passes, “right” ends at 300 + 93.5 = 393.5 and “deep” at 200 + 93.5 = 293.5, so both
    // are reported. “both” breaks the top, left and bottom limits but yields only the message
    // about the top. Cases that are not about empty pages put an object on each page, since an
    // unused page adds a message of its own.
    const QList<Case> cases{
        {"inside and a page that does not exist",
         {tabs, objectAt(QStringLiteral("inside"), FormObjectKind::textField, 8, 36, 384, 248, QStringLiteral("tabs/one")),
          objectAt(QStringLiteral("lost"), FormObjectKind::label, 0, 400, 10, 10, QStringLiteral("tabs/three"))},
         {QStringLiteral("“lost” says it is on “tabs/three”, and there is no such page. It will be shown on the form itself."),
          QStringLiteral("The “Page two” page is empty.")}},
        {"exactly one point above is allowed",
         {tabs, objectAt(QStringLiteral("a"), FormObjectKind::textField, 8, 35, 10, 10, QStringLiteral("tabs/one")),
          objectAt(QStringLiteral("b"), FormObjectKind::textField, 8, 34.5, 10, 10, QStringLiteral("tabs/two"))},
         {QStringLiteral("“b” sits above its page, behind the tabs.")}},
        {"hanging over an edge, reported once",
         {tabs, objectAt(QStringLiteral("wide"), FormObjectKind::textField, 7, 36, 386, 10, QStringLiteral("tabs/one")),
          objectAt(QStringLiteral("right"), FormObjectKind::textField, 300, 40, 93.5, 10, QStringLiteral("tabs/one")),
          objectAt(QStringLiteral("deep"), FormObjectKind::textField, 8, 200, 10, 93.5, QStringLiteral("tabs/two")),
          objectAt(QStringLiteral("both"), FormObjectKind::textField, -50, 0, 10, 900, QStringLiteral("tabs/two"))},
         {QStringLiteral("“right” hangs over the edge of its page."), QStringLiteral("“deep” hangs over the edge of its page."),
          QStringLiteral("“both” sits above its page, behind the tabs.")}},
        {"a strip without pages and a form without strips",
         {objectAt(QStringLiteral("empty"), FormObjectKind::tabs, 0, 0, 100, 100),
          objectAt(QStringLiteral("x"), FormObjectKind::label, 0, 0, 10, 10, QStringLiteral("empty/"))},
         {QStringLiteral("“empty” has no pages, so nothing can be put on it."),
          QStringLiteral("“x” says it is on “empty/”, and there is no such page. It will be shown on the form itself.")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkedForm(c.objects).pageProblems(), c.problems) << c.name;

    // A tab strip whose content rectangle would be negative has a rectangle of no size.
    const FormObject tiny = tabStrip(QStringLiteral("t"), 100, 100, 10, 20, {QStringLiteral("p")});
    // Spans x 107 to 109, just within one point of 108 on both sides. With a width of -6 kept, the
    // right limit would be 103 and this would be reported.
    EXPECT_EQ(checkedForm({tiny, objectAt(QStringLiteral("o"), FormObjectKind::label, 107, 136, 2, 1, QStringLiteral("t/p"))}).pageProblems(),
              QStringList{});
    // Two points wider, it ends at 111, past the limit of 109.
    EXPECT_EQ(checkedForm({tiny, objectAt(QStringLiteral("o"), FormObjectKind::label, 107, 136, 4, 1, QStringLiteral("t/p"))}).pageProblems(),
              QStringList{QStringLiteral("“o” hangs over the edge of its page.")});
}

// An object is buried when a later object on the same page, of a kind that takes clicks, overlaps
// it by more than one point. Boxes and tab strips are exempt as the lower object, since they
// normally surround others.
TEST(FormChecks, BuriedObjects)
{
    // Covers x 100 to 300 and y 100 to 200, the edges that the cases below are measured against.
    const FormObject list = objectAt(QStringLiteral("orders"), FormObjectKind::list, 100, 100, 200, 100);
    struct Case {
        const char *name;
        QList<FormObject> objects;
        QStringList problems;
    };
    const QString underList = QStringLiteral(
        "“total” lies under “orders”, which is a list and takes every click in its rectangle. It will be invisible in the window.");
    // A field ending at x 101 overlaps the list by one point and passes, while one ending at 101.5
    // is reported. Problems are grouped by the covering object, then follow the order of the
    // covered ones, and a covering object can itself be buried, as “well” is under “card”. The
    // label and image at the same place do not bury each other. The chart's negative size is
    // turned round to cover 0 to 100 both ways, which puts “total” inside it.
    const QList<Case> cases{
        {"half under a list", {objectAt(QStringLiteral("total"), FormObjectKind::textField, 50, 120, 100, 20), list}, {underList}},
        {"drawn above the list", {list, objectAt(QStringLiteral("total"), FormObjectKind::textField, 50, 120, 100, 20)}, {}},
        {"on another page",
         {objectAt(QStringLiteral("total"), FormObjectKind::textField, 50, 120, 100, 20, QStringLiteral("t/p")), list},
         {}},
        {"a box under the list", {objectAt(QStringLiteral("frame"), FormObjectKind::box, 50, 50, 400, 400), list}, {}},
        {"a tab strip under the list", {objectAt(QStringLiteral("tabs"), FormObjectKind::tabs, 50, 50, 400, 400), list}, {}},
        {"touching the edge", {objectAt(QStringLiteral("total"), FormObjectKind::textField, 0, 100, 100, 20), list}, {}},
        {"only within the one-point border",
         {objectAt(QStringLiteral("total"), FormObjectKind::textField, 0, 100, 101, 20), list},
         {}},
        {"just past the border",
         {objectAt(QStringLiteral("total"), FormObjectKind::textField, 0, 100, 101.5, 20), list},
         {underList}},
        {"under a file well and a card, ordered by the upper object",
         {objectAt(QStringLiteral("a"), FormObjectKind::label, 10, 10, 50, 50), objectAt(QStringLiteral("b"), FormObjectKind::image, 10, 10, 50, 50),
          objectAt(QStringLiteral("well"), FormObjectKind::fileWell, 0, 0, 100, 100), objectAt(QStringLiteral("card"), FormObjectKind::card, 0, 0, 100, 100)},
         {QStringLiteral("“a” lies under “well”, which is a file and takes every click in its rectangle. It will be invisible in the window."),
          QStringLiteral("“b” lies under “well”, which is a file and takes every click in its rectangle. It will be invisible in the window."),
          QStringLiteral("“a” lies under “card”, which is a card and takes every click in its rectangle. It will be invisible in the window."),
          QStringLiteral("“b” lies under “card”, which is a card and takes every click in its rectangle. It will be invisible in the window."),
          QStringLiteral("“well” lies under “card”, which is a card and takes every click in its rectangle. It will be invisible in the window.")}},
        {"under a chart with a frame drawn backwards",
         {objectAt(QStringLiteral("total"), FormObjectKind::label, 10, 10, 5, 5), objectAt(QStringLiteral("sales"), FormObjectKind::chart, 100, 100, -100, -100)},
         {QStringLiteral("“total” lies under “sales”, which is a chart and takes every click in its rectangle. It will be invisible in the window.")}},
    };
    for (const Case &c : cases) {
        // Only the tail of the page problems is compared below, because other complaints can
        // precede it: “t/p” names a page that the form does not have, and the bare tab strip has
        // no pages.
        const FormDefinition f = checkedForm(c.objects);
        EXPECT_EQ(f.buriedObjectProblems(), c.problems) << c.name;
        // Page problems end with the buried objects.
        EXPECT_EQ(f.pageProblems().mid(f.pageProblems().size() - c.problems.size()), c.problems) << c.name;
    }
}
