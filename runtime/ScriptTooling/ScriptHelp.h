#pragma once

#include "FormModel/Variables/VariableDeclaration.h"
#include "ScriptTooling/TextRange.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace brevastol {

struct FormDefinition;
struct Schema;

// Explains a word of a script: the table, field, relationship, form object or variable
// it names, as a small card of a title, a summary and a few facts, each with a symbol.
// Reads the text only (never runs it), with the data model, the script's form (when it
// belongs to one) and the application's declared variables. Positions count UTF-16 units.
class ScriptHelp {
public:
    ScriptHelp() = delete;

    struct Help {
        struct Fact {
            QString text;
            // The symbol drawn before the fact.
            QString symbolName;

            bool operator==(const Fact &) const = default;
        };
        enum class Kind { table, field, relationship, formObject, variable, problem };

        QString title;
        QString summary;
        QList<Fact> facts;
        Kind kind = Kind::table;

        static QList<Kind> allKinds();
        static QString rawValue(Kind kind);
        // Any text but one of the six raw values gives nothing.
        static std::optional<Kind> kindFromRawValue(const QString &rawValue);
        static QString symbolName(Kind kind);

        // The card of a problem the name check found.
        static Help problem(const QString &name, const QString &message, bool isWarning);
        // Title, summary and facts, one a line, empty texts left out.
        QString asTooltip() const;

        bool operator==(const Help &) const = default;
    };

    // What a word names for a jump: a table, or an object of a form.
    struct Target {
        enum class Kind { table, formObject };
        Kind kind = Kind::table;
        // The table's name, or the form's name.
        QString name;
        // The object's name (formObject only).
        QString object;

        static Target table(const QString &name) { return {Kind::table, name, {}}; }
        static Target formObject(const QString &form, const QString &object) { return {Kind::formObject, form, object}; }
        bool operator==(const Target &) const = default;
    };

    struct Word {
        QString text;
        TextRange range;

        bool operator==(const Word &) const = default;
    };

    // Variable name to the table its record comes from; empty for a variable that takes
    // records of two different tables.
    using VariableMap = QHash<QString, QString>;

    // Words that are never explained.
    static const QSet<QString> &keywords();

    // Whether the position lies inside a comment or a string literal.
    static bool isProse(const QString &text, qsizetype position);
    // The word at the position or ending just before it.
    static std::optional<Word> identifier(const QString &text, qsizetype position);
    static VariableMap variableTables(const QString &text, const Schema &schema);

    // The form may be null (a script of no form).
    static std::optional<Help> help(const QString &text, qsizetype position, const Schema &schema,
                                    const FormDefinition *form,
                                    const QList<VariableDeclaration> &applicationVariables);
    static std::optional<Help> help(const QString &text, qsizetype position, const Schema &schema,
                                    const FormDefinition *form, const VariableMap &variables,
                                    const QList<VariableDeclaration> &applicationVariables);
    static std::optional<Target> target(const QString &text, qsizetype position, const Schema &schema,
                                        const FormDefinition *form);

private:
    static std::optional<Word> receiverBefore(const Word &word, const QString &text);
};

} // namespace brevastol
