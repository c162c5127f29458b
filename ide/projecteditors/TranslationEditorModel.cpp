/*
 * Turns the workspace's texts and stored translations into plain data for the tab: rows, counts,
 * placards and the fill control. refresh() has to run before rows and counts mean anything, and
 * again after setTable(). It stamps its ratings with the workspace's translations generation;
 * while the stamp matches, counts and filtered rows come from that rating, and otherwise they are
 * computed live over the texts last collected. The chosen language and the draft columns are kept
 * in the workspace, not here. Fills are posted to the main loop and carried out by the workspace.
 */
#include "projecteditors/TranslationEditorModel.h"

#include "Forms/Application/MainLoop.h"
#include "Forms/Application/QueuedMainLoop.h"
#include "Project/BrevastolProject.h"
#include "Scripting/Intelligence/OnDeviceModel.h"
#include "Translations/TranslationFill.h"
#include "workspace/ProjectWorkspace.h"

#include <QPointer>
#include <algorithm>
#include <set>

namespace brevastol {

namespace {

using Language = RuntimeText::Language;
using State = ProjectTranslations::State;

// Missing, a machine translation of an older base text, or one of the developer's own of an
// older base text: what a chip counts.
bool wantsAttention(State state)
{
    // State::automatic is left out: it raises no count on a chip, though the machine filter lists
    // it.
    return state == State::missing || state == State::staleAutomatic || state == State::needsReview;
}

// With a table name, only the texts of that table's module match; without one, only those of the
// application module. Each text is therefore tested against exactly one kind of module.
bool isAbout(const TranslatableTexts::Text &text, const std::optional<QString> &table)
{
    return table ? text.module.kind == TranslatableTexts::Module::Kind::table && text.module.tableName == *table
                 : text.module.isApplication();
}

ProjectWorkspace::TranslationEngine engineFor(TranslationEditorModel::Machine machine,
                                              const std::function<IntelligenceProvider()> &providerSource)
{
    // The provider source is called only for Machine::provider, so the other two never ask for a
    // provider. Without a source, a provider fill falls back to IntelligenceProvider::apple().
    switch (machine) {
    case TranslationEditorModel::Machine::systemTranslation:
        return ProjectWorkspace::TranslationEngine::systemTranslation();
    case TranslationEditorModel::Machine::onDeviceModel: return ProjectWorkspace::TranslationEngine::onDeviceModel();
    case TranslationEditorModel::Machine::provider: break;
    }
    return ProjectWorkspace::TranslationEngine::withProvider(providerSource ? providerSource()
                                                                            : IntelligenceProvider::apple());
}

} // namespace

bool TranslationEditorModel::FillItem::operator==(const FillItem &other) const
{
    // The four-iterator form of std::equal also compares the lengths, so lists of different size
    // are unequal rather than read past their end. Each nested item comes back through this
    // operator, which covers submenus.
    return kind == other.kind && title == other.title && symbol == other.symbol && languages == other.languages
           && machine == other.machine
           && std::equal(items.cbegin(), items.cend(), other.items.cbegin(), other.items.cend());
}

QList<TranslationEditorModel::Filter> TranslationEditorModel::allFilters()
{
    return {Filter::all, Filter::missing, Filter::automatic, Filter::review};
}

QString TranslationEditorModel::title(Filter filter)
{
    switch (filter) {
    case Filter::all: return QStringLiteral("All");
    case Filter::missing: return QStringLiteral("Missing");
    case Filter::automatic: return QStringLiteral("Machine");
    case Filter::review: return QStringLiteral("To review");
    }
    return {};
}

bool TranslationEditorModel::keeps(Filter filter, State state)
{
    // The filters overlap: a stale machine translation is kept by both automatic and review. A
    // missing text is kept by missing and all, but not by review, although it counts as wanting
    // attention.
    switch (filter) {
    case Filter::all: return true;
    case Filter::missing: return state == State::missing;
    case Filter::automatic: return state == State::automatic || state == State::staleAutomatic;
    case Filter::review: return state == State::staleAutomatic || state == State::needsReview;
    }
    return false;
}

TranslationEditorModel::Engines TranslationEditorModel::Engines::onThisSystem(Language from, Language to)
{
    const std::optional<QString> service = TranslationFill::availability(from, to);
    const std::shared_ptr<OnDeviceModel> model = OnDeviceModel::system();
    // A service that still needs a download counts as available. An empty answer equals neither
    // string and so means no service, and a null model means no on-device model.
    return {service == QStringLiteral("ready") || service == QStringLiteral("needsDownload"),
            model && model->availability().kind == OnDeviceModel::AvailabilityKind::available};
}

TranslationEditorModel::TranslationEditorModel(ProjectWorkspace &workspace, std::optional<QString> table)
    : m_workspace(workspace), m_table(std::move(table))
{
}

TranslationEditorModel::Engines TranslationEditorModel::engines() const
{
    // Engines that were set win over the system's answer. Otherwise the system is asked on each
    // call, for the pair of base and current language; with no column yet, the base language
    // stands on both sides.
    if (m_givenEngines)
        return *m_givenEngines;
    const std::optional<Language> language = currentLanguage();
    return Engines::onThisSystem(m_workspace.baseLanguage(), language.value_or(m_workspace.baseLanguage()));
}

// Rebuilds the text list first and then rates it for each column, so every list in m_states runs
// parallel to m_texts. Changing one without the other would pair ratings with the wrong texts.
void TranslationEditorModel::refresh()
{
    m_texts.clear();
    for (const Text &text : m_workspace.collectTranslatableTexts()) {
        if (isAbout(text, m_table))
            m_texts.append(text);
    }
    ++m_collections;
    // Every column's counts at once: the chips, the fill label and the submenu all need them.
    // Each text is rated once per column; the rows under a filter read the same rating.
    m_states.clear();
    // Cleared rather than overwritten, so a language that is no longer a column leaves no count
    // behind.
    m_attention.clear();
    m_fillable.clear();
    // The stamp that ratedStates() and the two count methods compare with the workspace's present
    // generation. Once the two differ, the ratings are passed over.
    m_ratedGeneration = m_workspace.translationsGeneration();
    const ProjectTranslations &translations = m_workspace.project().translations;
    const Language base = m_workspace.baseLanguage();
    for (const Language language : languages()) {
        QList<State> states;
        states.reserve(m_texts.size());
        qint64 open = 0;
        qint64 fillable = 0;
        for (const Text &text : std::as_const(m_texts)) {
            const State state = ProjectTranslations::state(translations.entry(language, text.key), text.baseText);
            states.append(state);
            // A bool adds 0 or 1, so both sums count texts. The two can differ, because what wants
            // attention and what a fill would take on are separate tests.
            open += wantsAttention(state);
            fillable += language != base && TranslationFill::fills(state);
        }
        m_states.insert(int(language), std::move(states));
        m_attention.insert(int(language), open);
        m_fillable.insert(int(language), fillable);
    }
}

const QList<State> *TranslationEditorModel::ratedStates(Language language) const
{
    // Points into m_states, so the result must not be kept across a refresh(). Callers have to
    // handle null by rating the texts themselves.
    if (m_ratedGeneration != m_workspace.translationsGeneration())
        return nullptr;
    const auto rated = m_states.constFind(int(language));
    return rated == m_states.cend() ? nullptr : &*rated;
}

QList<Language> TranslationEditorModel::languages() const
{
    // Drafts are joined with the languages that already have translations, so an added language
    // shows as a column before anything is translated. The set removes duplicates.
    std::set<Language> chosen = m_workspace.draftTranslationLanguages();
    for (const Language language : m_workspace.project().translations.languages())
        chosen.insert(language);
    QList<Language> columns;
    // Walking allCases() gives the columns a fixed order whatever order they were added in. The
    // base language is skipped even if it is among the drafts or has entries.
    for (const Language language : RuntimeText::allCases()) {
        if (language != m_workspace.baseLanguage() && chosen.contains(language))
            columns.append(language);
    }
    return columns;
}

std::optional<Language> TranslationEditorModel::currentLanguage() const
{
    const QList<Language> columns = languages();
    if (columns.isEmpty())
        return std::nullopt;
    // The workspace's choice may name a language that is no column, for example one that has
    // become the base language. The first column then stands in, and the stored choice is left
    // unchanged.
    const std::optional<Language> chosen = m_workspace.translationEditorLanguage();
    return chosen && columns.contains(*chosen) ? *chosen : columns.first();
}

State TranslationEditorModel::state(Language language, const Text &text) const
{
    // Rates from the project as it is now, past the cache. It is the fallback for whatever the
    // last refresh did not rate or rated under an older generation.
    return ProjectTranslations::state(m_workspace.project().translations.entry(language, text.key), text.baseText);
}

QList<TranslationEditorModel::Text> TranslationEditorModel::rows(std::optional<Language> language) const
{
    // Without a language there is no state to filter by, so the filter is ignored and every text
    // is returned.
    if (!language || m_filter == Filter::all)
        return m_texts;
    const QList<State> *rated = ratedStates(*language);
    QList<Text> kept;
    for (qsizetype index = 0; index < m_texts.size(); ++index) {
        const Text &text = m_texts.at(index);
        // The same index serves both lists because refresh() fills them together. Without a usable
        // rating, each text is rated on the spot, which gives the same rows at a higher cost.
        if (keeps(m_filter, rated ? rated->at(index) : state(*language, text)))
            kept.append(text);
    }
    return kept;
}

qint64 TranslationEditorModel::attentionCount(Language language) const
{
    const auto counted = m_attention.constFind(int(language));
    // The stored count holds only if the language was a column at the last refresh and no
    // translation has changed since. Otherwise the texts are counted again without storing the
    // result, as this method is const.
    if (counted != m_attention.cend() && m_ratedGeneration == m_workspace.translationsGeneration())
        return *counted;
    qint64 open = 0;
    for (const Text &text : m_texts)
        open += wantsAttention(state(language, text));
    return open;
}

qint64 TranslationEditorModel::fillableCount(Language language) const
{
    const auto counted = m_fillable.constFind(int(language));
    // Follows the same rule as attentionCount(), but the fallback asks TranslationFill for the
    // list of fillable texts and takes its size.
    if (counted != m_fillable.cend() && m_ratedGeneration == m_workspace.translationsGeneration())
        return *counted;
    return TranslationFill::fillable(m_texts, m_workspace.project().translations, language, m_workspace.baseLanguage())
        .size();
}

std::optional<QString> TranslationEditorModel::remoteProviderName() const
{
    return remoteProviderName(m_provider);
}

std::optional<QString> TranslationEditorModel::remoteProviderName(AISettings::Provider provider)
{
    // An empty result means that no remote provider is chosen, and fillControl() relies on it: the
    // entry saying that texts are sent away appears only when there is a name.
    switch (provider) {
    case AISettings::Provider::anthropic: return QStringLiteral("Anthropic");
    case AISettings::Provider::openai: return QStringLiteral("OpenAI");
    case AISettings::Provider::custom: return T(QStringLiteral("Anything OpenAI-compatible"));
    case AISettings::Provider::apple: return std::nullopt;
    }
    return std::nullopt;
}

QList<Language> TranslationEditorModel::addableLanguages() const
{
    // Together with languages() and the base language this covers allCases() with no overlap, so a
    // language leaves this list as soon as it becomes a column.
    const QList<Language> columns = languages();
    QList<Language> addable;
    for (const Language language : RuntimeText::allCases()) {
        if (language != m_workspace.baseLanguage() && !columns.contains(language))
            addable.append(language);
    }
    return addable;
}

QString TranslationEditorModel::label(Language language)
{
    return RuntimeText::flag(language) + QLatin1Char(' ') + RuntimeText::ownName(language);
}

QString TranslationEditorModel::whereText(const QString &key)
{
    // Keeps the part after the last slash and spreads out its dots: a/b.c becomes "b · c". Empty
    // parts are skipped, so a/b/ still gives b. A key that is empty or only slashes has no parts
    // and is used whole.
    const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString last = parts.isEmpty() ? key : parts.last();
    return last.replace(QLatin1Char('.'), QStringLiteral(" · "));
}

QString TranslationEditorModel::titleText() const
{
    return m_table ? T(QStringLiteral("%@ — Translations"), *m_table) : T(QStringLiteral("Translations"));
}

QString TranslationEditorModel::subtitleText() const
{
    return m_table
               ? T(QStringLiteral("What this module's windows, reports and lists say — in every language you ship."))
               : T(QStringLiteral("What the menus and the loose forms say — in every language you ship."));
}

QString TranslationEditorModel::chipHelp(Language language) const
{
    const qint64 open = attentionCount(language);
    if (open < 1)
        return T(QStringLiteral("Everything in this module is translated or yours."));
    return RuntimeText::counted(open, QStringLiteral("%lld entry still want attention here."),
                                QStringLiteral("%lld entries still want attention here."));
}

QString TranslationEditorModel::addLanguageHelp() const
{
    return T(
        QStringLiteral("Added once, the column appears in every module — %@ is the base you typed, it needs none."),
        RuntimeText::ownName(m_workspace.baseLanguage()));
}

QString TranslationEditorModel::baseColumnHeader() const
{
    return T(QStringLiteral("%@ — you wrote"), label(m_workspace.baseLanguage()));
}

std::optional<TranslationEditorModel::Placard> TranslationEditorModel::placard() const
{
    // The order of the checks carries the meaning. Only after a language is known can the rows be
    // filtered, and only after the rows prove empty does the filter tell a module without texts
    // from a filter that matches nothing.
    const std::optional<Language> language = currentLanguage();
    if (!language)
        return Placard{QStringLiteral("globe"), T(QStringLiteral("No languages yet")),
                       T(QStringLiteral("This application is written in %@ — the base language, set in the application "
                                        "settings. Add a language once and every text in every module gets a column "
                                        "for it — typed by hand, or filled by the computer."),
                         RuntimeText::ownName(m_workspace.baseLanguage())),
                       true};
    if (!rows(language).isEmpty())
        return std::nullopt;
    // With the filter on all, rows() returns every text, so empty rows here mean that the module
    // has none.
    if (m_filter == Filter::all)
        return Placard{QStringLiteral("character.cursor.ibeam"), T(QStringLiteral("Nothing written here yet")),
                       T(QStringLiteral("Texts appear here as soon as this module's windows, reports or menus say "
                                        "something.")),
                       false};
    // The title is translated before it is put in lower case, because the lookup needs the English
    // text as title() spells it. The missing filter gives "Nothing missing" in English.
    return Placard{QStringLiteral("checkmark.circle"), T(QStringLiteral("Nothing %@"), T(title(m_filter)).toLower()),
                   T(QStringLiteral("Every entry of this module has an answer for this filter.")), false};
}

// Gives a plain button when the system translation is the only choice, a disabled button when
// there is none, and a menu as soon as the on-device model or a remote provider can be picked. The
// engines are read once, so the help, the entries and the submenu agree with each other.
TranslationEditorModel::FillControl TranslationEditorModel::fillControl(Language language) const
{
    const qint64 count = fillableCount(language);
    const Engines available = engines();
    const std::optional<QString> provider = remoteProviderName();
    FillControl control;
    control.label = count != 0 ? T(QStringLiteral("Fill %@ (%@)"), label(language), QString::number(count))
                               : T(QStringLiteral("Fill %@"), label(language));
    // Nothing to fill disables the control in the button and the menu form alike, and the label
    // then drops its number.
    control.isEnabled = count != 0;
    if (!available.onDeviceModel && !provider) {
        // buttonMachine is set only here. In the menu form each item names its own machine, and in
        // the disabled form it stays empty.
        if (available.systemTranslation) {
            control.buttonMachine = Machine::systemTranslation;
            control.help = T(QStringLiteral("The computer translates what is empty or stale in %@ — on this computer, "
                                            "nothing leaves it. What a human wrote is never touched."),
                             RuntimeText::ownName(language));
        } else {
            // Neither the system nor a chosen provider can translate: a button that would do
            // nothing is offered disabled, with the reason.
            control.isEnabled = false;
            control.help = T(QStringLiteral("No translator is available on this computer — choose a model provider "
                                            "in the AI settings to fill."));
        }
        return control;
    }

    control.isMenu = true;
    control.help =
        available.systemTranslation
            ? T(QStringLiteral("The system translation is fast and knows nothing about your windows; a model "
                               "is told where every text stands. Measured: the model wins on captions and "
                               "single words, the system translation on whole sentences."))
            : T(QStringLiteral("A model is told where every text stands, so captions and single words come "
                               "out right."));
    const auto action = [](const QString &title, const QString &symbol, QList<Language> languages, Machine machine) {
        FillItem item;
        item.title = title;
        item.symbol = symbol;
        item.languages = std::move(languages);
        item.machine = machine;
        return item;
    };
    const auto divider = [] {
        FillItem item;
        item.kind = FillItem::Kind::divider;
        return item;
    };
    if (available.systemTranslation)
        control.items.append(action(T(QStringLiteral("With the system translation — fast, no context")),
                                    QStringLiteral("character.book.closed"), {language}, Machine::systemTranslation));
    if (available.onDeviceModel)
        control.items.append(action(T(QStringLiteral("With the on-device model — knows where each text stands, stays "
                                                     "on this computer")),
                                    QStringLiteral("lock.laptopcomputer"), {language}, Machine::onDeviceModel));
    if (provider) {
        // The divider sets the remote provider apart from what runs on this computer, and is left
        // out when nothing stands above it.
        if (!control.items.isEmpty())
            control.items.append(divider());
        control.items.append(action(T(QStringLiteral("With %@ — your texts are sent there"), *provider),
                                    QStringLiteral("sparkles"), {language}, Machine::provider));
    }
    const QList<Language> columns = languages();
    qint64 others = 0;
    qint64 all = 0;
    // Two sums, because the submenu shows the total but is offered only if a language other than
    // the current one has work. With 4 open in the current column and 0 and 3 in the others, all
    // is 7 and others is 3, so it reads "Every language (7)". With 4, 0 and 0 there is no submenu.
    for (const Language column : columns) {
        const qint64 fillable = fillableCount(column);
        all += fillable;
        if (column != language)
            others += fillable;
    }
    if (columns.size() >= 2 && others >= 1) {
        FillItem every;
        every.kind = FillItem::Kind::submenu;
        every.title = T(QStringLiteral("Every language (%@)"), QString::number(all));
        every.languages = columns;
        if (available.systemTranslation)
            every.items.append(action(T(QStringLiteral("With the system translation")),
                                      QStringLiteral("character.book.closed"), columns, Machine::systemTranslation));
        if (available.onDeviceModel)
            every.items.append(action(T(QStringLiteral("With the on-device model")),
                                      QStringLiteral("lock.laptopcomputer"), columns, Machine::onDeviceModel));
        if (provider)
            every.items.append(action(T(QStringLiteral("With %@"), *provider), QStringLiteral("sparkles"), columns,
                                      Machine::provider));
        // Needs no check for an empty list: the menu form is reached only with an on-device model
        // or a provider, so at least one entry stands above.
        control.items.append(divider());
        control.items.append(every);
    }
    return control;
}

void TranslationEditorModel::scheduleFill(const QList<Language> &languages, Machine machine, bool everyModule) const
{
    std::shared_ptr<MainLoop> loop = m_workspace.windowSystem().mainLoop;
    if (!loop)
        loop = std::make_shared<QueuedMainLoop>();
    // The posted call holds a guarded pointer and copies, and does not capture this model. The
    // model may therefore be gone when the call runs, and a workspace deleted in the meantime
    // makes it do nothing.
    const QPointer<ProjectWorkspace> workspace(&m_workspace);
    const std::optional<QString> table = m_table;
    // The provider is read now: the settings may change before the loop comes round.
    const ProjectWorkspace::TranslationEngine engine = engineFor(machine, m_providerSource);
    loop->post([workspace, languages, table, everyModule, engine] {
        if (workspace)
            workspace->fillTranslations(languages, table, everyModule, engine);
    });
}

void TranslationEditorModel::addLanguage(Language language)
{
    // The draft entry is what makes the column exist while the language has no translations, and
    // it has to be there for currentLanguage() to accept the choice made next.
    std::set<Language> drafts = m_workspace.draftTranslationLanguages();
    drafts.insert(language);
    m_workspace.setDraftTranslationLanguages(std::move(drafts));
    m_workspace.setTranslationEditorLanguage(language);
    // Asks about the pair of base and new language unless engines were given. Only the system
    // translation starts by itself; the on-device model and a provider wait for the user to pick
    // them. The fill covers every module, as the new column appears in all of them.
    if (Engines now = m_givenEngines.value_or(Engines::onThisSystem(m_workspace.baseLanguage(), language));
        now.systemTranslation)
        scheduleFill({language}, Machine::systemTranslation, true);
}

void TranslationEditorModel::choose(Language language)
{
    // Only stores the choice. currentLanguage() follows it while the language is a column, and no
    // texts are collected or rated again.
    m_workspace.setTranslationEditorLanguage(language);
}

} // namespace brevastol
