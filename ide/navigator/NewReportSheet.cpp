/*
 * Takes a name and a table for a new report and passes both to the workspace. The create button
 * depends on the two fields together, so a change in either runs refresh. A schema change refills
 * the table list, and the selection changes this causes reach refresh through the same connection.
 * The click handler checks the fields again before it adds the report.
 */
#include "navigator/NewReportSheet.h"
#include "navigator/SheetButtons.h"

#include "Kit/Views/ReportViewKit.h"
#include "Schema/Schema.h"
#include "workspace/ProjectWorkspace.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevastol {

NewReportSheet::NewReportSheet(ProjectWorkspace &workspace, QWidget *parent) : QDialog(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("NewReportSheet"));
    setWindowTitle(QStringLiteral("New Report"));
    setFixedWidth(440);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(0);
    stack->addWidget(ReportViewKit::label(QStringLiteral("New Report"), LookFont::TextStyle::title2,
                                          ReportViewKit::Tone::primary, FontWeight::semibold, this));
    stack->addSpacing(4);
    QLabel *explanation =
        ReportViewKit::label(QStringLiteral("Which records it is about is settled now and cannot change later."),
                             LookFont::TextStyle::callout, ReportViewKit::Tone::secondary, FontWeight::regular, this);
    explanation->setWordWrap(true);
    stack->addWidget(explanation);
    stack->addSpacing(18);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    m_name = new QLineEdit(QStringLiteral("NewReport"), this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->selectAll();
    form->addRow(QStringLiteral("Name"), m_name);
    m_table = new QComboBox(this);
    m_table->setObjectName(QStringLiteral("about"));
    form->addRow(QStringLiteral("About"), m_table);
    stack->addLayout(form);
    // Has to come before currentIndexChanged is connected: the first item added becomes the
    // current one and emits that signal, and refresh would then use m_create while it is still
    // null.
    fillTables();

    stack->addSpacing(18);
    const SheetButtons buttons = SheetButtons::add(*this, *stack, QStringLiteral("Create"));
    m_cancel = buttons.cancel;
    m_create = buttons.action;

    refresh();
    connect(m_name, &QLineEdit::textChanged, this, &NewReportSheet::refresh);
    connect(m_table, &QComboBox::currentIndexChanged, this, &NewReportSheet::refresh);
    connect(m_create, &QPushButton::clicked, this, &NewReportSheet::create);
    connect(&workspace, &ProjectWorkspace::schemaChanged, this, &NewReportSheet::fillTables);
}

bool NewReportSheet::canCreate(const QString &name, const QString &table)
{
    // Only emptiness is tested. The table is empty when the box has no rows, so a project without
    // visible tables keeps the button disabled whatever the name is.
    return !name.isEmpty() && !table.isEmpty();
}

void NewReportSheet::fillTables()
{
    // Here the label is the table's name itself, so the visible text is enough to find the choice
    // again after clear().
    const QString chosen = m_table->currentText();
    // Once the signals are connected, clearing moves the index to -1 and the first item added
    // moves it to 0, so refresh runs during the rebuild. If no table is left the index stays at
    // -1, since asking for row 0 of an empty box selects nothing, and the button ends up disabled.
    m_table->clear();
    for (const Table &table : m_workspace.schema().visibleTables())
        m_table->addItem(table.name);
    // The first table unless one is chosen and still there.
    m_table->setCurrentIndex(qMax(0, m_table->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive)));
}

void NewReportSheet::refresh()
{
    m_create->setEnabled(canCreate(m_name->text(), m_table->currentText()));
}

void NewReportSheet::create()
{
    // The method is public and can be called without the button, so it cannot rely on the button's
    // enabled state.
    if (!canCreate(m_name->text(), m_table->currentText()))
        return;
    m_workspace.addReport(m_name->text(), m_table->currentText());
    accept();
}

} // namespace brevastol

#include "moc_NewReportSheet.cpp"
