// The form designer in the project window: pointer gestures, keys, the toolbar and the
// canvas's hit testing, under the offscreen platform.

#include "DesignSheet.h"
#include "FormDesignerTestSupport.h"
#include "formdesigner/FormDesignerCanvas.h"
#include "formdesigner/FormDesignerToolbar.h"
#include "formdesigner/FormDesignerView.h"
#include "workspace/StylesDocument.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// The shop project's window with the form designer registered and Start laid out.
struct DesignerWindow : ShopWindow {
    DesignerWindow()
    {
        // The registry is shared by the whole process, so the editor is registered before a tab
        // opens, and the destructor sets an empty one again for the tests that follow.
        registerFormDesigner(EditorRegistry::shared());
        window->resize(1180, 760);
        layOutStart(workspace(), startObjects());
    }
    ~DesignerWindow() { EditorRegistry::shared().setEditor(EditorRegistry::Editor::form, {}); }

    // Opens the form's tab and lets the window build its editor. Deferred deletes are flushed
    // before the search, so that a view already replaced is not the one found. The result is null
    // when the window holds no designer view, which is why callers assert it first.
    FormDesignerView *open(const QString &form = QStringLiteral("Start"))
    {
        workspace().openTab(EditorTab::form(form));
        QCoreApplication::processEvents();
        flushDeferredDeletes();
        return window->findChild<FormDesignerView *>();
    }
    // The centre of an object on the canvas.
    static QPoint centre(FormDesignerView &view, const QString &id)
    {
        for (const FormObject &object : view.controller().form()->objects) {
            if (object.id == id)
                return (view.canvas()->objectFrame(object).center() + FormDesignerCanvas::contentOrigin).toPoint();
        }
        // An unknown id fails the test without stopping it; the point returned is then (0, 0).
        ADD_FAILURE() << "no object " << id.toStdString();
        return {};
    }
    // Reads the position from the workspace's form, not from the controller, so it shows what an
    // edit has stored. (-1, -1) stands for an object that is not there.
    QPointF origin(const QString &id) const
    {
        for (const FormObject &object : workspace().forms().value(QStringLiteral("Start")).objects) {
            if (object.id == id)
                return {object.x, object.y};
        }
        return {-1, -1};
    }
    // Press, four moves and release, with the modifiers on the press and the release but not on
    // the moves.
    static void drag(QWidget *widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(widget, Qt::LeftButton, modifiers, from);
        // Dividing a QPoint rounds to whole pixels: (33, 18) / 4 gives (8, 5), and four such steps
        // would end at (32, 20). The last move therefore goes to the target itself.
        const QPoint step = (to - from) / 4;
        for (int index = 1; index <= 4; ++index)
            QTest::mouseMove(widget, index == 4 ? to : from + step * index);
        QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
    }
    // Two clicks 0.1 seconds apart, the second one arriving as the desktop's double click
    // (QTest spaces its own clicks too far apart for one).
    static void doubleClick(QWidget *widget, QPoint at)
    {
        const QPointF global = widget->mapToGlobal(QPointF(at));
        ulong time = 100000;
        // The timestamps run 100050, 100100, 100150 and 100200, which puts the two presses 100 ms
        // apart.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // A release event lists the buttons still held after it, so it must not name the left
            // one.
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, QPointF(at), global, Qt::LeftButton, held, Qt::NoModifier);
            event.setTimestamp(time += 50);
            QCoreApplication::sendEvent(widget, &event);
        }
    }
    // Writes a picture when the environment variable names a folder and does nothing otherwise, so
    // an ordinary run leaves no images behind.
    void grab(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Pending layout and updates are handled first, so the picture shows the state the test
        // has just set.
        QCoreApplication::processEvents();
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
};

TEST(FormDesignerViewTest, AMissingFormShowsNotFoundUntilItExists)
{
    DesignerWindow designer;
    FormDesignerView *view = designer.open(QStringLiteral("Later"));
    ASSERT_TRUE(view);
    // The tab opens for a name without a form, and the designer view exists but shows no designer.
    // The same view is asked again below, so adding the form must switch it without reopening the
    // tab.
    EXPECT_FALSE(view->showsDesigner());
    designer.grab(view, QStringLiteral("form-designer-not-found"));
    designer.workspace().withProject([](BrevastolProject &project) {
        project.addForm(QStringLiteral("Later"), std::nullopt, WindowType::document);
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->showsDesigner());
}

TEST(FormDesignerViewTest, DragsShiftClicksAndKeysReachTheDesigner)
{
    DesignerWindow designer;
    FormDesignerView *view = designer.open();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->showsDesigner());
    FormDesignerCanvas *canvas = view->canvas();

    // A drag of the text field by (33, 18) ends on the grid.
    const QPoint field = DesignerWindow::centre(*view, QStringLiteral("t"));
    DesignerWindow::drag(canvas, field, field + QPoint(33, 18));
    // From (40, 60) the drag reaches (73, 78), and the nearest multiples of 5 are 75 and 80.
    EXPECT_EQ(designer.origin(QStringLiteral("t")), QPointF(75, 80));
    EXPECT_EQ(view->controller().selectionList(), QStringList{QStringLiteral("t")});
    // The press also gave the canvas the keyboard focus, which the arrow and Delete keys need in
    // real use.
    EXPECT_TRUE(canvas->hasFocus());

    // The text field lies over the box: a click there takes the field; a click on the box's
    // free corner the box.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, DesignerWindow::centre(*view, QStringLiteral("b")));
    // Shift adds to the selection, and the list keeps the order of selecting: the field comes
    // first although the button stands before it in the form.
    EXPECT_EQ(view->controller().selectionList(), (QStringList{QStringLiteral("t"), QStringLiteral("b")}));
    EXPECT_TRUE(view->toolbar()->arrangeButton()->isVisible());
    EXPECT_EQ(view->toolbar()->arrangeButton()->text(), QStringLiteral("Arrange 2"));
    // (25, 25) is inside the box, which starts at (20, 20), but left of and above the field at
    // (40, 60). Without Shift the click replaces the two selected objects.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, (FormDesignerCanvas::contentOrigin + QPointF(25, 25)).toPoint());
    EXPECT_EQ(view->controller().selectionList(), QStringList{QStringLiteral("x")});

    // Keys: a held arrow is one step; Alt moves 10.
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Right, Qt::AltModifier);
    QTest::keyClick(canvas, Qt::Key_Down);
    // From (20, 20), Right adds 1, Alt+Right 10 and Down 1, which makes (31, 21). Arrow moves do
    // not snap to the grid as the drag did.
    EXPECT_EQ(designer.origin(QStringLiteral("x")), QPointF(31, 21));
    // The title names the object by its name, "frame", not by its id "x".
    EXPECT_EQ(designer.workspace().undoCommandTitle(), QStringLiteral("Undo Move frame"));

    // A click on the empty window ends the selection; Delete then has nothing to act on.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, (FormDesignerCanvas::contentOrigin + QPointF(550, 20)).toPoint());
    // (550, 20) is to the right of all three objects; the box reaches farthest, to x 320.
    EXPECT_TRUE(view->controller().selectionList().isEmpty());
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(designer.workspace().forms().value(QStringLiteral("Start")).objects.size(), 3);

    QTest::mouseClick(canvas, Qt::LeftButton, {}, DesignerWindow::centre(*view, QStringLiteral("b")));
    QTest::keyClick(canvas, Qt::Key_Delete);
    // (-1, -1) is the helper's sign that the button is gone. Its script must go with it, or the
    // project would keep code for an object that no longer exists.
    EXPECT_EQ(designer.origin(QStringLiteral("b")), QPointF(-1, -1));
    EXPECT_FALSE(designer.workspace().formScripts().contains(QStringLiteral("forms/Start/saveButton.onClick.js")));
}

TEST(FormDesignerViewTest, HandlesResizeAndPreview)
{
    DesignerWindow designer;
    FormDesignerView *view = designer.open();
    ASSERT_TRUE(view);
    FormDesignerCanvas *canvas = view->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, DesignerWindow::centre(*view, QStringLiteral("b")));
    // The handle's rectangle is asked for after the click, because it belongs to the selected
    // object. It is in canvas coordinates, so its centre can be pressed directly.
    const QPoint handle = canvas->resizeHandleRect().center().toPoint();
    DesignerWindow::drag(canvas, handle, handle + QPoint(21, 9));
    const FormDefinition form = designer.workspace().forms().value(QStringLiteral("Start"));
    // 100 + 21 = 121 and 22 + 9 = 31 land on 120 × 30, multiples of 5 as with a move. The button
    // is the first object of the form.
    EXPECT_EQ(QSizeF(form.objects.first().width, form.objects.first().height), QSizeF(120, 30));
    // Releasing the mouse must end the resize; a gesture left open would carry on into the drag
    // below.
    EXPECT_FALSE(view->controller().isResizing());

    const QPoint corner = canvas->previewHandleRect().center().toPoint();
    DesignerWindow::drag(canvas, corner, corner - QPoint(500, 500));
    // The drag asks for 600 − 500 = 100 by 400 − 500 = −100, and the preview stops at its least
    // size, 200 × 140.
    EXPECT_EQ(view->controller().previewSize(), QSizeF(200, 140));
    // An empty rectangle means there is no handle to take hold of, so objects cannot be resized
    // while previewing.
    EXPECT_TRUE(canvas->resizeHandleRect().isEmpty());
    EXPECT_EQ(view->toolbar()->sizeLabel()->text(), QStringLiteral("200 × 140 — previewing"));
    ASSERT_TRUE(view->toolbar()->backToDesignSizeButton()->isVisible());
    // The box is anchored left and top and keeps its place; nothing moves while previewing.
    const QPoint box = (FormDesignerCanvas::contentOrigin + QPointF(25, 25)).toPoint();
    DesignerWindow::drag(canvas, box, box + QPoint(40, 40));
    EXPECT_EQ(designer.origin(QStringLiteral("x")), QPointF(20, 20));
    view->toolbar()->backToDesignSizeButton()->click();
    // The preview size is optional, and having none is what tells the design size from a preview;
    // the label then reads the form's own 600 × 400 again.
    EXPECT_FALSE(view->controller().previewSize());
    EXPECT_EQ(view->toolbar()->sizeLabel()->text(), QStringLiteral("600 × 400"));
}

TEST(FormDesignerViewTest, DoubleClickMenuAndTooltipOfAScriptedButton)
{
    DesignerWindow designer;
    FormDesignerView *view = designer.open();
    ASSERT_TRUE(view);
    FormDesignerCanvas *canvas = view->canvas();
    const FormObject button = view->controller().form()->objects.first();
    EXPECT_EQ(canvas->tooltip(button), QStringLiteral("saveButton — Button\nCode on: onClick"));
    // The test owns the menu, and the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(canvas->objectMenu(button, nullptr));
    QStringList entries;
    // Separators are written as a dash, so the comparison checks their place among the entries as
    // well.
    for (QAction *action : menu->actions())
        entries.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Edit onClick Script"), QStringLiteral("Duplicate"),
                                    QStringLiteral("—"), QStringLiteral("Delete")}));
    const FormObject box = view->controller().form()->objects.at(1);
    // One action fewer than the button's four, the separator counted. The temporary unique_ptr
    // keeps the menu alive until its actions have been counted.
    EXPECT_EQ(std::unique_ptr<QMenu>(canvas->objectMenu(box, nullptr))->actions().size(), 3);

    DesignerWindow::doubleClick(canvas, DesignerWindow::centre(*view, QStringLiteral("b")));
    // The tab holds the form and the script's file name apart, while the key in the script map
    // joins them as forms/Start/saveButton.onClick.js.
    EXPECT_EQ(designer.workspace().activeTab(),
              EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("saveButton.onClick.js")));
}

TEST(FormDesignerViewTest, TheToolbarReadsTheForm)
{
    DesignerWindow designer;
    FormDesignerView *view = designer.open();
    ASSERT_TRUE(view);
    FormDesignerToolbar &toolbar = *view->toolbar();
    // The plain Start form has no tab strip and nothing is selected yet, so neither button has
    // anything to offer.
    EXPECT_FALSE(toolbar.pageButton()->isVisible());
    EXPECT_FALSE(toolbar.arrangeButton()->isVisible());
    EXPECT_EQ(toolbar.windowTypeLabel()->text(), QStringLiteral("Document window"));
    designer.workspace().updateForm(QStringLiteral("Start"), [](FormDefinition &form) {
        // Fractions that round differently from how they are cut: the label must show 600 and 400,
        // where rounding would give 601 for the width.
        form.width = 600.7;
        form.height = 400.2;
        form.windowType = WindowType::modal;
        form.objects.append(tabStrip(QStringLiteral("s"), QStringLiteral("tabs"), {10, 10, 300, 200},
                                     {tabPage(QStringLiteral("page1"), QStringLiteral("One")),
                                      tabPage(QStringLiteral("page2"), QStringLiteral("Two"))}));
    });
    EXPECT_EQ(toolbar.sizeLabel()->text(), QStringLiteral("600 × 400"));
    EXPECT_EQ(toolbar.windowTypeLabel()->text(), QStringLiteral("Modal dialog"));
    ASSERT_TRUE(toolbar.pageButton()->isVisible());
    // No page has been picked yet, so the button shows the title of the strip's first page.
    EXPECT_EQ(toolbar.pageButton()->text(), QStringLiteral("One"));

    // The page picker lists the strip's pages and switches the canvas to one.
    QMenu *pages = toolbar.pageButton()->menu();
    // Emitted by hand, because no menu is opened on screen and the entries are read right after
    // the signal.
    emit pages->aboutToShow();
    QStringList titles;
    for (QAction *action : pages->actions())
        titles.append(action->text());
    // The strip's own name comes first, followed by its pages under their titles.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("tabs"), QStringLiteral("One"), QStringLiteral("Two")}));
    pages->actions().last()->trigger();
    // A page is identified by the strip's name and the page's name, "tabs/page2", not by the
    // strip's id "s" or the title "Two" that the button shows.
    EXPECT_EQ(view->controller().editedPage(), QStringLiteral("tabs/page2"));
    EXPECT_EQ(toolbar.pageButton()->text(), QStringLiteral("Two"));

    // Adding from the menu puts the object on that page.
    QMenu *kinds = toolbar.addObjectButton()->menu();
    emit kinds->aboutToShow();
    // One entry for each kind of object, so a kind added to the list but not to the menu fails
    // here.
    EXPECT_EQ(kinds->actions().size(), FormObjectKind::allCases().size());
    kinds->actions().first()->trigger();
    // The new object is appended to the form's list, and its page is the one being edited, in the
    // same "strip/page" form.
    EXPECT_EQ(designer.workspace().forms().value(QStringLiteral("Start")).objects.last().page, QStringLiteral("tabs/page2"));
}

TEST(FormDesignerViewTest, AVariedFormAsTheDeveloperSeesIt)
{
    DesignerWindow designer;
    const DesignSheet sheet = DesignSheet::make();
    designer.workspace().setStyles(sheet.styles);
    designer.workspace().updateForm(QStringLiteral("Start"), [&](FormDefinition &form) {
        // The name is kept aside because the assignment replaces the whole definition. The form is
        // stored as "Start", and the sheet's own name would no longer match that key.
        const QString name = form.name;
        form = sheet.form;
        form.name = name;
        form.title = QStringLiteral("Everything at once");
        form.background.reset();
        form.height = 560;
        // Takes out the objects whose lower edge passes the new height of 560; one ending exactly
        // at 560 stays. remove_if moves the kept objects forward in their order, and erase cuts
        // off the rest.
        form.objects.erase(std::remove_if(form.objects.begin(), form.objects.end(),
                                          [](const FormObject &object) { return object.y + object.height > 560; }),
                           form.objects.end());
    });
    FormDesignerView *view = designer.open();
    ASSERT_TRUE(view);
    const QList<FormObject> objects = view->controller().form()->objects;
    ASSERT_GE(objects.size(), 3);
    // A plain select starts the selection and the Shift one adds to it, so the pictures show two
    // selected objects.
    view->controller().select(objects.at(0).id, {});
    view->controller().select(objects.at(1).id, Qt::ShiftModifier);
    EXPECT_TRUE(view->toolbar()->pageButton()->isVisible());
    designer.grab(designer.window, QStringLiteral("form-designer-window"));
    designer.grab(view->canvas(), QStringLiteral("form-designer-canvas"));
    // Calls the controller directly instead of dragging the corner, which makes the window 300
    // narrower and 200 lower for the picture.
    view->controller().dragPreviewSize({-300, -200});
    designer.grab(designer.window, QStringLiteral("form-designer-preview"));
    // The preview has to end before the last picture, which is meant to show the palette at its
    // design size.
    view->controller().endPreview();
    designer.workspace().updateForm(QStringLiteral("Start"), [](FormDefinition &form) {
        form.background = DesignSheet::make(true).form.background;
        form.windowType = WindowType::palette;
    });
    designer.grab(designer.window, QStringLiteral("form-designer-dark-palette"));
}

} // namespace
} // namespace brevastol::test
