#pragma once

#include "Scripting/Intelligence/IntelligenceProvider.h"
#include "Support/RuntimeText.h"
#include "Translations/ProjectTranslations.h"
#include "Translations/TranslatableTexts.h"
#include "preferences/AISettings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// What the translations tab of one module shows, without widgets: the module's texts, the
// language columns, the rows under the filter, each language's attention and fillable
// counts, the placards, and the fill control as data. The texts are collected once per
// refresh and every count is taken from that one collection, so a tab that draws its chips,
// its label and its rows asks the project for its texts once. Main thread only.
class TranslationEditorModel {
public:
    using Language = RuntimeText::Language;
    using Text = TranslatableTexts::Text;
    using State = ProjectTranslations::State;

    // The row filter; its title is the text of its segment.
    enum class Filter { all, missing, automatic, review };
    static QList<Filter> allFilters();
    // In English; shown through the interface texts.
    static QString title(Filter filter);
    static bool keeps(Filter filter, State state);

    // What can translate on this computer besides a model provider, asked by the caller so
    // that a test can say either.
    struct Engines {
        bool systemTranslation = false;
        bool onDeviceModel = false;
        // The system translation service between the two languages and the on-device model,
        // as this system answers.
        static Engines onThisSystem(Language from, Language to);
        bool operator==(const Engines &) const = default;
    };

    // Who fills.
    enum class Machine { systemTranslation, onDeviceModel, provider };

    // An entry of the fill menu: an action, a divider, or the submenu of every language.
    struct FillItem {
        enum class Kind { action, divider, submenu };
        Kind kind = Kind::action;
        QString title;
        QString symbol;
        QList<Language> languages;
        Machine machine = Machine::systemTranslation;
        QList<FillItem> items;
        // Written out: a defaulted one cannot compare the list of its own kind.
        bool operator==(const FillItem &other) const;
    };

    // The fill control for the current language: a plain button (`isMenu` false, filling
    // with `buttonMachine`) or a menu of `items`.
    struct FillControl {
        bool isMenu = false;
        QString label;
        QString symbol = QStringLiteral("wand.and.stars");
        bool isEnabled = false;
        QString help;
        std::optional<Machine> buttonMachine;
        QList<FillItem> items;
        bool operator==(const FillControl &) const = default;
    };

    // The placard in place of the grid.
    struct Placard {
        QString symbol;
        QString label;
        QString description;
        // Whether the placard offers the "Add Language" menu.
        bool offersAddLanguage = false;
        bool operator==(const Placard &) const = default;
    };

    // How a fill is asked of the workspace: the languages, the module or every module, who fills.
    using FillRequest = std::function<void(const QList<Language> &languages, bool everyModule, Machine machine)>;

    TranslationEditorModel(ProjectWorkspace &workspace, std::optional<QString> table);

    const std::optional<QString> &table() const { return m_table; }
    // Another module; the next refresh collects its texts.
    void setTable(std::optional<QString> table) { m_table = std::move(table); }
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter) { m_filter = filter; }
    AISettings::Provider provider() const { return m_provider; }
    void setProvider(AISettings::Provider provider) { m_provider = provider; }
    // The model a provider fill talks to; read when the fill starts.
    void setProviderSource(std::function<IntelligenceProvider()> source) { m_providerSource = std::move(source); }
    // Unless told otherwise, asked of the system at each refresh.
    void setEngines(std::optional<Engines> engines) { m_givenEngines = engines; }
    Engines engines() const;

    // Collects the project's texts and counts every language column anew.
    void refresh();
    // How many times the project's texts were collected.
    qint64 collections() const { return m_collections; }

    const QList<Text> &moduleTexts() const { return m_texts; }
    QList<Language> languages() const;
    std::optional<Language> currentLanguage() const;
    QList<Text> rows(std::optional<Language> language) const;
    qint64 attentionCount(Language language) const;
    qint64 fillableCount(Language language) const;
    std::optional<QString> remoteProviderName() const;
    static std::optional<QString> remoteProviderName(AISettings::Provider provider);
    // Every language neither the base language nor a column, in the fixed order.
    QList<Language> addableLanguages() const;

    // The texts the tab shows.
    static QString label(Language language);
    static QString whereText(const QString &key);
    QString titleText() const;
    QString subtitleText() const;
    QString chipHelp(Language language) const;
    QString addLanguageHelp() const;
    QString baseColumnHeader() const;
    // None while the grid has rows to show.
    std::optional<Placard> placard() const;
    FillControl fillControl(Language language) const;

    // Asks the workspace to fill on a later pass of the main loop, and returns at once.
    void scheduleFill(const QList<Language> &languages, Machine machine, bool everyModule) const;
    // Adds a column for the language in every module and makes it the current one; fills
    // it with the system translation service where there is one.
    void addLanguage(Language language);
    // Makes the language the current column of every translations tab.
    void choose(Language language);

private:
    State state(Language language, const Text &text) const;
    // The state of every module text in the language as the last refresh rated it; none
    // when the translations changed since or the language was no column then.
    const QList<State> *ratedStates(Language language) const;

    ProjectWorkspace &m_workspace;
    std::optional<QString> m_table;
    Filter m_filter = Filter::all;
    AISettings::Provider m_provider = AISettings::Provider::apple;
    std::function<IntelligenceProvider()> m_providerSource;
    std::optional<Engines> m_givenEngines;
    QList<Text> m_texts;
    // Each text rated once per column and refresh; the counts, the rows under a filter and the
    // placard all read the one rating.
    QHash<int, QList<State>> m_states;
    qint64 m_ratedGeneration = -1;
    QHash<int, qint64> m_attention;
    QHash<int, qint64> m_fillable;
    qint64 m_collections = 0;
};

} // namespace brevastol
