#pragma once

#include "FormModel/Variables/VariableDeclaration.h"
#include "ScriptTooling/TextRange.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

struct Schema;

// Reads a script without running it and reports the names in it that cannot work (a
// table after database., an object after form., a member of a record that its table
// lacks), together with the common scripting errors of the pitfall checks. Every range
// counts UTF-16 units of the script. Nothing in a comment or inside a string literal is
// taken for a name: the patterns run over the masked text, in which those are blank.
//
// The messages are fixed English sentences for the developer; they are not translated.
class ScriptNameCheck {
public:
    ScriptNameCheck() = delete;

    struct Known {
        enum class Kind { table, field, formObject };
        qsizetype location = 0;
        qsizetype length = 0;
        Kind kind = Kind::table;

        bool operator==(const Known &) const = default;
    };

    struct Problem {
        qsizetype location = 0;
        qsizetype length = 0;
        // The word as written (for the choice checks, the quoted text).
        QString name;
        QString message;
        // True: advice, the script still works. False: the script will fail.
        bool isWarning = false;

        TextRange range() const { return {location, length}; }
        bool operator==(const Problem &) const = default;
    };

    // A comment or a string literal.
    struct Span {
        TextRange range;
        bool isComment = false;

        bool operator==(const Span &) const = default;
    };

    struct Analysis {
        QList<Problem> problems;
        QList<Known> known;

        bool operator==(const Analysis &) const = default;
    };

    // Object name to the values it can hold; table name to its development rows.
    using ObjectChoices = QHash<QString, QStringList>;
    using RowCounts = QHash<QString, qint64>;

    // Reading a table of more development rows than this whole is worth a warning.
    static constexpr qint64 manyRows = 5000;
    // The members of the database script object besides its tables.
    static const QSet<QString> &databaseMembers();

    // formObjects is absent for a script that belongs to no form; formTable names the table
    // whose record the script's window shows. Undeclared-variable checks need the names
    // (absent or empty: not examined), wrong-shape checks the declarations.
    static Analysis analyse(const QString &text, const Schema &schema,
                            const std::optional<QStringList> &formObjects = std::nullopt,
                            const std::optional<QString> &formTable = std::nullopt,
                            const ObjectChoices &objectChoices = {}, bool isTopLevel = false,
                            const RowCounts &rowCounts = {},
                            const std::optional<QStringList> &formVariables = std::nullopt,
                            const std::optional<QStringList> &applicationVariables = std::nullopt,
                            const QList<VariableDeclaration> &declaredForm = {},
                            const QList<VariableDeclaration> &declaredApplication = {});
    static QList<Problem> problems(const QString &text, const Schema &schema,
                                   const std::optional<QStringList> &formObjects = std::nullopt,
                                   const std::optional<QString> &formTable = std::nullopt,
                                   const ObjectChoices &objectChoices = {}, bool isTopLevel = false,
                                   const RowCounts &rowCounts = {},
                                   const std::optional<QStringList> &formVariables = std::nullopt,
                                   const std::optional<QStringList> &applicationVariables = std::nullopt,
                                   const QList<VariableDeclaration> &declaredForm = {},
                                   const QList<VariableDeclaration> &declaredApplication = {});

    // The comments and string literals, in text order.
    static QList<Span> spans(const QString &text);
    // The text with every comment blanked and every string literal blanked between its
    // quotes; line breaks stay, so offsets and lines are the text's.
    static QString masked(const QString &text);
    // Whether the script at that project path runs as top-level code, not in a function.
    static bool isTopLevelScript(const QString &path);

    // "There is no ‹what› called “‹name›”." with a "Did you mean" for a near known name.
    static QString message(const QString &name, const QString &what, const QStringList &known);
    // The members used after receivers that hold a record of a known table.
    static void fieldProblems(const QString &masked, const Schema &schema, const std::optional<QString> &formTable,
                              QList<Problem> &problems, QList<Known> &known);

    // The pitfall checks; each takes the masked text first.
    static QList<Problem> topLevelReturnProblems(const QString &masked);
    static QList<Problem> impossibleChoiceComparisons(const QString &masked, const QString &raw,
                                                      const ObjectChoices &objectChoices);
    static QList<Problem> impossibleSwitchCases(const QString &masked, const QString &raw,
                                                const ObjectChoices &objectChoices,
                                                const QHash<QString, QString> &switchOfVariable);
    static QList<Problem> bareRecordProblems(const QString &masked);
    static QList<Problem> bareFormProblems(const QString &masked);
    static QList<Problem> undeclaredVariables(const QString &masked, const QString &receiver,
                                              const std::optional<QStringList> &declared, const QString &whose);
    static QList<Problem> wrongShapedValues(const QString &masked, const QString &receiver,
                                            const QList<VariableDeclaration> &declared);
    static QList<Problem> wholeTableReads(const QString &masked, const RowCounts &rowCounts);

    // A quoted text: its range with both quotes, and what it says with escapes taken out.
    struct Quoted {
        TextRange range;
        QString text;

        bool operator==(const Quoted &) const = default;
    };
    static std::optional<Quoted> readQuoted(const QString &text, qsizetype from, QChar quote);
    // Whether the quote at that position begins the label of a case.
    static bool isCaseLabel(const QString &text, qsizetype before);
};

} // namespace brevastol
