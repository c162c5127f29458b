/*
 * Builds the export dialog's widgets once, in the constructor, and afterwards copies the model's
 * state into them. What the user clicks, types or drags goes to the model as a call; when the
 * model emits changed, refresh() redraws the preview, the saved exports, the settings and the
 * naming prompt from it. The view's own record of what it drew is m_shownPreview, which spares a
 * redraw from reading the same records again. The widgets have to exist before the first
 * refresh(), which uses nearly all of them unchecked.
 */
#include "Transfer/Views/ExportDialogView.h"

#include "Data/DatabaseSession.h"
#include "Data/RecordValueReader.h"
#include "Kit/LookColors.h"
#include "Transfer/Views/TransferDialogFrame.h"
#include "Transfer/Views/TransferFieldList.h"
#include "Transfer/Views/TransferFormatControls.h"
#include "Transfer/Views/TransferNamingPrompt.h"
#include "Transfer/Views/TransferPresetList.h"
#include "Kit/Views/TransferViewStyle.h"
#include "Support/RuntimeText.h"
#include "Transfer/ExportDialogModel.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brevastol {

using namespace TransferViewStyle;

// The order of the steps matters: makePreview() and makeSettings() create the widgets that
// refresh() writes to, and several of those pointers have no initial value. So the first refresh()
// comes last, once the prompt exists as well.
ExportDialogView::ExportDialogView(ExportDialogModel &model, bool livePreview, std::function<void()> dismiss,
                                   QWidget *parent)
    : QWidget(parent), m_model(model), m_livePreview(livePreview), m_dismiss(std::move(dismiss))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new TransferDialogFrame(QStringLiteral("square.and.arrow.up"), TransferDialogFrame::exportTint(), this);
    layout->addWidget(m_frame);
    m_frame->setPreview(makePreview());

    auto *body = new QWidget(this);
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    // With no store of saved exports m_presetList stays null, and refresh() skips it.
    if (m_model.presets())
        m_presetList = TransferPresetList::attach({QStringLiteral("square.and.arrow.up"), QStringLiteral("Save this export"),
                                               QStringLiteral("Remove the chosen export"),
                                               QStringLiteral("More with saved exports"), T(QStringLiteral("Save this export…")),
                                               T(QStringLiteral("Duplicate the chosen one"))}, m_model, bodyLayout, body);
    // Only the settings scroll; the saved exports beside them sit outside the scroll area and stay
    // in place.
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(makeSettings());
    bodyLayout->addWidget(scroll, 1);
    m_frame->setContent(body);

    m_prompt = new TransferNamingPrompt(
        {T(QStringLiteral("Save this export")), QString(), T(QStringLiteral("For the accountant")), true}, this);
    connect(m_prompt, &TransferNamingPrompt::nameEdited, this, [this](const QString &name) { m_model.setNewName(name); });
    connect(m_prompt, &TransferNamingPrompt::saveTriggered, this, [this] { m_model.saveNamed(); });
    connect(m_prompt, &TransferNamingPrompt::cancelTriggered, this, [this] { m_model.cancelNaming(); });

    connect(m_frame, &TransferDialogFrame::primaryTriggered, this, &ExportDialogView::writeFile);
    // Shared by the frame's dismiss signal and the model's own request to close. Calling an empty
    // std::function throws, so a view made without one ignores both.
    const auto close = [this] {
        if (m_dismiss)
            m_dismiss();
    };
    connect(m_frame, &TransferDialogFrame::dismissTriggered, this, close);
    connect(&m_model, &ExportDialogModel::dismissRequested, this, close);
    connect(&m_model, &ExportDialogModel::changed, this, &ExportDialogView::refresh);
    // The first fill: until the model reports a change, nothing else would put its texts into the
    // widgets.
    refresh();
}

QTreeWidget *ExportDialogView::fieldList() const
{
    return m_fields;
}

// Tells the model that the view has appeared, but only when the program shows it. Spontaneous show
// events come from the window system, for example when a minimised window is restored, and do not
// count as a new appearance. Hiding and showing the view from code calls appear() again.
void ExportDialogView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model.appear();
}

// Creates either the live table or the two placeholder labels and leaves the pointers of the other
// kind null. refreshPreview() tells the two modes apart by m_table alone, so that pointer must
// stay null when there is no live preview.
QWidget *ExportDialogView::makePreview()
{
    auto *holder = new QWidget(this);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(14, 8, 14, 8);
    if (m_livePreview) {
        m_table = new QTableWidget(holder);
        m_table->setFixedHeight(170);
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::SingleSelection);
        m_table->setWordWrap(false);
        m_table->verticalHeader()->hide();
        // Dragging a header section changes only its visual position in the table;
        // previewColumnMoved() turns that into a new order in the model.
        m_table->horizontalHeader()->setSectionsMovable(true);
        m_table->horizontalHeader()->setDefaultSectionSize(130);
        m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // A row holds one line of text plus 6 pixels, so a font 16 pixels high gives rows of 22.
        // Word wrap is off, so no cell needs more.
        m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
        connect(m_table->horizontalHeader(), &QHeaderView::sectionMoved, this, &ExportDialogView::previewColumnMoved);
        layout->addWidget(m_table);
        return holder;
    }
    const LookColors colors = LookColors::from(palette());
    auto *placeholder = new QWidget(holder);
    placeholder->setFixedHeight(140);
    auto *placeLayout = new QVBoxLayout(placeholder);
    placeLayout->setAlignment(Qt::AlignCenter);
    placeLayout->setSpacing(6);
    placeLayout->addWidget(symbolLabel(QStringLiteral("square.and.arrow.up"), colors.secondaryLabel, 30, placeholder), 0,
                           Qt::AlignHCenter);
    m_placeholderLabel = new QLabel(placeholder);
    QFont title = m_placeholderLabel->font();
    title.setWeight(QFont::DemiBold);
    // Scaled from the inherited size instead of fixed, so it follows the dialog's font: 13 points
    // become 14.95.
    title.setPointSizeF(title.pointSizeF() * 1.15);
    m_placeholderLabel->setFont(title);
    placeLayout->addWidget(m_placeholderLabel, 0, Qt::AlignHCenter);
    m_placeholderDescription = new QLabel(placeholder);
    setTextColor(m_placeholderDescription, colors.secondaryLabel);
    placeLayout->addWidget(m_placeholderDescription, 0, Qt::AlignHCenter);
    layout->addWidget(placeholder);
    return holder;
}

// Builds the three groups and wires their controls to the model's setters. The radio buttons get
// no text here and the format controls no values; both come with refreshSettings(), so the pane is
// not ready to show before the first refresh().
QWidget *ExportDialogView::makeSettings()
{
    const LookColors colors = LookColors::from(palette());
    auto *pane = new QWidget(this);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(18, 14, 18, 18);
    layout->setSpacing(14);

    auto *what = new QGroupBox(T(QStringLiteral("What")), pane);
    auto *whatForm = new QFormLayout(what);
    auto *choices = new QVBoxLayout;
    m_selectionChoice = new QRadioButton(what);
    m_everythingChoice = new QRadioButton(what);
    choices->addWidget(m_selectionChoice);
    choices->addWidget(m_everythingChoice);
    whatForm->addRow(QStringLiteral("Write"), choices);
    // Makes the two choices exclude each other, so checking one in refreshSettings() also unchecks
    // the other.
    auto *group = new QButtonGroup(what);
    group->addButton(m_selectionChoice);
    group->addButton(m_everythingChoice);
    // clicked is emitted for a click and not for setChecked(), so a redraw can set the buttons
    // without sending the scope back to the model.
    connect(m_selectionChoice, &QRadioButton::clicked, this,
            [this] { m_model.setScope(ExportDialogModel::Scope::selection); });
    connect(m_everythingChoice, &QRadioButton::clicked, this,
            [this] { m_model.setScope(ExportDialogModel::Scope::everything); });
    layout->addWidget(what);

    auto *how = new QGroupBox(T(QStringLiteral("How")), pane);
    auto *howLayout = new QVBoxLayout(how);
    auto *howForm = new QFormLayout;
    howForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_formatControls = new TransferFormatControls(howForm, how);
    howLayout->addLayout(howForm);
    auto *howFooter = new QLabel(
        QStringLiteral("Numbers and dates are written the way a file spells them — a point for the decimal, ISO dates — never the way this computer shows them. A CSV with a comma for a decimal point is one every other program reads wrongly."),
        how);
    howFooter->setWordWrap(true);
    howFooter->setFont(captionFont(font()));
    setTextColor(howFooter, colors.secondaryLabel);
    howLayout->addWidget(howFooter);
    layout->addWidget(how);
    connect(m_formatControls, &TransferFormatControls::formatChosen, this, [this](TransferFormat f) { m_model.setFormat(f); });
    connect(m_formatControls, &TransferFormatControls::encodingChosen, this, [this](TransferEncoding e) { m_model.setEncoding(e); });
    connect(m_formatControls, &TransferFormatControls::delimiterChosen, this, [this](const QString &d) { m_model.setDelimiter(d); });
    connect(m_formatControls, &TransferFormatControls::headerRowChosen, this, [this](bool on) { m_model.setHasHeaderRow(on); });

    auto *fields = new QGroupBox(pane);
    auto *fieldsLayout = new QVBoxLayout(fields);
    auto *fieldsHead = new QHBoxLayout;
    auto *fieldsTitle = new QLabel(T(QStringLiteral("Fields")), fields);
    QFont bold = fieldsTitle->font();
    bold.setWeight(QFont::DemiBold);
    fieldsTitle->setFont(bold);
    fieldsHead->addWidget(fieldsTitle);
    fieldsHead->addStretch(1);
    // Adds a flat button in the accent colour after the stretch, at the right end of the heading,
    // and returns it to be connected. It captures the layout and the colours by reference, so it
    // can be used only while this function runs.
    const auto link = [&](const QString &text) {
        auto *button = new QPushButton(text, fields);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        setTextColor(button, colors.accent);
        // A push button draws its text in the ButtonText role, so the accent colour has to be set
        // there too.
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, colors.accent);
        button->setPalette(palette);
        fieldsHead->addWidget(button);
        return button;
    };
    connect(link(T(QStringLiteral("All"))), &QPushButton::clicked, this, [this] { m_model.chooseAll(); });
    connect(link(T(QStringLiteral("None"))), &QPushButton::clicked, this, [this] { m_model.chooseNone(); });
    fieldsLayout->addLayout(fieldsHead);
    m_fields = new TransferFieldList(m_model, fields);
    fieldsLayout->addWidget(m_fields);
    auto *fieldsFooter = new QLabel(QStringLiteral("The order here is the order the columns are written in — drag a row to change it."), fields);
    fieldsFooter->setWordWrap(true);
    fieldsFooter->setFont(captionFont(font()));
    setTextColor(fieldsFooter, colors.secondaryLabel);
    fieldsLayout->addWidget(fieldsFooter);
    layout->addWidget(fields);
    layout->addStretch(1);
    return pane;
}

// Cancelling the file dialog gives an empty path, and then the model is not asked to export
// anything. Otherwise the chosen path is passed on as it is.
void ExportDialogView::writeFile()
{
    const QString path = QFileDialog::getSaveFileName(this, QString(), m_model.suggestedFileName());
    if (!path.isEmpty())
        m_model.runExport(path);
}

// Runs on each changed signal, also while the user types a name, so the costly part guards itself:
// the preview compares a key before it reads records. The model's setters are not called from
// here, since a setter that emits changed would start another redraw inside this one.
void ExportDialogView::refresh()
{
    m_frame->setTitle(m_model.title());
    m_frame->setSubtitle(m_model.subtitle());
    m_frame->setFooter(ExportDialogModel::footer());
    m_frame->setPrimary(ExportDialogModel::primaryTitle(), m_model.isPrimaryEnabled());
    refreshPreview();
    if (m_presetList)
        m_presetList->display(m_model.savedEntries(), m_model.chosenSaved(), m_model.removableName().has_value());
    refreshSettings();
    refreshNaming();
}

// Without a table only the two placeholder texts are set. With one, the records are read through
// the model's session and turned into text cell by cell, but only when the key built below differs
// from that of the last fill.
void ExportDialogView::refreshPreview()
{
    if (!m_table) {
        m_placeholderLabel->setText(m_model.placeholderLabel());
        m_placeholderDescription->setText(m_model.placeholderDescription());
        return;
    }
    const QStringList columns = m_model.previewColumnNames();
    // Read again only when the records or the columns may differ.
    const QStringList shown{QString::number(m_model.previewReloads()),
                            QString::number(int(m_model.scope())), QString::number(m_model.totalRows()),
                            columns.join(QLatin1Char('\n'))};
    // If previewReloads() goes from 4 to 5, the first entry differs and the records are read
    // again, even with the same scope, row count and columns. A redraw caused by a typed name
    // leaves all four entries alike and ends here, which also keeps the table's scroll position
    // and selection.
    if (shown == m_shownPreview)
        return;
    // Stored before the read, so a query that fails is not repeated on each redraw but only once
    // the key changes.
    m_shownPreview = shown;
    QList<RecordPointer> records;
    try {
        records = m_model.session().records(m_model.previewQuery());
    } catch (const BrevastolError &) {
        // A preview that cannot be read stays empty; the export says what is wrong.
    }
    // Keeps the header silent while its columns are removed and added, so the rebuild cannot reach
    // previewColumnMoved() as if the user had dragged a column.
    const QSignalBlocker blocker(m_table->horizontalHeader());
    m_table->clear();
    // A fresh header, so the columns stand in the model's order again after a drag.
    m_table->setColumnCount(0);
    m_table->setColumnCount(int(columns.size()));
    m_table->setHorizontalHeaderLabels(columns);
    m_table->setRowCount(int(records.size()));
    // The table takes ownership of each item. The column name serves both as the header label and
    // as the name the value is read by, and previewColumnMoved() reads it back from the label, so
    // the labels must stay the plain names.
    for (qsizetype r = 0; r < records.size(); ++r) {
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QString text = RecordValueReader::text(columns.at(c), *records.at(r), m_model.session());
            m_table->setItem(int(r), int(c), new QTableWidgetItem(text));
        }
    }
}

// Collects the header labels in their visible order and passes them to the model. With columns A,
// B, C and C dragged to the front, the visual places 0, 1, 2 map to the logical columns 2, 0, 1,
// which gives C, A, B.
void ExportDialogView::previewColumnMoved()
{
    QHeaderView *header = m_table->horizontalHeader();
    QStringList order;
    for (int visual = 0; visual < header->count(); ++visual)
        order.append(m_table->horizontalHeaderItem(header->logicalIndex(visual))->text());
    // The model's answer rebuilds the table's columns, which must not happen inside the
    // header's own report of the move.
    QMetaObject::invokeMethod(this, [this, order] { m_model.rearrangePreview(order); }, Qt::QueuedConnection);
}

void ExportDialogView::refreshSettings()
{
    {
        // The buttons' signals are held back only while the model's state is copied in; the inner
        // braces end that before the other controls are refreshed.
        const QSignalBlocker selectionBlocker(m_selectionChoice);
        const QSignalBlocker everythingBlocker(m_everythingChoice);
        // The choice is hidden, not removed, when the model offers no selection, so it can come
        // back on a later redraw.
        m_selectionChoice->setVisible(m_model.offersSelection());
        m_selectionChoice->setText(m_model.selectionChoiceTitle());
        m_everythingChoice->setText(m_model.everythingChoiceTitle());
        (m_model.scope() == ExportDialogModel::Scope::selection ? m_selectionChoice : m_everythingChoice)->setChecked(true);
    }
    m_formatControls->display(m_model.options());
    m_fields->refresh();
}

// Makes the prompt follow isNaming(): it is hidden once naming has ended, and otherwise updated
// and, if need be, opened. The name field gets the focus only on opening, so later redraws do not
// take it away from where the user has moved it.
void ExportDialogView::refreshNaming()
{
    if (!m_model.isNaming()) {
        if (m_prompt->isVisible())
            m_prompt->hide();
        return;
    }
    // Filled before open(), so the prompt does not come up with the name or the problem from last
    // time.
    m_prompt->display(m_model.newName(), m_model.namingProblem(), m_model.canSaveNewName());
    if (!m_prompt->isVisible()) {
        m_prompt->open();
        m_prompt->nameField()->setFocus();
    }
}

} // namespace brevastol

#include "moc_ExportDialogView.cpp"
