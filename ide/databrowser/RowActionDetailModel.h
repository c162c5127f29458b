#pragma once

#include "FormModel/Lists/RowAction.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

class ListConfiguratorModel;

// The Buttons part of the list configurator, without its widgets: the list object's row
// actions, adding, removing and changing them through the sheet's `update`, and the
// script of a script button: its name, which is part of a file name, the code that
// follows that name, and the starter script "Write it…" puts there.
class RowActionDetailModel {
public:
    explicit RowActionDetailModel(ListConfiguratorModel &sheet) : m_sheet(sheet) {}

    QList<RowAction> actions() const;
    std::optional<qsizetype> chosenIndex() const;
    std::optional<RowAction> chosen() const;

    // Adds an action of the kind, in bar and menu, and chooses it.
    void add(RowAction::Kind kind);
    // New, Duplicate and Delete; nothing is chosen.
    void addStandard();
    // Removes the chosen action and chooses the first other one; the last one leaves no
    // list at all. A script action's script stays among the form's scripts.
    void removeChosen();
    void moveAction(qsizetype from, qsizetype to);

    void setTitle(qsizetype index, const QString &title);
    void setSymbol(qsizetype index, const std::optional<QString> &symbol);
    void setInBar(qsizetype index, bool inBar);
    void setInMenu(qsizetype index, bool inMenu);
    void setFormName(qsizetype index, const std::optional<QString> &formName);
    void setAsks(qsizetype index, bool asks);
    void setNeedsSelection(qsizetype index, bool needs);

    // The script file of an action on this list object; none without a name.
    std::optional<QString> scriptFile(const RowAction &action) const;
    bool scriptHasCode(const RowAction &action) const;
    // Stores the typed name (trimmed, letters, digits and "_" only) and carries the
    // action's code to the file of the new name. Code never lands on a file that holds
    // text already: then the action keeps the name of the file its code is in. A name
    // emptied on the way keeps the code for the next name.
    void renameScript(const QString &typed, qsizetype index);
    // Writes the starter script unless the file has code, then opens it.
    void writeAndOpen(qsizetype index);

    // What a typed script name is stored as; empty for none.
    static QString acceptedScriptName(const QString &typed);
    static QString starterScript(const QString &title, bool actsOnARow, const QString &objectName);
    // The title as a JavaScript string literal in double quotes.
    static QString javaScriptString(const QString &text);

    static QString menuTitle(RowAction::Kind kind);
    QString rowNote(const RowAction &action) const;
    static QString explanation(RowAction::Kind kind);
    QString scriptFooter(const RowAction &action) const;
    static QString emptyDescription();

private:
    // The script name a file of this list object stands for; empty for any other file.
    QString scriptName(const QString &file) const;
    void change(qsizetype index, const std::function<void(RowAction &)> &edit);

    ListConfiguratorModel &m_sheet;
};

} // namespace brevastol
