/*
 * Paints navigator rows and answers their tooltips from a NavigatorNode, which the lookup function
 * given to the constructor finds for a model index. Painting works from the trailing end inwards:
 * the count or caption, then the marks, and after them the title, change dot and detail in the
 * room that is left. The hover test takes the mark places from the same markRects() that painting
 * uses, so a change to the layout there moves both. A row without a node gets its background panel
 * and nothing more.
 */
#include "navigator/NavigatorRowDelegate.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace brevastol {

namespace {

constexpr int leading = 4;
constexpr int symbolSize = 16;
constexpr int markSize = 12;
constexpr int spacing = 5;
constexpr int dotSize = 5;
constexpr int trailing = 6;

QFont textFont(LookFont::TextStyle style, FontWeight weight = FontWeight::regular)
{
    QFont font = LookFont::style(style).qfont();
    font.setWeight(LookFont::qtWeight(weight));
    return font;
}

// The count, or else the trailing caption; empty for neither.
QString trailingText(const NavigatorNode &node)
{
    // A count wins over the caption even when it is zero, which is drawn as "0".
    return node.count ? QString::number(*node.count) : node.trailing;
}

QColor toneColor(NavigatorNode::Tone tone, const LookColors &colors)
{
    switch (tone) {
    case NavigatorNode::Tone::primary: return colors.label;
    case NavigatorNode::Tone::secondary: return colors.secondaryLabel;
    case NavigatorNode::Tone::tertiary: return colors.tertiaryLabel;
    }
    return colors.label;
}

// Width of the count or caption in the font paint() draws it with; the two have to use the same
// font, or the marks would overlap the text or stand away from it.
int countWidth(const NavigatorNode &node)
{
    const QString text = trailingText(node);
    if (text.isEmpty())
        return 0;
    return QFontMetrics(textFont(LookFont::TextStyle::caption2)).horizontalAdvance(text);
}

// `titleRight` is the x just past the title text. With a row centre at y 11 the 5 pixel dot covers
// y 9 to 13.
QRect dotRect(const QRect &row, int titleRight)
{
    return QRect(titleRight + spacing, row.center().y() - dotSize / 2, dotSize, dotSize);
}

} // namespace

NavigatorRowDelegate::NavigatorRowDelegate(NodeLookup lookup, QObject *parent)
    : QStyledItemDelegate(parent), m_lookup(std::move(lookup))
{
}

// On a selected row paint() does not ask this and uses the highlighted text colour instead. A hue
// style without a hue falls back to the secondary label colour.
QColor NavigatorRowDelegate::symbolColor(const NavigatorNode &node, const QPalette &palette)
{
    const LookColors colors = LookColors::from(palette);
    switch (node.symbolStyle) {
    case NavigatorNode::SymbolStyle::standard: return toneColor(node.tone, colors);
    case NavigatorNode::SymbolStyle::secondary: return colors.secondaryLabel;
    case NavigatorNode::SymbolStyle::tertiary: return colors.tertiaryLabel;
    case NavigatorNode::SymbolStyle::tint: return colors.accent;
    case NavigatorNode::SymbolStyle::hue: return node.hue ? colors.hue(*node.hue) : colors.secondaryLabel;
    }
    return colors.label;
}

QList<QRect> NavigatorRowDelegate::markRects(const QRect &row, const NavigatorNode &node)
{
    // Sized up front because the loop fills it from the last mark to the first while the result
    // keeps the order of the marks. For a row 200 wide starting at 0, two marks and no count,
    // `right` starts at 199 - 6 = 193: the last mark covers x 182 to 193, the first 167 to 178,
    // with 3 pixels between them.
    QList<QRect> rects(node.marks.size());
    int right = row.right() - trailing;
    if (const int width = countWidth(node); width > 0)
        right -= width + spacing;
    for (qsizetype i = node.marks.size() - 1; i >= 0; --i) {
        rects[i] = QRect(right - markSize + 1, row.center().y() - markSize / 2, markSize, markSize);
        right -= markSize + 3;
    }
    return rects;
}

void NavigatorRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const NavigatorNode *node = m_lookup(index);
    // The style draws the selection and hover panel from a copy of the option; text and icon are
    // emptied in it because the row's own are painted below from the node.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    // These rows are widgets of their own.
    if (!node || node->role == NavigatorNode::Role::heading || node->role == NavigatorNode::Role::naming ||
        node->role == NavigatorNode::Role::section || node->role == NavigatorNode::Role::command)
        return;

    // Saved after the early return above, so that each save meets the restore at the end and no
    // pen, font or brush leaks into the next row.
    painter->save();
    const QPalette &palette = option.palette;
    const LookColors colors = LookColors::from(palette);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect row = option.rect;
    // The symbols are requested for the pixel ratio of the device painted on, so they stay sharp
    // on high density screens.
    const qreal ratio = painter->device()->devicePixelRatioF();

    const QRect symbolRect(row.left() + leading, row.center().y() - symbolSize / 2, symbolSize, symbolSize);
    const QColor symbolColour = selected ? palette.color(QPalette::HighlightedText) : symbolColor(*node, palette);
    painter->drawImage(symbolRect, SymbolImage::image(node->symbol, QSize(symbolSize, symbolSize), symbolColour, ratio));

    // The trailing parts first: the title gets what they leave.
    const QList<QRect> marks = markRects(row, *node);
    const int trailingWidth = countWidth(*node);
    int trailingLeft = row.right() - trailing;
    // The first mark is the leftmost one, and markRects() has already moved it clear of the count,
    // so the count's width is taken off only when there are no marks.
    if (!marks.isEmpty())
        trailingLeft = marks.first().left();
    else
        trailingLeft -= trailingWidth;
    if (trailingWidth > 0) {
        painter->setFont(textFont(LookFont::TextStyle::caption2));
        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : colors.tertiaryLabel);
        painter->drawText(QRect(row.right() - trailing - trailingWidth, row.top(), trailingWidth, row.height()),
                          Qt::AlignRight | Qt::AlignVCenter, trailingText(*node));
    }
    for (qsizetype i = 0; i < node->marks.size(); ++i) {
        const NavigatorNode::Mark &mark = node->marks.at(i);
        // Problem marks stay red on a selected row; plain ones change to the highlighted text
        // colour.
        QColor colour = mark.kind == NavigatorNode::Mark::Kind::plain ? colors.tertiaryLabel
                                                                      : colors.hue(LookColors::Hue::red);
        if (selected && mark.kind == NavigatorNode::Mark::Kind::plain)
            colour = palette.color(QPalette::HighlightedText);
        painter->drawImage(marks.at(i), SymbolImage::image(mark.symbol, QSize(markSize, markSize), colour, ratio));
    }

    // QRect::right() is the last pixel inside, hence the 1. For a row starting at 0 the symbol
    // ends at 19 and the title starts at 26, the same as leading + symbolSize + 6 in helpEvent().
    const int titleLeft = symbolRect.right() + 1 + 6;
    int room = trailingLeft - 4 - titleLeft;
    // Room is kept for the dot whenever `changed` holds a value, true or false.
    if (node->changed)
        room -= spacing + dotSize;
    const QFont titleFont = textFont(LookFont::TextStyle::body, node->isMedium ? FontWeight::medium : FontWeight::regular);
    painter->setFont(titleFont);
    const QFontMetrics metrics(titleFont);
    const QString title = metrics.elidedText(node->title, Qt::ElideRight, qMax(0, room));
    const int titleWidth = metrics.horizontalAdvance(title);
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : toneColor(node->tone, colors));
    painter->drawText(QRect(titleLeft, row.top(), titleWidth + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    int right = titleLeft + titleWidth;
    if (node->changed) {
        // The dot keeps its place when clear, so the row does not shift when it appears.
        if (*node->changed) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(selected ? palette.color(QPalette::HighlightedText) : colors.accent);
            painter->drawEllipse(dotRect(row, right));
        }
        right += spacing + dotSize;
    }
    if (!node->detail.isEmpty()) {
        const QFont captionFont = textFont(LookFont::TextStyle::caption);
        painter->setFont(captionFont);
        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : colors.tertiaryLabel);
        const QFontMetrics captionMetrics(captionFont);
        const int left = right + spacing;
        // The detail gets what the title and dot left over; in a narrow row that can be negative,
        // so it is held at zero.
        const QString detail = captionMetrics.elidedText(node->detail, Qt::ElideRight, qMax(0, trailingLeft - 4 - left));
        painter->drawText(QRect(left, row.top(), trailingLeft - left, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          detail);
    }
    painter->restore();
}

QSize NavigatorRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The width stays the base class's; the height is fixed so that rows line up whatever their
    // content.
    size.setHeight(rowHeight);
    return size;
}

bool NavigatorRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    const NavigatorNode *node = m_lookup(index);
    // Other help events, and indexes without a node, keep the default behaviour.
    if (!node || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QString help = node->help;
    const QList<QRect> marks = markRects(option.rect, *node);
    for (qsizetype i = 0; i < marks.size(); ++i) {
        // The hover area is larger than the mark. Marks at x 167 to 178 and 182 to 193 grow to 165
        // to 180 and 180 to 195, so they share pixel 180, where the later mark wins.
        if (marks.at(i).adjusted(-2, -4, 2, 4).contains(event->pos()))
            help = node->marks.at(i).help;
    }
    if (node->changed && *node->changed && help == node->help) {
        // The dot stands right after the title, as painted.
        const int titleLeft = option.rect.left() + leading + symbolSize + 6;
        const QFont titleFont =
            textFont(LookFont::TextStyle::body, node->isMedium ? FontWeight::medium : FontWeight::regular);
        const int titleRight = titleLeft + QFontMetrics(titleFont).horizontalAdvance(node->title);
        if (dotRect(option.rect, titleRight).adjusted(-3, -6, 3, 6).contains(event->pos()))
            help = QStringLiteral("Changed since the last save");
    }
    // The help of a mark replaces the row's, so over a mark without help the tooltip is hidden,
    // not filled with the row's text. The event counts as handled either way.
    if (help.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), help, view);
    return true;
}

} // namespace brevastol

#include "moc_NavigatorRowDelegate.cpp"
