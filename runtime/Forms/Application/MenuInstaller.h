#pragma once

#include <QString>
#include <functional>

namespace brevastol {

struct MenuBar;
struct MenuItem;

// Puts a running application's menus in place. Main thread only.
class MenuInstaller {
public:
    using Choice = std::function<void(const MenuItem &item)>;

    virtual ~MenuInstaller() = default;

    // Builds the menus from the menu bar under the application's name and installs them,
    // replacing menus installed before. Items that open a form or run a script, and the
    // system items about and backups, call `choose` with the item; every other system
    // item does its standard action. `choose` is kept for as long as the menus are.
    virtual void install(const MenuBar &menuBar, const QString &applicationName, Choice choose) = 0;
};

} // namespace brevastol
