/*
 * Builds the Styles tab and keeps its widgets in step with the style sheet and the selection. User
 * actions go to m_editing, which changes the sheet or the selection, and refresh then pushes the
 * result back into the switch, the pages, the list, the properties and the preview. The document's
 * changed signal leads to the same refresh, so edits made elsewhere take the same path. List rows
 * are painted by a delegate from its own copy of the rows, which refresh must replace whenever it
 * updates the items.
 */
#include "projecteditors/StylesEditor.h"

#include "Forms/Controls/StyledText.h"
#include "FormModel/Look/FormBackground.h"
#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SoftSegments.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "formdesigner/DesignPainting.h"
#include "projecteditors/StyleDefaults.h"
#include "projecteditors/StylePreview.h"
#include "projecteditors/StyleProperties.h"
#include "projecteditors/SymbolTile.h"
#include "workspace/FormsDocument.h"
#include "workspace/ReportsDocument.h"
#include "workspace/SchemaDocument.h"
#include "workspace/SettingsDocuments.h"
#include "workspace/StylesDocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using TextStyle = LookFont::TextStyle;

// These identify the two halves in the switch. They are kept apart from the translated captions,
// so comparing a chosen value does not depend on the language.
const QString stylesValue = QStringLiteral("styles");
const QString defaultsValue = QStringLiteral("defaults");
constexpr int listWidth = 220;
constexpr int propertiesWidth = 340;
constexpr int rowHeight = 40;

// Too close in brightness to the list's ground to be read on it.
bool blendsIn(const QColor &ink, const QColor &ground)
{
    // The difference is taken without its sign, so light on light and dark on dark are both
    // caught: 0.95 on 1.0 differs by 0.05 and blends in, 0.3 on 1.0 differs by 0.7 and does not.
    return std::abs(FormBackground::brightness(ink) - FormBackground::brightness(ground)) < 0.2;
}

// One row of the style list: a swatch, the name drawn in the style, what it decides, and
// the badge of the kinds it is the default of.
class StyleRowDelegate : public QStyledItemDelegate {
public:
    explicit StyleRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}
    // Set by refresh, in the order of the list's items, because paint finds its data by row number
    // and not through the item.
    QList<StylesEditing::Row> rows;

    // The same for each row whatever its font, so a style with large text cannot stretch the list.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {listWidth, rowHeight}; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The rows and the items are replaced one after the other, so a row number without data is
        // possible; it paints nothing. This return comes before save, which keeps save and restore
        // paired.
        if (index.row() < 0 || index.row() >= rows.size())
            return;
        const StylesEditing::Row &row = rows.at(index.row());
        const LookColors colors = LookColors::from(option.palette);
        const bool chosen = option.state & QStyle::State_Selected;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // One point off the top and bottom turns a 40 point row into a 38 point cell and leaves a
        // gap of 2 between neighbouring highlights.
        const QRectF cell = QRectF(option.rect).adjusted(6, 1, -6, -1);
        if (chosen) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(DesignPainting::faded(colors.accent, 0.22));
            painter->drawRoundedRect(cell, 6, 6);
        }
        const DesignPainting paint(*painter, colors);
        const ObjectStyle &style = row.style;
        // A colour can be present and still be empty, and both cases count as having none.
        const bool hasFill = style.backgroundColor && !style.backgroundColor->isEmpty();
        const bool hasInk = style.textColor && !style.textColor->isEmpty();

        // Swatch.
        const QRectF swatch(cell.left() + 8, cell.center().y() - 13, 26, 26);
        const double radius = StylesEditing::swatchCornerRadius(style);
        paint.fillRounded(swatch, radius,
                          hasFill ? FormBackground::color(*style.backgroundColor) : DesignPainting::faded(colors.label, 0.06));
        if (!hasFill)
            paint.strokeRounded(swatch, radius, QPen(DesignPainting::faded(colors.label, 0.08), 1));
        // The style's own text colour comes first. Without one the sample is white on a fill, and
        // the list's secondary colour when there is no fill either.
        const QColor swatchInk = hasInk ? FormBackground::color(*style.textColor)
                                        : (hasFill ? QColor(Qt::white) : colors.secondaryLabel);
        // White text without a fill would vanish on a light list (and black on a dark one):
        // such a swatch gets a ground of the other brightness, so the ink still reads.
        if (hasInk && !hasFill && blendsIn(swatchInk, colors.textBackground))
            paint.fillRounded(swatch, radius, DesignPainting::faded(colors.label, 0.55));
        // Only the weight and the colours come from the style. The size is fixed at 11 so that the
        // sample fits the swatch.
        paint.text(swatch, QStringLiteral("Aa"), LookFont::system(11, style.fontWeight.value_or(FontWeight::regular)),
                   swatchInk, Qt::AlignCenter);

        // Badge.
        double right = cell.right() - 8;
        // The badge is laid out before the texts because it decides where they end: right starts 8
        // points inside the cell and moves to 6 points left of the badge when there is one.
        if (row.defaultKinds > 0) {
            LookFont badgeFont = LookFont::system(9, FontWeight::semibold);
            const QString count = QString::number(row.defaultKinds);
            const double width = DesignPainting::textWidth(count, badgeFont) + 10;
            const double height = DesignPainting::lineHeight(badgeFont) + 2;
            // The width is at least the height, so a single digit still gets a round badge and not
            // a narrow upright one.
            const QRectF badge(right - width, cell.center().y() - height / 2, std::max(width, height), height);
            paint.fillCapsule(badge, colors.accent);
            paint.text(badge, count, badgeFont, QColor(Qt::white), Qt::AlignCenter);
            right = badge.left() - 6;
        }

        // Name in the style, and what it decides.
        const double left = swatch.right() + 9;
        const StyledText styled(StylesEditing::rowNameStyle(style), std::nullopt);
        LookFont nameFont = styled.font().value_or(LookFont::system(13));
        // A stored size of 0 or less would leave the row without a name.
        nameFont.size = std::max(nameFont.size, 9.0);
        const LookFont essenceFont = LookFont::system(10);
        const double nameHeight = DesignPainting::lineHeight(nameFont);
        const double essenceHeight = DesignPainting::lineHeight(essenceFont);
        // Centres the name, a gap of 1 and the essence as one block. With heights of 16 and 12 the
        // block is 29 high and starts 14.5 above the middle.
        const double top = cell.center().y() - (nameHeight + 1 + essenceHeight) / 2;
        // A wide badge in a narrow cell could push right past left; the texts then get no width
        // instead of a negative one.
        const double width = std::max(0.0, right - left);
        QColor nameInk = styled.foreground().value_or(colors.label);
        // The name has no ground of its own, as rowNameStyle drops the fill, so white text on a
        // light list falls back to the label colour.
        if (blendsIn(nameInk, colors.textBackground))
            nameInk = colors.label;
        paint.text(QRectF(left, top, width, nameHeight), row.title, nameFont, nameInk);
        paint.text(QRectF(left, top + nameHeight + 1, width, essenceHeight), row.essence, essenceFont,
                   colors.secondaryLabel);
        painter->restore();
    }
};

QToolButton *toolbarButton(const QString &symbol, const QString &help, QWidget *parent)
{
    QToolButton *button = ReportViewKit::symbolButton(symbol, help, parent);
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(24, 22);
    return button;
}

} // namespace

// m_editing keeps working on the document passed to it, so m_styles has to be initialised first;
// the order of the members in the class ensures that.
StylesEditor::StylesEditor(const EditorRegistry::Context &context, QWidget *parent)
    : EditorPage(parent), m_styles(context.document<StylesDocument>()), m_editing(m_styles)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header.
    auto *header = new QWidget(this);
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(16, 16, 16, 16);
    headerLine->setSpacing(12);
    headerLine->addWidget(new SymbolTile(QStringLiteral("paintpalette"), 44, 10, header));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(ReportViewKit::label(T(QStringLiteral("Styles")), TextStyle::title2, Tone::primary,
                                           FontWeight::semibold, header));
    QLabel *subtitle = ReportViewKit::label(
        T(QStringLiteral("A look defined once and worn by many objects. What a style leaves unsaid stays with the "
                         "system, so a styled form still follows light and dark.")),
        TextStyle::callout, Tone::secondary, FontWeight::regular, header);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    headerLine->addLayout(titles, 1);
    m_halfSwitch = new SoftSegments({T(QStringLiteral("Styles")), T(QStringLiteral("Defaults"))},
                                    {stylesValue, defaultsValue}, stylesValue, header);
    m_halfSwitch->setFixedSize(m_halfSwitch->sizeHint());
    connect(m_halfSwitch, &SoftSegments::valueChosen, this, [this](const QString &value) {
        // Only the half is stored here. Which page shows is left to refresh, since an empty sheet
        // overrides the choice.
        m_editing.setHalf(value == defaultsValue ? StylesEditing::Half::defaults : StylesEditing::Half::styles);
        refresh();
    });
    headerLine->addWidget(m_halfSwitch);
    outer->addWidget(header);
    outer->addWidget(ReportViewKit::divider(Qt::Horizontal, this));

    // The empty state and the styles half are made without a parent; addWidget gives them to the
    // stack, which then owns them.
    m_pages = new QStackedWidget(this);
    m_empty = makeEmptyState();
    m_pages->addWidget(m_empty);
    m_stylesHalf = makeStylesHalf(context);
    m_pages->addWidget(m_stylesHalf);
    m_defaults = new StyleDefaults(m_styles, context.document<FormsDocument>(), context.undo, m_pages);
    m_pages->addWidget(m_defaults);
    outer->addWidget(m_pages, 1);

    // The tab follows the sheet whoever changed it: this tab, the inspector, a rename.
    connect(&m_styles, &WorkspaceDocument::changed, this, &StylesEditor::refresh);
    // Comes last because refresh reaches into the list, the buttons, the properties and the
    // preview, which must all exist by then.
    refresh();
}

StylesEditor::~StylesEditor() = default;

void StylesEditor::registerIn(EditorRegistry &registry)
{
    // The tab passed in is not used: the page takes all it needs from the context's documents.
    registry.setEditor(EditorRegistry::Editor::styles, [](const EditorRegistry::Context &context, const EditorTab &) {
        return new StylesEditor(context);
    });
}

QWidget *StylesEditor::makeEmptyState()
{
    auto *page = new QWidget;
    auto *stack = new QVBoxLayout(page);
    stack->setSpacing(14);
    // One share of the spare height goes above the content and two below it, so the block sits a
    // little above the middle.
    stack->addStretch(1);
    auto *symbol = new QLabel(page);
    symbol->setPixmap(QPixmap::fromImage(SymbolImage::image(QStringLiteral("paintpalette"), QSize(44, 44),
                                                            ReportViewKit::color(this, Tone::tertiary),
                                                            devicePixelRatioF())));
    symbol->setAlignment(Qt::AlignHCenter);
    stack->addWidget(symbol);
    QLabel *title = ReportViewKit::label(T(QStringLiteral("This project has no styles yet.")), TextStyle::title3,
                                         Tone::primary, FontWeight::medium, page);
    title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(title);
    QLabel *sentence = ReportViewKit::label(
        T(QStringLiteral("Every object keeps its own settings until a style is given to it — nothing here changes a "
                         "form on its own.")),
        TextStyle::callout, Tone::secondary, FontWeight::regular, page);
    sentence->setWordWrap(true);
    sentence->setAlignment(Qt::AlignHCenter);
    sentence->setFixedWidth(420);
    // A wrapped label's height depends on its width. Asking for the height at the fixed 420 points
    // reserves room for all of its lines.
    sentence->setMinimumHeight(sentence->heightForWidth(420));
    stack->addWidget(sentence, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto *usual = new QPushButton(T(QStringLiteral("Add the Usual Set")), page);
    usual->setObjectName(QStringLiteral("addUsualSet"));
    usual->setMinimumHeight(30);
    usual->setDefault(true);
    connect(usual, &QPushButton::clicked, this, [this] {
        m_editing.addUsualSet();
        // The selection is set only after the sheet is written, so a refresh caused by the write
        // would still show the old one. This one shows the new selection.
        refresh();
    });
    buttons->addWidget(usual);
    auto *fresh = new QPushButton(T(QStringLiteral("New Style")), page);
    fresh->setObjectName(QStringLiteral("newStyle"));
    fresh->setMinimumHeight(30);
    connect(fresh, &QPushButton::clicked, this, [this] {
        m_editing.addNewStyle();
        refresh();
    });
    buttons->addWidget(fresh);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    QLabel *note = ReportViewKit::label(
        T(QStringLiteral("The usual set is seven names — Heading, Body, Button and their kind. None of them is the "
                         "default for anything until you say so.")),
        TextStyle::caption, Tone::tertiary, FontWeight::regular, page);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter);
    note->setFixedWidth(420);
    note->setMinimumHeight(note->heightForWidth(420));
    stack->addWidget(note, 0, Qt::AlignHCenter);
    stack->addStretch(2);
    return page;
}

// Lays out three columns: the list and the properties at fixed widths, and the preview in whatever
// is left. The list starts empty and is filled by the first refresh.
QWidget *StylesEditor::makeStylesHalf(const EditorRegistry::Context &context)
{
    auto *half = new QWidget;
    auto *columns = new QHBoxLayout(half);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    auto *listColumn = new QWidget(half);
    listColumn->setFixedWidth(listWidth);
    auto *listStack = new QVBoxLayout(listColumn);
    listStack->setContentsMargins(0, 0, 0, 0);
    listStack->setSpacing(0);
    m_list = new QListWidget(listColumn);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list must keep this delegate, because refresh casts the list's delegate to this type
    // without checking.
    m_list->setItemDelegate(new StyleRowDelegate(m_list));
    m_list->setMouseTracking(true);
    // Fires for the user's own selections only, as refresh blocks the list's signals while it sets
    // the selection itself.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &StylesEditor::selectionMoved);
    listStack->addWidget(m_list, 1);
    listStack->addWidget(ReportViewKit::divider(Qt::Horizontal, listColumn));
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(8, 5, 8, 5);
    toolbar->setSpacing(2);
    m_add = toolbarButton(QStringLiteral("plus"), T(QStringLiteral("New style")), listColumn);
    m_delete = toolbarButton(QStringLiteral("minus"), T(QStringLiteral("Delete this style")), listColumn);
    m_duplicate = toolbarButton(QStringLiteral("plus.square.on.square"), T(QStringLiteral("Duplicate this style")),
                                listColumn);
    connect(m_add, &QToolButton::clicked, this, [this] {
        m_editing.addNewStyle();
        refresh();
    });
    connect(m_delete, &QToolButton::clicked, this, [this] {
        m_editing.deleteSelectedStyle();
        // Needed after the deletion as well as the document's signal, because the neighbouring
        // style is selected only once the sheet has been written.
        refresh();
    });
    connect(m_duplicate, &QToolButton::clicked, this, [this] {
        m_editing.duplicateSelectedStyle();
        refresh();
    });
    toolbar->addWidget(m_add);
    toolbar->addWidget(m_delete);
    toolbar->addWidget(m_duplicate);
    toolbar->addStretch(1);
    listStack->addLayout(toolbar);
    columns->addWidget(listColumn);
    columns->addWidget(ReportViewKit::divider(Qt::Vertical, half));

    m_properties = new StyleProperties(m_styles, context.document<FormsDocument>(),
                                       context.document<ReportsDocument>());
    auto *propertiesHolder = new QWidget;
    auto *padding = new QVBoxLayout(propertiesHolder);
    padding->setContentsMargins(16, 16, 16, 16);
    padding->addWidget(m_properties);
    auto *scroll = new QScrollArea(half);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the width of the properties the same, whether or not they
    // need scrolling.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The holder was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(propertiesHolder);
    scroll->setFixedWidth(propertiesWidth);
    columns->addWidget(scroll);
    columns->addWidget(ReportViewKit::divider(Qt::Vertical, half));

    m_preview = new StylePreview(m_styles, context.document<BackgroundPresetsDocument>(),
                                 context.document<SchemaDocument>(), half);
    columns->addWidget(m_preview, 1);
    return half;
}

QWidget *StylesEditor::shownPage() const
{
    return m_pages->currentWidget();
}

// Nothing to do: the page has no state that depends on which tab asked for it.
void StylesEditor::showTab(const EditorTab &) {}

void StylesEditor::showEvent(QShowEvent *event)
{
    // The selection comes before the refresh, so the list, the properties and the preview already
    // agree when the page appears.
    m_editing.selectFirstStyleIfNone();
    refresh();
    EditorPage::showEvent(event);
}

void StylesEditor::selectionMoved()
{
    const QList<QListWidgetItem *> chosen = m_list->selectedItems();
    // Each item carries its style's id, put there by refresh, so the selection survives a change
    // in the order of the styles. No selected item means no selected style.
    m_editing.select(chosen.isEmpty() ? std::nullopt : std::optional(chosen.first()->data(Qt::UserRole).toUuid()));
    // A click leaves the number of rows alone, so refresh reuses the items here and does not
    // delete them while the list is still reporting the selection.
    refresh();
}

// Rewrites the widgets from m_editing and can be called at any time after construction. It never
// changes the sheet or the selection, so calling it twice in a row is harmless.
void StylesEditor::refresh()
{
    const bool empty = m_editing.isEmpty();
    m_halfSwitch->setVisible(!empty);
    m_halfSwitch->setValue(m_editing.half() == StylesEditing::Half::defaults ? defaultsValue : stylesValue);
    // An empty sheet wins over the chosen half. The half is remembered, so the same one returns
    // once there is a style again.
    m_pages->setCurrentWidget(empty ? m_empty
                                    : (m_editing.half() == StylesEditing::Half::defaults ? m_defaults : m_stylesHalf));

    const QList<StylesEditing::Row> rows = m_editing.rows();
    // Handed over before the items are touched, so that a row painted from now on shows the new
    // data.
    static_cast<StyleRowDelegate *>(m_list->itemDelegate())->rows = rows;
    {
        // Without this, clearing the list or its selection would call selectionMoved, which would
        // drop the selected style and start another refresh inside this one.
        const QSignalBlocker block(m_list);
        // Items are rebuilt only when their number changes. After a rename or a new colour the
        // same items stay and are merely given new contents below.
        if (m_list->count() != rows.size()) {
            m_list->clear();
            for (qsizetype index = 0; index < rows.size(); ++index)
                m_list->addItem(new QListWidgetItem);
        }
        QListWidgetItem *selected = nullptr;
        for (qsizetype index = 0; index < rows.size(); ++index) {
            const StylesEditing::Row &row = rows.at(index);
            QListWidgetItem *item = m_list->item(int(index));
            item->setData(Qt::UserRole, row.style.id);
            item->setText(row.title);
            item->setToolTip(row.defaultKinds > 0 ? StylesEditing::badgeHelp(row.defaultKinds) : QString());
            // An empty selection equals no id, and the id of a deleted style matches no row; in
            // both cases nothing is highlighted.
            if (m_editing.selectedStyleID() == row.style.id)
                selected = item;
        }
        m_list->clearSelection();
        if (selected) {
            selected->setSelected(true);
            m_list->setCurrentItem(selected);
        }
    }
    // Colours, fonts and badges live in the delegate's rows and not in the items, so a change to
    // them alone needs an explicit repaint.
    m_list->viewport()->update();
    m_delete->setEnabled(m_editing.hasSelection());
    m_duplicate->setEnabled(m_editing.hasSelection());
    // Passed on even when nothing is selected, so both views let go of the style they showed
    // before.
    m_properties->setStyleID(m_editing.selectedStyleID());
    m_preview->setStyleID(m_editing.selectedStyleID());
}

} // namespace brevastol

#include "moc_StylesEditor.cpp"
