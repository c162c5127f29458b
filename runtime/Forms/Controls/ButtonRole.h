#pragma once

#include <QKeySequence>
#include <optional>

namespace brevastol {

struct ObjectSettings;

// Makes a button object the default or the cancel button of its window: the key that
// presses it from anywhere in the window.
struct ButtonRole {
    enum class Role : unsigned char { none, defaultButton, cancelButton };

    Role role = Role::none;

    ButtonRole() = default;
    explicit ButtonRole(Role role) : role(role) {}
    // A button marked both default and cancel is the default button only.
    explicit ButtonRole(const ObjectSettings &settings);

    // Return for the default button, Escape for the cancel button, none otherwise.
    std::optional<QKeySequence> shortcut() const;

    bool operator==(const ButtonRole &) const = default;
};

} // namespace brevastol
