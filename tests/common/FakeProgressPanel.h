#pragma once

#include "Forms/Application/ProgressPanel.h"

#include <QList>

namespace brevastol::test {

// A progress panel that keeps every state it was asked to paint, counts how often a
// panel was built and taken down, and lets a test press its cancel button.
class FakeProgressPanel : public ProgressPanel {
public:
    QList<ProgressPanelState> paints;
    int builds = 0;
    int tearDowns = 0;

    void paint(const ProgressPanelState &state) override
    {
        if (!m_isShown) {
            m_isShown = true;
            ++builds;
        }
        paints.append(state);
    }

    void tearDown() override
    {
        if (!m_isShown)
            return;
        m_isShown = false;
        ++tearDowns;
    }

    void setCancelAction(std::function<void()> action) override { m_cancel = std::move(action); }

    bool isShown() const { return m_isShown; }
    void pressCancel()
    {
        if (m_isShown && m_cancel)
            m_cancel();
    }

private:
    bool m_isShown = false;
    std::function<void()> m_cancel;
};

} // namespace brevastol::test
