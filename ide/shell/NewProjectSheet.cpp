/*
 * Asks for the name, bundle identifier and location of a new project and has the controller create
 * it. Each change of a field or the location ends in refresh(), which brings the footer, the
 * location label and the Create button in line. The identifier follows the name until the
 * developer types in it. Create closes the sheet only when the controller answers a folder, which
 * is then passed on by created().
 */
#include "shell/NewProjectSheet.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/ReportViewKit.h"
#include "Project/BrevastolProject.h"
#include "shell/ApplicationController.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace brevastol {

namespace {

constexpr int fieldWidth = 320;

// Shortens the home folder to a tilde for display. The slash in the test keeps neighbours out:
// with the home /home/dev, /home/dev/Work becomes ~/Work, but /home/device stays whole.
QString shown(const QString &folder)
{
    const QString home = QDir::homePath();
    if (folder == home || folder.startsWith(home + QLatin1Char('/')))
        return QDir::toNativeSeparators(QLatin1Char('~') + folder.mid(home.size()));
    return QDir::toNativeSeparators(folder);
}

} // namespace

NewProjectSheet::NewProjectSheet(ApplicationController &controller, NewProjectRequest request, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_request(std::move(request)),
      m_location(defaultLocation(controller.recentProjects()))
{
    setWindowTitle(QStringLiteral("New Project"));
    setWindowModality(Qt::WindowModal);

    auto *content = new QWidget;
    auto *form = new QFormLayout(content);
    form->setContentsMargins(24, 20, 24, 20);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    m_name = new QLineEdit(m_request.name);
    m_name->setFixedWidth(fieldWidth);
    m_name->setAccessibleName(QStringLiteral("Name"));
    form->addRow(QStringLiteral("Name:"), m_name);

    m_identifier = new QLineEdit(m_request.bundleIdentifier);
    m_identifier->setFixedWidth(fieldWidth);
    m_identifier->setAccessibleName(QStringLiteral("Bundle identifier"));
    form->addRow(QStringLiteral("Bundle identifier:"), m_identifier);

    auto *place = new QHBoxLayout;
    place->setSpacing(8);
    m_locationLabel = new QLabel;
    m_locationLabel->setTextFormat(Qt::PlainText);
    // Leaves room for the button (88) and the spacing (8), so the row is as wide as the fields
    // above: 224 + 8 + 88 = 320.
    m_locationLabel->setFixedWidth(fieldWidth - 96);
    auto *choose = new QPushButton(QStringLiteral("Choose…"));
    choose->setFixedWidth(88);
    place->addWidget(m_locationLabel);
    place->addWidget(choose);
    form->addRow(QStringLiteral("Location:"), place);

    m_shell = new EditorShell(QStringLiteral("plus"), QStringLiteral("New Project"),
                              QStringLiteral("An empty project with one window, ready for its first table"),
                              LookColors::from(palette()).accent, QString(), QStringLiteral("Create"), true,
                              [this] {
                                  // A failed creation leaves the sheet open with everything typed
                                  // still in it.
                                  if (create())
                                      accept();
                              },
                              [this] { reject(); }, nullptr, content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    // Connected after the fields got their first texts, so filling them sets off nothing.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &name) {
        if (!m_identifierEdited)
            m_identifier->setText(NewProjectRequest::suggestedBundleIdentifier(name.trimmed()));
        refresh();
    });
    // textEdited comes only from typing, not from setText(), so the suggestions written above do
    // not count as the developer's own. Once the flag is set, a new name no longer overwrites the
    // identifier, even if the field is emptied.
    connect(m_identifier, &QLineEdit::textEdited, this, [this] {
        m_identifierEdited = true;
        refresh();
    });
    connect(choose, &QPushButton::clicked, this, &NewProjectSheet::chooseLocation);
    // Sets the label, footer and button for the first time, as no signal has done so yet.
    refresh();
    m_name->selectAll();
    m_name->setFocus();
}

QString NewProjectSheet::defaultLocation(const QStringList &recentProjects)
{
    // Suggests the folder holding the first recent project, so new projects land beside it. If
    // that folder is gone, the documents folder is tried, and the home folder is the last resort.
    if (!recentProjects.isEmpty()) {
        const QString parent = QFileInfo(recentProjects.first()).path();
        if (QFileInfo(parent).isDir())
            return parent;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void NewProjectSheet::setLocation(const QString &folder)
{
    // Stored in the form folderKey() gives, whichever way the folder was written.
    m_location = ApplicationController::folderKey(folder);
    refresh();
}

void NewProjectSheet::refresh()
{
    const QString name = m_name->text().trimmed();
    // The label has a fixed width, so a long path loses its middle and keeps both ends; the
    // tooltip gives it in full.
    m_locationLabel->setText(m_locationLabel->fontMetrics().elidedText(shown(m_location), Qt::ElideMiddle,
                                                                       m_locationLabel->width()));
    m_locationLabel->setToolTip(QDir::toNativeSeparators(m_location));
    m_shell->setFooter(name.isEmpty() ? QStringLiteral("Give the project a name.")
                                      : QStringLiteral("Creates the folder “") + name + QLatin1Char('.')
                                            + BrevastolProject::fileExtension() + QStringLiteral("” in ")
                                            + shown(m_location) + QLatin1Char('.'));
    // Both texts are trimmed here as in create(), so a field holding only spaces counts as empty.
    m_shell->setPrimaryEnabled(!name.isEmpty() && !m_identifier->text().trimmed().isEmpty());
}

void NewProjectSheet::chooseLocation()
{
    // A cancelled panel answers nothing, and the location stays as it was.
    if (const std::optional<QString> folder =
            m_controller.chooseFolder({QStringLiteral("Choose where the new project goes."), QStringLiteral("Choose")}))
        setLocation(*folder);
}

bool NewProjectSheet::create()
{
    const std::optional<QString> folder =
        m_controller.createEmptyProject(m_name->text().trimmed(), m_identifier->text().trimmed(), m_location);
    if (!folder)
        return false;
    // Sent before the sheet is accepted, as accept() runs only after this returns true.
    emit created(*folder);
    return true;
}

} // namespace brevastol

#include "moc_NewProjectSheet.cpp"
