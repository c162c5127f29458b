#pragma once

#include "FormModel/Lists/RowActionKind.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

class JsonReader;
struct Schema;
struct Table;

// One command of a list or calendar object: a button in its action bar and an
// entry in its right-click menu.
struct RowAction {
    using Kind = RowActionKind;

    QUuid id;
    Kind kind = Kind::new_;
    // Absent: the kind's default title.
    std::optional<QString> title;
    std::optional<QString> symbolName;
    bool inBar = true;
    bool inMenu = true;
    // For a new-record action: the form that opens with the new record.
    std::optional<QString> formName;
    // For a script action: the name of its script file beside the form's event scripts.
    std::optional<QString> scriptName;
    // For a delete action: whether to ask first; absent asks.
    std::optional<bool> asks;
    std::optional<bool> needsSelection;

    RowAction() = default;
    RowAction(QUuid id, Kind kind, std::optional<QString> title, std::optional<QString> symbolName, bool inBar,
              bool inMenu, std::optional<QString> formName = std::nullopt,
              std::optional<QString> scriptName = std::nullopt, std::optional<bool> asks = std::nullopt,
              std::optional<bool> needsSelection = std::nullopt)
        : id(id), kind(kind), title(std::move(title)), symbolName(std::move(symbolName)), inBar(inBar),
          inMenu(inMenu), formName(std::move(formName)), scriptName(std::move(scriptName)), asks(asks),
          needsSelection(needsSelection) {}

    // The script's file name on the list object of that name ("orders.archive.js"); only a
    // script action with a script name has one, and only when both names can be part of a
    // file name (ScriptFileName). The names go into the file name unchanged.
    std::optional<QString> scriptFile(const QString &objectName) const;

    QString effectiveTitle() const { return title ? *title : kind.defaultTitle(); }
    QString effectiveSymbol() const { return symbolName ? *symbolName : kind.defaultSymbol(); }
    bool asksBeforeDeleting() const { return asks.value_or(true); }
    bool actsOnARow() const { return needsSelection.value_or(kind.needsSelection()); }
    bool isEnabled(bool hasSelection) const { return !actsOnARow() || hasSelection; }

    // New, duplicate and delete, each with a fresh id, in the bar and the menu.
    static QList<RowAction> standard();
    // The columns a duplicate copies: the table's own columns without system, unique and
    // computed fields, whose copies the database would refuse or overwrite.
    static QStringList columnsToCopy(const Table &table, const Schema &schema);

    bool operator==(const RowAction &) const = default;
    QJsonObject toJson() const;
    static RowAction fromJson(const QJsonValue &json);
    static RowAction read(const JsonReader &reader);
};

} // namespace brevastol
