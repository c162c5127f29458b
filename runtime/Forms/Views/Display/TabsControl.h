#pragma once

#include "FormModel/TabPage.h"
#include "FormModel/TabStripGeometry.h"
#include "Forms/FormWindows/ValueWatch.h"
#include "Forms/Views/FormWindows/FormControl.h"

#include <optional>

namespace brevastol {

// The tab control: a strip of tabs along the top, one per page at the places the form
// designer puts them, over a tinted page area. The tab of the page named by the
// object's value is chosen. A click on a tab offers that page's name to onValidate and,
// accepted, makes it the value, which shows the page. A page that a script hid keeps
// its place in the strip but shows no tab and takes no click; a disabled one is faint
// and takes no click. The objects on the pages are not drawn here.
class TabsControl : public FormControl {
    Q_OBJECT
public:
    static constexpr double tabHeight = 22;
    static constexpr double cornerRadius = 8;
    static constexpr double labelSpacing = 5;
    static constexpr double symbolSize = 11;

    explicit TabsControl(FormObjectView &view);

    QList<TabPage> pages() const;
    QList<TabStripGeometry::Tab> tabs() const;
    // The drawn capsule of a tab, centred in its place in the strip.
    static QRectF capsule(const TabStripGeometry::Tab &tab);
    bool isChosen(const TabPage &page) const;
    bool isShown(const TabPage &page) const;
    bool isUsable(const TabPage &page) const;
    // The tab under a point that takes a click, if any.
    std::optional<TabPage> tabAt(const QPointF &point) const;
    QRectF pageArea() const;

    void refresh() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintTab(QPainter &painter, const TabStripGeometry::Tab &tab) const;

    ValueWatch m_watch;
    std::optional<QString> m_pressed;
};

} // namespace brevastol
