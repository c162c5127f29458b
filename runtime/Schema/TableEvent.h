#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// The five scripts a table can carry around the life of its records.
class TableEvent {
public:
    enum Case : unsigned char { onNewRecord, onValidate, onSaving, onSaved, onDeleting };

    constexpr TableEvent(Case value = onNewRecord) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<TableEvent> allCases();
    // Exact, case-sensitive match of the five raw values.
    static std::optional<TableEvent> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const { return rawValue(); }
    // "tables/‹table›/‹event›.js", the table name unchanged.
    QString fileName(const QString &forTable) const;
    // Whether an error thrown by the script refuses the operation.
    bool canRefuse() const;
    QString symbol() const;
    QString explanation() const;
    QString starterCode(const QString &forTable) const;

    QJsonValue toJson() const;
    static TableEvent fromJson(const QJsonValue &json);

private:
    Case m_case;
};

size_t qHash(TableEvent event, size_t seed = 0);

} // namespace brevastol
