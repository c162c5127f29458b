/*
 * Declares a document whose one value is the complete menu bar; writeInto copies it to the project
 * and takeFrom copies it back.
 */
#pragma once

#include "Menus/MenuBar.h"
#include "workspace/Document.h"

namespace brevastol {

// The application's menu bar.
class MenuBarDocument : public Document<MenuBar> {
    Q_OBJECT
public:
    static QString kindName() { return QStringLiteral("menuBar"); }
    explicit MenuBarDocument(MenuBar menuBar = MenuBar());

    void writeInto(BrevastolProject &project) const override;
    void takeFrom(const BrevastolProject &project) override;
};

} // namespace brevastol
