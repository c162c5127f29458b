/*
 * Carries out the edits of the variable rows on a list that the host owns. An edit reads the whole
 * list as a copy through one host function, changes the copy and hands it back through another;
 * between calls only the selection is kept here. Adding and removing announce themselves before
 * the write, and a rename calls the host both before and after it. The write may run a refresh of
 * the rows before it returns, so the order of steps around it matters.
 */
#include "projecteditors/VariableRowsLogic.h"

#include "FormModel/Variables/VariableName.h"
#include "Support/RuntimeText.h"

#include <algorithm>

namespace brevastol {

// Tries names until VariableName reports no problem. The bare name comes first and numbers start
// at 2, so if "newVariable" and "newVariable2" are refused as taken, the result is "newVariable3".
QString VariableRowsLogic::newName(const QStringList &existing)
{
    QString candidate = QStringLiteral("newVariable");
    for (int counter = 2; VariableName::problem(candidate, existing); ++counter)
        candidate = QStringLiteral("newVariable") + QString::number(counter);
    return candidate;
}

// Splits the list into moved and staying rows and joins them again. For A B C D with offset 0 and
// destination 3, B and C stand before the destination, so the insertion point is 2 and the result
// is B C A D. Offsets that are repeated or out of range are skipped, and the destination is
// clamped to the list.
VariableRowsLogic::Variables VariableRowsLogic::moved(const Variables &variables, const QList<qsizetype> &offsets,
                                                      qsizetype destination)
{
    QList<qsizetype> sorted;
    for (const qsizetype offset : offsets) {
        if (offset >= 0 && offset < variables.size() && !sorted.contains(offset))
            sorted.append(offset);
    }
    std::sort(sorted.begin(), sorted.end());
    destination = std::clamp<qsizetype>(destination, 0, variables.size());
    Variables moving;
    Variables staying;
    qsizetype insertAt = 0;
    for (qsizetype index = 0; index < variables.size(); ++index) {
        if (sorted.contains(index)) {
            moving.append(variables.at(index));
            continue;
        }
        // The moved rows land before the row that stood at the destination.
        if (index < destination)
            ++insertAt;
        staying.append(variables.at(index));
    }
    Variables result = staying.mid(0, insertAt);
    result.append(moving);
    result.append(staying.mid(insertAt));
    return result;
}

std::optional<VariableDeclaration> VariableRowsLogic::variable(const QUuid &id) const
{
    for (const VariableDeclaration &declaration : variables()) {
        if (declaration.id == id)
            return declaration;
    }
    return std::nullopt;
}

// Leaves out the variable's own name, so that keeping it does not count as a clash with itself.
QStringList VariableRowsLogic::others(const QUuid &id) const
{
    QStringList names;
    for (const VariableDeclaration &declaration : variables()) {
        if (declaration.id != id)
            names.append(declaration.name);
    }
    return names;
}

QUuid VariableRowsLogic::addVariable()
{
    // Comes before the list is read and written, so the host can still record the state without
    // the new variable.
    if (willEdit)
        willEdit(QStringLiteral("Add Variable"));
    Variables list = variables();
    QStringList names;
    for (const VariableDeclaration &declaration : list)
        names.append(declaration.name);
    const VariableDeclaration added(QUuid::createUuid(), newName(names), VariableDeclaration::Kind::text);
    list.append(added);
    if (write)
        write(list);
    // Set after the write: a refresh run by a host that has not yet taken in the new id would drop
    // the selection again.
    m_selection = added.id;
    return added.id;
}

void VariableRowsLogic::removeVariable(const QUuid &id)
{
    if (willEdit)
        willEdit(QStringLiteral("Remove Variable"));
    Variables list = variables();
    list.removeIf([&id](const VariableDeclaration &declaration) { return declaration.id == id; });
    if (write)
        write(list);
    // Only the removed variable loses the selection; removing another one leaves it.
    if (m_selection == id)
        m_selection.reset();
}

void VariableRowsLogic::removeSelectedVariable()
{
    if (m_selection)
        removeVariable(*m_selection);
}

void VariableRowsLogic::moveVariables(const QList<qsizetype> &offsets, qsizetype destination)
{
    if (write)
        write(moved(variables(), offsets, destination));
}

std::optional<QString> VariableRowsLogic::nameProblem(const QUuid &id, const QString &typed) const
{
    return VariableName::problem(typed, others(id));
}

QString VariableRowsLogic::nameHelp(const QUuid &id, const QString &typed) const
{
    if (const std::optional<QString> problem = nameProblem(id, typed))
        return *problem;
    const std::optional<VariableDeclaration> stored = variable(id);
    return T(QStringLiteral("A script says form.variable.")) + (stored ? stored->name : QString());
}

// Checks in a fixed order: variable gone, name unchanged, name refused, then rename. The returned
// text is what the field is to show.
VariableRowsLogic::NameCommit VariableRowsLogic::commitName(const QUuid &id, const QString &typed)
{
    const std::optional<VariableDeclaration> stored = variable(id);
    if (!stored)
        return {NameCommit::Outcome::gone, typed};
    const QString name = typed.trimmed();
    // Compared before the name is checked, so a stored name is left alone even if it would be
    // refused as a new one.
    if (name == stored->name)
        return {NameCommit::Outcome::unchanged, typed};
    if (nameProblem(id, name))
        return {NameCommit::Outcome::refused, stored->name};
    // Kept for both callbacks, since didRename runs when the list already holds the new name.
    const QString old = stored->name;
    if (willRename)
        willRename(old, name);
    update(id, [&name](VariableDeclaration &declaration) { declaration.name = name; });
    if (didRename)
        didRename(old, name);
    return {NameCommit::Outcome::renamed, name};
}

// The starting value keeps its text, so it may no longer read as the new kind; defaultHelp() then
// says so.
void VariableRowsLogic::setKind(const QUuid &id, VariableDeclaration::Kind kind)
{
    update(id, [kind](VariableDeclaration &declaration) { declaration.kind = kind; });
}

void VariableRowsLogic::setDefaultText(const QUuid &id, const QString &text)
{
    update(id, [&text](VariableDeclaration &declaration) {
        // Clearing the field removes the starting value instead of storing an empty text.
        declaration.defaultText = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    });
}

void VariableRowsLogic::setNote(const QUuid &id, const QString &text)
{
    update(id, [&text](VariableDeclaration &declaration) {
        declaration.note = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    });
}

// Gives the untranslated placeholder for an empty starting value; the row translates it.
QString VariableRowsLogic::defaultPrompt(VariableDeclaration::Kind kind)
{
    switch (kind) {
    case VariableDeclaration::Kind::text: return QStringLiteral("empty");
    case VariableDeclaration::Kind::number: return QStringLiteral("0");
    case VariableDeclaration::Kind::yesNo: return QStringLiteral("false");
    case VariableDeclaration::Kind::date: return QStringLiteral("empty or today");
    case VariableDeclaration::Kind::list: return QStringLiteral("[]");
    case VariableDeclaration::Kind::object: return QStringLiteral("{}");
    }
    // Reached only by a value that matches none of the cases.
    return {};
}

QString VariableRowsLogic::defaultHelp(const VariableDeclaration &variable)
{
    if (variable.defaultIsReadable())
        return T(QStringLiteral("What it holds before anything writes to it"));
    return T(QStringLiteral("This is not a %@ — it will start out empty."), kindLabel(variable.kind).toLower());
}

QString VariableRowsLogic::kindLabel(VariableDeclaration::Kind kind)
{
    return T(kind.label());
}

// Shared by the edits of a single variable. The change is applied to a copy of the list, and
// nothing is written when the id is not found, so a late edit from a row whose variable is gone
// has no effect.
void VariableRowsLogic::update(const QUuid &id, const std::function<void(VariableDeclaration &)> &change)
{
    Variables list = variables();
    bool found = false;
    for (VariableDeclaration &declaration : list) {
        if (declaration.id == id) {
            change(declaration);
            found = true;
        }
    }
    if (found && write)
        write(list);
}

} // namespace brevastol
