/*
 * Builds a small dialog for one line of one editor tab and fills it from the workspace's
 * breakpoint there, if any. The line and tab kept at construction are the key for later calls, so
 * both ways of ending with a change reach the same breakpoint the fields were filled from. Done
 * writes both fields back together, Remove Breakpoint takes the breakpoint away, and Cancel
 * rejects without touching the workspace.
 */
#include "scripteditor/BreakpointConditionSheet.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "scripteditor/DebugBarText.h"
#include "workspace/ProjectWorkspace.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Plain text format matters for the tab's title: left to guess, QLabel could read a title with
// angle brackets as markup. The parent owns the returned label.
QLabel *label(const QString &text, const LookFont &font, const QColor &color, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font.qfont());
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    return result;
}

} // namespace

BreakpointConditionSheet::BreakpointConditionSheet(ProjectWorkspace &workspace, EditorTab tab, int line, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_tab(std::move(tab)), m_line(line)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Stop at line ") + QString::number(line));
    setFixedWidth(sheetWidth);
    const LookColors colors = LookColors::from(palette());
    // Asks with m_tab, because the tab parameter has already been moved from in the initialiser
    // list. On a line without a breakpoint the skip count starts at 0 and the condition empty.
    const std::optional<ScriptDebugger::Breakpoint> existing = workspace.breakpoint(line, m_tab);
    m_skipCount = existing ? existing->skip : 0;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(label(QStringLiteral("Stop at line ") + QString::number(line),
                             LookFont::system(15, FontWeight::semibold), colors.label, this));
    heading->addWidget(label(m_tab.title(), LookFont::style(LookFont::TextStyle::callout), colors.secondaryLabel, this));
    layout->addLayout(heading);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_condition = new QLineEdit(existing ? existing->condition : QString(), this);
    m_condition->setPlaceholderText(QStringLiteral("rechnung.summe > 1000"));
    m_condition->setFont(LookFont::monospaced(LookFont::standardSize).qfont());
    form->addRow(QStringLiteral("Only when"), m_condition);
    auto *skipRow = new QHBoxLayout;
    skipRow->setSpacing(6);
    m_skip = new QLineEdit(DebugBarText::skipText(m_skipCount), this);
    m_skip->setFixedWidth(70);
    m_skip->setAlignment(Qt::AlignRight);
    skipRow->addWidget(m_skip);
    skipRow->addWidget(label(QStringLiteral("hits"), LookFont::standard(), colors.secondaryLabel, this));
    skipRow->addStretch(1);
    form->addRow(QStringLiteral("Skip first"), skipRow);
    layout->addLayout(form);

    QLabel *note = label(QStringLiteral("The condition is JavaScript, read where the line stands — the same names the "
                                        "variables list shows. Leave it empty to stop every time."),
                         LookFont::style(LookFont::TextStyle::caption), colors.tertiaryLabel, this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *buttons = new QHBoxLayout;
    m_remove = new QPushButton(QStringLiteral("Remove Breakpoint"), this);
    // Push buttons in a dialog are auto-default unless told otherwise and would take Return when
    // focused. With this off here and on Cancel, Return goes to Done.
    m_remove->setAutoDefault(false);
    m_remove->setEnabled(existing.has_value());
    QPalette danger = m_remove->palette();
    // The disabled group is left out on purpose of looks: with no breakpoint on the line the
    // button is disabled and keeps the palette's greyed text instead of red.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        danger.setColor(group, QPalette::ButtonText, colors.hue(LookColors::Hue::red));
    m_remove->setPalette(danger);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setDefault(true);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_done);
    layout->addLayout(buttons);

    connect(m_remove, &QPushButton::clicked, this, &BreakpointConditionSheet::removeBreakpoint);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_done, &QPushButton::clicked, this, &BreakpointConditionSheet::finish);
    m_condition->setFocus();
}

void BreakpointConditionSheet::finish()
{
    // A sheet opened with a skip of 3 stores 3 again when the text can't be read. The max below
    // covers a negative number: -2 would be stored as 0.
    const int skip = DebugBarText::readSkip(m_skip->text()).value_or(m_skipCount);
    m_workspace.setBreakpoint(
        ScriptDebugger::Breakpoint(m_line, DebugBarText::trimmedCondition(m_condition->text()), std::max(skip, 0)),
        m_tab);
    accept();
}

void BreakpointConditionSheet::removeBreakpoint()
{
    // Looks the breakpoint up anew instead of relying on what the constructor found, since
    // toggling after it has gone would bring one back. In that case the sheet only closes.
    if (m_workspace.breakpoint(m_line, m_tab))
        m_workspace.toggleBreakpoint(m_line, m_tab);
    accept();
}

} // namespace brevastol

#include "moc_BreakpointConditionSheet.cpp"
