/*
 * Builds the nested project tree and carries out what its rows ask for. The listing methods decide
 * which tables, forms, reports and scripts pass the filter, nodes() hands their results to the
 * group methods, and those put one node per item under its heading. Filter, item being named, and
 * pending rename and deletion are held here; project data and expansion are read from and written
 * to the workspace. A new item runs from beginNaming() through setNewItemName() to commitNaming()
 * or leaveNaming(), and the workspace creates it only on commit. Choosing a row ends in open(),
 * which maps it to an editor tab.
 */
#include "navigator/NavigatorTree.h"

#include "FormModel/FormDefinition.h"
#include "FormModel/Look/StyleSheet.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Menus/MenuBar.h"
#include "Reports/ReportDefinition.h"
#include "Schema/Schema.h"
#include "Schema/TableEvent.h"
#include "navigator/ColorLabel.h"
#include "navigator/ScriptPlacement.h"
#include "workspace/EditorTab.h"
#include "workspace/ProjectWorkspace.h"

#include <QUuid>

#include <algorithm>

namespace brevastol {

namespace {

using Node = NavigatorNode;
using Role = NavigatorNode::Role;
using Mark = NavigatorNode::Mark;

// The "tree:" prefix sets these keys apart from the bare group titles that NavigatorSections hands
// to the workspace for its own groups.
const QString applicationKey = QStringLiteral("tree:application");
const QString menuKey = QStringLiteral("tree:menu");
const QString scriptsKey = QStringLiteral("tree:scripts");
const QString looseKey = QStringLiteral("tree:loose");

// The table's name is part of the key, as in "tree:forms:Invoices", so each table's groups fold
// independently of the others.
QString tableKey(const QString &table) { return QStringLiteral("tree:table:") + table; }
QString formsKey(const QString &table) { return QStringLiteral("tree:forms:") + table; }
QString reportsKey(const QString &table) { return QStringLiteral("tree:reports:") + table; }
QString eventsKey(const QString &table) { return QStringLiteral("tree:events:") + table; }

// All three kinds end up as a form, so their naming row belongs in a Forms heading, or in the
// loose group when no table is given.
bool isFormKind(NewNavigatorItem::Kind kind)
{
    using Kind = NewNavigatorItem::Kind;
    return kind == Kind::form || kind == Kind::formFromTable || kind == Kind::listFromTable;
}

// The role stays `project`; callers that need another one, such as the Data and Translations rows,
// set it afterwards.
Node projectRow(const QString &title, const QString &symbol, const NavigatorItem &tag, const QString &help = {})
{
    Node node;
    node.title = title;
    node.symbol = symbol;
    node.tag = tag;
    node.help = help;
    return node;
}

// The count is the caller's and not taken from the children, so a naming row added later is not
// counted. The heading has no tag and cannot be chosen.
Node heading(const QString &title, const QString &symbol, qint64 count, const QString &key)
{
    Node node;
    node.role = Role::heading;
    node.title = title;
    node.symbol = symbol;
    node.symbolStyle = Node::SymbolStyle::secondary;
    node.count = count;
    node.expansionKey = key;
    node.expandedByDefault = NavigatorTree::expandedByDefault(key);
    return node;
}

// For marks of the kind `problemButton`, since the added sentence speaks of pressing. The table
// event marks, which are no buttons, show the bare summary.
QString problemHelp(const std::optional<QString> &summary)
{
    return summary.value_or(QString()) + QStringLiteral("\n\nPress to see everything that is left to do.");
}

} // namespace

NavigatorTree::NavigatorTree(ProjectWorkspace &workspace, QObject *parent) : QObject(parent), m_workspace(workspace) {}

void NavigatorTree::setFilter(const QString &filter)
{
    // An unchanged filter sends no signal, which spares the listeners a rebuild of all rows.
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit rowsChanged();
}

bool NavigatorTree::matches(const QString &word) const
{
    // Any part of the word may match, in any case: "inv" passes both "Invoices" and
    // "PaidInvoices". An empty filter passes everything.
    return m_filter.isEmpty() || word.contains(m_filter, Qt::CaseInsensitive);
}

QString NavigatorTree::trimmed(const QString &name)
{
    // Strips tabs and the Unicode space separators, which include the no-break space. Line breaks
    // are not among them and stay, unlike with QString::trimmed().
    const auto isSpace = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isSpace(name[begin]))
        ++begin;
    // Stopping at `begin` matters for a name made of spaces alone: the first loop has moved
    // `begin` to the end, and the result is empty.
    while (end > begin && isSpace(name[end - 1]))
        --end;
    return name.mid(begin, end - begin);
}

bool NavigatorTree::plainLess(const QString &a, const QString &b)
{
    // By code point, not by UTF-16 unit: a character beyond the first plane sorts after
    // every character of it, as its code point says.
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    // Composing first makes an "é" typed as one character equal to one typed as "e" plus accent.
    // As for code points, U+1F600 sorts after U+FF21, although its first UTF-16 unit, D83D, is the
    // smaller one.
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

void NavigatorTree::sortPlain(QStringList &names)
{
    // Names that differ only in how their accents are composed compare equal; the stable sort
    // keeps them in the order they came in.
    std::stable_sort(names.begin(), names.end(), &NavigatorTree::plainLess);
}

// --- What the tree lists

QStringList NavigatorTree::formNames(const QString &ofTable) const
{
    QStringList names;
    // When the table itself matches, all its forms are listed. With the filter "inv", "Invoices"
    // shows every form it has, while "Customers" shows just those with "inv" in their own names.
    const bool tableMatches = matches(ofTable);
    for (auto form = m_workspace.forms().cbegin(); form != m_workspace.forms().cend(); ++form) {
        // The subject is optional; a form without one equals no table name and is left to
        // looseForms().
        if (form->subjectTable() == ofTable && (tableMatches || matches(form.key())))
            names.append(form.key());
    }
    sortPlain(names);
    return names;
}

QStringList NavigatorTree::reportNames(const QString &ofTable) const
{
    QStringList names;
    // The same rule as in formNames(): a matching table brings all its reports.
    const bool tableMatches = matches(ofTable);
    for (auto report = m_workspace.reports().cbegin(); report != m_workspace.reports().cend(); ++report) {
        if (report->table == ofTable && (tableMatches || matches(report.key())))
            names.append(report.key());
    }
    sortPlain(names);
    return names;
}

QList<Table> NavigatorTree::listedTables() const
{
    QList<Table> tables;
    for (const Table &table : m_workspace.schema().visibleTables()) {
        // A table stays in the tree if anything under it passes, even when its own name does not.
        // Without a filter the first test is already true and the lists are not built here.
        if (matches(table.name) || !formNames(table.name).isEmpty() || !reportNames(table.name).isEmpty())
            tables.append(table);
    }
    std::stable_sort(tables.begin(), tables.end(),
                     [](const Table &a, const Table &b) { return plainLess(a.name, b.name); });
    return tables;
}

QStringList NavigatorTree::looseForms() const
{
    QStringList names;
    for (auto form = m_workspace.forms().cbegin(); form != m_workspace.forms().cend(); ++form) {
        const std::optional<QString> subject = form->subjectTable();
        // A form whose table the schema does not know counts as loose too, so it still has a place
        // in the tree. The test for an empty subject must come first, because the second one
        // dereferences it.
        const bool loose = !subject || !m_workspace.schema().table(*subject);
        if (loose && matches(form.key()))
            names.append(form.key());
    }
    sortPlain(names);
    return names;
}

QStringList NavigatorTree::looseReports() const
{
    QStringList names;
    for (auto report = m_workspace.reports().cbegin(); report != m_workspace.reports().cend(); ++report) {
        // A report always names a table, so it is loose only when the schema has no table of that
        // name.
        if (!m_workspace.schema().table(report->table) && matches(report.key()))
            names.append(report.key());
    }
    sortPlain(names);
    return names;
}

QStringList NavigatorTree::applicationScriptNames() const
{
    QStringList names;
    for (const QString &name : m_workspace.applicationScripts().keys()) {
        // Filtered, unlike NavigatorSections::scriptNames(), which returns all of them.
        if (matches(name))
            names.append(name);
    }
    sortPlain(names);
    return names;
}

QList<AddMenuEntries::Entry> NavigatorTree::applicationScriptEntries() const
{
    // Works on all script names and not the filtered ones, or a standard script hidden by the
    // filter would be offered as missing.
    return AddMenuEntries::applicationScripts(
        AddMenuEntries::missingStandardScripts(m_workspace.applicationScripts().keys()));
}

// --- Expansion

bool NavigatorTree::expandedByDefault(const QString &key)
{
    // Only these two groups start open; table groups and their headings start closed until the
    // user opens them.
    return key == applicationKey || key == scriptsKey;
}

bool NavigatorTree::expansion(const QString &key, bool expandedByDefault) const
{
    if (!m_filter.isEmpty())
        return true;
    return m_workspace.groupExpansion(key, expandedByDefault);
}

void NavigatorTree::setExpansion(const QString &key, bool expandedByDefault, bool expanded)
{
    // A filtered tree shows every group open; folding one there means nothing to keep.
    if (!m_filter.isEmpty())
        return;
    // A state that already holds, be it stored or by default, is not written again.
    if (m_workspace.groupExpansion(key, expandedByDefault) == expanded)
        return;
    m_workspace.setGroupExpansion(key, expandedByDefault, expanded);
}

// --- The rows

QList<NavigatorNode> NavigatorTree::nodes()
{
    QList<Node> rows;
    rows.append(applicationGroup());
    if (matches(QStringLiteral("Schema"))) {
        Node schema = projectRow(QStringLiteral("Schema"), QStringLiteral("square.grid.3x3.topleft.filled"),
                                 NavigatorItem::schema());
        schema.changed = m_workspace.schemaDiffersFromSaved();
        rows.append(schema);
    }
    // The lists are passed in already filtered, so tableGroup() does not look at the filter for
    // forms and reports.
    for (const Table &table : listedTables())
        rows.append(tableGroup(table, formNames(table.name), reportNames(table.name)));
    // True while a form without a table is being named.
    const bool namingLoose = m_newItem && isFormKind(m_newItem->kind) && !m_newItem->table;
    // Without a filter the loose group is there even when empty, as it carries the button for a
    // form without a table. Under a filter it needs a match, or the naming row, which would
    // otherwise disappear while it is being typed in.
    if (m_filter.isEmpty() || !looseForms().isEmpty() || !looseReports().isEmpty() || namingLoose)
        rows.append(looseGroup());
    return rows;
}

NavigatorNode NavigatorTree::applicationGroup()
{
    Node group = projectRow(QStringLiteral("Application"), QStringLiteral("app.badge.checkmark"),
                            NavigatorItem::application(),
                            QStringLiteral("Name, version, encryption — the project's settings"));
    // The Application row is both an item that can be chosen and a group, so it has a tag as well
    // as a key. It is listed whatever the filter is.
    group.expansionKey = applicationKey;
    group.expandedByDefault = true;
    // Shortcuts is a child of the menu group, so either word has to bring the group in. Once it is
    // in, its entries are not filtered one by one.
    if (matches(QStringLiteral("Menu")) || matches(QStringLiteral("Shortcuts")))
        group.children.append(menuGroup());
    if (matches(QStringLiteral("Styles"))) {
        Node styles = projectRow(QStringLiteral("Styles"), QStringLiteral("paintpalette"), NavigatorItem::styles(),
                                 QStringLiteral("Named looks — define once, wear everywhere"));
        // With nothing defined the count stays empty, so the row shows no number instead of a 0.
        if (const qint64 count = m_workspace.styles().styles.size(); count > 0)
            styles.count = count;
        group.children.append(styles);
    }
    if (matches(QStringLiteral("Variables"))) {
        Node variables = projectRow(QStringLiteral("Variables"), QStringLiteral("tag"), NavigatorItem::variables(),
                                    QStringLiteral("What the whole session remembers — application.variable"));
        if (const qint64 count = m_workspace.applicationVariables().size(); count > 0)
            variables.count = count;
        group.children.append(variables);
    }
    // Added under every filter, even with no script listed, so its "+" button stays within reach.
    group.children.append(scriptsGroup());
    return group;
}

NavigatorNode NavigatorTree::menuGroup()
{
    Node group = projectRow(QStringLiteral("Menu"), QStringLiteral("menubar.rectangle"), NavigatorItem::menu());
    // The whole bar is compared with the saved one, so a change in any menu sets the dot on this
    // one row.
    group.changed = !(m_workspace.menuBar() == m_workspace.savedMenuBar());
    group.expansionKey = menuKey;
    for (const ApplicationMenu &menu : m_workspace.menuBar().menus) {
        Node menuNode;
        menuNode.role = Role::menu;
        menuNode.title = menu.title;
        menuNode.symbol = QStringLiteral("menucard");
        menuNode.count = menu.items.size();
        // Keyed by the menu's id and not its title, so a menu keeps its folded state when its
        // title is edited, and two menus with the same title do not fold together.
        menuNode.expansionKey = QStringLiteral("tree:menu:") + menu.id;
        if (menu.isFixedByTheSystem())
            menuNode.marks.append({Mark::Kind::plain, QStringLiteral("lock"),
                                   QStringLiteral("The system keeps this menu at the end. Its entries are yours.")});
        for (const MenuItem &item : menu.items) {
            Node itemNode;
            itemNode.role = Role::menuItem;
            itemNode.title = item.title;
            // The first kind that fits decides the row: a form to open, a script to run, a
            // separator, or else one of the application's own commands. Only the first two get a
            // tag and can be chosen.
            if (const std::optional<QString> form = item.kind.formName()) {
                itemNode.detail = QStringLiteral("→ ") + *form;
                itemNode.symbol = QStringLiteral("macwindow");
                // The tag is that of the form itself, so choosing the entry opens the form. Since
                // this group precedes the tables, find() for that tag returns the menu entry
                // before the form's own row.
                itemNode.tag = NavigatorItem::form(*form);
            } else if (const std::optional<QString> file = item.kind.scriptFile()) {
                itemNode.symbol = QStringLiteral("curlybraces");
                itemNode.tag = NavigatorItem::menuScript(*file);
                // Placement is looked up by the path with its folder, while the tag holds the bare
                // file name.
                itemNode.marks = placementMarks(QStringLiteral("menus/") + *file);
            } else if (item.kind.isSeparator()) {
                // Replaces whatever title the separator was stored with.
                itemNode.title = QStringLiteral("—");
                itemNode.symbol = QStringLiteral("minus");
                itemNode.tone = Node::Tone::tertiary;
            } else {
                itemNode.symbol = QStringLiteral("gearshape");
                itemNode.tone = Node::Tone::secondary;
                itemNode.help = QStringLiteral("Brevastol supplies this one and keeps it working");
            }
            menuNode.children.append(itemNode);
        }
        group.children.append(menuNode);
    }
    group.children.append(projectRow(QStringLiteral("Shortcuts"), QStringLiteral("keyboard"),
                                     NavigatorItem::shortcuts(),
                                     QStringLiteral("Every shortcut in the application, and any that clash")));
    return group;
}

NavigatorNode NavigatorTree::scriptsGroup()
{
    const QStringList names = applicationScriptNames();
    // The count is taken before a naming row is added, so a script still being named is not
    // included, and under a filter it covers just the scripts listed.
    Node group = heading(QStringLiteral("App Scripts"), QStringLiteral("curlybraces.square"), names.size(), scriptsKey);
    group.addButton = QStringLiteral("add-script");
    group.addHelp = QStringLiteral("Add an application script");
    for (const QString &name : names)
        group.children.append(scriptRow(name));
    // The naming row goes last and takes its sorted place only when the rows are built again after
    // the script exists.
    if (m_newItem && m_newItem->kind == NewNavigatorItem::Kind::script)
        group.children.append(namingRow());
    return group;
}

NavigatorNode NavigatorTree::tableGroup(const Table &table, const QStringList &forms, const QStringList &reports)
{
    Node group;
    group.role = Role::table;
    group.title = table.name;
    group.name = table.name;
    group.table = table.name;
    group.isMedium = true;
    group.changed = m_workspace.isTableEdited(table.name);
    // A table whose records have not been counted shows no number, which differs from a counted
    // table with 0 records.
    if (const auto count = m_workspace.recordCounts().constFind(table.name); count != m_workspace.recordCounts().cend())
        group.count = *count;
    group.symbol = QStringLiteral("tablecells");
    group.hue = colorHue(table.colorLabel);
    group.symbolStyle = group.hue ? Node::SymbolStyle::hue : Node::SymbolStyle::secondary;
    group.tag = NavigatorItem::table(table.name);
    group.expansionKey = tableKey(table.name);

    // The children are always added in the same order: Data, Forms, Reports, Scripts,
    // Translations. The headings are there even when empty, so that their "+" buttons can be
    // reached.
    Node data = projectRow(QStringLiteral("Data"), QStringLiteral("tablecells"), NavigatorItem::tableData(table.name));
    data.role = Role::tableData;
    data.table = table.name;
    group.children.append(data);

    Node formsHeading = heading(QStringLiteral("Forms"), QStringLiteral("macwindow"), forms.size(), formsKey(table.name));
    formsHeading.table = table.name;
    formsHeading.addButton = QStringLiteral("add-form.") + table.name;
    formsHeading.addHelp = QStringLiteral("Add a form for ") + table.name;
    for (const QString &form : forms)
        formsHeading.children.append(formRow(form));
    // The table being optional, an item without one equals no table name and shows up in
    // looseGroup() instead.
    if (m_newItem && isFormKind(m_newItem->kind) && m_newItem->table == table.name)
        formsHeading.children.append(namingRow());
    group.children.append(formsHeading);

    Node reportsHeading =
        heading(QStringLiteral("Reports"), QStringLiteral("doc.text"), reports.size(), reportsKey(table.name));
    reportsHeading.table = table.name;
    reportsHeading.addButton = QStringLiteral("add-report.") + table.name;
    reportsHeading.addHelp = QStringLiteral("Add a report for ") + table.name;
    for (const QString &report : reports)
        reportsHeading.children.append(reportRow(report));
    // Reports are named under a table only; there is no counterpart for them in looseGroup().
    if (m_newItem && m_newItem->kind == NewNavigatorItem::Kind::report && m_newItem->table == table.name)
        reportsHeading.children.append(namingRow());
    group.children.append(reportsHeading);

    // The events are gathered before their heading is made, because the heading's count is known
    // only after the loop. All events are listed, but the count covers those with code: with code
    // in two of them it reads 2.
    QList<Node> events;
    qint64 withCode = 0;
    for (const TableEvent event : TableEvent::allCases()) {
        // The script's path for this table and event; problems and placement are both looked up by
        // it.
        const QString path = event.fileName(table.name);
        const bool hasCode = m_workspace.tableScriptHasCode(table.name, event);
        withCode += hasCode ? 1 : 0;
        Node row;
        row.role = Role::tableEvent;
        row.title = event.displayName();
        row.tone = hasCode ? Node::Tone::primary : Node::Tone::secondary;
        row.symbol = event.symbol();
        row.symbolStyle = hasCode ? Node::SymbolStyle::tint : Node::SymbolStyle::tertiary;
        // The file name is the event's raw value plus ".js"; open() cuts those three characters
        // off again to find the event, so the two must change together.
        row.tag = NavigatorItem::tableScript(table.name, event.rawValue() + QStringLiteral(".js"));
        row.help = event.explanation();
        row.table = table.name;
        // Marks are drawn left to right in the order they are added: the problem first, then the
        // sign that the event can refuse, then the placement glyphs.
        if (hasProblems(path))
            row.marks.append({Mark::Kind::problem, QStringLiteral("exclamationmark.triangle.fill"),
                              m_workspace.problemSummary(path).value_or(QString())});
        if (event.canRefuse())
            row.marks.append({Mark::Kind::plain, QStringLiteral("hand.raised"),
                              QStringLiteral("Throwing here refuses what was about to happen")});
        row.marks.append(placementMarks(path));
        events.append(row);
    }
    Node scriptsHeading =
        heading(QStringLiteral("Scripts"), QStringLiteral("curlybraces.square"), withCode, eventsKey(table.name));
    scriptsHeading.table = table.name;
    scriptsHeading.children = events;
    group.children.append(scriptsHeading);

    group.children.append(translationsRow(table.name));
    return group;
}

NavigatorNode NavigatorTree::looseGroup()
{
    const QStringList forms = looseForms();
    const QStringList reports = looseReports();
    Node group = heading(QStringLiteral("Not about a table"), QStringLiteral("tray"), forms.size() + reports.size(),
                         looseKey);
    group.addButton = QStringLiteral("Add a form that is not about a table");
    group.addHelp = group.addButton;
    for (const QString &form : forms)
        group.children.append(formRow(form));
    for (const QString &report : reports)
        group.children.append(reportRow(report));
    // The same condition as `namingLoose` in nodes(). If the two drift apart, the naming row can
    // ask for a group that is not shown.
    if (m_newItem && isFormKind(m_newItem->kind) && !m_newItem->table)
        group.children.append(namingRow());
    // No table stands for the texts of the menus and loose forms.
    group.children.append(translationsRow(std::nullopt));
    return group;
}

NavigatorNode NavigatorTree::formRow(const QString &name)
{
    Node row;
    row.role = Role::form;
    row.title = name;
    row.name = name;
    row.symbol = QStringLiteral("macwindow");
    row.tag = NavigatorItem::form(name);
    row.changed = m_workspace.isFormEdited(name);
    // Added before the window type's mark, so the warning is the leftmost one.
    if (m_workspace.formHasProblems(name))
        row.marks.append({Mark::Kind::problemButton, QStringLiteral("exclamationmark.triangle.fill"),
                          problemHelp(m_workspace.problemSummaryForForm(name))});
    // A name without a definition still gets its row, only without the window type's mark.
    if (const auto form = m_workspace.forms().constFind(name); form != m_workspace.forms().cend()) {
        switch (form->windowType) {
        case WindowType::document: break;
        case WindowType::modal: row.marks.append({Mark::Kind::plain, QStringLiteral("rectangle.stack"), {}}); break;
        case WindowType::palette:
        case WindowType::sheet:
            row.marks.append({Mark::Kind::plain, QStringLiteral("macwindow.on.rectangle"), {}});
            break;
        }
    }
    return row;
}

NavigatorNode NavigatorTree::reportRow(const QString &name)
{
    Node row;
    row.role = Role::report;
    row.title = name;
    row.name = name;
    row.symbol = QStringLiteral("doc.text");
    row.tag = NavigatorItem::report(name);
    row.changed = m_workspace.isReportEdited(name);
    return row;
}

NavigatorNode NavigatorTree::scriptRow(const QString &name)
{
    // Problems and placement are keyed by the path, "app/" and the file name; the row and its tag
    // use the bare name.
    const QString path = QStringLiteral("app/") + name;
    Node row;
    row.role = Role::applicationScript;
    row.title = name;
    row.name = name;
    row.symbol = QStringLiteral("curlybraces");
    row.tag = NavigatorItem::script(name);
    if (hasProblems(path))
        row.marks.append({Mark::Kind::problemButton, QStringLiteral("exclamationmark.triangle.fill"),
                          problemHelp(m_workspace.problemSummary(path))});
    row.marks.append(placementMarks(path));
    return row;
}

NavigatorNode NavigatorTree::namingRow() const
{
    Node row;
    // The row has no tag, so it cannot be chosen. The delegate paints only its background, as the
    // row is an editor widget of its own.
    row.role = Role::naming;
    row.symbolStyle = Node::SymbolStyle::tint;
    // The form symbol serves the three form kinds; reports and scripts replace it below.
    row.symbol = QStringLiteral("macwindow");
    if (m_newItem) {
        row.title = m_newItem->name;
        row.table = m_newItem->table;
        if (m_newItem->kind == NewNavigatorItem::Kind::report)
            row.symbol = QStringLiteral("doc.text");
        else if (m_newItem->kind == NewNavigatorItem::Kind::script)
            row.symbol = QStringLiteral("curlybraces");
    }
    return row;
}

NavigatorNode NavigatorTree::translationsRow(const std::optional<QString> &table) const
{
    Node row = projectRow(QStringLiteral("Translations"), QStringLiteral("globe"), NavigatorItem::translations(table));
    row.role = Role::translations;
    row.table = table;
    row.help = table ? QStringLiteral("What “") + *table +
                           QStringLiteral("”'s windows, reports and scripts say — in every language you ship")
                     : QStringLiteral("What the menus and loose forms say — in every language you ship");
    return row;
}

QList<NavigatorNode::Mark> NavigatorTree::placementMarks(const QString &path)
{
    const QList<ScriptPlacement::Host> hosts = ScriptPlacement::hosts(path);
    const QString sentence = ScriptPlacement::sentence(hosts);
    QList<Mark> marks;
    // One mark per host, each with the same sentence about all of them, so it does not matter
    // which glyph the pointer is on. A script without hosts gets no marks.
    for (const ScriptPlacement::Host host : hosts)
        marks.append({Mark::Kind::plain, ScriptPlacement::glyph(host), sentence});
    return marks;
}

bool NavigatorTree::hasProblems(const QString &scriptPath)
{
    // Errors that have a recorded location and faults found in the script are separate sources;
    // either one is enough.
    return m_workspace.errorLocations().contains(scriptPath) || !m_workspace.faults(scriptPath).isEmpty();
}

// --- Naming

void NavigatorTree::setNewItemName(const QString &name)
{
    // Sends no signal, so typing does not rebuild the rows under the editor. Without an item being
    // named the text is dropped.
    if (m_newItem)
        m_newItem->name = name;
}

bool NavigatorTree::canCreate() const
{
    // A name of nothing but spaces or tabs does not count as a name.
    return m_newItem && !trimmed(m_newItem->name).isEmpty();
}

void NavigatorTree::beginNaming(const NewNavigatorItem &item)
{
    // Starting another item finishes the one under way: a usable name is created first, a blank
    // one is simply replaced. This must happen before `m_newItem` is overwritten, or the earlier
    // item would be lost.
    if (canCreate())
        commitNaming();
    m_newItem = item;
    QStringList groups;
    using Kind = NewNavigatorItem::Kind;
    if (item.kind == Kind::script) {
        groups = {scriptsKey};
    } else if (item.kind == Kind::report) {
        // The heading sits inside the table's group, so both have to be open for the row to show.
        // A report without a table opens nothing.
        if (item.table)
            groups = {tableKey(*item.table), reportsKey(*item.table)};
    } else if (item.table) {
        groups = {tableKey(*item.table), formsKey(*item.table)};
    } else {
        groups = {looseKey};
    }
    // Opened also under a filter: the row has to be seen once the filter is gone.
    for (const QString &group : groups)
        m_workspace.setGroupExpansion(group, expandedByDefault(group), true);
    emit rowsChanged();
}

void NavigatorTree::commitNaming()
{
    if (!m_newItem)
        return;
    // The item is copied and cleared before anything else runs. A listener that reacts to the
    // signal by calling back here finds nothing left to commit, so the item is not created twice.
    const NewNavigatorItem item = *m_newItem;
    m_newItem.reset();
    emit rowsChanged();
    const QString name = trimmed(item.name);
    // A blank name ends the naming without creating anything.
    if (name.isEmpty())
        return;
    using Kind = NewNavigatorItem::Kind;
    switch (item.kind) {
    case Kind::form: m_workspace.addForm(name, item.table); break;
    // Generating from a table needs one; without it the result is an ordinary form that belongs to
    // no table.
    case Kind::formFromTable:
        if (item.table)
            m_workspace.addFormFromTable(name, *item.table);
        else
            m_workspace.addForm(name, std::nullopt);
        break;
    case Kind::listFromTable:
        if (item.table)
            m_workspace.addListFromTable(name, *item.table);
        else
            m_workspace.addForm(name, std::nullopt);
        break;
    case Kind::report:
        // There is no fallback for a report: without a table none is created.
        if (item.table)
            m_workspace.addReport(name, *item.table);
        break;
    case Kind::script: m_workspace.addApplicationScript(name); break;
    }
}

void NavigatorTree::leaveNaming()
{
    // Safe to call after a commit, which has already cleared the item: nothing happens then and no
    // signal is sent.
    if (!m_newItem)
        return;
    m_newItem.reset();
    emit rowsChanged();
}

void NavigatorTree::addLooseForm()
{
    beginNaming({QUuid::createUuid(), NewNavigatorItem::Kind::form, std::nullopt, QStringLiteral("NewForm")});
}

void NavigatorTree::choose(const AddMenuEntries::Entry &entry, const std::optional<QString> &table)
{
    using Creation = AddMenuEntries::Creation;
    using Kind = NewNavigatorItem::Kind;
    switch (entry.creates) {
    case Creation::form:
        beginNaming({QUuid::createUuid(), Kind::form, table, m_workspace.unusedName(Kind::form, table)});
        break;
    case Creation::formFromTable:
    case Creation::listFromTable:
        // Generated forms are not named in the tree at this point; the request goes out as a
        // signal, its second argument true for a list. Without a table nothing is sent.
        if (table)
            emit formGenerationRequested(*table, entry.creates == Creation::listFromTable);
        break;
    case Creation::report:
        beginNaming({QUuid::createUuid(), Kind::report, table, m_workspace.unusedName(Kind::report, table)});
        break;
    case Creation::script:
        // A standard script has a fixed name, its entry's title, so it is added at once. Any other
        // one gets a suggested name and is then named in the tree.
        if (AddMenuEntries::standardApplicationScripts().contains(entry.title))
            m_workspace.addApplicationScript(entry.title);
        else
            beginNaming({QUuid::createUuid(), Kind::script, std::nullopt,
                         AddMenuEntries::otherScriptName(m_workspace.applicationScripts().keys())});
        break;
    }
}

// --- Requests

void NavigatorTree::requestRename(const QString &form)
{
    // The fresh id makes a repeated request for the same form a new value.
    m_renaming = FormRename{QUuid::createUuid(), form};
    emit renamingChanged();
}

void NavigatorTree::endRenaming()
{
    if (!m_renaming)
        return;
    m_renaming.reset();
    emit renamingChanged();
}

void NavigatorTree::requestDeletion(const QString &form)
{
    // Nothing is deleted yet: the name waits here for confirmDeletion() or endDeletion().
    m_deleting = form;
    emit deletingChanged();
}

void NavigatorTree::confirmDeletion()
{
    // Copied first, because endDeletion() clears the request. Listeners therefore hear that the
    // request is over before the form is deleted, and a second confirmation finds nothing to
    // delete.
    const std::optional<QString> form = m_deleting;
    endDeletion();
    if (form)
        m_workspace.deleteForm(*form);
}

void NavigatorTree::endDeletion()
{
    if (!m_deleting)
        return;
    m_deleting.reset();
    emit deletingChanged();
}

// --- Row actions

void NavigatorTree::select(const std::optional<NavigatorItem> &item)
{
    // The selection is set before the tab opens. An empty item clears the selection and leaves the
    // open tabs alone.
    m_workspace.setSelection(item);
    if (item)
        open(*item);
}

void NavigatorTree::open(const NavigatorItem &item)
{
    using Kind = NavigatorItem::Kind;
    switch (item.kind()) {
    case Kind::table: showTableInDiagram(item.name()); break;
    case Kind::tableData: m_workspace.openTab(EditorTab::data(item.name())); break;
    case Kind::form: m_workspace.openTab(EditorTab::form(item.name())); break;
    case Kind::report: m_workspace.openTab(EditorTab::report(item.name())); break;
    case Kind::script: m_workspace.openTab(EditorTab::script(item.name())); break;
    case Kind::tableScript: {
        const QString file = item.file();
        // The file name less its last three characters, ".js" in every file the tree lists.
        if (const std::optional<TableEvent> event = TableEvent::fromRawValue(file.left(file.size() - 3));
            event && item.table())
            m_workspace.openTableEventScript(*event, *item.table());
        break;
    }
    case Kind::menuScript: m_workspace.openTab(EditorTab::menuScript(item.file())); break;
    case Kind::translations: m_workspace.openTab(EditorTab::translations(item.table())); break;
    case Kind::application: m_workspace.openTab(EditorTab::applicationSettings()); break;
    case Kind::schema: m_workspace.openTab(EditorTab::schema()); break;
    case Kind::menu: m_workspace.openTab(EditorTab::menu()); break;
    case Kind::shortcuts: m_workspace.openTab(EditorTab::shortcuts()); break;
    case Kind::styles: m_workspace.openTab(EditorTab::styles()); break;
    case Kind::variables: m_workspace.openTab(EditorTab::variables()); break;
    // These kinds have no tab of their own; select() still makes them the selection.
    case Kind::forms:
    case Kind::reports:
    case Kind::applicationScripts:
    case Kind::review: break;
    }
}

void NavigatorTree::showTableInDiagram(const QString &table)
{
    // The schema tab opens even when the table is not found; the selected table then stays as it
    // was.
    if (const std::optional<Table> found = m_workspace.schema().table(table))
        m_workspace.setSelectedTableID(found->id);
    m_workspace.openTab(EditorTab::schema());
}

void NavigatorTree::setColorLabel(const std::optional<QString> &label, const QString &table)
{
    const std::optional<Table> found = m_workspace.schema().table(table);
    // Labels are stored by the table's id, so a name the schema does not know changes nothing. An
    // empty label removes the one that is set.
    if (!found)
        return;
    if (label)
        m_workspace.setColorLabel(*label, found->id);
    else
        m_workspace.clearColorLabel(found->id);
}

void NavigatorTree::deleteTable(const QString &table)
{
    // The workspace deletes by id; an unknown name is ignored.
    if (const std::optional<Table> found = m_workspace.schema().table(table))
        m_workspace.deleteTable(found->id);
}

void NavigatorTree::deleteApplicationScript(const QString &name)
{
    // The workspace asks first when the script has code: undo does not hold scripts.
    m_workspace.removeApplicationScript(name);
}

} // namespace brevastol

#include "moc_NavigatorTree.cpp"
