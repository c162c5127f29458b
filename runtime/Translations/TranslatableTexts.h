#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace brevastol {

struct FormDefinition;
struct MenuBar;
struct ReportDefinition;
class ProjectTranslations;

// Every text of a project that the user of a built application reads and a translation
// may replace, each under a stable key that applying translations builds again.
namespace TranslatableTexts {

// Which translation file holds a text: the file of a table, or the application's own.
struct Module {
    enum class Kind { table, application };
    Kind kind = Kind::application;
    // Only for `table`.
    QString tableName;

    static Module table(QString name) { return {Kind::table, std::move(name)}; }
    static Module application() { return {}; }
    bool isApplication() const { return kind == Kind::application; }

    bool operator==(const Module &other) const
    {
        return kind == other.kind && (kind == Kind::application || tableName == other.tableName);
    }
};
size_t qHash(const Module &module, size_t seed = 0);

struct Text {
    QString key;
    // As written in the project, untrimmed.
    QString baseText;
    // Where the text appears, for translators.
    QString context;
    Module module;

    bool operator==(const Text &) const = default;
};

struct UnmarkedSentence {
    QString text;
    int line = 0;
    bool operator==(const UnmarkedSentence &) const = default;
};

// Forms and reports by name, scripts by name (form scripts under their paths,
// application scripts under "app/" and their name). Sorted by key.
QList<Text> collect(const QMap<QString, FormDefinition> &forms, const MenuBar &menuBar,
                    const QMap<QString, ReportDefinition> &reports, const QMap<QString, QString> &scripts);

// The sentences a script passes to language.text(...) as a literal, in order, repeats
// kept; each is the text the script holds at run time, escapes resolved.
QStringList markedSentences(const QString &script);
// Literals handed straight to a message box without a mark, with their line.
QList<UnmarkedSentence> unmarkedSentences(const QString &script);
// The script with every comment overwritten by spaces, position for position.
QString commentsBlanked(const QString &script);
// The names of the {name} placeholders of a text.
QSet<QString> placeholders(const QString &text);
// One sentence per script text translation whose placeholders differ from its base text's.
QStringList placeholderProblems(const ProjectTranslations &translations, const QList<Text> &texts);

} // namespace TranslatableTexts

} // namespace brevastol
