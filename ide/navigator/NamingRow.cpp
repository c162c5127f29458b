/*
 * Lets the user name a new item inside the tree and reports each step to the tree, which holds the
 * name and decides whether it will do. Each edit goes to the tree first, and the commit button is
 * then redrawn from the tree's answer. Committing and leaving are calls on the tree, posted
 * through zero timers, since they may remove this very row.
 */
#include "navigator/NamingRow.h"

#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "navigator/NavigatorTree.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace brevastol {

namespace {

QToolButton *roundButton(const QString &objectName, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(20, 20);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

} // namespace

NamingRow::NamingRow(NavigatorTree &tree, const QString &symbol, QWidget *parent) : QWidget(parent), m_tree(tree)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 4, 1);
    row->setSpacing(4);
    auto *icon = new QLabel(this);
    icon->setPixmap(SymbolImage::icon(symbol, ReportViewKit::color(this, ReportViewKit::Tone::accent)).pixmap(16, 16));
    row->addWidget(icon);
    row->addSpacing(2);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("naming.name"));
    m_field->setPlaceholderText(QStringLiteral("Name"));
    // The row can be built while the tree has no new item; the field then starts empty.
    m_field->setText(tree.newItem() ? tree.newItem()->name : QString());
    // Key presses go to the field, not to this row, so Escape is caught through a filter.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    m_commit = roundButton(QStringLiteral("naming.commit"), QStringLiteral("Create it"), this);
    row->addWidget(m_commit);
    m_cancel = roundButton(QStringLiteral("naming.cancel"), QStringLiteral("Leave it"), this);
    m_cancel->setIcon(SymbolImage::icon(QStringLiteral("xmark.circle.fill"),
                                        ReportViewKit::color(this, ReportViewKit::Tone::tertiary)));
    row->addWidget(m_cancel);
    refreshCommit();

    // The tree rebuilds its rows, this one among them, after the name is taken: so the
    // actions run once the field's own signal has returned.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The name is stored before the refresh, because canCreate() is asked of the tree and not
        // of the field. The signal textEdited reports the user's typing alone, so a setText() call
        // does not write back to the tree.
        m_tree.setNewItemName(text);
        refreshCommit();
    });
    // Return is passed on without asking canCreate(), unlike the button. The timer's context is
    // the tree and not this row, so the call still arrives if the row is gone, and is dropped if
    // the tree is.
    connect(m_field, &QLineEdit::returnPressed, this,
            [this] { QTimer::singleShot(0, &m_tree, &NavigatorTree::commitNaming); });
    // The button's enabled state dates from the last refresh, so the tree is asked again at the
    // click.
    connect(m_commit, &QToolButton::clicked, this, [this] {
        if (m_tree.canCreate())
            QTimer::singleShot(0, &m_tree, &NavigatorTree::commitNaming);
    });
    connect(m_cancel, &QToolButton::clicked, this,
            [this] { QTimer::singleShot(0, &m_tree, &NavigatorTree::leaveNaming); });
}

bool NamingRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        QTimer::singleShot(0, &m_tree, &NavigatorTree::leaveNaming);
        // Returning true ends the key press here, so an enclosing dialog does not also take Escape
        // as its own cancel.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void NamingRow::refreshCommit()
{
    // One answer sets both the enabled state and the colour, so the two agree.
    const bool can = m_tree.canCreate();
    m_commit->setEnabled(can);
    m_commit->setIcon(SymbolImage::icon(
        QStringLiteral("checkmark.circle.fill"),
        ReportViewKit::color(this, can ? ReportViewKit::Tone::accent : ReportViewKit::Tone::tertiary)));
}

} // namespace brevastol

#include "moc_NamingRow.cpp"
