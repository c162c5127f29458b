#pragma once

#include "Support/RuntimeText.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// What the Application tab does, without its widgets. The tab keeps no copy of the
// settings: it reads the open project's settings at every redraw and writes each change at
// once, marking the project edited; no change here is an undo step.
//
// The development database is opened once when the tab is shown (or on an explicit
// request), not at every redraw: a file that cannot be opened would otherwise add an error
// to the console at every keystroke. A failure is kept until the encryption setting or the
// data model changes. Main thread only.
class ProjectSettingsEditing : public QObject {
    Q_OBJECT
public:
    // The settings written through the text binding.
    enum class TextField { name, bundleIdentifier, version, copyright, aboutText };

    // A row of the log-detail picker and the level name it stands for.
    struct LogLevelRow {
        QString title;
        QString levelName;
        bool operator==(const LogLevelRow &) const = default;
    };

    static constexpr qint64 smallestMegabytes = 1;
    static constexpr qint64 largestMegabytes = 4096;
    static constexpr qint64 megabyteStep = 5;

    // "‹identifier›.client  ·  ‹identifier›.server", also for an empty identifier.
    static QString clientServerLine(const QString &identifier);
    // The about text with the snippet at its end, on a line of its own.
    static QString withSnippet(const QString &aboutText, const QString &snippet);
    static QString boldSnippet();
    static QString linkSnippet();
    // Errors and warnings, also information, everything.
    static QList<LogLevelRow> logLevelRows();
    // The row standing for a level name; the first ("warning") for a name no row has.
    static qsizetype logLevelRow(const QString &levelName);
    // The stepper's value after `steps` steps of 5 (negative: down), within 1…4096.
    static qint64 stepped(qint64 megabytes, int steps);
    // The flag, a blank and the language's own name.
    static QString languageRow(RuntimeText::Language language);

    explicit ProjectSettingsEditing(ProjectWorkspace &workspace, QObject *parent = nullptr);

    ProjectWorkspace &workspace() const { return m_workspace; }

    // --- The settings text binding

    QString text(TextField field) const;
    // Stores the text as it is, raises the settings generation and marks the project edited.
    void setText(TextField field, const QString &text);
    // The snippet at the end of the about text, whatever the cursor position.
    void insertIntoAboutText(const QString &snippet);
    // The sentence of what is wrong with the stored name; none while it is fine.
    std::optional<QString> nameProblem() const;

    // --- The choices, through the workspace's operations

    void chooseBaseLanguage(RuntimeText::Language language);
    // None: the language of the user's computer.
    void chooseBuiltLanguage(std::optional<RuntimeText::Language> language);
    void chooseLogLevelRow(qsizetype row);
    void chooseLargestAttachment(qint64 megabytes);
    // Converts the development database; a failure puts the setting back, and the
    // workspace shows why.
    void chooseEncryption(bool on);
    void runDataUpdateAgain();

    // --- The files the tab shows in the file manager

    // While the tab is shown the development database is opened when needed: once, unless
    // it is open or its opening failed already.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // Tries to open the development database again, also after a failure.
    void openDevelopmentDatabase();
    // The development database file, while the database is open and held in a file.
    std::optional<QString> databaseFile() const;
    // The attachments database beside it, while a file is there (looked up at each call).
    std::optional<QString> attachmentsFile() const;
    // The folder of the development environment's own log files, while there is one.
    static std::optional<QString> logFolder();
    QString projectFolder() const;
    bool hasStartingState() const;
    // Shows the file in the file manager; throws the desktop's BrevastolError.
    static void reveal(const QString &path);

signals:
    // The open state of the development database as the tab knows it changed.
    void databaseFactsChanged();

private:
    enum class Opening { notTried, open, failed };

    void openUnlessTried();
    void forgetOpening();
    void takeOpenSession();

    ProjectWorkspace &m_workspace;
    bool m_shown = false;
    Opening m_opening = Opening::notTried;
    std::optional<QString> m_databasePath;
};

} // namespace brevastol
