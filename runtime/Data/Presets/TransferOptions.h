#pragma once

#include "Data/Presets/TransferEncoding.h"
#include "Data/Presets/TransferFormat.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace brevastol {

class JsonReader;

// The settings of one import or export. The delimited-text reader and writer take their
// whole configuration from it; stored import profiles and saved exports carry it as JSON.
struct TransferOptions {
    class LineEnding {
    public:
        enum Case : unsigned char { lineFeed, carriageReturnLineFeed };

        constexpr LineEnding(Case value = lineFeed) : m_case(value) {}
        constexpr operator Case() const { return m_case; }

        static std::optional<LineEnding> fromRawValue(const QString &rawValue);
        static QList<LineEnding> allCases();
        QString rawValue() const;
        QString displayName() const;
        // The characters written between rows.
        QString text() const;

    private:
        Case m_case;
    };

    TransferFormat format = TransferFormat::csv;
    TransferEncoding encoding = TransferEncoding::utf8;
    QString delimiter = QStringLiteral(",");
    QString textQualifier = QStringLiteral("\"");
    bool hasHeaderRow = true;
    LineEnding lineEnding = LineEnding::lineFeed;
    bool stopsAtFirstProblem = false;
    bool writesCreateStatement = false;
    bool writesFileContents = false;
    std::optional<QString> keyField;

    // The defaults, with the delimiter chosen by the format when none is given: a tab
    // for plain text, a comma for every other format. The two export switches start off.
    static TransferOptions make(TransferFormat format = TransferFormat::csv,
                                TransferEncoding encoding = TransferEncoding::utf8,
                                std::optional<QString> delimiter = std::nullopt,
                                QString textQualifier = QStringLiteral("\""), bool hasHeaderRow = true,
                                LineEnding lineEnding = LineEnding::lineFeed, bool stopsAtFirstProblem = false,
                                std::optional<QString> keyField = std::nullopt);
    static QString defaultDelimiter(TransferFormat format);

    // From the object a script passed (a QVariantMap; anything else counts as an empty
    // one). Keys of the wrong kind are ignored; never fails.
    static TransferOptions fromJavaScript(const QVariant &value, TransferFormat defaultFormat);

    bool operator==(const TransferOptions &other) const = default;
    QJsonObject toJson() const;
    // Every key but "keyField" is required; throws JsonReader::Failure.
    static TransferOptions read(const JsonReader &reader);
    // The same, failing with a BrevastolError whose technical detail says what was wrong.
    static TransferOptions fromJson(const QJsonValue &json);
};

} // namespace brevastol
