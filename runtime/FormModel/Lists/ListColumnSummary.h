#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// The summary a list column may show in the list's footer.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class ListColumnSummary {
public:
    enum Case : unsigned char { sum, count, average, minimum, maximum };

    constexpr ListColumnSummary(Case value = sum) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<ListColumnSummary> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<ListColumnSummary> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static ListColumnSummary read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(ListColumnSummary value, size_t seed = 0);

} // namespace brevastol
