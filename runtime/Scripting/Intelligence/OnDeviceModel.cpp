/*
 * Supplies one shared model object for the whole process, whose requests all end in the same
 * error.
 */
#include "Scripting/Intelligence/OnDeviceModel.h"

#include "Support/BrevastolError.h"

namespace brevastol {

namespace {

// Linux offers no on-device language model; saying so plainly beats pretending.
class MissingOnDeviceModel final : public OnDeviceModel {
public:
    Availability availability() const override { return {AvailabilityKind::deviceNotEligible, {}}; }
    QString respond(const QString &, const std::optional<QString> &, std::optional<double>) override { refuse(); }
    QMap<QString, ExtractedValue> extract(const QString &, const FieldList &) override { refuse(); }
    QString classify(const QString &, const QStringList &) override { refuse(); }

private:
    // Being noreturn lets the overrides that promise a value end with this call and no return
    // statement.
    [[noreturn]] static void refuse()
    {
        throw BrevastolError(QStringLiteral("The on-device model is not available on this computer."));
    }
};

} // namespace

std::shared_ptr<OnDeviceModel> OnDeviceModel::system()
{
    // Built on the first call, once even if several threads arrive together; later callers share
    // the same instance.
    static const std::shared_ptr<OnDeviceModel> model = std::make_shared<MissingOnDeviceModel>();
    return model;
}

} // namespace brevastol
