/*
 * Lets the user pick an exported file, look over and adjust the table it would become, and import
 * it. MoveInSheetState holds the path, the analysis, the edits and the problems; the widgets show
 * that state and hand edits back to it. Updates come in two strengths: rebuildContent() replaces
 * the scrolled content after a file was chosen or an import failed, while refresh() adjusts the
 * existing widgets after an edit, so the field being typed in keeps its focus and cursor. The
 * member pointers into the content are good until the next rebuildContent().
 */
#include "movein/MoveInSheet.h"

#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/SymbolImage.h"
#include "Schema/Schema.h"
#include "movein/SheetParts.h"
#include "workspace/ProjectWorkspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Style = LookFont::TextStyle;
using Hue = LookColors::Hue;

// Sizes are in logical pixels. The sheet itself has a fixed size, so longer content scrolls.
constexpr int sheetWidth = 680;
constexpr int sheetHeight = 620;
constexpr int nameWidth = 170;
constexpr int typeWidth = 175;
constexpr int cellWidth = 110;
constexpr int previewHeight = 120;
// The opacity of a column's row while the column is switched off.
constexpr qreal dimmed = 0.4;

// A box on a softly filled rectangle with rounded corners.
class SoftBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = LookColors::from(palette()).quaternaryLabel;
        // Scales the palette's own alpha, so a fill that is already faint becomes fainter still:
        // 0.2 turns into 0.07.
        fill.setAlphaF(fill.alphaF() * 0.35);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, fill);
    }
};

QIcon typeIcon(FieldType type, const QColor &color)
{
    // No widget is at hand to ask, so this takes the application's ratio, the highest among the
    // screens; on a screen with a lower one the icon is scaled down.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap = QPixmap::fromImage(SymbolImage::image(type.symbol(), QSize(14, 14), color, ratio));
    pixmap.setDevicePixelRatio(ratio);
    return QIcon(pixmap);
}

// One cell of the preview. Each preview line is a layout of its own, so it is the fixed width that
// makes the cells stand in columns. The label has no parent until a layout takes it in.
QLabel *cell(const QString &text, const QFont &font, const QColor &color = QColor())
{
    auto *label = new QLabel;
    // Values come from the chosen file, and one that looks like markup has to appear as it is
    // written there.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setFixedWidth(cellWidth);
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, cellWidth));
    // The default colour is invalid and leaves the label in the palette's text colour.
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

// The analysis reads the whole file before the sheet can answer.
SourceAnalysis::Result analyzeWaiting(const QString &path, const TransferOptions &options)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A shared_ptr runs its deleter even for a null pointer, so the cursor is restored on each way
    // out, an exception included, and after the result has been worked out.
    const std::shared_ptr<void> restore(nullptr, [](void *) { QApplication::restoreOverrideCursor(); });
    return MoveInSheetState::defaultAnalyzer(path, options);
}

// Empties a layout that holds its widgets directly, as the preview and the problems do. Widgets
// inside a nested layout would not be deleted, so such content has to be wrapped in a widget
// first.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deleting an item leaves its widget alive and visible, so the widget is deleted
        // separately.
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
}

} // namespace

// A picker that is passed in takes the place of the file panel; without one, the state asks
// through askForFile(). The analyzer is wrapped so that the wait cursor shows while a file is
// read.
MoveInSheet::MoveInSheet(ProjectWorkspace &workspace, QWidget *parent, MoveInSheetState::FilePicker picker)
    : QDialog(parent), m_workspace(workspace),
      m_state(workspace, picker ? std::move(picker) : MoveInSheetState::FilePicker([this] { return askForFile(); }),
              analyzeWaiting)
{
    setWindowTitle(QStringLiteral("Move In from Another Program"));
    // Blocks the parent window while the sheet is open, not the other windows of the application.
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SheetParts::header(QStringLiteral("Move in from another program"),
                                         QStringLiteral("A table is built from the file, and the records are read into it.")));
    layout->addWidget(new EditorDivider(Qt::Horizontal));
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(new EditorDivider(Qt::Horizontal));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(8);
    m_choose = SheetParts::button(QStringLiteral("Choose File…"));
    m_cancel = SheetParts::button(QStringLiteral("Cancel"));
    m_build = SheetParts::button(QStringLiteral("Build Table and Import"), true);
    footer->addWidget(m_choose);
    footer->addStretch(1);
    footer->addWidget(m_cancel);
    footer->addWidget(m_build);
    layout->addLayout(footer);

    connect(m_choose, &QPushButton::clicked, this, &MoveInSheet::chooseFile);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_build, &QPushButton::clicked, this, &MoveInSheet::buildTableAndImport);
    // The table name and the fields are judged against the workspace, so a schema changed
    // elsewhere has to update the notes and the import button.
    connect(&workspace, &ProjectWorkspace::schemaChanged, this, &MoveInSheet::refresh);
    rebuildContent();
}

// Gives nothing when the panel is cancelled. The first filter, the one selected at the start,
// covers the endings of the others together.
std::optional<QString> MoveInSheet::askForFile()
{
    QFileDialog panel(this, QStringLiteral("Choose a file exported from another program."));
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setNameFilters({QStringLiteral("All supported (*.xml *.json *.csv *.tsv *.tab *.txt)"),
                          QStringLiteral("XML (*.xml)"), QStringLiteral("JSON (*.json)"),
                          QStringLiteral("Comma-separated text (*.csv)"),
                          QStringLiteral("Tab-separated text (*.tsv *.tab)"), QStringLiteral("Plain text (*.txt)")});
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().first();
}

void MoveInSheet::chooseFile()
{
    // These are copies, since choosing a file may replace what the state holds. Picking the same
    // file again with an equal outcome also counts as no change and keeps the widgets.
    const std::optional<QString> pathBefore = m_state.path();
    const std::optional<SourceAnalysis::Result> analysisBefore = m_state.analysis();
    const std::optional<BrevastolError> problemBefore = m_state.problem();
    m_state.chooseFile();
    // A cancelled panel leaves the sheet exactly as it was, scroll position included.
    if (m_state.path() == pathBefore && m_state.analysis() == analysisBefore && m_state.problem() == problemBefore)
        return;
    rebuildContent();
}

void MoveInSheet::buildTableAndImport()
{
    // Checked here as well as through the button's enabling, so that a direct call cannot start an
    // import the state would not allow.
    if (!m_state.canImport())
        return;
    m_build->setText(QStringLiteral("Importing…"));
    m_build->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool built = m_state.buildTableAndImport();
    // Override cursors form a stack, so the one set above is taken off before the sheet closes or
    // shows an error.
    QApplication::restoreOverrideCursor();
    // Success closes the sheet. After a failure the rebuilt content shows the state's problem as
    // an error line, and the refresh() at its end gives the button its text and enabling back.
    if (built) {
        accept();
        return;
    }
    rebuildContent();
}

// Gives each text as it was set on its label: shortened for preview cells that were too long, and
// with its tags for rich text.
QStringList MoveInSheet::contentTexts() const
{
    QStringList texts;
    if (!m_scroll->widget())
        return texts;
    for (const QLabel *label : m_scroll->widget()->findChildren<QLabel *>()) {
        // Visibility is asked relative to the content widget, so the answer does not depend on
        // whether the dialog is on screen; labels that refresh() has hidden are left out.
        if (!label->text().isEmpty() && label->isVisibleTo(m_scroll->widget()))
            texts.append(label->text());
    }
    return texts;
}

// Replaces everything in the scroll area, which deletes the old widgets. It must not be called
// from the handlers of fields inside the content, since that would delete the sender during its
// own signal; those handlers call refresh() instead.
void MoveInSheet::rebuildContent()
{
    // The pointers are cleared first because the guidance view sets none of them. A null m_counts
    // then tells refresh() that there are no analysis widgets to update.
    m_rows.clear();
    m_wasNotes.clear();
    m_tableName = nullptr;
    m_counts = m_nameTaken = m_columnCount = nullptr;
    m_preview = m_problems = nullptr;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(m_state.analysis() ? analysisView() : guidance());
    m_errorLine = nullptr;
    // The error line stands below either view, so a file that could not be read is reported
    // beneath the guidance.
    if (m_state.problem()) {
        m_errorLine = SheetParts::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                              m_state.problem()->message(), Style::callout,
                                              SheetParts::hue(this, Hue::red));
        layout->addWidget(m_errorLine);
    }
    layout->addStretch(1);
    // The scroll area deletes its previous widget here and takes ownership of the new one.
    m_scroll->setWidget(content);
    // analysisView() leaves the counts, notes, preview and problems empty; this call fills them
    // in.
    refresh();
}

// The view before there is an analysis: what to export from which program. It depends on no state,
// so refresh() has nothing to do in it.
QWidget *MoveInSheet::guidance()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(SheetParts::text(QStringLiteral("What to export, and from where"), Style::headline, QColor(),
                                       FontWeight::semibold));
    // A plain local table keeps the texts together; the loop below makes three labels from each
    // entry.
    const struct {
        const char *program;
        const char *how;
        const char *note;
    } sources[] = {
        {"FileMaker", "File → Export Records, and choose <b>XML</b> with the FMPXMLRESULT grammar.",
         "The best case: FileMaker writes down every field's type and the date format it used, so nothing has to be guessed."},
        {"Ninox", "Export the table as <b>CSV</b> or <b>JSON</b>.",
         "Types are worked out from the values, conservatively — a column is only a number when every value in it is one."},
        {"Anything else", "<b>CSV</b>, tab-delimited text, or JSON.",
         "A header row makes the field names. Without one they are numbered."},
    };
    for (const auto &source : sources) {
        auto *row = new QWidget;
        auto *lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(SheetParts::text(QString::fromUtf8(source.program), Style::callout, QColor(), FontWeight::semibold));
        QLabel *how = SheetParts::text(QString::fromUtf8(source.how), Style::callout, QColor());
        // The instructions mark the format names with <b>, which plain text would show as tags.
        // These are fixed texts, not text from a file.
        how->setTextFormat(Qt::RichText);
        lines->addWidget(how);
        QLabel *note = SheetParts::text(QString::fromUtf8(source.note), Style::caption, SheetParts::secondary(this));
        note->setWordWrap(true);
        lines->addWidget(note);
        layout->addWidget(row);
    }
    layout->addSpacing(4);
    layout->addWidget(new EditorDivider(Qt::Horizontal));
    layout->addSpacing(4);
    layout->addWidget(SheetParts::symbolLabel(
        QStringLiteral("info.circle"),
        QStringLiteral("Brevastol cannot read a `.fmp12` file or a Ninox archive directly. Both are undocumented binary "
                       "formats, and a reader written against a guess would fail on the first real file — so it is not offered."),
        Style::caption, SheetParts::secondary(this)));
    return box;
}

// Needs an analysis, which it reads without checking; rebuildContent() calls it only when there is
// one. The result is read just while the widgets are built: the handlers capture this and an index
// and go through the state, so no reference to the result outlives this call. Texts that depend on
// edits are created empty here.
QWidget *MoveInSheet::analysisView()
{
    const SourceAnalysis::Result &result = *m_state.analysis();
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // Summary.
    auto *summary = new QVBoxLayout;
    summary->setSpacing(10);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    // One flag picks the symbol, its colour and the sentence below, so the three cannot contradict
    // each other.
    const bool declared = SourceAnalysis::typesAreDeclared(result.source);
    QLabel *name = SheetParts::text(SourceAnalysis::displayName(result.source), Style::callout, QColor(), FontWeight::medium);
    // The symbol takes the height of a text line in the name's font, so the two match in size.
    line->addWidget(SheetParts::symbol(declared ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("questionmark.diamond"),
                                       QFontMetrics(name->font()).height(),
                                       SheetParts::hue(this, declared ? Hue::green : Hue::orange)));
    line->addWidget(name);
    m_counts = SheetParts::text(QString(), Style::callout, SheetParts::secondary(this));
    line->addWidget(m_counts);
    line->addStretch(1);
    summary->addLayout(line);
    QLabel *types = SheetParts::text(
        declared ? QStringLiteral("The file says what each field is, so none of the types below were guessed.")
                 : QStringLiteral("The file carries no type information, so the types below were worked out from the "
                                  "values. Change anything that looks wrong after importing."),
        Style::caption, SheetParts::secondary(this));
    types->setWordWrap(true);
    summary->addWidget(types);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(2);
    m_tableName = new QLineEdit(m_state.tableName());
    m_tableName->setAccessibleName(QStringLiteral("Table name"));
    nameColumn->addWidget(m_tableName);
    m_nameTaken = SheetParts::text(QString(), Style::caption, SheetParts::hue(this, Hue::red));
    nameColumn->addWidget(m_nameTaken);
    form->addRow(QStringLiteral("Table name"), nameColumn);
    summary->addLayout(form);
    layout->addLayout(summary);
    // textEdited comes from typing alone, not from setText(), so a text set by the program would
    // not be written back as an edit.
    connect(m_tableName, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_state.setTableName(text);
        refresh();
    });

    // Warnings.
    if (!result.warnings.isEmpty()) {
        // The warnings belong to the analysis and do not follow edits, so they are built once and
        // refresh() leaves them alone. Without any, the box is left out.
        auto *warnings = new SoftBox;
        auto *list = new QVBoxLayout(warnings);
        list->setContentsMargins(12, 12, 12, 12);
        list->setSpacing(6);
        list->addWidget(SheetParts::text(QStringLiteral("What will not come across"), Style::caption,
                                         SheetParts::secondary(this), FontWeight::semibold));
        for (const QString &warning : result.warnings)
            list->addWidget(SheetParts::symbolLabel(QStringLiteral("exclamationmark.triangle"), warning, Style::caption,
                                                    SheetParts::hue(this, Hue::orange)));
        layout->addWidget(warnings);
    }

    // Columns.
    auto *columns = new QVBoxLayout;
    columns->setSpacing(4);
    auto *heading = new QHBoxLayout;
    heading->addWidget(SheetParts::text(QStringLiteral("The table that will be built"), Style::caption,
                                        SheetParts::secondary(this), FontWeight::semibold));
    heading->addStretch(1);
    m_columnCount = SheetParts::text(QString(), Style::caption, SheetParts::secondary(this));
    heading->addWidget(m_columnCount);
    columns->addLayout(heading);
    // Each column gets a row, included or not, in the order of the result. refresh() relies on
    // this when it uses a row's position as the column's index.
    for (qsizetype i = 0; i < result.columns.size(); ++i)
        columns->addWidget(columnRow(i));
    columns->addSpacing(4);
    QLabel *footnote = SheetParts::text(QStringLiteral("Switch a column off to leave it behind. A name has to be a word "
                                                       "Brevastol and JavaScript can both use, which is why some were changed."),
                                        Style::caption, SheetParts::tertiary(this));
    footnote->setWordWrap(true);
    columns->addWidget(footnote);
    layout->addLayout(columns);

    // Preview, then the problems; both follow every edit.
    m_preview = new QVBoxLayout;
    m_preview->setSpacing(4);
    layout->addLayout(m_preview);
    m_problems = new QVBoxLayout;
    m_problems->setSpacing(4);
    layout->addLayout(m_problems);
    return box;
}

// Builds the row of one column and adds it to m_rows and m_wasNotes together, so that one index
// fits both lists and the analysis columns. The handlers keep the index rather than the column,
// because the state owns the column and changes it.
QWidget *MoveInSheet::columnRow(qsizetype index)
{
    const SourceAnalysis::Column &column = m_state.analysis()->columns.at(index);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(8);
    auto *included = new QCheckBox;
    // The starting values are set before the signals are connected further down, so building a row
    // does not send edits to the state.
    included->setChecked(column.isIncluded);
    included->setToolTip(QStringLiteral("Leave this column behind"));
    included->setAccessibleName(column.sourceName);
    layout->addWidget(included);
    auto *name = new QLineEdit(column.field.name);
    name->setObjectName(QStringLiteral("fieldName"));
    name->setFont(LookFont::monospaced(LookFont::style(Style::callout).size).qfont());
    name->setFixedWidth(nameWidth);
    layout->addWidget(name);
    auto *type = new QComboBox;
    type->setObjectName(QStringLiteral("fieldType"));
    type->setFixedWidth(typeWidth);
    const QList<FieldType> offered = MoveInSheetState::offeredTypes();
    // The type is stored as the item's data, so the handler below does not depend on the order of
    // the list.
    for (FieldType each : offered)
        type->addItem(typeIcon(each, palette().color(QPalette::Text)), each.displayName(), int(FieldType::Case(each)));
    // For a type that is not on offer indexOf() gives -1, and the box then shows no choice.
    type->setCurrentIndex(int(offered.indexOf(column.field.type)));
    layout->addWidget(type);
    auto *source = new QVBoxLayout;
    source->setSpacing(0);
    QLabel *sourceName = SheetParts::text(column.sourceName, Style::caption, SheetParts::secondary(this));
    sourceName->setToolTip(column.sourceName);
    source->addWidget(sourceName);
    QLabel *was = SheetParts::text(QString(), Style::caption2, SheetParts::tertiary(this));
    source->addWidget(was);
    layout->addLayout(source, 1);
    if (column.field.required) {
        QLabel *asterisk = SheetParts::symbol(QStringLiteral("asterisk"), 6, SheetParts::tertiary(this));
        asterisk->setToolTip(QStringLiteral("The file says this field may not be empty"));
        layout->addWidget(asterisk);
    }
    // The row owns the effect. refresh() fetches it without a null check and sets the opacity, so
    // each row in m_rows needs one.
    row->setGraphicsEffect(new QGraphicsOpacityEffect(row));
    m_rows.append(row);
    m_wasNotes.append(was);

    // The check box stays usable while the column is off, since refresh() disables just the name
    // field and the type box; otherwise a column could not be switched on again.
    connect(included, &QCheckBox::toggled, this, [this, index](bool on) {
        m_state.setIncluded(index, on);
        refresh();
    });
    connect(name, &QLineEdit::textEdited, this, [this, index](const QString &text) {
        m_state.setFieldName(index, text);
        refresh();
    });
    // activated comes from the user's choice alone, not from setCurrentIndex(). The number read
    // back is the one stored with the item.
    connect(type, &QComboBox::activated, this, [this, index, type](int) {
        m_state.setFieldType(index, FieldType(FieldType::Case(type->currentData().toInt())));
        refresh();
    });
    return row;
}

// Brings the existing widgets into line with the state after an edit. Labels and fields are
// adjusted in place, and only the preview and the problems are built anew, as they hold nothing
// the user types into.
void MoveInSheet::refresh()
{
    m_build->setText(m_state.isWorking() ? QStringLiteral("Importing…") : QStringLiteral("Build Table and Import"));
    m_build->setEnabled(m_state.canImport());
    const std::optional<SourceAnalysis::Result> &result = m_state.analysis();
    // With the guidance showing there are no such widgets, and the import button is the one thing
    // to update.
    if (!result || !m_counts)
        return;
    m_counts->setText(m_state.countsText());
    m_columnCount->setText(m_state.columnCountText());
    const std::optional<QString> taken = m_state.nameTakenNote();
    m_nameTaken->setText(taken.value_or(QString()));
    // Hidden as well as emptied, because an empty label would still take up a line in the layout.
    m_nameTaken->setVisible(bool(taken));
    // Row i belongs to column i, as analysisView() added them in that order.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool on = result->columns.at(i).isIncluded;
        // The cast relies on columnRow() having put an opacity effect on each row.
        static_cast<QGraphicsOpacityEffect *>(m_rows.at(i)->graphicsEffect())->setOpacity(on ? 1.0 : dimmed);
        for (QWidget *field : m_rows.at(i)->findChildren<QLineEdit *>())
            field->setEnabled(on);
        for (QWidget *field : m_rows.at(i)->findChildren<QComboBox *>())
            field->setEnabled(on);
        const std::optional<QString> was = m_state.wasNote(i);
        m_wasNotes.at(i)->setText(was.value_or(QString()));
        m_wasNotes.at(i)->setVisible(bool(was));
    }

    // Names, types and included columns all bear on the cells, so the whole table is rebuilt
    // rather than patched.
    clear(m_preview);
    if (!result->preview.isEmpty()) {
        m_preview->addWidget(SheetParts::text(QStringLiteral("The first rows, as they will be stored"), Style::caption,
                                              SheetParts::secondary(this), FontWeight::semibold));
        auto *area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setMaximumHeight(previewHeight);
        auto *table = new QWidget;
        auto *lines = new QVBoxLayout(table);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(3);
        const QFont headerFont = LookFont::system(10, FontWeight::semibold).qfont();
        const QFont valueFont = LookFont::monospaced(11).qfont();
        // Lays out one line, header or values; the stretch at its end keeps the cells together on
        // the left.
        const auto addLine = [&lines](const QList<QLabel *> &cells) {
            auto *line = new QHBoxLayout;
            line->setSpacing(12);
            for (QLabel *each : cells)
                line->addWidget(each);
            line->addStretch(1);
            lines->addLayout(line);
        };
        QList<QLabel *> headers;
        // Headers and values walk the same columns under the same condition, which keeps each
        // value below its header.
        for (const SourceAnalysis::Column &column : result->columns) {
            if (column.isIncluded)
                headers.append(cell(column.field.name, headerFont, SheetParts::secondary(this)));
        }
        addLine(headers);
        for (const QMap<QString, QString> &row : result->storedPreview()) {
            QList<QLabel *> values;
            for (const SourceAnalysis::Column &column : result->columns) {
                // Values are looked up by the column's name in the file, so renaming a field does
                // not lose them. A row without that name gives an empty cell.
                if (column.isIncluded)
                    values.append(cell(row.value(column.sourceName), valueFont));
            }
            addLine(values);
        }
        // The area is not resizable, so the table keeps the size its filled layout asks for and
        // scrolls sideways when it is wider. That is why the lines are added before this call.
        area->setWidget(table);
        // A table 60 high gets an area of 76; one 200 high is held to 120 and scrolls.
        area->setFixedHeight(std::min(previewHeight, table->sizeHint().height() + 16));
        m_preview->addWidget(area);
    }

    // Emptied even when no problem remains, so that a solved one disappears.
    clear(m_problems);
    for (const QString &problem : m_state.problems())
        m_problems->addWidget(SheetParts::symbolLabel(QStringLiteral("exclamationmark.octagon.fill"), problem,
                                                      Style::caption, SheetParts::hue(this, Hue::red)));
}

} // namespace brevastol

#include "moc_MoveInSheet.cpp"
