#pragma once

#include "preferences/UpdateRelease.h"

#include <QWidget>
#include <functional>

class QPushButton;

namespace brevastol {

// What a newer release brings, with the three ways out: skip this version, later, or
// download. 520 × 420; a long body scrolls. A part the release lacks (headline excepted)
// is left out: no summary, no highlights, no notes link, no size, no Download button.
class UpdateAvailableView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize contentSize{520, 420};

    struct Actions {
        std::function<void()> later;
        std::function<void()> skip;
        // After the download address has been handed to the desktop.
        std::function<void()> dismiss;
    };

    UpdateAvailableView(UpdateRelease release, Actions actions, QWidget *parent = nullptr);

    const UpdateRelease &release() const { return m_release; }
    QPushButton *skipButton() const { return m_skip; }
    QPushButton *laterButton() const { return m_later; }
    // None without a download address.
    QPushButton *downloadButton() const { return m_download; }
    // How the size of the download reads; empty without one.
    static QString sizeText(qint64 bytes);

private:
    QWidget *makeHeader();
    QWidget *makeBody();
    QWidget *makeButtonRow();
    void download();

    UpdateRelease m_release;
    Actions m_actions;
    QPushButton *m_skip = nullptr;
    QPushButton *m_later = nullptr;
    QPushButton *m_download = nullptr;
};

} // namespace brevastol
