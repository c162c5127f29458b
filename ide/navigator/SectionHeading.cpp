/*
 * Shows a section's title and, if there are ways to arrange the section, a small button with a
 * menu of them. A pick is only reported through the choose callback. The button's icon is set
 * once, from the grouping passed in, so showing a different one takes a new heading.
 */
#include "navigator/SectionHeading.h"

#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "navigator/NavigatorSections.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace brevastol {

SectionHeading::SectionHeading(const QString &title, const QList<NavigatorGrouping> &options,
                               std::optional<NavigatorGrouping> current, Choose choose, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 4, 0);
    row->setSpacing(5);
    row->addWidget(ReportViewKit::label(title, LookFont::TextStyle::footnote, ReportViewKit::Tone::secondary,
                                        FontWeight::semibold, this));
    row->addStretch(1);
    if (options.isEmpty())
        return;
    m_arrange = new QToolButton(this);
    m_arrange->setAutoRaise(true);
    m_arrange->setFixedSize(18, 18);
    m_arrange->setIconSize(QSize(11, 11));
    m_arrange->setCursor(Qt::ArrowCursor);
    m_arrange->setPopupMode(QToolButton::InstantPopup);
    // A tool button with a menu normally draws an arrow, which would crowd the icon in an 18-pixel
    // square.
    m_arrange->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    m_arrange->setToolTip(QStringLiteral("How to arrange these"));
    const QColor secondary = ReportViewKit::color(this, ReportViewKit::Tone::secondary);
    // Without a current grouping the button has no icon, and no entry below is ticked.
    if (current)
        m_arrange->setIcon(SymbolImage::icon(NavigatorSections::symbol(*current), secondary));
    // setMenu does not take ownership, so the button is made the parent and deletes the menu with
    // itself.
    auto *menu = new QMenu(m_arrange);
    menu->setTitle(QStringLiteral("Arrange"));
    auto *group = new QActionGroup(menu);
    // Picking an entry unticks the previous one. Picking the ticked entry leaves it ticked but
    // still emits triggered, so choose can be called with the grouping already in use.
    group->setExclusive(true);
    for (const NavigatorGrouping option : options) {
        QAction *action = menu->addAction(SymbolImage::icon(NavigatorSections::symbol(option)),
                                          NavigatorSections::title(option));
        action->setCheckable(true);
        action->setChecked(current && *current == option);
        group->addAction(action);
        // Both values are captured by copy, because the menu is used long after the constructor's
        // parameters are gone.
        connect(action, &QAction::triggered, this, [choose, option] { choose(option); });
    }
    m_arrange->setMenu(menu);
    row->addWidget(m_arrange);
}

void SectionHeading::mousePressEvent(QMouseEvent *event)
{
    // An unaccepted press would pass on to the parent widget; accepting it ends it at the heading.
    event->accept();
}

} // namespace brevastol

#include "moc_SectionHeading.cpp"
