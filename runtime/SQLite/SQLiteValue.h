#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <new>

namespace brevastol {

// The one value that crosses between the runtime and the database library:
// every bound parameter and every column read is one of these five cases.
class SQLiteValue {
public:
    enum class Kind { integer, real, text, blob, null };

    SQLiteValue() noexcept : m_integer(0) {}
    SQLiteValue(std::nullptr_t) noexcept : m_integer(0) {}
    SQLiteValue(const SQLiteValue &other) { copyFrom(other); }
    SQLiteValue(SQLiteValue &&other) noexcept { moveFrom(other); }
    SQLiteValue &operator=(const SQLiteValue &other)
    {
        if (this != &other) {
            SQLiteValue copy(other);
            destroy();
            moveFrom(copy);
        }
        return *this;
    }
    SQLiteValue &operator=(SQLiteValue &&other) noexcept
    {
        if (this != &other) {
            destroy();
            moveFrom(other);
        }
        return *this;
    }
    ~SQLiteValue() { destroy(); }

    static SQLiteValue integer(std::int64_t value) noexcept
    {
        SQLiteValue result;
        result.m_kind = Kind::integer;
        result.m_integer = value;
        return result;
    }
    static SQLiteValue real(double value) noexcept
    {
        SQLiteValue result;
        result.m_kind = Kind::real;
        result.m_real = value;
        return result;
    }
    static SQLiteValue text(QString value) noexcept
    {
        SQLiteValue result;
        new (&result.m_text) QString(std::move(value));
        result.m_kind = Kind::text;
        return result;
    }
    static SQLiteValue blob(QByteArray value) noexcept
    {
        SQLiteValue result;
        new (&result.m_blob) QByteArray(std::move(value));
        result.m_kind = Kind::blob;
        return result;
    }
    static SQLiteValue null() noexcept { return {}; }

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::null; }

    // Conversions that never fail: a value that does not convert gives nothing.
    std::optional<std::int64_t> integerValue() const;
    std::optional<double> doubleValue() const;
    std::optional<QString> textValue() const;
    std::optional<QByteArray> dataValue() const;

    // The payloads themselves, for code that has already looked at kind().
    std::int64_t asInteger() const { return checked(Kind::integer).m_integer; }
    double asReal() const { return checked(Kind::real).m_real; }
    const QString &asText() const { return checked(Kind::text).m_text; }
    const QByteArray &asBlob() const { return checked(Kind::blob).m_blob; }

    // Same case and equal payload; reals compare as floating point, so NaN is never equal.
    bool operator==(const SQLiteValue &other) const;

private:
    // Every row read and every binding makes, moves and drops these, so the case and its
    // payload share one small block instead of going through a general variant.
    const SQLiteValue &checked(Kind expected) const
    {
        if (m_kind != expected)
            throwWrongKind();
        return *this;
    }
    [[noreturn]] static void throwWrongKind();

    void destroy() noexcept
    {
        if (m_kind == Kind::text)
            m_text.~QString();
        else if (m_kind == Kind::blob)
            m_blob.~QByteArray();
        m_kind = Kind::null;
    }
    // Only into a value whose payload has been destroyed (or never made).
    void moveFrom(SQLiteValue &other) noexcept
    {
        switch (other.m_kind) {
        case Kind::text:
            new (&m_text) QString(std::move(other.m_text));
            break;
        case Kind::blob:
            new (&m_blob) QByteArray(std::move(other.m_blob));
            break;
        case Kind::real:
            m_real = other.m_real;
            break;
        case Kind::integer:
            m_integer = other.m_integer;
            break;
        case Kind::null:
            m_integer = 0;
            break;
        }
        m_kind = other.m_kind;
    }
    void copyFrom(const SQLiteValue &other)
    {
        switch (other.m_kind) {
        case Kind::text:
            new (&m_text) QString(other.m_text);
            break;
        case Kind::blob:
            new (&m_blob) QByteArray(other.m_blob);
            break;
        case Kind::real:
            m_real = other.m_real;
            break;
        case Kind::integer:
            m_integer = other.m_integer;
            break;
        case Kind::null:
            m_integer = 0;
            break;
        }
        m_kind = other.m_kind;
    }

    union {
        std::int64_t m_integer;
        double m_real;
        QString m_text;
        QByteArray m_blob;
    };
    Kind m_kind = Kind::null;
};

using SQLiteRow = QList<SQLiteValue>;

} // namespace brevastol

// Its payloads are themselves relocatable, so lists of values move by plain copying of bytes.
Q_DECLARE_TYPEINFO(brevastol::SQLiteValue, Q_RELOCATABLE_TYPE);
