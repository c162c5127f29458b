#pragma once

#include "Data/Presets/PresetStore.h"

#include <QWidget>
#include <optional>

class QBoxLayout;
class QListWidget;
class QToolButton;
class QAction;

namespace brevastol {

// The list of saved set-ups beside a transfer dialog's settings: the user's own ones
// with the dialog's symbol, shipped ones with a lock; under it a bar to add one, remove
// the chosen one, and a menu with more. The dialog decides what each button does.
class TransferPresetList : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        // The symbol of the user's own entries.
        QString ownSymbol;
        QString addHelp;
        QString removeHelp;
        QString moreHelp;
        // The more menu's two items.
        QString saveItem;
        QString duplicateItem;
    };

    explicit TransferPresetList(Texts texts, QWidget *parent = nullptr);

    // A list with a dividing line after it, added to the layout, whose choices go to the
    // dialog's model (the import and export models answer alike).
    template <typename Model>
    static TransferPresetList *attach(Texts texts, Model &model, QBoxLayout *layout, QWidget *parent)
    {
        auto *list = new TransferPresetList(std::move(texts), parent);
        list->addTo(layout);
        connect(list, &TransferPresetList::chosen, parent, [&model](const QString &name) { model.chooseSaved(name); });
        connect(list, &TransferPresetList::addTriggered, parent, [&model] { model.beginNaming(); });
        connect(list, &TransferPresetList::removeTriggered, parent, [&model] { model.removeChosen(); });
        connect(list, &TransferPresetList::duplicateTriggered, parent, [&model] { model.duplicateChosen(); });
        return list;
    }

    // Shows the entries and the chosen one without telling anyone.
    void display(const QList<PresetEntry> &entries, const std::optional<QString> &chosen, bool canRemove);

    QListWidget *list() const { return m_list; }
    QToolButton *removeButton() const { return m_remove; }
    QAction *duplicateAction() const { return m_duplicate; }

signals:
    void chosen(const QString &name);
    void addTriggered();
    void removeTriggered();
    void duplicateTriggered();

private:
    void addTo(QBoxLayout *layout);

    Texts m_texts;
    QListWidget *m_list;
    QToolButton *m_remove;
    QAction *m_duplicate;
};

} // namespace brevastol
