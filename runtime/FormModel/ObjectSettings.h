#pragma once

#include "FormModel/Calendar/CalendarViewKind.h"
#include "FormModel/Look/CaptionPosition.h"
#include "FormModel/Look/FontWeight.h"
#include "FormModel/Look/ImageScaling.h"
#include "FormModel/Lists/ListColumn.h"
#include "FormModel/Look/ObjectAlignment.h"
#include "FormModel/Lists/RecordPickerStyle.h"
#include "FormModel/Lists/RowAction.h"
#include "FormModel/Lists/RowActionEdge.h"
#include "FormModel/TabPage.h"
#include "Schema/AggregateFunction.h"
#include "Schema/ChartKind.h"
#include "Support/BarcodeKind.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace brevastol {

class JsonReader;
struct Field;
struct Schema;

// The kind-specific options of one form object. Every member may be absent, which
// means the kind applies its default rule; each kind reads only the members that
// concern it. A default-made value has every member absent, as a new object starts.
struct ObjectSettings {
    std::optional<qint64> decimals;
    std::optional<bool> isCurrency;
    std::optional<bool> includesTime;
    std::optional<QString> assetName;
    std::optional<QString> symbolName;
    std::optional<BarcodeKind> barcodeKind;
    std::optional<QString> symbolColor;
    std::optional<QUuid> styleID;
    // Own appearance, overriding the style: fontName to cornerRadius.
    std::optional<QString> fontName;
    std::optional<double> fontSize;
    std::optional<FontWeight> fontWeight;
    std::optional<bool> isItalic;
    std::optional<QString> textColor;
    std::optional<QString> backgroundColor;
    std::optional<double> cornerRadius;
    std::optional<ImageScaling> scaling;
    std::optional<ObjectAlignment> alignment;
    std::optional<bool> hasBorder;
    std::optional<QString> choicesFromTable;
    std::optional<QString> choicesLabelField;
    std::optional<QStringList> choices;
    std::optional<QStringList> choiceLabels;
    std::optional<QList<TabPage>> pages;
    std::optional<bool> isHorizontal;
    std::optional<bool> isIndeterminate;
    std::optional<double> interval;
    std::optional<bool> repeats;
    std::optional<bool> startsAutomatically;
    std::optional<double> minimumValue;
    std::optional<double> maximumValue;
    std::optional<double> step;
    std::optional<ChartKind> chartKind;
    std::optional<QString> categoryPath;
    std::optional<AggregateFunction> function;
    std::optional<CaptionPosition> captionPosition;
    std::optional<QString> placeholder;
    std::optional<bool> isDefaultButton;
    std::optional<bool> isCancelButton;
    std::optional<QString> calendarFrom;
    std::optional<QString> calendarTo;
    std::optional<QString> calendarTitle;
    std::optional<QString> calendarKind;
    std::optional<QString> calendarText;
    std::optional<QString> calendarColor;
    std::optional<QString> calendarAllDay;
    std::optional<QString> calendarLane;
    std::optional<QMap<QString, QString>> calendarKindColors;
    std::optional<QList<CalendarViewKind>> calendarViews;
    std::optional<CalendarViewKind> calendarView;
    std::optional<QString> calendarForm;
    std::optional<qint64> calendarSnapMinutes;
    std::optional<qint64> calendarDefaultMinutes;
    std::optional<qint64> calendarFirstHour;
    std::optional<qint64> calendarLastHour;
    std::optional<qint64> calendarOfficeFrom;
    std::optional<qint64> calendarOfficeTo;
    std::optional<QList<ListColumn>> columns;
    std::optional<QString> listTable;
    std::optional<bool> allowsMultipleSelection;
    std::optional<QList<RowAction>> rowActions;
    std::optional<RowActionEdge> rowActionEdge;
    std::optional<QString> reorderField;
    std::optional<QString> emptyText;
    std::optional<RecordPickerStyle> pickerStyle;
    std::optional<QString> detailField;
    std::optional<qint64> menuLimit;
    std::optional<bool> allowsEmpty;
    std::optional<bool> allowsCreating;
    std::optional<QString> createFormName;
    std::optional<QString> openFormName;

    // The JSON keys, which are the member names, in declaration order.
    static QStringList memberNames();

    // Whether any of the seven own appearance values (fontName to cornerRadius) is set.
    bool hasOwnAppearance() const;
    // Makes the seven own appearance values absent; the chosen style stays.
    void clearAppearance();

    // --- Defaults as the runtime applies them

    struct Choice {
        QString label;
        QString value;
        bool operator==(const Choice &) const = default;
    };
    // The fixed choices of a choice object, labelled by `choiceLabels` where one stands at
    // the same position. Nothing when `choices` is absent (the choices then come from
    // `choicesFromTable`); present but empty gives no choices at all.
    std::optional<QList<Choice>> fixedChoices() const;

    // The field that labels each record choice of `choicesFromTable`: `choicesLabelField`,
    // else the table's first visible text field, else "id" (also for a table that does not exist).
    QString choiceLabelField(const Schema &schema) const;

    // Number fields, and labels and barcodes showing a number: money when `isCurrency` is
    // true or the bound field is an amount, whatever `isCurrency` says then.
    bool showsMoney(const std::optional<Field> &boundField) const;
    // Fraction digits of money: the bound field's scale when it is decimal or amount, else 2.
    qint64 moneyFractionDigits(const std::optional<Field> &boundField) const;
    // Fraction digits of a plain number: the bound field's scale when it is decimal or amount,
    // else `decimals`; nothing when neither says (a number field then shows 0 digits, a
    // label the number's plain text form).
    std::optional<qint64> numberFractionDigits(const std::optional<Field> &boundField) const;
    // The currency of the user's locale, "EUR" when the locale names none.
    static QString localCurrencyCode();

    struct Range {
        double lower;
        double upper;
        double step;
        bool operator==(const Range &) const = default;
    };
    // Slider and stepper: 0 to 100 by 1 unless set; an empty or reversed range becomes lower to lower + 1.
    Range range() const;

    // Seconds between ticks of a timer: 1 unless set, never below 0.1.
    double tickInterval() const;
    bool timerRepeats() const { return repeats.value_or(true); }

    struct CalendarHours {
        qint64 first;
        qint64 end;
        qint64 officeStart;
        qint64 officeEnd;
        // Hours outside office hours are tinted only when those are narrower than the grid.
        bool tintsOutsideOffice;
        bool operator==(const CalendarHours &) const = default;
    };
    CalendarHours calendarHours() const;
    // Snapping of picked and dragged times: 15 minutes unless set, at least 1.
    qint64 snapMinutes() const;
    // Length of a new appointment and of one without an end: 60 minutes unless set, at least 5.
    qint64 defaultAppointmentMinutes() const;
    // The views offered, week and agenda when none are set, and the one shown first.
    QList<CalendarViewKind> offeredCalendarViews() const;
    CalendarViewKind firstCalendarView() const;

    // The style a record field uses, given the number of records it may choose from
    // (nothing when counting failed). Only `automatic` (or absent) looks at the count.
    RecordPickerStyle resolvedPickerStyle(std::optional<qint64> recordCount) const;

    bool operator==(const ObjectSettings &) const = default;
    // Absent members are left out, so an all-absent value is an empty object.
    QJsonObject toJson() const;
    // Every key is optional and may be null; unknown keys are ignored; a value of the
    // wrong type or an unknown enumeration text fails the reading.
    static ObjectSettings fromJson(const QJsonValue &json);
    static ObjectSettings read(const JsonReader &reader);
};

} // namespace brevastol
