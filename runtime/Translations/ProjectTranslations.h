#pragma once

#include "Support/RuntimeText.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// Every translation of a project's user-visible texts: per interface language, a table
// from a text's key to what was translated, from which base text, and by whom. A plain
// value; rating an entry against today's base text tells the editors what needs work.
class ProjectTranslations {
public:
    using Language = RuntimeText::Language;

    enum class Provenance { automatic, manual };
    static QString rawValue(Provenance provenance);
    static std::optional<Provenance> provenanceFromRawValue(const QString &raw);

    struct Entry {
        // The base text as it stood when the translation was made or last confirmed.
        QString source;
        // May be empty; an empty translation counts as none.
        QString translation;
        Provenance provenance = Provenance::manual;

        bool operator==(const Entry &) const = default;
        QJsonObject toJson() const;
        // All three members are required; others are ignored. Throws JsonReader::Failure.
        static Entry read(const JsonReader &reader);
        // The same, failing with a BrevastolError sentence.
        static Entry fromJson(const QJsonValue &json);
    };

    // Computed against the current base text; never stored.
    enum class State { missing, automatic, staleAutomatic, manual, needsReview };

    using Table = QMap<QString, Entry>;
    using Entries = QMap<Language, Table>;

    // Keys of the sentences that scripts say begin with this.
    static QString scriptTextKeyPrefix() { return QStringLiteral("texts/"); }

    ProjectTranslations() = default;
    explicit ProjectTranslations(Entries entries) : m_entries(std::move(entries)) {}

    const Entries &entries() const { return m_entries; }
    // Languages in declared order whose table holds at least one entry.
    QList<Language> languages() const;
    bool isEmpty() const;
    std::optional<Entry> entry(Language language, const QString &key) const;
    // Creates the language's table even when `entry` is absent; absent removes the key.
    void set(const std::optional<Entry> &entry, Language language, const QString &key);
    void removeLanguage(Language language);

    static State state(const std::optional<Entry> &entry, const QString &baseText);
    static bool machineMayFill(const std::optional<Entry> &entry, const QString &baseText);

    // A machine translation never replaces a hand-made one.
    void applyMachine(const QString &text, Language language, const QString &key, const QString &baseText);
    // An empty text clears the hand translation (and creates no table).
    void applyHand(const QString &text, Language language, const QString &key, const QString &baseText);
    void confirmReviewed(Language language, const QString &key, const QString &baseText);

    // Sentence as the script says it → its translation; empty for the base language.
    QHash<QString, QString> scriptTexts(Language language, Language baseLanguage) const;

    void renameForm(const QString &from, const QString &to);
    void renameReport(const QString &from, const QString &to);
    void renameFormObject(const QString &form, const QString &from, const QString &to);
    // Keeps only the given keys in every table; emptied tables stay.
    void dropKeys(const QSet<QString> &keys);

    bool operator==(const ProjectTranslations &) const = default;

private:
    void rewriteKeys(const QString &prefix, const QString &to);

    Entries m_entries;
};

} // namespace brevastol
