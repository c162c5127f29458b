/*
 * Turns a flat list of findings into grouped rows and paints them. setFindings() builds rows that
 * refer to findings by index; the delegate reads headings through the model's roles, but fetches a
 * whole finding through finding() for the other rows. Measuring and painting share layout(), so
 * the height promised by sizeHint() fits what paint() draws as long as fonts, flags and width are
 * the same in both.
 */
#include "assistant/ReviewTabRows.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>

namespace brevastol {

namespace {

using Weight = ProjectReview::Weight;
using TextStyle = LookFont::TextStyle;

// Regular stands for "leave the style as it is": withWeight() is skipped then, so a style with a
// weight of its own keeps it.
QFont font(TextStyle style, FontWeight weight = FontWeight::regular)
{
    LookFont look = LookFont::style(style);
    if (weight != FontWeight::regular)
        look = look.withWeight(weight);
    return look.qfont();
}

constexpr int inset = 16;
// Used above the text and once more below it in the row's height.
constexpr int rowTop = 9;
constexpr int gap = 10;
constexpr int chevronSize = 9;
// Shared by measuring and drawing; different flags would wrap the text differently and cut it or
// leave gaps.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// Measures the wrapped height in a box far taller than any expected text, then returns the full
// width asked for rather than the measured one, so drawing breaks lines at the same places. A
// width of zero or less counts as 1.
QRect wrapped(const QFont &font, const QString &text, int left, int top, int width)
{
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 1), 100000), textFlags, text);
    return {left, top, std::max(width, 1), bounds.height()};
}

} // namespace

// --- Rows

void ReviewTabRows::setFindings(const QList<ProjectReview::Finding> &findings)
{
    // Rows hold indexes into m_findings, so both lists change together between the begin and end
    // of the reset. Pointers handed out by finding() earlier are no longer valid afterwards.
    beginResetModel();
    m_findings = findings;
    m_rows.clear();
    for (const Weight weight : ProjectReview::allWeights()) {
        QList<Row> ofWeight;
        // Keeps the incoming order within a weight. If allWeights() gives fault before unfinished,
        // findings of fault, unfinished, fault become: heading with 2, finding 0, finding 2,
        // heading with 1, finding 1.
        for (qsizetype i = 0; i < m_findings.size(); ++i) {
            if (m_findings.at(i).weight == weight)
                ofWeight.append({false, weight, i});
        }
        if (ofWeight.isEmpty())
            continue;
        m_rows.append({true, weight, ofWeight.size()});
        m_rows += ofWeight;
    }
    endResetModel();
}

// The pointer leads into the model's own list: use it at once and do not keep it past the next
// setFindings().
const ProjectReview::Finding *ReviewTabRows::finding(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || m_rows.at(index.row()).isHeading)
        return nullptr;
    return &m_findings.at(m_rows.at(index.row()).number);
}

int ReviewTabRows::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent gets zero rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ReviewTabRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (row.isHeading)
            return T(ProjectReview::title(row.weight));
        return m_findings.at(row.number).what;
    case Qt::AccessibleTextRole:
        if (row.isHeading)
            return T(ProjectReview::title(row.weight));
        // The display text leaves out the place, which the delegate paints in its own column; a
        // screen reader gets both in one string.
        return m_findings.at(row.number).where_ + QStringLiteral(": ") + m_findings.at(row.number).what;
    case isHeadingRole:
        return row.isHeading;
    case weightRole:
        return static_cast<int>(row.weight);
    case countRole:
        return row.isHeading ? row.number : 0;
    case findingRole:
        // A heading answers -1 because 0 is the index of a real finding.
        return row.isHeading ? -1 : row.number;
    default:
        return {};
    }
}

Qt::ItemFlags ReviewTabRows::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return m_rows.at(index.row()).isHeading ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Unfinished leaves the switch for the final return, which color() mirrors, so a value outside the
// enum also gets the quiet look.
QString ReviewTabRows::symbol(Weight weight)
{
    switch (weight) {
    case Weight::fault:
        return QStringLiteral("exclamationmark.triangle.fill");
    case Weight::placeholder:
        return QStringLiteral("character.cursor.ibeam");
    case Weight::unfinished:
        break;
    }
    return QStringLiteral("circle.dashed");
}

QColor ReviewTabRows::color(Weight weight, const QWidget *widget)
{
    // Without a widget, the application's default palette supplies the colours.
    const LookColors colors = LookColors::from(widget ? widget->palette() : QPalette());
    switch (weight) {
    case Weight::fault:
        return colors.hue(LookColors::Hue::red);
    case Weight::placeholder:
        return colors.hue(LookColors::Hue::orange);
    case Weight::unfinished:
        break;
    }
    return colors.secondaryLabel;
}

// --- Delegate

ReviewTabDelegate::ReviewTabDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view) {}

// Row heights depend on the width, and while sizes are being asked for, the option's rectangle
// need not be the row's final one. The viewport's width is used as long as the view exists.
int ReviewTabDelegate::width(const QStyleOptionViewItem &option) const
{
    if (m_view)
        return m_view->viewport()->width();
    return option.rect.width();
}

// Computes rectangles relative to the row's top left corner; paint() moves them into place. At a
// width of 800 with a chevron, the right limit is 800 - 16 - 17 = 767 and the text starts at 16 +
// 190 + 10 = 216, which leaves 551 for it. Without a chevron it gets 560.
ReviewTabDelegate::Layout ReviewTabDelegate::layout(const ProjectReview::Finding &finding, int width) const
{
    Layout result;
    const bool hasChevron = finding.place || finding.tab;
    const int right = width - inset - (hasChevron ? chevronSize + 8 : 8);
    const int textLeft = inset + placeWidth + gap;
    // In a very narrow list the text keeps 60 and may run past the edge, instead of wrapping into
    // a column of single letters.
    const int textWidth = std::max(right - textLeft, 60);
    result.where = wrapped(font(TextStyle::caption, FontWeight::medium), finding.where_, inset, rowTop, placeWidth);
    // The caption sits on the first baseline of the sentence beside it.
    const int baselineShift = QFontMetrics(font(TextStyle::body)).ascent()
        - QFontMetrics(font(TextStyle::caption, FontWeight::medium)).ascent();
    result.where.translate(0, std::max(baselineShift, 0));
    result.what = wrapped(font(TextStyle::body), finding.what, textLeft, rowTop, textWidth);
    // QRect::bottom() is the last row inside, hence the 1: a top of 9 and a height of 20 give a
    // bottom of 28, and the next free row is 29.
    int bottom = result.what.bottom() + 1;
    if (finding.fix) {
        result.fix = wrapped(font(TextStyle::caption), *finding.fix, textLeft, bottom + 3, textWidth);
        bottom = result.fix.bottom() + 1;
    }
    // The place may wrap to more lines than the sentence and its fix, so the taller column decides
    // the height.
    bottom = std::max(bottom, result.where.bottom() + 1);
    // Centred on the first line of the sentence. Otherwise the rectangle stays null, which paint()
    // takes as "no chevron".
    if (hasChevron)
        result.chevron = QRect(width - inset - chevronSize,
                               rowTop + (QFontMetrics(font(TextStyle::body)).height() - chevronSize) / 2,
                               chevronSize, chevronSize);
    // Below the row, its divider.
    result.height = bottom + rowTop + 1;
    return result;
}

QSize ReviewTabDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int rowWidth = width(option);
    if (index.data(ReviewTabRows::isHeadingRole).toBool()) {
        const int text = QFontMetrics(font(TextStyle::headline)).height();
        // The 18 above the text is repeated in paint() as the heading's top offset; change both
        // together.
        return {rowWidth, 18 + text + 6};
    }
    // The view has to hold this model directly. With a proxy in between the cast fails, and
    // findings get a height of 0 and are not painted.
    const auto *rows = qobject_cast<const ReviewTabRows *>(index.model());
    const ProjectReview::Finding *finding = rows ? rows->finding(index) : nullptr;
    if (!finding)
        return {rowWidth, 0};
    return {rowWidth, layout(*finding, rowWidth).height};
}

// Each way out restores the painter, since the view goes on to use it for the next rows.
void ReviewTabDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    const LookColors colors = LookColors::from(widget ? widget->palette() : QPalette());
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const auto weight = static_cast<Weight>(index.data(ReviewTabRows::weightRole).toInt());

    if (index.data(ReviewTabRows::isHeadingRole).toBool()) {
        const QColor tint = ReviewTabRows::color(weight, widget);
        const QFont headline = font(TextStyle::headline);
        const int textHeight = QFontMetrics(headline).height();
        const int top = rect.top() + 18;
        const int symbolSize = 15;
        int left = rect.left() + inset;
        SymbolImage::paint(*painter, QRectF(left, top + (textHeight - symbolSize) / 2.0, symbolSize, symbolSize),
                           ReviewTabRows::symbol(weight), tint);
        left += symbolSize + 7;
        const QString title = index.data(Qt::DisplayRole).toString();
        painter->setFont(headline);
        painter->setPen(colors.label);
        const int titleWidth = QFontMetrics(headline).horizontalAdvance(title);
        painter->drawText(QRect(left, top, titleWidth + 2, textHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
        left += titleWidth + 7;
        const QFont badgeFont = font(TextStyle::caption, FontWeight::semibold);
        const QString count = QString::number(index.data(ReviewTabRows::countRole).toInt());
        const QFontMetrics badgeMetrics(badgeFont);
        // The badge is centred on the title line: with a line of 20 and badge text of 14 it is 16
        // tall and starts 2 below the line's top. Half its height as corner radius gives round
        // ends.
        const QRectF badge(left, top + (textHeight - badgeMetrics.height() - 2) / 2.0,
                           badgeMetrics.horizontalAdvance(count) + 12, badgeMetrics.height() + 2);
        QColor fill = tint;
        fill.setAlphaF(0.15);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter->setFont(badgeFont);
        painter->setPen(colors.label);
        painter->drawText(badge, Qt::AlignCenter, count);
        painter->restore();
        return;
    }

    const auto *rows = qobject_cast<const ReviewTabRows *>(index.model());
    const ProjectReview::Finding *finding = rows ? rows->finding(index) : nullptr;
    if (!finding) {
        painter->restore();
        return;
    }
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = colors.label;
        hover.setAlphaF(0.05);
        painter->fillRect(rect, hover);
    }
    // Laid out again for each paint instead of cached, so a new width or finding cannot meet old
    // rectangles.
    const Layout parts = layout(*finding, rect.width());
    const QPoint origin = rect.topLeft();
    painter->setFont(font(TextStyle::caption, FontWeight::medium));
    painter->setPen(colors.secondaryLabel);
    painter->drawText(parts.where.translated(origin), textFlags, finding->where_);
    painter->setFont(font(TextStyle::body));
    painter->setPen(colors.label);
    painter->drawText(parts.what.translated(origin), textFlags, finding->what);
    if (finding->fix) {
        painter->setFont(font(TextStyle::caption));
        painter->setPen(colors.secondaryLabel);
        painter->drawText(parts.fix.translated(origin), textFlags, *finding->fix);
    }
    if (!parts.chevron.isNull())
        SymbolImage::paint(*painter, QRectF(parts.chevron.translated(origin)), QStringLiteral("chevron.right"),
                           colors.tertiaryLabel);
    painter->setPen(QPen(colors.separator, 1));
    // The half unit puts the 1-wide pen on the middle of the row's last pixel line; on a whole
    // coordinate antialiasing would smear it over two. layout() adds 1 to the height for this
    // line.
    painter->drawLine(QPointF(rect.left() + inset, rect.bottom() + 0.5), QPointF(rect.right(), rect.bottom() + 0.5));
    painter->restore();
}

} // namespace brevastol

#include "moc_ReviewTabRows.cpp"
