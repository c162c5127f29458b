/*
 * Builds design objects with fixed default frames, which formObjectAt and tabsObject adjust and
 * formWith gathers into a definition that a test can open as a FormInstance. A SignalLog attached
 * to that instance writes down signals from then on, and take() hands over the entries and empties
 * the log, so a test can clear out the setup's signals before the step it checks. PrintTo stands
 * apart: GoogleTest calls it to show a FormValue when an assertion fails.
 */
#pragma once

// Forms and objects built in code for the tests of the open-form state, a log of the
// state's change signals, and readable form values in failure messages.

#include "FormPrinting.h"
#include "FormModel/FormDefinition.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/FormWindows/FormValue.h"
#include "Schema/CanonicalFormat.h"

#include <QObject>
#include <QStringList>
#include <ostream>
#include <utility>

namespace brevastol {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in FormValue's own
// namespace and not move into `test`.
inline void PrintTo(const FormValue &value, std::ostream *os)
{
    // Indexed by the value of kind(), so the order and number of words must follow the enum. A
    // kind added there without a word here shifts the names or reads past the end.
    static const char *const kinds[] = {"none", "null", "boolean", "number", "text", "date",
                                        "file", "record", "data", "list", "map"};
    *os << kinds[value.kind()];
    switch (value.kind()) {
    case FormValue::text: *os << " \"" << value.asText().toStdString() << '"'; break;
    case FormValue::number: *os << ' ' << value.asNumber(); break;
    case FormValue::boolean: *os << (value.asBoolean() ? " true" : " false"); break;
    case FormValue::date: *os << ' ' << CanonicalFormat::timestampText(value.asDate()).toStdString(); break;
    case FormValue::list: *os << " of " << value.asList().size(); break;
    case FormValue::map: *os << " of " << value.asMap().size(); break;
    default: break;
    }
}

namespace test {

// The id is derived from the name, so "name" gets "id.name" and two objects of one name share an
// id.
inline FormObject formObject(const QString &name, FormObjectKind kind, std::optional<QString> binding = std::nullopt,
                             std::optional<QString> page = std::nullopt)
{
    return FormObject(QStringLiteral("id.") + name, name, kind, 20, 20, 100, 24, Anchors(), std::move(page),
                      std::nullopt, std::nullopt, std::move(binding));
}

// An object of that kind with that design frame.
inline FormObject formObjectAt(const QString &name, FormObjectKind kind, QRectF frame, Anchors anchors = Anchors(),
                               std::optional<QString> page = std::nullopt, std::optional<QString> binding = std::nullopt)
{
    // Page and binding come in the opposite order in the two functions. Both are optional strings,
    // so a swapped pair would still compile.
    FormObject object = formObject(name, kind, std::move(binding), std::move(page));
    object.x = frame.x();
    object.y = frame.y();
    object.width = frame.width();
    object.height = frame.height();
    object.anchors = anchors;
    return object;
}

// Without pageNames the pages setting keeps its default, while an empty list sets it to no pages.
// A page "one" gets "ONE" as its second entry, which keeps the two texts distinguishable.
inline FormObject tabsObject(const QString &name, std::optional<QStringList> pageNames)
{
    FormObject tabs = formObject(name, FormObjectKind::tabs);
    tabs.width = 300;
    tabs.height = 200;
    if (pageNames) {
        QList<TabPage> pages;
        for (const QString &page : *pageNames)
            pages.append(TabPage{page, page.toUpper(), std::nullopt});
        tabs.settings.pages = pages;
    }
    return tabs;
}

inline FormDefinition formWith(QList<FormObject> objects, std::optional<QString> boundTable = std::nullopt)
{
    FormDefinition form(QStringLiteral("Test"), std::nullopt, WindowType::document, 400, 300, true, std::move(objects));
    form.boundTable = std::move(boundTable);
    return form;
}

// Every change signal of one open form, as "what:name" (or "what" for the window-wide
// ones), in the order they came.
class SignalLog {
public:
    // The connections capture this log's address, so it must stay where it was built. Each
    // name:what pair has a fixed prefix, as in "value:age" for valueChanged on the object age.
    explicit SignalLog(FormInstance &form)
    {
        using F = FormInstance;
        named(form, &F::valueChanged, "value");
        named(form, &F::visibilityChanged, "visible");
        named(form, &F::enabledChanged, "enabled");
        named(form, &F::styleChanged, "style");
        named(form, &F::requirementChanged, "requirement");
        named(form, &F::problemChanged, "problem");
        named(form, &F::listQueryChanged, "listQuery");
        named(form, &F::chartSeriesChanged, "chartSeries");
        named(form, &F::listSelectionChanged, "listSelection");
        named(form, &F::listSelectionRequested, "selectionRequest");
        named(form, &F::listReloadRequested, "listReload");
        named(form, &F::calendarReloadRequested, "calendarReload");
        named(form, &F::calendarDateChanged, "calendarDate");
        named(form, &F::calendarViewChanged, "calendarView");
        named(form, &F::calendarControllerChanged, "calendarController");
        named(form, &F::focusRequested, "focus");
        plain(form, &F::recordChanged, "record");
        plain(form, &F::statesReplaced, "states");
        plain(form, &F::problemGenerationChanged, "problemGeneration");
        plain(form, &F::currentSizeChanged, "size");
        plain(form, &F::readAtWriteGenerationChanged, "readAt");
        plain(form, &F::resultChanged, "result");
        plain(form, &F::closeWasRefusedChanged, "closeWasRefused");
        plain(form, &F::closed, "closed");
    }

    // What came since the last call.
    QStringList take() { return std::exchange(m_entries, {}); }

private:
    template <typename Signal>
    void named(FormInstance &form, Signal signal, const char *what)
    {
        // With m_context as the receiver, Qt drops the connections when the log is destroyed, so a
        // form that lives longer does not write into a dead log.
        QObject::connect(&form, signal, &m_context,
                         [this, what](const QString &name) { m_entries.append(QLatin1String(what) + u':' + name); });
    }
    template <typename Signal>
    void plain(FormInstance &form, Signal signal, const char *what)
    {
        // The lambda takes no arguments, which Qt accepts for a signal with any parameters;
        // whatever the signal carries is left out of the log.
        QObject::connect(&form, signal, &m_context, [this, what] { m_entries.append(QLatin1String(what)); });
    }

    QObject m_context;
    QStringList m_entries;
};

} // namespace test
} // namespace brevastol
