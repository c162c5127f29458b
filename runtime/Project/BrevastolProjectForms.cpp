/*
 * Adds, duplicates and removes forms and reports and gives access to a form's scripts, all in the
 * project's in-memory maps. Forms and reports are keyed by name, while scripts sit in one shared
 * map whose keys begin with the form's folder, so formFolderPrefix is what ties a script to its
 * form. The methods that add something store it and return a separate copy; later edits to that
 * copy do not reach the project.
 */
#include "Project/BrevastolProject.h"

#include "FormModel/FormDefinition.h"
#include "Project/SchemaRename.h"
#include "Reports/ReportDefinition.h"

#include <QUuid>

namespace brevastol {

namespace {

// The closing slash is part of the prefix, so “forms/Orders/” does not also match the scripts of
// “OrdersCopy”.
QString formFolderPrefix(const QString &form)
{
    return QStringLiteral("forms/") + form + QLatin1Char('/');
}

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace

FormDefinition BrevastolProject::addForm(const QString &named, const std::optional<QString> &boundTable,
                                         WindowType windowType)
{
    // Looked up by exact key, before insert could replace the definition already stored there.
    if (forms.contains(named))
        throw BrevastolError(QStringLiteral("There is already a form called “%@”."), {named});
    // The same rule as a rename's, judged by user-perceived characters: a letter with a
    // combining accent is a letter, however it was typed.
    if (!SchemaRename::isAcceptableName(named))
        throw BrevastolError(QStringLiteral("A form's name is used in code, so it can only contain letters, digits and underscores — “CustomerDetail”, not “Customer detail”."));
    FormDefinition form(named, named, windowType, 620, 440, true);
    form.boundTable = boundTable;
    forms.insert(named, form);
    return form;
}

FormDefinition BrevastolProject::duplicateForm(const QString &named)
{
    const auto source = forms.constFind(named);
    if (source == forms.cend())
        throw BrevastolError(QStringLiteral("There is no form called “%@”."), {named});

    // For “Orders” this tries “OrdersCopy”, then “OrdersCopy2”, “OrdersCopy3” and so on until a
    // name is free.
    QString name = named + QStringLiteral("Copy");
    for (int number = 2; forms.contains(name); ++number)
        name = named + QStringLiteral("Copy") + QString::number(number);

    FormDefinition copy = *source;
    copy.name = name;
    // Ids identify objects and variables, so the copy must not share them with its source.
    for (FormObject &object : copy.objects)
        object.id = newIdentifier();
    if (copy.variables) {
        for (VariableDeclaration &variable : *copy.variables)
            variable.id = QUuid::createUuid();
    }
    forms.insert(name, copy);

    const QString from = formFolderPrefix(named);
    const QString to = formFolderPrefix(name);
    // The copies are gathered in a map of their own, because adding to formScripts while walking
    // it would disturb the loop. “forms/Orders/load.js” becomes “forms/OrdersCopy/load.js”.
    QMap<QString, QString> copiedScripts;
    for (auto it = formScripts.cbegin(); it != formScripts.cend(); ++it) {
        if (it.key().startsWith(from))
            copiedScripts.insert(to + it.key().mid(from.size()), it.value());
    }
    formScripts.insert(copiedScripts);
    return copy;
}

void BrevastolProject::removeForm(const QString &named)
{
    forms.remove(named);
    const QString prefix = formFolderPrefix(named);
    for (auto it = formScripts.begin(); it != formScripts.end();) {
        // erase returns the entry after the removed one, so the iterator advances by hand only
        // when nothing was erased.
        if (it.key().startsWith(prefix))
            it = formScripts.erase(it);
        else
            ++it;
    }
}

ReportDefinition BrevastolProject::addReport(const QString &named, const QString &table)
{
    if (reports.contains(named))
        throw BrevastolError(QStringLiteral("There is already a report called “%@”."), {named});
    // Checked before the report is stored, so a refused table leaves the reports unchanged.
    if (!schema.table(table))
        throw BrevastolError(QStringLiteral("There is no table called “%@”."), {table});
    // The page layout is stored explicitly, so the report file says how it is laid out.
    ReportDefinition report(named, table, named, PaperSize::a4, Orientation::portrait, PageMargins(48, 48, 48, 48),
                            ReportPageLayout::makeContinuous(), std::nullopt, {}, ReportDefinition::emptyBands());
    reports.insert(named, report);
    return report;
}

void BrevastolProject::removeReport(const QString &named)
{
    reports.remove(named);
}

QString BrevastolProject::script(const QString &forForm, const QString &file) const
{
    // A missing key and a stored empty text give the same answer here.
    return formScripts.value(formFolderPrefix(forForm) + file);
}

void BrevastolProject::setScript(const QString &text, const QString &forForm, const QString &file)
{
    // A text already stored under this key is replaced.
    formScripts.insert(formFolderPrefix(forForm) + file, text);
}

} // namespace brevastol
