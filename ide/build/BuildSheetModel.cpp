/*
 * Carries one build sheet from its choices through a single pipeline run to an outcome that can be
 * shown. Choices are loaded from per-folder settings in prepare(), frozen into pipeline settings
 * by build(), and run one event later in runBuild(). The pipeline's progress lines come back
 * through recordStep(), where a new top-level line ends the one before it and sends that step to
 * the workspace console. Phase, button states and result texts are derived from the building flag,
 * the log, the problem and the result, so these four must be set or cleared together before
 * changed() is emitted. prepare() has to come before build().
 */
#include "build/BuildSheetModel.h"

#include "Data/Backups/DiskSpace.h"
#include "Project/BrevastolProject.h"
#include "Project/StartingData.h"
#include "Schema/ComputationChanges.h"
#include "Schema/Schema.h"
#include "Support/DesktopHost.h"
#include "Support/Logbook.h"
#include "build/ApplicationIcon.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <algorithm>

namespace brevastol {

namespace {

// Must stay the same two spaces that Step::isDetail() tests. With a different indent here, a line
// could end the running step and still be taken for one of its details.
const QString detailIndent = QStringLiteral("  ");
const QString pieceSeparator = QStringLiteral("  ·  ");

// Absolute and cleaned, so that one folder gives one settings key however its path was written.
// Dropping a trailing slash also matters to destination(): "/work/Shop/" becomes "/work/Shop",
// whose parent is "/work"; with the slash kept, the parent would come out as the project folder
// itself.
QString projectFolder(const ProjectWorkspace &workspace)
{
    return QDir::cleanPath(QFileInfo(workspace.project().url()).absoluteFilePath());
}

} // namespace

// Stores its arguments and nothing more: the kind stays at test, and icon, certificate and
// remembered choices stay at their defaults until prepare() runs.
BuildSheetModel::BuildSheetModel(ProjectWorkspace &workspace, Kind initialKind, bool autostart,
                                 BuildPipeline::ShellFolders shell, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_initialKind(initialKind), m_autostart(autostart),
      m_shell(std::move(shell))
{
}

// An unchanged value is dropped without a signal, here and in the other setters, so a view that
// writes its state back while handling changed() does not set off another round.
void BuildSheetModel::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit changed();
}

void BuildSheetModel::setBuildsSingle(bool builds)
{
    if (builds == m_buildsSingle)
        return;
    m_buildsSingle = builds;
    emit changed();
}

void BuildSheetModel::setBuildsClientServer(bool builds)
{
    if (builds == m_buildsClientServer)
        return;
    m_buildsClientServer = builds;
    emit changed();
}

void BuildSheetModel::setPackage(Package package)
{
    if (package == m_package)
        return;
    m_package = package;
    emit changed();
}

// Takes the language as given, without comparing it with the offered ones; that filter is applied
// in prepare() to the remembered codes.
void BuildSheetModel::setLanguageChosen(Language language, bool chosen)
{
    if (chosen == m_chosenLanguages.contains(language))
        return;
    if (chosen)
        m_chosenLanguages.insert(language);
    else
        m_chosenLanguages.remove(language);
    emit changed();
}

// The building flag covers the time before the first progress line, and the problem covers a build
// refused for want of a product, which leaves the log empty.
bool BuildSheetModel::hasStarted() const
{
    return m_isBuilding || !m_log.isEmpty() || m_result || m_problem;
}

// The order of the tests decides. While the flag is up the phase stays at building, even when
// runBuild() has already stored a result or a problem.
BuildSheetModel::Phase BuildSheetModel::phase() const
{
    if (m_isBuilding)
        return Phase::building;
    if (m_problem)
        return Phase::failed;
    if (m_result)
        return Phase::built;
    // Reached with neither problem nor result, so a started state here means log lines without an
    // outcome, which counts as failed.
    return hasStarted() ? Phase::failed : Phase::choosing;
}

QString BuildSheetModel::rememberedKey(const QString &word, const QString &projectFolder)
{
    // A "/" in the folder's path would split the key into groups.
    return UserDefaults::key(QStringLiteral("build.last.") + word + QLatin1Char('.') + projectFolder);
}

QString BuildSheetModel::rememberedKey(const QString &word) const
{
    return rememberedKey(word, projectFolder(m_workspace));
}

// For a project in "/work/Shop" this is "/work/Build". The path is only worked out here; no folder
// is made.
QString BuildSheetModel::destination() const
{
    QDir parent = QFileInfo(projectFolder(m_workspace)).dir();
    return QDir::cleanPath(parent.filePath(QStringLiteral("Build")));
}

void BuildSheetModel::prepare()
{
    m_kind = m_initialKind;
    const ProjectSettings &settings = m_workspace.project().settings;
    m_iconAsBuilt = ApplicationIcon(ApplicationIcon::Variant::single).image(settings, m_workspace.project().assets);
    // Nothing here signs with a certificate; the project's choice is kept as it is, so that a
    // build elsewhere still finds it.
    m_fingerprint = settings.signingIdentityFingerprint.value_or(QString());

    const std::unique_ptr<QSettings> defaults = UserDefaults::standard();
    // remember() writes "single", "clientServer" and "package" together, so the presence of the
    // first stands for all three. Without it the members keep their defaults: single-user
    // application, no package.
    if (defaults->contains(rememberedKey(QStringLiteral("single")))) {
        m_buildsSingle = defaults->value(rememberedKey(QStringLiteral("single"))).toBool();
        m_buildsClientServer = defaults->value(rememberedKey(QStringLiteral("clientServer")), false).toBool();
        const QString word = defaults->value(rememberedKey(QStringLiteral("package"))).toString();
        // The stored word is matched against the raw values; a word that fits none of them leaves
        // the package as it was.
        for (Package package : {Package::none, Package::zip, Package::tarGz}) {
            if (word == BuildPipeline::rawValue(package))
                m_package = package;
        }
    }
    const QList<Language> offered = offeredLanguages();
    const QString languagesKey = rememberedKey(QStringLiteral("languages"));
    m_chosenLanguages.clear();
    // The key's presence tells "no language chosen last time" from "never built". The first is
    // stored as an empty text, which SkipEmptyParts turns into no codes and an empty choice; in
    // the second case all offered languages start chosen.
    if (defaults->contains(languagesKey)) {
        for (const QString &code : defaults->value(languagesKey).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const std::optional<Language> language = RuntimeText::languageFromRawValue(code);
            // A code is dropped when it is unknown or when the project's translations no longer
            // offer that language, so a remembered choice cannot bring back a removed one.
            if (language && offered.contains(*language))
                m_chosenLanguages.insert(*language);
        }
    } else {
        m_chosenLanguages = QSet<Language>(offered.begin(), offered.end());
    }
    emit changed();

    if (m_autostart) {
        // After the sheet has shown itself with the choices in place.
        QTimer::singleShot(0, this, &BuildSheetModel::build);
    }
}

// Called by build() before the products are checked, so even a choice with no product at all is
// there again the next time.
void BuildSheetModel::remember()
{
    const std::unique_ptr<QSettings> defaults = UserDefaults::standard();
    defaults->setValue(rememberedKey(QStringLiteral("single")), m_buildsSingle);
    defaults->setValue(rememberedKey(QStringLiteral("clientServer")), m_buildsClientServer);
    defaults->setValue(rememberedKey(QStringLiteral("package")), BuildPipeline::rawValue(m_package));
    QStringList codes;
    for (Language language : m_chosenLanguages)
        codes.append(RuntimeText::rawValue(language));
    // A QSet has no fixed order; sorting makes the same choice give the same stored text.
    codes.sort();
    defaults->setValue(rememberedKey(QStringLiteral("languages")), codes.join(QLatin1Char(',')));
}

// The order matters: the project is saved first, then the certificate and choices are stored, then
// the last outcome is cleared, and the pipeline is put off to the next event.
void BuildSheetModel::build()
{
    if (m_isBuilding)
        return;
    m_workspace.save();
    // Leaves before anything is cleared, so the log and outcome of the previous build stay as they
    // were.
    if (m_workspace.lastError())
        return;

    BrevastolProject &project = m_workspace.project();
    // Depends on prepare() having filled m_fingerprint from the project. Before that it is empty,
    // and this assignment would remove the project's stored certificate.
    project.settings.signingIdentityFingerprint =
        m_fingerprint.isEmpty() ? std::nullopt : std::optional<QString>(m_fingerprint);
    try {
        project.save();
    } catch (const std::exception &) {
        // The certificate is only remembered for the next sheet; the build does not need it.
    }
    remember();

    m_log.clear();
    m_problem.reset();
    m_result.reset();
    m_took.reset();
    // Sizes are kept by path, and a rebuild writes to the same folder under the same names, so old
    // entries would be shown for the new files.
    m_sizes.clear();
    // Raised here rather than in runBuild(), so that a second call arriving before the timer fires
    // is turned away at the top.
    m_isBuilding = true;
    m_startedAt = QDateTime::currentDateTimeUtc();

    QList<BuildPipeline::Product> products;
    if (m_buildsSingle)
        products.append(BuildPipeline::Product::single);
    // The client has to come before the server, because the pipeline builds in list order and the
    // server carries the finished client inside it.
    if (m_buildsClientServer)
        products.append({BuildPipeline::Product::client, BuildPipeline::Product::server});
    // Ends as a failed build without reaching the pipeline. The flag is lowered before the signal
    // so that phase() reports failed; finished() is not emitted on this path.
    if (products.isEmpty()) {
        m_problem = BrevastolError(QStringLiteral("Choose at least one product to build."));
        m_isBuilding = false;
        emit changed();
        return;
    }

    // A copy of the choices at this moment, handed to the timer by value. The languages are not
    // part of it: runBuild() reads them from m_chosenLanguages when it starts.
    BuildPipeline::Settings settings;
    settings.kind = m_kind;
    settings.products = products;
    if (!m_fingerprint.isEmpty())
        settings.signingFingerprint = m_fingerprint;
    settings.package = m_package;
    settings.destination = destination();
    emit changed();
    // The sheet shows the building state before the pipeline takes the main thread.
    QTimer::singleShot(0, this, [this, settings] { runBuild(settings); });
}

// Blocks until the pipeline is through. The pipeline is local and calls back into this object only
// during run(), so the captured pointer is not used after this function ends.
void BuildSheetModel::runBuild(BuildPipeline::Settings settings)
{
    // Sorted to give the pipeline a fixed order. With nothing chosen it receives an empty list,
    // which is not the same as the absent list its constructor also accepts.
    QList<Language> languages(m_chosenLanguages.begin(), m_chosenLanguages.end());
    std::sort(languages.begin(), languages.end());
    BuildPipeline pipeline([this](const QString &line) { recordStep(line); }, languages, m_workspace.project(),
                           m_shell);
    try {
        m_result = pipeline.run(settings);
        // The run has raised the build number in the project's settings, so their generation moves
        // on by one.
        m_workspace.setSettingsGeneration(m_workspace.settingsGeneration() + 1);
        finishLog(!m_problem);
    } catch (const BrevastolError &error) {
        m_problem = error;
        m_workspace.showError(error);
        finishLog(false);
    } catch (const std::exception &error) {
        // m_problem holds a BrevastolError, so the text of any other exception is wrapped in one.
        // This kind appears in the sheet but is not passed to the workspace's showError().
        m_problem = BrevastolError(QString::fromUtf8(error.what()));
        finishLog(false);
    }
    // Counted from build(), so the short wait for the timer is included. 59500 ms become 59.5.
    if (m_startedAt)
        m_took = double(m_startedAt->msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
    // Lowered before both signals, so that their receivers already see the phase as built or
    // failed.
    m_isBuilding = false;
    emit changed();
    emit finished();
}

void BuildSheetModel::recordStep(const QString &text)
{
    recordStep(text, QDateTime::currentDateTimeUtc());
}

void BuildSheetModel::recordStep(const QString &text, const QDateTime &now)
{
    // The earlier step is closed before the new line is appended; afterwards lastTopLevelStep()
    // would find the new line instead. With "A" at 0 s, a detail at 1 s and "B" at 3 s, the detail
    // leaves "A" open and "B" closes it with 3.0 s.
    if (!text.startsWith(detailIndent))
        closeOpenStep(now);
    m_log.append(Step{text, now, std::nullopt});
    emit logChanged();
}

// Searches from the end, past the details of the latest step. An empty log, or one with detail
// lines alone, gives none.
std::optional<qsizetype> BuildSheetModel::lastTopLevelStep() const
{
    for (qsizetype i = m_log.size() - 1; i >= 0; --i) {
        if (!m_log.at(i).isDetail())
            return i;
    }
    return std::nullopt;
}

// A step that already has its duration is left alone, so a repeated call neither changes the time
// nor prints the step twice.
void BuildSheetModel::closeOpenStep(const QDateTime &at)
{
    const std::optional<qsizetype> index = lastTopLevelStep();
    if (!index || m_log.at(*index).took)
        return;
    Step &step = m_log[*index];
    step.took = double(step.began.msecsTo(at)) / 1000.0;
    // The console gets a step when it ends, because its duration is unknown until then. Its
    // details were logged in the meantime and follow it here.
    console(step.text + QStringLiteral(" — ") + durationText(*step.took));
    echoDetails(*index);
    emit logChanged();
}

// Both callers pass the index of the last top-level step, so the lines after it are that step's
// own details.
void BuildSheetModel::echoDetails(qsizetype after)
{
    for (qsizetype i = after + 1; i < m_log.size(); ++i) {
        if (m_log.at(i).isDetail())
            console(m_log.at(i).text);
    }
}

// A failed build closes the step it stopped in, which shows how long that step ran. A successful
// one prints its last line without a duration and leaves it open.
void BuildSheetModel::finishLog(bool succeeded, const QDateTime &now)
{
    const std::optional<qsizetype> index = lastTopLevelStep();
    if (!index)
        return;
    if (!succeeded) {
        closeOpenStep(now);
        return;
    }
    if (m_log.at(*index).took)
        return;
    // The last line of a good build says that it is done; it has no length of its own.
    console(m_log.at(*index).text);
    echoDetails(*index);
}

void BuildSheetModel::console(const QString &line)
{
    m_workspace.appendConsole(ConsoleMessage::Kind::information, line);
}

// With log, result and problem gone, phase() falls back to choosing. The building flag is not
// touched, so this belongs to a time when no build runs, as isBuildAgainShown() demands.
void BuildSheetModel::prepareAnotherBuild()
{
    m_log.clear();
    m_result.reset();
    m_problem.reset();
    m_took.reset();
    m_sizes.clear();
    emit logChanged();
    emit changed();
}

// A release build of "Shop" with a ZIP and three chosen tables reads "Shop.app  ·  unsigned  ·
// ZIP archive  ·  3 tables". A test build leaves the package out.
QString BuildSheetModel::choiceSummary() const
{
    QStringList pieces;
    pieces.append(m_workspace.project().settings.name + QStringLiteral(".app"));
    // The bundles go unsigned on this system, whatever the kind.
    pieces.append(T(QStringLiteral("unsigned")));
    if (m_kind == Kind::release)
        pieces.append(packageTitle(m_package));
    const StartingData &data = m_workspace.startingData();
    switch (data.extent) {
    case StartingData::Extent::nothing:
        pieces.append(T(QStringLiteral("no data")));
        break;
    case StartingData::Extent::everything:
        pieces.append(T(QStringLiteral("all data")));
        break;
    case StartingData::Extent::only: {
        qsizetype tables = 0;
        // Tables managed by a relationship are left out of the count: five tables, two of them
        // managed, are shown as 3.
        for (const Table &table : data.tables(m_workspace.schema()))
            tables += table.managedByRelationship ? 0 : 1;
        pieces.append(tables == 1 ? T(QStringLiteral("1 table")) : T(QStringLiteral("%@ tables"), tables));
        break;
    }
    }
    return pieces.join(pieceSeparator);
}

QString BuildSheetModel::primaryButtonTitle() const
{
    // With nothing to notarize with, a release build is just a build.
    return m_problem ? T(QStringLiteral("Try again")) : T(QStringLiteral("Build"));
}

// Shown before the first build and again after a failure. In the second case isBuildAgainShown()
// is true as well, so the sheet has both ways on: try again, or go back to the choices.
bool BuildSheetModel::isPrimaryShown() const
{
    return !hasStarted() || (m_problem && !m_isBuilding);
}

bool BuildSheetModel::isPrimaryEnabled() const
{
    return isPrimaryShown() && !m_isBuilding;
}

bool BuildSheetModel::isBuildAgainShown() const
{
    return hasStarted() && !m_isBuilding;
}

QString BuildSheetModel::closeButtonTitle() const
{
    return m_result || m_problem ? T(QStringLiteral("Done")) : T(QStringLiteral("Cancel"));
}

// A failed run leaves no result, so Return does not close the sheet on an error.
bool BuildSheetModel::returnCloses() const
{
    return m_result && !m_isBuilding;
}

QString BuildSheetModel::packageTitle(Package package)
{
    // Has no default case, so a compiler that checks switches over enums can point here when a
    // package kind is added.
    switch (package) {
    case Package::none:
        return T(QStringLiteral("None — just the app"));
    case Package::zip:
        return T(QStringLiteral("ZIP archive"));
    case Package::tarGz:
        return T(QStringLiteral("tar.gz archive"));
    }
    return {};
}

QString BuildSheetModel::kindTitle(Kind kind)
{
    return kind == Kind::test ? T(QStringLiteral("Test build")) : T(QStringLiteral("Release build"));
}

QString BuildSheetModel::kindDescription(Kind kind)
{
    return kind == Kind::test ? T(QStringLiteral("Quick and unsigned, to try out on this computer."))
                              : T(QStringLiteral("Packaged — what a customer gets."));
}

QString BuildSheetModel::singleDetail() const
{
    return T(QStringLiteral("%@.app — one computer, its own database. The build there has always been."),
             m_workspace.project().settings.name);
}

QString BuildSheetModel::clientServerDetail() const
{
    const QString &name = m_workspace.project().settings.name;
    return T(QStringLiteral("%@ Server.app for the machine that holds the data, and %@ Client.app for every desk. "
                            "Clients find the server over the local network and pair with a code."),
             name, name);
}

QStringList BuildSheetModel::resultItems() const
{
    if (!m_result)
        return {};
    QStringList items;
    if (m_result->packageURL)
        items.append(*m_result->packageURL);
    items.append(m_result->applications);
    return items;
}

QString BuildSheetModel::resultTitle() const
{
    if (m_result && m_result->wasNotarized)
        return T(QStringLiteral("Built, signed and notarized."));
    return T(QStringLiteral("Built."));
}

// One application alone gives its file name, such as "Shop.app". A client, a server and an archive
// give "3 files in Build".
QString BuildSheetModel::resultSubtitle() const
{
    const QStringList items = resultItems();
    if (items.isEmpty())
        return {};
    if (items.size() == 1)
        return QFileInfo(items.first()).fileName();
    return T(QStringLiteral("%@ files in %@"), items.size(), QFileInfo(resultFolder()).fileName());
}

QString BuildSheetModel::resultFolder() const
{
    const QStringList items = resultItems();
    return items.isEmpty() ? QString() : QFileInfo(items.first()).absolutePath();
}

bool BuildSheetModel::offersOpen(const QString &item) const
{
    return m_kind == Kind::test && QFileInfo(item).suffix() == QStringLiteral("app");
}

// Measuring a bundle walks its whole tree, so the text is kept for later calls. build() and
// prepareAnotherBuild() empty the store.
QString BuildSheetModel::itemSizeText(const QString &item)
{
    auto found = m_sizes.find(item);
    if (found == m_sizes.end())
        found = m_sizes.insert(item, sizeText(item));
    return found.value();
}

QString BuildSheetModel::sizeText(const QString &path)
{
    qint64 bytes = 0;
    const QFileInfo info(path);
    if (info.isDir()) {
        // Hidden files are counted too. Links to folders are not entered, as the iterator is not
        // told to follow them.
        QDirIterator entries(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QFileInfo entry = entries.nextFileInfo();
            // A link to a file would report its target's size, and a target inside the bundle
            // would then count twice. A path that does not exist ends up as 0 bytes.
            if (entry.isFile() && !entry.isSymLink())
                bytes += entry.size();
        }
    } else if (info.exists()) {
        bytes = info.size();
    }
    return DiskSpace::byteCountText(bytes);
}

QString BuildSheetModel::bundleProgram(const QString &bundle)
{
    // completeBaseName() cuts only the last extension, so "Shop 2.1.app" keeps its full name and
    // leads to "Contents/MacOS/Shop 2.1". The path must not end in a slash, or the name would be
    // empty.
    const QString name = QFileInfo(bundle).completeBaseName();
    return QDir(bundle).filePath(QStringLiteral("Contents/MacOS/") + name);
}

void BuildSheetModel::revealItem(const QString &item)
{
    try {
        // A plain refusal is turned into an exception so that it reaches the console the same way
        // as an error thrown by the host.
        if (!desktopHost()->revealFile(item))
            throw BrevastolError(QStringLiteral("“%@” could not be shown in the file manager."), {item});
    } catch (const BrevastolError &error) {
        m_workspace.showError(error);
    }
}

std::optional<qint64> BuildSheetModel::openItem(const QString &item)
{
    const QString program = bundleProgram(item);
    qint64 process = 0;
    // Started detached, so the application keeps running when this program quits. Its working
    // folder is "Contents/MacOS" of its own bundle.
    if (!QProcess::startDetached(program, {}, QFileInfo(program).absolutePath(), &process)) {
        m_workspace.showError(BrevastolError(QStringLiteral("“%@” could not be started."), {program}));
        return std::nullopt;
    }
    return process;
}

QString BuildSheetModel::versionLine() const
{
    return T(QStringLiteral("Version %@"), m_workspace.project().settings.version);
}

QList<BuildSheetModel::Language> BuildSheetModel::offeredLanguages() const
{
    return m_workspace.project().translations.languages();
}

bool BuildSheetModel::showsLanguages() const
{
    return !m_workspace.project().translations.isEmpty();
}

QString BuildSheetModel::baseLanguageLine() const
{
    return T(QStringLiteral("%@ is what you typed — it always ships."),
             RuntimeText::ownName(m_workspace.project().settings.baseLanguage()));
}

QString BuildSheetModel::languageTitle(Language language)
{
    return T(QStringLiteral("%@ %@"), RuntimeText::flag(language), RuntimeText::ownName(language));
}

// Each state is worked out from the entry and the current base text; entries in a state other than
// missing are not counted.
int BuildSheetModel::missingEntryCount(const ProjectTranslations &translations, Language language,
                                       const QList<TranslatableTexts::Text> &texts)
{
    int missing = 0;
    for (const TranslatableTexts::Text &text : texts) {
        if (ProjectTranslations::state(translations.entry(language, text.key), text.baseText)
            == ProjectTranslations::State::missing)
            ++missing;
    }
    return missing;
}

std::optional<QString> BuildSheetModel::missingEntryNote(Language language,
                                                         const QList<TranslatableTexts::Text> &texts) const
{
    // A language that is not chosen does not ship, so its gaps are not worth a note. With 5 of 120
    // texts missing, a chosen one gets "5 of 120 entries missing".
    if (!m_chosenLanguages.contains(language))
        return std::nullopt;
    const int missing = missingEntryCount(m_workspace.project().translations, language, texts);
    if (missing <= 0)
        return std::nullopt;
    return T(QStringLiteral("%@ of %@ entries missing — the base text shows there."), missing, texts.size());
}

std::optional<QString> BuildSheetModel::computationChangeNote() const
{
    // The name must match the one recordBuiltSchema() writes. Before the first build the file is
    // absent and there is nothing to compare.
    QFile file(QDir(destination()).filePath(QStringLiteral(".last-built-schema.json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const Schema built = Schema::fromJSON(file.readAll());
        return ComputationChanges::warning(built, m_workspace.schema());
    } catch (const std::exception &) {
        // The note is only a hint, so a snapshot that cannot be read as a schema gives no note
        // instead of an error.
        return std::nullopt;
    }
}

} // namespace brevastol

#include "moc_BuildSheetModel.cpp"
