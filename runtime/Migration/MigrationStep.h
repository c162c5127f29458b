#pragma once

#include "Schema/Field.h"
#include "Schema/FieldType.h"
#include "Schema/SchemaSQL.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace brevastol {

// One change to a database's structure. Tables are named by their name in the
// target data model: a plan renames tables before it changes them.
struct MigrationStep {
    // How one column of a rebuilt table is filled.
    struct ColumnMapping {
        QString target;
        // The old column whose values it takes; none for a column that is new.
        std::optional<QString> source;
        // TEXT, INTEGER, REAL or BLOB: present only when the field's type changes.
        std::optional<QString> castTo;
        // Stands in for a missing value where the column must not be empty.
        std::optional<QString> fallbackSQL;
        // Present when the stored values need converting: a changed type, or an
        // amount whose decimal places change (then both are amount).
        std::optional<FieldType> sourceType;
        std::optional<FieldType> targetType;
        // The old and new decimal places, present with the types; amounts are
        // stored in minor units, so they decide the factor of the conversion.
        std::optional<qint64> sourceScale;
        std::optional<qint64> targetScale;

        bool operator==(const ColumnMapping &other) const = default;
    };

    struct CreateTable {
        QString name;
        bool operator==(const CreateTable &) const = default;
    };
    struct DropTable {
        QString name;
        bool operator==(const DropTable &) const = default;
    };
    struct RenameTable {
        QString from;
        QString to;
        bool operator==(const RenameTable &) const = default;
    };
    struct AddColumn {
        QString table;
        Field field;
        bool operator==(const AddColumn &) const = default;
    };
    struct RenameColumn {
        QString table;
        QString from;
        QString to;
        bool operator==(const RenameColumn &) const = default;
    };
    struct DropColumn {
        QString table;
        QString column;
        bool operator==(const DropColumn &) const = default;
    };
    struct RebuildTable {
        QString name;
        QString reason;
        QList<ColumnMapping> columnMapping;
        bool operator==(const RebuildTable &) const = default;
    };
    struct CreateIndex {
        SchemaSQL::IndexDefinition index;
        bool operator==(const CreateIndex &) const = default;
    };
    struct DropIndex {
        QString name;
        bool operator==(const DropIndex &) const = default;
    };

    using Kind = std::variant<CreateTable, DropTable, RenameTable, AddColumn, RenameColumn, DropColumn, RebuildTable,
                              CreateIndex, DropIndex>;
    Kind kind;

    static MigrationStep createTable(QString name) { return {CreateTable{std::move(name)}}; }
    static MigrationStep dropTable(QString name) { return {DropTable{std::move(name)}}; }
    static MigrationStep renameTable(QString from, QString to) { return {RenameTable{std::move(from), std::move(to)}}; }
    static MigrationStep addColumn(QString table, Field field) { return {AddColumn{std::move(table), std::move(field)}}; }
    static MigrationStep renameColumn(QString table, QString from, QString to)
    {
        return {RenameColumn{std::move(table), std::move(from), std::move(to)}};
    }
    static MigrationStep dropColumn(QString table, QString column) { return {DropColumn{std::move(table), std::move(column)}}; }
    static MigrationStep rebuildTable(QString name, QString reason, QList<ColumnMapping> mapping)
    {
        return {RebuildTable{std::move(name), std::move(reason), std::move(mapping)}};
    }
    static MigrationStep createIndex(SchemaSQL::IndexDefinition index) { return {CreateIndex{std::move(index)}}; }
    static MigrationStep dropIndex(QString name) { return {DropIndex{std::move(name)}}; }

    template <typename Case>
    const Case *as() const { return std::get_if<Case>(&kind); }

    // The step as one sentence for people.
    QString description() const;
    // Whether carrying it out can lose stored values.
    bool isDestructive() const;

    bool operator==(const MigrationStep &other) const = default;
};

} // namespace brevastol
