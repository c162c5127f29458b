#pragma once

#include "Support/BrevastolError.h"

#include <functional>
#include <optional>

namespace brevastol {

// A request for the language pack of one language pair, as the system's translation
// service offers it: preparing asks the user whether to download the pack and answers once,
// with no error when the pack is there. This system has no such service, so nothing here
// implements it; the translations editor hands one over where a platform provides it.
class TranslationPackSession {
public:
    virtual ~TranslationPackSession() = default;
    // Calls `done` once on the main thread, with the failure when the pack was not got.
    virtual void prepareTranslation(std::function<void(std::optional<BrevastolError> failure)> done) = 0;
};

} // namespace brevastol
