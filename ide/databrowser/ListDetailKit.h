#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

class QFormLayout;
class QGroupBox;
class QLabel;
class QListWidgetItem;
class QWidget;

namespace brevastol {

class EditorMasterDetail;

// The pieces the list configurator's parts build alike: rows of the master list with a
// second line, grouped sections with a footer, and small texts in the secondary colours.
namespace ListDetailKit {

// A row with a symbol, a title, a second line under it and, optionally, a trailing symbol.
QListWidgetItem *addRow(EditorMasterDetail &pane, const QVariant &id, const QString &symbol, const QColor &symbolColor,
                        const QString &title, const QString &note, const QString &trailingSymbol = QString(),
                        const QString &trailingHelp = QString());
// Draws the rows of `addRow` as chosen or not, after the choice was set or changed.
void showChoice(EditorMasterDetail &pane);
// A titled section whose rows go into the form layout it hands back; the footer under it.
QFormLayout *section(QWidget *parent, const QString &title, QWidget **box, QLabel **footer = nullptr);
QLabel *note(const QString &text, QWidget *parent, bool tertiary = false, bool smaller = true);

} // namespace ListDetailKit

} // namespace brevastol
