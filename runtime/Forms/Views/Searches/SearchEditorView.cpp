/*
 * Puts a search editor on screen for a SearchEditorModel: a record preview, the saved searches,
 * the blocks of rules, the full-text input and the sort order. The widgets do not update each
 * other. They call the model, its changed signal runs refresh, and refresh carries the model's
 * state back to the widgets. The constructor builds the fixed parts once; block cards are built
 * again only when the list of block ids changes. The model is held by reference and has to outlive
 * the view.
 */
#include "Forms/Views/Searches/SearchEditorView.h"

#include "Kit/EditorTint.h"
#include "Kit/LookColors.h"
#include "Forms/Searches/SearchEditorModel.h"
#include "Forms/Views/Searches/BlockCard.h"
#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/EditorProblemAlert.h"
#include "Kit/Views/EditorMasterDetail.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/EditorViewKit.h"
#include "Forms/Views/Lists/RecordTableView.h"
#include "Forms/Views/Searches/SortFieldRows.h"
#include "Kit/Views/SymbolImage.h"
#include "Transfer/Views/TransferNamingPrompt.h"
#include "Kit/Views/TransferViewStyle.h"
#include "Support/RuntimeText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

QLabel *sectionHeading(const QString &text, QWidget *parent)
{
    auto *heading = new QLabel(text, parent);
    QFont font = TransferViewStyle::captionFont(parent->font());
    font.setPointSizeF(font.pointSizeF() * 0.92);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    TransferViewStyle::setTextColor(heading, LookColors::from(parent->palette()).secondaryLabel);
    return heading;
}

// Both dividers have the same stretch, which keeps the word in the middle at any width.
QWidget *orSeparator(QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new EditorDivider(Qt::Horizontal, line), 1);
    auto *word = new QLabel(T(QStringLiteral("or")), line);
    QFont font = TransferViewStyle::captionFont(parent->font());
    font.setWeight(QFont::DemiBold);
    word->setFont(font);
    TransferViewStyle::setTextColor(word, LookColors::from(parent->palette()).secondaryLabel);
    layout->addWidget(word);
    layout->addWidget(new EditorDivider(Qt::Horizontal, line), 1);
    return line;
}

} // namespace

SearchEditorView::SearchEditorView(SearchEditorModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    RecordTableView::Options options;
    options.allowsMultipleSelection = true;
    options.isInert = true;
    m_preview = new RecordTableView(model.runtime(), model.previewQuery(), model.previewColumns(), options);
    m_previewFrame = new QWidget;
    auto *previewLayout = new QVBoxLayout(m_previewFrame);
    previewLayout->setContentsMargins(14, 8, 14, 8);
    previewLayout->addWidget(m_preview);

    // makeEditor creates the block layout, the full-text input and the sort rows that refresh
    // uses, so it has to run before the first refresh.
    QWidget *editor = makeEditor();
    m_masterDetail = EditorViewKit::savedList(m_model, QStringLiteral("Save this search"),
                                              QStringLiteral("Remove the chosen search"), 200,
                                              QStringLiteral("More with saved searches"),
                                              T(QStringLiteral("Save this search…")), EditorViewKit::verticalScroll(editor));

    // The label of the primary button is passed only if the model has something to call when
    // finished; otherwise the shell gets an empty optional in its place.
    m_shell = new EditorShell(
        QStringLiteral("line.3.horizontal.decrease.circle"), model.title(), model.subtitle(), EditorTint::search(),
        model.footer(), model.hasFinished() ? std::optional(QStringLiteral("Show these")) : std::nullopt,
        model.isPrimaryEnabled(), [this] { m_model.showThese(); }, [this] { m_model.cancel(); }, m_previewFrame,
        m_masterDetail, nullptr, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    // Created here even if no name is being asked for, because refreshNaming asks the prompt on
    // each pass whether it is visible.
    m_prompt = new TransferNamingPrompt(
        {T(QStringLiteral("Save this search")),
         QStringLiteral("It appears in the list on the left, on this computer, for every window that searches ")
             + model.table() + QStringLiteral("."),
         T(QStringLiteral("Open invoices")), true},
        this);
    // The prompt only reports to the model. Whether it is open is decided in refreshNaming from
    // isNaming().
    connect(m_prompt, &TransferNamingPrompt::nameEdited, this, [this](const QString &name) { m_model.setNewName(name); });
    connect(m_prompt, &TransferNamingPrompt::saveTriggered, this, [this] { m_model.saveUnderName(); });
    connect(m_prompt, &TransferNamingPrompt::cancelTriggered, this, [this] { m_model.cancelNaming(); });

    // Connected once all the widgets exist, since refresh touches nearly all of them. The direct
    // call after it brings in the model's present state, for which no signal has come.
    connect(&m_model, &SearchEditorModel::changed, this, &SearchEditorView::refresh);
    refresh();
}

QWidget *SearchEditorView::makeEditor()
{
    auto *editor = new QWidget;
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    // Stays empty here; refreshBlocks fills it with cards and separators.
    m_blocks = new QVBoxLayout;
    m_blocks->setSpacing(16);
    column->addLayout(m_blocks);

    QPushButton *addBlock = EditorViewKit::linkButton(QStringLiteral("plus.rectangle.on.rectangle"),
                                                      T(QStringLiteral("Add an “or” block")),
                                                      LookColors::from(palette()).accent, editor);
    connect(addBlock, &QPushButton::clicked, this, [this] { m_model.addBlock(); });
    auto *addLine = new QHBoxLayout;
    addLine->addWidget(addBlock);
    addLine->addStretch(1);
    column->addLayout(addLine);
    column->addWidget(new EditorDivider(Qt::Horizontal, editor));

    auto *fullText = new QVBoxLayout;
    fullText->setSpacing(4);
    fullText->addWidget(sectionHeading(T(QStringLiteral("ACROSS EVERYTHING")), editor));
    m_fullText = new QLineEdit(editor);
    m_fullText->setPlaceholderText(m_model.fullTextPlaceholder());
    // The placeholder, this enabled state and the hint below are read once while building. refresh
    // does not update them, so a later change in the model would not show.
    m_fullText->setEnabled(m_model.hasFullTextIndex());
    // textEdited is not emitted by setText, so the text that refresh writes does not return to the
    // model as a new search.
    connect(m_fullText, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setSearchText(text); });
    fullText->addWidget(m_fullText);
    if (const std::optional<QString> hint = m_model.fullTextHint()) {
        auto *note = new QLabel(*hint, editor);
        note->setWordWrap(true);
        note->setFont(TransferViewStyle::captionFont(font()));
        TransferViewStyle::setTextColor(note, LookColors::from(palette()).secondaryLabel);
        fullText->addWidget(note);
    }
    column->addLayout(fullText);
    column->addWidget(new EditorDivider(Qt::Horizontal, editor));

    auto *sort = new QVBoxLayout;
    sort->setSpacing(6);
    sort->addWidget(sectionHeading(T(QStringLiteral("SORTED BY")), editor));
    m_sortRows = new SortFieldRows(m_model.paths(), [this](const QList<QueryOrder> &orders) { m_model.setOrders(orders); },
                                   editor);
    sort->addWidget(m_sortRows);
    m_sortHint = new QLabel(T(QStringLiteral("The first decides, the next breaks its ties.")), editor);
    m_sortHint->setFont(TransferViewStyle::captionFont(font()));
    TransferViewStyle::setTextColor(m_sortHint, LookColors::from(palette()).secondaryLabel);
    sort->addWidget(m_sortHint);
    column->addLayout(sort);
    column->addStretch(1);
    return editor;
}

void SearchEditorView::refresh()
{
    m_shell->setSubtitle(m_model.subtitle());
    m_shell->setFooter(m_model.footer());
    m_shell->setPrimaryEnabled(m_model.isPrimaryEnabled());
    // The 16 pixels make up for the layout margins of 8 above and 8 below the table: a preview
    // height of 200 gives a frame of 216.
    m_previewFrame->setFixedHeight(int(m_model.previewHeight()) + 16);
    m_preview->setQuery(m_model.previewQuery());
    m_preview->setReloadCount(m_model.previewReloads());
    refreshSaved();
    refreshBlocks();
    // An unset search text and an empty one look the same in the input, so changing between them
    // writes nothing. Equal text is skipped because setText would move the cursor to the end
    // during typing.
    const QString text = m_model.search().searchText.value_or(QString());
    if (m_fullText->text() != text)
        m_fullText->setText(text);
    // Rows that already hold the model's orders are left alone, as after an edit that came from
    // the rows themselves.
    if (m_sortRows->orders() != m_model.search().orders)
        m_sortRows->display(m_model.search().orders);
    // Breaking ties needs a second sort field, so the hint is hidden for none or one.
    m_sortHint->setVisible(m_model.search().orders.size() >= 2);
    refreshNaming();
    // Queued so that the alert starts from the event loop, after this pass and the changed signal
    // that caused it have ended, and not in the middle of them.
    if (m_model.problem() && !m_isShowingProblem)
        QMetaObject::invokeMethod(this, &SearchEditorView::showProblem, Qt::QueuedConnection);
}

void SearchEditorView::refreshSaved()
{
    // The rows are put together anew on each pass, so the view keeps no copy of the saved entries
    // that could grow stale.
    QList<EditorViewKit::SavedRow> rows;
    for (const SearchStore::Entry &entry : m_model.savedEntries()) {
        rows.append({entry.name,
                     entry.isShipped ? QStringLiteral("lock.doc") : QStringLiteral("line.3.horizontal.decrease"),
                     entry.isShipped ? QStringLiteral("Came with the application — duplicate it to change it.")
                                     : QStringLiteral("Yours. Saving again overwrites it.")});
    }
    EditorViewKit::showSaved(*m_masterDetail, rows, m_model.chosenSaved(), m_model.canRemoveChosen());
}

void SearchEditorView::refreshBlocks()
{
    const QList<SavedSearch::Block> &blocks = m_model.search().blocks;
    QList<QUuid> ids;
    for (const SavedSearch::Block &block : blocks)
        ids.append(block.id);
    // The ids are compared in order, so adding, removing or moving a block rebuilds the cards. An
    // edit inside a block that keeps its id leaves the cards, and with them the input being typed
    // in, in place.
    if (ids != m_shownBlocks) {
        // m_cards holds plain pointers to widgets in m_blocks, so both are emptied together.
        m_cards.clear();
        EditorViewKit::clearLayout(m_blocks);
        QWidget *host = m_blocks->parentWidget();
        for (qsizetype index = 0; index < blocks.size(); ++index) {
            // Three blocks give three cards with two separators between them. Positions in the
            // layout therefore differ from block indexes, and cards are reached through m_cards.
            if (index > 0)
                m_blocks->addWidget(orSeparator(host));
            // The callbacks capture the block's position, which holds until the list of ids
            // changes; the rebuild then creates cards with new positions.
            auto *card = new BlockCard(
                m_model.paths(), [this](const QString &path) { return m_model.field(path); },
                [this, index](const SavedSearch::Block &block) { m_model.replaceBlock(block, index); },
                [this, index] { m_model.removeBlock(index); }, host);
            m_blocks->addWidget(card);
            m_cards.append(card);
        }
        m_shownBlocks = ids;
    }
    // Runs for new and kept cards alike, since a new card is empty until its first display. Cards
    // and blocks match in number here. With a single block the second argument is false, so the
    // last block offers no removal.
    for (qsizetype index = 0; index < m_cards.size(); ++index)
        m_cards.at(index)->display(blocks.at(index), blocks.size() >= 2);
}

void SearchEditorView::refreshNaming()
{
    if (!m_model.isNaming()) {
        if (m_prompt->isVisible())
            m_prompt->hide();
        return;
    }
    // The content is set before opening, so the prompt appears with the current name and warning.
    // The visibility check keeps a prompt that is already up from being opened again on later
    // passes.
    m_prompt->display(m_model.newName(), m_model.shippedNameWarning(), m_model.canSaveNewName());
    if (!m_prompt->isVisible())
        m_prompt->open();
}

void SearchEditorView::showProblem()
{
    // The flag passed along is the one refresh checks before it queues another call.
    EditorProblemAlert::showOnce(window(), m_model, m_isShowingProblem);
}

} // namespace brevastol

#include "moc_SearchEditorView.cpp"
