#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// How a picture fills the frame of an image object.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class ImageScaling {
public:
    enum Case : unsigned char { originalSize, fitProportionally, fillProportionally, stretch };

    constexpr ImageScaling(Case value = originalSize) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<ImageScaling> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<ImageScaling> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static ImageScaling read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(ImageScaling value, size_t seed = 0);

} // namespace brevastol
