#pragma once

#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "Translations/ProjectTranslations.h"
#include "Translations/TranslatableTexts.h"
#include "build/BuildPipeline.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// What the build sheet shows and does, without widgets: the choices (kind, products,
// languages, package) with those remembered from the last build of the same project
// folder, the build action, the step log with the time of each step, and the outcome.
// The sheet lives while the workspace's build request is set and starts afresh each time.
//
// This system signs nothing and has no notarization service, so there is no certificate
// to find and no profile to check: the project's stored certificate is only carried on.
class BuildSheetModel : public QObject {
    Q_OBJECT
public:
    using Kind = BuildPipeline::Kind;
    using Package = BuildPipeline::Package;
    using Language = RuntimeText::Language;

    // One line of the step log. A line that begins with two spaces details the step above.
    struct Step {
        QString text;
        QDateTime began;
        // Set once, when the step is closed; never for a detail line.
        std::optional<double> took;

        bool isDetail() const { return text.startsWith(QStringLiteral("  ")); }
        bool operator==(const Step &) const = default;
    };

    enum class Phase { choosing, building, built, failed };

    BuildSheetModel(ProjectWorkspace &workspace, Kind initialKind, bool autostart,
                    BuildPipeline::ShellFolders shell = BuildPipeline::ShellFolders::standard(),
                    QObject *parent = nullptr);

    ProjectWorkspace &workspace() const { return m_workspace; }

    // --- Choices
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    bool buildsSingle() const { return m_buildsSingle; }
    void setBuildsSingle(bool builds);
    bool buildsClientServer() const { return m_buildsClientServer; }
    void setBuildsClientServer(bool builds);
    Package package() const { return m_package; }
    void setPackage(Package package);
    const QString &fingerprint() const { return m_fingerprint; }
    const QSet<Language> &chosenLanguages() const { return m_chosenLanguages; }
    void setLanguageChosen(Language language, bool chosen);

    // --- The run and its outcome
    const QList<Step> &log() const { return m_log; }
    bool isBuilding() const { return m_isBuilding; }
    const std::optional<BrevastolError> &problem() const { return m_problem; }
    const std::optional<BuildPipeline::Result> &result() const { return m_result; }
    const std::optional<QDateTime> &startedAt() const { return m_startedAt; }
    const std::optional<double> &took() const { return m_took; }
    const QImage &iconAsBuilt() const { return m_iconAsBuilt; }
    bool hasStarted() const;
    Phase phase() const;

    // "build.last.‹word›.‹project folder›", as one settings key.
    static QString rememberedKey(const QString &word, const QString &projectFolder);
    QString rememberedKey(const QString &word) const;
    // The folder "Build" beside the project folder, where every build goes.
    QString destination() const;

    // When the sheet appears: the kind asked for, the icon, the remembered choices; with
    // autostart the build follows once the current event is done.
    void prepare();
    // Saves the project, remembers the choices and starts the build after the current
    // event, so the sheet shows the building state first. Nothing happens while one runs.
    void build();
    // The pipeline's progress line as it arrives; the clock is passed for the tests.
    void recordStep(const QString &text);
    void recordStep(const QString &text, const QDateTime &now);
    void closeOpenStep(const QDateTime &at);
    void finishLog(bool succeeded, const QDateTime &now = QDateTime::currentDateTimeUtc());
    // Back to the choices, everything chosen kept.
    void prepareAnotherBuild();

    // --- Texts
    QString choiceSummary() const;
    QString primaryButtonTitle() const;
    bool isPrimaryShown() const;
    bool isPrimaryEnabled() const;
    bool isBuildAgainShown() const;
    // "Done" once there is an outcome, else "Cancel".
    QString closeButtonTitle() const;
    // Whether Return closes the sheet (after a successful build) rather than building.
    bool returnCloses() const;
    static QString packageTitle(Package package);
    static QString kindTitle(Kind kind);
    static QString kindDescription(Kind kind);
    QString singleDetail() const;
    QString clientServerDetail() const;

    // The package first, then the applications.
    QStringList resultItems() const;
    QString resultTitle() const;
    QString resultSubtitle() const;
    // The folder that holds the first item.
    QString resultFolder() const;
    // "Open" is offered for an application of a test build only.
    bool offersOpen(const QString &item) const;
    // The size of an item of the current result, measured once per result.
    QString itemSizeText(const QString &item);
    // A file's size, or a folder's summed over the regular files inside it.
    static QString sizeText(const QString &path);

    // Shows the item in the file manager; a failure goes to the console.
    void revealItem(const QString &item);
    // Starts a built application's program as a process of its own: its process id, or none
    // when it could not be started (the console then says why).
    std::optional<qint64> openItem(const QString &item);
    // The program inside a bundle: "Contents/MacOS/‹name›".
    static QString bundleProgram(const QString &bundle);

    // --- Header and languages
    QString versionLine() const;
    // The offered languages: those the project's translations hold entries for.
    QList<Language> offeredLanguages() const;
    bool showsLanguages() const;
    QString baseLanguageLine() const;
    static QString languageTitle(Language language);
    static int missingEntryCount(const ProjectTranslations &translations, Language language,
                                 const QList<TranslatableTexts::Text> &texts);
    // The orange line under a chosen language with missing entries; none otherwise.
    std::optional<QString> missingEntryNote(Language language, const QList<TranslatableTexts::Text> &texts) const;
    // The computed fields the next build changes, from the data model of the last build.
    std::optional<QString> computationChangeNote() const;

signals:
    // Any state of the sheet changed.
    void changed();
    // A top-level line or a detail line was added, or a step got its duration.
    void logChanged();
    // The build has ended, with a result or a problem.
    void finished();

private:
    void runBuild(BuildPipeline::Settings settings);
    void echoDetails(qsizetype after);
    std::optional<qsizetype> lastTopLevelStep() const;
    void console(const QString &line);
    void remember();

    ProjectWorkspace &m_workspace;
    Kind m_initialKind;
    bool m_autostart;
    BuildPipeline::ShellFolders m_shell;
    Kind m_kind = Kind::test;
    bool m_buildsSingle = true;
    bool m_buildsClientServer = false;
    QString m_fingerprint;
    Package m_package = Package::none;
    QSet<Language> m_chosenLanguages;
    QList<Step> m_log;
    bool m_isBuilding = false;
    std::optional<BrevastolError> m_problem;
    std::optional<BuildPipeline::Result> m_result;
    QImage m_iconAsBuilt;
    std::optional<QDateTime> m_startedAt;
    std::optional<double> m_took;
    QHash<QString, QString> m_sizes;
};

} // namespace brevastol
