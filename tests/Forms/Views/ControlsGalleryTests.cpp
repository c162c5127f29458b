// One window holding every control, drawn in the light and the dark appearance. With
// BREVASTOL_GRAB_DIR set, the pictures are kept for a person to look at.

#include "ControlsViewFixture.h"

#include "Forms/Views/Display/PlaceholderControl.h"

namespace brevastol::test {
namespace {

// Builds one form with a sample of many kinds of control, fills it with values and pictures it
// three times: as a preview in the light palette, as the same window in the dark one, and as a new
// live window that dispatches events. gallery() makes the objects and the fixture's open() builds
// the window from them. Only then can fill() run, because it sets values on the form instance that
// open() creates. The live pass also checks that no object fell back to a placeholder.
class ControlsGalleryTest : public ControlsViewTest {
protected:
    QList<FormObject> gallery()
    {
        QList<FormObject> all;
        // Returns a reference into the list, which the next append may invalidate by moving the
        // elements, so finish one object before adding another. The fourth argument is a caption
        // here, not the binding that object() takes in that place.
        const auto add = [&all](const QString &name, FormObjectKind kind, QRectF frame,
                                std::optional<QString> caption = std::nullopt) -> FormObject & {
            all.append(object(name, kind, frame));
            all.last().caption = std::move(caption);
            return all.last();
        };
        // The box spans x 10 to 310 and y 10 to 220, so the five inputs that follow lie inside it.
        FormObject &box = add(QStringLiteral("box"), FormObjectKind::box, {10, 10, 300, 210});
        box.text = QStringLiteral("Order");
        box.settings.symbolName = QStringLiteral("cart");
        FormObject &colour = add(QStringLiteral("colour"), FormObjectKind::popupMenu, {20, 60, 180, 44},
                                 QStringLiteral("Colour"));
        // The choices are the values the form holds, the labels their readable names: fill() sets
        // amber, not Amber. Finish has no labels, so its value is the choice text itself.
        colour.settings.choices = QStringList{QStringLiteral("teal"), QStringLiteral("amber")};
        colour.settings.choiceLabels = QStringList{QStringLiteral("Teal"), QStringLiteral("Amber")};
        FormObject &finish = add(QStringLiteral("finish"), FormObjectKind::segmented, {20, 116, 280, 44},
                                 QStringLiteral("Finish"));
        finish.settings.choices = QStringList{QStringLiteral("Matt"), QStringLiteral("Satin"), QStringLiteral("Gloss")};
        FormObject &size = add(QStringLiteral("size"), FormObjectKind::radioGroup, {210, 52, 90, 60});
        size.settings.choices = QStringList{QStringLiteral("Small"), QStringLiteral("Large")};
        FormObject &amount = add(QStringLiteral("amount"), FormObjectKind::slider, {20, 172, 180, 40},
                                 QStringLiteral("Amount"));
        amount.settings.maximumValue = 10;
        FormObject &count = add(QStringLiteral("count"), FormObjectKind::stepper, {210, 172, 90, 40},
                                QStringLiteral("Count"));
        count.settings.maximumValue = 9;

        FormObject &find = add(QStringLiteral("find"), FormObjectKind::searchField, {330, 10, 300, 28});
        find.text = QStringLiteral("Search orders");
        FormObject &pages = add(QStringLiteral("pages"), FormObjectKind::tabs, {330, 50, 300, 170});
        pages.settings.pages = QList<TabPage>{{QStringLiteral("sales"), QStringLiteral("Sales"), QStringLiteral("cart")},
                                              {QStringLiteral("stock"), QStringLiteral("Stock"), std::nullopt},
                                              {QStringLiteral("notes"), QStringLiteral("Notes"), std::nullopt}};
        FormObject &takings = add(QStringLiteral("takings"), FormObjectKind::card, {340, 90, 136, 90});
        takings.text = QStringLiteral("€ 1,250");
        takings.settings.placeholder = QStringLiteral("Takings this week");
        takings.settings.symbolName = QStringLiteral("chart.bar.fill");
        // The tabs object's name comes before the slash, the page's after it. Sales is the first
        // page, which is on show when the window opens, so its objects get into the pictures
        // without a click.
        takings.page = QStringLiteral("pages/sales");
        FormObject &trend = add(QStringLiteral("trend"), FormObjectKind::sparkline, {486, 100, 134, 44},
                                QStringLiteral("Trend"));
        trend.page = QStringLiteral("pages/sales");
        FormObject &done = add(QStringLiteral("done"), FormObjectKind::progress, {486, 160, 134, 30},
                               QStringLiteral("Packed"));
        done.page = QStringLiteral("pages/sales");
        add(QStringLiteral("rule"), FormObjectKind::separator, {10, 230, 620, 8});

        FormObject &cancel = add(QStringLiteral("cancel"), FormObjectKind::button, {330, 250, 90, 24});
        cancel.text = QStringLiteral("Cancel");
        cancel.settings.isCancelButton = true;
        FormObject &save = add(QStringLiteral("save"), FormObjectKind::button, {430, 250, 90, 24});
        save.text = QStringLiteral("Save");
        save.settings.isDefaultButton = true;
        FormObject &remove = add(QStringLiteral("remove"), FormObjectKind::button, {530, 246, 100, 32});
        remove.text = QStringLiteral("Remove");
        remove.settings.backgroundColor = QStringLiteral("#C62828");
        FormObject &sales = add(QStringLiteral("sales"), FormObjectKind::chart, {10, 250, 300, 150});
        sales.settings.listTable = QStringLiteral("Colour");
        sales.settings.categoryPath = QStringLiteral("name");
        sales.text = QStringLiteral("Colours in stock");
        add(QStringLiteral("tick"), FormObjectKind::timer, {330, 290, 100, 24});
        // Starts ten points below the timer, which is 24 high from y 290, and ends at 400, inside
        // the window's height of 410.
        add(QStringLiteral("lines"), FormObjectKind::list, {330, 290 + 34, 300, 76});
        return all;
    }

    void fill()
    {
        // The chart counts records by name, so the repeats give it uneven figures: Teal 3, Amber
        // 1, Umber 1.
        for (const QString &name : {QStringLiteral("Teal"), QStringLiteral("Amber"), QStringLiteral("Teal"),
                                    QStringLiteral("Umber"), QStringLiteral("Teal")})
            colour(name);
        instance->setValue(QStringLiteral("colour"), FormValue(QStringLiteral("amber")));
        instance->setValue(QStringLiteral("finish"), FormValue(QStringLiteral("Satin")));
        instance->setValue(QStringLiteral("size"), FormValue(QStringLiteral("Small")));
        instance->setValue(QStringLiteral("amount"), FormValue(6.0));
        instance->setValue(QStringLiteral("count"), FormValue(3.0));
        instance->setValue(QStringLiteral("done"), FormValue(0.7));
        instance->setValue(QStringLiteral("box"), FormValue(QStringLiteral("3 items")));
        FormValue::List week;
        for (const double figure : {3.0, 5.0, 4.0, 8.0, 6.0, 9.0, 7.5})
            week.append(FormValue(figure));
        instance->setValue(QStringLiteral("trend"), FormValue(week));
        // The records above were made after the window opened, and the chart keeps its old figures
        // until a reload is requested.
        instance->requestListReload(QStringLiteral("sales"));
    }
};

TEST_F(ControlsGalleryTest, EveryControlDrawsInBothAppearances)
{
    open(gallery(), {640, 410}, false);
    fill();
    settle(200);
    keepForLooking(windowPicture(), QStringLiteral("controls-preview-light"));
    // Only the palette changes: the controls are not rebuilt, so they have to take up the dark
    // colours while they are on show.
    window->setPalette(LookColors::dark().palette());
    settle(50);
    keepForLooking(windowPicture(), QStringLiteral("controls-preview-dark"));
    // The window has to go first, since its renderer was built on the runtime that the next open()
    // discards.
    window.reset();

    forms.clear();
    open(gallery(), {640, 410}, true);
    fill();
    settle(200);
    keepForLooking(windowPicture(), QStringLiteral("controls-live-light"));
    // Every kind has a view of its own: none is a placeholder.
    for (FormObjectView *view : renderer->objectViews())
        EXPECT_EQ(qobject_cast<PlaceholderControl *>(view->control()), nullptr) << view->object().name.toStdString();
}

} // namespace
} // namespace brevastol::test
