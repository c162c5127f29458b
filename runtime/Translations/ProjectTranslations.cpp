/*
 * Keeps translations in a map from language to a table of keyed entries, and decides how they are
 * rated, replaced, moved and saved. An entry remembers the base text it was made from, so state()
 * can tell a current translation from an outdated one by comparison. Machine and hand edits come
 * in through applyMachine() and applyHand(), and provenance decides whether a machine may write
 * over what is there. The rename methods share rewriteKeys() and depend on the key layout that the
 * text collector uses.
 */
#include "Translations/ProjectTranslations.h"

#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"

namespace brevastol {

namespace {

// Base texts that differ only in how accents are composed are the same text to a reader.
bool sameText(const QString &a, const QString &b)
{
    // An é stored as one character and an e followed by a combining accent compare equal here, so
    // recomposing a base text does not make its translations outdated.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// state() and machineMayFill() both rest on this, so an entry with an empty text is rated missing
// and may be filled.
bool hasTranslation(const std::optional<ProjectTranslations::Entry> &entry)
{
    return entry && !entry->translation.isEmpty();
}

} // namespace

// These words go into the saved JSON and must match provenanceFromRawValue(), or saved entries can
// no longer be read.
QString ProjectTranslations::rawValue(Provenance provenance)
{
    return provenance == Provenance::automatic ? QStringLiteral("automatic") : QStringLiteral("manual");
}

std::optional<ProjectTranslations::Provenance> ProjectTranslations::provenanceFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("automatic"))
        return Provenance::automatic;
    if (raw == QLatin1String("manual"))
        return Provenance::manual;
    return std::nullopt;
}

QJsonObject ProjectTranslations::Entry::toJson() const
{
    return QJsonObject{{QStringLiteral("source"), source},
                       {QStringLiteral("translation"), translation},
                       {QStringLiteral("provenance"), rawValue(provenance)}};
}

ProjectTranslations::Entry ProjectTranslations::Entry::read(const JsonReader &reader)
{
    if (!reader.value().isObject())
        reader.fail(QStringLiteral("Expected an object."));
    Entry entry;
    entry.source = reader.string(QStringLiteral("source"));
    entry.translation = reader.string(QStringLiteral("translation"));
    const JsonReader provenance = reader.member(QStringLiteral("provenance"));
    // fail() leaves by exception, which is what makes it valid to dereference the optional below.
    const std::optional<Provenance> known = provenanceFromRawValue(provenance.string());
    if (!known)
        provenance.fail(QStringLiteral("Expected \"automatic\" or \"manual\"."));
    entry.provenance = *known;
    return entry;
}

ProjectTranslations::Entry ProjectTranslations::Entry::fromJson(const QJsonValue &json)
{
    try {
        return read(JsonReader(json));
    } catch (const JsonReader::Failure &failure) {
        // The reader's own description travels along as detail behind the readable sentence.
        throw BrevastolError(
            QStringLiteral("This translation could not be read: it needs the texts “source” and “translation” and a “provenance” of automatic or manual."),
            {}, failure.description);
    }
}

QList<ProjectTranslations::Language> ProjectTranslations::languages() const
{
    QList<Language> result;
    // Walks the declared languages rather than the map, so the order does not depend on how the
    // map sorts. Empty tables, which set() and dropKeys() can leave behind, are passed over.
    for (const Language language : RuntimeText::allCases()) {
        const auto table = m_entries.constFind(language);
        if (table != m_entries.cend() && !table->isEmpty())
            result.append(language);
    }
    return result;
}

// True even when empty tables remain. Equality compares the tables themselves, so two empty values
// can still be unequal.
bool ProjectTranslations::isEmpty() const
{
    return languages().isEmpty();
}

std::optional<ProjectTranslations::Entry> ProjectTranslations::entry(Language language, const QString &key) const
{
    const auto table = m_entries.constFind(language);
    if (table == m_entries.cend())
        return std::nullopt;
    const auto found = table->constFind(key);
    if (found == table->cend())
        return std::nullopt;
    return *found;
}

void ProjectTranslations::set(const std::optional<Entry> &entry, Language language, const QString &key)
{
    Table &table = m_entries[language];
    if (entry)
        table.insert(key, *entry);
    else
        table.remove(key);
}

void ProjectTranslations::removeLanguage(Language language)
{
    m_entries.remove(language);
}

// With the source “Save” and a base text now “Save as”, an automatic entry is staleAutomatic and a
// manual one needsReview. While the two texts agree, the results are automatic and manual.
ProjectTranslations::State ProjectTranslations::state(const std::optional<Entry> &entry, const QString &baseText)
{
    if (!hasTranslation(entry))
        return State::missing;
    const bool current = sameText(entry->source, baseText);
    if (entry->provenance == Provenance::automatic)
        return current ? State::automatic : State::staleAutomatic;
    return current ? State::manual : State::needsReview;
}

// The base text plays no part: an automatic entry may be replaced whether or not it is outdated,
// and a hand-made one is kept even when it needs review.
bool ProjectTranslations::machineMayFill(const std::optional<Entry> &entry, const QString &)
{
    return !hasTranslation(entry) || entry->provenance == Provenance::automatic;
}

void ProjectTranslations::applyMachine(const QString &text, Language language, const QString &key,
                                       const QString &baseText)
{
    if (!machineMayFill(entry(language, key), baseText))
        return;
    m_entries[language].insert(key, Entry{baseText, text, Provenance::automatic});
}

void ProjectTranslations::applyHand(const QString &text, Language language, const QString &key,
                                    const QString &baseText)
{
    // Clearing does not look at provenance, so an automatic entry under the key goes too.
    if (text.isEmpty()) {
        const auto table = m_entries.find(language);
        if (table != m_entries.end())
            table->remove(key);
        return;
    }
    m_entries[language].insert(key, Entry{baseText, text, Provenance::manual});
}

// Accepts the existing translation for today's base text and leaves its wording alone. An
// automatic entry becomes manual, so applyMachine() will no longer replace it. A missing entry is
// left missing.
void ProjectTranslations::confirmReviewed(Language language, const QString &key, const QString &baseText)
{
    const auto table = m_entries.find(language);
    if (table == m_entries.end())
        return;
    const auto found = table->find(key);
    if (found == table->end())
        return;
    found->source = baseText;
    found->provenance = Provenance::manual;
}

QHash<QString, QString> ProjectTranslations::scriptTexts(Language language, Language baseLanguage) const
{
    QHash<QString, QString> result;
    if (language == baseLanguage)
        return result;
    const auto table = m_entries.constFind(language);
    if (table == m_entries.cend())
        return result;
    const QString prefix = scriptTextKeyPrefix();
    for (auto it = table->cbegin(); it != table->cend(); ++it) {
        // The prefix is cut off, so “texts/Hello” is returned under “Hello”. Outdated translations
        // are included, while empty ones are left out.
        if (it.key().startsWith(prefix) && !it->translation.isEmpty())
            result.insert(it.key().mid(prefix.size()), it->translation);
    }
    return result;
}

void ProjectTranslations::rewriteKeys(const QString &prefix, const QString &to)
{
    for (Table &table : m_entries) {
        // Taken from the table as it stood, so a key moved onto the prefix is not moved again.
        QList<std::pair<QString, Entry>> moved;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (it.key().startsWith(prefix))
                moved.append({it.key(), it.value()});
        }
        for (const auto &[key, entry] : moved)
            table.remove(key);
        // Inserting waits until the old keys are gone. Rewriting “aa” to “a” moves “aaax” to “aax”
        // and “aax” to “ax”; in a single loop, removing the old “aax” would also delete the entry
        // just moved there. An entry already standing at a target key is replaced.
        for (const auto &[key, entry] : moved)
            table.insert(to + key.mid(prefix.size()), entry);
    }
}

// The form's own texts follow a dot and those of its objects a slash, hence two passes. The
// separator belongs to the prefix, so renaming “Order” leaves “forms/Orders.title” alone.
void ProjectTranslations::renameForm(const QString &from, const QString &to)
{
    rewriteKeys(QStringLiteral("forms/") + from + QLatin1Char('.'), QStringLiteral("forms/") + to + QLatin1Char('.'));
    rewriteKeys(QStringLiteral("forms/") + from + QLatin1Char('/'), QStringLiteral("forms/") + to + QLatin1Char('/'));
}

void ProjectTranslations::renameReport(const QString &from, const QString &to)
{
    rewriteKeys(QStringLiteral("reports/") + from + QLatin1Char('.'),
                QStringLiteral("reports/") + to + QLatin1Char('.'));
    rewriteKeys(QStringLiteral("reports/") + from + QLatin1Char('/'),
                QStringLiteral("reports/") + to + QLatin1Char('/'));
}

// The closing dot keeps objects whose names merely begin the same way out of it, and covers the
// nested keys for choices, pages, columns and row actions.
void ProjectTranslations::renameFormObject(const QString &form, const QString &from, const QString &to)
{
    const QString base = QStringLiteral("forms/") + form + QLatin1Char('/');
    rewriteKeys(base + from + QLatin1Char('.'), base + to + QLatin1Char('.'));
}

void ProjectTranslations::dropKeys(const QSet<QString> &keys)
{
    for (Table &table : m_entries) {
        for (auto it = table.begin(); it != table.end();) {
            if (keys.contains(it.key()))
                ++it;
            else
                it = table.erase(it);
        }
    }
}

} // namespace brevastol
