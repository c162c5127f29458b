/*
 * Lets the user choose how many sample rows each table gets, fill the tables or empty one of them,
 * and see the chosen table's coming rows. Input goes one way round: a control calls the model, the
 * model emits changed(), and refresh() copies the model's state back into the list, the form and
 * the preview. Two flags break the loops this could make: m_refreshing mutes the list's selection
 * signal, and m_typing keeps refresh() from rewriting the number field. The constructor builds the
 * list, the form and the preview before it connects changed() and loads the model, because
 * refresh() uses all of them without null checks.
 */
#include "schemadesigner/SampleDataSheet.h"

#include "Forms/Application/ApplicationDialogs.h"
#include "Kit/EditorTint.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "schemadesigner/SampleDataSheetModel.h"
#include "workspace/ProjectWorkspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using ReportViewKit::Tone;

// The two roles are the contract between refreshList(), which stores the counts on each item, and
// TableRowDelegate::paint(), which reads them back. Both start above Qt::UserRole so that they do
// not collide with Qt's own roles.
constexpr int existingRole = Qt::UserRole + 1;
constexpr int plannedRole = Qt::UserRole + 2;
constexpr int listMinimumWidth = 220;
constexpr int listIdealWidth = 260;
constexpr int listMaximumWidth = 320;
constexpr int formMinimumWidth = 320;
constexpr int previewHeight = 190;

QFont styleFont(LookFont::TextStyle style, FontWeight weight = FontWeight::regular)
{
    QFont font = LookFont::style(style).qfont();
    font.setWeight(LookFont::qtWeight(weight));
    return font;
}

QLabel *caption(const QString &text)
{
    QLabel *label = ReportViewKit::label(text, LookFont::TextStyle::caption, Tone::secondary);
    label->setWordWrap(true);
    return label;
}

// A whole number in the user's locale, as long as a row count may be; a leading minus is
// let through so that the model can turn it into nought.
class RowCountValidator : public QValidator {
public:
    using QValidator::QValidator;

    // Judges the text after each edit. Empty text and a lone minus are Intermediate, so the user
    // can pass through them on the way to a number, while takeTypedRows() ignores them because
    // they do not parse. "-5" is Acceptable, "12a" is Invalid and the field refuses it, and so is
    // a number too large for 64 bits, since the conversion then reports failure.
    State validate(QString &input, int &) const override
    {
        const QString text = input.trimmed();
        if (text.isEmpty() || text == locale().negativeSign())
            return Intermediate;
        bool ok = false;
        locale().toLongLong(text, &ok);
        return ok ? Acceptable : Invalid;
    }
};

// One table: its symbol, its name over the rows it holds, and the rows planned at the end.
class TableRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height has room for both lines even when a table holds no rows and only its name is
    // drawn, so the rows stay equally tall when a fill or an empty changes that. With a name 16
    // high and a note 13 high it is 16 + 1 + 13 + 12 = 42, and the 12 becomes 6 above and 6 below
    // once paint() centres the lines.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const QFontMetrics name(option.font);
        const QFontMetrics note(styleFont(LookFont::TextStyle::caption));
        return {listIdealWidth, name.height() + 1 + note.height() + 12};
    }

    // Draws in two layers: the style paints the item's ground, then the symbol, the count and the
    // text go on top. The count is measured before the name because the name is elided to whatever
    // width is left. The option must carry its widget, since the style and the tones are taken
    // from it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // initStyleOption() has just copied the item's name into the option. Without clearing it
        // the style would draw the name as well, beneath the one painted below.
        background.text.clear();
        background.icon = QIcon();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

        const QWidget *widget = option.widget;
        const bool selected = option.state & QStyle::State_Selected;
        const QColor primary = selected ? option.palette.color(QPalette::HighlightedText)
                                        : ReportViewKit::color(widget, Tone::primary);
        const QColor secondary = selected ? primary : ReportViewKit::color(widget, Tone::secondary);
        const QRect area = option.rect.adjusted(8, 0, -10, 0);

        // Font and pen are changed several times from here on, and the view goes on to paint other
        // items with the same painter, so its state is put back at the end.
        painter->save();
        const int symbolSize = 16;
        const QRect symbol(area.left(), area.center().y() - symbolSize / 2, symbolSize, symbolSize);
        // On the selection's ground the tint would drown; the symbol takes the text's colour there.
        SymbolImage::paint(*painter, symbol, QStringLiteral("tablecells"), selected ? primary : EditorTint::sample());

        const qint64 planned = index.data(plannedRole).toLongLong();
        const QFont countFont = styleFont(LookFont::TextStyle::callout);
        const QString count = QString::asprintf("%lld", planned);
        const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
        painter->setFont(countFont);
        // A planned count of nought is drawn faint so that the tables that will get rows stand
        // out; on a selected row it keeps the highlight's text colour to stay readable.
        painter->setPen(planned >= 1 ? primary : (selected ? primary : ReportViewKit::color(widget, Tone::tertiary)));
        const QRect countRect(area.right() - countWidth, area.top(), countWidth, area.height());
        painter->drawText(countRect, Qt::AlignVCenter | Qt::AlignRight, count);

        // QRect::right() is the last pixel inside the rectangle, not the one after it. For a row
        // from 0 to 259 and a count 20 wide, the area runs from 8 to 249, the symbol from 8 to 23
        // and the count starts at 229. The text then starts at 31 and is 229 - 23 - 16 = 190 wide,
        // which leaves 8 pixels before the count.
        const QRect text(symbol.right() + 8, area.top(), countRect.left() - symbol.right() - 16, area.height());
        const qint64 existing = index.data(existingRole).toLongLong();
        const QFontMetrics nameMetrics(option.font);
        const QString name = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
        painter->setFont(option.font);
        painter->setPen(primary);
        if (existing < 1) {
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, name);
        } else {
            const QFont noteFont = styleFont(LookFont::TextStyle::caption);
            const QFontMetrics noteMetrics(noteFont);
            const int height = nameMetrics.height() + 1 + noteMetrics.height();
            // Centres name and note as one block: in a row 42 high with a block of 16 + 1 + 13 =
            // 30, the name starts 6 below the top and the note 17 below the name.
            const int top = text.top() + (text.height() - height) / 2;
            painter->drawText(QRect(text.left(), top, text.width(), nameMetrics.height()), Qt::AlignLeft, name);
            painter->setFont(noteFont);
            painter->setPen(secondary);
            painter->drawText(QRect(text.left(), top + nameMetrics.height() + 1, text.width(), noteMetrics.height()),
                              Qt::AlignLeft,
                              noteMetrics.elidedText(SampleDataSheetModel::alreadyThereText(existing), Qt::ElideRight,
                                                     text.width()));
        }
        painter->restore();
    }
};

} // namespace

// The model is a child of the dialog and lives as long as it does. The widgets are created without
// a parent and get one when they are put into the stack, the splitter or the layout.
SampleDataSheet::SampleDataSheet(ProjectWorkspace &workspace, std::optional<QString> initialTable, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_model(new SampleDataSheetModel(workspace, std::move(initialTable), this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Sample data"));
    setMinimumSize(minimumWidth, minimumHeight);

    m_list = new QListWidget;
    m_list->setItemDelegate(new TableRowDelegate(m_list));
    m_list->setMinimumWidth(listMinimumWidth);
    m_list->setMaximumWidth(listMaximumWidth);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_formStack = new QStackedWidget;
    m_formStack->setMinimumWidth(formMinimumWidth);
    m_emptyState = new EmptyStateView;
    m_emptyState->setContent(QStringLiteral("tablecells"), QStringLiteral("No tables yet"),
                             QStringLiteral("Draw a table on the canvas first."));
    // The order of the two pages matters: refresh() picks them by number, 0 for the empty state
    // and 1 for the form.
    m_formStack->addWidget(m_emptyState);
    m_formStack->addWidget(makeForm());

    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(m_list);
    split->addWidget(m_formStack);
    // Only the form takes up extra width when the sheet grows; the list keeps its size unless the
    // user drags the handle. The starting sizes are 260 and 720 - 260 = 460.
    split->setStretchFactor(1, 1);
    split->setSizes({listIdealWidth, minimumWidth - listIdealWidth});

    m_shell = new EditorShell(
        QStringLiteral("wand.and.sparkles"), QStringLiteral("Sample data"),
        QStringLiteral("Rows to design against — names, addresses, amounts and dates that look like the real thing, "
                       "and go away again when you empty the table."),
        EditorTint::sample(), QString(), QStringLiteral("Fill"), false, [this] { fill(); }, [this] { reject(); },
        makePreview(), split);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    // Clearing the list or setting its current item in refreshList() also fires this signal.
    // Without the flag a refresh would choose a table in the model by itself and could start
    // another refresh inside the first. The item is null when nothing is current any more.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (!m_refreshing && item)
            m_model->choose(item->data(Qt::DisplayRole).toString());
    });
    connect(m_model, &SampleDataSheetModel::changed, this, &SampleDataSheet::refresh);
    // Loading comes after the connection above, so a change announced while loading already
    // reaches refresh(). It also comes before the resize, so the size hint can take the loaded
    // content into account. The sheet opens at no less than 780 by 700.
    m_model->load();
    // Room for the whole form below the preview without scrolling.
    resize(std::max(sizeHint().width(), minimumWidth + 60), std::max(sizeHint().height(), minimumHeight + 180));
}

// Builds the chosen table's settings and wires them to the model. The fields stay without values
// here, because refresh() fills them in whenever the model changes. The form is returned inside a
// scroll area that owns it.
QWidget *SampleDataSheet::makeForm()
{
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(14);

    auto *howMany = new QGroupBox(QStringLiteral("How many"));
    auto *howManyLayout = new QVBoxLayout(howMany);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("Rows")));
    m_rows = new QLineEdit;
    m_rows->setFixedWidth(90);
    m_rows->setAlignment(Qt::AlignRight);
    m_rows->setValidator(new RowCountValidator(m_rows));
    row->addWidget(m_rows);
    auto *stepper = new QWidget;
    auto *stepperLayout = new QVBoxLayout(stepper);
    stepperLayout->setContentsMargins(0, 0, 0, 0);
    stepperLayout->setSpacing(0);
    m_stepUp = new QToolButton;
    m_stepUp->setArrowType(Qt::UpArrow);
    m_stepDown = new QToolButton;
    m_stepDown->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {m_stepUp, m_stepDown}) {
        button->setFixedSize(18, 12);
        // Holding a button down repeats its clicked signal, so step() runs again and again until
        // the button is released or refresh() disables it at the end of the range.
        button->setAutoRepeat(true);
        stepperLayout->addWidget(button);
    }
    m_stepUp->setAccessibleName(QStringLiteral("More rows"));
    m_stepDown->setAccessibleName(QStringLiteral("Fewer rows"));
    row->addWidget(stepper);
    row->addStretch(1);
    m_none = new QPushButton(QStringLiteral("None"));
    row->addWidget(m_none);
    howManyLayout->addLayout(row);
    m_existingNote = caption(QString());
    howManyLayout->addWidget(m_existingNote);
    layout->addWidget(howMany);

    auto *everything = new QGroupBox(QStringLiteral("Everything"));
    auto *everythingLayout = new QVBoxLayout(everything);
    m_pictures = new QCheckBox(QStringLiteral("A placeholder picture for every image field"));
    m_documents = new QCheckBox(QStringLiteral("A small PDF for every document field"));
    everythingLayout->addWidget(m_pictures);
    everythingLayout->addWidget(m_documents);
    auto *seedRow = new QHBoxLayout;
    seedRow->addWidget(new QLabel(QStringLiteral("Seed")));
    seedRow->addStretch(1);
    m_seed = ReportViewKit::label(QString(), LookFont::TextStyle::callout, Tone::secondary);
    seedRow->addWidget(m_seed);
    m_different = new QPushButton(QStringLiteral("Different"));
    seedRow->addWidget(m_different);
    everythingLayout->addLayout(seedRow);
    everythingLayout->addWidget(caption(QStringLiteral(
        "The same seed makes the same data — which is what lets the rows above be the truth rather than an "
        "impression of it.")));
    layout->addWidget(everything);

    auto *riddance = new QGroupBox(QStringLiteral("Getting rid of it"));
    auto *riddanceLayout = new QVBoxLayout(riddance);
    m_empty = new QPushButton;
    // The destructive look: the label in the system's red.
    QPalette red = m_empty->palette();
    red.setColor(QPalette::ButtonText, QColor(0xff, 0x45, 0x3a));
    m_empty->setPalette(red);
    auto *emptyRow = new QHBoxLayout;
    emptyRow->addWidget(m_empty);
    emptyRow->addStretch(1);
    riddanceLayout->addLayout(emptyRow);
    riddanceLayout->addWidget(caption(QStringLiteral(
        "Every row in the table, not only the generated ones — which rows came from here is not remembered, on "
        "purpose: a half-remembered list would delete some of what you meant.")));
    layout->addWidget(riddance);
    layout->addStretch(1);

    // Return belongs to "Fill"; none of these may take it over (least of all "Empty").
    for (QPushButton *button : {m_none, m_different, m_empty})
        button->setAutoDefault(false);
    // textEdited is sent for the user's typing only, not for setText(), so the numbers refresh()
    // writes into the field do not come back here as input.
    connect(m_rows, &QLineEdit::textEdited, this, &SampleDataSheet::takeTypedRows);
    // Once typed, the field shows what was stored: nought for a negative number, grouped digits.
    connect(m_rows, &QLineEdit::editingFinished, this,
            [this] { m_rows->setText(locale().toString(m_model->plannedCount(m_model->chosen()))); });
    connect(m_stepUp, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_stepDown, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_none, &QPushButton::clicked, this, [this] { m_model->setPlannedCount(m_model->chosen(), 0); });
    // Unlike textEdited, toggled is also sent when refresh() sets a box by code. That does no harm
    // to the plan, because the value handed to the model is the one just read from it.
    connect(m_pictures, &QCheckBox::toggled, m_model, &SampleDataSheetModel::setMakesPictures);
    connect(m_documents, &QCheckBox::toggled, m_model, &SampleDataSheetModel::setMakesDocuments);
    connect(m_different, &QPushButton::clicked, m_model, &SampleDataSheetModel::drawSeed);
    connect(m_empty, &QPushButton::clicked, this, &SampleDataSheet::emptyChosen);

    auto *scroll = new QScrollArea;
    // The form follows the width of the viewport, which makes the captions wrap, so scrolling is
    // needed in the vertical direction only.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(form);
    return scroll;
}

// Makes the frame of the preview only; the grid inside is supplied by refreshPreview(), and
// m_previewGrid stays null until then. Area and divider share one strip so that both can be hidden
// together.
QWidget *SampleDataSheet::makePreview()
{
    m_previewStrip = new QWidget;
    auto *layout = new QVBoxLayout(m_previewStrip);
    layout->setContentsMargins(0, 0, 0, 0);
    m_previewArea = new QScrollArea;
    m_previewArea->setFixedHeight(previewHeight);
    m_previewArea->setFrameShape(QFrame::NoFrame);
    // The bar is shown even for a table with few columns, so the height left for the rows does not
    // depend on how wide the table is.
    m_previewArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_previewArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_previewArea->setWidgetResizable(true);
    layout->addWidget(m_previewArea);
    auto *line = ReportViewKit::divider();
    layout->addWidget(line);
    return m_previewStrip;
}

// Reads the texts back from the labels on screen rather than from the model, so the result is what
// the sheet really shows. With two columns and three sample rows it returns four lists of two, the
// field names first.
QList<QStringList> SampleDataSheet::previewTexts() const
{
    QList<QStringList> rows;
    if (!m_previewGrid)
        return rows;
    // The cast relies on refreshPreview() giving each grid widget a QGridLayout.
    const auto *grid = static_cast<QGridLayout *>(m_previewGrid->layout());
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column) {
            QLayoutItem *item = grid->itemAtPosition(row, column);
            if (const auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr)
                cells.append(label->text());
        }
        // A grid layout without any items still counts one row, so without this test an empty
        // preview would yield one empty list. A label without text does count as a cell and keeps
        // the columns aligned.
        if (!cells.isEmpty())
            rows.append(cells);
    }
    return rows;
}

void SampleDataSheet::fill()
{
    // The method is public and can be called without the button, so the button's enabled state
    // alone is not enough.
    if (!m_model->isFillEnabled())
        return;
    // The fill runs here, on the main thread; the pointer says the window is working.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_model->fill();
    // Override cursors form a stack, so this has to match the one set above. It comes before
    // showProblem() so that a message appears with the normal pointer.
    QApplication::restoreOverrideCursor();
    showProblem();
}

void SampleDataSheet::emptyChosen()
{
    // A copy of the name, so the check and the call below speak of the same table even if the
    // model's choice changes meanwhile.
    const QString table = m_model->chosen();
    if (!m_model->isEmptyEnabled(table))
        return;
    // The question is asked inside the model; the cursor only turns busy once it is answered.
    struct Cursor {
        bool set = false;
        // When the model never reports being busy, for instance because the user declines, no
        // cursor was set. Restoring anyway could take away an override cursor that someone else
        // had set.
        ~Cursor()
        {
            if (set)
                QApplication::restoreOverrideCursor();
        }
    } cursor;
    // Listens only for the length of this call. changed() can arrive several times while the model
    // is busy, and the set flag makes sure that just one cursor is pushed for the one that is
    // popped.
    QMetaObject::Connection busy = connect(m_model, &SampleDataSheetModel::changed, this, [this, &cursor] {
        if (m_model->isBusy() && !cursor.set) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            cursor.set = true;
        }
    });
    m_model->empty(table);
    // The lambda holds a reference to the local cursor object. Left connected, it would write to
    // that object after this method has returned, on the next change of the model.
    disconnect(busy);
    showProblem();
}

// Does nothing unless the last action left a problem in the model. The problem is cleared after
// the message, so that it is not shown again after the next action.
void SampleDataSheet::showProblem()
{
    if (!m_model->problem())
        return;
    AlertRequest alert;
    alert.style = AlertRequest::Style::warning;
    alert.message = QStringLiteral("That did not work");
    alert.informativeText = *m_model->problem();
    alert.buttons = {QStringLiteral("OK")};
    // The local shared pointer keeps the dialogs alive while the alert runs.
    if (const std::shared_ptr<ApplicationDialogs> dialogs = m_workspace.windowSystem().dialogs)
        dialogs->runAlert(alert);
    m_model->clearProblem();
}

void SampleDataSheet::step(int direction)
{
    const QString table = m_model->chosen();
    const qint64 moved = m_model->plannedCount(table) + direction * SampleDataSheetModel::stepperStep;
    // Both ends are clamped: stepping down from less than one step gives 0 instead of a negative
    // count. A typed count may lie above stepperMaximum; one step down from far above it lands on
    // stepperMaximum, not one step below the typed number.
    m_model->setPlannedCount(table, std::clamp<qint64>(moved, 0, SampleDataSheetModel::stepperMaximum));
}

void SampleDataSheet::takeTypedRows()
{
    bool ok = false;
    // Parses with the field's locale, as RowCountValidator does, so what the validator accepts is
    // understood here too. Empty text or a lone minus fails, and the planned count stays as it
    // was.
    const qint64 typed = locale().toLongLong(m_rows->text().trimmed(), &ok);
    if (!ok)
        return;
    // What is being typed stays as typed until the field is left.
    m_typing = true;
    // A change the model announces during this call runs refresh() at once. Without the flag,
    // typing "1000" could turn into a grouped "1,000" under the user's hands and move the text
    // cursor to the end.
    m_model->setPlannedCount(m_model->chosen(), typed);
    m_typing = false;
}

// Copies the whole state of the model into the widgets, whatever has changed, so it can run any
// number of times. The form's fields are touched only when a table is chosen; otherwise they keep
// their old values behind the empty state.
void SampleDataSheet::refresh()
{
    // Has to be set before refreshList(), whose changes to the list would otherwise be taken for
    // choices by the user.
    m_refreshing = true;
    const SampleDataSheetModel &model = *m_model;
    m_shell->setFooter(model.footer());
    m_shell->setPrimaryEnabled(model.isFillEnabled());
    refreshList();

    const std::optional<Table> table = model.chosenTable();
    m_formStack->setCurrentIndex(table ? 1 : 0);
    if (table) {
        const qint64 planned = model.plannedCount(table->name);
        const qint64 existing = model.existingCount(table->name);
        if (!m_typing)
            m_rows->setText(locale().toString(planned));
        // "Less than" rather than "not equal" matters here: a typed count can exceed
        // stepperMaximum, and the up button must then be off while the down button still works.
        m_stepUp->setEnabled(planned < SampleDataSheetModel::stepperMaximum);
        m_stepDown->setEnabled(planned > 0);
        m_none->setEnabled(planned != 0);
        m_existingNote->setVisible(existing >= 1);
        m_existingNote->setText(SampleDataSheetModel::alreadyInTableText(existing));
        m_pictures->setChecked(model.plan().makesPictures);
        m_documents->setChecked(model.plan().makesDocuments);
        m_seed->setText(QString::asprintf("%llu", static_cast<unsigned long long>(model.plan().seed)));
        m_different->setEnabled(!model.isBusy());
        m_empty->setText(SampleDataSheetModel::emptyButtonTitle(table->name, existing));
        m_empty->setEnabled(model.isEmptyEnabled(table->name));
    }
    refreshPreview();
    m_refreshing = false;
}

// Called only from refresh(), because it needs m_refreshing to be set. Counts are written to the
// items on each call, but the items themselves are replaced only when the names or their order
// differ.
void SampleDataSheet::refreshList()
{
    const QList<Table> tables = m_model->tables();
    QStringList names;
    for (const Table &table : tables)
        names.append(table.name);
    // Rebuilding the list for a mere change of count would throw away its items and with them the
    // scroll position, at each step of the row count.
    if (names != m_listedNames) {
        m_list->clear();
        for (const QString &name : names)
            m_list->addItem(name);
        m_listedNames = names;
    }
    QListWidgetItem *chosen = nullptr;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const QString name = item->text();
        item->setData(existingRole, m_model->existingCount(name));
        item->setData(plannedRole, m_model->plannedCount(name));
        if (!chosen && name == m_model->chosen())
            chosen = item;
    }
    // With no match this passes null, which leaves the list without a current item, and the
    // selection is then cleared as well so that no row stays highlighted.
    m_list->setCurrentItem(chosen);
    if (!chosen)
        m_list->clearSelection();
}

// Builds a new grid each time instead of updating the old one, since the number of columns and
// rows changes with the table. Pointers to preview labels must therefore not be kept beyond a
// refresh.
void SampleDataSheet::refreshPreview()
{
    const QStringList columns = m_model->previewColumns();
    m_previewStrip->setVisible(m_model->chosenTable().has_value());
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setHorizontalSpacing(18);
    layout->setVerticalSpacing(4);
    // The scroll area stretches the grid to its own size; the alignment keeps a small table packed
    // in the top left corner instead of spread over the strip.
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int column = 0; column < columns.size(); ++column)
        layout->addWidget(ReportViewKit::label(columns.at(column), LookFont::TextStyle::caption, Tone::secondary,
                                               FontWeight::semibold),
                          0, column);
    const QList<QMap<QString, QString>> rows = m_model->previewRows();
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < columns.size(); ++column) {
            // A row that lacks a column gives an empty text, so each column still gets its label.
            QLabel *cell = ReportViewKit::label(rows.at(row).value(columns.at(column)), LookFont::TextStyle::callout);
            cell->setTextInteractionFlags(Qt::NoTextInteraction);
            // Row 0 belongs to the field names, so the first sample row goes into grid row 1.
            layout->addWidget(cell, row + 1, column);
        }
    }
    // The scroll area takes ownership of the new grid and deletes the previous one, so
    // m_previewGrid must be pointed at the new one straight away. The layout has to be in place
    // before this call, or the grid would not show.
    m_previewArea->setWidget(grid);
    m_previewGrid = grid;
}

} // namespace brevastol

#include "moc_SampleDataSheet.cpp"
