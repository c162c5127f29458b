/*
 * Shows saved entries in a fixed-width list above a bar of buttons, and reports choices and
 * presses as signals. attach() builds the list, places it in a layout and forwards those signals
 * to a model. The model's state returns through display(), which refills the list with its signals
 * blocked, so a refresh does not come back as a choice. An entry is identified by its name, which
 * is stored on its list item.
 */
#include "Transfer/Views/TransferPresetList.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Kit/Views/TransferViewStyle.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

QToolButton *barButton(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(SymbolImage::icon(symbol));
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setIconSize(QSize(14, 14));
    return button;
}

} // namespace

TransferPresetList::TransferPresetList(Texts texts, QWidget *parent) : QWidget(parent), m_texts(std::move(texts))
{
    setFixedWidth(190);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(14, 14));
    m_list->setSpacing(1);
    QPalette sidebar = m_list->palette();
    // The list takes the window's background instead of the usual white or dark base of an item
    // view.
    sidebar.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_list->setPalette(sidebar);
    layout->addWidget(m_list, 1);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(30);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 0, 6, 0);
    barLayout->setSpacing(10);
    auto *add = barButton(QStringLiteral("plus"), m_texts.addHelp, bar);
    m_remove = barButton(QStringLiteral("minus"), m_texts.removeHelp, bar);
    auto *more = barButton(QStringLiteral("gearshape"), m_texts.moreHelp, bar);
    // The button does not take ownership through setMenu(), so the menu is given the button as
    // parent and is destroyed with it.
    auto *menu = new QMenu(more);
    QAction *save = menu->addAction(m_texts.saveItem);
    m_duplicate = menu->addAction(m_texts.duplicateItem);
    more->setMenu(menu);
    // The menu opens at once on a press, so this button needs no clicked connection.
    more->setPopupMode(QToolButton::InstantPopup);
    barLayout->addWidget(add);
    barLayout->addWidget(m_remove);
    barLayout->addStretch(1);
    barLayout->addWidget(more);
    layout->addWidget(bar);

    connect(add, &QToolButton::clicked, this, &TransferPresetList::addTriggered);
    // The menu's save item and the plus button mean the same thing to the dialog.
    connect(save, &QAction::triggered, this, &TransferPresetList::addTriggered);
    connect(m_remove, &QToolButton::clicked, this, &TransferPresetList::removeTriggered);
    connect(m_duplicate, &QAction::triggered, this, &TransferPresetList::duplicateTriggered);
    // The item is null when the list loses its current entry, and nothing is reported then.
    // Clicking the entry that is already current emits nothing either, since the current item has
    // not changed.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            emit chosen(item->data(Qt::UserRole).toString());
    });
}

// Places the list first and the dividing line right after it, so the line lands between the list
// and whatever the caller adds next. The line is a sibling of the list, not a child, and so lies
// outside its fixed width.
void TransferPresetList::addTo(QBoxLayout *layout)
{
    layout->addWidget(this);
    auto *line = new QFrame(parentWidget());
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    TransferViewStyle::setTextColor(line, LookColors::from(palette()).separator);
    layout->addWidget(line);
}

void TransferPresetList::display(const QList<PresetEntry> &entries, const std::optional<QString> &chosen, bool canRemove)
{
    // Both clear() and setCurrentItem() change the current item. Without the blocker they would
    // emit chosen() and call back into the model that is just being shown.
    const QSignalBlocker blocker(m_list);
    const LookColors colors = LookColors::from(palette());
    m_list->clear();
    for (const PresetEntry &entry : entries) {
        auto *item = new QListWidgetItem(entry.isShipped ? SymbolImage::icon(QStringLiteral("lock.doc"), colors.tertiaryLabel)
                                                         : SymbolImage::icon(m_texts.ownSymbol, colors.accent),
                                         entry.name, m_list);
        item->setData(Qt::UserRole, entry.name);
        // When no entry bears the chosen name, the list is left without a current item, as clear()
        // left it.
        if (chosen && entry.name == *chosen)
            m_list->setCurrentItem(item);
    }
    m_remove->setEnabled(canRemove);
    // Duplicating needs a chosen entry, while removing follows the caller's own canRemove.
    m_duplicate->setEnabled(chosen.has_value());
}

} // namespace brevastol

#include "moc_TransferPresetList.cpp"
