/*
 * Builds one fixed sample form in memory and paints it to an image through the designer's own
 * object drawings. The static maker fills the form, the styles, the pictures and the edited page
 * together, because they refer to each other by style id, by asset name and by page path. Each
 * object to be drawn is then wrapped in a view that carries this shared state, and the painting
 * step runs over the objects in list order. A caller makes the sheet first, light or dark, and
 * draws it afterwards; drawing changes nothing in the sheet.
 */
#pragma once

// A form holding one object of every kind, with styles, captions in all three positions,
// a tab strip with pages, a list with row actions and a calendar: what the design drawings
// are looked at and compared with the running form on.

#include "FormModel/FormDefinition.h"
#include "FormModel/Look/FormBackground.h"
#include "FormModel/Look/StyleSheet.h"
#include "FormModel/ObjectSettings.h"
#include "FormModel/PageVisibility.h"
#include "Kit/LookColors.h"
#include "formdesigner/DesignObjectView.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QUuid>

namespace brevastol::test {

struct DesignSheet {
    FormDefinition form;
    StyleSheet styles;
    // Encoded picture files by name. An image object finds its picture here through
    // settings.assetName, so the two spellings have to match exactly.
    QMap<QString, QByteArray> assets;
    // Written as strip name, slash, page id, for example "pages/stock". The same form is used in
    // an object's page field.
    std::optional<QString> editedPage;

    // Paints a small landscape and returns it as PNG bytes. With the default 120 by 80, the
    // ellipse is centred at (36, 88), below the lower edge, with radii 60 and 40, so only its top
    // from y 48 down shows as a hill.
    static QByteArray picturePng(QSize size = {120, 80})
    {
        // A new QImage holds undefined pixels; the gradient below covers the full rectangle with
        // opaque colours, so none of them survive.
        QImage image(size, QImage::Format_ARGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor(0x5A, 0xC8, 0xFA));
        sky.setColorAt(1, QColor(0xFF, 0xCC, 0x00));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(0x34, 0xC7, 0x59));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(size.width() * 0.3, size.height() * 1.1), size.width() * 0.5, size.height() * 0.5);
        // Ends the drawing before save reads the pixels, since the painter would otherwise stay
        // active until the method returns.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Lays the objects out by hand on a 900 by 1040 form. The rightmost edges are at 880 and the
    // calendar ends at 800 + 220 = 1020, which leaves a margin of 20; keep to it when adding
    // objects, or the image cuts them off.
    static DesignSheet make(bool dark = false)
    {
        DesignSheet sheet;
        QList<FormObject> objects;
        int next = 0;
        // Appends an object and returns a reference into the list. The next append may move the
        // list's storage, so finish setting up one object before adding another and do not use an
        // older reference afterwards.
        const auto add = [&objects, &next](const QString &name, FormObjectKind kind, QRectF frame,
                                           std::optional<QString> caption = std::nullopt) -> FormObject & {
            // The counter gives repeatable ids, id-1, id-2 and so on, in the order of the calls.
            // Inserting an object in the middle shifts the ids of those after it.
            FormObject object(QStringLiteral("id-%1").arg(++next), name, kind, frame.x(), frame.y(), frame.width(),
                              frame.height(), Anchors());
            object.caption = std::move(caption);
            objects.append(object);
            return objects.last();
        };

        // Style ids are new on each run, so objects must take them from these locals and not from
        // a written-out value.
        ObjectStyle heading(QUuid::createUuid(), QStringLiteral("Heading"), QString());
        heading.fontSize = 20;
        heading.fontWeight = FontWeight::semibold;
        ObjectStyle danger(QUuid::createUuid(), QStringLiteral("Danger"), QString());
        danger.backgroundColor = QStringLiteral("#C62828");
        ObjectStyle slate(QUuid::createUuid(), QStringLiteral("Slate"), QString());
        slate.backgroundColor = QStringLiteral("#3A5A80");
        slate.fontSize = 26;
        sheet.styles.styles = {heading, danger, slate};
        // The card further down names no style of its own, so it shows whether the default for its
        // kind is applied.
        sheet.styles.setDefaultStyle(slate.id, FormObjectKind::card);

        // Objects in a row are lined up by their lower edge: this field ends at 20 + 43 = 63, and
        // the password and number fields at 39 + 24 = 63.
        FormObject &name = add(QStringLiteral("name"), FormObjectKind::textField, {20, 20, 200, 43}, QStringLiteral("Name"));
        name.binding = QStringLiteral("name");
        name.requirement = FormObjectRequirement::required;
        FormObject &secret = add(QStringLiteral("secret"), FormObjectKind::passwordField, {240, 39, 300, 24},
                                 QStringLiteral("Password"));
        secret.settings.captionPosition = CaptionPosition::leading;
        // Has both a caption and a text, so the drawing reveals which of the two a checkbox shows.
        FormObject &done = add(QStringLiteral("done"), FormObjectKind::checkbox, {560, 40, 120, 22}, QStringLiteral("ignored"));
        done.text = QStringLiteral("Shipped");
        FormObject &count = add(QStringLiteral("count"), FormObjectKind::numberField, {700, 39, 180, 24},
                                QStringLiteral("Count"));
        // The caption stays set while its position is none, which tells a hidden caption from a
        // missing one.
        count.settings.captionPosition = CaptionPosition::none;
        count.text = QStringLiteral("12");

        FormObject &notes = add(QStringLiteral("notes"), FormObjectKind::textArea, {20, 80, 200, 90}, QStringLiteral("Notes"));
        notes.text = QStringLiteral("Anything to add");
        FormObject &due = add(QStringLiteral("due"), FormObjectKind::dateField, {240, 80, 300, 24}, QStringLiteral("Due"));
        due.binding = QStringLiteral("due");
        due.settings.captionPosition = CaptionPosition::leading;
        FormObject &colour = add(QStringLiteral("colour"), FormObjectKind::popupMenu, {560, 80, 150, 43},
                                 QStringLiteral("Colour"));
        colour.text = QStringLiteral("Teal");
        FormObject &customer = add(QStringLiteral("customer"), FormObjectKind::recordField, {720, 80, 160, 43},
                                   QStringLiteral("Customer"));
        customer.binding = QStringLiteral("customer");
        customer.settings.pickerStyle = RecordPickerStyle::menu;
        FormObject &title = add(QStringLiteral("heading"), FormObjectKind::label, {240, 118, 300, 28});
        title.text = QStringLiteral("Orders");
        title.settings.styleID = heading.id;
        FormObject &find = add(QStringLiteral("find"), FormObjectKind::searchField, {560, 140, 320, 24});
        find.settings.placeholder = QStringLiteral("Search orders");

        // Four image objects follow, each with a different source: a symbol, nothing at all, an
        // asset and a barcode.
        FormObject &star = add(QStringLiteral("star"), FormObjectKind::image, {20, 190, 80, 80});
        star.settings.symbolName = QStringLiteral("star");
        star.settings.symbolColor = QStringLiteral("#FF9500");
        add(QStringLiteral("empty"), FormObjectKind::image, {110, 190, 80, 80});
        FormObject &photo = add(QStringLiteral("photo"), FormObjectKind::image, {200, 190, 100, 80});
        photo.settings.assetName = QStringLiteral("meadow.png");
        // The picture is 120 by 80 and the frame 100 by 80, a ratio of 1.5 against 1.25, so the
        // scaling mode makes a visible difference.
        photo.settings.scaling = ImageScaling::fillProportionally;
        FormObject &code = add(QStringLiteral("code"), FormObjectKind::image, {310, 190, 80, 80});
        code.settings.barcodeKind = BarcodeKind::qr;
        code.text = QStringLiteral("BREVASTOL");
        FormObject &save = add(QStringLiteral("save"), FormObjectKind::button, {410, 190, 90, 30});
        save.text = QStringLiteral("Save");
        save.settings.isDefaultButton = true;
        // Placed 3 points lower than its taller neighbour so that both are centred at y 205: 190 +
        // 15 and 193 + 12.
        FormObject &cancel = add(QStringLiteral("cancel"), FormObjectKind::button, {510, 193, 90, 24});
        cancel.text = QStringLiteral("Cancel");
        FormObject &remove = add(QStringLiteral("remove"), FormObjectKind::button, {610, 190, 100, 30});
        remove.text = QStringLiteral("Remove");
        remove.settings.styleID = danger.id;
        FormObject &box = add(QStringLiteral("order"), FormObjectKind::box, {720, 180, 160, 120});
        box.text = QStringLiteral("Order");
        box.settings.symbolName = QStringLiteral("cart");
        FormObject &size = add(QStringLiteral("size"), FormObjectKind::radioGroup, {410, 232, 130, 75},
                               QStringLiteral("Size"));
        size.settings.choices = QStringList{QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large"),
                                            QStringLiteral("XL")};
        FormObject &quantity = add(QStringLiteral("quantity"), FormObjectKind::stepper, {560, 232, 140, 43},
                                   QStringLiteral("Quantity"));
        (void)quantity;

        FormObject &pages = add(QStringLiteral("pages"), FormObjectKind::tabs, {20, 320, 420, 200});
        // Only the first page has a symbol, so tabs with and without one stand side by side.
        pages.settings.pages = QList<TabPage>{{QStringLiteral("sales"), QStringLiteral("Sales"), QStringLiteral("cart")},
                                              {QStringLiteral("stock"), QStringLiteral("Stock"), std::nullopt},
                                              {QStringLiteral("notes"), QStringLiteral("Notes"), std::nullopt}};
        FormObject &onPage = add(QStringLiteral("shelf"), FormObjectKind::textField, {40, 370, 200, 43},
                                 QStringLiteral("Shelf"));
        // Has to name an existing strip and page, and the same page as editedPage below, for the
        // field to be on the page being edited.
        onPage.page = QStringLiteral("pages/stock");
        FormObject &lines = add(QStringLiteral("lines"), FormObjectKind::list, {460, 320, 420, 200},
                                QStringLiteral("Lines"));
        lines.settings.columns = QList<ListColumn>{ListColumn(QStringLiteral("c1"), QStringLiteral("product"),
                                                              QStringLiteral("Product"), 50),
                                                   ListColumn(QStringLiteral("c2"), QStringLiteral("quantity"),
                                                              QStringLiteral("Qty"), 200),
                                                   ListColumn(QStringLiteral("c3"), QStringLiteral("price"),
                                                              QStringLiteral("Price"), 80)};
        lines.settings.rowActions = QList<RowAction>{
            RowAction(QUuid::createUuid(), RowActionKind::new_, std::nullopt, std::nullopt, true, true),
            RowAction(QUuid::createUuid(), RowActionKind::delete_, std::nullopt, std::nullopt, true, true),
            RowAction(QUuid::createUuid(), RowActionKind::find, std::nullopt, std::nullopt, true, true)};

        FormObject &finish = add(QStringLiteral("finish"), FormObjectKind::segmented, {20, 540, 220, 43},
                                 QStringLiteral("Finish"));
        finish.settings.choices = QStringList{QStringLiteral("Matt"), QStringLiteral("Satin"), QStringLiteral("Gloss")};
        // These four need nothing beyond their frame and caption, so the returned reference is
        // dropped.
        add(QStringLiteral("packed"), FormObjectKind::progress, {260, 540, 180, 30}, QStringLiteral("Packed"));
        add(QStringLiteral("amount"), FormObjectKind::slider, {460, 540, 200, 43}, QStringLiteral("Amount"));
        add(QStringLiteral("tick"), FormObjectKind::timer, {680, 545, 90, 30});
        add(QStringLiteral("rule"), FormObjectKind::separator, {780, 560, 100, 8});

        FormObject &contract = add(QStringLiteral("contract"), FormObjectKind::fileWell, {20, 600, 240, 75},
                                   QStringLiteral("Contract"));
        contract.binding = QStringLiteral("contract");
        FormObject &sales = add(QStringLiteral("sales"), FormObjectKind::chart, {280, 600, 300, 180});
        sales.text = QStringLiteral("Sales by region");
        FormObject &takings = add(QStringLiteral("takings"), FormObjectKind::card, {600, 600, 280, 120});
        takings.text = QStringLiteral("€ 1,250");
        takings.settings.placeholder = QStringLiteral("Takings this week");
        takings.settings.symbolName = QStringLiteral("chart.bar.fill");
        add(QStringLiteral("trend"), FormObjectKind::sparkline, {600, 730, 280, 60}, QStringLiteral("Trend"));

        FormObject &diary = add(QStringLiteral("diary"), FormObjectKind::calendar, {20, 800, 560, 220},
                                QStringLiteral("Diary"));
        diary.settings.calendarOfficeFrom = 9;
        diary.settings.calendarOfficeTo = 17;
        diary.settings.rowActions = QList<RowAction>{
            RowAction(QUuid::createUuid(), RowActionKind::new_, std::nullopt, std::nullopt, true, true)};

        // Comes after the last change to an object, because the references above point into the
        // local list and not into the form.
        sheet.form = FormDefinition(QStringLiteral("Everything"), std::nullopt, WindowType::document, 900, 1040, true,
                                    objects);
        sheet.form.boundTable = QStringLiteral("Item");
        // Both colours are the same, as a solid background needs just one. The colours for the
        // objects are derived from this background in drawn().
        if (dark) {
            sheet.form.background = FormBackground(FormBackground::Style::solid, QStringLiteral("#26262A"),
                                                   QStringLiteral("#26262A"), GradientDirection::topToBottom);
        }
        sheet.assets.insert(QStringLiteral("meadow.png"), picturePng());
        sheet.editedPage = QStringLiteral("pages/stock");
        return sheet;
    }

    // Bundles an object with the sheet's state. The schema is a default-built one, so the bound
    // table and the bindings are names without a description of their columns behind them.
    DesignObjectView view(const FormObject &object) const
    {
        return {object, Schema(), assets, editedPage, form.boundTable, styles};
    }

    // The whole form drawn by the designer's drawings, as the canvas lays them out.
    QImage drawn() const
    {
        // One pixel per form point, so an object's frame can be used as pixel coordinates without
        // scaling.
        QImage image(QSize(int(form.width), int(form.height)), QImage::Format_ARGB32_Premultiplied);
        const LookColors colors = DesignObjectView::colorsFor(form.background);
        // Fills the undefined pixels of the new image, and is what remains visible when the form
        // has no background.
        image.fill(colors.windowBackground);
        QPainter painter(&image);
        if (form.background)
            painter.fillRect(image.rect(), form.background->swiftUIStyle());
        // List order is painting order, so later objects cover earlier ones: the "shelf" field is
        // added after its tab strip and therefore lies on top of it.
        for (const FormObject &object : PageVisibility::edited(form.objects, editedPage))
            view(object).paint(painter, object.frame(), colors);
        return image;
    }
};

} // namespace brevastol::test
