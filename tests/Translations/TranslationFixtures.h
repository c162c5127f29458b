/*
 * Builds forms, a menu bar, reports and scripts in memory with fixed texts for translation tests
 * to work on. The small builders at the head of each group fill in one object or item, and the
 * larger functions assemble those into whole definitions, which the map functions then key by
 * name. Everything is returned by value and built anew on each call, so a test may change what it
 * receives without affecting another.
 */
#pragma once

#include "FormModel/FormDefinition.h"
#include "Menus/MenuBar.h"
#include "Reports/ReportDefinition.h"

#include <QMap>
#include <QString>
#include <QUuid>

namespace brevastol::test {

// The id is fixed so that a test can name the row action that invoiceForm() gives its list,
// without searching for it.
inline QUuid archiveActionId()
{
    return QUuid(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
}

// The id is derived from the name, so "save" becomes "save-id". Two objects in one form therefore
// need different names to get different ids.
inline FormObject formObject(const QString &name, FormObjectKind kind)
{
    FormObject object;
    object.id = name + QStringLiteral("-id");
    object.name = name;
    object.kind = kind;
    return object;
}

// An invoice window over the table Invoices, with one object of every translatable sort.
inline FormDefinition invoiceForm()
{
    FormDefinition form;
    form.name = QStringLiteral("Invoice");
    form.title = QStringLiteral("Invoice");
    form.boundTable = QStringLiteral("Invoices");

    FormObject save = formObject(QStringLiteral("save"), FormObjectKind::button);
    save.text = QStringLiteral("Save");
    // This button carries a text and a caption at once, so a single object contributes two
    // separate texts.
    save.caption = QStringLiteral("Saving");

    FormObject customer = formObject(QStringLiteral("customer"), FormObjectKind::textField);
    // The spaces around the word are part of the fixture: the stored caption differs from its
    // trimmed form, "Customer".
    customer.caption = QStringLiteral("  Customer ");
    customer.settings.placeholder = QStringLiteral("Customer name");

    FormObject status = formObject(QStringLiteral("status"), FormObjectKind::popupMenu);
    // The middle choice is one space. The real texts thus sit at positions 0 and 2, and code that
    // drops blanks before counting would give "Paid" position 1.
    status.settings.choices = QStringList{QStringLiteral("Open"), QStringLiteral(" "), QStringLiteral("Paid")};

    FormObject pages = formObject(QStringLiteral("pages"), FormObjectKind::tabs);
    // The second page has a title of two spaces, so its id is the only readable thing about it.
    pages.settings.pages = QList<TabPage>{{QStringLiteral("main"), QStringLiteral("Main"), std::nullopt},
                                          {QStringLiteral("notes"), QStringLiteral("  "), std::nullopt}};

    FormObject lines = formObject(QStringLiteral("lines"), FormObjectKind::list);
    lines.settings.emptyText = QStringLiteral("No lines yet");
    lines.settings.columns = QList<ListColumn>{ListColumn(QStringLiteral("c1"), QStringLiteral("product.name"),
                                                          QStringLiteral("Product"), 120)};
    // The first action has a title of its own. The second passes std::nullopt in the same place,
    // which covers an action that brings no text.
    lines.settings.rowActions = QList<RowAction>{
        RowAction(archiveActionId(), RowActionKind::script, QStringLiteral("Archive"), std::nullopt, true, true),
        RowAction(QUuid(QStringLiteral("{6b29fc40-ca47-1067-b31d-00dd010662da}")), RowActionKind::new_, std::nullopt, std::nullopt, true, true)};

    FormObject blank = formObject(QStringLiteral("blank"), FormObjectKind::label);
    // Not empty, yet nothing remains after trimming: a check with isEmpty() alone would take this
    // for a text.
    blank.text = QStringLiteral(" \n\t ");

    // The braces copy the objects, so a change to one of the locals below this line would not
    // reach the form.
    form.objects = {save, customer, status, pages, lines, blank};
    return form;
}

// A window with no table of its own: its texts belong to the application.
inline FormDefinition aboutForm()
{
    FormDefinition form;
    form.name = QStringLiteral("About");
    form.title = QStringLiteral("About this program");
    FormObject note = formObject(QStringLiteral("note"), FormObjectKind::label);
    note.text = QStringLiteral("Made with care");
    form.objects = {note};
    return form;
}

inline QMap<QString, FormDefinition> fixtureForms()
{
    // Each key repeats the name set inside its form and must be kept equal to it by hand. QMap
    // iterates in key order, so About comes before Invoice whatever the order here.
    return {{QStringLiteral("Invoice"), invoiceForm()}, {QStringLiteral("About"), aboutForm()}};
}

inline MenuItem menuItem(const QString &id, const QString &title, MenuItemKind kind)
{
    MenuItem item;
    item.id = id;
    item.title = title;
    item.kind = std::move(kind);
    return item;
}

inline MenuBar fixtureMenuBar()
{
    MenuBar bar;
    ApplicationMenu file{QStringLiteral("menu.file"), QStringLiteral("File"), {}};
    // The items cover four kinds: opening a form, a system action, a separator and a script. The
    // separator has a null title, so it has no text to offer.
    file.items = {menuItem(QStringLiteral("open"), QStringLiteral("Open Invoices"),
                           MenuItemKind::openForm(QStringLiteral("Invoice"))),
                  menuItem(QStringLiteral("about"), QStringLiteral("About"), MenuItemKind::system(SystemMenuAction::about)),
                  menuItem(QStringLiteral("line"), QString(), MenuItemKind::separator()),
                  menuItem(QStringLiteral("run"), QStringLiteral("Run Totals"), MenuItemKind::script(QStringLiteral("totals.js")))};
    ApplicationMenu window{QStringLiteral("menu.window"), QStringLiteral("Window"), {}};
    // Opens the same form as "Open Invoices" in the File menu, but under another id and title, so
    // one form is reachable through two different texts.
    window.items = {menuItem(QStringLiteral("w1"), QStringLiteral("Invoices"), MenuItemKind::openForm(QStringLiteral("Invoice")))};
    ApplicationMenu help{QStringLiteral("menu.help"), QStringLiteral("Help"), {}};
    help.items = {menuItem(QStringLiteral("h1"), QStringLiteral("Guide"), MenuItemKind::script(QStringLiteral("guide.js")))};
    bar.menus = {file, window, help};
    return bar;
}

// The optional text keeps "has no text" apart from "has an empty text"; it is taken by value and
// moved into the object.
inline ReportObject reportObject(const QString &name, ReportObjectKind kind, std::optional<QString> text)
{
    ReportObject object;
    object.id = name + QStringLiteral("-id");
    object.name = name;
    object.kind = kind;
    object.text = std::move(text);
    return object;
}

inline ReportDefinition summaryReport()
{
    ReportDefinition report;
    report.name = QStringLiteral("Summary");
    report.table = QStringLiteral("Invoices");
    report.title = QStringLiteral("Invoice summary");
    // The heading has plain text, the amount field has none, and the page number mixes a word with
    // the marker {page}. Together they cover a present, an absent and a mixed text.
    report.bands = {
        ReportBand(QStringLiteral("b1"), BandKind::pageHeader, 30,
                   {reportObject(QStringLiteral("heading"), ReportObjectKind::label, QStringLiteral("Summary of invoices"))},
                   std::nullopt),
        ReportBand(QStringLiteral("b2"), BandKind::detail, 20,
                   {reportObject(QStringLiteral("amount"), ReportObjectKind::field, std::nullopt)}, std::nullopt),
        ReportBand(QStringLiteral("b3"), BandKind::pageFooter, 20,
                   {reportObject(QStringLiteral("pageNo"), ReportObjectKind::pageNumber, QStringLiteral("Page {page}"))},
                   std::nullopt),
    };
    return report;
}

inline QMap<QString, ReportDefinition> fixtureReports()
{
    return {{QStringLiteral("Summary"), summaryReport()}};
}

inline QMap<QString, QString> fixtureScripts()
{
    // Two levels of escaping meet here: \n ends a line of the script, while \\n leaves a backslash
    // and an n inside a script literal, and \\' leaves an escaped quote. "Welcome" occurs in both
    // scripts, once in each quote style, and each script also has a call inside a comment.
    return {
        {QStringLiteral("app/start"),
         QStringLiteral("messages.alert(language.text('Welcome'));\n// language.text('In a comment')\n")},
        {QStringLiteral("forms/Invoice/save.js"),
         QStringLiteral("language.text(\"Welcome\");\nmessages.alert(language.text('It\\'s saved', { n: 1 }));\n"
                        "/* language.text('Also a comment') */ language.text('Line one\\nLine two');\n")},
    };
}

} // namespace brevastol::test
