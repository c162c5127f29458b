#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

// Strict reading of definition documents. Every access names what it expects;
// anything else throws JsonReader::Failure whose description says where in the
// document (a path such as tables[0].fields[2].scale) and what was wrong. Owners
// of a document turn a Failure into their own BrevastolError sentence, keeping the
// description as technical detail.
class JsonReader {
public:
    struct Failure {
        QString description;
    };

    explicit JsonReader(QJsonValue value, QString path = {});
    // The top level must be an object.
    static JsonReader parseObject(const QByteArray &bytes);

    const QJsonValue &value() const { return m_value; }
    const QString &path() const { return m_path; }
    bool isNull() const { return m_value.isNull() || m_value.isUndefined(); }

    QString string() const;
    bool boolean() const;
    double number() const;
    // A whole number that fits 64 bits.
    qint64 integer() const;
    QList<JsonReader> elements() const;
    // Members by exact name. A required member must be present and not null; an
    // optional one may be missing or null, both reading as absent.
    JsonReader member(const QString &key) const;
    std::optional<JsonReader> optionalMember(const QString &key) const;

    QString string(const QString &key) const { return member(key).string(); }
    bool boolean(const QString &key) const { return member(key).boolean(); }
    double number(const QString &key) const { return member(key).number(); }
    qint64 integer(const QString &key) const { return member(key).integer(); }
    std::optional<QString> optionalString(const QString &key) const;
    std::optional<bool> optionalBoolean(const QString &key) const;

    template <typename T>
    QList<T> list(const QString &key, T (*read)(const JsonReader &)) const
    {
        QList<T> result;
        for (const JsonReader &element : member(key).elements())
            result.append(read(element));
        return result;
    }
    template <typename T>
    std::optional<T> optional(const QString &key, T (*read)(const JsonReader &)) const
    {
        if (const auto found = optionalMember(key))
            return read(*found);
        return std::nullopt;
    }

    // A tagged variant: an object holding exactly one member named after one of the
    // cases (members with other names are ignored). Returns that case's name.
    QString singleCase(const QStringList &cases) const;
    // The payload of a case: the member "_0" of the case's object.
    JsonReader payload(const QString &caseName) const;

    [[noreturn]] void fail(const QString &description) const;

private:
    QString childPath(const QString &key) const;
    QString typeName() const;
    [[noreturn]] void mismatch(const QString &expected) const;

    QJsonValue m_value;
    QString m_path;
};

} // namespace brevastol
