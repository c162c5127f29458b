/*
 * Asks for a form's name, table and window type, then hands the answers to the workspace. The
 * constructor builds the fields, fills the table list and takes the buttons before it connects
 * signals, because refresh uses the create button. An edit of the name runs refresh, which
 * rewrites the explanation and switches the button; a click on it runs create, which reads the
 * fields again. A schema change rebuilds the table list but leaves the name and window type alone.
 */
#include "navigator/NewFormSheet.h"
#include "navigator/SheetButtons.h"

#include "FormModel/FormDefinition.h"
#include "FormModel/WindowType.h"
#include "Kit/Views/ReportViewKit.h"
#include "Project/SchemaRename.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "workspace/ProjectWorkspace.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevastol {

NewFormSheet::NewFormSheet(ProjectWorkspace &workspace, QWidget *parent) : QDialog(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("NewFormSheet"));
    setWindowTitle(QStringLiteral("New Form"));
    setFixedWidth(460);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(0);
    stack->addWidget(ReportViewKit::label(QStringLiteral("New Form"), LookFont::TextStyle::title2,
                                          ReportViewKit::Tone::primary, FontWeight::semibold, this));
    stack->addSpacing(4);
    m_explanation = ReportViewKit::label(QString(), LookFont::TextStyle::callout, ReportViewKit::Tone::secondary,
                                         FontWeight::regular, this);
    m_explanation->setWordWrap(true);
    // The typed name becomes part of this text. With Qt's automatic format, a name such as
    // "<b>x</b>" could be shown as markup instead of as typed.
    m_explanation->setTextFormat(Qt::PlainText);
    stack->addWidget(m_explanation);
    stack->addSpacing(18);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    m_name = new QLineEdit(QStringLiteral("NewForm"), this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->selectAll();
    form->addRow(QStringLiteral("Name"), m_name);
    m_table = new QComboBox(this);
    m_table->setObjectName(QStringLiteral("showsA"));
    form->addRow(QStringLiteral("Shows a"), m_table);
    m_window = new QComboBox(this);
    m_window->setObjectName(QStringLiteral("window"));
    // The enum value is stored as an int in the item's data, and create() casts it back, so the
    // two conversions must stay in step.
    for (const WindowType type : WindowType::allCases())
        m_window->addItem(type.displayName(), int(WindowType::Case(type)));
    form->addRow(QStringLiteral("Window"), m_window);
    stack->addLayout(form);
    fillTables();

    stack->addSpacing(18);
    const SheetButtons buttons = SheetButtons::add(*this, *stack, QStringLiteral("Create"));
    m_cancel = buttons.cancel;
    m_create = buttons.action;

    // The starting name was set before textChanged was connected, so the explanation and the
    // button's state have to be set once by hand.
    refresh();
    connect(m_name, &QLineEdit::textChanged, this, &NewFormSheet::refresh);
    connect(m_create, &QPushButton::clicked, this, &NewFormSheet::create);
    // The list follows the data model while the sheet is open.
    connect(&workspace, &ProjectWorkspace::schemaChanged, this, &NewFormSheet::fillTables);
}

bool NewFormSheet::canCreate(const QString &name)
{
    return SchemaRename::isAcceptableName(name);
}

void NewFormSheet::fillTables()
{
    // The choice is read before clear() drops it, and it is kept by table name because row numbers
    // can shift. On the first call the box is empty and this gives an empty string.
    const QString chosen = m_table->currentData().toString();
    m_table->clear();
    m_table->addItem(QStringLiteral("Nothing"), QString());
    for (const Table &table : m_workspace.schema().visibleTables()) {
        // Read with the label: "Shows a Customer".
        m_table->addItem(SchemaBuilder::singular(table.name), table.name);
    }
    // With rows Nothing, A, B and B chosen, losing A puts B at row 1. Losing B makes findData
    // return -1, which qMax turns into row 0, "Nothing".
    m_table->setCurrentIndex(qMax(0, m_table->findData(chosen)));
}

void NewFormSheet::refresh()
{
    m_explanation->setText(QStringLiteral("The name is what code uses: forms.open(\"") + m_name->text() +
                           QStringLiteral("\")."));
    m_create->setEnabled(canCreate(m_name->text()));
}

void NewFormSheet::create()
{
    // Return reaches the default button even while it is disabled.
    if (!canCreate(m_name->text()))
        return;
    const QString name = m_name->text();
    // Empty data is the "Nothing" row. It goes to addForm as nullopt, not as a table with an empty
    // name.
    const QString table = m_table->currentData().toString();
    const WindowType windowType = WindowType::Case(m_window->currentData().toInt());
    if (m_workspace.addForm(name, table.isEmpty() ? std::nullopt : std::optional<QString>(table))) {
        // Part of the same undo step: undoing the addition takes the window type with it.
        m_workspace.updateForm(name, [windowType](FormDefinition &form) { form.windowType = windowType; });
    }
    accept();
}

} // namespace brevastol

#include "moc_NewFormSheet.cpp"
