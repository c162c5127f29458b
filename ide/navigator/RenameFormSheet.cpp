/*
 * Asks for a new name for one form and has the workspace carry out the rename. A single rule,
 * canRename, decides both whether the button is enabled after an edit and whether rename goes
 * ahead. The forms are fetched from the workspace for each check, not kept here, so a name is
 * compared with those present at that moment.
 */
#include "navigator/RenameFormSheet.h"
#include "navigator/SheetButtons.h"

#include "FormModel/FormDefinition.h"
#include "Kit/Views/ReportViewKit.h"
#include "Project/SchemaRename.h"
#include "workspace/ProjectWorkspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevastol {

RenameFormSheet::RenameFormSheet(ProjectWorkspace &workspace, const QString &oldName, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_oldName(oldName)
{
    setObjectName(QStringLiteral("RenameFormSheet"));
    setWindowTitle(QStringLiteral("Rename Form"));
    setFixedWidth(460);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(0);
    stack->addWidget(ReportViewKit::label(QStringLiteral("Rename Form"), LookFont::TextStyle::title2,
                                          ReportViewKit::Tone::primary, FontWeight::semibold, this));
    stack->addSpacing(4);
    QLabel *explanation = ReportViewKit::label(QStringLiteral("Every forms.open(\"") + oldName +
                                                   QStringLiteral("\") in the project is repointed at the new name."),
                                               LookFont::TextStyle::callout, ReportViewKit::Tone::secondary,
                                               FontWeight::regular, this);
    explanation->setWordWrap(true);
    stack->addWidget(explanation);
    stack->addSpacing(18);
    m_field = new QLineEdit(oldName, this);
    m_field->setPlaceholderText(QStringLiteral("Name"));
    m_field->selectAll();
    stack->addWidget(m_field);
    stack->addSpacing(18);
    m_rename = SheetButtons::add(*this, *stack, QStringLiteral("Rename")).action;

    // The lambda outlives the constructor, so it captures only this and reads the m_oldName
    // member; the oldName parameter is a reference that may be gone by then.
    const auto refresh = [this] { m_rename->setEnabled(canRename(m_field->text(), m_oldName, m_workspace.forms())); };
    refresh();
    connect(m_field, &QLineEdit::textChanged, this, refresh);
    connect(m_rename, &QPushButton::clicked, this, &RenameFormSheet::rename);
}

bool RenameFormSheet::canRename(const QString &newName, const QString &oldName,
                                const QMap<QString, FormDefinition> &forms)
{
    // The character rule comes first and holds for the current name too, so leaving the name
    // unchanged passes only if that name is acceptable.
    if (!SchemaRename::isAcceptableName(newName))
        return false;
    // With forms Home and Order, renaming Home accepts "Home" by the first test and "Start" by the
    // second, but refuses "Order". Without the first test the form would collide with itself.
    return newName == oldName || !forms.contains(newName);
}

void RenameFormSheet::rename()
{
    // Return in the field reaches the default button even while it is disabled.
    if (!canRename(m_field->text(), m_oldName, m_workspace.forms()))
        return;
    // m_oldName is not updated afterwards, so one sheet serves one rename and then closes.
    m_workspace.renameForm(m_oldName, m_field->text());
    accept();
}

} // namespace brevastol

#include "moc_RenameFormSheet.cpp"
