#pragma once

#include "preferences/AISettings.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brevastol {

class SettingsSection;
class StatusLine;

// The Assistant tab: which provider answers, with which model, address and key, and
// whether that is enough to run. It edits the program's one AISettings directly and
// follows it, whoever changes it; a change of provider, from here or elsewhere, loads
// that provider's model and key.
//
// The key field writes the keyring only on the developer's own edits. The model picker
// offers Anthropic's models by name and "Other…" for one typed in; the picker's tag of
// "Other…" is never stored as a model.
class AssistantSettingsTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString otherTag = QStringLiteral("·other·");

    // The models offered by name, for Anthropic only; the others are typed.
    static QList<AISettings::Choice> modelChoices();
    static QString providerTitle(AISettings::Provider provider);
    // The picker entry that shows a model: its choice, else "Other…".
    static QString pickerTag(const QString &model);
    // The model after the developer picks an entry; none: the model stays as it is.
    static std::optional<QString> modelAfterChoosing(const QString &tag, const QString &model);

    explicit AssistantSettingsTab(AISettings &settings, QWidget *parent = nullptr);

    bool showsKey() const { return m_showsKey; }

    QComboBox *providerPicker() const { return m_provider; }
    QLabel *explanationLabel() const { return m_explanation; }
    StatusLine *privacyLine() const { return m_privacy; }
    SettingsSection *accountSection() const { return m_account; }
    QLineEdit *addressField() const { return m_address; }
    QComboBox *modelPicker() const { return m_modelPicker; }
    QLabel *choiceNote() const { return m_choiceNote; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *modelField() const { return m_modelField; }
    QLineEdit *keyField() const { return m_key; }
    QToolButton *eyeButton() const { return m_eye; }
    QLabel *keyProblemLabel() const { return m_keyProblem; }
    QLabel *keyHelpLabel() const { return m_keyHelp; }
    QPushButton *keyPageLink() const { return m_keyPage; }
    StatusLine *readinessLine() const { return m_readiness; }

private:
    SettingsSection *makeWhoAnswers();
    SettingsSection *makeAccount();
    SettingsSection *makeWhatFor();
    void refresh();
    void refreshEye();

    AISettings &m_settings;
    bool m_showsKey = false;
    QComboBox *m_provider = nullptr;
    QLabel *m_explanation = nullptr;
    StatusLine *m_privacy = nullptr;
    SettingsSection *m_account = nullptr;
    QWidget *m_addressRow = nullptr;
    QLineEdit *m_address = nullptr;
    QWidget *m_modelPickerRow = nullptr;
    QComboBox *m_modelPicker = nullptr;
    QWidget *m_choiceNoteRow = nullptr;
    QLabel *m_choiceNote = nullptr;
    QWidget *m_nameRow = nullptr;
    QLineEdit *m_name = nullptr;
    QWidget *m_nameHint = nullptr;
    QWidget *m_modelFieldRow = nullptr;
    QLineEdit *m_modelField = nullptr;
    QLineEdit *m_key = nullptr;
    QToolButton *m_eye = nullptr;
    QLabel *m_keyProblem = nullptr;
    QLabel *m_keyHelp = nullptr;
    QPushButton *m_keyPage = nullptr;
    StatusLine *m_readiness = nullptr;
};

} // namespace brevastol
