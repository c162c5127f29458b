/*
 * Lays out a fixed-size, window-modal dialog that sets up forms for a table: options at the left,
 * the item list in the middle, previews at the right, message and buttons below. The widgets are
 * only a view of FormGeneratorState: a user's edit calls one of its setters, and its changed
 * signal runs refresh, which copies the state back into the widgets. That return trip must not set
 * off the setters again, hence the signal blockers and the choice of signals that only user
 * actions emit. All columns have to exist before the first refresh, because it touches members
 * created in each of them.
 */
#include "formdesigner/FormGeneratorSheet.h"

#include "FormModel/Look/FormBackground.h"
#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "databrowser/SymbolPicker.h"
#include "formdesigner/FormGeneratorItemsModel.h"
#include "formdesigner/FormGeneratorRowDelegate.h"
#include "formdesigner/FormGeneratorState.h"
#include "formdesigner/FormThumbnail.h"
#include "inspector/CompactNumberField.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/UserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Shape = FormBuilder::Recipe::Shape;
using Paging = FormBuilder::Paging;
using ReportViewKit::Tone;

// The preview of one form: its thumbnail at the column's width, in the form's proportions.
class ThumbnailView : public QWidget {
public:
    // The height follows from the form's proportions at a width of 240, rounded to whole pixels. A
    // very flat form whose height rounds to 0 still gets 1, so the widget keeps a visible size.
    ThumbnailView(const FormDefinition &form, QWidget *parent) : QWidget(parent), m_thumbnail{form, 240}
    {
        setFixedSize(240, std::max(1, int(std::lround(FormThumbnail::heightFor(form, 240)))));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colours are taken from the palette at each paint, so a changed palette shows at the
        // next repaint without rebuilding the view.
        m_thumbnail.paint(painter, QRectF(rect()), LookColors::from(palette()));
    }

private:
    FormThumbnail m_thumbnail;
};

// An empty label for text that refresh fills in later. It wraps to fit a narrow column, and plain
// text keeps characters such as angle brackets from being read as markup.
QLabel *note(QWidget *parent)
{
    QLabel *label = ReportViewKit::label(QString(), LookFont::TextStyle::caption, Tone::secondary, FontWeight::regular,
                                         parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Expects text that is already translated, since the capitals are made here and a lookup by key
// would no longer match afterwards.
QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    return ReportViewKit::label(text.toUpper(), LookFont::TextStyle::caption2, Tone::secondary, FontWeight::semibold,
                                parent);
}

// Adds a titled group to the column and returns its inner layout for the caller to fill. The
// column's layout owns the returned one, so callers must not delete it.
QVBoxLayout *section(QVBoxLayout *column, const QString &title, QWidget *parent)
{
    auto *box = new QVBoxLayout;
    box->setSpacing(6);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(sectionTitle(title, parent));
    column->addLayout(box);
    return box;
}

// Draws in logical units of 34 by 34 whatever the screen: at a ratio of 2 the pixmap holds 68 by
// 68 pixels. The ratio has to be set before the painter opens, or the drawing would fill only a
// corner.
QPixmap badge(const QString &hex, const QString &symbol, qreal ratio)
{
    QPixmap pixmap(QSize(34, 34) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = FormBackground::color(hex);
    QLinearGradient gradient(0, 0, 0, 34);
    gradient.setColorAt(0, color.lighter(120));
    gradient.setColorAt(1, color);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 34, 34), 8, 8);
    painter.fillPath(path, gradient);
    // Centres the symbol: (34 - 17) / 2 gives the offset of 8.5 on both axes.
    SymbolImage::paint(painter, QRectF(8.5, 8.5, 17, 17), symbol, Qt::white);
    return pixmap;
}

// Makes a colour dot, drawn at double resolution. The ring's pen is 2 wide and centred on the
// circle's edge, so it reaches from 1 to 19 and stays inside the 20 by 20 picture.
QIcon swatch(const QString &hex, bool ringed, const QColor &ring)
{
    QPixmap pixmap(QSize(20, 20) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(FormBackground::color(hex));
    painter.setPen(ringed ? QPen(ring, 2) : Qt::NoPen);
    painter.drawEllipse(QRectF(2, 2, 16, 16));
    return QIcon(pixmap);
}

} // namespace

// Opens the standard settings and keeps them in the sheet. The initializer list runs before the
// body, so the settings exist by the time the state receives a reference to them.
FormGeneratorSheet::FormGeneratorSheet(ProjectWorkspace &workspace, const QString &tableName, Shape shape,
                                       QWidget *parent)
    : QDialog(parent), m_ownSettings(UserDefaults::standard())
{
    m_state = new FormGeneratorState(workspace, tableName, shape, *m_ownSettings, this);
    build();
}

// Works on settings lent by the caller, who keeps ownership and must keep them alive as long as
// the sheet, since the state is built on a reference to them. The sheet's own settings member is
// left unset.
FormGeneratorSheet::FormGeneratorSheet(ProjectWorkspace &workspace, const QString &tableName, Shape shape,
                                       QSettings &settings, QWidget *parent)
    : QDialog(parent)
{
    m_state = new FormGeneratorState(workspace, tableName, shape, settings, this);
    build();
}

FormGeneratorSheet::~FormGeneratorSheet() = default;

// Shared by both constructors, which must create the state first. The order inside matters too:
// the state starts before its title is read, and the widgets are built before refresh can run.
void FormGeneratorSheet::build()
{
    setObjectName(QStringLiteral("FormGeneratorSheet"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);
    m_state->start();
    setWindowTitle(m_state->title());

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(headerRow());
    stack->addWidget(ReportViewKit::divider(Qt::Horizontal, this));
    auto *main = new QHBoxLayout;
    main->setSpacing(0);
    main->addWidget(optionsColumn());
    main->addWidget(ReportViewKit::divider(Qt::Vertical, this));
    // The side columns are fixed at 268 each, so the stretch gives the list what remains of the
    // sheet's width.
    main->addWidget(fieldsColumn(), 1);
    main->addWidget(ReportViewKit::divider(Qt::Vertical, this));
    main->addWidget(previewColumnScroll());
    stack->addLayout(main, 1);
    stack->addWidget(ReportViewKit::divider(Qt::Horizontal, this));
    stack->addWidget(bottomBar());

    // Connected only now, so a change signalled while the state starts cannot reach a half-built
    // sheet. The direct call below then fills the widgets for the first time.
    connect(m_state, &FormGeneratorState::changed, this, &FormGeneratorSheet::refresh);
    refresh();
}

// Creates the header with empty labels and an empty badge; refresh supplies their content. The
// badge label's 34 by 34 matches the size that badge draws.
QWidget *FormGeneratorSheet::headerRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    m_badge = new QLabel(row);
    m_badge->setFixedSize(34, 34);
    layout->addWidget(m_badge);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    m_title = ReportViewKit::label(QString(), LookFont::TextStyle::headline, Tone::primary, FontWeight::semibold, row);
    m_title->setTextFormat(Qt::PlainText);
    m_summary = ReportViewKit::label(QString(), LookFont::TextStyle::caption, Tone::secondary, FontWeight::regular, row);
    lines->addWidget(m_title);
    lines->addWidget(m_summary);
    layout->addLayout(lines);
    layout->addStretch(1);
    return row;
}

// Builds the settings column and wires each control straight to a setter of the state. No values
// are put in here, as refresh does that for all of them at once.
QWidget *FormGeneratorSheet::optionsColumn()
{
    auto *scroll = new QScrollArea(this);
    scroll->setFixedWidth(268);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width and scrolls only vertically. With the horizontal bar
    // off, a control too wide for the column would be cut off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);

    QVBoxLayout *name = section(column, T(QStringLiteral("Name")), content);
    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("name"));
    name->addWidget(m_name);
    // textEdited fires for typing but not for setText, so refresh can write the name back without
    // calling the setter again.
    connect(m_name, &QLineEdit::textEdited, m_state, &FormGeneratorState::setName);

    QVBoxLayout *band = section(column, T(QStringLiteral("Band")), content);
    m_header = new QCheckBox(T(QStringLiteral("Colored header")), content);
    band->addWidget(m_header);
    connect(m_header, &QCheckBox::toggled, m_state, &FormGeneratorState::setWantsHeader);
    // Groups what makes sense only with a coloured header, so that refresh can hide it all through
    // one widget.
    m_bandDetails = new QWidget(content);
    auto *details = new QVBoxLayout(m_bandDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(6);
    m_toTheTop = new QCheckBox(T(QStringLiteral("Header to the top")), m_bandDetails);
    m_toTheTop->setToolTip(T(QStringLiteral("The band becomes the top of the window, with no gray strip above the color.")));
    details->addWidget(m_toTheTop);
    connect(m_toTheTop, &QCheckBox::toggled, m_state, &FormGeneratorState::setHeaderToTheTop);
    auto *colors = new QHBoxLayout;
    colors->setSpacing(8);
    m_symbol = new QToolButton(m_bandDetails);
    m_symbol->setObjectName(QStringLiteral("symbol"));
    m_symbol->setToolTip(T(QStringLiteral("Choose a symbol")));
    m_symbol->setIconSize(QSize(18, 18));
    connect(m_symbol, &QToolButton::clicked, this, &FormGeneratorSheet::pickSymbol);
    colors->addWidget(m_symbol);
    // The buttons are appended in palette order, and refresh later matches button i with palette
    // entry i. Skipping or sorting entries here would put the wrong colour on a button.
    for (const FormGeneratorState::PaletteColor &color : FormGeneratorState::palette()) {
        auto *button = new QToolButton(m_bandDetails);
        button->setAutoRaise(true);
        button->setToolTip(T(color.name));
        button->setIconSize(QSize(20, 20));
        // The hex is copied into the lambda because the loop's reference is gone by the time the
        // button is clicked.
        connect(button, &QToolButton::clicked, m_state, [this, hex = color.hex] { m_state->setColor(hex); });
        colors->addWidget(button);
        m_swatches.append(button);
    }
    colors->addStretch(1);
    details->addLayout(colors);
    band->addWidget(m_bandDetails);

    QVBoxLayout *window = section(column, T(QStringLiteral("Window")), content);
    auto *size = new QHBoxLayout;
    size->setSpacing(6);
    m_width = new CompactNumberField(QStringLiteral("W"), 0, content);
    m_width->setObjectName(QStringLiteral("width"));
    // The field takes whatever width it is given; here it is given a fixed one.
    m_width->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_width->setFixedWidth(84);
    m_height = new CompactNumberField(QStringLiteral("H"), 0, content);
    m_height->setObjectName(QStringLiteral("height"));
    m_height->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_height->setFixedWidth(84);
    size->addWidget(m_width);
    size->addWidget(ReportViewKit::label(QStringLiteral("×"), LookFont::TextStyle::body, Tone::tertiary,
                                         FontWeight::regular, content));
    size->addWidget(m_height);
    m_resetSize = ReportViewKit::symbolButton(QStringLiteral("arrow.uturn.backward"),
                                              T(QStringLiteral("Back to the size the fields came to")), content);
    size->addWidget(m_resetSize);
    size->addStretch(1);
    window->addLayout(size);
    m_windowNote = note(content);
    window->addWidget(m_windowNote);
    connect(m_width, &CompactNumberField::valueEdited, m_state, &FormGeneratorState::enterWidth);
    connect(m_height, &CompactNumberField::valueEdited, m_state, &FormGeneratorState::enterHeight);
    connect(m_resetSize, &QToolButton::clicked, m_state, &FormGeneratorState::forgetSize);

    // Holds the options that apply only to list shapes in one widget, which refresh hides as a
    // whole for an entry form.
    m_listSection = new QWidget(content);
    auto *listColumn = new QVBoxLayout(m_listSection);
    listColumn->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *list = section(listColumn, T(QStringLiteral("The list")), m_listSection);
    m_search = new QCheckBox(T(QStringLiteral("Search box and count")), m_listSection);
    m_rowActions = new QCheckBox(T(QStringLiteral("Add · Duplicate · Remove")), m_listSection);
    list->addWidget(m_search);
    list->addWidget(m_rowActions);
    connect(m_search, &QCheckBox::toggled, m_state, &FormGeneratorState::setWantsSearchBox);
    connect(m_rowActions, &QCheckBox::toggled, m_state, &FormGeneratorState::setWantsRowActions);
    auto *opens = new QHBoxLayout;
    opens->setSpacing(6);
    opens->addWidget(new QLabel(T(QStringLiteral("Opens")), m_listSection));
    m_opens = new QComboBox(m_listSection);
    m_opens->setObjectName(QStringLiteral("opens"));
    opens->addWidget(m_opens, 1);
    list->addLayout(opens);
    // activated fires only when the user picks an entry, not when refresh refills the box. The
    // item's data is passed on rather than its label, so the translated first entry is not
    // mistaken for a form name.
    connect(m_opens, &QComboBox::activated, m_state,
            [this](int index) { m_state->setOpensForm(m_opens->itemData(index).toString()); });
    m_opensNote = note(m_listSection);
    m_searchNote = note(m_listSection);
    list->addWidget(m_opensNote);
    list->addWidget(m_searchNote);
    column->addWidget(m_listSection);
    // Takes up spare height at the end, so the sections stay together at the top, also when some
    // of them are hidden.
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Builds the middle column: a title line with the selection links and the entry form controls, the
// draggable item list, and a help note below. The list edits the state through its model and its
// delegate rather than through connections made here.
QWidget *FormGeneratorSheet::fieldsColumn()
{
    auto *columnWidget = new QWidget(this);
    columnWidget->setMinimumWidth(300);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 8, 14, 8);
    header->setSpacing(8);
    m_itemsTitle = ReportViewKit::label(QString(), LookFont::TextStyle::caption2, Tone::secondary, FontWeight::semibold,
                                        columnWidget);
    header->addWidget(m_itemsTitle);
    header->addStretch(1);
    const auto link = [columnWidget](const QString &text) {
        auto *button = new QToolButton(columnWidget);
        button->setText(text);
        button->setAutoRaise(true);
        button->setFont(LookFont::style(LookFont::TextStyle::caption).qfont());
        ReportViewKit::setTextColor(button, ReportViewKit::color(columnWidget, Tone::accent));
        return button;
    };
    QToolButton *all = link(T(QStringLiteral("All")));
    QToolButton *none = link(T(QStringLiteral("None")));
    header->addWidget(all);
    header->addWidget(none);
    connect(all, &QToolButton::clicked, m_state, [this] { m_state->setAllFields(true); });
    connect(none, &QToolButton::clicked, m_state, [this] { m_state->setAllFields(false); });

    // Paging and headings concern entry forms only, so they share one widget that refresh shows or
    // hides.
    m_entryControls = new QWidget(columnWidget);
    auto *entry = new QHBoxLayout(m_entryControls);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(0);
    m_paging = new QButtonGroup(this);
    m_paging->setExclusive(true);
    // Each button's id in the group is its Paging value as an int, which lets a click be turned
    // back into a Paging and lets framesButton and tabsButton find their button. No Paging value
    // may be -1, because QButtonGroup takes that as a request to assign an id itself.
    const auto segment = [this](const QString &symbol, const QString &tip, Paging paging) {
        auto *button = new QToolButton(m_entryControls);
        button->setCheckable(true);
        button->setIcon(SymbolImage::icon(symbol));
        button->setToolTip(tip);
        m_paging->addButton(button, int(paging));
        return button;
    };
    entry->addWidget(segment(QStringLiteral("rectangle.dashed"), T(QStringLiteral("Frames, stacked down one window")),
                             Paging::frames));
    entry->addWidget(segment(QStringLiteral("rectangle.topthird.inset.filled"),
                             T(QStringLiteral("Pages behind a tab strip")), Paging::tabs));
    entry->addSpacing(8);
    // idClicked comes from a user's click and not from setChecked, so refresh can check a button
    // without setting the paging again.
    connect(m_paging, &QButtonGroup::idClicked, m_state, [this](int id) { m_state->setPaging(Paging(id)); });
    m_addHeading = new QToolButton(m_entryControls);
    m_addHeading->setObjectName(QStringLiteral("addHeading"));
    m_addHeading->setText(T(QStringLiteral("Group")));
    m_addHeading->setIcon(SymbolImage::icon(QStringLiteral("plus")));
    m_addHeading->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addHeading->setFont(LookFont::style(LookFont::TextStyle::caption).qfont());
    m_addHeading->setToolTip(T(QStringLiteral("A heading, and everything under it becomes a frame or a page")));
    connect(m_addHeading, &QToolButton::clicked, m_state, &FormGeneratorState::addHeading);
    entry->addWidget(m_addHeading);
    header->addWidget(m_entryControls);
    column->addLayout(header);
    column->addWidget(ReportViewKit::divider(Qt::Horizontal, columnWidget));

    m_model = new FormGeneratorItemsModel(*m_state, this);
    m_list = new QListView(columnWidget);
    m_list->setObjectName(QStringLiteral("items"));
    m_list->setModel(m_model);
    // A view does not take ownership of its model or delegate, so each is given a parent to delete
    // it: the sheet for the model, the list for the delegate.
    m_list->setItemDelegate(new FormGeneratorRowDelegate(*m_state, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Rows can be dropped only within this list, and only as moves. Reordering depends on the
    // model's moveRows, because the state holds the real order.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setDragEnabled(true);
    m_list->setDropIndicatorShown(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts with a double click or the platform's edit key. A single click is left free
    // for selecting, ticking and a heading's remove button.
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_list->setIconSize(QSize(16, 16));
    m_list->setSpacing(1);
    column->addWidget(m_list, 1);
    column->addWidget(ReportViewKit::divider(Qt::Horizontal, columnWidget));
    m_itemsHelp = note(columnWidget);
    m_itemsHelp->setContentsMargins(10, 10, 10, 10);
    column->addWidget(m_itemsHelp);
    return columnWidget;
}

// The fixed width of 268 less the margins of 14 on both sides leaves 240, the width of a
// thumbnail. Change one and the others have to follow.
QWidget *FormGeneratorSheet::previewColumnScroll()
{
    auto *scroll = new QScrollArea(this);
    scroll->setFixedWidth(268);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    column->addWidget(sectionTitle(T(QStringLiteral("Preview")), content));
    // The previews get a container and layout of their own, so refreshPreview can empty it without
    // removing the title above or the stretch below.
    m_previewForms = new QWidget(content);
    m_previewForms->setObjectName(QStringLiteral("preview"));
    m_previewLayout = new QVBoxLayout(m_previewForms);
    m_previewLayout->setContentsMargins(0, 0, 0, 0);
    m_previewLayout->setSpacing(12);
    column->addWidget(m_previewForms);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget *FormGeneratorSheet::bottomBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(8);
    m_message = note(bar);
    m_message->setObjectName(QStringLiteral("message"));
    row->addWidget(m_message, 1);
    m_cancel = new QPushButton(T(QStringLiteral("Cancel")), bar);
    // Buttons in a dialog are auto-default unless told otherwise, and would become the default on
    // getting focus. Switching that off keeps Create as the button for Return even when Cancel has
    // the focus.
    m_cancel->setAutoDefault(false);
    m_create = new QPushButton(T(QStringLiteral("Create")), bar);
    m_create->setDefault(true);
    row->addWidget(m_cancel);
    row->addWidget(m_create);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &FormGeneratorSheet::create);
    return bar;
}

// Looks the button up by the id given in fieldsColumn, as tabsButton does. Before that column is
// built there is no group to ask.
QAbstractButton *FormGeneratorSheet::framesButton() const
{
    return m_paging->button(int(Paging::frames));
}

QAbstractButton *FormGeneratorSheet::tabsButton() const
{
    return m_paging->button(int(Paging::tabs));
}

// The state is started at each show in addition to the call in build, so start has to tolerate
// being called repeatedly on the same state.
void FormGeneratorSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_state->start();
}

// Copies the whole state into the widgets instead of tracking what changed, so it can run after
// any edit and in any state. The blockers declared along the way last until the method returns.
void FormGeneratorSheet::refresh()
{
    const FormGeneratorState &state = *m_state;
    const bool entry = state.shape() == Shape::entry;
    const LookColors colors = LookColors::from(palette());
    m_badge->setPixmap(badge(state.color(), state.symbolName(), devicePixelRatioF()));
    m_title->setText(state.title());
    m_summary->setText(state.summary());
    // Writing the same text again would still send the cursor to the end. While the user types in
    // the middle of a name, field and state normally agree, so the field is left alone.
    if (m_name->text() != state.name())
        m_name->setText(state.name());
    // setChecked emits toggled when the value changes, which would call the state's setter from
    // inside its own refresh. The other check boxes are blocked for the same reason.
    const QSignalBlocker headerBlock(m_header);
    m_header->setChecked(state.wantsHeader());
    m_bandDetails->setVisible(state.wantsHeader());
    const QSignalBlocker topBlock(m_toTheTop);
    m_toTheTop->setChecked(state.headerToTheTop());
    m_symbol->setIcon(SymbolImage::icon(state.symbolName()));
    for (qsizetype i = 0; i < m_swatches.size(); ++i) {
        const QString &hex = FormGeneratorState::palette().at(i).hex;
        // The comparison is by exact text, letter case included, so a colour that is not spelled
        // as in the palette leaves every swatch without a ring.
        m_swatches.at(i)->setIcon(swatch(hex, state.color() == hex, colors.label));
    }

    m_width->setValue(state.shownWidth());
    m_height->setValue(state.shownHeight());
    // One remembered dimension is enough to offer the way back, as the button forgets the size as
    // a whole.
    m_resetSize->setVisible(state.rememberedWidth() || state.rememberedHeight());
    m_windowNote->setText(state.windowNote());

    m_listSection->setVisible(!entry);
    const QSignalBlocker searchBlock(m_search);
    m_search->setChecked(state.wantsSearchBox());
    const QSignalBlocker actionsBlock(m_rowActions);
    m_rowActions->setChecked(state.wantsRowActions());
    const QSignalBlocker opensBlock(m_opens);
    // The candidates can differ from one refresh to the next, so the box is emptied and refilled.
    // Its selection is lost in doing so and has to be set again from the state.
    m_opens->clear();
    m_opens->addItem(T(QStringLiteral("Nothing")), QString());
    const QStringList candidates = state.candidateForms();
    for (const QString &form : candidates)
        m_opens->addItem(form, form);
    // findData returns -1 for a form that is not among the candidates, and max turns that into 0,
    // the entry for opening nothing. With two candidates, the second one is at index 2.
    m_opens->setCurrentIndex(std::max(0, m_opens->findData(state.opensForm())));
    m_opens->setEnabled(!candidates.isEmpty());
    m_opensNote->setText(state.opensNote());
    const std::optional<QString> searchNote = state.searchNote();
    // Without a note the label is hidden as well as emptied, so it takes no room in the column.
    m_searchNote->setVisible(searchNote.has_value());
    m_searchNote->setText(searchNote.value_or(QString()));

    m_itemsTitle->setText(state.itemsTitle().toUpper());
    m_entryControls->setVisible(entry);
    // Any paging other than tabs is shown as frames, so one of the two buttons is checked in every
    // case. The group is exclusive and unchecks the other by itself.
    m_paging->button(int(state.paging() == Paging::tabs ? Paging::tabs : Paging::frames))->setChecked(true);
    framesButton()->setEnabled(state.canChoosePaging());
    tabsButton()->setEnabled(state.canChoosePaging());
    m_itemsHelp->setText(state.itemsHelp());

    // One optional decides both the message's colour and whether Create is enabled, so an orange
    // message and a disabled button go together.
    const std::optional<QString> problem = state.problem();
    m_message->setText(state.message());
    ReportViewKit::setTextColor(m_message, problem ? colors.hue(LookColors::Hue::orange)
                                                   : ReportViewKit::color(this, Tone::secondary));
    m_create->setEnabled(!problem);
    refreshPreview();
}

// Rebuilds the thumbnails only when the forms differ from those last shown. Refresh runs at every
// change, keystrokes included, and most of the work here would be wasted if, say, only the symbol
// picker button needed updating.
void FormGeneratorSheet::refreshPreview()
{
    const QList<FormDefinition> forms = m_state->previewForms();
    if (forms == m_previewShown)
        return;
    m_previewShown = forms;
    // takeAt only detaches the item from the layout, so the widget and the item need a delete
    // each. Deleting a block also deletes its thumbnail and caption, which are its children.
    while (QLayoutItem *item = m_previewLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const FormDefinition &form : forms) {
        auto *block = new QWidget(m_previewForms);
        auto *stack = new QVBoxLayout(block);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(new ThumbnailView(form, block), 0, Qt::AlignHCenter);
        QLabel *caption = ReportViewKit::label(FormGeneratorState::previewCaption(form), LookFont::TextStyle::caption2,
                                               Tone::secondary, FontWeight::regular, block);
        // The caption is made from the form, so it is shown literally and not interpreted as rich
        // text.
        caption->setTextFormat(Qt::PlainText);
        stack->addWidget(caption);
        m_previewLayout->addWidget(block);
    }
}

void FormGeneratorSheet::pickSymbol()
{
    // Starts the picker at the current symbol, which it changes in place. When choose returns
    // false, the local copy is dropped and the state stays as it was.
    std::optional<QString> symbol = m_state->symbolName();
    if (SymbolPicker::choose(symbol, this))
        m_state->setPickedSymbol(symbol);
}

// Closes the sheet as accepted only if the state reports success. Otherwise it stays open with
// everything the user entered.
void FormGeneratorSheet::create()
{
    // Return reaches the default button even while a problem stands.
    if (m_state->create())
        accept();
}

} // namespace brevastol

#include "moc_FormGeneratorSheet.cpp"
