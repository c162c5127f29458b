/*
 * Declares the settings page as one widget tree: a header and one builder per section create the
 * widgets, and the members keep pointers to them for the refresh methods. The workspace is held by
 * reference and the editing object by pointer, and the page keeps no settings values of its own
 * beyond a previewed text. The widget members start null, so whatever reads or fills one has to
 * run after the builder that creates it.
 */
#pragma once

#include "shell/EditorRegistry.h"

// Pointers need only these declarations. Code that calls into a widget got from an accessor must
// include that widget's own header.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brevastol {

class ApplicationIconWell;
class ProjectSettingsEditing;
class ProjectWorkspace;

// The Application tab: what a built application says about itself and how it treats its
// data, in ten sections down a scroll area. It shows the open project's settings as they
// are at every redraw and writes every change at once (see ProjectSettingsEditing).
class ProjectSettingsEditor : public EditorPage {
    Q_OBJECT
public:
    explicit ProjectSettingsEditor(const EditorRegistry::Context &context, QWidget *parent = nullptr);
    // Static, so the registry can be told of this page before one exists.
    static void registerIn(EditorRegistry &registry);

    // The constructor gets a context but no tab, so whatever depends on the tab has to be taken
    // from here.
    void showTab(const EditorTab &tab) override;

    ProjectSettingsEditing &editing() const { return *m_editing; }
    // The accessors hand out the page's own widgets. Their const covers only the pointer, so a
    // caller can still change what the page shows.
    QScrollArea *scrollArea() const { return m_scroll; }
    QLineEdit *nameField() const { return m_name; }
    QLabel *nameProblemLabel() const { return m_nameProblem; }
    QLineEdit *identifierField() const { return m_identifier; }
    QLabel *clientServerLabel() const { return m_clientServer; }
    QLineEdit *copyrightField() const { return m_copyright; }
    QPlainTextEdit *aboutField() const { return m_about; }
    QPushButton *insertLinkButton() const { return m_insertLink; }
    QPushButton *boldButton() const { return m_bold; }
    QWidget *previewRow() const { return m_previewRow; }
    // The list is a copy but the labels are not. A list kept by the caller does not follow later
    // changes to m_previewParagraphs.
    QList<QLabel *> previewParagraphs() const { return m_previewParagraphs; }
    ApplicationIconWell *iconWell() const { return m_iconWell; }
    QLineEdit *versionField() const { return m_version; }
    QComboBox *baseLanguagePicker() const { return m_baseLanguage; }
    QComboBox *builtLanguagePicker() const { return m_builtLanguage; }
    QCheckBox *encryptionSwitch() const { return m_encryption; }
    QLabel *encryptionSentence() const { return m_encryptionSentence; }
    QPushButton *databaseRevealButton() const { return m_revealDatabase; }
    QComboBox *logLevelPicker() const { return m_logLevel; }
    QLabel *logSentence() const { return m_logSentence; }
    QPushButton *logRevealButton() const { return m_revealLog; }
    QLineEdit *largestFileField() const { return m_largestFile; }
    QToolButton *largestFileUp() const { return m_largestUp; }
    QToolButton *largestFileDown() const { return m_largestDown; }
    QPushButton *attachmentsRevealButton() const { return m_revealAttachments; }
    QPushButton *dataUpdateButton() const { return m_dataUpdate; }
    QLabel *startingStateLabel() const { return m_startingState; }
    QPushButton *folderRevealButton() const { return m_revealFolder; }

    // The row of the "speaks" picker that stands for the user's computer; the languages
    // follow after a divider.
    static constexpr int computerLanguageRow = 0;

protected:
    // Qt also sends show and hide events when the window system restores or minimises the window.
    // Those are marked spontaneous, so these two do not run on tab switches alone.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *identitySection();
    QWidget *aboutSection();
    QWidget *iconSection();
    QWidget *versionSection();
    QWidget *languageSection();
    QWidget *securitySection();
    QWidget *logSection();
    QWidget *attachmentsSection();
    QWidget *dataSection();
    QWidget *folderSection();
    // The path comes as a callable, so it can be worked out when it is needed instead of being
    // fixed when the button is made. An empty optional means there is no path to give.
    QPushButton *revealButton(bool small, const std::function<std::optional<QString>()> &path);

    void refresh();
    void refreshFiles();
    void refreshPreview();
    void takeLargestFile();

    // Being a reference, it must be bound in the constructor's initialiser list, and the workspace
    // has to outlive the page.
    ProjectWorkspace &m_workspace;
    ProjectSettingsEditing *m_editing = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_title = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameProblem = nullptr;
    QLineEdit *m_identifier = nullptr;
    QLabel *m_clientServer = nullptr;
    QLineEdit *m_copyright = nullptr;
    QPlainTextEdit *m_about = nullptr;
    QPushButton *m_insertLink = nullptr;
    QPushButton *m_bold = nullptr;
    QWidget *m_previewRow = nullptr;
    QVBoxLayout *m_previewColumn = nullptr;
    // A list, because the number of paragraphs is not fixed, unlike the widgets that have a member
    // each.
    QList<QLabel *> m_previewParagraphs;
    QString m_previewedText;
    ApplicationIconWell *m_iconWell = nullptr;
    QLineEdit *m_version = nullptr;
    QLabel *m_buildNumber = nullptr;
    QComboBox *m_baseLanguage = nullptr;
    QComboBox *m_builtLanguage = nullptr;
    QCheckBox *m_encryption = nullptr;
    QLabel *m_encryptionSentence = nullptr;
    QPushButton *m_revealDatabase = nullptr;
    QComboBox *m_logLevel = nullptr;
    QLabel *m_logSentence = nullptr;
    QPushButton *m_revealLog = nullptr;
    // A line edit brings no stepping or numeric range, unlike a QSpinBox, so its content is text
    // that has to be turned into a number.
    QLineEdit *m_largestFile = nullptr;
    QToolButton *m_largestUp = nullptr;
    QToolButton *m_largestDown = nullptr;
    QPushButton *m_revealAttachments = nullptr;
    QLabel *m_dataVersion = nullptr;
    QLabel *m_tables = nullptr;
    QLabel *m_startingState = nullptr;
    QPushButton *m_dataUpdate = nullptr;
    QLabel *m_location = nullptr;
    QPushButton *m_revealFolder = nullptr;
    // Filling a widget from code can emit the same Qt signals as a user's edit, such as
    // QLineEdit::textChanged. On a page that writes every change at once, a redraw must stay
    // distinguishable from typing.
    bool m_refreshing = false;
};

} // namespace brevastol
