#pragma once

#include <QString>
#include <memory>

namespace brevastol {

// Keeps the computer from going to sleep by itself while a token is held; letting go of
// the token lets it sleep again. Here through the login manager's inhibitor on the system
// bus; where there is none, the token holds nothing and the computer sleeps as it likes.
class KeepAwake {
public:
    using Token = std::shared_ptr<void>;

    virtual ~KeepAwake() = default;
    // Never fails; a token is answered even when nothing could be held.
    virtual Token hold(const QString &reason) = 0;

    // The login manager's idle inhibitor.
    static std::shared_ptr<KeepAwake> system();
};

} // namespace brevastol
