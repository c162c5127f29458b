/*
 * Edits the rules of one search block. display takes a block and calls rebuild only if the list of
 * rule ids differs from the one on screen; otherwise the existing rows are just shown the new
 * rules. Edits leave m_block as it is: the handlers derive a changed copy from it and pass that to
 * the change callback, so the card moves on only when its owner calls display again.
 */
#include "Forms/Views/Searches/BlockCard.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Kit/Views/TransferViewStyle.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

QPushButton *captionLink(const QString &symbol, const QString &title, const QColor &color, QWidget *parent)
{
    QPushButton *button = EditorViewKit::linkButton(symbol, title, color, parent);
    button->setFont(TransferViewStyle::captionFont(parent->font()));
    return button;
}

} // namespace

BlockCard::BlockCard(QStringList paths, RuleRow::FieldLookup field, Change change, std::function<void()> removeBlock,
                     QWidget *parent)
    : QFrame(parent), m_paths(std::move(paths)), m_field(std::move(field)), m_change(std::move(change)),
      m_removeBlock(std::move(removeBlock))
{
    const LookColors colors = LookColors::from(palette());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(8);
    layout->addLayout(m_lines);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_add = captionLink(QStringLiteral("plus"), T(QStringLiteral("Add a condition")), colors.accent, this);
    connect(m_add, &QPushButton::clicked, this, [this] { hand(SearchRuleEditing::addingCondition(m_block, m_paths)); });
    actions->addWidget(m_add);
    m_remove = captionLink(QStringLiteral("trash"), T(QStringLiteral("Remove this block")), QColor(0xd7, 0x3a, 0x31), this);
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (m_removeBlock)
            m_removeBlock();
    });
    actions->addWidget(m_remove);
    actions->addStretch(1);
    layout->addLayout(actions);
}

void BlockCard::hand(const SavedSearch::Block &block)
{
    if (m_change)
        m_change(block);
}

void BlockCard::display(const SavedSearch::Block &block, bool canRemove)
{
    m_block = block;
    // Hidden as well when no removal callback was given, since a click would then do nothing.
    m_remove->setVisible(canRemove && m_removeBlock);
    QList<QUuid> ids;
    for (const SavedSearch::Rule &rule : block.rules)
        ids.append(rule.id);
    // The order of the ids counts too: going from a, b to b, a rebuilds, while a new value under
    // the same ids keeps the widgets.
    if (ids != m_shownIds)
        rebuild();
    // Rows and rules have the same count here, because the ids either matched or the rows were
    // just rebuilt from this block.
    for (qsizetype index = 0; index < m_rows.size(); ++index)
        m_rows.at(index)->display(block.rules.at(index));
}

void BlockCard::rebuild()
{
    // m_rows holds plain pointers to widgets inside m_lines, so it must be emptied together with
    // that layout.
    m_rows.clear();
    m_shownIds.clear();
    EditorViewKit::clearLayout(m_lines);
    const LookColors colors = LookColors::from(palette());
    for (qsizetype index = 0; index < m_block.rules.size(); ++index) {
        m_shownIds.append(m_block.rules.at(index).id);
        auto *line = new QWidget(this);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *label = new QLabel(index == 0 ? tr("where") : tr("and"), line);
        label->setFont(TransferViewStyle::captionFont(font()));
        TransferViewStyle::setTextColor(label, colors.secondaryLabel);
        // The fixed width makes the rule rows line up, whichever of the two words stands before
        // them.
        label->setFixedWidth(42);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(label);
        // The captured index stays right because any change in the list of ids rebuilds the lines.
        // After rule 0 of three is removed, the remaining two get new handlers with 0 and 1.
        auto *rule = new RuleRow(m_paths, m_field, [this, index](const SavedSearch::Rule &changed) {
            hand(SearchRuleEditing::replacingRule(m_block, index, changed));
        }, line);
        row->addWidget(rule, 1);
        m_rows.append(rule);
        auto *remove = new QToolButton(line);
        remove->setIcon(SymbolImage::icon(QStringLiteral("minus.circle")));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this,
                [this, index] { hand(SearchRuleEditing::removingRule(m_block, index)); });
        row->addWidget(remove);
        m_lines->addWidget(line);
    }
}

void BlockCard::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = LookColors::from(palette()).quaternaryLabel;
    // Scales the colour's own alpha instead of replacing it: 0.2 becomes 0.07.
    fill.setAlphaF(fill.alphaF() * 0.35);
    QPainterPath card;
    // The half-pixel inset keeps the antialiased edge inside the widget: a card 200 wide is drawn
    // from 0.5 to 199.5.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(card, fill);
}

} // namespace brevastol

#include "moc_BlockCard.cpp"
