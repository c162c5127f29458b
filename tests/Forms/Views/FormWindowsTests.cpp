// Form windows on the offscreen platform through the running application: their flags and
// modality per window type, nested modal runs closed in either order, activation and
// size changes reaching scripts, and the one close path whoever closes a window. Also
// the message-box alerts. With BREVASTOL_GRAB_DIR set, the windows are saved as pictures.

#include "../ApplicationRuntimeFixture.h"
#include "PixelTesting.h"

#include "Forms/FormWindows/FormInstance.h"
#include "Forms/FormWindows/FormWindowController.h"
#include "Forms/Views/FormWindows/FormRenderer.h"
#include "Forms/Views/FormWindows/FormWindow.h"
#include "Forms/Views/FormWindows/FormWindows.h"
#include "Forms/Views/FormWindows/WidgetApplicationDialogs.h"
#include "Forms/Views/FormWindows/WidgetWindowSystem.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace brevastol::test {
namespace {

// Whole windows are opened, resized and closed through the runtime, with real widgets behind it,
// while scripts note form events in a global log array. The fixture defines the forms, one or more
// for every window type used, and attaches the logging scripts to Main and Second. Opening a sheet
// or modal form does not return until that form is closed, so a test queues its checks and the
// closing step before it makes the call, and they run inside the nested event loop. The alert
// tests work the same way but use the dialogs class directly, without the runtime.
FormObject at(const QString &name, FormObjectKind kind, QRectF frame, std::optional<QString> caption = std::nullopt)
{
    FormObject object = formObjectAt(name, kind, frame);
    object.caption = std::move(caption);
    return object;
}

// Holds the runtime together with the widget window layer, so that a test can act through either
// one, as a script or as the user, and check the result on the other.
class FormWindowsTest : public ApplicationRuntimeTest {
protected:
    FormWindowsTest()
    {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        FormDefinition main(QStringLiteral("Main"), QStringLiteral("Customers"), WindowType::document, 420, 260, true,
                            {at(QStringLiteral("name"), FormObjectKind::textField, {20, 20, 380, 43}, QStringLiteral("Name")),
                             at(QStringLiteral("notes"), FormObjectKind::textArea, {20, 80, 380, 100}, QStringLiteral("Notes")),
                             at(QStringLiteral("active"), FormObjectKind::checkbox, {20, 200, 200, 24})});
        // Smaller than the form's own 420 by 260, so the test can tell the minimum size from the
        // opening size.
        main.minimumWidth = 300;
        main.minimumHeight = 200;
        FormDefinition second(QStringLiteral("Second"), std::nullopt, WindowType::document, 300, 200, false);
        // Together with the false for resizing above, this leaves a window with neither a minimize
        // nor a maximize button.
        second.canMinimize = false;
        FormDefinition palette(QStringLiteral("Palette"), QStringLiteral("Tools"), WindowType::palette, 180, 120, true,
                               {at(QStringLiteral("zoom"), FormObjectKind::checkbox, {12, 12, 150, 24}),
                                at(QStringLiteral("grid"), FormObjectKind::checkbox, {12, 44, 150, 24})});
        // Lets the flags test see that a palette goes without a close button when its definition
        // says so.
        palette.canClose = false;
        FormDefinition sheet(QStringLiteral("Sheet"), QStringLiteral("New Customer"), WindowType::sheet, 320, 150, false,
                             {at(QStringLiteral("name"), FormObjectKind::textField, {20, 20, 280, 43}, QStringLiteral("Name")),
                              at(QStringLiteral("vip"), FormObjectKind::checkbox, {20, 80, 280, 24})});
        for (const FormDefinition &each : {main, second, palette, sheet, form(QStringLiteral("Outer"), WindowType::modal),
                                           form(QStringLiteral("Inner"), WindowType::modal)})
            forms.insert(each.name, each);
        // The other forms get no scripts, so opening them adds nothing to the log.
        for (const char *name : {"Main", "Second"}) {
            const QString form = QString::fromLatin1(name);
            for (const char *event : {"onActivated", "onDeactivated", "onResized", "onClose"}) {
                // For Main and onResized this stores "log.push('Main onResized');" under
                // "forms/Main/form.onResized.js".
                scripts.insert(QStringLiteral("forms/%1/form.%2.js").arg(form, QLatin1String(event)),
                               QStringLiteral("log.push('%1 %2');").arg(form, QLatin1String(event)));
            }
            // Appended after the loop, since the insert there would replace the text. The script
            // logs first and then answers, so a refused close is logged too. While refuseClose has
            // not been set, the comparison with true lets the window close.
            scripts[QStringLiteral("forms/%1/form.onClose.js").arg(form)] +=
                QStringLiteral("return globalThis.refuseClose !== true;");
        }
    }

    void SetUp() override
    {
        runtime = makeRuntime();
        WindowSystem system = WidgetWindowSystem::make(*runtime);
        // The windows are real, but dialogs raised by the runtime go to the fixture's fakes, so
        // none can block a test. The alert tests make their own dialogs object.
        system.dialogs = fakes.dialogs;
        runtime->setWindowSystem(system);
        // The cast is not checked at run time: it relies on make() having put a FormWindows there,
        // so a change in make() has to be followed here.
        windows = std::static_pointer_cast<FormWindows>(system.windows);
        runtime->prepare();
        // The event scripts push to this array, so it is created before any form opens.
        runtime->evaluateScript(QStringLiteral("globalThis.log = [];"), QStringLiteral("test.js"), false);
    }

    // Stops the runtime while it and the windows member still exist; members are destroyed only
    // after TearDown.
    void TearDown() override { runtime->stop(); }

    // For documents and palettes, whose openForm returns while the form is still open and last in
    // the list. With a sheet or modal form the call would return after the closing, and the last
    // entry would be some other form or none.
    FormInstance &opened(const QString &name)
    {
        runtime->openForm(name);
        return *runtime->openForms().last();
    }
    FormWindow *windowOf(const FormInstance &form) const { return windows->window(form.id()); }
    // Processes events before reading, so scripts still in the queue are included. A bare call
    // also serves to let pending activation scripts run.
    QString log()
    {
        QCoreApplication::processEvents();
        return evaluated(*runtime, QStringLiteral("log.join(' | ')"));
    }
    // Empties the array in place and does not process events, so a script that is still queued
    // will write to the log after the clearing.
    void clearLog() { evaluated(*runtime, QStringLiteral("log.length = 0")); }
    // Runs once the modal run that is about to start has begun.
    static void insideTheNextRun(std::function<void()> work) { QTimer::singleShot(0, qApp, std::move(work)); }
    // Gives the first open form of that name, or null if there is none. It reaches forms whose
    // openForm call has not returned yet, which is how the queued steps get at a running sheet or
    // modal form.
    std::shared_ptr<FormInstance> find(const QString &name) const
    {
        for (const std::shared_ptr<FormInstance> &open : runtime->openForms()) {
            if (open->definition().name == name)
                return open;
        }
        return nullptr;
    }
    // The result is set before the closing because the waiting openForm call returns it. The local
    // shared pointer keeps the form alive for the whole of the call. A failed assertion leaves
    // just this function.
    void closeByScript(const QString &name, const FormValue &result)
    {
        const std::shared_ptr<FormInstance> form = find(name);
        ASSERT_TRUE(form) << name.toStdString();
        form->setResult(result);
        runtime->closeWindow(*form);
    }

    std::unique_ptr<ApplicationRuntime> runtime;
    std::shared_ptr<FormWindows> windows;
};

// MARK: Styles

TEST_F(FormWindowsTest, FlagsFollowTheWindowType)
{
    // Works from the definition alone, so no window has to be opened to check its flags.
    const auto flagsOf = [&](const QString &name) {
        return FormWindow::flags(FormWindowStyle::of(forms.value(name)));
    };
    const Qt::WindowFlags document = flagsOf(QStringLiteral("Main"));
    // Window types in Qt share bits: Dialog and Tool both contain the Window bit. The type is
    // therefore masked out and compared whole, since testing for Window alone would also accept a
    // palette or a sheet.
    EXPECT_EQ(document & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(document.testFlags(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const Qt::WindowFlags fixed = flagsOf(QStringLiteral("Second"));
    // The mask has to come out empty, meaning that none of these buttons is there, whereas
    // testFlags above asks for all of them at once.
    EXPECT_FALSE(fixed & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const Qt::WindowFlags palette = flagsOf(QStringLiteral("Palette"));
    EXPECT_EQ(palette & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(palette.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(palette.testFlag(Qt::WindowCloseButtonHint));
    const Qt::WindowFlags sheet = flagsOf(QStringLiteral("Sheet"));
    EXPECT_EQ(sheet & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(sheet & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(flagsOf(QStringLiteral("Outer")) & Qt::WindowType_Mask, Qt::Dialog);
}

TEST_F(FormWindowsTest, DocumentsAndPalettesComeToTheFrontCentredAndSized)
{
    FormWindow *main = windowOf(opened(QStringLiteral("Main")));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Customers"));
    EXPECT_EQ(main->windowModality(), Qt::NonModal);
    EXPECT_EQ(main->size(), QSize(420, 260));
    EXPECT_EQ(main->minimumSize(), QSize(300, 200));
    const QRect free = main->screen()->availableGeometry();
    // The distance is the sum of the horizontal and vertical offsets, so 2 allows one point of
    // rounding in each direction.
    EXPECT_LE((main->geometry().center() - free.center()).manhattanLength(), 2);
    EXPECT_EQ(main->renderer()->instance().id(), runtime->openForms().last()->id());

    FormWindow *second = windowOf(opened(QStringLiteral("Second")));
    EXPECT_EQ(second->minimumSize(), second->maximumSize()) << "a window that cannot be resized has one size";
    FormWindow *palette = windowOf(opened(QStringLiteral("Palette")));
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    keepForLooking(main->grab().toImage(), QStringLiteral("window-document"));
    keepForLooking(palette->grab().toImage(), QStringLiteral("window-palette"));
}

TEST_F(FormWindowsTest, ASheetBlocksOnlyItsWindowAndWithoutOneTheWholeApplication)
{
    FormWindow *main = windowOf(opened(QStringLiteral("Main")));
    // Makes Main the active window, so that the sheet opened next has a window to attach to.
    QApplication::setActiveWindow(main);
    // Set inside the queued step and checked afterwards, to show that the expectations in it
    // really ran.
    bool checked = false;
    // Queued before openForm is called below, as that call does not return until the sheet closes.
    // Capturing by reference is fine because these locals outlive the run.
    insideTheNextRun([&] {
        const std::shared_ptr<FormInstance> sheet = find(QStringLiteral("Sheet"));
        FormWindow *window = windowOf(*sheet);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->sheetParent(), main);
        EXPECT_EQ(window->parentWidget(), main);
        EXPECT_EQ(window->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(windows->isRunningModal(sheet->id()));
        keepForLooking(window->grab().toImage(), QStringLiteral("window-sheet"));
        checked = true;
        // Comes last in the step: it ends the modal run and supplies the value that the waiting
        // openForm call returns.
        closeByScript(QStringLiteral("Sheet"), FormValue(QStringLiteral("made")));
    });
    EXPECT_EQ(runtime->openForm(QStringLiteral("Sheet")), FormValue(QStringLiteral("made")));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(main->isVisible());

    // With every window gone, a sheet runs as an application-modal window.
    runtime->closeWindow(*find(QStringLiteral("Main")));
    insideTheNextRun([&] {
        FormWindow *window = windowOf(*find(QStringLiteral("Sheet")));
        EXPECT_EQ(window->sheetParent(), nullptr);
        EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
        closeByScript(QStringLiteral("Sheet"), FormValue(2.0));
    });
    EXPECT_EQ(runtime->openForm(QStringLiteral("Sheet")), FormValue(2.0));
}

// MARK: Modal runs

TEST_F(FormWindowsTest, NestedModalWindowsClosedInnerFirst)
{
    QStringList returned;
    insideTheNextRun([&] {
        EXPECT_EQ(windowOf(*find(QStringLiteral("Outer")))->windowModality(), Qt::ApplicationModal);
        // Queued from within the outer run, right before Inner is opened. Queued at the start of
        // the test, it could run in the outer loop, where there is no Inner to find yet.
        insideTheNextRun([&] { closeByScript(QStringLiteral("Inner"), FormValue(QStringLiteral("inner"))); });
        returned.append(runtime->openForm(QStringLiteral("Inner")).asText());
        // Reached once the inner openForm has returned. It closes Outer, which lets the call at
        // the bottom return, so the list becomes "inner", then "outer".
        closeByScript(QStringLiteral("Outer"), FormValue(QStringLiteral("outer")));
    });
    returned.append(runtime->openForm(QStringLiteral("Outer")).asText());
    EXPECT_EQ(returned, (QStringList{"inner", "outer"}));
    EXPECT_TRUE(runtime->openForms().isEmpty());
}

TEST_F(FormWindowsTest, NestedModalWindowsClosedOuterFirst)
{
    QStringList returned;
    insideTheNextRun([&] {
        insideTheNextRun([&] {
            // The outer window goes first: its run ends only once the inner one has.
            closeByScript(QStringLiteral("Outer"), FormValue(QStringLiteral("outer")));
            // Closing Outer must not end the inner run, although the inner loop runs inside the
            // outer one.
            EXPECT_TRUE(windows->isRunningModal(find(QStringLiteral("Inner"))->id()));
            // Put off to a later turn of the inner loop, so that Outer's closing is complete while
            // Inner is still running.
            insideTheNextRun([&] { closeByScript(QStringLiteral("Inner"), FormValue(QStringLiteral("inner"))); });
        });
        returned.append(runtime->openForm(QStringLiteral("Inner")).asText());
    });
    returned.append(runtime->openForm(QStringLiteral("Outer")).asText());
    // The order is the same as when Inner closes first, because the inner openForm call has to
    // return before the outer one can. Outer's result has to be kept until then.
    EXPECT_EQ(returned, (QStringList{"inner", "outer"}));
    EXPECT_TRUE(runtime->openForms().isEmpty());
}

// MARK: Activation, size and closing

TEST_F(FormWindowsTest, ActivationAndSizeReachTheScripts)
{
    FormWindow *main = windowOf(opened(QStringLiteral("Main")));
    // Waited for before Second opens; without a settled activation of Main, the order in the log
    // below would not be certain.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    FormWindow *second = windowOf(opened(QStringLiteral("Second")));
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    // The window losing activation reports before the one gaining it.
    EXPECT_EQ(log(), QStringLiteral("Main onActivated | Main onDeactivated | Second onActivated"));
    EXPECT_EQ(runtime->frontmostForm()->definition().name, QStringLiteral("Second"));
    clearLog();

    // A burst of size changes runs the resize script once, after it has settled.
    FormInstance &mainForm = main->form();
    for (const int width : {430, 450, 480})
        main->resize(width, 300);
    // The form's size follows at once, with no wait, and is that of the last resize; just the
    // script is held back.
    EXPECT_EQ(mainForm.currentSize(), QSizeF(480, 300));
    // Each poll calls log(), which processes events, so the settling timer can fire while this
    // waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains(QStringLiteral("onResized")); }, 3000));
    // A second run would come within a settling time of the first; the wait ends the moment it does.
    const int settling = 2 * FormWindowController::resizeSettleMilliseconds;
    // False is the wanted outcome: the whole time passed without a second run. Twice the settling
    // time leaves room for a late one to show.
    EXPECT_FALSE(QTest::qWaitFor([&] { return log().count(QStringLiteral("onResized")) > 1; }, settling));
    EXPECT_EQ(log(), QStringLiteral("Main onResized"));
    clearLog();
    // A window closed right after a size change runs nothing for it.
    main->resize(500, 320);
    runtime->closeWindow(mainForm);
    EXPECT_FALSE(QTest::qWaitFor([&] { return log().contains(QStringLiteral("onResized")); }, settling));
}

TEST_F(FormWindowsTest, TheTitleBarAndAScriptCloseThroughTheSamePathOnce)
{
    FormInstance &main = opened(QStringLiteral("Main"));
    FormWindow *window = windowOf(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Lets pending activation scripts run now, so that the clearing below removes them and later
    // checks see nothing but the closing.
    log();
    int closings = 0;
    // Counts over the whole test: it has to stay 0 through the refused attempt and reach 1 with
    // the accepted one.
    QObject::connect(&main, &FormInstance::closed, [&] { ++closings; });
    clearLog();

    // The close button asks the form; a refusal keeps the window.
    evaluated(*runtime, QStringLiteral("refuseClose = true"));
    // QWidget::close() returns false when the close event is not accepted, which is how the form's
    // refusal shows here.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(closings, 0);
    EXPECT_EQ(log(), QStringLiteral("Main onClose"));
    EXPECT_TRUE(main.closeWasRefused());

    clearLog();
    evaluated(*runtime, QStringLiteral("refuseClose = false"));
    window->close();
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(windows->window(main.id()), nullptr);
    EXPECT_TRUE(runtime->openForms().isEmpty());
    // The script is asked once, and closing the active window adds no onDeactivated entry.
    EXPECT_EQ(log(), QStringLiteral("Main onClose"));

    // A script closes without asking, and also only once.
    FormInstance &second = opened(QStringLiteral("Second"));
    int secondClosings = 0;
    QObject::connect(&second, &FormInstance::closed, [&] { ++secondClosings; });
    clearLog();
    // The second call meets a form that is already closed and must not announce the closing again.
    runtime->closeWindow(second);
    runtime->closeWindow(second);
    EXPECT_EQ(secondClosings, 1);
    // Second has an onClose script, so its absence from the log shows that it was not asked. The
    // check looks for that one entry because activation scripts may still have been queued when
    // the log was cleared.
    EXPECT_FALSE(log().contains(QStringLiteral("onClose")));
}

// MARK: Alerts

TEST_F(FormWindowsTest, AlertsAnswerTheButtonChosenAndTheTextTyped)
{
    WidgetApplicationDialogs dialogs;
    // Queues the user's part before runAlert blocks. The action is captured by value, as it runs
    // after this helper has returned.
    const auto answerWith = [](std::function<void(QMessageBox &)> act) {
        QTimer::singleShot(0, qApp, [act] {
            auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(alert, nullptr);
            act(*alert);
        });
    };
    // The index 1 names the button that stands for backing out, here Keep. The nullopt after it
    // means that the alert has no text field.
    AlertRequest question{AlertRequest::Style::warning, QStringLiteral("Delete “Tea”?"), QStringLiteral("It cannot be undone."),
                          {QStringLiteral("Delete"), QStringLiteral("Keep")}, qsizetype(1), std::nullopt};
    answerWith([](QMessageBox &alert) {
        EXPECT_EQ(alert.icon(), QMessageBox::Warning);
        EXPECT_EQ(alert.text(), QStringLiteral("Delete “Tea”?"));
        EXPECT_EQ(alert.defaultButton()->text(), QStringLiteral("Delete"));
        keepForLooking(alert.grab().toImage(), QStringLiteral("alert"));
        QTest::keyClick(&alert, Qt::Key_Escape);
    });
    // Escape gives 1, the index of Keep, although Delete is the default button.
    EXPECT_EQ(dialogs.runAlert(question).button, qsizetype(1));

    // The reverse of the question above: no button is named for backing out, and the last value
    // asks for a text field that starts with "Untitled".
    AlertRequest prompt{AlertRequest::Style::informational, QStringLiteral("Name the list"), QString(),
                        {QStringLiteral("OK"), QStringLiteral("Cancel")}, std::nullopt, QStringLiteral("Untitled")};
    answerWith([](QMessageBox &alert) {
        auto *field = alert.findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QStringLiteral("Untitled"));
        field->setText(QStringLiteral("Summer"));
        keepForLooking(alert.grab().toImage(), QStringLiteral("alert-with-text"));
        alert.defaultButton()->click();
    });
    const AlertAnswer typed = dialogs.runAlert(prompt);
    // The answer carries both the index of the clicked button, 0 for OK, and the text as it stood
    // when the alert closed.
    EXPECT_EQ(typed.button, qsizetype(0));
    EXPECT_EQ(typed.text, QStringLiteral("Summer"));

    // An alert without buttons has the system's own, which answers no index.
    answerWith([](QMessageBox &alert) { alert.defaultButton()->click(); });
    EXPECT_EQ(dialogs.runAlert({}).button, std::nullopt);
}

TEST_F(FormWindowsTest, ReturnNeverChoosesADestructiveButton)
{
    // One row per choice of destructive button. Both numbers are indices into the button list,
    // where 0 is Delete and 1 is Cancel.
    struct Case {
        const char *name;
        std::optional<qsizetype> destructive;
        std::optional<qsizetype> returnChooses;
    };
    const Case cases[] = {
        {"an ordinary question: Return takes the first", std::nullopt, qsizetype(0)},
        {"a destructive first choice: Return takes the way out", qsizetype(0), qsizetype(1)},
        {"a destructive way out stays the way out, and the first keeps Return", qsizetype(1), qsizetype(0)},
    };
    WidgetApplicationDialogs dialogs;
    for (const Case &c : cases) {
        // Cancel, index 1, is the way out in every row, so only the destructive index varies. With
        // it at 0, Return has to move from Delete to Cancel; with it at 1, Return stays on 0.
        AlertRequest question{AlertRequest::Style::warning, QStringLiteral("Delete “Tea”?"), QString(),
                              {QStringLiteral("Delete"), QStringLiteral("Cancel")}, qsizetype(1), std::nullopt,
                              c.destructive};
        QTimer::singleShot(0, qApp, [] {
            auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(alert, nullptr);
            // The key goes to the alert and not to a button, so the alert itself decides which
            // button Return stands for.
            QTest::keyClick(alert, Qt::Key_Return);
        });
        EXPECT_EQ(dialogs.runAlert(question).button, c.returnChooses) << c.name;
    }

    // Each style has the icon of its kind.
    for (const auto &[style, icon] : {std::pair{AlertRequest::Style::informational, QMessageBox::Information},
                                      std::pair{AlertRequest::Style::warning, QMessageBox::Warning},
                                      std::pair{AlertRequest::Style::critical, QMessageBox::Critical}}) {
        AlertRequest request;
        request.style = style;
        // makeAlert builds the box without running it, so nothing blocks here and no queued answer
        // is needed. The caller owns the box.
        std::unique_ptr<QMessageBox> alert(WidgetApplicationDialogs::makeAlert(request));
        EXPECT_EQ(alert->icon(), icon);
    }

    // A readable width: a short message gets room for a line of about sixty characters,
    // and a long one wraps instead of running across the screen.
    for (const QString &message : {QStringLiteral("Saved."), QString(600, u'w').replace(u'w', QStringLiteral("word "))}) {
        // The loop runs once with the 6 characters of "Saved." and once with 600 times "word ",
        // which makes 3000.
        AlertRequest request;
        request.message = message;
        std::unique_ptr<QMessageBox> alert(WidgetApplicationDialogs::makeAlert(request));
        // Shown without a modal run, and events are processed so that the layout has settled
        // before the width is read.
        alert->show();
        QApplication::processEvents();
        // The bounds follow the alert's own font: with an average character width of 7, the alert
        // has to be between 420 and 840 wide.
        const int line = alert->fontMetrics().averageCharWidth() * 60;
        EXPECT_GE(alert->width(), line) << message.size();
        EXPECT_LE(alert->width(), line * 2) << message.size();
        alert->hide();
    }
}

} // namespace
} // namespace brevastol::test
