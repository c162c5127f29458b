/*
 * Builds the symbol dialog in its constructor and then keeps three things in step: the library's
 * results in the grid, the chosen name and the footer. Typing or picking a category leads to
 * refreshResults, which asks the library again and fills the model; moving or clicking in the grid
 * leads to choose, which marks the cell and calls refreshFooter. Search and choice are separate,
 * so a chosen name stays chosen when the results no longer hold it. useSymbol and removeSymbol set
 * m_result and end the dialog accepted, and the static choose then copies it to the caller.
 */
#include "databrowser/SymbolPicker.h"

#include "databrowser/SymbolGridModel.h"
#include "databrowser/SymbolLibrary.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/SymbolImage.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevastol {

namespace {

void tint(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// The font must be sized in points, since pointSizeF gives -1 for one sized in pixels. A 10 point
// font times 1.35 becomes 13.5 points.
QFont scaled(QFont font, double factor)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace

SymbolPicker::SymbolPicker(const std::optional<QString> &symbolName, QWidget *parent)
    : SymbolPicker(symbolName, SymbolLibrary::shared(), parent)
{
}

// Keeps the library by reference, so it must live longer than the dialog; the name is copied into
// m_initial and the caller's own is not touched here.
SymbolPicker::SymbolPicker(const std::optional<QString> &symbolName, const SymbolLibrary &library, QWidget *parent)
    : QDialog(parent), m_library(library), m_initial(symbolName)
{
    setWindowTitle(QStringLiteral("Choose a Symbol"));
    setFixedSize(720, 520);
    const LookColors colors = LookColors::from(palette());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Search row.
    auto *searchRow = new QWidget(this);
    searchRow->setFixedHeight(46);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 0, 16, 0);
    searchLayout->setSpacing(8);
    auto *magnifier = new QLabel(searchRow);
    magnifier->setPixmap(QPixmap::fromImage(SymbolImage::image(QStringLiteral("magnifyingglass"), QSize(18, 18),
                                                               colors.secondaryLabel, devicePixelRatioF())));
    searchLayout->addWidget(magnifier);
    m_search = new QLineEdit(searchRow);
    m_search->setFrame(false);
    m_search->setClearButtonEnabled(true);
    m_search->setPlaceholderText(QStringLiteral("Search \u2014 try \u201Carrow up\u201D, \u201Cperson\u201D, \u201Ceuro\u201D"));
    m_search->setFont(scaled(m_search->font(), 1.35));
    m_search->setAccessibleName(QStringLiteral("Search symbols"));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    searchLayout->addWidget(m_search, 1);
    column->addWidget(searchRow);
    column->addWidget(new EditorDivider(Qt::Horizontal, this));

    // Categories beside the symbols.
    auto *middle = new QHBoxLayout();
    middle->setSpacing(0);
    middle->setContentsMargins(0, 0, 0, 0);
    m_categories = new QListWidget(this);
    m_categories->setFixedWidth(180);
    m_categories->setFrameShape(QFrame::NoFrame);
    m_categories->setIconSize(QSize(16, 16));
    m_categories->setAccessibleName(QStringLiteral("Categories"));
    for (const SymbolLibrary::Category &category : SymbolLibrary::categories()) {
        auto *item = new QListWidgetItem(SymbolImage::icon(category.symbol, colors.accent), category.title, m_categories);
        item->setData(Qt::UserRole, category.id);
        item->setSizeHint(QSize(0, 24));
    }
    // The handler for currentItemChanged is connected further down, so this first selection
    // doesn't run setCategory while the grid is still unbuilt.
    m_categories->setCurrentRow(0);
    middle->addWidget(m_categories);
    middle->addWidget(new EditorDivider(Qt::Vertical, this));

    m_area = new QStackedWidget(this);
    m_model = new SymbolGridModel(this);
    m_grid = new QListView(m_area);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setUniformItemSizes(true);
    m_grid->setGridSize(QSize(SymbolCellDelegate::side + 6, SymbolCellDelegate::side + 6));
    // A bar that is always there keeps the width for the cells the same for short and long
    // results, so the columns don't shift while typing.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setItemDelegate(new SymbolCellDelegate(m_grid));
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(QStringLiteral("Symbols"));
    m_grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The grid keeps its distance from the edges; its scroll bar keeps the right one.
    auto *gridFrame = new QWidget(m_area);
    auto *gridLayout = new QVBoxLayout(gridFrame);
    gridLayout->setContentsMargins(10, 10, 0, 10);
    gridLayout->addWidget(m_grid);
    // The order of the pages matters: refreshResults shows the grid as index 0 and the message as
    // index 1.
    m_area->addWidget(gridFrame);

    auto *nothing = new QWidget(m_area);
    auto *nothingLayout = new QVBoxLayout(nothing);
    nothingLayout->setSpacing(6);
    nothingLayout->addStretch(1);
    m_nothing = new QLabel(nothing);
    m_nothing->setAlignment(Qt::AlignCenter);
    tint(m_nothing, colors.secondaryLabel);
    nothingLayout->addWidget(m_nothing);
    auto *hint = new QLabel(QStringLiteral("The search takes whole words: \u201Cdoc text\u201D rather than \u201Cdoctext\u201D."),
                            nothing);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(scaled(hint->font(), 0.85));
    tint(hint, colors.tertiaryLabel);
    nothingLayout->addWidget(hint);
    nothingLayout->addStretch(1);
    m_area->addWidget(nothing);
    middle->addWidget(m_area, 1);
    column->addLayout(middle, 1);
    column->addWidget(new EditorDivider(Qt::Horizontal, this));

    // Footer.
    auto *footer = new QHBoxLayout();
    footer->setContentsMargins(12, 12, 12, 12);
    footer->setSpacing(10);
    m_preview = new QLabel(this);
    m_preview->setFixedWidth(30);
    m_preview->setAlignment(Qt::AlignCenter);
    footer->addWidget(m_preview);
    m_chosenName = new QLabel(this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.95);
    m_chosenName->setFont(mono);
    m_chosenName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    footer->addWidget(m_chosenName);
    m_count = new QLabel(this);
    tint(m_count, colors.secondaryLabel);
    footer->addWidget(m_count);
    footer->addStretch(1);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    // Without autoDefault a focused Remove or Cancel doesn't become the default button, so that
    // role stays with Use Symbol.
    m_remove->setAutoDefault(false);
    m_remove->setEnabled(m_initial.has_value());
    footer->addWidget(m_remove);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    footer->addWidget(m_cancel);
    m_use = new QPushButton(QStringLiteral("Use Symbol"), this);
    m_use->setDefault(true);
    footer->addWidget(m_use);
    column->addLayout(footer);

    connect(m_search, &QLineEdit::textChanged, this, [this] { refreshResults(); });
    connect(m_categories, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            setCategory(item->data(Qt::UserRole).toString());
    });
    // The selection model exists only once setModel has run, so this must come after it; a later
    // setModel would leave this connection on the old one. An invalid index, as when nothing is
    // current, keeps the choice.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        if (index.isValid())
            choose(index.data(SymbolGridModel::nameRole).toString());
    });
    // A click on the cell that is already current changes no index, so it is handled here too. For
    // other clicks the second call finds the name already chosen and returns.
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &index) {
        choose(index.data(SymbolGridModel::nameRole).toString());
    });
    connect(m_grid, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        // The name is chosen first because useSymbol does nothing without one.
        choose(index.data(SymbolGridModel::nameRole).toString());
        useSymbol();
    });
    connect(m_remove, &QPushButton::clicked, this, &SymbolPicker::removeSymbol);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_use, &QPushButton::clicked, this, &SymbolPicker::useSymbol);

    // The caller's name is chosen from the start, so Use Symbol hands it back at once.
    m_chosen = m_initial;
    m_model->setChosen(m_chosen);
    refreshResults();
    refreshFooter();
}

// Blocks until the dialog ends. The caller's name is written only after an accepted end, so
// removal writes none while a cancelled dialog writes nothing.
bool SymbolPicker::choose(std::optional<QString> &symbolName, QWidget *parent)
{
    SymbolPicker picker(symbolName, parent);
    if (picker.exec() != QDialog::Accepted)
        return false;
    symbolName = picker.result();
    return true;
}

QString SymbolPicker::query() const
{
    return m_search->text();
}

void SymbolPicker::setQuery(const QString &query)
{
    m_search->setText(query);
}

void SymbolPicker::setCategory(const QString &id)
{
    if (id == m_category)
        return;
    // Set before the list row moves: setCurrentRow emits currentItemChanged, which calls back here
    // with the same id and returns at the first test, so the results are fetched once. An id that
    // no row has is still stored and searched, and the list keeps its row.
    m_category = id;
    for (int row = 0; row < m_categories->count(); ++row)
        if (m_categories->item(row)->data(Qt::UserRole).toString() == id && m_categories->currentRow() != row)
            m_categories->setCurrentRow(row);
    refreshResults();
}

void SymbolPicker::choose(const QString &name)
{
    // An unset m_chosen equals no name, not even an empty one, so the first choice gets through.
    if (m_chosen == name)
        return;
    m_chosen = name;
    m_model->setChosen(m_chosen);
    refreshFooter();
}

void SymbolPicker::useSymbol()
{
    if (!m_chosen)
        return;
    m_result = m_chosen;
    accept();
}

void SymbolPicker::removeSymbol()
{
    // Removal needs a name the caller came with; the test is on m_initial, so a name chosen in the
    // meantime doesn't count.
    if (!m_initial)
        return;
    m_result.reset();
    accept();
}

void SymbolPicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_search->setFocus(Qt::OtherFocusReason);
    // A symbol that is set is shown, not left somewhere down the list.
    if (m_chosen) {
        // The model holds just the current results, so the row is -1 when the search, the category
        // or the library leaves the chosen name out.
        const qsizetype row = m_model->names().indexOf(*m_chosen);
        if (row >= 0)
            m_grid->scrollTo(m_model->index(int(row)), QAbstractItemView::PositionAtCenter);
    }
}

void SymbolPicker::refreshResults()
{
    const QString text = m_search->text();
    QStringList results = m_library.search(text, m_category);
    // Read before the move, after which the list's contents can't be relied on.
    const bool empty = results.isEmpty();
    m_model->setNames(std::move(results));
    if (empty) {
        m_nothing->setText(QStringLiteral("Nothing matches \u201C") + text + QStringLiteral("\u201D"));
        m_area->setCurrentIndex(1);
    } else {
        m_area->setCurrentIndex(0);
        m_grid->scrollToTop();
    }
}

// Shows one of two states: symbol and name once something is chosen, otherwise the size of the
// whole library, not of the current results. m_chosen is never unset again, so the count doesn't
// return after a choice.
void SymbolPicker::refreshFooter()
{
    const LookColors colors = LookColors::from(palette());
    if (m_chosen) {
        m_preview->setPixmap(QPixmap::fromImage(
            SymbolImage::image(*m_chosen, QSize(18, 18), colors.label, devicePixelRatioF())));
        m_chosenName->setText(*m_chosen);
        m_preview->show();
        m_chosenName->show();
        m_count->hide();
    } else {
        const qsizetype count = m_library.names().size();
        m_count->setText(QString::number(count) + (count == 1 ? QStringLiteral(" symbol") : QStringLiteral(" symbols")));
        m_preview->hide();
        m_chosenName->hide();
        m_count->show();
    }
    m_use->setEnabled(m_chosen.has_value());
}

} // namespace brevastol
