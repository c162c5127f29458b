#pragma once

#include "FormModel/Look/FormBackground.h"

#include <QAbstractButton>
#include <functional>
#include <optional>

class QMenu;

namespace brevastol {

// One tile of the project's palette in the form's Background group. A saved tile is
// painted with its background and applies it on a click; its context menu replaces it
// with the form's background or removes it. An empty tile is dashed with a "+" and saves
// the form's background on a click.
class FormPaletteTile : public QAbstractButton {
public:
    struct Actions {
        std::function<void(const FormBackground &entry)> apply;
        std::function<void()> save;
        std::function<void()> replace;
        std::function<void()> remove;
    };

    explicit FormPaletteTile(Actions actions, QWidget *parent = nullptr);

    // The slot's entry (none for an empty tile) and the form's background.
    void show(const std::optional<FormBackground> &entry, const std::optional<FormBackground> &formBackground);
    const std::optional<FormBackground> &entry() const { return m_entry; }
    // The tile whose entry is the form's background.
    bool isCurrent() const { return m_entry && m_entry == m_formBackground; }
    // The context menu of a saved tile, none for an empty one; the caller owns it.
    QMenu *makeMenu(QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Actions m_actions;
    std::optional<FormBackground> m_entry;
    std::optional<FormBackground> m_formBackground;
};

} // namespace brevastol
