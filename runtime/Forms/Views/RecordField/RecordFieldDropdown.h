#pragma once

#include <QPointer>
#include <QWidget>

namespace brevastol {

// The dropdown under a related-record field's search field: a panel raised inside the
// field's own window, 4 points under the field and aligned with its left edge, as wide
// as asked and as high as its content (at most 340 points; more scrolls). Being part of
// the window, it moves with it, never takes the keyboard focus from the field, and
// answers the first click. It is made at the first opening and kept; closing hides it.
//
// Where the window has too little room under the field, the panel keeps to the room
// there is, or opens above the field when there is more room above.
class RecordFieldDropdown {
public:
    static constexpr int gap = 4;
    static constexpr int maximumHeight = 340;
    static constexpr double cornerRadius = 8;

    RecordFieldDropdown() = default;
    ~RecordFieldDropdown();
    RecordFieldDropdown(const RecordFieldDropdown &) = delete;
    RecordFieldDropdown &operator=(const RecordFieldDropdown &) = delete;

    // Open with an anchor in a window: shows `content` (the dropdown takes it) in the
    // panel under the anchor. Otherwise hides the panel, if any, and drops `content`.
    void update(QWidget *anchor, bool isOpen, int width, QWidget *content);
    // Hides the panel without forgetting it.
    void hide();

    // The panel; none before the first opening.
    QWidget *panel() const { return m_panel; }

private:
    QPointer<QWidget> m_panel;
};

} // namespace brevastol
