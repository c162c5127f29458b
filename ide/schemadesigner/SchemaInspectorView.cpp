/*
 * Builds the scrolling inspector once, with a table section, a relationship section and an empty
 * state stacked in one widget, then only shows, hides and refills them. refresh() is the path from
 * the workspace to the controls: it runs at the end of construction and whenever the schema
 * document or either selection changes. It stores the id of what is shown in m_tableID or
 * m_relationshipID, and the control handlers pass that id to SchemaInspectorModel. While refresh()
 * sets the checkbox, the note or the rule buttons, their signals are blocked, so that displaying a
 * value is not taken for an edit.
 */
#include "schemadesigner/SchemaInspectorView.h"

#include "inspector/InspectorColumn.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ElidedText.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/ReportViewKit.h"
#include "schemadesigner/SchemaInspectorModel.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/SchemaDocument.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brevastol {

using ReportViewKit::Tone;

namespace {

// Nested columns drop the layout's default margins, since the content widget already has its
// padding; otherwise each level would indent its rows further.
QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Caption in capitals, then the name, at most two lines of it.
ElidedText *addSectionHeader(QVBoxLayout *layout, const QString &caption, QWidget *parent)
{
    auto *header = new QWidget(parent);
    QVBoxLayout *lines = column(header, 2);
    lines->addWidget(ReportViewKit::heading(caption, header));
    // The name starts empty and is returned, so that refresh() can fill it for each selection.
    auto *name = new ElidedText(QString(), header);
    name->setFont(LookFont::style(LookFont::TextStyle::title3).withWeight(FontWeight::semibold).qfont());
    name->setMaximumLines(2);
    // A long name wraps, and ends in an ellipsis, within the column rather than widening it.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lines->addWidget(name);
    layout->addWidget(header);
    return name;
}

// A label on the left, its value on the right.
QLabel *addRow(QVBoxLayout *layout, QLabel *label, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The label arrives without a parent and is adopted here, so callers may pass a fresh QLabel.
    label->setParent(parent);
    // Table names reach some of these labels, so text that looks like HTML must show as typed
    // instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    ReportViewKit::setTextColor(label, ReportViewKit::color(parent, Tone::secondary));
    row->addWidget(label);
    auto *value = new QLabel(parent);
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignoring the width hint lets the value take whatever the label leaves, so a long name cannot
    // widen the column.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(value, 1);
    layout->addLayout(row);
    return value;
}

QPushButton *destructiveButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    // Works on a copy of the button's palette and replaces only the text colour, so background and
    // frame stay as the style draws them.
    QPalette red = button->palette();
    red.setColor(QPalette::ButtonText, LookColors::from(red).hue(LookColors::Hue::red));
    button->setPalette(red);
    return button;
}

QLabel *wrappingLabel(const QString &text, LookFont::TextStyle style, Tone tone, QWidget *parent)
{
    QLabel *label = ReportViewKit::label(text, style, tone, FontWeight::regular, parent);
    label->setTextFormat(Qt::PlainText);
    // Wrapping lets a long sentence grow in height instead of asking for more width.
    label->setWordWrap(true);
    return label;
}

} // namespace

// Builds everything up front, connects the workspace, then calls refresh() itself: the signals
// report only later changes, so without that call the sections would all stay visible and
// unfilled.
SchemaInspectorView::SchemaInspectorView(ProjectWorkspace &workspace, QWidget *parent)
    : QScrollArea(parent), m_workspace(workspace), m_model(std::make_unique<SchemaInspectorModel>(workspace))
{
    setObjectName(QStringLiteral("schemaInspector"));
    // The content follows the viewport's width. Together with labels that wrap or ignore their
    // width hint, this is what lets the horizontal bar stay off.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(18);
    // Both sections are created without a parent. Adding them to the stack makes them children of
    // the content widget, which setWidget() hands to the scroll area.
    m_tableSection = makeTableSection();
    m_relationshipSection = makeRelationshipSection();
    m_emptyState = new EmptyStateView(content);
    m_emptyState->setContent(SchemaInspectorModel::emptySymbol(), SchemaInspectorModel::emptyTitle(),
                             SchemaInspectorModel::emptyDescription());
    stack->addWidget(m_tableSection);
    stack->addWidget(m_relationshipSection);
    // With its stretch factor of 1 the empty state claims the spare height when it is visible.
    // When a section is shown instead, the trailing spacer takes up the rest and keeps the section
    // at the top.
    stack->addWidget(m_emptyState, 1);
    stack->addStretch(0);
    setWidget(content);

    connect(&workspace.schemaDocument(), &WorkspaceDocument::changed, this, &SchemaInspectorView::refresh);
    connect(&workspace, &ProjectWorkspace::selectedTableIDChanged, this, &SchemaInspectorView::refresh);
    connect(&workspace, &ProjectWorkspace::selectedRelationshipIDChanged, this, &SchemaInspectorView::refresh);
    refresh();
}

// Defined here because the header only forward-declares SchemaInspectorModel, and unique_ptr needs
// the complete type to delete it.
SchemaInspectorView::~SchemaInspectorView() = default;

void SchemaInspectorView::registerPart(EditorRegistry &registry)
{
    // The project window puts the part in its inspector column.
    registry.schemaInspector = [](const EditorRegistry::Context &context) {
        return new SchemaInspectorView(context.workspace);
    };
}

QWidget *SchemaInspectorView::makeColumn(ProjectWorkspace &workspace)
{
    // Neither the column nor the view inside it is given a parent here, so the caller has to place
    // the result in a window or delete it.
    return new InspectorColumn(new SchemaInspectorView(workspace));
}

QWidget *SchemaInspectorView::makeTableSection()
{
    auto *section = new QWidget;
    QVBoxLayout *layout = column(section, 14);
    m_tableName = addSectionHeader(layout, QStringLiteral("Table"), section);
    m_fieldCount = addRow(layout, new QLabel(QStringLiteral("Fields")), section);
    m_relationshipCount = addRow(layout, new QLabel(QStringLiteral("Relationships")), section);
    layout->addWidget(ReportViewKit::divider(Qt::Horizontal, section));

    auto *search = new QWidget(section);
    QVBoxLayout *searchLayout = column(search, 6);
    m_search = new QCheckBox(QStringLiteral("Full-text search"), search);
    m_searchSentence = wrappingLabel(QString(), LookFont::TextStyle::caption, Tone::secondary, search);
    searchLayout->addWidget(m_search);
    searchLayout->addWidget(m_searchSentence);
    layout->addWidget(search);
    layout->addWidget(ReportViewKit::divider(Qt::Horizontal, section));

    layout->addWidget(ReportViewKit::subheading(QStringLiteral("Note"), section));
    m_note = new QPlainTextEdit(section);
    m_note->setFixedHeight(noteHeight);
    m_note->setFont(LookFont::style(LookFont::TextStyle::callout).qfont());
    // Tab moves on to the next control instead of entering a tab character in the note.
    m_note->setTabChangesFocus(true);
    layout->addWidget(m_note);
    layout->addWidget(ReportViewKit::divider(Qt::Horizontal, section));
    layout->addWidget(wrappingLabel(SchemaInspectorModel::systemColumnsNote(), LookFont::TextStyle::caption, Tone::tertiary, section));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    m_showData = new QPushButton(QStringLiteral("Show Data"), section);
    m_deleteTable = destructiveButton(QStringLiteral("Delete"), section);
    buttons->addWidget(m_showData);
    buttons->addStretch(1);
    buttons->addWidget(m_deleteTable);
    layout->addLayout(buttons);

    // The handlers read m_tableID when they fire, not when they are connected, so one set of
    // connections serves whichever table refresh() shows.
    connect(m_search, &QCheckBox::toggled, this, [this](bool on) { m_model->setSearchable(m_tableID, on); });
    // Each change of the text passes the whole note on, so there is no separate save step.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { m_model->setNote(m_tableID, m_note->toPlainText()); });
    connect(m_showData, &QPushButton::clicked, this, [this] { m_model->showData(m_tableID); });
    connect(m_deleteTable, &QPushButton::clicked, this, [this] { m_model->deleteTable(m_tableID); });
    return section;
}

QWidget *SchemaInspectorView::makeRelationshipSection()
{
    auto *section = new QWidget;
    QVBoxLayout *layout = column(section, 14);
    m_relationshipName = addSectionHeader(layout, QStringLiteral("Relationship"), section);
    m_kind = addRow(layout, new QLabel(QStringLiteral("Type")), section);
    // These two labels are members because refresh() words them after the relationship's own
    // tables, unlike the fixed captions of the other rows.
    m_labelB = new QLabel;
    m_valueB = addRow(layout, m_labelB, section);
    m_labelA = new QLabel;
    m_valueA = addRow(layout, m_labelA, section);

    m_manyToManyNote = wrappingLabel(SchemaInspectorModel::manyToManyNote(), LookFont::TextStyle::caption, Tone::tertiary, section);
    layout->addWidget(m_manyToManyNote);

    // The divider, heading and buttons share one widget, so refresh() can hide the delete rule as
    // a whole for a many-to-many relationship.
    m_ruleBlock = new QWidget(section);
    QVBoxLayout *ruleLayout = column(m_ruleBlock, 8);
    ruleLayout->addWidget(ReportViewKit::divider(Qt::Horizontal, m_ruleBlock));
    ruleLayout->addSpacing(6);
    m_ruleHeading = ReportViewKit::subheading(QString(), m_ruleBlock);
    m_ruleHeading->setTextFormat(Qt::PlainText);
    ruleLayout->addWidget(m_ruleHeading);
    m_rules = new QButtonGroup(this);
    for (int index = 0; index < Relationship::allDeleteRules().size(); ++index) {
        auto *button = new QRadioButton(m_ruleBlock);
        // The button's id is its position in allDeleteRules(). The handler below and refresh()
        // translate through that position, so buttons, rules and option texts must keep the same
        // order.
        m_rules->addButton(button, index);
        ruleLayout->addWidget(button);
    }
    layout->addWidget(m_ruleBlock);

    layout->addWidget(ReportViewKit::divider(Qt::Horizontal, section));
    m_deleteRelationship = destructiveButton(QStringLiteral("Delete Relationship"), section);
    layout->addWidget(m_deleteRelationship, 0, Qt::AlignLeft);

    // Picking another rule toggles two buttons: going from button 0 to button 1 reports 0 as off
    // and 1 as on. Only the one switched on is written, so a single choice gives a single change.
    connect(m_rules, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            m_model->setDeleteRule(m_relationshipID, Relationship::allDeleteRules().at(id));
    });
    connect(m_deleteRelationship, &QPushButton::clicked, this, [this] { m_model->deleteRelationship(m_relationshipID); });
    return section;
}

QRadioButton *SchemaInspectorView::ruleButton(int index) const
{
    // Gives null when no button has this index.
    return qobject_cast<QRadioButton *>(m_rules->button(index));
}

void SchemaInspectorView::refresh()
{
    const SchemaInspectorModel::Shows shows = m_model->shows();
    // Each widget is compared with a different value, so at most one of the three is visible at a
    // time.
    m_tableSection->setVisible(shows == SchemaInspectorModel::Shows::table);
    m_relationshipSection->setVisible(shows == SchemaInspectorModel::Shows::relationship);
    m_emptyState->setVisible(shows == SchemaInspectorModel::Shows::nothing);

    if (const std::optional<Table> table = m_model->selectedTable()) {
        m_tableID = table->id;
        m_tableName->setText(table->name);
        m_tableName->setToolTip(table->name);
        m_fieldCount->setText(QString::number(SchemaInspectorModel::fieldCount(*table)));
        m_relationshipCount->setText(QString::number(m_model->relationshipCount(*table)));
        {
            // Without the blocker, setChecked() would emit toggled when the newly shown table
            // differs from the last one, and setSearchable() would run although nobody clicked.
            const QSignalBlocker blocker(m_search);
            m_search->setChecked(SchemaInspectorModel::isSearchOn(*table));
        }
        m_search->setEnabled(SchemaInspectorModel::canSearch(*table));
        m_searchSentence->setText(SchemaInspectorModel::searchSentence(*table));
        // Only a change from elsewhere replaces the note; typing keeps its cursor.
        const QString note = table->note.value_or(QString());
        if (m_note->toPlainText() != note) {
            // setPlainText() emits textChanged, which would send the loaded text back through
            // setNote() as if it had been typed.
            const QSignalBlocker blocker(m_note);
            m_note->setPlainText(note);
        }
    } else {
        // Drops the id of the table shown before, so that a later signal does not name it.
        m_tableID.clear();
    }

    if (shows == SchemaInspectorModel::Shows::relationship) {
        // The dereference relies on the model reporting relationship only while
        // selectedRelationship() holds a value; the two have to stay in step.
        const Relationship relationship = *m_model->selectedRelationship();
        m_relationshipID = relationship.id;
        const bool oneToMany = relationship.kind == Relationship::Kind::oneToMany;
        m_relationshipName->setText(relationship.name);
        m_relationshipName->setToolTip(relationship.name);
        m_kind->setText(SchemaInspectorModel::kindText(relationship.kind));
        m_labelB->setText(SchemaInspectorModel::propertyRowLabel(relationship.tableB));
        m_valueB->setText(relationship.nameFromB);
        m_valueB->setToolTip(relationship.nameFromB);
        m_labelA->setText(SchemaInspectorModel::propertyRowLabel(relationship.tableA));
        m_valueA->setText(relationship.nameFromA);
        m_valueA->setToolTip(relationship.nameFromA);
        // The delete rule and the many-to-many note exclude each other: one-to-many shows the rule
        // block, the other kind shows the note.
        m_manyToManyNote->setVisible(!oneToMany);
        m_ruleBlock->setVisible(oneToMany);
        m_ruleHeading->setText(SchemaInspectorModel::deleteRuleHeading(relationship));
        const QStringList options = SchemaInspectorModel::deleteRuleOptions(relationship);
        // Blocks idToggled until the end of this branch. Otherwise checking the stored rule's
        // button would write that rule back through setDeleteRule().
        const QSignalBlocker blocker(m_rules);
        for (int index = 0; index < options.size(); ++index) {
            // There must be no more option texts than rules, because button() gives null for an id
            // that was not added.
            QAbstractButton *button = m_rules->button(index);
            button->setText(options.at(index));
            button->setChecked(Relationship::allDeleteRules().at(index) == relationship.deleteRule);
        }
        // The nullify button is found by its place in the rule list, not by a fixed number, so
        // reordering the rules does not disable the wrong one.
        ruleButton(int(Relationship::allDeleteRules().indexOf(Relationship::DeleteRule::nullify)))
            ->setEnabled(m_model->isNullifyEnabled(relationship));
    } else {
        m_relationshipID.clear();
    }
}

} // namespace brevastol

#include "moc_SchemaInspectorView.cpp"
