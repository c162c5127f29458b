#pragma once

#include "preferences/UpdateRelease.h"

#include "preferences/UpdateAvailableView.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>

namespace brevastol {

// The one "Software Update" window: made at the first showing, then only hidden and shown
// again with new content where it was left. "Later", Escape and the close box hide it and
// record nothing; "Skip This Version" and a download run the actions they were given.
// Main thread only.
class UpdateWindow : public QObject {
    Q_OBJECT
public:
    explicit UpdateWindow(QObject *parent = nullptr);
    ~UpdateWindow() override;

    // Shows the release in front; `skip` runs for "Skip This Version", `dismiss` after a download.
    void show(const UpdateRelease &release, std::function<void()> skip, std::function<void()> dismiss);

    // None before the first showing.
    QDialog *window() const { return m_window; }
    UpdateAvailableView *view() const { return m_view; }

private:
    void hide();

    QPointer<QDialog> m_window;
    QPointer<UpdateAvailableView> m_view;
};

} // namespace brevastol
