#pragma once

#include "Scripting/Intelligence/IntelligenceProvider.h"
#include "Scripting/Intelligence/OnDeviceModel.h"

#include <QString>
#include <memory>

namespace brevastol {

class ScriptContext;

// The `ai` object of a script context and the model choice behind it. The choice starts
// as the on-device model and holds, once a script has made another with `ai.use`, for
// every later script of the same context, as long as this object lives.
//
// install() sets the native hooks `__aiUse`, `__aiAvailable`, `__aiAvailability`,
// `__aiAsk`, `__aiExtract` and `__aiClassify` and evaluates the prelude that declares the
// frozen global `ai` over them. The hooks hold this object weakly: once it is gone,
// `__aiUse` does nothing, the three questions answer null and the availability hooks
// speak for the on-device model.
class IntelligenceAPI {
public:
    explicit IntelligenceAPI(std::shared_ptr<OnDeviceModel> onDeviceModel = OnDeviceModel::system());
    ~IntelligenceAPI();
    IntelligenceAPI(const IntelligenceAPI &) = delete;
    IntelligenceAPI &operator=(const IntelligenceAPI &) = delete;

    IntelligenceProvider provider() const;
    void setProvider(const IntelligenceProvider &provider);

    // Never fails: a prelude that cannot be evaluated leaves the context without `ai`.
    void install(ScriptContext &context);

    // The text `ai.availability()` answers for the on-device model in that state.
    static QString availabilityText(const OnDeviceModel::Availability &availability);
    static QString preludeSourceName();
    static QString preludeResource();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace brevastol
