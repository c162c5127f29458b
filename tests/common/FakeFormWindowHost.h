#pragma once

#include "Forms/FormWindows/FormWindowHost.h"
#include "Forms/FormWindows/FormInstance.h"

#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace brevastol::test {

// A window system without windows: it keeps what a real one would show and logs every
// call as "‹call› ‹form name›" (for example "create Customers", "runModal Dialog").
// A modal run spins a real event loop of its own until stopModal is called for its
// window, so posted work, timers and scripts run inside it as they would; each run first
// performs the next scripted modal action. A run that nothing stops ends after
// modalTimeout and is counted, so a test fails instead of hanging.
class FakeFormWindowHost : public FormWindowHost {
public:
    struct Window {
        std::shared_ptr<FormInstance> form;
        FormWindowStyle style;
        FormWindowEvents events;
        bool isPresented = false;
        bool isClosed = false;
        int modalRuns = 0;
    };
    // Runs inside the next modal run, with the host and the window's id.
    using ModalAction = std::function<void(FakeFormWindowHost &host, const QUuid &windowId)>;

    QStringList calls;
    QList<ModalAction> modalActions;
    int modalTimeoutMilliseconds = 5000;
    int modalRunsTimedOut = 0;
    // False: createWindow refuses, as a host that cannot make windows.
    bool makesWindows = true;

    bool createWindow(const std::shared_ptr<FormInstance> &form, const FormWindowStyle &style,
                      FormWindowEvents events) override
    {
        calls.append(QStringLiteral("create ") + form->definition().name);
        if (!makesWindows)
            return false;
        m_order.append(form->id());
        m_windows.insert(form->id(), Window{form, style, std::move(events)});
        return true;
    }

    void present(const QUuid &windowId) override
    {
        log(QStringLiteral("present"), windowId);
        Window &window = m_windows[windowId];
        window.isPresented = true;
        if (window.style.windowType == WindowType::document || window.style.windowType == WindowType::palette)
            m_active = windowId;
    }

    void runModal(const QUuid &windowId) override
    {
        log(QStringLiteral("runModal"), windowId);
        ++m_windows[windowId].modalRuns;
        QEventLoop loop;
        m_loops.append({windowId, &loop});
        if (!modalActions.isEmpty()) {
            const ModalAction action = modalActions.takeFirst();
            QTimer::singleShot(0, &loop, [this, action, windowId] { action(*this, windowId); });
        }
        QTimer deadline;
        deadline.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        deadline.start(modalTimeoutMilliseconds);
        const QUuid previous = m_active.value_or(QUuid());
        m_active = windowId;
        loop.exec();
        m_loops.removeIf([&](const auto &entry) { return entry.second == &loop; });
        if (timedOut)
            ++modalRunsTimedOut;
        if (m_active == windowId)
            m_active = previous.isNull() ? std::nullopt : std::optional(previous);
    }

    void stopModal(const QUuid &windowId) override
    {
        log(QStringLiteral("stopModal"), windowId);
        for (const auto &[id, loop] : std::as_const(m_loops)) {
            if (id == windowId)
                loop->quit();
        }
    }

    void closeWindow(const QUuid &windowId) override
    {
        log(QStringLiteral("close"), windowId);
        m_windows[windowId].isClosed = true;
        if (m_active == windowId)
            m_active.reset();
    }

    void bringToFront(const QUuid &windowId) override
    {
        log(QStringLiteral("front"), windowId);
        m_active = windowId;
    }

    std::optional<QUuid> activeFormWindow() const override { return m_active; }

    void redrawWithoutRunningAnything() override { calls.append(QStringLiteral("redraw")); }

    // --- What a test does as the user or reads back

    // Makes no form window active, as when the about window is in front.
    void activateNoFormWindow() { m_active.reset(); }
    // Clicks the window's close button.
    void userCloses(const QUuid &windowId)
    {
        if (const auto found = m_windows.find(windowId); found != m_windows.end() && found->events.closeRequested)
            found->events.closeRequested();
    }
    const Window *window(const QUuid &windowId) const
    {
        const auto found = m_windows.constFind(windowId);
        return found == m_windows.constEnd() ? nullptr : &*found;
    }
    // Every window made, oldest first, closed ones included.
    QList<Window> windows() const
    {
        QList<Window> result;
        for (const QUuid &id : m_order)
            result.append(m_windows.value(id));
        return result;
    }
    int openWindowCount() const
    {
        int count = 0;
        for (const Window &window : m_windows)
            count += window.isClosed ? 0 : 1;
        return count;
    }
    bool isRunningModal() const { return !m_loops.isEmpty(); }

private:
    void log(const QString &call, const QUuid &windowId)
    {
        const Window found = m_windows.value(windowId);
        calls.append(call + QLatin1Char(' ') + (found.form ? found.form->definition().name : windowId.toString()));
    }

    QHash<QUuid, Window> m_windows;
    QList<QUuid> m_order;
    std::optional<QUuid> m_active;
    QList<std::pair<QUuid, QEventLoop *>> m_loops;
};

} // namespace brevastol::test
