/*
 * Builds the rows of the separate lists and keeps the small pieces of state their sheets need. For
 * each grouped section nodes() makes a header, takes the groups from the workspace's arrangement,
 * and lets appendGroups() drop what the filter rejects and turn each remaining name into a row
 * through a function passed in. The filter and its matching rule are read from the NavigatorTree,
 * arrangement and expansion from the workspace. The filing and adding requests are held here, each
 * change of them announced by its own signal.
 */
#include "navigator/NavigatorSections.h"

#include "FormModel/FormDefinition.h"
#include "Reports/ReportDefinition.h"
#include "Schema/Schema.h"
#include "navigator/ColorLabel.h"
#include "navigator/NavigatorTree.h"
#include "workspace/ProjectWorkspace.h"

#include <QUuid>

namespace brevastol {

namespace {

using Node = NavigatorNode;
using Role = NavigatorNode::Role;

// A button row carries no tag, so it cannot be chosen and NavigatorNode::find() does not stop at
// it. `name` identifies the button here, not a form or report.
Node commandRow(const QString &title, const QString &name, bool enabled)
{
    Node node;
    node.role = Role::command;
    node.title = title;
    node.name = name;
    node.symbol = QStringLiteral("plus");
    node.tone = Node::Tone::secondary;
    node.isEnabled = enabled;
    return node;
}

} // namespace

// Tree and workspace are held by reference, so both must outlive this object.
NavigatorSections::NavigatorSections(NavigatorTree &tree, QObject *parent)
    : QObject(parent), m_tree(tree), m_workspace(tree.workspace())
{
}

// --- Arrangement

QList<NavigatorGrouping> NavigatorSections::options(NavigatorSection section)
{
    // The switches over sections have no default branch, so a compiler that checks enum switches
    // can point out a section added later. Scripts leave the switch and get the empty answer below
    // it.
    switch (section) {
    case NavigatorSection::schema:
        return {NavigatorGrouping::flat, NavigatorGrouping::byColor, NavigatorGrouping::byFolder};
    case NavigatorSection::forms:
    case NavigatorSection::reports:
        return {NavigatorGrouping::flat, NavigatorGrouping::byTable, NavigatorGrouping::byFolder};
    case NavigatorSection::scripts: break;
    }
    return {};
}

QString NavigatorSections::title(NavigatorGrouping grouping)
{
    // The color grouping is answered after the switch, which gives the function a return on every
    // path.
    switch (grouping) {
    case NavigatorGrouping::flat: return QStringLiteral("Alphabetical");
    case NavigatorGrouping::byTable: return QStringLiteral("By table");
    case NavigatorGrouping::byFolder: return QStringLiteral("By folder");
    case NavigatorGrouping::byColor: break;
    }
    return QStringLiteral("By color");
}

QString NavigatorSections::symbol(NavigatorGrouping grouping)
{
    switch (grouping) {
    case NavigatorGrouping::flat: return QStringLiteral("list.bullet");
    case NavigatorGrouping::byTable: return QStringLiteral("tablecells");
    case NavigatorGrouping::byFolder: return QStringLiteral("folder");
    case NavigatorGrouping::byColor: break;
    }
    return QStringLiteral("paintpalette");
}

QString NavigatorSections::title(NavigatorSection section)
{
    switch (section) {
    case NavigatorSection::schema: return QStringLiteral("Schema");
    case NavigatorSection::forms: return QStringLiteral("Forms");
    case NavigatorSection::reports: return QStringLiteral("Reports");
    case NavigatorSection::scripts: break;
    }
    return QStringLiteral("App Scripts");
}

std::optional<NavigatorGrouping> NavigatorSections::grouping(NavigatorSection section) const
{
    // The empty result for scripts also tells sectionNode() to leave the header without an
    // arrangement symbol.
    switch (section) {
    case NavigatorSection::schema: return m_workspace.tableGrouping();
    case NavigatorSection::forms: return m_workspace.formGrouping();
    case NavigatorSection::reports: return m_workspace.reportGrouping();
    case NavigatorSection::scripts: break;
    }
    return std::nullopt;
}

void NavigatorSections::setGrouping(NavigatorSection section, NavigatorGrouping grouping)
{
    // Only stores the choice in the workspace; no signal of this class goes out.
    switch (section) {
    case NavigatorSection::schema: m_workspace.setTableGrouping(grouping); break;
    case NavigatorSection::forms: m_workspace.setFormGrouping(grouping); break;
    case NavigatorSection::reports: m_workspace.setReportGrouping(grouping); break;
    case NavigatorSection::scripts: break;
    }
}

// --- Expansion

bool NavigatorSections::expansion(const NavigatorNode &node) const
{
    if (!m_tree.filter().isEmpty())
        return true;
    // A section header is answered from its own flag and returns inside the switch; only other
    // rows reach the lookup by key.
    if (node.section) {
        switch (*node.section) {
        case NavigatorSection::schema: return m_workspace.showsSchema();
        case NavigatorSection::forms: return m_workspace.showsForms();
        case NavigatorSection::reports: return m_workspace.showsReports();
        case NavigatorSection::scripts: return m_workspace.showsScripts();
        }
    }
    // A row that heads no group has no key and counts as expanded.
    return node.expansionKey.isEmpty() || m_workspace.groupExpansion(node.expansionKey);
}

void NavigatorSections::setExpansion(const NavigatorNode &node, bool expanded)
{
    // Comparing first avoids a write to the workspace when the view merely reports back the state
    // it was given.
    if (!m_tree.filter().isEmpty() || expansion(node) == expanded)
        return;
    if (node.section) {
        switch (*node.section) {
        case NavigatorSection::schema: m_workspace.setShowsSchema(expanded); break;
        case NavigatorSection::forms: m_workspace.setShowsForms(expanded); break;
        case NavigatorSection::reports: m_workspace.setShowsReports(expanded); break;
        case NavigatorSection::scripts: m_workspace.setShowsScripts(expanded); break;
        }
        // Section and group state are stored apart, so a header must not go on to write a group
        // entry as well.
        return;
    }
    if (!node.expansionKey.isEmpty())
        m_workspace.setGroupExpansion(node.expansionKey, expanded);
}

// --- Requests

void NavigatorSections::requestFiling(const QString &name, FormFiling::Kind kind)
{
    // Each request gets a fresh id, so asking twice for the same item gives two distinct requests.
    // A new request replaces one that is still open.
    m_filing = FormFiling{QUuid::createUuid(), name, kind};
    emit filingChanged();
}

void NavigatorSections::endFiling()
{
    // Ending twice is harmless: the second call finds nothing and sends no signal.
    if (!m_filing)
        return;
    m_filing.reset();
    emit filingChanged();
}

void NavigatorSections::setAddingForm(bool adding)
{
    if (adding == m_addingForm)
        return;
    m_addingForm = adding;
    emit addingFormChanged();
}

bool NavigatorSections::canAddReport() const
{
    return !m_workspace.schema().visibleTables().isEmpty();
}

void NavigatorSections::setAddingReport(bool adding)
{
    // Only opening depends on a visible table. Closing has to work even if the last table went
    // away meanwhile, or the flag would stay set.
    if (adding == m_addingReport || (adding && !canAddReport()))
        return;
    m_addingReport = adding;
    emit addingReportChanged();
}

// --- The rows

QStringList NavigatorSections::tableOrder() const
{
    // Names in the order the schema gives its visible tables, not sorted; the form and report
    // groupings take this as their table order.
    QStringList order;
    for (const Table &table : m_workspace.schema().visibleTables())
        order.append(table.name);
    return order;
}

QList<NavigatorGroup> NavigatorSections::groups(NavigatorSection section) const
{
    // The groups come back unfiltered; listed() applies the filter later, when the rows are made.
    switch (section) {
    case NavigatorSection::schema:
        return NavigatorGroup::tableGroups(m_workspace.schema().visibleTables(), m_workspace.tableFolders(),
                                           m_workspace.tableGrouping());
    case NavigatorSection::forms:
        return NavigatorGroup::formGroups(m_workspace.forms(), m_workspace.formFolders(), tableOrder(),
                                          m_workspace.formGrouping());
    case NavigatorSection::reports:
        return NavigatorGroup::reportGroups(m_workspace.reports(), m_workspace.reportFolders(), tableOrder(),
                                            m_workspace.reportGrouping());
    case NavigatorSection::scripts: break;
    }
    return {};
}

QStringList NavigatorSections::scriptNames() const
{
    QStringList names = m_workspace.applicationScripts().keys();
    // Plain order goes by code point, so "Zeta.js" comes before "alpha.js": "Z" is 90 and "a" is
    // 97.
    NavigatorTree::sortPlain(names);
    return names;
}

QStringList NavigatorSections::listed(const NavigatorGroup &group) const
{
    // The tree's rule: a table that matches lists all that is about it, and so here a
    // group whose title matches lists all its rows.
    if (m_tree.filter().isEmpty() || (!group.title.isEmpty() && m_tree.matches(group.title)))
        return group.names;
    // With the filter "inv", a group titled "Invoices" was returned whole above, while a group
    // "Other" holding "InvoiceList" and "Contacts" yields just "InvoiceList".
    QStringList names;
    for (const QString &name : group.names) {
        if (m_tree.matches(name))
            names.append(name);
    }
    return names;
}

void NavigatorSections::appendGroups(NavigatorNode &section, const QList<NavigatorGroup> &groups,
                                     const std::function<NavigatorNode(const QString &)> &row) const
{
    for (const NavigatorGroup &group : groups) {
        const QStringList names = listed(group);
        QList<Node> rows;
        for (const QString &name : names) {
            Node made = row(name);
            // A row without a tag is the row functions' way of saying that the name stands for
            // nothing; tableRow() does this for a table the schema lacks.
            if (made.tag)
                rows.append(made);
        }
        // The one group of an alphabetical list has no heading: its rows stand in the section.
        if (group.title.isEmpty()) {
            section.children.append(rows);
            continue;
        }
        // Under a filter a group without a row that passes it is left out.
        if (rows.isEmpty() && !m_tree.filter().isEmpty())
            continue;
        // Without a filter an empty group still gets its heading, with a count of 0.
        Node heading;
        heading.role = Role::heading;
        heading.title = group.title;
        heading.symbol = group.symbol;
        heading.symbolStyle = Node::SymbolStyle::secondary;
        // Counts the rows actually made, so under a filter it shows how many passed, not the size
        // of the group.
        heading.count = rows.size();
        // The title itself is the key, so changing how a title is worded also changes which stored
        // state the group finds.
        heading.expansionKey = group.title;
        heading.expandedByDefault = true;
        heading.table = group.table;
        heading.children = rows;
        section.children.append(heading);
    }
}

NavigatorNode NavigatorSections::sectionNode(NavigatorSection section) const
{
    Node node;
    node.role = Role::section;
    node.title = title(section);
    node.section = section;
    node.expandedByDefault = true;
    // The header shows the symbol of the current arrangement; scripts have none and keep an empty
    // symbol.
    if (const std::optional<NavigatorGrouping> arranged = grouping(section))
        node.symbol = symbol(*arranged);
    return node;
}

QList<NavigatorNode> NavigatorSections::nodes() const
{
    QList<Node> rows;
    Node application;
    // The role stays at its default, `project`. The row is added without asking the filter, as are
    // the section headers, so the frame of the list stands even when nothing matches.
    application.title = QStringLiteral("Application");
    application.symbol = QStringLiteral("app.badge.checkmark");
    application.tag = NavigatorItem::application();
    application.help = QStringLiteral("Name, version, encryption — the project's settings");
    rows.append(application);

    Node schema = sectionNode(NavigatorSection::schema);
    if (m_tree.matches(QStringLiteral("Schema"))) {
        Node diagram;
        diagram.title = QStringLiteral("Schema");
        diagram.symbol = QStringLiteral("square.grid.3x3.topleft.filled");
        diagram.tag = NavigatorItem::schema();
        schema.children.append(diagram);
    }
    // The function is used up within the call, so capturing `this` in it holds nothing longer than
    // that.
    appendGroups(schema, groups(NavigatorSection::schema), [this](const QString &name) { return tableRow(name); });
    rows.append(schema);

    Node forms = sectionNode(NavigatorSection::forms);
    appendGroups(forms, groups(NavigatorSection::forms), [this](const QString &name) { return formRow(name); });
    // Added after the groups, so the button stays last and no filter hides it.
    forms.children.append(commandRow(QStringLiteral("New Form…"), QStringLiteral("navigator.newForm"), true));
    rows.append(forms);

    Node reports = sectionNode(NavigatorSection::reports);
    appendGroups(reports, groups(NavigatorSection::reports), [this](const QString &name) { return reportRow(name); });
    // The button is disabled by the same test that makes setAddingReport() refuse, so the two
    // agree.
    reports.children.append(
        commandRow(QStringLiteral("New Report…"), QStringLiteral("navigator.newReport"), canAddReport()));
    rows.append(reports);

    Node scripts = sectionNode(NavigatorSection::scripts);
    // Scripts have no groups and so bypass listed(); the filter is applied here instead.
    for (const QString &name : scriptNames()) {
        if (m_tree.matches(name))
            scripts.children.append(scriptRow(name));
    }
    rows.append(scripts);
    return rows;
}

NavigatorNode NavigatorSections::tableRow(const QString &name) const
{
    Node row;
    const std::optional<Table> table = m_workspace.schema().table(name);
    // A stale name in a group is no row.
    if (!table)
        return row;
    row.role = Role::table;
    row.title = name;
    row.name = name;
    row.symbol = QStringLiteral("tablecells");
    // A label that yields no hue leaves the table symbol in the secondary colour.
    row.hue = colorHue(table->colorLabel);
    row.symbolStyle = row.hue ? Node::SymbolStyle::hue : Node::SymbolStyle::secondary;
    // The number here is that of the visible fields, whereas the table rows of NavigatorTree count
    // records.
    row.count = table->visibleFields().size();
    row.tag = NavigatorItem::table(name);
    return row;
}

NavigatorNode NavigatorSections::formRow(const QString &name) const
{
    Node row;
    row.role = Role::form;
    row.title = name;
    row.name = name;
    row.symbol = QStringLiteral("macwindow");
    row.tag = NavigatorItem::form(name);
    // A form without a definition in the workspace still gets a row that can be chosen, without
    // mark or caption.
    const auto form = m_workspace.forms().constFind(name);
    if (form == m_workspace.forms().cend())
        return row;
    switch (form->windowType) {
    case WindowType::document: break;
    case WindowType::modal: row.marks.append({Node::Mark::Kind::plain, QStringLiteral("rectangle.stack"), {}}); break;
    case WindowType::palette:
    case WindowType::sheet:
        row.marks.append({Node::Mark::Kind::plain, QStringLiteral("macwindow.on.rectangle"), {}});
        break;
    }
    // The switch adds at most one mark and leaves its help empty; the help is the window type's
    // display name, filled in here once for all types. Document windows get no mark.
    if (!row.marks.isEmpty())
        row.marks.last().help = form->windowType.displayName();
    // Grouped by table, the heading already says which.
    if (form->boundTable && m_workspace.formGrouping() != NavigatorGrouping::byTable)
        row.trailing = *form->boundTable;
    return row;
}

NavigatorNode NavigatorSections::reportRow(const QString &name) const
{
    Node row;
    row.role = Role::report;
    row.title = name;
    row.name = name;
    row.symbol = QStringLiteral("doc.text");
    row.tag = NavigatorItem::report(name);
    // The same rule as for forms: the table is named at the trailing end unless the headings
    // already name it.
    if (m_workspace.reportGrouping() != NavigatorGrouping::byTable)
        row.trailing = m_workspace.reports().value(name).table;
    return row;
}

NavigatorNode NavigatorSections::scriptRow(const QString &name) const
{
    Node row;
    row.role = Role::applicationScript;
    row.title = name;
    row.name = name;
    row.symbol = QStringLiteral("curlybraces");
    row.tag = NavigatorItem::script(name);
    return row;
}

} // namespace brevastol

#include "moc_NavigatorSections.cpp"
