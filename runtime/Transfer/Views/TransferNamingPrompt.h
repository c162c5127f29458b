#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brevastol {

// The small window that names a saved set-up: a title, a line of explanation, the name,
// the reason the last save was refused (when it was), Cancel and Save. It only reports
// the typed name and the presses; the dialog that opened it decides when it closes.
class TransferNamingPrompt : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString message;
        QString placeholder;
        // Save stays disabled while the name is only spaces and tabs.
        bool needsName = false;
    };

    TransferNamingPrompt(const Texts &texts, QWidget *parent);

    // The typed name and the refusal, without telling anyone.
    void display(const QString &name, const std::optional<QString> &problem, bool canSave);
    QLineEdit *nameField() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    // Escape and the window's close button cancel as the Cancel button does.
    void reject() override;

signals:
    void nameEdited(const QString &name);
    void saveTriggered();
    void cancelTriggered();

private:
    QLineEdit *m_name;
    QLabel *m_problem;
    QPushButton *m_save;
    bool m_needsName;
};

} // namespace brevastol
