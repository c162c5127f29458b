/*
 * Assembles a list from its table, footer, action bar, empty text and a rounded border on top, and
 * passes the controller's settings on to these parts. Changes to the size, footer, empty text,
 * edge or bar visibility lead to placeParts, which gets all rectangles from currentLayout and
 * ListContainerLayout. User changes to the columns flow the other way, from the header to the
 * controller, and are held back while columnsRebuilt moves sections itself.
 */
#include "Forms/Views/Lists/ListContainerView.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/Views/Lists/ListActionBarView.h"
#include "Forms/Views/Lists/ListFooterView.h"
#include "Forms/Views/Lists/ListRecordTableView.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace brevastol {

namespace {

constexpr double cornerRadius = 6;

// The list's rounded border, drawn over its parts: the corners outside the border take
// the colour of what lies behind the list, so the square table never pokes out.
class RoundedBorder : public QWidget {
public:
    explicit RoundedBorder(QWidget *parent) : QWidget(parent)
    {
        // The border covers the whole list, so it must let clicks through to the parts and must
        // not have a background painted over them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const LookColors colors = LookColors::from(palette());
        QPainterPath inside;
        // Half a unit inwards keeps the one-unit outline fully inside the widget.
        inside.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        // The colour comes from the grandparent: the parent is the list container, whose Window
        // colour is the text background and not what lies behind the list.
        const QWidget *behind = parentWidget() ? parentWidget()->parentWidget() : nullptr;
        const QColor ground = (behind ? behind->palette() : palette()).color(QPalette::Window);
        painter.fillPath(outside.subtracted(inside), ground);
        painter.setPen(QPen(colors.tertiaryLabel, 1));
        painter.drawPath(inside);
    }
};

} // namespace

ListContainerView::ListContainerView(ListController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_table(new ListRecordTableView(controller, this)),
      m_footer(new ListFooterView(this)), m_bar(new ListActionBarView(this)), m_emptyLabel(new QLabel(this)),
      m_border(new RoundedBorder(this))
{
    // Auto fill paints with the palette's Window colour, so that role is given the text
    // background.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, LookColors::from(palette()).textBackground);
    setPalette(ground);

    m_footer->setTableView(m_table);
    m_footer->hide();
    m_bar->hide();
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setFont(LookFont::system(12).qfont());
    QPalette faint = m_emptyLabel->palette();
    faint.setColor(QPalette::WindowText, LookColors::from(palette()).tertiaryLabel);
    m_emptyLabel->setPalette(faint);
    m_emptyLabel->setWordWrap(true);
    // A click on the empty text reaches the table beneath it.
    m_emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyLabel->hide();

    QHeaderView *header = m_table->horizontalHeader();
    // Moving or resizing sections in code emits the same signals as the user's dragging, hence the
    // flag.
    const auto rearranged = [this] {
        if (!m_isRebuilding)
            m_controller.columnsWereRearranged();
    };
    // Tested once, here: a controller without this set at construction gets no header connections.
    if (controller.columnsRearranged) {
        connect(header, &QHeaderView::sectionMoved, this, rearranged);
        connect(header, &QHeaderView::sectionResized, this, rearranged);
    }
    m_border->raise();
}

ListContainerView::~ListContainerView()
{
    // The controller is held by reference and used here, so it must outlive this view.
    m_controller.detach();
}

ListContainerLayout ListContainerView::currentLayout() const
{
    ListContainerLayout::Input input;
    input.size = QSizeF(size());
    input.showsActionBar = m_showsActionBar;
    input.edge = m_bar->edge();
    input.hasButtons = !m_bar->buttons().isEmpty();
    input.showsFooter = m_showsFooter;
    // A hidden header takes no height, whatever its own height says.
    input.headerHeight = m_table->horizontalHeader()->isVisible() ? m_table->horizontalHeader()->height() : 0;
    // The layout can ask for lanes and style at sizes it is still working out, so these are passed
    // as functions and not as values.
    input.railLanes = [this](double height) { return m_bar->railLanes(height).size(); };
    input.barStyle = [this](double width) { return m_bar->style(width); };
    return ListContainerLayout::make(input);
}

void ListContainerView::placeParts()
{
    const ListContainerLayout layout = currentLayout();
    // The border is drawn over the parts, so they reach the edges.
    if (m_showsActionBar)
        m_bar->setGeometry(layout.bar.toRect());
    m_footer->setGeometry(layout.footer.toRect());
    m_table->setGeometry(layout.table.toRect());
    m_emptyLabel->setGeometry(layout.emptyText.toRect());
    m_border->setGeometry(rect());
    // Raised again so that the outline and corners stay above the other parts.
    m_border->raise();
    // Comes last because the footer and the table must have their new geometry first.
    m_footer->placeLabels();
}

void ListContainerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

QList<ListContainer::ShownColumn> ListContainerView::shownColumns() const
{
    const QHeaderView *header = m_table->horizontalHeader();
    QList<ShownColumn> shown;
    // Walks the columns from left to right as displayed and gives each one's logical index with
    // its current width.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        shown.append({logical, double(header->sectionSize(logical))});
    }
    return shown;
}

void ListContainerView::columnsRebuilt()
{
    m_isRebuilding = true;
    QHeaderView *header = m_table->horizontalHeader();
    const QList<ListColumn> &columns = m_controller.columns();
    for (int column = 0; column < columns.size() && column < header->count(); ++column) {
        // Going upwards, each move settles one position and leaves those before it alone. From the
        // order 2, 0, 1, column 0 moves to the front, giving 0, 2, 1, and column 1 to position 1,
        // giving 0, 1, 2.
        header->moveSection(header->visualIndex(column), column);
        // A stored width below the header's minimum is raised to that minimum.
        header->resizeSection(column, std::max(int(columns.at(column).width), header->minimumSectionSize()));
    }
    m_isRebuilding = false;
    m_table->showSortIndicator();
}

void ListContainerView::setShowsFooter(bool shows)
{
    m_showsFooter = shows;
    m_footer->setVisible(shows);
    placeParts();
}

void ListContainerView::showFooter(const QHash<QString, QString> &texts, const QHash<QString, Qt::Alignment> &alignments)
{
    m_footer->show(texts, alignments);
}

void ListContainerView::setActions(const QList<RowAction> &actions, RowActionEdge edge, ActionHandler handler)
{
    // Read before setEdge overwrites the old edge. If neither edge nor visibility changes, the
    // parts keep their places, and the bar lays out new buttons within its present size.
    const bool edgeChanged = edge != m_bar->edge();
    m_bar->setEdge(edge);
    m_bar->show(actions, std::move(handler));
    const bool shows = !actions.isEmpty();
    if (edgeChanged || shows != m_showsActionBar) {
        m_showsActionBar = shows;
        m_bar->setVisible(shows);
        placeParts();
    }
}

void ListContainerView::updateEnabled(bool hasSelection)
{
    m_bar->updateEnabled(hasSelection);
}

void ListContainerView::setEmptyText(const std::optional<QString> &text)
{
    m_emptyLabel->setText(text.value_or(QString()));
    // Both a missing text and an empty one hide the label.
    m_emptyLabel->setVisible(text && !text->isEmpty());
    placeParts();
}

void ListContainerView::setAllowsMultipleSelection(bool allows)
{
    m_table->setSelectionMode(allows ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void ListContainerView::scrollToRow(qint64 row)
{
    m_table->scrollTo(m_controller.index(int(row), 0));
}

void ListContainerView::editCell(qint64 row, int column)
{
    const QModelIndex index = m_controller.index(int(row), column);
    // NoUpdate moves the current cell without touching the selected rows, and then the editor
    // opens there.
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_table->edit(index);
}

} // namespace brevastol

#include "moc_ListContainerView.cpp"
