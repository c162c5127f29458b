#pragma once

#include "Forms/Application/MenuInstaller.h"

#include <memory>

namespace brevastol {

class FormWindows;
class MainLoop;
class MenuBuilder;

// The menus of a running application with widgets. There is no menu bar of the whole
// desktop here, so every document window carries the application's menu bar above its
// form; windows opened later get theirs as they are made. Quit goes to the application's
// quit request. Main thread only; it must not outlive the window host it was made for.
class FormWindowMenus final : public MenuInstaller {
public:
    FormWindowMenus(std::weak_ptr<FormWindows> windows, std::weak_ptr<MainLoop> mainLoop);
    ~FormWindowMenus() override;

    void install(const MenuBar &menuBar, const QString &applicationName, Choice choose) override;

private:
    std::weak_ptr<FormWindows> m_windows;
    std::weak_ptr<MainLoop> m_mainLoop;
    std::shared_ptr<MenuBuilder> m_builder;
};

} // namespace brevastol
