#pragma once

#include "Forms/Application/MenuInstaller.h"
#include "Menus/MenuBar.h"
#include "Menus/MenuItem.h"

#include <QList>

namespace brevastol::test {

// Keeps the menus installed last and lets a test choose one of their items.
class FakeMenuInstaller : public MenuInstaller {
public:
    struct Installation {
        MenuBar menuBar;
        QString applicationName;
    };
    QList<Installation> installations;

    void install(const MenuBar &menuBar, const QString &applicationName, Choice choose) override
    {
        installations.append({menuBar, applicationName});
        m_choose = std::move(choose);
    }

    // What choosing the item does; nothing before menus were installed.
    void choose(const MenuItem &item) const
    {
        if (m_choose)
            m_choose(item);
    }

private:
    Choice m_choose;
};

} // namespace brevastol::test
