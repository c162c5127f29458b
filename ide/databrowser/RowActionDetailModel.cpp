/*
 * Edits the row actions of one list object and takes a script action's code along when its name
 * changes. Reads fetch a fresh copy of the list from the sheet, and edits to the list go back
 * through the sheet's update, so this class holds no copy that could go stale. The choice is an
 * action's id kept in the sheet, while the setters take an index, which is good only for the list
 * it was read from. Code lies among the form's scripts under a key made of form and file, and the
 * sheet remembers per action which file its code was carried to; a rename has to keep name, code
 * and that memory in step.
 */
#include "databrowser/RowActionDetailModel.h"

#include "databrowser/ListConfiguratorModel.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/ScriptsDocument.h"

#include <QUuid>

namespace brevastol {

namespace {

// Form "main" and file "orders.print.js" give "forms/main/orders.print.js". Looking up, writing
// and removing a script here share this one function, so they meet on the same key.
QString scriptKey(const QString &form, const QString &file)
{
    return QStringLiteral("forms/") + form + QLatin1Char('/') + file;
}

// These four are the characters that end a line in JavaScript; U+2028 and U+2029 end a // comment
// just as a newline does.
bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029);
}

} // namespace

// Returns a copy, so a caller can go on reading it while the sheet's own list is being edited.
QList<RowAction> RowActionDetailModel::actions() const
{
    const std::optional<FormObject> object = m_sheet.listObject();
    // A missing object and an object without a list both read as an empty list, so callers need no
    // separate case for them.
    return object ? object->settings.rowActions.value_or(QList<RowAction>()) : QList<RowAction>();
}

// The choice is kept as an id and turned into an index at each call, so it still points at the
// same action after a move or a removal changed the positions.
std::optional<qsizetype> RowActionDetailModel::chosenIndex() const
{
    const std::optional<QUuid> &chosen = m_sheet.chosenAction();
    if (!chosen)
        return std::nullopt;
    const QList<RowAction> shown = actions();
    for (qsizetype index = 0; index < shown.size(); ++index) {
        if (shown[index].id == *chosen)
            return index;
    }
    // The chosen id may belong to an action this list does not hold; that counts as nothing
    // chosen.
    return std::nullopt;
}

std::optional<RowAction> RowActionDetailModel::chosen() const
{
    const std::optional<qsizetype> index = chosenIndex();
    return index ? std::optional<RowAction>(actions()[*index]) : std::nullopt;
}

void RowActionDetailModel::add(RowAction::Kind kind)
{
    // The action is built before the update so that its id is known afterwards, when it becomes
    // the chosen one. A script action starts with the name "action", so it has a file from the
    // start; the other kinds carry no script name.
    const RowAction action(QUuid::createUuid(), kind, std::nullopt, std::nullopt, true, true, std::nullopt,
                           kind == RowAction::Kind::script ? std::optional<QString>(QStringLiteral("action"))
                                                           : std::nullopt);
    m_sheet.update([&action](FormObject &object) {
        QList<RowAction> list = object.settings.rowActions.value_or(QList<RowAction>());
        list.append(action);
        object.settings.rowActions = list;
    });
    // Chosen after the update, because chosenIndex can find the id only once the action is in the
    // list.
    m_sheet.setChosenAction(action.id);
}

// Assigns the whole list instead of appending to it, so actions that were there before are
// replaced.
void RowActionDetailModel::addStandard()
{
    m_sheet.update([](FormObject &object) { object.settings.rowActions = RowAction::standard(); });
}

void RowActionDetailModel::removeChosen()
{
    const std::optional<qsizetype> index = chosenIndex();
    if (!index)
        return;
    // The next choice is taken before the removal, while the chosen action still marks the one to
    // skip. With A, B, C and B chosen it becomes A; with A chosen it becomes B; with a single
    // action it stays empty and the choice is cleared.
    std::optional<QUuid> next;
    for (const RowAction &action : actions()) {
        if (action.id != m_sheet.chosenAction()) {
            next = action.id;
            break;
        }
    }
    m_sheet.update([index](FormObject &object) {
        // The index came from an earlier copy of the list, so it is checked again against the
        // object that is really being edited.
        if (!object.settings.rowActions || *index >= object.settings.rowActions->size())
            return;
        object.settings.rowActions->removeAt(*index);
        // An emptied list is taken away altogether, so "no buttons" has one stored form: no list
        // at all.
        if (object.settings.rowActions->isEmpty())
            object.settings.rowActions.reset();
    });
    m_sheet.setChosenAction(next);
}

// Both positions must lie inside the list; otherwise the object is left as it was, so a drop past
// the end does nothing.
void RowActionDetailModel::moveAction(qsizetype from, qsizetype to)
{
    m_sheet.update([from, to](FormObject &object) {
        if (!object.settings.rowActions)
            return;
        QList<RowAction> &list = *object.settings.rowActions;
        if (from < 0 || to < 0 || from >= list.size() || to >= list.size())
            return;
        // The target is the position after the move: with A, B, C, moving 0 to 2 gives B, C, A.
        list.move(from, to);
    });
}

// The single way the setters reach an action. The index is checked inside the update, against the
// list being edited, so an index that is out of range changes nothing. The edit is captured by
// reference, which relies on update running the function before it returns.
void RowActionDetailModel::change(qsizetype index, const std::function<void(RowAction &)> &edit)
{
    m_sheet.update([index, &edit](FormObject &object) {
        if (!object.settings.rowActions || index < 0 || index >= object.settings.rowActions->size())
            return;
        edit((*object.settings.rowActions)[index]);
    });
}

// An empty title is stored as no title, so the action falls back to having none of its own instead
// of showing a blank one.
void RowActionDetailModel::setTitle(qsizetype index, const QString &title)
{
    change(index, [&title](RowAction &action) {
        action.title = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
    });
}

void RowActionDetailModel::setSymbol(qsizetype index, const std::optional<QString> &symbol)
{
    change(index, [&symbol](RowAction &action) { action.symbolName = symbol; });
}

void RowActionDetailModel::setInBar(qsizetype index, bool inBar)
{
    change(index, [inBar](RowAction &action) { action.inBar = inBar; });
}

void RowActionDetailModel::setInMenu(qsizetype index, bool inMenu)
{
    change(index, [inMenu](RowAction &action) { action.inMenu = inMenu; });
}

void RowActionDetailModel::setFormName(qsizetype index, const std::optional<QString> &formName)
{
    change(index, [&formName](RowAction &action) { action.formName = formName; });
}

// Asking is the unwritten default: true clears the value and only false is stored.
void RowActionDetailModel::setAsks(qsizetype index, bool asks)
{
    change(index, [asks](RowAction &action) { action.asks = asks ? std::nullopt : std::optional<bool>(false); });
}

// The other way round from setAsks: here false is the unwritten default and only true is stored.
void RowActionDetailModel::setNeedsSelection(qsizetype index, bool needs)
{
    change(index, [needs](RowAction &action) {
        action.needsSelection = needs ? std::optional<bool>(true) : std::nullopt;
    });
}

// The object's name is part of the file name, so the same action has another file on an object of
// another name.
std::optional<QString> RowActionDetailModel::scriptFile(const RowAction &action) const
{
    return action.scriptFile(m_sheet.objectName());
}

// A missing name, a missing part and a part in which hasCode finds none all answer false.
bool RowActionDetailModel::scriptHasCode(const RowAction &action) const
{
    const std::optional<QString> file = scriptFile(action);
    if (!file)
        return false;
    const auto found = m_sheet.scripts().value().constFind(scriptKey(m_sheet.formName(), *file));
    return found != m_sheet.scripts().value().cend() && ProjectWorkspace::hasCode(*found);
}

// Drops what is not allowed instead of refusing the whole text: "my script-1" becomes "myscript1".
// Spaces go too, also inside the text, and a text without one allowed character gives an empty
// name.
QString RowActionDetailModel::acceptedScriptName(const QString &typed)
{
    QString name;
    for (const QChar c : typed) {
        if (c.isLetter() || c.isDigit() || c == QLatin1Char('_'))
            name.append(c);
    }
    return name;
}

// Works in three steps: find the file that holds this action's code, work out the file of the new
// name, then move the text if the new file is free. With object "orders", renaming "print" to
// "export" moves the text of "orders.print.js" to "orders.export.js". Each way out that touches
// the carried file leaves it at the place where the code now lies, because the next rename starts
// from there.
void RowActionDetailModel::renameScript(const QString &typed, qsizetype index)
{
    const QList<RowAction> shown = actions();
    if (index < 0 || index >= shown.size())
        return;
    // Refers into the local copy, so it keeps the old name even after storeName has edited the
    // sheet.
    const RowAction &action = shown[index];
    const QString name = acceptedScriptName(typed);
    // Where this action's code is: the file it was carried to while the sheet is open,
    // else the file of its name.
    const std::optional<std::optional<QString>> remembered = m_sheet.carriedFile(action.id);
    // Two levels of optional: the outer one says whether the sheet remembers anything for this
    // action, the inner one whether that is a file. A remembered "no file" must not fall back to
    // the file of the name, which may be another script's.
    const std::optional<QString> oldFile = remembered ? *remembered : scriptFile(action);
    const auto storeName = [&](const QString &stored) {
        change(index, [&stored](RowAction &edited) {
            edited.scriptName = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
        });
    };
    if (name.isEmpty()) {
        storeName(name);
        // The code waits in its file for the next name, which takes it along.
        m_sheet.setCarriedFile(action.id, oldFile);
        return;
    }
    // A changed copy is asked for its file, so the new file is known before anything is stored.
    RowAction renamed = action;
    renamed.scriptName = name;
    const std::optional<QString> newFile = scriptFile(renamed);
    // The name leads to the file the code is already in, as when a name is emptied and then typed
    // again, so there is nothing to move.
    if (!newFile || newFile == oldFile) {
        storeName(name);
        return;
    }

    FormScriptsDocument &scripts = m_sheet.scripts();
    const QString newKey = scriptKey(m_sheet.formName(), *newFile);
    // Looked up before anything is written; the choice between refusing, just renaming and moving
    // hangs on this and on the old text.
    const bool newHoldsText = !scripts.value().value(newKey).isEmpty();
    const QString oldText = oldFile ? scripts.value().value(scriptKey(m_sheet.formName(), *oldFile)) : QString();
    if (!oldText.isEmpty() && newHoldsText) {
        // Another script's text is never replaced, and this action's code stays under the
        // old name. The action keeps that name too: named after the other file, it would
        // leave its own code in a file no action names, which the next save leaves out.
        storeName(scriptName(*oldFile));
        m_sheet.setCarriedFile(action.id, oldFile);
        return;
    }
    storeName(name);
    if (oldText.isEmpty()) {
        // Nothing of this action's to carry; a file another script fills is not its own.
        m_sheet.setCarriedFile(action.id, newHoldsText ? std::nullopt : newFile);
        return;
    }
    // Written first, then removed. The two keys differ, since an equal file returned earlier; with
    // equal keys the removal would delete the text just written.
    scripts.setPart(newKey, oldText);
    scripts.removePart(scriptKey(m_sheet.formName(), *oldFile));
    m_sheet.setCarriedFile(action.id, newFile);
}

// The way back from file to name, needed when a rename is refused and the action must keep the
// name its code is filed under.
QString RowActionDetailModel::scriptName(const QString &file) const
{
    // The file of a name: the object's name, ".", the name and ".js".
    const QString prefix = m_sheet.objectName() + QLatin1Char('.');
    const QString suffix = QStringLiteral(".js");
    // The length check keeps the prefix and suffix from sharing the dot. For object "orders",
    // "orders.js" passes both tests but has 9 characters, not more than 7 + 3, so it is no script
    // of this object. "orders.print.js" has 15, which leaves the 5 of "print".
    if (!file.startsWith(prefix) || !file.endsWith(suffix) || file.size() <= prefix.size() + suffix.size())
        return {};
    return file.mid(prefix.size(), file.size() - prefix.size() - suffix.size());
}

// Goes through the text once and character by character, so a backslash added by one escape is not
// escaped again by another.
QString RowActionDetailModel::javaScriptString(const QString &text)
{
    QString literal = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': literal += QStringLiteral("\\\\"); break;
        case '"': literal += QStringLiteral("\\\""); break;
        case '\n': literal += QStringLiteral("\\n"); break;
        case '\r': literal += QStringLiteral("\\r"); break;
        case '\t': literal += QStringLiteral("\\t"); break;
        case 0x2028: literal += QStringLiteral("\\u2028"); break;
        case 0x2029: literal += QStringLiteral("\\u2029"); break;
        default:
            if (c.unicode() < 0x20)
                literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                literal += c;
        }
    }
    return literal + QLatin1Char('"');
}

// The title goes in twice and needs different care each time: in the comment its line breaks
// become spaces, in the message call it is an escaped string literal.
QString RowActionDetailModel::starterScript(const QString &title, bool actsOnARow, const QString &objectName)
{
    // A line break in the title would end the comment and leave the rest of it as code.
    QString commented = title;
    for (QChar &c : commented) {
        if (isLineBreak(c))
            c = QLatin1Char(' ');
    }
    QString script = QStringLiteral("// Runs when \u201C") + commented + QStringLiteral("\u201D is pressed.\n");
    // For an action on a row, the script first reads the list's value and stops when no row is
    // chosen. With object "orders" the line reads "const chosen = form.orders.value;".
    if (actsOnARow)
        script += QStringLiteral("const chosen = form.") + objectName
            + QStringLiteral(".value;\nif (!chosen) { return; }\n\n");
    script += QStringLiteral("messages.show(") + javaScriptString(title) + QStringLiteral(", \"Nothing here yet.\");\n");
    return script;
}

// An index out of range, or an action without a script file, writes nothing and opens nothing.
void RowActionDetailModel::writeAndOpen(qsizetype index)
{
    const QList<RowAction> shown = actions();
    if (index < 0 || index >= shown.size())
        return;
    const RowAction &action = shown[index];
    const std::optional<QString> file = scriptFile(action);
    if (!file)
        return;
    // Code that is there already stays as it is, so pressing the button again just opens the file.
    // The part is set before the opening, so that the starter text is there to be shown.
    if (!scriptHasCode(action))
        m_sheet.scripts().setPart(scriptKey(m_sheet.formName(), *file),
                                  starterScript(action.effectiveTitle(), action.actsOnARow(), m_sheet.objectName()));
    m_sheet.openScript(*file);
}

QString RowActionDetailModel::menuTitle(RowAction::Kind kind)
{
    switch (kind) {
    case RowAction::Kind::new_: return QStringLiteral("New record");
    case RowAction::Kind::duplicate: return QStringLiteral("Duplicate the row");
    case RowAction::Kind::delete_: return QStringLiteral("Delete the row");
    case RowAction::Kind::refresh: return QStringLiteral("Read the list again");
    case RowAction::Kind::find: return QStringLiteral("Find \u2014 the end user's window");
    case RowAction::Kind::sort: return QStringLiteral("Sort \u2014 the end user's window");
    case RowAction::Kind::printRecords: return QStringLiteral("Print what is shown");
    case RowAction::Kind::importRecords: return QStringLiteral("Import into this table");
    case RowAction::Kind::exportRecords: return QStringLiteral("Export what is shown");
    case RowAction::Kind::script: return QStringLiteral("Run a script of my own");
    }
    // Reached only by a value outside the listed kinds; the switch has no default, so a new kind
    // needs its own line here.
    return {};
}

// The short note follows the action's settings where a kind has some: new and duplicate name their
// form or say "in place", delete tells whether it asks, and a script shows its file state.
QString RowActionDetailModel::rowNote(const RowAction &action) const
{
    switch (action.kind) {
    case RowAction::Kind::new_:
    case RowAction::Kind::duplicate:
        return action.formName ? QStringLiteral("opens ") + *action.formName : QStringLiteral("in place");
    case RowAction::Kind::delete_:
        return action.asksBeforeDeleting() ? QStringLiteral("asks first") : QStringLiteral("no question");
    case RowAction::Kind::refresh: return QStringLiteral("reads again");
    case RowAction::Kind::find: return QStringLiteral("conditions, saved searches");
    case RowAction::Kind::sort: return QStringLiteral("field order, up or down");
    case RowAction::Kind::printRecords: return QStringLiteral("the reports for this table");
    case RowAction::Kind::importRecords: return QStringLiteral("wizard, with a preview");
    case RowAction::Kind::exportRecords: return QStringLiteral("selection, or all shown");
    case RowAction::Kind::script:
        // The name has to be tested before it is read below. A named script without code shows as
        // "print.js — empty", one with code as "print.js".
        if (!action.scriptName)
            return QStringLiteral("no script yet");
        return *action.scriptName
            + (scriptHasCode(action) ? QStringLiteral(".js") : QStringLiteral(".js \u2014 empty"));
    }
    return {};
}

QString RowActionDetailModel::explanation(RowAction::Kind kind)
{
    switch (kind) {
    case RowAction::Kind::find:
        return QStringLiteral("Opens the find window \u2014 conditions in blocks, a full-text box, and a name to save "
                              "the whole thing under. What it finds is shown in this list.");
    case RowAction::Kind::sort:
        return QStringLiteral("Opens the sort window: the fields to put the rows in order by, each up or down. It "
                              "sorts what the list is showing, not the whole table.");
    case RowAction::Kind::printRecords:
        return QStringLiteral("Opens the report window with these records \u2014 the selection, or everything shown. "
                              "Your customer picks one of this table's reports, previews it and prints it, or "
                              "writes a PDF.");
    case RowAction::Kind::importRecords:
        return QStringLiteral("Opens the import wizard: the file is shown before anything is written \u2014 "
                              "encoding, separator, the first rows, and which column lands in which field.");
    case RowAction::Kind::exportRecords:
        return QStringLiteral("Writes the selected rows, or everything the list is showing when nothing is selected. "
                              "The window asks which fields and which format.");
    // New, duplicate, delete, refresh and script have no text here and give an empty one.
    default: return {};
    }
}

// Shows the same path that scriptKey builds, so the footer names the place where the code is
// stored.
QString RowActionDetailModel::scriptFooter(const RowAction &action) const
{
    const std::optional<QString> file = scriptFile(action);
    if (!file)
        return QStringLiteral("Give it a name and the file can be written.");
    return QStringLiteral("Runs forms/") + m_sheet.formName() + QLatin1Char('/') + *file
        + QStringLiteral(". It also stands in this object's Behavior group in the inspector.");
}

QString RowActionDetailModel::emptyDescription()
{
    return QStringLiteral("Without these a list only shows. With them it has a button bar under it and the same "
                          "entries in its right-click menu.");
}

} // namespace brevastol
