/*
 * Builds the controls for a computed field and keeps them in step with the model. The constructor
 * makes one page for each kind of computation, and refresh shows the page of the model's kind and
 * copies the model's state into the controls. Edits travel the other way: a control's signal calls
 * a setter of the model, which holds the state. The preview follows the model's own signal, while
 * refresh is called here only at the end of construction. The model is held by reference and has
 * to outlive the block.
 */
#include "schemadesigner/FieldEditorComputedBlock.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "schemadesigner/FieldEditorModel.h"
#include "schemadesigner/FlowRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using ReportViewKit::Tone;
using Kind = FieldEditorModel::Kind;

// The warning and the problem in the system's orange and red, for the palette shown.
QColor hueOf(const QWidget *widget, LookColors::Hue hue)
{
    return LookColors::from(widget->palette()).hue(hue);
}

QLabel *wrapping(const QString &text, LookFont::TextStyle style, Tone tone)
{
    QLabel *label = ReportViewKit::label(text, style, tone);
    label->setWordWrap(true);
    // Formulas, field names and error messages may contain angle brackets, which Qt could
    // otherwise take for rich text and swallow.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The faint rounded ground of the formula and of the preview box.
class Ground : public QWidget {
public:
    Ground(double radius, bool bordered) : m_radius(radius), m_bordered(bordered) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Both fill and border are the palette's text colour at a low alpha, so they follow a
        // light or a dark palette without colours of their own.
        QColor fill = palette().color(QPalette::Text);
        fill.setAlphaF(0.05);
        QPainterPath shape;
        // The inset of half a pixel puts the one-pixel border on pixel centres, where it is drawn
        // sharp and not cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        painter.fillPath(shape, fill);
        if (m_bordered) {
            QColor line = palette().color(QPalette::Text);
            line.setAlphaF(0.15);
            painter.setPen(QPen(line, 1));
            painter.drawPath(shape);
        }
    }

private:
    double m_radius;
    bool m_bordered;
};

// Fills a combo with the texts, the current one kept even when it is not among them (a
// field name the newly related table lacks stays until another is chosen).
void fillChoices(QComboBox *box, const QStringList &choices, const QString &current)
{
    // Filling is not a choice by the user, so clearing and adding items must not be reported as
    // one.
    const QSignalBlocker quiet(box);
    QStringList items = choices;
    // With the choices total and vat and the current text net, the list becomes net, total, vat.
    if (!current.isEmpty() && !items.contains(current))
        items.prepend(current);
    QStringList present;
    for (int i = 0; i < box->count(); ++i)
        present.append(box->itemText(i));
    // An unchanged list is left as it is, and only the selection below is set again.
    if (present != items) {
        box->clear();
        box->addItems(items);
    }
    // An empty current text that is not among the items gives -1, which leaves the combo without a
    // selection.
    box->setCurrentIndex(items.indexOf(current));
}

QComboBox *picker()
{
    auto *box = new QComboBox;
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

} // namespace

FieldEditorComputedBlock::FieldEditorComputedBlock(FieldEditorModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(QStringLiteral("Computed")));
    kindRow->addStretch(1);
    m_kind = new QComboBox;
    m_kind->setFixedWidth(260);
    // The number of the kind travels with its entry as item data; the handler and refresh both go
    // by that and not by the row.
    for (Kind kind : {Kind::plain, Kind::expression, Kind::aggregate})
        m_kind->addItem(FieldEditorModel::kindTitle(kind), int(kind));
    kindRow->addWidget(m_kind);
    layout->addLayout(kindRow);

    // One page per kind; the hidden ones take no room, so the block is as tall as its shown page.
    m_pages = new QWidget;
    auto *pagesLayout = new QVBoxLayout(m_pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(0);
    m_plainNote = wrapping(QStringLiteral("If what you want is \u201cfilled in when the record is created, but still "
                                          "changeable afterwards\u201d, that is an onNewRecord script \u2014 a field "
                                          "that works itself out can never be typed into."),
                           LookFont::TextStyle::caption, Tone::tertiary);
    auto *plainPage = new QWidget;
    auto *plainLayout = new QVBoxLayout(plainPage);
    plainLayout->setContentsMargins(0, 0, 0, 0);
    plainLayout->addWidget(m_plainNote);
    plainLayout->addStretch(1);
    // The order matters: refresh shows the page whose index equals the number of the kind. A new
    // kind needs its page at the matching place.
    m_kindPages = {plainPage, makeExpression(), makeAggregate()};
    for (QWidget *page : m_kindPages)
        pagesLayout->addWidget(page);
    layout->addWidget(m_pages);

    layout->addWidget(makePreviewBox());

    m_circleRow = new QWidget;
    auto *circleLayout = new QHBoxLayout(m_circleRow);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    circleLayout->setSpacing(5);
    auto *circleSymbol = new QLabel;
    const QColor orange = hueOf(this, LookColors::Hue::orange);
    circleSymbol->setPixmap(SymbolImage::icon(QStringLiteral("arrow.triangle.2.circlepath"), orange).pixmap(12, 12));
    circleLayout->addWidget(circleSymbol, 0, Qt::AlignTop);
    m_circle = wrapping(QString(), LookFont::TextStyle::caption, Tone::secondary);
    ReportViewKit::setTextColor(m_circle, orange);
    circleLayout->addWidget(m_circle, 1);
    layout->addWidget(m_circleRow);

    // The activated signal comes from the user's choice alone and not from setCurrentIndex, so
    // refresh does not call back into the model.
    connect(m_kind, &QComboBox::activated, this,
            [this](int index) { m_model.setKind(Kind(m_kind->itemData(index).toInt())); });
    // Only the preview is followed here. The other controls show a change of the model once
    // refresh is called.
    connect(&m_model, &FieldEditorModel::previewChanged, this, &FieldEditorComputedBlock::refreshPreview);
    // Has to come last, since it reads and writes the controls made above.
    refresh();
}

// Builds the formula page. Typing goes to the model at once as editing state; the button is what
// asks the model to store it.
QWidget *FieldEditorComputedBlock::makeExpression()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(ReportViewKit::label(QStringLiteral("Formula"), LookFont::TextStyle::caption, Tone::secondary,
                                           FontWeight::semibold));

    auto *ground = new Ground(6, true);
    auto *groundLayout = new QVBoxLayout(ground);
    groundLayout->setContentsMargins(4, 4, 4, 4);
    m_formula = new QPlainTextEdit;
    m_formula->setFont(LookFont::monospaced(12).qfont());
    m_formula->setFrameShape(QFrame::NoFrame);
    // The editor paints no background of its own, so the rounded ground behind it shows through.
    m_formula->viewport()->setAutoFillBackground(false);
    m_formula->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_formula->setFixedHeight(56);
    // Tab moves on to the next control and is not typed into the formula.
    m_formula->setTabChangesFocus(true);
    groundLayout->addWidget(m_formula);
    layout->addWidget(ground);

    m_available = wrapping(QString(), LookFont::TextStyle::caption, Tone::tertiary);
    layout->addWidget(m_available);
    auto *useRow = new QHBoxLayout;
    useRow->addStretch(1);
    m_useFormula = new QPushButton(QStringLiteral("Use this formula"));
    // Without this, a button in a dialog can become the default one, and Return elsewhere would
    // press it.
    m_useFormula->setAutoDefault(false);
    useRow->addWidget(m_useFormula);
    layout->addLayout(useRow);

    // This also fires when the text is set by code, which is why refresh blocks the editor's
    // signals while it writes.
    connect(m_formula, &QPlainTextEdit::textChanged, this, [this] { m_model.setExpression(m_formula->toPlainText()); });
    connect(m_useFormula, &QPushButton::clicked, this, [this] { m_model.applyComputation(); });
    return page;
}

// Builds the aggregate page as a sentence to fill in: function, relationship and field, then the
// conditions. The choices for relationship and field depend on the model, so those pickers stay
// empty until refresh fills them.
QWidget *FieldEditorComputedBlock::makeAggregate()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *sentence = new QWidget;
    auto *flow = new FlowRow(6, 6, sentence);
    m_function = picker();
    for (FieldComputation::Aggregate::Function function : FieldComputation::Aggregate::allFunctions())
        m_function->addItem(FieldEditorModel::functionTitle(function), int(function));
    flow->addWidget(m_function);
    flow->addWidget(ReportViewKit::label(QStringLiteral("over"), LookFont::TextStyle::body, Tone::secondary));
    m_relationship = picker();
    flow->addWidget(m_relationship);
    m_of = ReportViewKit::label(QStringLiteral("of"), LookFont::TextStyle::body, Tone::secondary);
    flow->addWidget(m_of);
    m_aggregatedField = picker();
    flow->addWidget(m_aggregatedField);
    layout->addWidget(sentence);

    // An empty holder for now; rebuildConditions puts one row per condition into it.
    m_conditionRows = new QWidget;
    m_conditionLayout = new QVBoxLayout(m_conditionRows);
    m_conditionLayout->setContentsMargins(0, 0, 0, 0);
    m_conditionLayout->setSpacing(6);
    layout->addWidget(m_conditionRows);

    m_addCondition = new QToolButton;
    m_addCondition->setAutoRaise(true);
    m_addCondition->setIcon(SymbolImage::icon(QStringLiteral("plus"), ReportViewKit::color(this, Tone::accent)));
    m_addCondition->setText(QStringLiteral("Condition"));
    m_addCondition->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ReportViewKit::setTextColor(m_addCondition, ReportViewKit::color(this, Tone::accent));
    layout->addWidget(m_addCondition, 0, Qt::AlignLeft);

    layout->addWidget(wrapping(QStringLiteral("Asked of the database as one SUM \u2014 no records are loaded, however "
                                              "many there are."),
                               LookFont::TextStyle::caption, Tone::tertiary));
    auto *useRow = new QHBoxLayout;
    useRow->addStretch(1);
    m_useAggregate = new QPushButton(QStringLiteral("Use this"));
    m_useAggregate->setAutoDefault(false);
    useRow->addWidget(m_useAggregate);
    layout->addLayout(useRow);

    connect(m_function, &QComboBox::activated, this, [this](int index) {
        m_model.setFunction(FieldComputation::Aggregate::Function(m_function->itemData(index).toInt()));
    });
    // The related names are their own identity here, so the entry's text is passed on, unlike the
    // function above with its number.
    connect(m_relationship, &QComboBox::activated, this,
            [this](int index) { m_model.setRelationship(m_relationship->itemText(index)); });
    connect(m_aggregatedField, &QComboBox::activated, this,
            [this](int index) { m_model.setAggregatedField(m_aggregatedField->itemText(index)); });
    connect(m_addCondition, &QToolButton::clicked, this, [this] { m_model.addCondition(); });
    connect(m_useAggregate, &QPushButton::clicked, this, [this] { m_model.applyComputation(); });
    return page;
}

// Builds the box with the result on one sample record and the buttons that step through the
// samples. Its texts, colours and the visibility of the stepping controls are set by
// refreshPreview.
QWidget *FieldEditorComputedBlock::makePreviewBox()
{
    m_previewBox = new Ground(8, false);
    auto *layout = new QVBoxLayout(m_previewBox);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(5);
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(ReportViewKit::label(QStringLiteral("On a real record"), LookFont::TextStyle::caption, Tone::secondary,
                                        FontWeight::semibold));
    top->addStretch(1);
    m_previous = ReportViewKit::symbolButton(QStringLiteral("chevron.left"), QStringLiteral("Previous record"));
    m_counter = ReportViewKit::label(QString(), LookFont::TextStyle::caption, Tone::secondary);
    // Digits of one width, so the counter does not jitter while stepping.
    m_counter->setFont(LookFont::monospaced(LookFont::style(LookFont::TextStyle::caption).size).qfont());
    m_next = ReportViewKit::symbolButton(QStringLiteral("chevron.right"), QStringLiteral("Next record"));
    top->addWidget(m_previous);
    top->addWidget(m_counter);
    top->addWidget(m_next);
    layout->addLayout(top);
    m_previewLine = wrapping(QString(), LookFont::TextStyle::callout, Tone::primary);
    layout->addWidget(m_previewLine);

    connect(m_previous, &QToolButton::clicked, this, [this] { m_model.showPreviousSample(); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_model.showNextSample(); });
    return m_previewBox;
}

// Brings the condition rows in line with the model. Either the rows stand as they are, or all of
// them are thrown away and built anew; single rows are not patched.
void FieldEditorComputedBlock::rebuildConditions()
{
    const QStringList paths = m_model.relatedFieldChoices();
    const QList<FieldComputation::Condition> &conditions = m_model.conditions();
    // Rows are made again only when their shape changes, so that typing a value keeps
    // the focus in its field.
    QString shape = paths.join(QLatin1Char('\x1f')) + QLatin1Char('\x1e');
    // The key lists the field choices, then path and comparison of each condition. Choices net and
    // tax with one condition on net give net, tax, then net and the comparison, with control
    // characters between them so that neighbouring names cannot run together. The choices belong
    // to it because another related table changes what the path pickers offer.
    for (const FieldComputation::Condition &condition : conditions)
        shape += condition.path + QLatin1Char('\x1f') + condition.comparison + QLatin1Char('\x1e');
    if (shape == m_conditionShape && m_conditionLayout->count() == conditions.size())
        return;
    m_conditionShape = shape;
    // Taking an item from the layout hands over the item alone, so its widget is deleted
    // separately; that takes the row's pickers and buttons along as its children.
    while (QLayoutItem *item = m_conditionLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype index = 0; index < conditions.size(); ++index) {
        const FieldComputation::Condition &condition = conditions.at(index);
        auto *row = new QWidget;
        auto *flow = new FlowRow(6, 6, row);
        flow->addWidget(ReportViewKit::label(QStringLiteral("where"), LookFont::TextStyle::callout, Tone::secondary));
        QComboBox *path = picker();
        // A stored path that the related table does not offer stays selectable, because
        // fillChoices puts it in front.
        fillChoices(path, paths, condition.path);
        flow->addWidget(path);
        QComboBox *comparison = picker();
        fillChoices(comparison, FieldEditorModel::comparisons(), condition.comparison);
        flow->addWidget(comparison);
        auto *value = new QLineEdit(FieldEditorModel::conditionValueText(condition));
        value->setPlaceholderText(QStringLiteral("value"));
        value->setFixedWidth(120);
        flow->addWidget(value);
        QToolButton *remove = ReportViewKit::symbolButton(QStringLiteral("minus.circle"), QStringLiteral("Remove the condition"));
        flow->addWidget(remove);
        m_conditionLayout->addWidget(row);

        // The handlers keep the row's position. Adding or removing a condition changes the count,
        // so the next rebuild gives the rows new positions.
        connect(path, &QComboBox::activated, this,
                [this, index, path](int chosen) { m_model.setConditionPath(index, path->itemText(chosen)); });
        connect(comparison, &QComboBox::activated, this, [this, index, comparison](int chosen) {
            m_model.setConditionComparison(index, comparison->itemText(chosen));
        });
        // The textEdited signal reports typing only, so the text given to the constructor of the
        // field is not sent back to the model.
        connect(value, &QLineEdit::textEdited, this, [this, index](const QString &text) { m_model.setConditionValue(index, text); });
        // Queued: the button is deleted with its row.
        connect(remove, &QToolButton::clicked, this, [this, index] { m_model.removeCondition(index); }, Qt::QueuedConnection);
    }
}

// Copies the whole editing state into the controls, with signals blocked where setting a value
// could look like an edit. The relationship comes before the related fields and the conditions
// only for reading order; each picker asks the model directly.
void FieldEditorComputedBlock::refresh()
{
    const Kind kind = m_model.kind();
    {
        const QSignalBlocker quiet(m_kind);
        m_kind->setCurrentIndex(m_kind->findData(int(kind)));
    }
    for (qsizetype i = 0; i < m_kindPages.size(); ++i)
        m_kindPages.at(i)->setVisible(i == int(kind));

    // Writing the same text again would move the cursor to the start and empty the undo history at
    // every keystroke, because each one is already in the model.
    if (m_formula->toPlainText() != m_model.expression()) {
        const QSignalBlocker quiet(m_formula);
        m_formula->setPlainText(m_model.expression());
    }
    m_available->setText(m_model.availableText());
    m_useFormula->setEnabled(m_model.canUseFormula());

    {
        const QSignalBlocker quiet(m_function);
        m_function->setCurrentIndex(m_function->findData(int(m_model.function())));
    }
    fillChoices(m_relationship, m_model.relationshipChoices(), m_model.relationship());
    // Counting needs no field, so the sentence ends after the relationship. The hidden picker is
    // filled all the same and is ready when another function is chosen.
    const bool counts = m_model.function() == FieldComputation::Aggregate::Function::count;
    m_of->setVisible(!counts);
    m_aggregatedField->setVisible(!counts);
    fillChoices(m_aggregatedField, m_model.relatedFieldChoices(), m_model.aggregatedField());
    rebuildConditions();
    m_useAggregate->setEnabled(m_model.canUseAggregate());

    // A field that is typed in has nothing to work out, so there is no result to show.
    m_previewBox->setVisible(kind != Kind::plain);
    const QString circle = m_model.circleText();
    m_circle->setText(circle);
    m_circleRow->setVisible(!circle.isEmpty());
    refreshPreview();
}

// Shows the model's last preview without working it out again. It is called by refresh and by the
// model's signal, so a result that arrives later does not need a full refresh.
void FieldEditorComputedBlock::refreshPreview()
{
    const qsizetype samples = m_model.samples().size();
    // With no record or a single one there is nowhere to step to, and buttons and counter
    // disappear together.
    const bool steps = samples >= 2;
    m_previous->setVisible(steps);
    m_next->setVisible(steps);
    m_counter->setVisible(steps);
    m_previous->setEnabled(m_model.sampleIndex() > 0);
    // For three samples the last index is 2, so the button is on at 0 and 1; without samples the
    // comparison is with -1 and it stays off.
    m_next->setEnabled(m_model.sampleIndex() < samples - 1);
    m_counter->setText(m_model.sampleCounterText());
    m_previewLine->setText(m_model.previewLine());
    // The same label serves a hint, a problem and a result. Each branch sets both font and colour,
    // since the label would otherwise keep the look of the previous state.
    if (samples == 0) {
        m_previewLine->setFont(LookFont::style(LookFont::TextStyle::callout).qfont());
        ReportViewKit::setTextColor(m_previewLine, ReportViewKit::color(this, Tone::tertiary));
    } else if (m_model.previewProblem()) {
        m_previewLine->setFont(LookFont::style(LookFont::TextStyle::callout).qfont());
        ReportViewKit::setTextColor(m_previewLine, hueOf(this, LookColors::Hue::red));
    } else {
        m_previewLine->setFont(LookFont::system(15, FontWeight::medium).qfont());
        ReportViewKit::setTextColor(m_previewLine, ReportViewKit::color(this, Tone::primary));
    }
}

} // namespace brevastol

#include "moc_FieldEditorComputedBlock.cpp"
