/*
 * Puts the application's menu bar on the document windows through a maker function handed to the
 * window host. Each install creates a new builder, which this object owns and the maker reaches
 * only weakly. Once the builder is replaced or dropped, an old maker answers with no bar instead
 * of calling into it.
 */
#include "Forms/Views/FormWindows/FormWindowMenus.h"

#include "Forms/Application/MainLoop.h"
#include "Forms/Views/FormWindows/FormWindows.h"
#include "Menus/MenuBar.h"
#include "Menus/Views/MenuBuilder.h"

namespace brevastol {

FormWindowMenus::FormWindowMenus(std::weak_ptr<FormWindows> windows, std::weak_ptr<MainLoop> mainLoop)
    : m_windows(std::move(windows)), m_mainLoop(std::move(mainLoop))
{
}

FormWindowMenus::~FormWindowMenus()
{
    // The menus go before the builder their actions call.
    if (const std::shared_ptr<FormWindows> windows = m_windows.lock())
        windows->setMenuBars({});
}

void FormWindowMenus::install(const MenuBar &menuBar, const QString &applicationName, Choice choose)
{
    const std::shared_ptr<FormWindows> windows = m_windows.lock();
    if (!windows)
        return;
    auto builder = std::make_shared<MenuBuilder>(std::move(choose), [loop = m_mainLoop] {
        if (const std::shared_ptr<MainLoop> mainLoop = loop.lock())
            mainLoop->requestQuit();
    });
    // The menu bars in place now are replaced before the builder they call goes.
    const std::weak_ptr<MenuBuilder> building = builder;
    // The host keeps this function for windows opened later, so it holds its own copies of the
    // menu and the name.
    windows->setMenuBars([building, menuBar, applicationName](QWidget *window) -> QMenuBar * {
        const std::shared_ptr<MenuBuilder> maker = building.lock();
        return maker ? maker->build(menuBar, applicationName, window) : nullptr;
    });
    m_builder = std::move(builder);
}

} // namespace brevastol
