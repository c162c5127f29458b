/*
 * Builds a window-modal prompt and turns what the user does in it into signals. Typing emits
 * nameEdited, while the buttons, Escape and closing the window emit saveTriggered or
 * cancelTriggered. State comes back through display(), which the owner calls with the name, the
 * refusal and whether saving is possible. The prompt neither checks the name itself nor hides
 * itself.
 */
#include "Transfer/Views/TransferNamingPrompt.h"

#include "Kit/LookColors.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace brevastol {

TransferNamingPrompt::TransferNamingPrompt(const Texts &texts, QWidget *parent)
    : QDialog(parent), m_needsName(texts.needsName)
{
    setWindowTitle(texts.title);
    setWindowModality(Qt::WindowModal);
    const LookColors colors = LookColors::from(palette());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto *title = new QLabel(texts.title, this);
    QFont headline = title->font();
    headline.setWeight(QFont::DemiBold);
    // Scaled from the widget's own font, so a 10 pt font gives an 11 pt headline.
    headline.setPointSizeF(headline.pointSizeF() * 1.1);
    title->setFont(headline);
    layout->addWidget(title);
    if (!texts.message.isEmpty()) {
        auto *message = new QLabel(texts.message, this);
        message->setWordWrap(true);
        QPalette secondary = message->palette();
        secondary.setColor(QPalette::WindowText, colors.secondaryLabel);
        message->setPalette(secondary);
        layout->addWidget(message);
    }
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(texts.placeholder);
    m_name->setMinimumWidth(280);
    layout->addWidget(m_name);
    m_problem = new QLabel(this);
    m_problem->setWordWrap(true);
    QPalette warning = m_problem->palette();
    warning.setColor(QPalette::WindowText, colors.hue(LookColors::Hue::red));
    m_problem->setPalette(warning);
    m_problem->hide();
    layout->addWidget(m_problem);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(T(QStringLiteral("Cancel")), this);
    m_save = new QPushButton(T(QStringLiteral("Save")), this);
    // As the default button, Save is also pressed by Return in the name field while it is enabled.
    m_save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    setFixedWidth(360);
    adjustSize();

    connect(m_name, &QLineEdit::textEdited, this, &TransferNamingPrompt::nameEdited);
    connect(m_save, &QPushButton::clicked, this, &TransferNamingPrompt::saveTriggered);
    connect(cancel, &QPushButton::clicked, this, &TransferNamingPrompt::cancelTriggered);
}

void TransferNamingPrompt::display(const QString &name, const std::optional<QString> &problem, bool canSave)
{
    // Setting the text moves the cursor to the end and drops the undo history, so an owner that
    // echoes the typed name back must not cause a write here. The blocker keeps textChanged from
    // anyone listening through nameField().
    if (m_name->text() != name) {
        const QSignalBlocker blocker(m_name);
        m_name->setText(name);
    }
    m_problem->setVisible(problem.has_value());
    m_problem->setText(problem.value_or(QString()));
    // canSave counts when the prompt was built with needsName; otherwise Save stays enabled
    // whatever is passed.
    m_save->setEnabled(!m_needsName || canSave);
    // The wrapped message and reason take the height they need at the prompt's width.
    adjustSize();
}

// QDialog::reject() is deliberately not called, since it would hide the window. The owner has to
// hide it or end it with done(), because close() on a visible dialog comes back through here.
void TransferNamingPrompt::reject()
{
    // Escape and the window's close button cancel the same way the button does.
    emit cancelTriggered();
}

} // namespace brevastol

#include "moc_TransferNamingPrompt.cpp"
