/*
 * Works out the sample contents, rectangles and offsets of a form object's still picture from its
 * settings, filling in a default where a setting is absent. The functions share no state and draw
 * nothing. Placement and button looks are delegated to the running form's own helpers. Some
 * results feed other functions: the calendar settings are first reduced to checked inputs, from
 * which the labels, columns and office bands are made, and the actions picked for a bar are the
 * list its button tops are computed from.
 */
#include "formdesigner/DesignPreviewLayout.h"

#include "FormModel/ObjectSettings.h"
#include "Forms/Controls/ButtonAppearance.h"
#include "Forms/Views/Display/ImageControl.h"
#include "Kit/SymbolCatalogue.h"
#include "Support/RuntimeText.h"

#include <algorithm>

namespace brevastol::DesignPreviewLayout {

CaptionLayout captionLayout(const FormObject &object, const QSizeF &size, double controlBaseline,
                            double captionBaseline)
{
    return CaptionLayout::of(object, size, controlBaseline, captionBaseline);
}

QList<PreviewChoice> previewChoices(const ObjectSettings &settings)
{
    QStringList texts;
    // A choice list that is set but empty counts as no choices, so the table or the numbered
    // samples take over.
    if (settings.choices && !settings.choices->isEmpty())
        texts = *settings.choices;
    else if (settings.choicesFromTable)
        texts = QStringList(3, T(QStringLiteral("Record")));
    else
        texts = {T(QStringLiteral("Choice 1")), T(QStringLiteral("Choice 2")), T(QStringLiteral("Choice 3"))};
    QList<PreviewChoice> items;
    // Lists longer than three are cut here. The index is the position, which keeps the three
    // identical record entries apart.
    for (int i = 0; i < std::min<qsizetype>(texts.size(), 3); ++i)
        items.append({i, texts.at(i)});
    return items;
}

bool buttonIsFilled(const ObjectSettings &settings, const ObjectStyle &effectiveStyle)
{
    if (settings.isDefaultButton.value_or(false))
        return true;
    return ButtonAppearance::emphasis(effectiveStyle) == ButtonAppearance::Emphasis::prominent;
}

double buttonRadius(double height)
{
    return ButtonAppearance::cornerRadius(height);
}

ImageFace imageFace(const ObjectSettings &settings, bool pictureDecodes)
{
    // The first match wins, so a barcode kind hides a symbol name or picture set on the same
    // object. An empty symbol name counts as none.
    if (settings.barcodeKind)
        return ImageFace::barcode;
    if (settings.symbolName && !settings.symbolName->isEmpty())
        return ImageFace::symbol;
    if (pictureDecodes)
        return ImageFace::picture;
    return ImageFace::placeholder;
}

QRectF picturePlacement(const QSizeF &natural, const ObjectSettings &settings, const QRectF &frame)
{
    return PictureFace::placement(natural, settings.scaling.value_or(ImageScaling::fitProportionally),
                                  ImageControl::placement(settings.alignment), frame);
}

QRectF symbolPlacement(const ObjectSettings &settings, const QRectF &frame)
{
    return SymbolCatalogue::frame(settings.scaling.value_or(ImageScaling::fitProportionally),
                                  ImageControl::placement(settings.alignment), SymbolCatalogue::naturalSize(), frame);
}

QList<TabChip> tabChips(const FormObject &object, const std::optional<QString> &editedPage, const QRectF &strip,
                        const TabStripGeometry::TitleMeasure &measure)
{
    const QList<TabPage> pages = object.settings.pages.value_or(QList<TabPage>());
    QList<TabChip> chips;
    for (const TabStripGeometry::Tab &tab : TabStripGeometry::tabRects(pages, strip, measure)) {
        QRectF chip = tab.rect;
        // Moving the top keeps the bottom where it was, so the height must be set afterwards. A
        // tab from 0 to 28 has its centre at 14 and gives a chip from 3 to 25.
        chip.setTop(tab.rect.center().y() - chipHeight / 2);
        chip.setHeight(chipHeight);
        // Without an edited page no chip is selected.
        const bool selected = editedPage && *editedPage == object.name + QLatin1Char('/') + tab.page.name;
        chips.append({tab.page, chip, selected});
    }
    return chips;
}

QList<RowAction> barActions(const ObjectSettings &settings)
{
    QList<RowAction> inBar;
    for (const RowAction &action : settings.rowActions.value_or(QList<RowAction>())) {
        if (action.inBar)
            inBar.append(action);
    }
    return inBar;
}

QList<double> sideBarTops(const QList<RowAction> &barActions)
{
    QList<double> tops;
    double y = sideBarSpacing;
    for (qsizetype i = 0; i < barActions.size(); ++i) {
        // The first button has only the padding above it. Three buttons with a group change before
        // the last stand at 6, 40 and 80.
        if (i > 0) {
            y += sideBarButton + sideBarSpacing;
            if (barActions.at(i).kind.railGroup() != barActions.at(i - 1).kind.railGroup())
                y += sideBarGroupGap;
        }
        tops.append(y);
    }
    return tops;
}

CalendarInputs calendarInputs(const ObjectSettings &settings)
{
    CalendarInputs inputs;
    // The default views apply only when the setting is absent. A list set to empty stays empty,
    // and the current view then falls back to week.
    inputs.views = settings.calendarViews.value_or(QList<CalendarViewKind>{CalendarViewKind::week,
                                                                           CalendarViewKind::agenda});
    // An explicit current view is taken even when the list of views does not contain it.
    if (settings.calendarView)
        inputs.current = *settings.calendarView;
    else if (!inputs.views.isEmpty())
        inputs.current = inputs.views.first();
    else
        inputs.current = CalendarViewKind::week;
    // The limit of 23 leaves room for at least one hour before 24.
    inputs.firstHour = settings.calendarFirstHour ? std::clamp<qint64>(*settings.calendarFirstHour, 0, 23) : 8;
    const qint64 last = settings.calendarLastHour ? std::min<qint64>(*settings.calendarLastHour, 24) : 18;
    // The grid always has one hour or more, whatever the settings say: a first hour of 20 with a
    // last hour of 8 ends at 21.
    inputs.endHour = std::max(inputs.firstHour + 1, last);
    return inputs;
}

QStringList hourLabels(const CalendarInputs &inputs)
{
    QStringList labels;
    // The end hour gets no label: 8 to 18 gives ten labels, "08" to "17".
    for (qint64 hour = inputs.firstHour; hour < inputs.endHour; ++hour)
        labels.append(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    return labels;
}

int dayColumns(const CalendarInputs &inputs)
{
    return inputs.current == CalendarViewKind::day ? 1 : 5;
}

OfficeBands officeBands(const ObjectSettings &settings, const CalendarInputs &inputs)
{
    const qint64 first = inputs.firstHour;
    const qint64 end = inputs.endHour;
    // Office hours outside the grid are pulled to its edges. The clamp needs first to be no later
    // than end, which calendarInputs ensures. On a grid from 8 to 18, office hours from 9 to 17
    // give bands of 9 points each.
    const qint64 start = std::clamp(settings.calendarOfficeFrom.value_or(first), first, end);
    const qint64 finish = std::clamp(settings.calendarOfficeTo.value_or(end), first, end);
    return {double(start - first) * pointsPerOfficeHour, double(end - finish) * pointsPerOfficeHour};
}

std::optional<QRectF> sampleAppointment(int column, const QRectF &columnRect)
{
    // Columns count from 0, so a day view, whose only column is 0, has no sample.
    if (column != 1 && column != 3)
        return std::nullopt;
    const double top = column == 1 ? 10 : 34;
    return QRectF(columnRect.left() + 2, columnRect.top() + top, std::max(0.0, columnRect.width() - 4), 26);
}

QList<QPointF> sparklinePoints(const QSizeF &size)
{
    static constexpr double values[] = {0.35, 0.5, 0.42, 0.68, 0.6, 0.85, 0.78, 1.0};
    QList<QPointF> points;
    // Dividing by 7 puts the eighth point on the right edge. The values are heights from the
    // bottom, so they are turned over: in a box 20 high the first point lies at 13 and the last at
    // 0.
    for (int i = 0; i < 8; ++i)
        points.append({size.width() * i / 7, size.height() * (1 - values[i])});
    return points;
}

} // namespace brevastol::DesignPreviewLayout
