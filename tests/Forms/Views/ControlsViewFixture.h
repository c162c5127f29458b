#pragma once

// A form window of the paint shop on the offscreen platform: one order shown by a
// renderer, with scripts that log what they hear into the script global `log`.

#include "../ControlsFixture.h"
#include "../FormPrinting.h"
#include "PixelTesting.h"

#include "Kit/LookColors.h"
#include "Forms/Application/QueuedMainLoop.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Forms/Views/FormWindows/FormRenderer.h"

#include <QApplication>
#include <QTest>

namespace brevastol::test {

class ControlsViewTest : public ControlsTest {
protected:
    ControlsViewTest() { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10)); }

    // An object of the order form.
    static FormObject object(const QString &name, FormObjectKind kind, QRectF frame,
                             std::optional<QString> binding = std::nullopt)
    {
        return formObjectAt(name, kind, frame, Anchors(), std::nullopt, std::move(binding));
    }

    // A script of the order form that logs a line, then does `more`.
    void logs(const QString &file, const QString &line, const QString &more = QString())
    {
        scripts.insert(QStringLiteral("forms/Orders/") + file, QStringLiteral("log.push(%1);").arg(line) + more);
    }

    // Opens the window over a saved order (or a new one), `size` points large.
    void open(QList<FormObject> objects, QSizeF size = {460, 320}, bool dispatchesEvents = true, bool newRecord = false)
    {
        FormDefinition orders(QStringLiteral("Orders"), QStringLiteral("Orders"), WindowType::document, size.width(),
                              size.height(), true, std::move(objects));
        orders.boundTable = QStringLiteral("Order");
        forms.insert(orders.name, orders);
        // Records made before the window opens live in the same database.
        runtime.reset();
        openRuntime();
        WindowSystem system = fakes.windowSystem();
        system.mainLoop = std::make_shared<QueuedMainLoop>();
        runtime->setWindowSystem(system);
        runtime->prepare();
        runtime->evaluateScript(QStringLiteral("globalThis.log = []; globalThis.refuse = false;"),
                                QStringLiteral("test.js"), false);
        order = session().create(QStringLiteral("Order"));
        if (!newRecord)
            session().save(order);
        instance = std::make_shared<FormInstance>(orders, order, runtime.get());
        window = std::make_unique<QWidget>();
        window->setPalette(LookColors::light().palette());
        renderer = new FormRenderer(instance, *runtime, dispatchesEvents, true, std::nullopt, window.get());
        window->resize(size.toSize());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        log();
        clearLog();
    }

    void TearDown() override { window.reset(); }

    template <typename Control>
    Control *control(const QString &name) const
    {
        FormObjectView *view = renderer->objectView(name);
        return view ? qobject_cast<Control *>(view->control()) : nullptr;
    }
    QString log()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return evaluated(*runtime, QStringLiteral("log.join(' | ')"));
    }
    // Forgets what was logged, including what earlier events still had to report.
    void clearLog()
    {
        log();
        evaluated(*runtime, QStringLiteral("log.length = 0"));
    }
    SQLiteValue stored(const QString &field) { return order->storedValue(field); }
    // Clicks a point of a widget, and runs what the click posted.
    static void click(QWidget *widget, QPoint at = QPoint())
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
    }
    QImage windowPicture() { return picture(*window); }

    RecordPointer order;
    std::shared_ptr<FormInstance> instance;
    std::unique_ptr<QWidget> window;
    FormRenderer *renderer = nullptr;
};

} // namespace brevastol::test
