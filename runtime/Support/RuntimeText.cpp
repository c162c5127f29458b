#include "Support/RuntimeText.h"

#include "Support/BrevastolError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QVariant>
#include <QJsonObject>
#include <QLocale>

#include <atomic>
#include <memory>

namespace brevastol::RuntimeText {

namespace {

struct LanguageInfo {
    Language language;
    const char *code;
    const char *ownName;
    const char *flag;
};

const LanguageInfo kLanguages[] = {
    {Language::english, "en", "English", "\U0001F1FA\U0001F1F8"},
    {Language::german, "de", "Deutsch", "\U0001F1E9\U0001F1EA"},
    {Language::french, "fr", "Français", "\U0001F1EB\U0001F1F7"},
    {Language::spanish, "es", "Español", "\U0001F1EA\U0001F1F8"},
    {Language::italian, "it", "Italiano", "\U0001F1EE\U0001F1F9"},
    {Language::portuguese, "pt", "Português", "\U0001F1F5\U0001F1F9"},
    {Language::dutch, "nl", "Nederlands", "\U0001F1F3\U0001F1F1"},
    {Language::polish, "pl", "Polski", "\U0001F1F5\U0001F1F1"},
    {Language::turkish, "tr", "Türkçe", "\U0001F1F9\U0001F1F7"},
};

const LanguageInfo &info(Language language)
{
    return kLanguages[static_cast<int>(language)];
}

// The current language with its table, never changed once published: a reader takes
// the whole pair at once, and a switch of language (from any thread) swaps in a new
// one, so texts can be read from server and worker threads while the language changes.
struct Current {
    Language language = Language::english;
    QHash<QString, QString> table;
    // A count's texts by their English plural, each by plural category ("one", "few", …).
    QHash<QString, QHash<QString, QString>> plurals;
};

std::atomic<std::shared_ptr<const Current>> &current()
{
    static std::atomic<std::shared_ptr<const Current>> value(std::make_shared<const Current>());
    return value;
}

void publish(Language language, QHash<QString, QString> table = {}, QHash<QString, QHash<QString, QString>> plurals = {})
{
    current().store(std::make_shared<const Current>(Current{language, std::move(table), std::move(plurals)}));
}

bool isBlankForTable(const QString &value)
{
    // Tabs and the Unicode space separators count as blank; line breaks do not.
    for (const QChar c : value) {
        if (c != QLatin1Char('\t') && c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

} // namespace

QList<Language> allCases()
{
    QList<Language> result;
    for (const auto &entry : kLanguages)
        result.append(entry.language);
    return result;
}

QString rawValue(Language language) { return QString::fromLatin1(info(language).code); }
QString ownName(Language language) { return QString::fromUtf8(info(language).ownName); }
QString flag(Language language) { return QString::fromUtf8(info(language).flag); }

std::optional<Language> languageFromRawValue(const QString &code)
{
    for (const auto &entry : kLanguages) {
        if (code == QLatin1String(entry.code))
            return entry.language;
    }
    return std::nullopt;
}

QJsonValue languageToJson(Language language) { return rawValue(language); }

Language languageFromJson(const QJsonValue &value)
{
    if (value.isString()) {
        if (auto language = languageFromRawValue(value.toString()))
            return *language;
    }
    const QString shown = value.isString() ? value.toString() : value.toVariant().toString();
    throw BrevastolError(QStringLiteral("“%@” is not a language code."), {shown});
}

Language language() { return current().load()->language; }

void use(Language language)
{
    if (language == Language::english) {
        publish(language);
        return;
    }
    use(language, localizationURL(language).value_or(QString()));
}

namespace {

struct Table {
    QHash<QString, QString> texts;
    QHash<QString, QHash<QString, QString>> plurals;
};

const QStringList pluralCategories{QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two"),
                                   QStringLiteral("few"), QStringLiteral("many"), QStringLiteral("other")};

// A missing or malformed table gives an empty one: every text stays in English. A text
// is a translation; an object holds the forms of a count, by plural category.
Table readTable(const QString &tableFile)
{
    QFile file(tableFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    Table table;
    table.texts.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isObject()) {
            const QJsonObject forms = it.value().toObject();
            QHash<QString, QString> kept;
            for (auto form = forms.begin(); form != forms.end(); ++form) {
                if (!form.value().isString() || !pluralCategories.contains(form.key()))
                    return {};
                if (!isBlankForTable(form.value().toString()))
                    kept.insert(form.key(), form.value().toString());
            }
            if (!kept.isEmpty())
                table.plurals.insert(it.key(), kept);
            continue;
        }
        if (!it.value().isString())
            return {};
        const QString translation = it.value().toString();
        if (!isBlankForTable(translation))
            table.texts.insert(it.key(), translation);
    }
    return table;
}

} // namespace

void use(Language language, const QString &tableFile)
{
    if (language == Language::english || tableFile.isEmpty()) {
        publish(language);
        return;
    }
    // Readers go on with the previous pair until the new one is complete.
    Table table = readTable(tableFile);
    publish(language, std::move(table.texts), std::move(table.plurals));
}

std::optional<QString> localizationURL(Language language)
{
    const QString name = QStringLiteral("Localization/") + rawValue(language) + QStringLiteral(".json");
    // A built application may carry its own tables among its resources; they win
    // over the ones compiled into the runtime.
    if (QCoreApplication::instance()) {
        const QDir executableFolder(QCoreApplication::applicationDirPath());
        for (const QString &folder : {executableFolder.filePath(QStringLiteral("../Resources")),
                                      executableFolder.path()}) {
            const QString candidate = QDir(folder).filePath(name);
            if (QFileInfo(candidate).isFile())
                return QDir::cleanPath(candidate);
        }
    }
    const QString compiledIn = QStringLiteral(":/") + name;
    if (QFileInfo::exists(compiledIn))
        return compiledIn;
    return std::nullopt;
}

Language systemLanguage() { return systemLanguage(QLocale::system().uiLanguages()); }

Language systemLanguage(const QStringList &preferredLanguages)
{
    for (const QString &preferred : preferredLanguages) {
        if (auto language = languageFromRawValue(preferred.left(2).toLower()))
            return *language;
    }
    return Language::english;
}

QString text(const QString &english)
{
    const std::shared_ptr<const Current> now = current().load();
    const auto it = now->table.constFind(english);
    return it == now->table.constEnd() ? english : it.value();
}

QString text(const QString &englishFormat, const QStringList &arguments)
{
    return format(text(englishFormat), arguments);
}

namespace {

// Arguments are often what a person or a script handed in (an id, a name, a path), and a
// sentence that repeated all of it could run to millions of characters. A longer argument
// keeps its beginning and its end, which tell most of a name or a path, around "…".
constexpr qsizetype longestArgument = 300;

QString cutArgument(const QString &argument)
{
    if (argument.size() <= longestArgument)
        return argument;
    const QChar ellipsis(0x2026);
    qsizetype headLength = longestArgument / 2;
    qsizetype tailStart = argument.size() - (longestArgument - headLength - 1);
    // Never half of a character written as two UTF-16 units.
    if (argument.at(headLength - 1).isHighSurrogate())
        --headLength;
    if (argument.at(tailStart).isLowSurrogate())
        ++tailStart;
    return argument.left(headLength) + ellipsis + argument.mid(tailStart);
}

} // namespace

QString pluralCategory(Language language, qint64 count)
{
    const qint64 n = count < 0 ? -count : count;
    switch (language) {
    case Language::french:
        return n <= 1 ? QStringLiteral("one") : QStringLiteral("other");
    case Language::polish:
        if (n == 1)
            return QStringLiteral("one");
        if (n % 10 >= 2 && n % 10 <= 4 && !(n % 100 >= 12 && n % 100 <= 14))
            return QStringLiteral("few");
        return QStringLiteral("many");
    default:
        return n == 1 ? QStringLiteral("one") : QStringLiteral("other");
    }
}

QString counted(qint64 count, const QString &englishOne, const QString &englishOther, const QString &shownNumber)
{
    const std::shared_ptr<const Current> now = current().load();
    const QString category = pluralCategory(now->language, count);
    const QStringList number{shownNumber.isEmpty() ? QString::number(count) : shownNumber};
    if (const auto forms = now->plurals.constFind(englishOther); forms != now->plurals.constEnd()) {
        const QString form = forms->value(category, forms->value(QStringLiteral("other")));
        if (!form.isEmpty())
            return format(form, number);
    }
    const QString &english = category == QStringLiteral("one") ? englishOne : englishOther;
    const auto it = now->table.constFind(english);
    return format(it == now->table.constEnd() ? english : it.value(), number);
}

QString format(const QString &format, const QStringList &arguments)
{
    static const QString conversions = QStringLiteral("@sdiuxXfgeEcp");
    QString result;
    result.reserve(format.size() + 16 * arguments.size());
    qsizetype next = 0;
    const qsizetype length = format.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= length) {
            result += c;
            continue;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        // %[n$][flags][width][.precision][length]conversion
        qsizetype j = i + 1;
        qsizetype position = -1;
        qsizetype digitsEnd = j;
        while (digitsEnd < length && format.at(digitsEnd).isDigit())
            ++digitsEnd;
        if (digitsEnd > j && digitsEnd < length && format.at(digitsEnd) == QLatin1Char('$')) {
            position = format.mid(j, digitsEnd - j).toLongLong() - 1;
            j = digitsEnd + 1;
        }
        while (j < length && QStringLiteral("-+ #0123456789.lhqLzjt").contains(format.at(j)))
            ++j;
        if (j >= length || !conversions.contains(format.at(j))) {
            result += c; // not a conversion: keep the percent sign as written
            continue;
        }
        const qsizetype index = position >= 0 ? position : next++;
        if (index >= 0 && index < arguments.size())
            result += cutArgument(arguments.at(index));
        i = j;
    }
    return result;
}

} // namespace brevastol::RuntimeText
