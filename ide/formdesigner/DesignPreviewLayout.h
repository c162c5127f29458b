#pragma once

#include "FormModel/Calendar/CalendarViewKind.h"
#include "FormModel/FormObject.h"
#include "FormModel/Lists/RowAction.h"
#include "FormModel/TabStripGeometry.h"
#include "Forms/Controls/CaptionLayout.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace brevastol {

struct ObjectSettings;
struct ObjectStyle;

// The arithmetic of the form designer's still pictures of objects, apart from any
// painting: where captions, chips, bars, hours and sample lines go. The pictures and the
// canvas's hit tests both read it, so what is drawn is where a click finds it.
namespace DesignPreviewLayout {

// --- Captions and small controls

// The caption line and the control in an object's frame, as the running form splits it:
// above, 16 points of caption and 3 of gap; beside, a 96-point column and 8 of gap, the
// caption standing on the control's first baseline.
CaptionLayout captionLayout(const FormObject &object, const QSizeF &size, double controlBaseline = 0,
                            double captionBaseline = 0);

// One sample item of a choice control; the first (index 0) is shown chosen.
struct PreviewChoice {
    int index = 0;
    QString text;
    bool operator==(const PreviewChoice &) const = default;
};
// The object's own choices when it has some, three records when it lists a table (even
// one with an empty name), else three numbered choices; never more than three.
QList<PreviewChoice> previewChoices(const ObjectSettings &settings);

// A button is filled when it is the default button or its style gives it a fill.
bool buttonIsFilled(const ObjectSettings &settings, const ObjectStyle &effectiveStyle);
double buttonRadius(double height);

// --- Image objects

// What an image object shows, in the running form's order: a barcode of its text, a
// symbol, its picture, else the placeholder.
enum class ImageFace : unsigned char { barcode, symbol, picture, placeholder };
ImageFace imageFace(const ObjectSettings &settings, bool pictureDecodes);
// Where a picture of that natural size lies in the object's frame, as the running form
// places it for the object's scaling and alignment (fitted when it sets no scaling).
QRectF picturePlacement(const QSizeF &natural, const ObjectSettings &settings, const QRectF &frame);
// Where a symbol lies in the object's frame: scaled as set (fitted when unset), centred.
QRectF symbolPlacement(const ObjectSettings &settings, const QRectF &frame);

// --- Tab strip

struct TabChip {
    TabPage page;
    // The tab's span in the 28-point strip, 22 high and centred in it.
    QRectF rect;
    bool isSelected = false;
    bool operator==(const TabChip &) const = default;
};
constexpr double chipHeight = 22;
// One chip per page over the tab rectangles of the strip along the top of `strip`; the
// chip of the edited page (the object's name, "/" and the page's name) is selected.
// Titles are measured as the canvas measures them for its hit tests.
QList<TabChip> tabChips(const FormObject &object, const std::optional<QString> &editedPage, const QRectF &strip,
                        const TabStripGeometry::TitleMeasure &measure = &TabStripGeometry::measureTitle);

// --- Lists and row actions

constexpr double listHeaderHeight = 20;
constexpr double sideBarWidth = 40;
constexpr double sideBarButton = 28;
constexpr double sideBarSpacing = 6;
constexpr double sideBarGroupGap = 6;
// The tops of the buttons of a side bar, from the bar's top: 6 points of padding, 28 per
// button, 6 between them and 6 more where the group changes (plain, editor, script).
QList<double> sideBarTops(const QList<RowAction> &barActions);
// The actions of the list that stand in its bar, in order.
QList<RowAction> barActions(const ObjectSettings &settings);

// --- Calendar

struct CalendarInputs {
    QList<CalendarViewKind> views;
    CalendarViewKind current = CalendarViewKind::week;
    // The first hour shown and the hour the grid ends at (not shown), both within the day.
    qint64 firstHour = 8;
    qint64 endHour = 18;
    bool operator==(const CalendarInputs &) const = default;
};
CalendarInputs calendarInputs(const ObjectSettings &settings);
// "08", "09", … for every hour from the first to the one before the end.
QStringList hourLabels(const CalendarInputs &inputs);
// One column for a day view, five otherwise.
int dayColumns(const CalendarInputs &inputs);
constexpr double pointsPerOfficeHour = 9;
struct OfficeBands {
    // Shaded from the top and from the bottom of each day column.
    double morning = 0;
    double evening = 0;
    bool operator==(const OfficeBands &) const = default;
};
OfficeBands officeBands(const ObjectSettings &settings, const CalendarInputs &inputs);
// The two sample appointments (in the second and the fourth column) of a column of that
// rectangle; none in other columns.
std::optional<QRectF> sampleAppointment(int column, const QRectF &columnRect);

// --- Sparkline

// The sample line's eight points in a box of that size, y growing downwards.
QList<QPointF> sparklinePoints(const QSizeF &size);

} // namespace DesignPreviewLayout
} // namespace brevastol
