#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace brevastol {

// The operating system's own language model, which answers without a key or a network.
// Linux has none: the only implementation here reports itself unavailable, and every
// request to it fails. The calls block until the answer is there.
class OnDeviceModel {
public:
    enum class AvailabilityKind { available, deviceNotEligible, switchedOff, modelNotReady, other };
    struct Availability {
        AvailabilityKind kind = AvailabilityKind::available;
        // The system's name for an `other` reason.
        QString reason;
        bool operator==(const Availability &) const = default;
    };
    // The value of one field read by the model.
    using ExtractedValue = std::variant<QString, double, bool>;
    // Field name and its type word ("text", "number" or "boolean").
    using FieldList = QList<std::pair<QString, QString>>;

    virtual ~OnDeviceModel() = default;

    virtual Availability availability() const = 0;
    virtual QString respond(const QString &prompt, const std::optional<QString> &instructions,
                            std::optional<double> temperature) = 0;
    virtual QMap<QString, ExtractedValue> extract(const QString &text, const FieldList &fields) = 0;
    virtual QString classify(const QString &text, const QStringList &labels) = 0;

    // The model of the system the program runs on.
    static std::shared_ptr<OnDeviceModel> system();
};

} // namespace brevastol
