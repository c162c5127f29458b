/*
 * Copies the forms, menu bar and reports it is given and swaps display texts in the copies for one
 * language's translations. applied picks that language's table once and wraps it in a Lookup;
 * translateObject handles what belongs to a form object, while menus and reports are walked in
 * applied itself. Keys are put together here from names, ids and positions, as in
 * forms/Orders/Total.caption, and must match the stored keys letter for letter. A key without a
 * match raises no error: the base text just stays.
 */
#include "Translations/TranslationApplication.h"

#include "FormModel/FormDefinition.h"
#include "Reports/ReportDefinition.h"

#include "Translations/ProjectTranslations.h"

namespace brevastol::TranslationApplication {

namespace {

// Keeps a reference to the table, not a copy, so a Lookup must not outlive the translations it was
// made from.
class Lookup {
public:
    explicit Lookup(const ProjectTranslations::Table &table) : m_table(table) {}

    // Falls back to the current text when the key is absent or its translation is empty, so an
    // empty entry cannot blank a caption.
    QString operator()(const QString &key, const QString &current) const
    {
        const auto found = m_table.constFind(key);
        if (found != m_table.cend() && !found->translation.isEmpty())
            return found->translation;
        return current;
    }

    void apply(const QString &key, QString &text) const { text = (*this)(key, text); }
    // An unset text stays unset even if the table holds its key, so a translation cannot add a
    // text the project does not have.
    void apply(const QString &key, std::optional<QString> &text) const
    {
        if (text)
            apply(key, *text);
    }

private:
    const ProjectTranslations::Table &m_table;
};

void translateObject(const Lookup &lookup, const QString &p, FormObject &object)
{
    lookup.apply(p + QStringLiteral(".text"), object.text);
    lookup.apply(p + QStringLiteral(".caption"), object.caption);
    ObjectSettings &settings = object.settings;
    lookup.apply(p + QStringLiteral(".placeholder"), settings.placeholder);
    lookup.apply(p + QStringLiteral(".emptyText"), settings.emptyText);
    // The stored values stay those of the base language; only the labels shown change.
    if (settings.choices) {
        // Built in step with choices, one label per value: with the values open and paid and an
        // entry for .choice.1 alone, the labels are open and that translation. The key holds the
        // position, so reordering the values pairs them with other translations.
        QStringList labels;
        labels.reserve(settings.choices->size());
        for (qsizetype index = 0; index < settings.choices->size(); ++index)
            labels.append(lookup(p + QStringLiteral(".choice.") + QString::number(index), settings.choices->at(index)));
        settings.choiceLabels = labels;
    } else {
        // Labels carried over in the copy would have no values to stand beside.
        settings.choiceLabels.reset();
    }
    if (settings.pages) {
        for (TabPage &page : *settings.pages)
            lookup.apply(p + QStringLiteral(".page.") + page.name + QStringLiteral(".title"), page.title);
    }
    if (settings.columns) {
        for (ListColumn &column : *settings.columns)
            lookup.apply(p + QStringLiteral(".column.") + column.id + QStringLiteral(".title"), column.title);
    }
    if (settings.rowActions) {
        for (RowAction &action : *settings.rowActions) {
            // QUuid writes lower-case digits and the lookup is case-sensitive, so the id is raised
            // to the upper case the keys use.
            lookup.apply(p + QStringLiteral(".rowAction.") + action.id.toString(QUuid::WithoutBraces).toUpper() +
                             QStringLiteral(".title"),
                         action.title);
        }
    }
}

} // namespace

Applied::Applied() = default;
Applied::Applied(QMap<QString, FormDefinition> forms, MenuBar menuBar, QMap<QString, ReportDefinition> reports)
    : forms(std::move(forms)), menuBar(std::move(menuBar)), reports(std::move(reports))
{
}
Applied::Applied(const Applied &other) = default;
Applied::Applied(Applied &&other) noexcept = default;
Applied &Applied::operator=(const Applied &other) = default;
Applied &Applied::operator=(Applied &&other) noexcept = default;
Applied::~Applied() = default;
bool Applied::operator==(const Applied &other) const = default;

Applied applied(const QMap<QString, FormDefinition> &forms, const MenuBar &menuBar,
                const QMap<QString, ReportDefinition> &reports, const ProjectTranslations &translations,
                RuntimeText::Language language, RuntimeText::Language baseLanguage)
{
    Applied result{forms, menuBar, reports};
    // The texts already are in this language, so entries stored for it are not consulted.
    if (language == baseLanguage)
        return result;
    const auto table = translations.entries().constFind(language);
    if (table == translations.entries().cend() || table->isEmpty())
        return result;
    const Lookup lookup(*table);

    for (auto it = result.forms.begin(); it != result.forms.end(); ++it) {
        const QString formName = it.key();
        FormDefinition &form = it.value();
        lookup.apply(QStringLiteral("forms/") + formName + QStringLiteral(".title"), form.title);
        for (FormObject &object : form.objects)
            translateObject(lookup, QStringLiteral("forms/") + formName + QLatin1Char('/') + object.name, object);
    }

    for (ApplicationMenu &menu : result.menuBar.menus) {
        if (menu.isFixedByTheSystem())
            continue;
        const QString menuKey = QStringLiteral("menus/") + menu.id;
        lookup.apply(menuKey + QStringLiteral(".title"), menu.title);
        for (MenuItem &item : menu.items) {
            // An item that names neither a form nor a script keeps its title as given.
            if (item.kind.formName() || item.kind.scriptFile())
                lookup.apply(menuKey + QLatin1Char('/') + item.id + QStringLiteral(".title"), item.title);
        }
    }

    for (auto it = result.reports.begin(); it != result.reports.end(); ++it) {
        const QString reportKey = QStringLiteral("reports/") + it.key();
        ReportDefinition &report = it.value();
        lookup.apply(reportKey + QStringLiteral(".title"), report.title);
        for (ReportBand &band : report.bands) {
            for (ReportObject &object : band.objects)
                lookup.apply(reportKey + QLatin1Char('/') + object.name + QStringLiteral(".text"), object.text);
        }
    }
    return result;
}

} // namespace brevastol::TranslationApplication
