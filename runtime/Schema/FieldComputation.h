#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace brevastol {

class JsonReader;

// How a computed field's value is worked out: a JavaScript expression over the
// record's other columns, or an aggregate over the records a one-to-many
// relationship leads to. Names are kept as plain texts and not checked here; a
// name that does not exist shows up when the field is worked out.
struct FieldComputation {
    struct Condition {
        // A tagged variant: text, number or boolean, in that order.
        struct Value {
            enum class Kind { text, number, boolean };
            std::variant<QString, double, bool> payload;

            static Value text(QString value) { return Value{std::move(value)}; }
            static Value number(double value) { return Value{value}; }
            static Value boolean(bool value) { return Value{value}; }
            Kind kind() const { return static_cast<Kind>(payload.index()); }

            bool operator==(const Value &other) const;
            QJsonObject toJson() const;
            static Value fromJson(const QJsonValue &json);
            static Value read(const JsonReader &reader);
        };

        QString path;
        // The raw name of a query operator, such as "=" or "isEmpty".
        QString comparison;
        std::optional<Value> value;

        // “open”, 3, 2.5, yes, no, or the empty text without a value.
        QString describedValue() const;

        bool operator==(const Condition &other) const;
        QJsonObject toJson() const;
        static Condition fromJson(const QJsonValue &json);
        static Condition read(const JsonReader &reader);
    };

    struct Aggregate {
        enum class Function { sum, count, average, minimum, maximum };
        static QList<Function> allFunctions();
        static QString rawValue(Function function);
        static QString displayName(Function function);
        static std::optional<Function> functionFromRawValue(const QString &rawValue);

        Function function = Function::sum;
        // The relationship's property name as seen from the computed field's table.
        QString relationship;
        // A query path on the related records; count does not use it.
        std::optional<QString> field;
        QList<Condition> conditions;

        bool operator==(const Aggregate &other) const;
        QJsonObject toJson() const;
        static Aggregate fromJson(const QJsonValue &json);
        static Aggregate read(const JsonReader &reader);
    };

    // A tagged variant: index 0 the expression text, index 1 the aggregate.
    using Source = std::variant<QString, Aggregate>;
    enum class SourceKind { expression, aggregate };

    Source source;

    static FieldComputation makeExpression(QString expression) { return FieldComputation{Source(std::in_place_index<0>, std::move(expression))}; }
    static FieldComputation makeAggregate(Aggregate aggregate) { return FieldComputation{Source(std::in_place_index<1>, std::move(aggregate))}; }

    SourceKind sourceKind() const { return static_cast<SourceKind>(source.index()); }
    std::optional<QString> expression() const;
    std::optional<Aggregate> aggregate() const;
    // One line for people: the expression itself, or for instance
    // "Sum over lines of amount where status = “open” and paid = yes".
    QString summary() const;

    bool operator==(const FieldComputation &other) const;
    QJsonObject toJson() const;
    // Throws BrevastolError (the data model sentence) with the reason as technical detail.
    static FieldComputation fromJson(const QJsonValue &json);
    static FieldComputation read(const JsonReader &reader);
};

} // namespace brevastol
