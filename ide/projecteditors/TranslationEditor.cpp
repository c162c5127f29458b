/*
 * Builds the translations page once and then redraws all of it from the model in refresh().
 * Signals of the workspace, of the documents that hold texts and of the AI settings lead to
 * refreshWhenShown(), which refreshes a visible page at once and marks a hidden one stale until
 * showEvent(). Chips, the add menus and the fill control only call the model and leave the drawing
 * to those signals, while the filter and a change of tab refresh directly. The grid has its own
 * model, which refresh() fills with the rows of the current language.
 */
#include "projecteditors/TranslationEditor.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SoftSegments.h"
#include "Kit/Views/SymbolImage.h"
#include "formdesigner/DesignPainting.h"
#include "projecteditors/SymbolTile.h"
#include "projecteditors/TranslationCellDelegate.h"
#include "projecteditors/TranslationEditorGrid.h"
#include "shell/ApplicationController.h"
#include "workspace/FormsDocument.h"
#include "workspace/MenuBarDocument.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/ReportsDocument.h"
#include "workspace/ScriptsDocument.h"
#include "workspace/TranslationsDocument.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using TextStyle = LookFont::TextStyle;
using Language = RuntimeText::Language;
using Filter = TranslationEditorModel::Filter;
using Machine = TranslationEditorModel::Machine;

// The title before translation serves as the segment's value, so the way back from a value to its
// filter does not depend on the interface language. It needs a different title for each filter.
QString filterValue(Filter filter)
{
    return TranslationEditorModel::title(filter);
}

// A language's chip: its label, the count of what still wants attention, on a capsule that
// shows whether it is the language on show.
class LanguageChip : public QAbstractButton {
public:
    // The size is measured once, here, and depends on the text, the selection and the count, so
    // these must be set before setFixedSize(). A chip never changes its face later; refresh()
    // replaces it.
    LanguageChip(Language language, bool selected, qint64 attention, QWidget *parent)
        : QAbstractButton(parent), language(language), m_selected(selected), m_attention(attention)
    {
        setText(TranslationEditorModel::label(language));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(sizeHint());
    }

    QSize sizeHint() const override
    {
        // A label 40 wide with a badge 24 wide gives 11 + 40 + 11 + 6 + 24 = 92, and without a
        // count 62. Rounding up keeps the last letter from being cut.
        const double width =
            11 + DesignPainting::textWidth(text(), labelFont()) + 11 + (m_attention >= 1 ? 6 + badgeWidth() : 0);
        return {int(std::ceil(width)), int(std::ceil(DesignPainting::lineHeight(labelFont()))) + 10};
    }

    Language language;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inward, so that the outline, 1 wide and centred on its path, fills whole
        // pixels and is not clipped at the widget's edge.
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = capsule.height() / 2;
        painter.setBrush(m_selected ? DesignPainting::faded(colors.accent, 0.14) : QColor(Qt::transparent));
        painter.setPen(QPen(m_selected ? DesignPainting::faded(colors.accent, 0.5) : colors.separator, 1));
        painter.drawRoundedRect(capsule, radius, radius);
        const DesignPainting paint(painter, colors);
        const double labelWidth = DesignPainting::textWidth(text(), labelFont());
        paint.text(QRectF(11, 0, labelWidth + 1, height()), text(), labelFont(), colors.label, Qt::AlignVCenter);
        if (m_attention >= 1) {
            const LookFont font = badgeFont();
            const double badgeHeight = DesignPainting::lineHeight(font) + 2;
            // Must follow the same sums as sizeHint(). With a label 40 wide the badge runs from 57
            // to 81 in a chip 92 wide, which leaves the same 11 on the right as on the left.
            const QRectF badge(11 + labelWidth + 6, (height() - badgeHeight) / 2, badgeWidth(), badgeHeight);
            paint.fillCapsule(badge, DesignPainting::faded(m_selected ? colors.accent : colors.secondaryLabel, 0.18));
            paint.text(badge, QString::number(m_attention), font, colors.label, Qt::AlignCenter);
        }
    }

private:
    // Semibold letters run wider, so measuring and drawing both take the font from here; a
    // selected chip measured in the regular weight would come out too narrow.
    LookFont labelFont() const
    {
        LookFont font = LookFont::style(TextStyle::body);
        font.weight = m_selected ? FontWeight::semibold : FontWeight::regular;
        return font;
    }
    static LookFont badgeFont()
    {
        LookFont font = LookFont::style(TextStyle::caption2);
        font.weight = FontWeight::semibold;
        return font;
    }
    double badgeWidth() const { return DesignPainting::textWidth(QString::number(m_attention), badgeFont()) + 10; }

    bool m_selected = false;
    qint64 m_attention = 0;
};

// The grid: Tab and Backtab go from one translation cell to the next one down or up, and a
// click on a cell's ✓ confirms it before the cell could open its field.
class TranslationGridView : public QTableView {
public:
    using QTableView::QTableView;
    // Called with the index of the cell whose ✓ was pressed. While it is unset, a press on the ✓
    // is still taken and does nothing.
    std::function<void(const QModelIndex &)> confirm;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A press beside the rows gives an invalid index with column -1, which ends the check at
        // the column. The position and visualRect() are both in the viewport's coordinates, so
        // they can be compared directly.
        if (event->button() == Qt::LeftButton && index.column() == TranslationEditorGrid::languageColumn
            && TranslationCellDelegate::offersConfirm(index)
            && TranslationCellDelegate::confirmRect(visualRect(index)).contains(event->position().toPoint())) {
            event->accept();
            if (confirm)
                confirm(index);
            // The base class must not see this press: with every edit trigger on, it would open
            // the cell's field.
            return;
        }
        QTableView::mousePressEvent(event);
    }

    // Tab inside an open field ends here too, since the view asks for the next cell when the
    // editor closes. The column is fixed, so the focus never lands on a base text by Tab.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action != MoveNext && action != MovePrevious)
            return QTableView::moveCursor(action, modifiers);
        // Without a current cell the row is -1: Tab then goes to row 0, and Backtab reaches -2 and
        // finds nothing. An invalid index at either end means the move stops there and does not
        // wrap around.
        const int row = currentIndex().row() + (action == MoveNext ? 1 : -1);
        if (row < 0 || row >= model()->rowCount())
            return {};
        return model()->index(row, TranslationEditorGrid::languageColumn);
    }
};

// The base text can be selected and copied, never changed.
class BaseTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Read-only still allows selecting and copying with the mouse and keyboard. The inherited
    // setEditorData() puts the cell's text into the field.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *field = new QLineEdit(parent);
        field->setFrame(false);
        field->setReadOnly(true);
        return field;
    }
    // Left empty on purpose: the inherited version would write the field's text into the model
    // when the field closes.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
};

QIcon symbolIcon(const QString &symbol, const QWidget *widget)
{
    return SymbolImage::icon(symbol, widget->palette().color(QPalette::ButtonText));
}

} // namespace

TranslationEditor::TranslationEditor(const EditorRegistry::Context &context, std::optional<QString> table,
                                     QWidget *parent)
    : EditorPage(parent), m_workspace(context.workspace), m_controller(context.controller),
      m_model(context.workspace, std::move(table))
{
    // The provider is looked up at each call and not stored, so the model follows a change in the
    // settings. It has to be in place before the first refresh() at the end of the constructor.
    m_model.setProviderSource([this] { return m_controller.ai().intelligenceProvider(); });
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header.
    auto *header = new QWidget(this);
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(16, 12, 16, 12);
    headerLine->setSpacing(12);
    headerLine->addWidget(new SymbolTile(QStringLiteral("globe"), 40, 9, header), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = ReportViewKit::label(QString(), TextStyle::title3, Tone::primary, FontWeight::semibold, header);
    m_subtitle = ReportViewKit::label(QString(), TextStyle::callout, Tone::secondary, FontWeight::regular, header);
    m_subtitle->setWordWrap(true);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    headerLine->addLayout(titles, 1);
    headerLine->addSpacing(12);
    m_headerAdd = makeAddLanguage(header);
    headerLine->addWidget(m_headerAdd, 0, Qt::AlignVCenter);
    QStringList filterTitles;
    QStringList filterValues;
    // Titles and values are matched by position, so both lists must grow together in the same
    // order.
    for (const Filter filter : TranslationEditorModel::allFilters()) {
        filterTitles.append(T(TranslationEditorModel::title(filter)));
        filterValues.append(filterValue(filter));
    }
    m_filter = new SoftSegments(filterTitles, filterValues, filterValue(Filter::all), header);
    m_filter->setFixedSize(m_filter->sizeHint());
    // Only the value comes back from the control, so it is compared with the value of each filter
    // to find the one meant.
    connect(m_filter, &SoftSegments::valueChosen, this, [this](const QString &value) {
        for (const Filter filter : TranslationEditorModel::allFilters()) {
            if (filterValue(filter) == value)
                m_model.setFilter(filter);
        }
        refresh();
    });
    headerLine->addWidget(m_filter, 0, Qt::AlignVCenter);
    m_fill = new QToolButton(header);
    m_fill->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fill->setIcon(symbolIcon(QStringLiteral("wand.and.stars"), this));
    m_fillMenu = new QMenu(m_fill);
    connect(m_fill, &QToolButton::clicked, this, [this] {
        const std::optional<Language> language = m_model.currentLanguage();
        if (!language)
            return;
        // Asked anew at the click and not remembered from the last drawing, so the decision rests
        // on what the model says now. In the menu form the menu's own actions start the fill, and
        // this handler does nothing.
        const TranslationEditorModel::FillControl control = m_model.fillControl(*language);
        if (!control.isMenu && control.isEnabled && control.buttonMachine)
            m_model.scheduleFill({*language}, *control.buttonMachine, false);
    });
    headerLine->addWidget(m_fill, 0, Qt::AlignVCenter);
    outer->addWidget(header);

    // The language strip.
    m_stripArea = new QScrollArea(this);
    m_stripArea->setFrameShape(QFrame::NoFrame);
    m_stripArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stripArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stripArea->setWidgetResizable(true);
    // Made without a parent because setWidget() below takes ownership. The layout has to be
    // installed before that call, as Qt requires for the contents to show.
    m_strip = new QWidget;
    m_chipLine = new QHBoxLayout(m_strip);
    m_chipLine->setContentsMargins(16, 0, 16, 10);
    m_chipLine->setSpacing(6);
    m_stripAdd = makeAddLanguage(m_strip);
    m_stripAdd->setAutoRaise(true);
    m_chipLine->addWidget(m_stripAdd);
    // The line ends with the add button and this stretch. refresh() inserts the chips before both,
    // counting from 0.
    m_chipLine->addStretch(1);
    m_stripArea->setWidget(m_strip);
    outer->addWidget(m_stripArea);
    outer->addWidget(ReportViewKit::divider(Qt::Horizontal, this));

    // The content: a placard or the grid.
    m_content = new QStackedWidget(this);
    m_placardPage = new QWidget(m_content);
    auto *placardStack = new QVBoxLayout(m_placardPage);
    placardStack->addStretch(1);
    m_placard = new EmptyStateView(m_placardPage);
    // A sentence of a placard reads best at the width of a short paragraph. The placard sits
    // between stretches rather than aligned in its column: an aligned widget gets only its
    // size hint, which leaves a wrapped sentence a few words wide and cut off below.
    m_placard->setMaximumWidth(520);
    auto *placardLine = new QHBoxLayout;
    placardLine->addStretch(1);
    // The factor of 100 against 1 on each side gives the placard nearly the whole width until it
    // reaches its maximum of 520. In a wider page the two stretches share what is left and keep it
    // centred.
    placardLine->addWidget(m_placard, 100);
    placardLine->addStretch(1);
    placardStack->addLayout(placardLine);
    m_placardAdd = makeAddLanguage(m_placardPage);
    placardStack->addWidget(m_placardAdd, 0, Qt::AlignHCenter);
    placardStack->addStretch(1);
    m_content->addWidget(m_placardPage);

    m_gridModel = new TranslationEditorGrid(context.document<TranslationsDocument>(), this);
    auto *grid = new TranslationGridView(m_content);
    // The row is enough, since the view calls this only for the language column.
    grid->confirm = [this](const QModelIndex &index) { m_gridModel->confirm(index.row()); };
    m_grid = grid;
    // Must come before the column widths below: a header has no sections to resize until its view
    // has a model.
    m_grid->setModel(m_gridModel);
    // A view does not own its delegates, so both are made children of the grid and go with it.
    m_delegate = new TranslationCellDelegate(m_grid);
    m_grid->setItemDelegateForColumn(TranslationEditorGrid::languageColumn, m_delegate);
    m_grid->setItemDelegateForColumn(TranslationEditorGrid::baseColumn, new BaseTextDelegate(m_grid));
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // One click, or moving the current cell, is enough to open a field. Switching selection off
    // does not hinder this, because the current cell moves independently of the selection.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setShowGrid(false);
    m_grid->setAlternatingRowColors(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(28);
    // Fixed rows stay at 28 whatever the delegates' size hints say, and no row has to be measured.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *columns = m_grid->horizontalHeader();
    columns->setMinimumSectionSize(120);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // The last column takes the width the others leave, so only the first two get a starting width
    // below.
    columns->setStretchLastSection(true);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    m_content->addWidget(m_grid);
    outer->addWidget(m_content, 1);
    // The first show sets the column widths; a refresh keeps the developer's.
    columns->resizeSection(TranslationEditorGrid::whereColumn, 170);
    columns->resizeSection(TranslationEditorGrid::baseColumn, 330);

    // Drawn again after any change of a translation, of the texts or of the chosen language.
    connect(&m_workspace, &ProjectWorkspace::translationsGenerationChanged, this, &TranslationEditor::refreshWhenShown);
    connect(&m_workspace, &ProjectWorkspace::draftTranslationLanguagesChanged, this,
            &TranslationEditor::refreshWhenShown);
    connect(&m_workspace, &ProjectWorkspace::translationEditorLanguageChanged, this,
            &TranslationEditor::refreshWhenShown);
    connect(&m_workspace, &ProjectWorkspace::baseLanguageChanged, this, &TranslationEditor::refreshWhenShown);
    // The casts give the list one element type; five different pointer types could not be deduced
    // into one. Each of these documents holds texts that may appear in the grid, so a change in
    // one calls for collecting them again.
    for (WorkspaceDocument *document :
         {static_cast<WorkspaceDocument *>(&context.document<FormsDocument>()),
          static_cast<WorkspaceDocument *>(&context.document<MenuBarDocument>()),
          static_cast<WorkspaceDocument *>(&context.document<ReportsDocument>()),
          static_cast<WorkspaceDocument *>(&context.document<FormScriptsDocument>()),
          static_cast<WorkspaceDocument *>(&context.document<ApplicationScriptsDocument>())})
        connect(document, &WorkspaceDocument::changed, this, &TranslationEditor::refreshWhenShown);
    connect(&m_controller.ai(), &AISettings::providerChanged, this, &TranslationEditor::refreshWhenShown);
    // Draws once before the page is shown and clears the stale mark, so the first showEvent() does
    // not collect the texts again unless something changed in between.
    refresh();
}

TranslationEditor::~TranslationEditor() = default;

void TranslationEditor::registerIn(EditorRegistry &registry)
{
    registry.setEditor(EditorRegistry::Editor::translations,
                       [](const EditorRegistry::Context &context, const EditorTab &tab) {
                           // Made without a parent, so whoever asks the registry for the page has
                           // to place it. The tab's table is passed on as it is; an empty one
                           // stands for the application's own module.
                           return new TranslationEditor(context, tab.table());
                       });
}

// A page can be reused for another tab. Only a different table resets the filter, and then both
// the model and the control must be set, or the control would show a filter that is not applied.
// Coming back to the same table keeps the filter.
void TranslationEditor::showTab(const EditorTab &tab)
{
    if (tab.table() != m_model.table()) {
        m_model.setTable(tab.table());
        m_model.setFilter(Filter::all);
        m_filter->setValue(filterValue(Filter::all));
    }
    refresh();
}

QList<QAbstractButton *> TranslationEditor::chips() const
{
    QList<QAbstractButton *> chips;
    for (int index = 0; index < m_chipLine->count(); ++index) {
        // The line also holds the add button and the stretch, whose widget() is null; the cast
        // turns both into null. It is a dynamic_cast because LanguageChip has no Q_OBJECT, which
        // qobject_cast needs. The returned list is a copy, so refresh() can take chips out of the
        // line while walking it.
        if (auto *chip = dynamic_cast<LanguageChip *>(m_chipLine->itemAt(index)->widget()))
            chips.append(chip);
    }
    return chips;
}

QWidget *TranslationEditor::shownContent() const
{
    return m_content->currentWidget();
}

void TranslationEditor::showEvent(QShowEvent *event)
{
    EditorPage::showEvent(event);
    // However many changes came while the page was hidden, they cost one refresh here.
    if (m_isStale)
        refresh();
}

void TranslationEditor::refreshWhenShown()
{
    // A hidden tab collects nothing; it draws when it shows again.
    if (isVisible())
        refresh();
    else
        m_isStale = true;
}

QToolButton *TranslationEditor::makeAddLanguage(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(T(QStringLiteral("Add Language")));
    button->setIcon(symbolIcon(QStringLiteral("plus"), this));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    // The menu starts empty and is filled by refresh() through fillAddLanguageMenu(). A tool
    // button does not own the menu it is given, so the menu is made its child.
    button->setMenu(new QMenu(button));
    return button;
}

void TranslationEditor::fillAddLanguageMenu(QMenu *menu)
{
    // Each refresh fills the same menu again, so without clearing, every language would be listed
    // once more each time.
    menu->clear();
    for (const Language language : m_model.addableLanguages()) {
        menu->addAction(TranslationEditorModel::label(language), this,
                        [this, language] { m_model.addLanguage(language); });
    }
}

// Switches one button between two forms. As a plain button its click goes to the handler set in
// the constructor; as a menu it opens at once and each action starts its own fill.
void TranslationEditor::showFillControl(Language language)
{
    const TranslationEditorModel::FillControl control = m_model.fillControl(language);
    m_fill->setText(control.label);
    m_fill->setToolTip(control.help);
    m_fill->setEnabled(control.isEnabled);
    QMenu *menu = m_fillMenu;
    menu->clear();
    // The plain button has no menu, and so no menu arrow either.
    m_fill->setMenu(control.isMenu ? menu : nullptr);
    m_fill->setPopupMode(control.isMenu ? QToolButton::InstantPopup : QToolButton::DelayedPopup);
    if (!control.isMenu)
        return;
    // A lambda cannot name itself, so it receives itself as the last argument to descend into
    // submenus. The written return type is needed, because the recursive call comes before a type
    // could be deduced.
    const auto addItems = [this](QMenu *into, const QList<TranslationEditorModel::FillItem> &items,
                                 const auto &self) -> void {
        for (const TranslationEditorModel::FillItem &item : items) {
            switch (item.kind) {
            case TranslationEditorModel::FillItem::Kind::divider: into->addSeparator(); break;
            case TranslationEditorModel::FillItem::Kind::submenu: {
                QMenu *submenu = into->addMenu(item.title);
                self(submenu, item.items, self);
                break;
            }
            case TranslationEditorModel::FillItem::Kind::action:
                // The item is captured by value: the list belongs to the local control, which is
                // gone by the time the developer picks an action.
                into->addAction(symbolIcon(item.symbol, this), item.title, this,
                                [this, item] { m_model.scheduleFill(item.languages, item.machine, false); });
                break;
            }
        }
    };
    addItems(menu, control.items, addItems);
}

void TranslationEditor::refresh()
{
    m_isStale = false;
    // The provider goes in before the model refreshes, and both come before anything is read, so
    // that titles, counts, the fill control and the rows all describe the same moment.
    m_model.setProvider(m_controller.ai().provider());
    m_model.refresh();

    m_title->setText(m_model.titleText());
    m_subtitle->setText(m_model.subtitleText());
    const std::optional<Language> current = m_model.currentLanguage();
    const QList<Language> languages = m_model.languages();
    const bool addable = !m_model.addableLanguages().isEmpty();
    const QString addHelp = m_model.addLanguageHelp();
    // The three buttons offer the same languages. With none left to add they are disabled, and the
    // tooltip still gives the model's help.
    for (QToolButton *add : {m_headerAdd, m_stripAdd, m_placardAdd}) {
        fillAddLanguageMenu(add->menu());
        add->setEnabled(addable);
        add->setToolTip(addHelp);
    }

    // The header offers either the add button or the filter and fill controls, since the latter
    // two need a language to work on.
    m_headerAdd->setVisible(!current);
    m_filter->setVisible(current.has_value());
    m_fill->setVisible(current.has_value());
    if (current)
        showFillControl(*current);

    // The chips, made anew: they are cheap, and their faces follow the counts.
    for (QAbstractButton *chip : chips()) {
        // Taken out of the line at once, so that the new chips count from 0 again. Deletion waits
        // for the event loop, because this refresh may have been set off by the click of one of
        // these very chips; hiding keeps the old one from being seen until then.
        m_chipLine->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    for (qsizetype index = 0; index < languages.size(); ++index) {
        const Language language = languages.at(index);
        // An empty current language equals none of them, so then no chip is drawn as selected.
        auto *chip = new LanguageChip(language, current == language, m_model.attentionCount(language), m_strip);
        chip->setToolTip(m_model.chipHelp(language));
        connect(chip, &QAbstractButton::clicked, this, [this, language] { m_model.choose(language); });
        // With three languages the chips take places 0 to 2, and the add button moves to 3 with
        // the stretch behind it.
        m_chipLine->insertWidget(int(index), chip);
    }
    m_stripArea->setVisible(!languages.isEmpty());
    // Measured after the chips are in place. The scroll bars are off, so an area lower than the
    // strip would cut the chips without a visible way to reach the rest.
    m_stripArea->setFixedHeight(m_strip->sizeHint().height());

    // The placard has precedence over the grid: when the model gives one, the grid is hidden even
    // if it has rows.
    if (const std::optional<TranslationEditorModel::Placard> placard = m_model.placard()) {
        m_placard->setContent(placard->symbol, placard->label, placard->description);
        m_placardAdd->setVisible(placard->offersAddLanguage);
        m_content->setCurrentWidget(m_placardPage);
    } else {
        m_content->setCurrentWidget(m_grid);
    }
    // Rows belong to a language, so without one the grid's model is left as it was. With one it is
    // filled even behind a placard.
    if (current)
        m_gridModel->show(m_model.rows(current), *current, m_model.baseColumnHeader());
}

} // namespace brevastol

#include "moc_TranslationEditor.cpp"
