#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// The five file formats of imports and exports, stored by their raw text.
class TransferFormat {
public:
    enum Case : unsigned char { text, csv, json, xml, sql };

    constexpr TransferFormat(Case value = csv) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    // Exact, case-sensitive match of the raw values.
    static std::optional<TransferFormat> fromRawValue(const QString &rawValue);
    static QList<TransferFormat> allCases();
    // By the path's extension, lower-cased; anything unknown is plain text.
    static TransferFormat guessed(const QString &path);

    QString rawValue() const;
    QString displayName() const;
    QString fileExtension() const;
    bool isDelimited() const { return m_case == text || m_case == csv; }
    bool allowsEncodingChoice() const { return m_case != json && m_case != sql; }

private:
    Case m_case;
};

} // namespace brevastol
