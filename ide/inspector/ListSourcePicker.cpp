/*
 * Lets the user choose where an object's rows come from, with a sentence under the menu explaining
 * the current choice. showSource fills the menu from ListGroups, remembers the object's own tag
 * and selects its entry. A choice in the menu is compared with that tag, and a different one is
 * handed to the update callback as a change to apply to the object. The picker does not alter its
 * own state then: the remembered tag moves on with the next showSource.
 */
#include "inspector/ListSourcePicker.h"

#include "Support/RuntimeText.h"
#include "inspector/InspectorLook.h"
#include "inspector/ListGroups.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brevastol {

ListSourcePicker::ListSourcePicker(Update update, QWidget *parent) : QWidget(parent), m_update(std::move(update))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_title = new QLabel(T(QStringLiteral("Shows")), this);
    m_menu = new QComboBox(this);
    m_menu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_menu->setMinimumContentsLength(8);
    m_title->setBuddy(m_menu);
    row->addWidget(m_title);
    row->addWidget(m_menu, 1);
    column->addLayout(row);
    m_explanation = new QLabel(this);
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    // The signal activated also arrives when the user picks the entry already shown, so the tags
    // are compared first; applying the same source again would empty the object's columns.
    connect(m_menu, &QComboBox::activated, this, [this](int index) {
        const QString tag = m_menu->itemData(index).toString();
        if (tag == m_currentTag)
            return;
        m_update([tag](FormObject &object) { ListGroups::applySource(tag, object); });
    });
    showLook();
}

void ListSourcePicker::showSource(const FormObject &object, const FormDefinition &form, const Schema &schema)
{
    const QList<ValueGroups::Entry> entries = ListGroups::sourceEntries(form, schema);
    m_currentTag = ListGroups::sourceTag(object, form, schema);
    const QSignalBlocker blocker(m_menu);
    // The entries are compared by title and tag before anything is cleared: three entries of which
    // one was renamed fail the test and the menu is filled again, while an equal list is left
    // alone.
    bool same = m_menu->count() == entries.size();
    for (qsizetype index = 0; same && index < entries.size(); ++index)
        same = m_menu->itemText(int(index)) == entries.at(index).title
               && m_menu->itemData(int(index)).toString() == entries.at(index).tag;
    if (!same) {
        m_menu->clear();
        for (const ValueGroups::Entry &entry : entries)
            m_menu->addItem(entry.title, entry.tag);
    }
    // A stored source the menu does not offer (a to-one relationship) shows no entry.
    m_menu->setCurrentIndex(m_menu->findData(m_currentTag));
    m_explanation->setText(ListGroups::explanation(object, form, schema));
}

void ListSourcePicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        showLook();
}

void ListSourcePicker::showLook()
{
    m_explanation->setFont(InspectorLook::font(*this, 10));
    QPalette palette = m_explanation->palette();
    palette.setColor(QPalette::WindowText, InspectorLook::tertiary(*this));
    m_explanation->setPalette(palette);
}

} // namespace brevastol

#include "moc_ListSourcePicker.cpp"
