#pragma once

#include "FormModel/FormDefinition.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Schema/Schema.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace brevastol {

struct LookColors;

// Proposes what the developer may type next in a script: members of whatever stands in
// front of the dot (a table, a record, a list of records, the form, one of its objects, a
// script object), the names the script declares, the start list and a few snippets. A
// plain value made afresh for each request from the editor's current design; it reads the
// text and the data model only and never runs the script.
//
// Positions count UTF-16 units, as the editor's selection does; the lengths that order the
// suggestions count characters (grapheme clusters).
class CompletionEngine {
public:
    // A place in the built-in manual: a documented script object and, optionally, a member.
    struct ManualLink {
        QString group;
        std::optional<QString> command;

        bool operator==(const ManualLink &) const = default;
        // The form the assistant's prompt and the manual's pages read it in.
        QJsonObject toJson() const;
    };

    struct Suggestion {
        enum class Kind { table, field, relationship, method, formObject, keyword, variable, snippet, group };

        // What is typed, and the row's title.
        QString text;
        // The hint beside it.
        QString detail;
        Kind kind = Kind::keyword;
        std::optional<ManualLink> manual;

        // The colour of the row's symbol in the given appearance.
        static QColor color(Kind kind, const LookColors &colors);
        static QString rawValue(Kind kind);

        bool operator==(const Suggestion &) const = default;
        QJsonObject toJson() const;
    };

    // One documented script object and its members, in the order they are offered.
    struct Group {
        QString name;
        QList<Suggestion> members;

        bool operator==(const Group &) const = default;
    };

    // One step of a dotted path: its name (possibly empty) and whether square brackets
    // followed it (a call's argument list does not count).
    struct Step {
        QString name;
        bool isIndexed = false;

        bool operator==(const Step &) const = default;
    };

    // What a dotted path stands for, always of a table of the data model.
    struct PathType {
        enum class Kind {
            // The table as a query that can still be narrowed, sorted or read.
            table,
            record,
            records
        };
        Kind kind = Kind::table;
        QString table;

        static PathType ofTable(const QString &name) { return {Kind::table, name}; }
        static PathType record(const QString &name) { return {Kind::record, name}; }
        static PathType records(const QString &name) { return {Kind::records, name}; }
        bool operator==(const PathType &) const = default;
    };

    Schema schema;
    std::optional<FormDefinition> form;
    // The table whose record a table script works on.
    std::optional<QString> recordTable;
    QList<VariableDeclaration> applicationVariables;

    // The suggestions for the word that ends at the cursor, in display order.
    QList<Suggestion> suggestions(const QString &text, qsizetype cursor, const QString &word) const;

    // The documented script objects, in the order of the start list (the member catalogue
    // that the assistant and the manual read as well).
    static const QList<Group> &groups();
    static const Group *group(const QString &name);
    // The manual page of a member name, or nothing for a name no group documents.
    static std::optional<ManualLink> manualLink(const QString &member);

    // --- Path typing

    // The dotted path that ends in the text's final dot, or nothing.
    static std::optional<QList<Step>> steps(QStringView before);
    // Only declarations in the text up to the cursor count.
    std::optional<PathType> resolve(const QList<Step> &path, const QString &text, qsizetype cursor) const;
    std::optional<PathType> typeOfDeclaredName(const QString &name, const QString &text, qsizetype cursor) const;
    std::optional<PathType> typeOfLoopVariable(const QString &name, const QString &text, qsizetype cursor) const;
    // The same answer as typeOfDeclaredName, found the slow way: by searching the whole text
    // again for every name of every nested declaration. The yardstick of the indexed typing.
    std::optional<PathType> typeOfDeclaredNameByScanning(const QString &name, const QString &text,
                                                         qsizetype cursor) const;

    // --- The lists the request is made of

    // The table whose query call's first argument the text ends in, as in
    // database.Orders.where(" — or nothing.
    std::optional<QString> queriedTable(const QString &before) const;
    QList<Suggestion> fieldPathSuggestions(const QString &table) const;
    QList<Suggestion> startSuggestions(const QString &text, const QString &word) const;
    // The names the whole script declares, sorted.
    QList<Suggestion> scriptNames(const QString &text) const;
    // The same names, found by searching the whole text with each pattern rather than
    // trying it only where a match can begin: the yardstick of those places.
    QList<Suggestion> scriptNamesByScanning(const QString &text) const;
    QList<Suggestion> databaseMembers() const;
    QList<Suggestion> tableMembers(const QString &table) const;
    QList<Suggestion> recordMembers(const QString &table) const;
    static const QList<Suggestion> &recordListMembers();
    QList<Suggestion> formMembers() const;
    static QList<Suggestion> variableRows(const QList<VariableDeclaration> &declarations);
    static QList<Suggestion> formObjectMembers(FormObjectKind kind);
    static const QList<Suggestion> &startList();
    static QList<Suggestion> snippets(const QString &word);
    // The rows whose text starts with the word, ignoring case, shortest first (stable).
    static QList<Suggestion> filtered(QList<Suggestion> rows, const QString &word);
    static qsizetype characterCount(const QString &text);

private:
    struct Request;
    std::optional<PathType> resolve(const QList<Step> &path, qsizetype cursor, Request &request) const;
    std::optional<PathType> typeOfDeclaredName(const QString &name, qsizetype cursor, Request &request) const;
    std::optional<PathType> typeOfLoopVariable(const QString &name, qsizetype cursor, Request &request) const;
    QList<Suggestion> scriptNames(Request &request) const;
    QList<Suggestion> startSuggestions(Request &request, const QString &word) const;
};

} // namespace brevastol
