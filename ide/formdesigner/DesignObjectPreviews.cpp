/*
 * Paints simplified pictures of a tab strip, a list and a calendar from an object's settings.
 * DesignPreviewLayout works out which chips, buttons, hours and bands there are, and the functions
 * here place and draw them through DesignPainting. list and calendar leave room for the row action
 * bar and call rowActionBar for it, or sideRowActionBar when a list has it at the side. The
 * drawing functions clip to their area between save and restore, which must stay paired, and the
 * three object drawings stroke their frame after the restore so that the clip can't cut it.
 */
#include "formdesigner/DesignObjectPreviews.h"

#include "FormModel/FormMetrics.h"
#include "FormModel/ObjectSettings.h"
#include "formdesigner/DesignPainting.h"
#include "Support/RuntimeText.h"

#include <QPainter>
#include <algorithm>

namespace brevastol::DesignObjectPreviews {

namespace {

using DesignPreviewLayout::TabChip;

const LookFont captionText = LookFont::style(LookFont::TextStyle::caption);

} // namespace

void tabStrip(const DesignPainting &paint, const FormObject &object, const std::optional<QString> &editedPage,
              const QRectF &rect)
{
    const LookColors &colors = paint.colors();
    const QRectF strip(rect.left(), rect.top(), rect.width(), TabStripGeometry::stripHeight);
    const QList<TabChip> chips = DesignPreviewLayout::tabChips(object, editedPage, strip);
    // With no chips the hint is drawn and the loop below has nothing to do, but the page frame
    // still follows.
    if (chips.isEmpty()) {
        paint.text(strip.adjusted(8, 0, -8, 0), T(QStringLiteral("No pages yet")), captionText, colors.tertiaryLabel);
    }
    paint.painter().save();
    paint.painter().setClipRect(strip);
    for (const TabChip &chip : chips) {
        if (chip.isSelected)
            paint.fillCapsule(chip.rect, colors.accent);
        const FontWeight weight = chip.isSelected ? FontWeight::semibold : FontWeight::regular;
        const QColor ink = chip.isSelected ? colors.onAccent : colors.secondaryLabel;
        const LookFont title = LookFont::system(TabStripGeometry::titleSize, weight);
        const bool showsSymbol = chip.page.symbolName && !chip.page.symbolName->isEmpty();
        const double titleWidth = DesignPainting::textWidth(chip.page.title, title);
        // Symbol and title are centred as one block, the symbol being 11 wide with a gap of 5. In
        // a chip centred at 100, a title 40 wide with a symbol makes 56, so the symbol starts at
        // 72 and the title at 88.
        const double contentWidth = titleWidth + (showsSymbol ? 11 + 5 : 0);
        double x = chip.rect.center().x() - contentWidth / 2;
        if (showsSymbol) {
            paint.symbol(QRectF(x, chip.rect.top(), 11, chip.rect.height()), *chip.page.symbolName, 11, ink, weight);
            x += 16;
        }
        // The title gets one unit more than its measured width; the limit keeps a long one from
        // running past the chip's right end.
        paint.text(QRectF(x, chip.rect.top(), std::min(titleWidth + 1, chip.rect.right() - x), chip.rect.height()),
                   chip.page.title, title, ink);
    }
    paint.painter().restore();
    // What is left under the strip is the page; an object lower than the strip gets a height of 0,
    // not a negative one.
    const QRectF page(rect.left(), strip.bottom(), rect.width(), std::max(0.0, rect.height() - strip.height()));
    paint.strokeRounded(page, 6, QPen(colors.separator, 1));
}

// 0 means no bar, which list tests before it draws one. It asks for the same barActions as
// rowActionBar does, so the room kept and the buttons drawn agree.
double rowActionBarHeight(const ObjectSettings &settings)
{
    return DesignPreviewLayout::barActions(settings).isEmpty() ? 0 : FormMetrics::rowActionBarHeight;
}

void rowActionBar(const DesignPainting &paint, const ObjectSettings &settings, const QRectF &rect)
{
    const QList<RowAction> actions = DesignPreviewLayout::barActions(settings);
    if (actions.isEmpty())
        return;
    const LookColors &colors = paint.colors();
    paint.painter().fillRect(rect, colors.controlBackground);
    paint.painter().save();
    // Buttons are laid out in one row without wrapping, so those beyond the right edge are cut off
    // by the clip.
    paint.painter().setClipRect(rect);
    const LookFont font = LookFont::system(10);
    double x = rect.left() + 5;
    const double top = rect.center().y() - FormMetrics::rowActionButtonHeight / 2;
    for (const RowAction &action : actions) {
        const QString title = action.effectiveTitle();
        const double titleWidth = DesignPainting::textWidth(title, font);
        // 6 margin, 10 symbol, 4 gap and title, 6 margin. A title 30 wide gives 56 and starts at
        // 20, which is 6 + 10 + 4; without a title the button is 22. The next button starts 5
        // further on.
        const double width = 6 + 10 + (title.isEmpty() ? 0 : 4 + titleWidth) + 6;
        const QRectF button(x, top, width, FormMetrics::rowActionButtonHeight);
        paint.fillRounded(button, 4, colors.controlBackground);
        paint.strokeRounded(button, 4, QPen(colors.separator, 1));
        paint.symbol(QRectF(button.left() + 6, button.top(), 10, button.height()), action.effectiveSymbol(), 10,
                     colors.label);
        paint.text(QRectF(button.left() + 20, button.top(), titleWidth + 1, button.height()), title, font,
                   colors.label);
        x += width + 5;
    }
    paint.painter().restore();
}

void sideRowActionBar(const DesignPainting &paint, const ObjectSettings &settings, const QRectF &rect)
{
    const QList<RowAction> actions = DesignPreviewLayout::barActions(settings);
    if (actions.isEmpty())
        return;
    const LookColors &colors = paint.colors();
    paint.painter().fillRect(rect, colors.controlBackground);
    paint.painter().save();
    paint.painter().setClipRect(rect);
    // The tops count from the bar's upper edge and are matched to the actions by index, so there
    // must be one for each action.
    const QList<double> tops = DesignPreviewLayout::sideBarTops(actions);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QRectF button(rect.center().x() - DesignPreviewLayout::sideBarButton / 2, rect.top() + tops.at(i),
                            DesignPreviewLayout::sideBarButton, DesignPreviewLayout::sideBarButton);
        paint.symbol(button, actions.at(i).effectiveSymbol(), 11, colors.secondaryLabel);
    }
    paint.painter().restore();
}

void list(const DesignPainting &paint, const FormObject &object, const QRectF &rect)
{
    const LookColors &colors = paint.colors();
    const ObjectSettings &settings = object.settings;
    const RowActionEdge edge = settings.rowActionEdge.value_or(RowActionEdge::bottom);
    paint.painter().fillRect(rect, colors.textBackground);
    paint.painter().save();
    paint.painter().setClipRect(rect);

    QRectF body = rect;
    const bool hasSideBar = edge.isVertical() && !DesignPreviewLayout::barActions(settings).isEmpty();
    if (hasSideBar) {
        const double width = DesignPreviewLayout::sideBarWidth;
        const QRectF bar = edge == RowActionEdge::leading
                               ? QRectF(rect.left(), rect.top(), width, rect.height())
                               : QRectF(rect.right() - width, rect.top(), width, rect.height());
        sideRowActionBar(paint, settings, bar);
        // The header and columns get the width beside the bar: the body loses it on the side where
        // the bar stands.
        body = edge == RowActionEdge::leading ? body.adjusted(width, 0, 0, 0) : body.adjusted(0, 0, -width, 0);
    }
    // A side bar takes no height, so with a vertical edge both bar cases below are skipped.
    const double barHeight = edge.isVertical() ? 0 : rowActionBarHeight(settings);
    double y = body.top();
    if (edge == RowActionEdge::top && barHeight > 0) {
        rowActionBar(paint, settings, QRectF(body.left(), y, body.width(), barHeight));
        y += barHeight;
        paint.divider(QRectF(body.left(), y, body.width(), 1));
        y += 1;
    }
    const QRectF header(body.left(), y, body.width(), DesignPreviewLayout::listHeaderHeight);
    paint.painter().fillRect(header, colors.controlBackground);
    const QList<ListColumn> columns = settings.columns.value_or(QList<ListColumn>());
    const LookFont titleFont = captionText.withWeight(FontWeight::medium);
    if (columns.isEmpty()) {
        paint.text(header.adjusted(5, 0, -5, 0), T(QStringLiteral("No columns yet")), captionText,
                   colors.tertiaryLabel);
    }
    // Columns share the width equally: 300 wide with three columns gives 100 each. The test avoids
    // dividing by zero; with no columns the loop doesn't run.
    const double cell = columns.isEmpty() ? 0 : header.width() / double(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QRectF place(header.left() + cell * double(i), header.top(), cell, header.height());
        paint.text(place.adjusted(5, 0, -5, 0), columns.at(i).title, titleFont, colors.label);
    }
    paint.divider(QRectF(body.left(), header.bottom(), body.width(), 1));
    if (edge == RowActionEdge::bottom && barHeight > 0) {
        // The bottom bar is measured up from the lower edge, its divider just above it, so the
        // space for rows is whatever remains between.
        const double barTop = body.bottom() - barHeight;
        paint.divider(QRectF(body.left(), barTop - 1, body.width(), 1));
        rowActionBar(paint, settings, QRectF(body.left(), barTop, body.width(), barHeight));
    }
    paint.painter().restore();
    paint.strokeRounded(rect, 4, QPen(colors.separator, 1));
}

void calendar(const DesignPainting &paint, const FormObject &object, const QRectF &rect)
{
    const LookColors &colors = paint.colors();
    const ObjectSettings &settings = object.settings;
    const DesignPreviewLayout::CalendarInputs inputs = DesignPreviewLayout::calendarInputs(settings);
    paint.fillRounded(rect, 6, colors.textBackground);
    paint.painter().save();
    paint.painter().setClipRect(rect);

    // The header: arrows, Today, and the switcher at the right.
    const QRectF header(rect.left() + 6, rect.top(), std::max(0.0, rect.width() - 12), 24);
    const LookFont headerFont = LookFont::system(10);
    paint.symbol(QRectF(header.left(), header.top(), 10, header.height()), QStringLiteral("chevron.left"), 10,
                 colors.secondaryLabel);
    paint.symbol(QRectF(header.left() + 16, header.top(), 10, header.height()), QStringLiteral("chevron.right"), 10,
                 colors.secondaryLabel);
    const QString today = T(QStringLiteral("Today"));
    const QRectF todayChip(header.left() + 32, header.center().y() - 8,
                           DesignPainting::textWidth(today, headerFont) + 12, 16);
    paint.fillRounded(todayChip, 4, colors.quaternaryLabel);
    paint.text(todayChip, today, headerFont, colors.secondaryLabel, Qt::AlignCenter);
    // With a single view there is nothing to switch between, so the switcher appears from two on.
    if (inputs.views.size() >= 2) {
        const LookFont switcherFont = LookFont::system(9);
        // The widths are measured before anything is drawn because the switcher ends at the right
        // edge and its start depends on the total. Items 30, 34 and 40 wide make 104, so it starts
        // 104 left of the header's end.
        QList<double> widths;
        double total = 0;
        for (const CalendarViewKind view : inputs.views) {
            widths.append(DesignPainting::textWidth(view.translatedName(), switcherFont) + 10);
            total += widths.last();
        }
        const double height = DesignPainting::lineHeight(switcherFont) + 2;
        const QRectF switcher(header.right() - total, header.center().y() - height / 2, total, height);
        double x = switcher.left();
        for (qsizetype i = 0; i < inputs.views.size(); ++i) {
            const QRectF item(x, switcher.top(), widths.at(i), switcher.height());
            const bool current = inputs.views.at(i) == inputs.current;
            if (current)
                paint.painter().fillRect(item, DesignPainting::faded(colors.accent, 0.25));
            paint.text(item, inputs.views.at(i).translatedName(), switcherFont, colors.secondaryLabel, Qt::AlignCenter);
            x += widths.at(i);
        }
        paint.strokeRounded(switcher, 4, QPen(colors.tertiaryLabel, 1));
    }

    // The grid under a divider: the hour scale and the day columns.
    paint.divider(QRectF(rect.left(), rect.top() + 24, rect.width(), 1));
    // The extra 1 is the divider above the bar, which the call at the end takes off again. The
    // grid gives up this height and the 25 of the header and its divider.
    const double barHeight = settings.rowActions && !settings.rowActions->isEmpty()
                                 ? 1 + rowActionBarHeight(settings)
                                 : 0;
    const QRectF grid(rect.left(), rect.top() + 25, rect.width(), std::max(0.0, rect.height() - 25 - barHeight));
    const QStringList hours = DesignPreviewLayout::hourLabels(inputs);
    const LookFont hourFont = LookFont::monospaced(8);
    // Each label sits at the top of its slot: 12 labels in 240 give 20 each.
    const double slot = hours.isEmpty() ? 0 : grid.height() / double(hours.size());
    for (qsizetype i = 0; i < hours.size(); ++i) {
        paint.text(QRectF(grid.left(), grid.top() + slot * double(i), 18, DesignPainting::lineHeight(hourFont)),
                   hours.at(i), hourFont, colors.tertiaryLabel, Qt::AlignRight | Qt::AlignTop);
    }
    const int days = DesignPreviewLayout::dayColumns(inputs);
    // The labels are 18 wide, so the columns start at 20 and leave 2 between.
    const QRectF columnsArea = grid.adjusted(20, 0, 0, 0);
    // Needs at least one day, as the count is the divisor.
    const double dayWidth = columnsArea.width() / days;
    const DesignPreviewLayout::OfficeBands bands = DesignPreviewLayout::officeBands(settings, inputs);
    const QColor shade = DesignPainting::faded(colors.secondaryLabel, 0.08);
    const QColor appointment = DesignPainting::faded(colors.accent, 0.16);
    for (int d = 0; d < days; ++d) {
        const QRectF column(columnsArea.left() + dayWidth * d, columnsArea.top(), dayWidth, columnsArea.height());
        // The shading for morning and evening is held to the column's height: a band of 150 in a
        // column 120 high covers 120. The evening one is measured up from the bottom.
        paint.painter().fillRect(QRectF(column.left(), column.top(), column.width(),
                                        std::min(bands.morning, column.height())),
                                 shade);
        const double evening = std::min(bands.evening, column.height());
        paint.painter().fillRect(QRectF(column.left(), column.bottom() - evening, column.width(), evening), shade);
        // A day without a sample gets no block; one that reaches outside its day is cut to the
        // column.
        if (const std::optional<QRectF> sample = DesignPreviewLayout::sampleAppointment(d, column))
            paint.fillRounded(sample->intersected(column), 3, appointment);
        paint.divider(QRectF(column.left(), column.top(), 1, column.height()), d > 0 ? 1 : 0);
    }
    if (barHeight > 0) {
        paint.divider(QRectF(rect.left(), grid.bottom(), rect.width(), 1));
        rowActionBar(paint, settings, QRectF(rect.left(), grid.bottom() + 1, rect.width(), barHeight - 1));
    }
    paint.painter().restore();
    paint.strokeRounded(rect, 6, QPen(colors.tertiaryLabel, 1));
}

} // namespace brevastol::DesignObjectPreviews
