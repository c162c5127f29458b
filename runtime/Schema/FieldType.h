#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// One of the eleven kinds of value a field holds. A thin class around the case so
// that callers can write `FieldType::text`, switch over it and ask it questions.
class FieldType {
public:
    enum Case : unsigned char { text, integer, decimal, amount, date, time, timestamp, boolean, image, file, uuid };

    constexpr FieldType(Case value = text) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    // Exact, case-sensitive match of the raw values.
    static std::optional<FieldType> fromRawValue(const QString &rawValue);
    static QList<FieldType> allCases();

    QString rawValue() const;
    // English only: type menus, planner reasons, messages about values of the wrong type.
    QString displayName() const;
    // Name in the runtime's symbol catalogue.
    QString symbol() const;
    // The SQL column type: TEXT, INTEGER, REAL or BLOB.
    QString storageClass() const;

    bool conversionLosesData(FieldType target) const;
    // Whether a value of the type can be typed into a cell: pictures and files cannot.
    constexpr bool isTypeable() const { return m_case != image && m_case != file; }
    // The next type after `current` (wrapping, the current one last) whose display
    // name begins with the typed character, compared lower-cased.
    static std::optional<FieldType> next(FieldType current, const QString &startingWith);

    QJsonValue toJson() const;
    // Throws BrevastolError for anything but one of the raw value texts.
    static FieldType fromJson(const QJsonValue &json);

private:
    Case m_case;
};

size_t qHash(FieldType type, size_t seed = 0);

} // namespace brevastol
