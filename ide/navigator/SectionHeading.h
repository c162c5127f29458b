#pragma once

#include "navigator/NavigatorGrouping.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QToolButton;

namespace brevastol {

// The header of a section of the navigator's separate lists: its title and, for a section
// that can be arranged, the menu of its arrangements behind a small symbol button.
class SectionHeading : public QWidget {
    Q_OBJECT
public:
    using Choose = std::function<void(NavigatorGrouping)>;

    // Without options the header is the title alone. The button shows the symbol of the
    // current arrangement, also one the menu does not offer.
    SectionHeading(const QString &title, const QList<NavigatorGrouping> &options,
                   std::optional<NavigatorGrouping> current, Choose choose, QWidget *parent = nullptr);

    QToolButton *arrangeButton() const { return m_arrange; }

protected:
    // A header stands for nothing: a click on it leaves the chosen row chosen.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QToolButton *m_arrange = nullptr;
};

} // namespace brevastol
