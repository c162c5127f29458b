#pragma once

#include "Data/Queries/Query.h"
#include "Data/Queries/QueryCondition.h"
#include "Data/Queries/QueryOperator.h"
#include "Data/Queries/QueryOrder.h"
#include "Data/SendableBox.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

class JsonReader;

// A find on one table kept under a name: alternative blocks of rules, a sort order
// and an optional full-text search. A record is found when it meets every usable
// rule of at least one block that has any. Block and rule ids exist only for the
// editor's lists; they are never stored and never compared.
struct SavedSearch {
    // What a rule compares with.
    struct Value {
        enum class Kind { text, number, boolean, date, none };

        Kind kind = Kind::none;
        // text and date (a date stays the text that was typed; the query layer reads it)
        QString textValue;
        double numberValue = 0;
        bool booleanValue = false;

        static Value text(QString value);
        static Value number(double value);
        static Value boolean(bool value);
        static Value date(QString value);
        static Value none();

        // Same case and equal payload; a NaN never equals itself.
        bool operator==(const Value &other) const;
        // A number, a boolean, any date, or a text that is not empty.
        bool isFilledIn() const;
        // Absent for none; otherwise the payload as it is, unconverted.
        std::optional<SendableBox> boxed() const;
        // As a text field shows it.
        QString displayText() const;

        // {"text": {"_0": "Möller"}}, {"none": {}} and so on.
        QJsonObject toJson() const;
        // Throws JsonReader::Failure.
        static Value read(const JsonReader &reader);
    };

    struct Rule {
        QUuid id = QUuid::createUuid();
        QString path;
        QueryOperator comparison = QueryOperator::equals;
        Value value;

        Rule() = default;
        Rule(QString path, QueryOperator comparison, Value value, QUuid id = QUuid::createUuid())
            : id(id), path(std::move(path)), comparison(comparison), value(std::move(value))
        {
        }

        // A path (blanks count) and, unless the comparison needs none, a filled-in value.
        bool isUsable() const;
        QueryCondition condition() const;

        bool operator==(const Rule &other) const
        {
            return path == other.path && comparison == other.comparison && value == other.value;
        }
        QJsonObject toJson() const;
        // Any "id" key is ignored; the rule gets a fresh id.
        static Rule read(const JsonReader &reader);
    };

    struct Block {
        QUuid id = QUuid::createUuid();
        QList<Rule> rules;

        Block() = default;
        explicit Block(QList<Rule> rules, QUuid id = QUuid::createUuid()) : id(id), rules(std::move(rules)) {}

        QList<Rule> usableRules() const;

        bool operator==(const Block &other) const { return rules == other.rules; }
        QJsonObject toJson() const;
        static Block read(const JsonReader &reader);
    };

    QString name;
    QString table;
    QList<Block> blocks;
    QList<QueryOrder> orders;
    std::optional<QString> searchText;

    SavedSearch() = default;
    SavedSearch(QString name, QString table, QList<Block> blocks = {}, QList<QueryOrder> orders = {},
                std::optional<QString> searchText = std::nullopt)
        : name(std::move(name)), table(std::move(table)), blocks(std::move(blocks)), orders(std::move(orders)),
          searchText(std::move(searchText))
    {
    }

    const QString &id() const { return name; }

    // The query on the table, built without looking at the data model: unusable
    // rules and blocks left without rules drop out; a single block's rules become
    // top-level conditions, several blocks one "any" of them.
    Query query() const;
    // "12 of 340 · 3 conditions in 2 blocks · text “moll” · sorted by name ↑"; the
    // counts part only when both counts are given. Fixed English.
    QString summary(std::optional<qint64> matching, std::optional<qint64> of) const;

    bool operator==(const SavedSearch &other) const = default;
    QJsonObject toJson() const;
    // Throws JsonReader::Failure.
    static SavedSearch read(const JsonReader &reader);
    // The same, failing with a BrevastolError whose technical detail says what was wrong.
    static SavedSearch fromJson(const QJsonValue &json);
    static SavedSearch fromJson(const QByteArray &bytes);
};

} // namespace brevastol
