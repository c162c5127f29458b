/*
 * Gathers the texts a user can see from forms, menus, reports and scripts into one list sorted by
 * key, with a description of where each stands. Scripts are searched by pattern after their
 * comments are blanked, and their sentences are keyed by the text itself. Two further checks use
 * the same means: unmarkedSentences() finds message texts passed as plain literals, and
 * placeholderProblems() compares the {name} parts of translations with those of the base text. The
 * keys built here are the ones ProjectTranslations stores and renames by prefix.
 */
#include "Translations/TranslatableTexts.h"

#include "FormModel/FormDefinition.h"
#include "Menus/MenuBar.h"
#include "Reports/ReportDefinition.h"
#include "ScriptTooling/ScriptNameCheck.h"
#include "Support/TextPieces.h"
#include "Translations/ProjectTranslations.h"
#include "Translations/ScriptLiteral.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace brevastol::TranslatableTexts {

namespace {

// Blank in the sense of the collector: nothing left once white space and line breaks go.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Line breaks are not trimmed, so a text that consists of a single line feed does not count as
// empty here, although isBlank() would call it blank.
QString trimmedHorizontally(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto horizontal = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && horizontal(text.at(start)))
        ++start;
    while (end > start && horizontal(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// Group 1 is the opening quote and group 2 the body up to the same quote. An escaped pair is tried
// first, so the quote in 'It\'s' does not end the literal, and the other kind of quote may appear
// freely. The literal must come first in the call; a variable there is not matched.
const QRegularExpression &markedPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(language\.text\(\s*(["'])((?:\\.|(?!\1).)*?)\1)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Built like markedPattern(), but the method name takes group 1. The quote is therefore group 2
// and the body group 3, which the back reference and unmarkedSentences() must follow.
const QRegularExpression &unmarkedPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(messages\.(alert|confirm|prompt|showError|showProgress)\(\s*(["'])((?:\\.|(?!\2).)*?)\2)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Accepts names of ASCII letters, digits and underscores that do not begin with a digit: {count}
// is a placeholder, {1} and {a b} are not.
const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\{([A-Za-z_][A-Za-z0-9_]*)\})"));
    return pattern;
}

// Appends texts in the order the add methods are called; sorting is left to collect().
class Collector {
public:
    // An absent or blank text gets no entry. What is kept goes in untrimmed, so that it can be
    // compared with an entry's source later.
    void add(QString key, const std::optional<QString> &baseText, QString context, const Module &module)
    {
        if (!baseText || isBlank(*baseText))
            return;
        texts.append(Text{std::move(key), *baseText, std::move(context), module});
    }

    // Files the texts under the form's subject table, or under the application when it has none.
    // The form's own key goes on with a dot and those of its objects with a slash;
    // ProjectTranslations::renameForm() relies on exactly these two shapes.
    void addForm(const QString &formName, const FormDefinition &form)
    {
        const std::optional<QString> subject = form.subjectTable();
        const Module module = subject ? Module::table(*subject) : Module::application();
        // Begins with the closing quote of the object's name, which objectOnForm puts in front of
        // it: “Total” on form “Orders”.
        const QString onForm = QStringLiteral("” on form “") + formName + QStringLiteral("”");
        add(QStringLiteral("forms/") + formName + QStringLiteral(".title"), form.title,
            QStringLiteral("Window title of form ") + quoted(formName), module);
        for (const FormObject &object : form.objects) {
            const QString p = QStringLiteral("forms/") + formName + QLatin1Char('/') + object.name;
            const QString kind = object.kind.rawValue();
            const QString objectOnForm = QStringLiteral("“") + object.name + onForm;
            const ObjectSettings &settings = object.settings;
            add(p + QStringLiteral(".text"), object.text,
                QStringLiteral("Text of the ") + kind + QLatin1Char(' ') + objectOnForm, module);
            add(p + QStringLiteral(".caption"), object.caption,
                QStringLiteral("Caption of the ") + kind + QLatin1Char(' ') + objectOnForm, module);
            add(p + QStringLiteral(".placeholder"), settings.placeholder,
                QStringLiteral("Placeholder inside the ") + kind + QLatin1Char(' ') + objectOnForm, module);
            add(p + QStringLiteral(".emptyText"), settings.emptyText,
                QStringLiteral("What the empty list ") + objectOnForm + QStringLiteral(" says"), module);
            if (settings.choices) {
                // Choices are keyed by position, the first as “.choice.0”. A blank choice is
                // skipped by add() but still uses up its number, so the later ones keep theirs.
                for (qsizetype index = 0; index < settings.choices->size(); ++index) {
                    add(p + QStringLiteral(".choice.") + QString::number(index), settings.choices->at(index),
                        QStringLiteral("One of the choices in ") + objectOnForm, module);
                }
            }
            // An absent list is treated as an empty one. The loop keeps the temporary list alive
            // while it runs, and the same holds for the columns and row actions below.
            for (const TabPage &page : settings.pages.value_or(QList<TabPage>{})) {
                add(p + QStringLiteral(".page.") + page.name + QStringLiteral(".title"), page.title,
                    QStringLiteral("Title of tab page ") + quoted(page.name) + QStringLiteral(" on form ") +
                        quoted(formName),
                    module);
            }
            for (const ListColumn &column : settings.columns.value_or(QList<ListColumn>{})) {
                add(p + QStringLiteral(".column.") + column.id + QStringLiteral(".title"), column.title,
                    QStringLiteral("Column title over ") + quoted(column.path) + QStringLiteral(" in the list ") +
                        objectOnForm,
                    module);
            }
            for (const RowAction &action : settings.rowActions.value_or(QList<RowAction>{})) {
                // The identifier is written without braces and in upper case. Keys are compared
                // exactly, so another spelling would lose the stored translations.
                add(p + QStringLiteral(".rowAction.") + action.id.toString(QUuid::WithoutBraces).toUpper() +
                        QStringLiteral(".title"),
                    action.title, QStringLiteral("Title of a row action under the list ") + objectOnForm, module);
            }
        }
    }

    void addMenuBar(const MenuBar &menuBar)
    {
        for (const ApplicationMenu &menu : menuBar.menus) {
            // Skips the menu's entries together with its title.
            if (menu.isFixedByTheSystem())
                continue;
            const QString menuKey = QStringLiteral("menus/") + menu.id;
            add(menuKey + QStringLiteral(".title"), menu.title,
                QStringLiteral("Title of the menu ") + quoted(menu.title) + QStringLiteral(" in the menu bar"),
                Module::application());
            for (const MenuItem &item : menu.items) {
                // An entry is collected when its kind names a form or a script file; other kinds
                // are left out.
                if (!item.kind.formName() && !item.kind.scriptFile())
                    continue;
                add(menuKey + QLatin1Char('/') + item.id + QStringLiteral(".title"), item.title,
                    QStringLiteral("Menu entry in ") + quoted(menu.title), Module::application());
            }
        }
    }

    void addReport(const QString &reportName, const ReportDefinition &report)
    {
        const Module module = Module::table(report.table);
        add(QStringLiteral("reports/") + reportName + QStringLiteral(".title"), report.title,
            QStringLiteral("Title of report ") + quoted(reportName), module);
        for (const ReportBand &band : report.bands) {
            for (const ReportObject &object : band.objects) {
                // The band is not part of the key, so an object moved to another band keeps its
                // translations.
                add(QStringLiteral("reports/") + reportName + QLatin1Char('/') + object.name + QStringLiteral(".text"),
                    object.text, QStringLiteral("Text on report ") + quoted(reportName), module);
            }
        }
    }

    // Gives a sentence one text however many scripts say it, and names the scripts in its context.
    // The scripts are visited in code point order, so the same project gives the same context each
    // time. Texts are appended directly instead of through add(), since markedSentences() has
    // already applied its own test for emptiness.
    void addScripts(const QMap<QString, QString> &scripts)
    {
        QStringList names = scripts.keys();
        std::stable_sort(names.begin(), names.end(), ScriptLiteral::codePointLess);
        QStringList order;
        QHash<QString, QStringList> occurrences;
        for (const QString &name : names) {
            for (const QString &sentence : markedSentences(scripts.value(name))) {
                auto found = occurrences.find(sentence);
                if (found == occurrences.end()) {
                    // The hash has no dependable order, so first appearances are noted separately.
                    order.append(sentence);
                    found = occurrences.insert(sentence, {});
                }
                found->append(name);
            }
        }
        for (const QString &sentence : order) {
            const QStringList &where = occurrences[sentence];
            // Names come from occurrences, so a script that says the sentence twice is listed
            // twice. With four occurrences, the first three are followed by “, …”.
            QString context = QStringLiteral("Said by a script — ") + where.mid(0, 3).join(QStringLiteral(", "));
            if (where.size() > 3)
                context += QStringLiteral(", …");
            texts.append(Text{ProjectTranslations::scriptTextKeyPrefix() + sentence, sentence, context,
                              Module::application()});
        }
    }

    QList<Text> texts;
};

} // namespace

// The application hashes from 1 and a table from 0 together with its name, which keeps the two
// kinds apart whatever a table is called. Modules that compare equal must hash alike, so a change
// to their equality has to be followed here.
size_t qHash(const Module &module, size_t seed)
{
    if (module.isApplication())
        return ::qHash(1, seed);
    return ::qHashMulti(seed, 0, module.tableName);
}

QList<Text> collect(const QMap<QString, FormDefinition> &forms, const MenuBar &menuBar,
                    const QMap<QString, ReportDefinition> &reports, const QMap<QString, QString> &scripts)
{
    Collector collector;
    for (auto it = forms.cbegin(); it != forms.cend(); ++it)
        collector.addForm(it.key(), it.value());
    collector.addMenuBar(menuBar);
    for (auto it = reports.cbegin(); it != reports.cend(); ++it)
        collector.addReport(it.key(), it.value());
    collector.addScripts(scripts);
    // Sorting by code point makes the list independent of the order in which the sources were
    // visited. Should two texts share a key, the stable sort keeps them in collected order: forms,
    // menus, reports, scripts.
    std::stable_sort(collector.texts.begin(), collector.texts.end(),
                     [](const Text &a, const Text &b) { return ScriptLiteral::codePointLess(a.key, b.key); });
    return collector.texts;
}

// Overwrites comments with spaces instead of cutting them out, so the result has the script's
// length and a position found in it is valid in the script too. unmarkedSentences() needs that to
// count lines.
QString commentsBlanked(const QString &script)
{
    QString result = script;
    for (const ScriptNameCheck::Span &span : ScriptNameCheck::spans(script)) {
        if (!span.isComment)
            continue;
        for (qsizetype i = span.range.location; i < span.range.end(); ++i)
            result[i] = QLatin1Char(' ');
    }
    return result;
}

// Returns the sentences in script order, repeats included. addScripts() uses the repeats to build
// its context.
QStringList markedSentences(const QString &script)
{
    QStringList result;
    const QRegularExpression &pattern = markedPattern();
    if (!pattern.isValid())
        return result;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(commentsBlanked(script));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Keyed by what the script holds at run time, so the lookup of language.text finds it.
        const QString sentence = ScriptLiteral::value(match.captured(2));
        // Trimming serves the test alone. The sentence is kept with its outer spaces, because the
        // key has to equal the text the script passes at run time.
        if (!trimmedHorizontally(sentence).isEmpty())
            result.append(sentence);
    }
    return result;
}

QList<UnmarkedSentence> unmarkedSentences(const QString &script)
{
    QList<UnmarkedSentence> result;
    const QRegularExpression &pattern = unmarkedPattern();
    if (!pattern.isValid())
        return result;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(commentsBlanked(script));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString text = match.captured(3);
        // Escaped quotes are turned back into plain ones; other escapes, such as \n, stay as they
        // are written.
        text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        text.replace(QStringLiteral("\\'"), QStringLiteral("'"));
        text = trimmedHorizontally(text);
        // Very short texts are not reported: “OK” and “Yes” are passed over, “Save” is not.
        if (graphemes(text).size() <= 3)
            continue;
        // Counted in the script itself: blanking turns the line feeds of block comments into spaces.
        const int line = 1 + int(QStringView(script).left(match.capturedStart(0)).count(QLatin1Char('\n')));
        result.append(UnmarkedSentence{text, line});
    }
    return result;
}

// Returns names without their braces as a set, so “{count} of {total}, {count} left” gives count
// and total. Order and repetition are lost, which lets a translation arrange its placeholders
// freely.
QSet<QString> placeholders(const QString &text)
{
    QSet<QString> names;
    const QRegularExpression &pattern = placeholderPattern();
    if (!pattern.isValid())
        return names;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext())
        names.insert(matches.next().captured(1));
    return names;
}

// Checks the sentences of scripts alone, recognised by their key prefix, against the languages
// that have entries. A translation is reported when it lacks a placeholder or has an extra one. It
// is measured against today's base text, not the source stored with the entry.
QStringList placeholderProblems(const ProjectTranslations &translations, const QList<Text> &texts)
{
    QStringList messages;
    const QList<RuntimeText::Language> languages = translations.languages();
    for (const Text &text : texts) {
        if (!text.key.startsWith(ProjectTranslations::scriptTextKeyPrefix()))
            continue;
        const QSet<QString> expected = placeholders(text.baseText);
        QStringList expectedNames(expected.cbegin(), expected.cend());
        // A set has no fixed order; sorting keeps the message the same from run to run.
        std::sort(expectedNames.begin(), expectedNames.end(), ScriptLiteral::codePointLess);
        for (const RuntimeText::Language language : languages) {
            const std::optional<ProjectTranslations::Entry> entry = translations.entry(language, text.key);
            // A missing translation is not a placeholder problem.
            if (!entry || entry->translation.isEmpty())
                continue;
            if (placeholders(entry->translation) == expected)
                continue;
            // The outer braces stand in the surrounding texts and the inner ones in the separator,
            // so count and total come out as {count}, {total}.
            messages.append(QStringLiteral("The ") + RuntimeText::ownName(language) + QStringLiteral(" translation of ") +
                            quoted(text.baseText) + QStringLiteral(" does not carry the same placeholders — {") +
                            expectedNames.join(QStringLiteral("}, {")) + QStringLiteral("} expected."));
        }
    }
    return messages;
}

} // namespace brevastol::TranslatableTexts
