#include "Forms/Views/FormWindows/WidgetApplicationDialogs.h"

#include "Support/RuntimeText.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace brevastol {

namespace {

constexpr auto textFieldName = "textField";

// The window a panel belongs to: the active one while it is still on the screen.
QWidget *owner()
{
    QWidget *active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

} // namespace

QMessageBox *WidgetApplicationDialogs::makeAlert(const AlertRequest &request, QWidget *parent)
{
    auto *alert = new QMessageBox(parent ? parent : owner());
    alert->setWindowModality(Qt::ApplicationModal);
    // The desktop's icon theme draws these (dialog-information, -warning, -error).
    switch (request.style) {
    case AlertRequest::Style::informational: alert->setIcon(QMessageBox::Information); break;
    case AlertRequest::Style::warning: alert->setIcon(QMessageBox::Warning); break;
    case AlertRequest::Style::critical: alert->setIcon(QMessageBox::Critical); break;
    }
    alert->setText(request.message);
    alert->setInformativeText(request.informativeText);
    // Texts come from scripts and the data model: shown as written, never as markup.
    alert->setTextFormat(Qt::PlainText);
    // A readable width: a short message does not squeeze into a narrow box with its buttons
    // crowded, and a long one wraps in lines of about sixty characters (the label's own width
    // limit stops it from growing further).
    if (auto *grid = qobject_cast<QGridLayout *>(alert->layout())) {
        const int readable = alert->fontMetrics().averageCharWidth() * 60;
        grid->addItem(new QSpacerItem(readable, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }

    const QStringList titles = request.buttons.isEmpty() ? QStringList{T(QStringLiteral("OK"))} : request.buttons;
    // Return takes the first button, unless choosing it destroys something: then the safe way out.
    std::optional<qsizetype> defaultIndex = qsizetype(0);
    if (request.destructiveButton == qsizetype(0))
        defaultIndex = request.escapeButton != request.destructiveButton ? request.escapeButton : std::nullopt;
    for (qsizetype index = 0; index < titles.size(); ++index) {
        QPushButton *button = alert->addButton(titles.at(index), QMessageBox::ActionRole);
        button->setProperty("alertIndex", index);
        // No button takes Return by being pressed last or by its place.
        button->setAutoDefault(false);
        if (index == defaultIndex)
            alert->setDefaultButton(button);
        if (request.escapeButton == index)
            alert->setEscapeButton(button);
    }
    if (request.textField) {
        auto *field = new QLineEdit(*request.textField, alert);
        field->setObjectName(QLatin1String(textFieldName));
        field->setFixedSize(280, 24);
        placeUnderTexts(*alert, field);
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    }
    return alert;
}

void WidgetApplicationDialogs::placeUnderTexts(QMessageBox &box, QWidget *widget)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    auto *buttons = box.findChild<QDialogButtonBox *>();
    const QLabel *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!grid || !buttons || !text)
        return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(text), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(buttons);
    const int widgetRow = grid->rowCount();
    grid->addWidget(widget, widgetRow, column, 1, columnSpan, Qt::AlignLeft);
    grid->addWidget(buttons, widgetRow + 1, 0, 1, grid->columnCount());
}

AlertAnswer WidgetApplicationDialogs::answer(const QMessageBox &alert, const AlertRequest &request)
{
    AlertAnswer result;
    if (const QAbstractButton *clicked = alert.clickedButton(); clicked && !request.buttons.isEmpty()) {
        const QVariant index = clicked->property("alertIndex");
        if (index.isValid())
            result.button = index.value<qsizetype>();
    }
    if (const auto *field = alert.findChild<QLineEdit *>(QLatin1String(textFieldName)))
        result.text = field->text();
    return result;
}

AlertAnswer WidgetApplicationDialogs::runAlert(const AlertRequest &request)
{
    const QPointer<QMessageBox> alert = makeAlert(request);
    alert->exec();
    if (!alert)
        return {};
    const AlertAnswer result = answer(*alert, request);
    delete alert.data();
    return result;
}

std::optional<QString> WidgetApplicationDialogs::chooseFile(const FilePanelRequest &request)
{
    // The owning window may close while the panel is up, taking the panel with it.
    const QPointer<QFileDialog> panel = new QFileDialog(owner());
    panel->setWindowModality(Qt::ApplicationModal);
    if (request.message)
        panel->setWindowTitle(*request.message);
    QStringList patterns;
    for (const QString &extension : request.extensions)
        patterns.append(QStringLiteral("*.") + extension);
    if (!patterns.isEmpty())
        panel->setNameFilter(patterns.join(QLatin1Char(' ')));
    if (request.prompt)
        panel->setLabelText(QFileDialog::Accept, *request.prompt);
    if (request.kind == FilePanelRequest::Kind::save) {
        panel->setAcceptMode(QFileDialog::AcceptSave);
        panel->setFileMode(QFileDialog::AnyFile);
        if (request.name)
            panel->selectFile(*request.name);
    } else {
        panel->setAcceptMode(QFileDialog::AcceptOpen);
        panel->setFileMode(QFileDialog::ExistingFile);
    }
    const int answer = panel->exec();
    if (!panel)
        return std::nullopt;
    const QStringList chosen = panel->selectedFiles();
    delete panel.data();
    if (answer != QDialog::Accepted || chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace brevastol
