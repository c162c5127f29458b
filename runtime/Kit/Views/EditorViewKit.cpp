/*
 * Builds small widgets for editor panes and brings a list of saved items into step with the state
 * handed in. The rows are compared with the list first and rebuilt only on a difference; the
 * selection and the buttons are set every time, after the rows they refer to exist.
 */
#include "Kit/Views/EditorViewKit.h"

#include "Kit/Views/SymbolImage.h"
#include "Kit/Views/TransferViewStyle.h"

#include <QAction>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>

namespace brevastol::EditorViewKit {

QPushButton *linkButton(const QString &symbol, const QString &title, const QColor &color, QWidget *parent)
{
    auto *button = new QPushButton(SymbolImage::icon(symbol, color), title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    button->setPalette(palette);
    return button;
}

QScrollArea *verticalScroll(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the content's width the same when its height passes the
    // view's.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return scroll;
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden now, so that nothing shows it until the event loop deletes it.
            widget->hide();
            // Deferred, so that a widget whose own signal is still being handled is not destroyed
            // under it.
            widget->deleteLater();
        }
        // takeAt hands the item over, so it is freed here; a widget is not owned by its item.
        delete item;
    }
}

void showSaved(EditorMasterDetail &pane, const QList<SavedRow> &rows, const std::optional<QString> &chosen,
               bool canRemove)
{
    QListWidget *list = pane.list();
    // Counts come first, so item() is never asked for a missing row. Order matters: A, B against
    // B, A rebuilds.
    bool same = list->count() == rows.size();
    for (qsizetype index = 0; same && index < rows.size(); ++index)
        same = list->item(int(index))->data(Qt::UserRole).toString() == rows.at(index).name;
    if (!same) {
        // Clearing and refilling would otherwise signal selection changes nobody made. Signals are
        // back on before setSelection.
        const QSignalBlocker blocker(list);
        list->clear();
        for (const SavedRow &row : rows) {
            QListWidgetItem *item = pane.addRow(row.name, row.name, row.symbol);
            if (!row.help.isEmpty())
                item->setToolTip(row.help);
        }
    }
    pane.setSelection(chosen ? QVariant(*chosen) : QVariant());
    pane.removeButton()->setEnabled(canRemove);
    // savedList adds saving first and duplicating second, so index 1 is the duplicate action as
    // long as these lead the menu.
    const QList<QAction *> more = pane.moreMenu()->actions();
    if (more.size() > 1)
        more.at(1)->setEnabled(chosen.has_value());
}

} // namespace brevastol::EditorViewKit
