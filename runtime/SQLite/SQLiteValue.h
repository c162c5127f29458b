#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace brevastol {

// The one value that crosses between the runtime and the database library:
// every bound parameter and every column read is one of these five cases.
class SQLiteValue {
public:
    enum class Kind { integer, real, text, blob, null };

    SQLiteValue() = default;
    SQLiteValue(std::nullptr_t) {}

    static SQLiteValue integer(std::int64_t value) { return SQLiteValue(Storage(std::in_place_index<0>, value)); }
    static SQLiteValue real(double value) { return SQLiteValue(Storage(std::in_place_index<1>, value)); }
    static SQLiteValue text(QString value) { return SQLiteValue(Storage(std::in_place_index<2>, std::move(value))); }
    static SQLiteValue blob(QByteArray value) { return SQLiteValue(Storage(std::in_place_index<3>, std::move(value))); }
    static SQLiteValue null() { return {}; }

    Kind kind() const { return static_cast<Kind>(m_storage.index()); }
    bool isNull() const { return kind() == Kind::null; }

    // Conversions that never fail: a value that does not convert gives nothing.
    std::optional<std::int64_t> integerValue() const;
    std::optional<double> doubleValue() const;
    std::optional<QString> textValue() const;
    std::optional<QByteArray> dataValue() const;

    // The payloads themselves, for code that has already looked at kind().
    std::int64_t asInteger() const { return std::get<0>(m_storage); }
    double asReal() const { return std::get<1>(m_storage); }
    const QString &asText() const { return std::get<2>(m_storage); }
    const QByteArray &asBlob() const { return std::get<3>(m_storage); }

    // Same case and equal payload; reals compare as floating point, so NaN is never equal.
    bool operator==(const SQLiteValue &other) const;

private:
    struct Null {
        bool operator==(const Null &) const { return true; }
    };
    using Storage = std::variant<std::int64_t, double, QString, QByteArray, Null>;
    explicit SQLiteValue(Storage storage) : m_storage(std::move(storage)) {}
    Storage m_storage{Null{}};
};

using SQLiteRow = QList<SQLiteValue>;

} // namespace brevastol
