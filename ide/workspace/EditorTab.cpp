/*
 * Builds tabs as plain values and derives from the kind what other code needs: an identity, a
 * title, a symbol and, for scripts, a project path. The constructor is private, so a tab starts in
 * a factory that fills just the members its kind uses, and the switches read back those same
 * members. A new kind needs a case in id, title and symbol, or they return an empty string for it.
 */
#include "workspace/EditorTab.h"

#include <QHashFunctions>

namespace brevastol {

EditorTab EditorTab::data(const QString &table)
{
    EditorTab tab(Kind::data);
    tab.m_name = table;
    return tab;
}

EditorTab EditorTab::script(const QString &file)
{
    EditorTab tab(Kind::script);
    tab.m_name = file;
    return tab;
}

EditorTab EditorTab::form(const QString &name)
{
    EditorTab tab(Kind::form);
    tab.m_name = name;
    return tab;
}

EditorTab EditorTab::formScript(const QString &form, const QString &file)
{
    // The form goes into its own member, not into the name, so code that looks for the tabs of a
    // form has to check name() for a form tab and form() for its scripts.
    EditorTab tab(Kind::formScript);
    tab.m_form = form;
    tab.m_file = file;
    return tab;
}

EditorTab EditorTab::tableScript(const QString &table, const QString &file)
{
    EditorTab tab(Kind::tableScript);
    tab.m_table = table;
    tab.m_file = file;
    return tab;
}

EditorTab EditorTab::menuScript(const QString &file)
{
    EditorTab tab(Kind::menuScript);
    tab.m_file = file;
    return tab;
}

EditorTab EditorTab::report(const QString &name)
{
    EditorTab tab(Kind::report);
    tab.m_name = name;
    return tab;
}

EditorTab EditorTab::translations(const std::optional<QString> &table)
{
    // No table is kept as an absent value, which equality tells apart from an empty table name.
    EditorTab tab(Kind::translations);
    tab.m_table = table;
    return tab;
}

// The kind's prefix keeps documents of equal name apart: a form and a report both called Start
// give "form:Start" and "report:Start". Script tabs of forms and tables also carry their owner,
// since the same file name can occur under several of them.
QString EditorTab::id() const
{
    switch (m_kind) {
    case Kind::applicationSettings: return QStringLiteral("applicationSettings");
    case Kind::schema: return QStringLiteral("schema");
    case Kind::menu: return QStringLiteral("menu");
    case Kind::data: return QStringLiteral("data:") + m_name;
    case Kind::script: return QStringLiteral("script:") + m_name;
    case Kind::form: return QStringLiteral("form:") + m_name;
    case Kind::formScript: return QStringLiteral("formScript:") + m_form + QLatin1Char('/') + m_file;
    case Kind::tableScript: return QStringLiteral("tableScript:") + m_table.value_or(QString()) + QLatin1Char('/') + m_file;
    case Kind::menuScript: return QStringLiteral("menuScript:") + m_file;
    case Kind::shortcuts: return QStringLiteral("shortcuts");
    case Kind::report: return QStringLiteral("report:") + m_name;
    case Kind::styles: return QStringLiteral("styles");
    case Kind::variables: return QStringLiteral("variables");
    case Kind::translations: return QStringLiteral("translations:") + m_table.value_or(QStringLiteral("application"));
    case Kind::review: return QStringLiteral("review");
    }
    return {};
}

// Titles need not be unique: form.onOpen.js opened for two forms reads the same on both tabs, so
// use id() or equality to tell tabs apart.
QString EditorTab::title() const
{
    switch (m_kind) {
    case Kind::applicationSettings: return QStringLiteral("Application");
    case Kind::schema: return QStringLiteral("Schema");
    case Kind::menu: return QStringLiteral("Menu");
    case Kind::data:
    case Kind::script:
    case Kind::form:
    case Kind::report: return m_name;
    case Kind::formScript:
    case Kind::tableScript:
    case Kind::menuScript: return m_file;
    case Kind::shortcuts: return QStringLiteral("Shortcuts");
    case Kind::styles: return QStringLiteral("Styles");
    case Kind::variables: return QStringLiteral("Variables");
    case Kind::translations:
        return m_table ? *m_table + QStringLiteral(" · Translations") : QStringLiteral("Translations");
    case Kind::review: return QStringLiteral("To do");
    }
    return {};
}

QString EditorTab::symbol() const
{
    switch (m_kind) {
    case Kind::applicationSettings: return QStringLiteral("app.badge.checkmark");
    case Kind::schema: return QStringLiteral("square.grid.3x3.topleft.filled");
    case Kind::menu: return QStringLiteral("menubar.rectangle");
    case Kind::data: return QStringLiteral("tablecells");
    // The kinds sharing this symbol are the same four that have a script path.
    case Kind::script:
    case Kind::formScript:
    case Kind::tableScript:
    case Kind::menuScript: return QStringLiteral("curlybraces");
    case Kind::form: return QStringLiteral("macwindow");
    case Kind::shortcuts: return QStringLiteral("keyboard");
    case Kind::report: return QStringLiteral("doc.text");
    case Kind::styles: return QStringLiteral("paintpalette");
    case Kind::variables: return QStringLiteral("tag");
    case Kind::translations: return QStringLiteral("globe");
    case Kind::review: return QStringLiteral("checklist");
    }
    return {};
}

// Each script kind has its own top folder, so app.onStart.js becomes "app/app.onStart.js", and
// form.onOpen.js of the form Start becomes "forms/Start/form.onOpen.js".
std::optional<QString> EditorTab::scriptPath() const
{
    switch (m_kind) {
    case Kind::script: return QStringLiteral("app/") + m_name;
    case Kind::formScript: return QStringLiteral("forms/") + m_form + QLatin1Char('/') + m_file;
    case Kind::tableScript: return QStringLiteral("tables/") + m_table.value_or(QString()) + QLatin1Char('/') + m_file;
    case Kind::menuScript: return QStringLiteral("menus/") + m_file;
    // isScript() rests on this result, so a new script kind without a case here would count as no
    // script.
    default: return std::nullopt;
    }
}

// Covers every member the defaulted equality compares, so equal tabs hash alike. The table enters
// twice, as text and as whether it is present, because an absent table and an empty name have the
// same text here but are unequal tabs.
size_t qHash(const EditorTab &tab, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(tab.kind()), tab.name(), tab.form(), tab.table().value_or(QString()),
                      tab.table().has_value(), tab.file());
}

} // namespace brevastol
