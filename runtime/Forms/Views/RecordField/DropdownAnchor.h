#pragma once

#include "Forms/Views/RecordField/RecordFieldDropdown.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

namespace brevastol {

// Ties a RecordFieldDropdown to the widget it hangs under. The owner hands it the
// wanted state as often as it likes; the dropdown is brought to the latest state once,
// after the current event (also inside a modal run), so fast typing rebuilds the panel
// once. The content is made only then. It follows the anchor: a move or resize of the
// anchor or of anything between it and its window places the open panel again, and the
// anchor leaving its window, or this object going, hides it.
class DropdownAnchor : public QObject {
    Q_OBJECT
public:
    using Content = std::function<QWidget *()>;

    explicit DropdownAnchor(QWidget *anchor);
    ~DropdownAnchor() override;

    void update(bool isOpen, int width, Content content);
    // Brings the dropdown to the latest state once the current event is over.
    void scheduleFlush();

    // How many times the dropdown was brought up to date.
    int flushCount() const { return m_flushCount; }
    const RecordFieldDropdown &dropdown() const { return m_dropdown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pending {
        bool isOpen = false;
        int width = 0;
        Content content;
    };

    void flush();
    void watchAncestors();

    QPointer<QWidget> m_anchor;
    RecordFieldDropdown m_dropdown;
    std::optional<Pending> m_pending;
    bool m_isScheduled = false;
    int m_flushCount = 0;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace brevastol
