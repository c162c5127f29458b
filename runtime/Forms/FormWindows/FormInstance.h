#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Queries/Query.h"
#include "FormModel/Calendar/CalendarViewKind.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/FormObjectRequirement.h"
#include "Forms/FormWindows/FormValue.h"
#include "Reports/Charts/ChartData.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>

namespace brevastol {

// The live state of one open window of a form: the record it shows, the state of each
// object and tab page that scripts and views change, the window's size, and the
// request counters through which scripts ask lists, charts, calendars and the focus to
// act. It owns no window and runs no script.
//
// Every change is announced by a narrow signal, most of them carrying the name of the
// one object concerned, so that a view redraws only what changed. A setter that is
// given what is already there announces nothing. Whole replacements (setStates) and
// the result of the window always announce. Request counters announce every request,
// even a repeated one: a view acts whenever the count differs from the one it last
// acted on.
//
// Main thread only.
class FormInstance : public QObject {
    Q_OBJECT
public:
    // The state of one object, or of one tab page (which uses only the two flags).
    struct ObjectState {
        // As scripts see it; for a tabs object the name of the page on show, for a list
        // its first selected record.
        FormValue value;
        bool isVisible = true;
        bool isEnabled = true;
        // A style chosen at run time; absent: the designed style.
        std::optional<QUuid> styleID;
        // A script's word on whether the object must be filled; absent: the design decides.
        std::optional<FormObjectRequirement> requirement;
        // The problem mark shown at the object.
        std::optional<QString> problem;

        bool operator==(const ObjectState &) const = default;
    };

    // A weakly held object: a calendar's live controller, which the calendar's view owns.
    struct WeaklyHeld {
        std::weak_ptr<void> object;
    };

    // What a window needs of the running application, which outlives every window.
    class Runtime {
    public:
        virtual ~Runtime() = default;
        // Whether the window may write into the record now; may take the record's edit
        // lock, or mark the object and put its stored value back when somebody else holds it.
        virtual bool mayEdit(const RecordPointer &record, FormInstance &form, const QString &objectName) = 0;
        // Converts the value for the bound field and stores it in the record, unsaved.
        virtual void writeBoundValue(const FormValue &value, const QString &binding, const RecordPointer &record) = 0;
    };

    // Makes a state for every object (visible and enabled as designed), puts every tabs
    // object on its first page with a visible, enabled state per page, and loads the
    // bound values from the record. `runtime` may be null for a window that never
    // writes into a record (a lone list hosted by another screen).
    FormInstance(FormDefinition definition, RecordPointer record = {}, Runtime *runtime = nullptr,
                 QObject *parent = nullptr);
    ~FormInstance() override;

    const QUuid &id() const { return m_id; }
    // The window id as scripts see it: upper-case UUID text without braces.
    QString idText() const;
    const FormDefinition &definition() const { return m_definition; }
    Runtime *runtime() const { return m_runtime; }

    // --- The record

    const RecordPointer &record() const { return m_record; }
    // Announced only when another record object (or none for one) is set.
    void setRecord(const RecordPointer &record);
    // A record that is not deleted and is new or has changes: closing the window has to
    // decide what becomes of it.
    bool hasUnsavedRecord() const;
    // Sets the record and loads the values from it; runs no script.
    void replaceRecord(const RecordPointer &record);
    // Reads every bound object's value from the record through the record's session;
    // nothing without a record.
    void loadValuesFromRecord();
    // The same for the named objects only; unknown names are skipped.
    void reloadValues(const QStringList &objectNames);
    // Writes one object's value into the record (in memory), when the object is bound,
    // its kind belongs in the record, the runtime allows the edit and the binding is a
    // field of the record's own table.
    void writeValueToRecord(const QString &objectName);

    // --- Object and page states

    const QHash<QString, ObjectState> &states() const { return m_states; }
    // The entry of an object or page, or null; valid until the next change of the states.
    const ObjectState *state(const QString &name) const;
    // The object's value; nothing when it has no state.
    FormValue value(const QString &name) const;
    // Replaces every entry; always announced by statesReplaced.
    void setStates(QHash<QString, ObjectState> states);
    // Each changes one field of an existing entry and answers whether it changed.
    // Names without an entry are ignored.
    bool setValue(const QString &name, const FormValue &value);
    bool setVisible(const QString &name, bool visible);
    bool setEnabled(const QString &name, bool enabled);
    bool setStyleID(const QString &name, const std::optional<QUuid> &styleID);
    bool setRequirement(const QString &name, const std::optional<FormObjectRequirement> &requirement);

    // --- Problem marks

    // Sets or clears one entry's problem; answers whether it changed. Each change moves
    // the problem generation by one.
    bool mark(const QString &name, const std::optional<QString> &problem);
    // Clears every problem; the generation moves once when anything was marked.
    void clearProblems();
    // Entries (objects and pages) that carry a problem.
    int problemCount() const;
    qint64 problemGeneration() const { return m_problemGeneration; }

    // --- Tab pages and frames

    // The page on show in a tabs object: its value read as a control reads text, so a
    // number 2 shows the page "2"; nothing when that text is empty or there is no state.
    std::optional<QString> currentPage(const QString &tabsName) const;
    static QString pageKey(const QString &tabsName, const QString &pageName);
    // Whether the object lies on no page, or on the page that its tabs object shows
    // while both the tabs object and the page's own entry are visible. Nested tab
    // controls are the renderer's business.
    bool isOnShowingPage(const FormObject &object) const;
    // The object's design frame following its anchors to the current window size.
    QRectF resolvedFrame(const FormObject &object) const;

    QSizeF currentSize() const { return m_currentSize; }
    void setCurrentSize(const QSizeF &size);

    // --- What scripts ask of lists, charts and calendars

    const QHash<QString, Query> &listQueries() const { return m_listQueries; }
    std::optional<Query> listQuery(const QString &name) const;
    // None removes the entry, so the object reads its own source again.
    void setListQuery(const QString &name, const std::optional<Query> &query);

    const QHash<QString, QList<ChartData::Slice>> &chartSeries() const { return m_chartSeries; }
    std::optional<QList<ChartData::Slice>> seriesOfChart(const QString &name) const;
    void setChartSeries(const QString &name, const std::optional<QList<ChartData::Slice>> &series);

    // What a list reports as selected, in display order; compared by record identity.
    const QHash<QString, QList<RecordPointer>> &listSelections() const { return m_listSelections; }
    QList<RecordPointer> listSelection(const QString &name) const;
    void setListSelection(const QString &name, const QList<RecordPointer> &records);

    const QHash<QString, QList<QUuid>> &listSelectionRequests() const { return m_listSelectionRequests; }
    const QHash<QString, qint64> &listSelectionRequestCounts() const { return m_listSelectionRequestCounts; }
    QList<QUuid> listSelectionRequest(const QString &name) const { return m_listSelectionRequests.value(name); }
    qint64 listSelectionRequestCount(const QString &name) const { return m_listSelectionRequestCounts.value(name); }
    // Stores the wanted ids, then counts the request.
    void requestListSelection(const QString &name, const QList<QUuid> &ids);
    // Asks the list to select every row it shows: the wanted ids go, then the request counts.
    void requestSelectingEveryRow(const QString &name);

    const QHash<QString, qint64> &listReloads() const { return m_listReloads; }
    qint64 listReloadCount(const QString &name) const { return m_listReloads.value(name); }
    void requestListReload(const QString &name);
    // Every object whose kind reads records reads them again.
    void requestReloadOfRecordReaders();

    const QHash<QString, qint64> &calendarReloads() const { return m_calendarReloads; }
    qint64 calendarReloadCount(const QString &name) const { return m_calendarReloads.value(name); }
    void requestCalendarReload(const QString &name);

    const QHash<QString, QDateTime> &calendarDates() const { return m_calendarDates; }
    std::optional<QDateTime> calendarDate(const QString &name) const;
    void setCalendarDate(const QString &name, const std::optional<QDateTime> &date);

    const QHash<QString, CalendarViewKind> &calendarViews() const { return m_calendarViews; }
    std::optional<CalendarViewKind> calendarView(const QString &name) const;
    void setCalendarView(const QString &name, const std::optional<CalendarViewKind> &view);

    const QHash<QString, WeaklyHeld> &calendarControllers() const { return m_calendarControllers; }
    // The live controller registered under the name; null once it is gone.
    std::shared_ptr<void> calendarController(const QString &name) const;
    void setCalendarController(const QString &name, const std::weak_ptr<void> &controller);

    // --- Focus requests

    // Asks the named object's view to take the keyboard focus; asking twice moves it twice.
    void putCursor(const QString &name);
    const std::optional<QString> &focusRequestName() const { return m_focusRequestName; }
    qint64 focusRequestCount() const { return m_focusRequestCount; }

    // --- The window's life

    // The session write generation at which the values were last read; -1: never.
    qint64 readAtWriteGeneration() const { return m_readAtWriteGeneration; }
    void setReadAtWriteGeneration(qint64 generation);
    // What a modal window or sheet hands back to the script that opened it.
    const FormValue &result() const { return m_result; }
    void setResult(const FormValue &result);
    bool isClosed() const { return m_isClosed; }
    // Once; never undone.
    void markClosed();
    bool closeWasRefused() const { return m_closeWasRefused; }
    void setCloseWasRefused(bool refused);

signals:
    void recordChanged();
    void statesReplaced();
    void valueChanged(const QString &name);
    void visibilityChanged(const QString &name);
    void enabledChanged(const QString &name);
    void styleChanged(const QString &name);
    void requirementChanged(const QString &name);
    void problemChanged(const QString &name);
    void problemGenerationChanged();
    void currentSizeChanged();
    void listQueryChanged(const QString &name);
    void chartSeriesChanged(const QString &name);
    void listSelectionChanged(const QString &name);
    void listSelectionRequested(const QString &name);
    void listReloadRequested(const QString &name);
    void calendarReloadRequested(const QString &name);
    void calendarDateChanged(const QString &name);
    void calendarViewChanged(const QString &name);
    void calendarControllerChanged(const QString &name);
    void focusRequested(const QString &name);
    void readAtWriteGenerationChanged();
    void resultChanged();
    void closeWasRefusedChanged();
    void closed();

private:
    // Whether the object's value is read from and written to the record.
    static bool carriesRecordValue(const FormObject &object);
    void loadValue(const FormObject &object, BrevastolRecord &record);

    QUuid m_id;
    FormDefinition m_definition;
    RecordPointer m_record;
    QHash<QString, ObjectState> m_states;
    QSizeF m_currentSize;
    QHash<QString, Query> m_listQueries;
    QHash<QString, QList<ChartData::Slice>> m_chartSeries;
    QHash<QString, QList<RecordPointer>> m_listSelections;
    QHash<QString, QList<QUuid>> m_listSelectionRequests;
    QHash<QString, qint64> m_listSelectionRequestCounts;
    QHash<QString, qint64> m_listReloads;
    QHash<QString, qint64> m_calendarReloads;
    QHash<QString, QDateTime> m_calendarDates;
    QHash<QString, CalendarViewKind> m_calendarViews;
    QHash<QString, WeaklyHeld> m_calendarControllers;
    qint64 m_readAtWriteGeneration = -1;
    FormValue m_result;
    bool m_isClosed = false;
    bool m_closeWasRefused = false;
    Runtime *m_runtime = nullptr;
    qint64 m_problemGeneration = 0;
    std::optional<QString> m_focusRequestName;
    qint64 m_focusRequestCount = 0;
};

} // namespace brevastol
