/*
 * Shows the choices as exclusive radio buttons whose group id is the index of their choice. show()
 * rebuilds the buttons when the choices changed and then checks the one that matches the value,
 * while a click travels the other way, from id to choice value to choose().
 */
#include "Forms/Views/Controls/RadioGroupControl.h"

#include "Forms/Controls/RadioLayout.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

namespace brevastol {

namespace {

constexpr int columnSpacing = 4;
constexpr int rowSpacing = 16;

} // namespace

RadioGroupControl::RadioGroupControl(FormObjectView &view) : ChoiceControl(view)
{
    const RadioLayout layout(view.object().settings);
    m_row = new QBoxLayout(layout.isHorizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(layout.isHorizontal ? rowSpacing : columnSpacing);
    m_row->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_row->addStretch(1);
    m_group = new QButtonGroup(this);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // The id was given in rebuild() as an index into the choices, so it is checked against the
        // list as it is now.
        if (id >= 0 && id < choices().size())
            choose(choices().at(id).value);
    });
}

QList<QRadioButton *> RadioGroupControl::buttons() const
{
    QList<QRadioButton *> all;
    for (QAbstractButton *button : m_group->buttons())
        all.append(static_cast<QRadioButton *>(button));
    // Sorting by id gives the order of the choices, whatever order the group lists its buttons in.
    std::sort(all.begin(), all.end(),
              [this](QAbstractButton *a, QAbstractButton *b) { return m_group->id(a) < m_group->id(b); });
    return all;
}

void RadioGroupControl::rebuild(const QList<SoftControl::Choice> &choices)
{
    // buttons() returns its own list, so taking buttons out of the group does not upset the loop.
    // Deleting a button also removes it from m_row, which leaves just the stretch at index 0 for
    // the inserts below.
    for (QAbstractButton *button : m_group->buttons()) {
        m_group->removeButton(button);
        delete button;
    }
    for (qsizetype i = 0; i < choices.size(); ++i) {
        auto *button = new QRadioButton(choices[i].label);
        m_group->addButton(button, int(i));
        // Before the stretch that keeps the buttons at the top leading corner.
        m_row->insertWidget(int(i), button);
    }
}

void RadioGroupControl::show(const QList<SoftControl::Choice> &choices, bool changed, const QString &value)
{
    if (changed)
        rebuild(choices);
    const QSignalBlocker quiet(m_group);
    // Stays -1 when nothing matches, which equals no button's id; with duplicate values the first
    // choice wins.
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < choices.size() && chosen < 0; ++i) {
        if (choices[i].value == value)
            chosen = i;
    }
    // An exclusive group never lets its last button go off by itself.
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(m_group->id(button) == chosen);
    m_group->setExclusive(true);
}

QWidget *RadioGroupControl::focusTarget()
{
    // The checked button takes the focus, otherwise the first one, and with no choices there is no
    // target.
    if (QAbstractButton *checked = m_group->checkedButton())
        return checked;
    const QList<QRadioButton *> all = buttons();
    return all.isEmpty() ? nullptr : all.first();
}

} // namespace brevastol

#include "moc_RadioGroupControl.cpp"
