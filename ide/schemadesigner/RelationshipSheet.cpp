/*
 * Builds the sheet's controls once and from then on only refreshes them from the model. Input goes
 * from a control's signal to a model setter, the setter emits changed for a new value, and
 * refresh() writes the model's state back into the controls. That circle ends because refresh()
 * blocks the signals of the buttons it checks and the setters ignore a value they already hold.
 * The first refresh() has to wait until the form, the problem row and the buttons exist, since it
 * touches all of them.
 */
#include "schemadesigner/RelationshipSheet.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ProminentButton.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "schemadesigner/RelationshipSheetModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brevastol {

using ReportViewKit::Tone;

namespace {

constexpr int padding = 24;

// The grouped form: its sections on one softly filled, rounded panel, hairlines between them.
class GroupedPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Reads the colours from the palette at each paint, so the panel follows a change of palette
    // without being told.
    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Half a point inwards, because a stroke is centred on its path: in a panel 100 wide the
        // path runs from 0.5 to 99.5, so the 1-point outline covers 0 to 1 and 99 to 100 and is
        // not cut off at the edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor fill = colors.label;
        fill.setAlphaF(colors.isDark ? 0.05f : 0.03f);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(colors.separator, 1));
        painter.drawPath(shape);
    }
};

// The image is made once, at the pixel ratio of the parent, and keeps the colour passed in. The
// label is two points taller than the symbol, which sits at its top.
QLabel *symbolLabel(const QString &symbol, const QColor &color, int side, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(SymbolImage::image(symbol, QSize(side, side), color, parent->devicePixelRatioF())));
    label->setAlignment(Qt::AlignTop);
    label->setFixedSize(side, side + 2);
    return label;
}

// Returns the label it was given so that it can be used inside an expression. Wrapping makes the
// label's height depend on its width, which fitHeight() has to take into account.
QLabel *wrapping(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}

// Each section gets a layout of its own with the same spacing, so the width of a label column
// depends on that section's labels alone.
QFormLayout *formLayout(QWidget *section)
{
    auto *form = new QFormLayout(section);
    form->setContentsMargins(14, 10, 14, 10);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return form;
}

} // namespace

// The model is a child of the dialog and goes away with it. It is created before the body runs
// because the title and makeForm() take their texts from it.
RelationshipSheet::RelationshipSheet(ProjectWorkspace &workspace, const PendingRelationship &pending, QWidget *parent)
    : QDialog(parent), m_model(new RelationshipSheetModel(workspace, pending, this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Connect Tables"));
    setFixedWidth(sheetWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    m_title = ReportViewKit::label(m_model->title(), LookFont::TextStyle::title2, Tone::primary, FontWeight::semibold, this);
    // The title contains table names. As plain text, a name that looks like markup is shown as it
    // stands, where QLabel's automatic detection could render it as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_summary = wrapping(ReportViewKit::label(QString(), LookFont::TextStyle::callout, Tone::secondary, FontWeight::regular, this));
    m_summary->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title);
    layout->addSpacing(4);
    layout->addWidget(m_summary);
    layout->addSpacing(16);
    m_form = makeForm();
    layout->addWidget(m_form);

    // The symbol and the sentence share one widget so that refresh() can hide both together with
    // the margin above them.
    m_problemRow = new QWidget(this);
    auto *problemLayout = new QHBoxLayout(m_problemRow);
    problemLayout->setContentsMargins(0, 8, 0, 0);
    problemLayout->setSpacing(6);
    const QColor red = LookColors::from(palette()).hue(LookColors::Hue::red);
    problemLayout->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), red, 14, m_problemRow), 0, Qt::AlignTop);
    m_problem = wrapping(ReportViewKit::label(QString(), LookFont::TextStyle::callout, Tone::primary, FontWeight::regular, m_problemRow));
    m_problem->setTextFormat(Qt::PlainText);
    ReportViewKit::setTextColor(m_problem, red);
    problemLayout->addWidget(m_problem, 1);
    layout->addWidget(m_problemRow);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 16, 0, 0);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise take the
    // Return key away from Connect.
    m_cancel->setAutoDefault(false);
    m_connect = new QPushButton(QStringLiteral("Connect"), this);
    m_connect->setDefault(true);
    ProminentButton::apply(m_connect);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_connect);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_connect, &QPushButton::clicked, this, &RelationshipSheet::connectTables);
    connect(m_model, &RelationshipSheetModel::changed, this, &RelationshipSheet::refresh);
    // The model suggested its names in its own constructor, before changed was connected here, so
    // the first fill is called by hand. Only after it does selectAll() have a suggestion to mark,
    // ready to be typed over.
    refresh();
    m_manyName->setFocus();
    m_manyName->selectAll();
}

// Builds the sections of both kinds at once; refresh() later shows one and hides the other, so
// switching the kind creates no widgets. The option, toggle and heading texts are set just once
// because they depend only on the two table names. Checked states and names are left to refresh().
QWidget *RelationshipSheet::makeForm()
{
    auto *panel = new GroupedPanel(this);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The kind.
    auto *kindSection = new QWidget(panel);
    QFormLayout *kindForm = formLayout(kindSection);
    auto *kinds = new QWidget(kindSection);
    auto *kindColumn = new QVBoxLayout(kinds);
    kindColumn->setContentsMargins(0, 0, 0, 0);
    kindColumn->setSpacing(4);
    m_oneToMany = new QRadioButton(m_model->oneToManyOption(), kinds);
    m_manyToMany = new QRadioButton(m_model->manyToManyOption(), kinds);
    auto *kindGroup = new QButtonGroup(this);
    kindGroup->addButton(m_oneToMany);
    kindGroup->addButton(m_manyToMany);
    kindColumn->addWidget(m_oneToMany);
    kindColumn->addWidget(m_manyToMany);
    kindForm->addRow(new QLabel(QStringLiteral("Type"), kindSection), kinds);
    column->addWidget(kindSection);
    column->addWidget(ReportViewKit::divider(Qt::Horizontal, panel));

    // The two names, each with the property path it makes.
    auto *namesSection = new QWidget(panel);
    QFormLayout *namesForm = formLayout(namesSection);
    // Fills in the member pointers it is given by reference, so the same steps make both rows.
    const auto nameRow = [&](QLabel *&rowLabel, QLineEdit *&field, QLabel *&caption) {
        auto *cell = new QWidget(namesSection);
        auto *cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(3);
        field = new QLineEdit(cell);
        caption = wrapping(ReportViewKit::label(QString(), LookFont::TextStyle::caption, Tone::secondary, FontWeight::regular, cell));
        // Caption::html() delivers markup with its names already escaped, so this label has to
        // read it as rich text.
        caption->setTextFormat(Qt::RichText);
        cellColumn->addWidget(field);
        cellColumn->addWidget(caption);
        rowLabel = new QLabel(namesSection);
        rowLabel->setTextFormat(Qt::PlainText);
        // The label stands at the top of a cell that also holds the caption. At least as tall as
        // the field and centred in its own height, its text lines up with the field instead of the
        // top edge.
        rowLabel->setMinimumHeight(field->sizeHint().height());
        namesForm->addRow(rowLabel, cell);
    };
    // The "many" row names the property on the target table, the "one" row the property on the
    // source table, the same split the model uses.
    nameRow(m_manyRowLabel, m_manyName, m_manyCaption);
    nameRow(m_oneRowLabel, m_oneName, m_oneCaption);
    column->addWidget(namesSection);
    column->addWidget(ReportViewKit::divider(Qt::Horizontal, panel));

    // One-to-many: the requirement and the delete rule.
    m_oneToManySection = new QWidget(panel);
    QFormLayout *ruleForm = formLayout(m_oneToManySection);
    m_required = new QCheckBox(m_model->requiredToggle(), m_oneToManySection);
    // The empty label text leaves the label column free, so the box lines up with the rule buttons
    // below it.
    ruleForm->addRow(QString(), m_required);
    auto *rules = new QWidget(m_oneToManySection);
    auto *ruleColumn = new QVBoxLayout(rules);
    ruleColumn->setContentsMargins(0, 0, 0, 0);
    ruleColumn->setSpacing(4);
    m_rules = new QButtonGroup(this);
    const QStringList options = m_model->deleteRuleOptions();
    for (int index = 0; index < options.size(); ++index) {
        auto *button = new QRadioButton(options.at(index), rules);
        // The id is the button's position, which the handler below and refresh() use as an index
        // into Relationship::allDeleteRules().
        m_rules->addButton(button, index);
        ruleColumn->addWidget(button);
    }
    m_ruleHeading = new QLabel(m_model->deleteRuleHeading(), m_oneToManySection);
    m_ruleHeading->setTextFormat(Qt::PlainText);
    ruleForm->addRow(m_ruleHeading, rules);
    column->addWidget(m_oneToManySection);

    // Many-to-many: what it is for.
    m_manyToManySection = new QWidget(panel);
    auto *noteRow = new QHBoxLayout(m_manyToManySection);
    noteRow->setContentsMargins(14, 12, 14, 12);
    noteRow->setSpacing(8);
    const QColor secondary = ReportViewKit::color(this, Tone::secondary);
    noteRow->addWidget(symbolLabel(QStringLiteral("info.circle"), secondary, 14, m_manyToManySection), 0, Qt::AlignTop);
    QLabel *note = wrapping(ReportViewKit::label(RelationshipSheetModel::manyToManyNote(), LookFont::TextStyle::caption,
                                                 Tone::secondary, FontWeight::regular, m_manyToManySection));
    noteRow->addWidget(note, 1);
    column->addWidget(m_manyToManySection);

    // A switch of kind toggles both buttons, one off and one on; only the one turned on sets the
    // kind.
    connect(m_oneToMany, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_model->setKind(Relationship::Kind::oneToMany);
    });
    connect(m_manyToMany, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_model->setKind(Relationship::Kind::manyToMany);
    });
    // textChanged also fires when refresh() sets the text. The setter then finds its own value and
    // returns without emitting, so this does not go round in circles.
    connect(m_manyName, &QLineEdit::textChanged, m_model, &RelationshipSheetModel::setNameFromMany);
    connect(m_oneName, &QLineEdit::textChanged, m_model, &RelationshipSheetModel::setNameFromOne);
    connect(m_required, &QCheckBox::toggled, m_model, &RelationshipSheetModel::setRequired);
    // Choosing another rule reports two ids, the one switched off and the one switched on; only
    // the second is passed on.
    connect(m_rules, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            m_model->setDeleteRule(Relationship::allDeleteRules().at(id));
    });
    return panel;
}

// Null for an index without a button.
QRadioButton *RelationshipSheet::ruleButton(int index) const
{
    return qobject_cast<QRadioButton *>(m_rules->button(index));
}

// Writes the whole state instead of tracking what changed, so a setter that alters several values
// at once, as setRequired() can, needs only one signal.
void RelationshipSheet::refresh()
{
    const RelationshipSheetModel &model = *m_model;
    const bool manyToMany = model.kind() == Relationship::Kind::manyToMany;
    m_summary->setText(model.summary());
    {
        // Blocked so that the handlers from makeForm() stay out of this update. An exclusive group
        // refuses to uncheck its checked button, so the call that passes true does the switching
        // and the other has no effect of its own.
        const QSignalBlocker one(m_oneToMany);
        const QSignalBlocker many(m_manyToMany);
        m_oneToMany->setChecked(!manyToMany);
        m_manyToMany->setChecked(manyToMany);
    }
    m_manyRowLabel->setText(model.manyRowLabel());
    m_oneRowLabel->setText(model.oneRowLabel());
    // Only a change from the model (a new kind) replaces the text; typing keeps its cursor.
    if (m_manyName->text() != model.nameFromMany())
        m_manyName->setText(model.nameFromMany());
    if (m_oneName->text() != model.nameFromOne())
        m_oneName->setText(model.nameFromOne());
    m_manyCaption->setText(model.manyCaption().html());
    m_oneCaption->setText(model.oneCaption().html());
    m_oneToManySection->setVisible(!manyToMany);
    m_manyToManySection->setVisible(manyToMany);
    {
        const QSignalBlocker required(m_required);
        m_required->setChecked(model.isRequired());
        // Blocking the group is enough, since the handler listens to the group and not to the
        // single buttons.
        const QSignalBlocker rules(m_rules);
        // The reverse of the lookup in the idToggled handler. A rule the model holds must be in
        // the list, as indexOf() gives -1 otherwise and no button has that id.
        const int chosen = int(Relationship::allDeleteRules().indexOf(model.deleteRule()));
        m_rules->button(chosen)->setChecked(true);
        // setRequired() moves a chosen nullify to prevent before it emits changed, so the
        // selection has already left this option when the link becomes required.
        m_rules->button(int(Relationship::allDeleteRules().indexOf(Relationship::DeleteRule::nullify)))
            ->setEnabled(model.isNullifyEnabled());
    }
    m_problem->setText(model.problem().value_or(QString()));
    // A hidden row takes up no height, symbol and margin included, so this comes before
    // fitHeight().
    m_problemRow->setVisible(model.problem().has_value());
    m_connect->setEnabled(model.canConnect());
    fitHeight();
}

void RelationshipSheet::fitHeight()
{
    // The sections shown for the kind and the problem's wrapped lines decide the height.
    // Their layouts only hear of it once the event loop turns, so the form and the problem
    // row are measured anew here, at the sheet's one width.
    m_form->updateGeometry();
    m_problemRow->updateGeometry();
    // Also lets go of the smallest height of what was shown before.
    layout()->activate();
    // The width is fixed, so only the height changes. A size hint would not do, because wrapped
    // text needs more lines the narrower it gets; the height has to be asked for at this very
    // width.
    resize(sheetWidth, heightForWidth(sheetWidth));
}

// Can be called without the button, so the button being disabled is not enough and canConnect() is
// asked again.
void RelationshipSheet::connectTables()
{
    if (!m_model->canConnect())
        return;
    // After a refusal there is nothing left to do here: the model has set its problem and emitted
    // changed, and refresh() has already shown it.
    if (m_model->connect())
        accept();
}

} // namespace brevastol

#include "moc_RelationshipSheet.cpp"
