/*
 * Stores a built application as a folder with plain settings and a protected container of named
 * entries, and reads it back. from() collects a project's parts into a payload and write() lays
 * them out. load() goes the other way, settings first, because their bundle identifier is needed
 * to read the container, and read() then sorts the entries into the payload by name. A missing
 * data model stops the load, and so do errors in forms, reports and translations. Two fingerprints
 * identify the content, and dataFolder() tells where an application's data belongs.
 */
#include "Player/ApplicationPayload.h"

#include "Data/Presets/SavedSearch.h"
#include "FormModel/FormDefinition.h"
#include "Reports/ReportDefinition.h"

#include "Project/BrevastolProject.h"
#include "Schema/JsonReader.h"
#include "Scripting/Engine/ProtectedPayload.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace brevastol {

namespace {

// write() and read() both rely on these names, so changing one hides that part of payloads written
// earlier, and for the settings or the data model makes loading them fail.
const QString settingsFileName = QStringLiteral("project.json");
const QString schemaEntry = QStringLiteral("schema/schema.json");
const QString menuBarEntry = QStringLiteral("menus/menubar.json");
const QString stylesEntry = QStringLiteral("styles.json");
const QString startingDataEntry = QStringLiteral("data/startingData.sqlite");
const QString fingerprintEntry = QStringLiteral("fingerprint.txt");
const QString formsPrefix = QStringLiteral("forms/");
const QString formSuffix = QStringLiteral("/form.json");
const QString viewsPrefix = QStringLiteral("views/");
const QString jsonSuffix = QStringLiteral(".json");
const QString reportsPrefix = QStringLiteral("reports/");
const QString reportSuffix = QStringLiteral("/report.json");
const QString assetsPrefix = QStringLiteral("assets/");
const QString scriptsPrefix = QStringLiteral("scripts/");
const QString translationsPrefix = QStringLiteral("translations/");
// Put before the paths of application scripts in the script map, so that one does not replace a
// form script with the same path. In the container they sit under scripts/app/.
const QString applicationScriptsPrefix = QStringLiteral("app/");

// Texts in the order of their code points once composed. A QMap orders by UTF-16 code
// units, which puts characters beyond U+FFFF before U+E000…U+FFFF, and the order of the
// fingerprint must not depend on how a name happened to be composed. Two spellings of
// one composed name fall back to their own bytes, so the order is still total.
QStringList inScalarOrder(QStringList names)
{
    // The composed bytes decide first and the original bytes break ties. UTF-8 compared byte by
    // byte gives code point order: U+E000 starts with EE and U+10000 with F0, while in UTF-16 the
    // latter starts with D800 and would come first.
    QList<std::pair<QByteArray, QByteArray>> keys;
    keys.reserve(names.size());
    for (const QString &name : names)
        keys.append({name.normalized(QString::NormalizationForm_C).toUtf8(), name.toUtf8()});
    QList<qsizetype> order(names.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) { return keys[left] < keys[right]; });
    QStringList sorted;
    sorted.reserve(names.size());
    for (qsizetype index : order)
        sorted.append(names.at(index));
    return sorted;
}

BrevastolError damaged(const QString &settingsPath)
{
    return BrevastolError(QStringLiteral("This application is damaged and cannot start."), {}, settingsPath);
}

// Removes what is at the path without following a link there: a link is removed itself,
// never the folder it points to.
void removeItem(const QString &path)
{
    // The link test is needed beside the others: isDir() follows links, and a link to nothing does
    // not count as existing. A path with nothing at it is left alone.
    const QFileInfo item(path);
    if (item.isSymLink() || (item.exists() && !item.isDir()))
        QFile::remove(path);
    else if (item.isDir())
        QDir(path).removeRecursively();
}

void makeFolder(const QString &path)
{
    // With an error code the call reports a failure instead of throwing, so it can be raised as a
    // BrevastolError with the system's message. A folder that already exists is no error, and
    // isDir() confirms what is there.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error || !QFileInfo(path).isDir()) {
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {path},
                             error ? QString::fromStdString(error.message()) : QString());
    }
}

void writePlainFile(const QString &path, const QByteArray &bytes)
{
    // Flushing is part of the test because buffered bytes can still fail on their way out, and
    // closing the file in the destructor would not report that.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw BrevastolError(QStringLiteral("The file “%@” could not be written."), {path}, file.errorString());
}

QByteArray translationsJSON(const ProjectTranslations::Table &table)
{
    QJsonObject object;
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry)
        object.insert(entry.key(), entry.value().toJson());
    return JsonWriter::encode(object);
}

ProjectTranslations::Table readTranslations(const QByteArray &bytes, RuntimeText::Language language)
{
    // Only failures of the JSON reader become the message that names the language; other errors
    // pass through unchanged.
    try {
        const JsonReader document = JsonReader::parseObject(bytes);
        const QJsonObject object = document.value().toObject();
        ProjectTranslations::Table table;
        for (auto member = object.constBegin(); member != object.constEnd(); ++member)
            table.insert(member.key(), ProjectTranslations::Entry::read(JsonReader(member.value(), member.key())));
        return table;
    } catch (const JsonReader::Failure &) {
        throw BrevastolError(QStringLiteral("This application's %@ translations cannot be read."),
                             {RuntimeText::ownName(language)},
                             translationsPrefix + RuntimeText::rawValue(language) + QStringLiteral(".json in the payload"));
    }
}

// Every component but a plain one is escaped, so no identifier can name a folder
// other than its own below the data location.
QString singleComponent(const QString &text)
{
    // A lone percent sign cannot come from any other text, because an escaped one is followed by
    // two more characters.
    if (text.isEmpty())
        return QStringLiteral("%");
    // The two dot names would otherwise mean the data location itself or its parent. Names that
    // merely contain dots pass unchanged.
    if (text == QLatin1String("."))
        return QStringLiteral("%2E");
    if (text == QLatin1String(".."))
        return QStringLiteral("%2E%2E");
    QString component;
    component.reserve(text.size());
    for (const QChar character : text) {
        // The escape sign is escaped too, so different texts keep different results: a/b becomes
        // a%2Fb, while a text that already reads a%2Fb becomes a%252Fb.
        if (character == QLatin1Char('%'))
            component += QStringLiteral("%25");
        else if (character == QLatin1Char('/'))
            component += QStringLiteral("%2F");
        else if (character == QChar(0))
            component += QStringLiteral("%00");
        else
            component += character;
    }
    return component;
}

} // namespace

ApplicationPayload::ApplicationPayload() = default;
ApplicationPayload::ApplicationPayload(const ApplicationPayload &other) = default;
ApplicationPayload::ApplicationPayload(ApplicationPayload &&other) noexcept = default;
ApplicationPayload &ApplicationPayload::operator=(const ApplicationPayload &other) = default;
ApplicationPayload &ApplicationPayload::operator=(ApplicationPayload &&other) noexcept = default;
ApplicationPayload::~ApplicationPayload() = default;
// Compares member by member, so payloads with the same content but different fingerprints are not
// equal.
bool ApplicationPayload::operator==(const ApplicationPayload &other) const = default;

// Leaves translations and fingerprint at their defaults; from() fills them in afterwards. In the
// initialisers the name in parentheses is the parameter, not the member.
ApplicationPayload::ApplicationPayload(ProjectSettings settings, Schema schema, QMap<QString, FormDefinition> forms,
                                       QMap<QString, ReportDefinition> reports, QMap<QString, SavedSearch> searches,
                                       QMap<QString, QByteArray> assets, MenuBar menuBar, StyleSheet styles,
                                       QMap<QString, QString> scripts, std::optional<QByteArray> startingData)
    : settings(std::move(settings)), schema(std::move(schema)), forms(std::move(forms)), reports(std::move(reports)),
      searches(std::move(searches)), assets(std::move(assets)), menuBar(std::move(menuBar)),
      styles(std::move(styles)), scripts(std::move(scripts)), startingData(std::move(startingData))
{
}

void ApplicationPayload::write(const QString &folder) const
{
    // Whatever was at this path is lost, so that no file of an earlier payload stays beside the
    // new ones.
    removeItem(folder);
    makeFolder(folder);
    // Stays outside the container because load() needs the bundle identifier from it before the
    // container can be read.
    writePlainFile(QDir(folder).filePath(settingsFileName), settings.jsonData());

    QList<ProtectedPayload::Entry> entries;
    entries.append({schemaEntry, schema.jsonData()});
    entries.append({menuBarEntry, menuBar.jsonData()});
    // An empty style sheet gets no entry, and read() then keeps the default one of a new payload.
    if (!styles.isEmpty())
        entries.append({stylesEntry, styles.jsonData()});
    for (auto form = forms.cbegin(); form != forms.cend(); ++form)
        entries.append({formsPrefix + form.key() + formSuffix, form.value().jsonData()});
    for (auto search = searches.cbegin(); search != searches.cend(); ++search)
        entries.append({viewsPrefix + search.key() + jsonSuffix, JsonWriter::encode(search.value().toJson())});
    for (auto report = reports.cbegin(); report != reports.cend(); ++report)
        entries.append({reportsPrefix + report.key() + reportSuffix, report.value().jsonData()});
    for (auto asset = assets.cbegin(); asset != assets.cend(); ++asset)
        entries.append({assetsPrefix + asset.key(), asset.value()});
    // Text that goes in through withSource() is taken out through source(), as read() does for
    // scripts and the fingerprint; the other entries use their bytes directly.
    for (auto script = scripts.cbegin(); script != scripts.cend(); ++script)
        entries.append(ProtectedPayload::Entry::withSource(scriptsPrefix + script.key(), script.value()));
    for (const RuntimeText::Language language : RuntimeText::allCases()) {
        const auto table = translations.entries().constFind(language);
        if (table == translations.entries().cend() || table->isEmpty())
            continue;
        entries.append({translationsPrefix + RuntimeText::rawValue(language) + jsonSuffix, translationsJSON(*table)});
    }
    // Presence decides, not size: a value that is set but holds no bytes still gets its entry.
    if (startingData)
        entries.append({startingDataEntry, *startingData});
    if (fingerprint)
        entries.append(ProtectedPayload::Entry::withSource(fingerprintEntry, *fingerprint));

    // The identifier must match the one in the settings file written above, since load() passes
    // that one when it reads the container.
    ProtectedPayload(std::move(entries))
        .write(QDir(folder).filePath(payloadFileName()), settings.bundleIdentifier);
}

ApplicationPayload ApplicationPayload::load(const QString &folder)
{
    const QString settingsPath = QFileInfo(QDir(folder).filePath(settingsFileName)).absoluteFilePath();
    ProjectSettings settings;
    {
        QFile file(settingsPath);
        if (!file.open(QIODevice::ReadOnly))
            throw damaged(settingsPath);
        const QByteArray bytes = file.readAll();
        // readAll() returns what it got when reading breaks off, so the error state has to be
        // asked for separately.
        if (file.error() != QFileDevice::NoError)
            throw damaged(settingsPath);
        try {
            settings = ProjectSettings::fromJSON(bytes);
        } catch (const JsonReader::Failure &) {
            throw damaged(settingsPath);
        } catch (const BrevastolError &) {
            throw damaged(settingsPath);
        }
    }
    // Errors from the container are not turned into the damaged message; they reach the caller as
    // they are.
    const ProtectedPayload container =
        ProtectedPayload::read(QDir(folder).filePath(payloadFileName()), settings.bundleIdentifier);
    return read(settings, container);
}

ApplicationPayload ApplicationPayload::read(const ProjectSettings &settings, const ProtectedPayload &container)
{
    ApplicationPayload payload;
    payload.settings = settings;

    const std::optional<QByteArray> schema = container.data(schemaEntry);
    if (!schema)
        throw BrevastolError(QStringLiteral("This application has no data model and cannot start."));
    payload.schema = Schema::fromJSON(*schema);

    // A damaged menu bar or style sheet must not keep the application from starting.
    payload.menuBar = MenuBar::fromStoredFile(container.data(menuBarEntry));
    if (const std::optional<QByteArray> styles = container.data(stylesEntry)) {
        try {
            payload.styles = StyleSheet::fromJSON(*styles);
        } catch (const BrevastolError &) {
            payload.styles = StyleSheet::empty();
        } catch (const JsonReader::Failure &) {
            payload.styles = StyleSheet::empty();
        }
    }

    // The first matching branch takes the entry. Names that match none are passed over, among them
    // the entries read above and the translations read below.
    for (const ProtectedPayload::Entry &entry : container.entries) {
        const QString &name = entry.name;
        if (name.startsWith(formsPrefix) && name.endsWith(formSuffix)) {
            FormDefinition form = FormDefinition::fromJSON(entry.data);
            // The key is the name inside the definition, not the one in the entry's path, and of
            // two definitions with the same name the later one stays. It is copied out before the
            // definition is moved away.
            const QString formName = form.name;
            payload.forms.insert(formName, std::move(form));
        } else if (name.startsWith(viewsPrefix) && name.endsWith(jsonSuffix)) {
            try {
                SavedSearch search = SavedSearch::fromJson(entry.data);
                const QString searchName = search.name;
                payload.searches.insert(searchName, std::move(search));
            } catch (const BrevastolError &) {
                // A saved search is a convenience; the application runs without it.
            }
        } else if (name.startsWith(reportsPrefix) && name.endsWith(reportSuffix)) {
            ReportDefinition report = ReportDefinition::fromJSON(entry.data);
            const QString reportName = report.name;
            payload.reports.insert(reportName, std::move(report));
        } else if (name.startsWith(assetsPrefix)) {
            payload.assets.insert(name.mid(assetsPrefix.size()), entry.data);
        } else if (name == startingDataEntry) {
            payload.startingData = entry.data;
        } else if (name == fingerprintEntry) {
            payload.fingerprint = entry.source();
        } else if (name.startsWith(scriptsPrefix)) {
            // Application scripts keep their app/ here, so the map has the same keys as the one
            // from() built.
            payload.scripts.insert(name.mid(scriptsPrefix.size()), entry.source());
        }
    }

    for (const ProtectedPayload::Entry &entry : container.entries) {
        if (!entry.name.startsWith(translationsPrefix))
            continue;
        QString code = entry.name.mid(translationsPrefix.size());
        code.remove(jsonSuffix);
        // What is left of the name is a language code. An unknown code is skipped, so its texts
        // are missing but the load goes on.
        const std::optional<RuntimeText::Language> language = RuntimeText::languageFromRawValue(code);
        if (!language)
            continue;
        const ProjectTranslations::Table table = readTranslations(entry.data, *language);
        for (auto translation = table.cbegin(); translation != table.cend(); ++translation)
            payload.translations.set(translation.value(), *language, translation.key());
    }
    return payload;
}

ApplicationPayload ApplicationPayload::from(const BrevastolProject &project,
                                            std::optional<QByteArray> startingDatabase,
                                            std::optional<QString> fingerprint,
                                            const std::optional<QList<RuntimeText::Language>> &languages)
{
    QMap<QString, QString> scripts = project.formScripts;
    for (auto script = project.applicationScripts.cbegin(); script != project.applicationScripts.cend(); ++script)
        scripts.insert(applicationScriptsPrefix + script.key(), script.value());

    ApplicationPayload payload(project.settings, project.schema, project.forms, project.reports, project.searches,
                               project.assets, project.menuBar, project.styles, std::move(scripts),
                               std::move(startingDatabase));
    payload.translations = project.translations;
    payload.fingerprint = std::move(fingerprint);
    // No list at all keeps all languages, while an empty list removes each one.
    if (languages) {
        // Walks the languages of the project, not of the payload, so removing one does not change
        // what is being walked.
        for (const RuntimeText::Language language : project.translations.languages())
            if (!languages->contains(language))
                payload.translations.removeLanguage(language);
    }
    return payload;
}

QString ApplicationPayload::fingerprintOf(const Schema &schema, const QMap<QString, QString> &scripts,
                                          const QMap<QString, FormDefinition> &forms)
{
    // Takes in the data model first, then each script as path and source, then each form as name
    // and JSON. This sequence and the sorting are part of the result: changing either gives
    // another value for the same content.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    try {
        hash.addData(schema.jsonData());
    } catch (const BrevastolError &) {
        // A data model that cannot be written adds nothing; the value still has to come out.
    }
    for (const QString &path : inScalarOrder(scripts.keys())) {
        hash.addData(path.toUtf8());
        hash.addData(scripts.value(path).toUtf8());
    }
    for (const QString &name : inScalarOrder(forms.keys())) {
        QByteArray json;
        try {
            json = forms.value(name).jsonData();
        } catch (const BrevastolError &) {
            continue;
        }
        // The name is added only once the JSON is there, so a form that cannot be written leaves
        // no trace in the value.
        hash.addData(name.toUtf8());
        hash.addData(json);
    }
    // The first 12 of the 32 bytes give 24 hexadecimal digits.
    return QString::fromLatin1(hash.result().left(12).toHex());
}

QString ApplicationPayload::shortFingerprint(const ApplicationPayload &payload)
{
    // Unlike fingerprintOf(), this takes only the version of the data model and the names of the
    // forms. Editing the inside of a form leaves the value as it was, while editing a script
    // changes it. The 6 bytes kept give 12 digits.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(payload.schema.version));
    for (const QString &path : inScalarOrder(payload.scripts.keys())) {
        hash.addData(path.toUtf8());
        hash.addData(payload.scripts.value(path).toUtf8());
    }
    for (const QString &name : inScalarOrder(payload.forms.keys()))
        hash.addData(name.toUtf8());
    return QString::fromLatin1(hash.result().left(6).toHex());
}

QString ApplicationPayload::dataFolder(const QString &bundleIdentifier)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without a location from the system, the usual data folder below the home folder is used.
    if (base.isEmpty())
        base = QDir(QDir::homePath()).filePath(QStringLiteral(".local/share"));
    // The base is cleaned before joining and the identifier is escaped, so it adds exactly one
    // level: an identifier of two dots gives %2E%2E below the base. The folder is not created
    // here.
    return QDir::cleanPath(base) + QLatin1Char('/') + singleComponent(bundleIdentifier);
}

} // namespace brevastol
