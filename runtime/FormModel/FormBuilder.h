#pragma once

#include "FormModel/FormDefinition.h"
#include "FormModel/FormObject.h"
#include "FormModel/Lists/ListColumn.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

struct Field;
struct Schema;
struct Table;

// Turns a table of the data model into ready-made entry and list forms, with the
// scripts a list form needs. Stateless: every call depends on its arguments alone,
// apart from the fresh ids of the objects, columns and row actions it makes.
struct FormBuilder {
    struct Metrics {
        static constexpr double width = 620;
        static constexpr double margin = 20;
        static constexpr double labelWidth = 96;
        static constexpr double gap = 12;
        static constexpr double rowHeight = 24;
        static constexpr double rowStride = 32;
        static constexpr double groupInset = 14;
        static constexpr double groupSpacing = 14;
        static constexpr double captionHeight = 22;
        static constexpr double groupPadding = 8;
        static constexpr double footerHeight = 52;
        static constexpr double textAreaHeight = 72;
        static constexpr double imageHeight = 120;
        static constexpr double fileWellHeight = 56;
        static constexpr double tallestComfortableForm = 620;
    };

    struct Header {
        QString title;
        QString subtitle;
        QString symbolName;
        QString color;
        static constexpr double height = 72;
        // A system symbol that suits a table, by keywords in its lower-cased name.
        static QString symbol(const QString &tableName);
        bool operator==(const Header &) const = default;
    };

    struct Group {
        std::optional<QString> caption;
        QStringList fields;
        bool operator==(const Group &) const = default;
    };

    enum class Paging { frames, tabs, automatic };
    static QList<Paging> allPagings() { return {Paging::frames, Paging::tabs, Paging::automatic}; }
    static QString rawValue(Paging paging);
    static std::optional<Paging> pagingFromRawValue(const QString &rawValue);

    struct Recipe {
        enum class Shape { entry, list };
        static QList<Shape> allShapes() { return {Shape::entry, Shape::list}; }
        static QString rawValue(Shape shape);
        static std::optional<Shape> shapeFromRawValue(const QString &rawValue);
        static QString displayName(Shape shape);
        static bool makesEntry(Shape shape) { return shape == Shape::entry; }
        static bool makesList(Shape shape) { return shape == Shape::list; }

        Shape shape = Shape::entry;
        QString entryName;
        QString listName;
        std::optional<Header> header;
        bool edgeToEdgeHeader = false;
        QList<Group> groups;
        Paging paging = Paging::automatic;
        QStringList listFields;
        bool rowActions = false;
        bool searchBox = false;
        std::optional<double> windowWidth;
        std::optional<double> windowHeight;
        std::optional<QString> opensForm;

        bool operator==(const Recipe &) const = default;
    };

    struct GeneratedForms {
        QList<FormDefinition> forms;
        // Script text by the path of its file ("forms/‹form›/‹object›.‹event›.js").
        QMap<QString, QString> scripts;
        bool operator==(const GeneratedForms &) const = default;
    };

    // --- Entry and basic forms

    // A field's object is named after the field and bound to it; a field named like a
    // member of the script object `form` ("name", "record" …) gets "‹field›Field" instead,
    // so scripts can reach the object.
    static FormDefinition form(const QString &name, const Table &table, const Schema &schema,
                               const std::optional<QString> &title, const QList<Group> &groups,
                               const QStringList &buttons, const QMap<QString, QStringList> &choiceFields,
                               const std::optional<Header> &header, Paging paging, QStringList &unknownFields);
    static FormDefinition form(const QString &name, const Table &table, const Schema &schema,
                               const std::optional<QString> &title, const QList<Group> &groups,
                               const QStringList &buttons, const QMap<QString, QStringList> &choiceFields,
                               const std::optional<Header> &header, Paging paging);
    static FormDefinition basicForm(const QString &name, const Table &table, const Schema &schema);
    static FormDefinition listForm(const QString &name, const Table &table, const Schema &schema, int columnLimit);

    static QString caption(const QString &name);
    static FormObject headerCard(const Header &header, double width);
    static FormObjectKind controlKind(const std::optional<Field> &field, bool isRelationship);
    static QStringList relationshipProperties(const Table &table, const Schema &schema);
    static double stackedHeight(const QList<Group> &groups, const Table &table, const Schema &schema, bool hasHeader);
    static FormDefinition resized(const FormDefinition &form, std::optional<double> width, std::optional<double> height);

    // --- The generator

    static GeneratedForms build(const Recipe &recipe, const Table &table, const Schema &schema);
    static FormDefinition listForm(const QString &name, const Table &table, const Schema &schema,
                                   const QStringList &fields, const std::optional<Header> &header, bool rowActions,
                                   bool searchBox, const std::optional<QString> &opensForm);
    static QList<ListColumn> listColumns(const QStringList &fields, const Table &table, const Schema &schema);
    // Names are quoted for the script, so any table, field or form name gives a script that parses.
    static QMap<QString, QString> listScripts(const QString &formName, const Table &table, bool searchBox,
                                              const std::optional<QString> &opensForm);
    static std::optional<QString> firstTextField(const Table &table);
    static QStringList offerableFields(const Table &table, const Schema &schema);
};

} // namespace brevastol
