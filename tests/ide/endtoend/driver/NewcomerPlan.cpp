// What a newcomer does in the development environment, step by step, as the user driver
// plays it inside the real program (see UserDriver.h). The plan is chosen by
// BREVASTOL_DRIVER_PLAN: "newcomer" builds an application from nothing, "reopen" opens the
// project again after a restart and looks that everything is still there.

#include "UserDriver.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QToolBar>
#include <QTreeView>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QGraphicsObject>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QProcessEnvironment>

using namespace newcomer;

namespace {

// Found by its exact title, so the title in the program and the one here have to change together.
// The function is also handed to screen(), which can then look the window up when the picture is
// taken.
QWidget *welcomeWindow()
{
    return windowTitled(QStringLiteral("Welcome to Brevastol"));
}

// The project window of the project called so.
QWidget *projectWindow(const QString &name)
{
    // The title need only contain the project's name, so it may carry more text. Asking for a
    // QMainWindow keeps out dialogs that mention the project.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits("QMainWindow") && window->windowTitle().contains(name))
            return window;
    return nullptr;
}

// A visible line field of a window, known by the name it gives assistive technology.
QLineEdit *fieldNamed(const QString &accessibleName)
{
    // Compares the whole accessible name, so "Name" does not find a field called "Table Name".
    return visibleWidget<QLineEdit>([&](QLineEdit *field) { return field->accessibleName() == accessibleName; });
}

// Clicks into the field, selects what it holds and types over it.
void typeInto(QLineEdit *field, const QString &text)
{
    // The field must exist, so the plans wait for it first. Nothing here presses Return; a caller
    // whose field takes its value on Return sends that key itself.
    click(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// The name field a card opens on the canvas.
QLineEdit *cardNameField()
{
    // A line edit placed directly in a graphics scene has a proxy widget, while an ordinary one in
    // a window returns null. That tells the card's field from the others on screen.
    return visibleWidget<QLineEdit>([](QLineEdit *field) { return field->graphicsProxyWidget() != nullptr; });
}

// The schema canvas, and the card of a table on it.
QGraphicsView *canvas()
{
    // Asks for no name, so it counts on the schema canvas being the graphics view that is visible
    // at that moment.
    return visibleWidget<QGraphicsView>();
}

// Cards are known by the object name "tableCard." plus the table's name, so a renamed table is
// found under its new name. The plans use this to see that a rename went through.
QGraphicsObject *card(const QString &table)
{
    QGraphicsView *view = canvas();
    if (!view || !view->scene())
        return nullptr;
    for (QGraphicsItem *item : view->scene()->items())
        if (QGraphicsObject *object = item->toGraphicsObject(); object && object->objectName() == QStringLiteral("tableCard.") + table)
            return object;
    return nullptr;
}

// Where a point of a card (in the card's own coordinates) lies on the canvas's viewport.
QPoint onCanvas(QGraphicsObject *item, QPointF point)
{
    // Goes from card to scene to viewport, so the point stays right when the canvas is scrolled or
    // zoomed or the card has moved.
    return canvas()->mapFromScene(item->mapToScene(point));
}

// The row of a list (a list widget's or a list view's) showing the text, and a click on it.
QModelIndex listRow(const QString &text, QAbstractItemView **in = nullptr)
{
    // The first view with a match wins. The output parameter is set on a hit and left alone
    // otherwise, so callers start with null and read null as "not found".
    for (QAbstractItemView *view : visibleWidgets<QAbstractItemView>()) {
        QAbstractItemModel *model = view->model();
        if (!model)
            continue;
        // Searches the model from the view's root downwards and stops at one hit. The match is on
        // the whole text, so "Contacts" does not find "ContactList". Because it asks the model and
        // not the screen, the row may be scrolled out of sight.
        const QModelIndexList found =
            model->match(model->index(0, 0, view->rootIndex()), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) {
            if (in)
                *in = view;
            return found.first();
        }
    }
    return {};
}

void clickRow(const QString &text)
{
    QAbstractItemView *view = nullptr;
    const QModelIndex row = listRow(text, &view);
    // The lines after this use the view, so they count on failDeed() not returning.
    if (!view)
        failDeed(QStringLiteral("no list shows “%1”").arg(text));
    // Scrolling comes first because visualRect() gives the row's place as it is now. That
    // rectangle is in viewport coordinates, so the click goes to the viewport and not to the view.
    view->scrollTo(row);
    click(view->viewport(), view->visualRect(row).center());
}

QCheckBox *checkBoxReading(const QString &text)
{
    return visibleWidget<QCheckBox>([&](QCheckBox *box) { return shownText(box->text()) == text; });
}

// Finds the row as clickRow() does, but with the right button, to open the popup from which
// choosePopupItem() then picks.
void rightClickRow(const QString &text)
{
    QAbstractItemView *view = nullptr;
    const QModelIndex row = listRow(text, &view);
    if (!view)
        failDeed(QStringLiteral("no list shows “%1”").arg(text));
    view->scrollTo(row);
    rightClick(view->viewport(), view->visualRect(row).center());
}

// A tab of a tab bar, by its title.
void clickTab(const QString &title)
{
    // Tries a button with this accessible name first and then the ordinary tab bars. If neither
    // has the title nothing is clicked, and it is the next wait in the plan that runs out.
    if (auto *tab = visibleWidget<QAbstractButton>([&](QAbstractButton *button) { return button->accessibleName() == title; })) {
        click(tab);
        return;
    }
    for (QTabBar *bar : visibleWidgets<QTabBar>())
        for (int index = 0; index < bar->count(); ++index)
            if (shownText(bar->tabText(index)) == title) {
                click(bar, bar->tabRect(index).center());
                return;
            }
}

// A row of the form inspector's object list, by the object's name.
QWidget *objectRow(const QString &name)
{
    // inherits() compares class names as text, so the plan needs no header of the program. The
    // name must include the namespace, and renaming the class in the program means changing it
    // here.
    return visibleWidget<QWidget>([&](QWidget *widget) { return widget->inherits("brevastol::FormObjectListRow") && widget->accessibleName() == name; });
}

// Scrolls the panel holding the widget until it is in view, as the wheel would.
void scrollTo(QWidget *widget)
{
    // Goes on up to the window instead of stopping at the first scroll area, so a panel nested in
    // another is brought into view at both levels. Events are processed after each scroll so that
    // positions are current before the click that follows.
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            area->ensureWidgetVisible(widget);
            QApplication::processEvents();
        }
}

QPlainTextEdit *codeEditor()
{
    // The class check matters because the program may show other plain text edits, such as a
    // console.
    return visibleWidget<QPlainTextEdit>([](QPlainTextEdit *editor) { return editor->inherits("brevastol::CodeEditor"); });
}

// The start script the newcomer writes, line by line as typed (the editor closes brackets
// and quotes itself and steps over a closer typed again).
QStringList startScript()
{
    // The breakpoint is set on the third line, so "greeting" already has its value when the
    // program pauses there. NewcomerTests.cpp compares the saved script with the same three lines
    // and waits for the same greeting, so a change here has to be made there too.
    return {QStringLiteral("forms.open(\"ContactList\");"), QStringLiteral("const greeting = \"Contacts Book started\";"),
            QStringLiteral("log(greeting);")};
}

QWidget *debugBar()
{
    // The plan takes the visible bar as the sign that debugging has begun, and looks for the
    // Continue button inside it.
    return visibleWidget<QWidget>([](QWidget *widget) { return widget->inherits("brevastol::DebugBar"); });
}

// A click in the breakpoint margin beside a line (counted from 1) of the script editor.
void clickMargin(int line)
{
    // The script editor has to be open and the line in view, since the click goes to where the
    // line is drawn.
    QPlainTextEdit *editor = codeEditor();
    QWidget *margin = nullptr;
    for (QWidget *child : editor->findChildren<QWidget *>())
        if (child->inherits("brevastol::BreakpointGutter"))
            margin = child;
    const QRect shown = editor->cursorRect(QTextCursor(editor->document()->findBlockByNumber(line - 1)));
    const QPoint at = margin->mapFromGlobal(editor->viewport()->mapToGlobal(shown.center()));
    click(margin, QPoint(margin->width() / 2, at.y()));
}

// An enabled button of the project window's toolbar.
QAbstractButton *toolbarButton(const QString &text)
{
    // The check for an enabled button lets the plans read state from the toolbar: no enabled Stop
    // means that nothing runs, no enabled Save that nothing is left to save. The check of the
    // parent keeps out buttons of the same text in sheets and panels.
    return visibleWidget<QAbstractButton>([&](QAbstractButton *button) {
        return button->isEnabled() && shownText(button->text()) == text && qobject_cast<QToolBar *>(button->parentWidget());
    });
}

// How many console lines hold the text.
int consoleCount(const QString &text)
{
    // Looks at the top-level rows of the visible lists and trees, in their first column, not at
    // the console alone. The text asked for must therefore not appear in another list on screen.
    int count = 0;
    for (QAbstractItemView *view : visibleWidgets<QAbstractItemView>())
        if (view->inherits("QListView") || view->inherits("QTreeView"))
            if (QAbstractItemModel *model = view->model())
                for (int row = 0; row < model->rowCount(); ++row)
                    count += model->index(row, 0).data().toString().contains(text) ? 1 : 0;
    return count;
}

// Whether the console pane shows a line holding the text.
bool consoleShows(const QString &text)
{
    for (QAbstractItemView *view : visibleWidgets<QAbstractItemView>())
        if (view->inherits("QListView") || view->inherits("QTreeView"))
            if (QAbstractItemModel *model = view->model())
                for (int row = 0; row < model->rowCount(); ++row)
                    if (model->index(row, 0).data().toString().contains(text))
                        return true;
    // The code editor is left out because the start script itself contains the greeting. Otherwise
    // the wait for the log line would be met before the script had logged anything.
    for (QPlainTextEdit *edit : visibleWidgets<QPlainTextEdit>())
        if (edit->toPlainText().contains(text) && !edit->inherits("brevastol::CodeEditor"))
            return true;
    return false;
}

QWidget *menuPanel()
{
    return visibleWidget<QWidget>([](QWidget *widget) { return widget->inherits("brevastol::MenuPanel"); });
}

// The field naming an item in the open menu.
QLineEdit *menuItemField()
{
    // Null both when the menu is closed and when no item is being named, so the plan can wait for
    // null to see that a name was accepted.
    QWidget *panel = menuPanel();
    if (!panel)
        return nullptr;
    for (QLineEdit *field : panel->findChildren<QLineEdit *>())
        if (field->isVisible())
            return field;
    return nullptr;
}

// A check box takes a click on its box or its text, not on the empty end of a wide row.
void clickBox(QCheckBox *box)
{
    // Aims at the middle of the indicator, which sits at the left: an indicator 16 wide is clicked
    // at x = 9.
    click(box, QPoint(box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) / 2 + 1, box->height() / 2));
}

// The link handle on a card: the small circle at its edge that says what it does.
QGraphicsObject *linkHandle(QGraphicsObject *card)
{
    // The handle is recognised by its tooltip among the card's direct children, so this text must
    // equal the program's wording exactly.
    for (QGraphicsItem *item : card->childItems())
        if (item->toolTip() == QStringLiteral("Drag onto another table to connect them"))
            return item->toGraphicsObject();
    return nullptr;
}

// A drag with the left button, in small steps, as a hand moves.
void drag(QWidget *widget, QPoint from, QPoint to)
{
    // Both points are in the widget's own coordinates.
    bringToFront(widget);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step) {
        // Each point is worked out from the start, so rounding does not add up. Over 240 pixels
        // the moves land at 20, 40 and so on up to 240, and the last one is exactly the end point.
        // The delays make the drag last about 180 ms.
        QTest::mouseMove(widget, from + (to - from) * step / steps, 15);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to, 30);
}

// The calls here line up steps that are played after start(), when the windows come and go.
// Widgets are therefore looked up inside the lambdas at the moment of use, and what a lambda needs
// from a loop is captured by value. The usual pattern is a wait for a control, then the deed that
// uses it, because the deeds mostly use what they look up without testing for null.
void planNewcomer(UserDriver &user)
{
    user.step(QStringLiteral("the welcome window"));
    user.waitFor(QStringLiteral("the welcome window"), [] { return welcomeWindow() != nullptr; });
    user.pause(300);
    user.screen(QStringLiteral("01-welcome.png"), welcomeWindow);

    user.step(QStringLiteral("a new empty project"));
    user.waitFor(QStringLiteral("the New Project button"), [] { return buttonReading(QStringLiteral("New Project"), welcomeWindow()); });
    user.deed(QStringLiteral("click New Project"), [] { click(buttonReading(QStringLiteral("New Project"), welcomeWindow())); });
    user.waitFor(QStringLiteral("the project's name field"), [] { return fieldNamed(QStringLiteral("Name")) != nullptr; });
    user.screen(QStringLiteral("02-new-project.png"));
    // This name returns throughout: in the project window's title, in the folder "Contacts
    // Book.brevastol" that the test opens, and in the name of the built application.
    user.deed(QStringLiteral("name the project"), [] { typeInto(fieldNamed(QStringLiteral("Name")), QStringLiteral("Contacts Book")); });
    user.waitFor(QStringLiteral("Choose Location…"), [] { return buttonReading(QStringLiteral("Choose Location…")) != nullptr; });
    user.deed(QStringLiteral("click Choose Location…"), [] { click(buttonReading(QStringLiteral("Choose Location…"))); });
    user.waitFor(QStringLiteral("the folder panel"), [] { return buttonReading(QStringLiteral("Create Here")) != nullptr; });
    // "fileNameEdit" is the object name of the name field in Qt's own file dialog. The home folder
    // is the private one the test set through HOME, so the project lands where the test looks for
    // it.
    user.deed(QStringLiteral("type the home folder"), [] {
        typeInto(visibleWidget<QLineEdit>([](QLineEdit *field) { return field->objectName() == QLatin1String("fileNameEdit"); }),
                 QDir::homePath());
    });
    user.deed(QStringLiteral("click Create Here"), [] { click(buttonReading(QStringLiteral("Create Here"))); });
    user.waitFor(QStringLiteral("the project window"), [] { return projectWindow(QStringLiteral("Contacts Book")) != nullptr; });
    user.pause(500);
    user.screen(QStringLiteral("03-project.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });

    user.step(QStringLiteral("a table called Contacts"));
    user.deed(QStringLiteral("click Add Table"), [] { click(buttonReading(QStringLiteral("Add Table"))); });
    user.waitFor(QStringLiteral("the card of table1"), [] { return card(QStringLiteral("table1")) != nullptr; });
    // The point is in the card's own coordinates, 12 below its top, where the title is.
    user.deed(QStringLiteral("right-click the card's title"), [] {
        rightClick(canvas()->viewport(), onCanvas(card(QStringLiteral("table1")), {60, 12}));
    });
    user.choosePopupItem(QStringLiteral("Rename Table…"));
    user.waitFor(QStringLiteral("the new table's name field"), [] { return cardNameField() != nullptr; });
    user.screen(QStringLiteral("04-table.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });
    // The field is already open for typing, so no click is needed. Ctrl+A makes the new name
    // replace the old one, and Return hands it over.
    user.deed(QStringLiteral("name the table"), [] {
        QLineEdit *field = cardNameField();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("Contacts"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    // The card can be found under this name only after the rename has taken effect.
    user.waitFor(QStringLiteral("the Contacts card"), [] { return card(QStringLiteral("Contacts")) != nullptr; });
    user.pause(300);
    user.screen(QStringLiteral("05-table.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });

    user.step(QStringLiteral("the fields of Contacts"));
    // Clicks the row of the field called "name", which the new table already has. That is why the
    // test expects four fields although the loop below adds three.
    user.deed(QStringLiteral("click the field name"), [] { click(canvas()->viewport(), onCanvas(card(QStringLiteral("Contacts")), {100, 48})); });
    user.waitFor(QStringLiteral("the field editor"), [] { return visibleWidget<QDialog>() != nullptr; });
    user.pause(300);
    for (const QString &name : {QStringLiteral("email"), QStringLiteral("phone"), QStringLiteral("city")}) {
        user.deed(QStringLiteral("click Add a field"), [] { click(buttonReading(QStringLiteral("Add a field"))); });
        user.choosePopupItem(QStringLiteral("Field"));
        user.waitFor(QStringLiteral("a new field"), [] {
            auto *field = controlLabelled<QLineEdit>(QStringLiteral("Name"));
            // In the first round the box reads "name" until the new field is chosen. Typing before
            // that would rename the existing field.
            return field && field->text() != QLatin1String("name");
        });
        user.deed(QStringLiteral("name the field ") + name, [name] {
            auto *field = controlLabelled<QLineEdit>(QStringLiteral("Name"));
            typeInto(field, name);
            QTest::keyClick(field, Qt::Key_Return);
        });
        user.waitFor(QStringLiteral("the field ") + name, [name] { return listRow(name).isValid(); });
    }
    // The last field added was city, so email has to be chosen again before its settings are
    // changed.
    user.deed(QStringLiteral("choose email"), [] { clickRow(QStringLiteral("email")); });
    // Waits until the settings shown are email's; otherwise the click on Required could reach
    // another field. The test checks that email is required and phone is not.
    user.waitFor(QStringLiteral("email's settings"), [] {
        auto *field = controlLabelled<QLineEdit>(QStringLiteral("Name"));
        return field && field->text() == QLatin1String("email");
    });
    user.deed(QStringLiteral("make email required"), [] { clickBox(checkBoxReading(QStringLiteral("Required"))); });
    user.waitFor(QStringLiteral("email required"), [] { return checkBoxReading(QStringLiteral("Required"))->isChecked(); });
    user.pause(300);
    user.screen(QStringLiteral("06-fields.png"), [] { return visibleWidget<QDialog>(); });
    user.deed(QStringLiteral("click Done"), [] { click(buttonReading(QStringLiteral("Done"))); });
    // The next waits for a dialog accept whichever one is visible, so this one has to be gone
    // first.
    user.waitFor(QStringLiteral("the field editor to close"), [] { return visibleWidget<QDialog>() == nullptr; });

    user.step(QStringLiteral("a table called Calls, linked to Contacts"));
    user.deed(QStringLiteral("click the canvas's add button"), [] {
        click(visibleWidget<QToolButton>([](QToolButton *button) { return button->objectName() == QLatin1String("plus"); }));
    });
    // The first table has been renamed, so "table1" is free again and now means the second one.
    user.waitFor(QStringLiteral("a second card"), [] { return card(QStringLiteral("table1")) != nullptr; });
    user.deed(QStringLiteral("right-click the new card's title"), [] {
        rightClick(canvas()->viewport(), onCanvas(card(QStringLiteral("table1")), {60, 12}));
    });
    user.choosePopupItem(QStringLiteral("Rename Table…"));
    user.waitFor(QStringLiteral("the new table's name field"), [] { return cardNameField() != nullptr; });
    user.deed(QStringLiteral("name the table Calls"), [] {
        QLineEdit *field = cardNameField();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("Calls"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    user.waitFor(QStringLiteral("the Calls card"), [] { return card(QStringLiteral("Calls")) != nullptr; });
    user.pause(300);
    user.deed(QStringLiteral("drag Contacts' link handle onto Calls"), [] {
        QGraphicsObject *handle = linkHandle(card(QStringLiteral("Contacts")));
        QWidget *viewport = canvas()->viewport();
        // Both ends are turned into viewport coordinates before the button goes down, since the
        // drag is played on the viewport and not on the cards.
        const QPoint from = onCanvas(handle, handle->boundingRect().center());
        QGraphicsObject *target = card(QStringLiteral("Calls"));
        const QPoint to = onCanvas(target, {100, 40});
        drag(viewport, from, to);
    });
    user.waitFor(QStringLiteral("the Connect Tables sheet"), [] { return windowTitled(QStringLiteral("Connect Tables")) != nullptr; });
    user.pause(300);
    user.screen(QStringLiteral("07-connect.png"), [] { return windowTitled(QStringLiteral("Connect Tables")); });
    // The button is looked for inside the sheet, so the same text in another window cannot be
    // taken for it.
    user.deed(QStringLiteral("click Connect"), [] { click(buttonReading(QStringLiteral("Connect"), windowTitled(QStringLiteral("Connect Tables")))); });
    user.waitFor(QStringLiteral("the sheet to close"), [] { return windowTitled(QStringLiteral("Connect Tables")) == nullptr; });
    user.pause(500);
    user.screen(QStringLiteral("08-schema.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });

    // Both rounds start from Contacts. The plan types no form names, yet later steps, the start
    // script and the test rely on the results being called ContactSheet and ContactList.
    for (const auto &[assistant, picture] : {std::pair{QStringLiteral("Entry Form Assistant…"), QStringLiteral("09-entry-form.png")},
                                             std::pair{QStringLiteral("List Assistant…"), QStringLiteral("10-list-form.png")}}) {
        user.step(QStringLiteral("a form from ") + assistant);
        user.deed(QStringLiteral("right-click Contacts in the navigator"), [] { rightClickRow(QStringLiteral("Contacts")); });
        user.choosePopupItem(assistant);
        user.waitFor(QStringLiteral("the generator sheet"), [] { return buttonReading(QStringLiteral("Create")) != nullptr; });
        user.pause(300);
        user.screen(picture, [] { return visibleWidget<QDialog>(); });
        user.deed(QStringLiteral("click Create"), [] { click(buttonReading(QStringLiteral("Create"))); });
        // The Create button stands for the sheet, so its absence means the sheet has closed. The
        // second round must not start earlier, or it would find the first sheet's button.
        user.waitFor(QStringLiteral("the sheet to close"), [] { return buttonReading(QStringLiteral("Create")) == nullptr; });
    }
    user.pause(500);
    user.screen(QStringLiteral("11-form.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });

    user.step(QStringLiteral("an object moved and its label changed"));
    user.deed(QStringLiteral("click the ContactSheet tab"), [] { clickTab(QStringLiteral("ContactSheet")); });
    user.waitFor(QStringLiteral("phone in the object list"), [] { return objectRow(QStringLiteral("phone")) != nullptr; });
    // Choosing the row selects the object on the form, which the arrow keys in the next deed then
    // move.
    user.deed(QStringLiteral("choose phone in the object list"), [] {
        QWidget *row = objectRow(QStringLiteral("phone"));
        scrollTo(row);
        click(row);
    });
    user.waitFor(QStringLiteral("phone's caption in the inspector"), [] { return controlLabelled<QLineEdit>(QStringLiteral("Caption")) != nullptr; });
    user.deed(QStringLiteral("nudge phone right and down on the canvas"), [] {
        // The local name hides canvas(), which is the schema's; this widget is the form
        // designer's.
        QWidget *canvas = visibleWidget<QWidget>([](QWidget *widget) { return widget->inherits("brevastol::FormDesignerCanvas"); });
        // Two presses with Alt move the object 20 to the right, 10 each, and the plain Down key
        // moves it by 5. The test compares phone's x with email's x + 20.
        QTest::keyClick(canvas, Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(canvas, Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(canvas, Qt::Key_Down);
    });
    user.deed(QStringLiteral("type the caption"), [] {
        // The caption may lie below the visible part of the inspector, so it is scrolled to before
        // it is clicked. Return commits the text, which the test and the reopen plan both look
        // for.
        auto *caption = controlLabelled<QLineEdit>(QStringLiteral("Caption"));
        scrollTo(caption);
        typeInto(caption, QStringLiteral("Telephone"));
        QTest::keyClick(caption, Qt::Key_Return);
    });
    user.pause(500);
    user.screen(QStringLiteral("12-sheet.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });

    user.step(QStringLiteral("a start script"));
    user.deed(QStringLiteral("click app.onStart.js in the navigator"), [] { clickRow(QStringLiteral("app.onStart.js")); });
    user.waitFor(QStringLiteral("the script editor"), [] { return codeEditor() != nullptr; });
    user.deed(QStringLiteral("type the script"), [] {
        QPlainTextEdit *editor = codeEditor();
        click(editor->viewport());
        // Empties the editor first, so the result does not depend on what the script held before.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        for (const QString &line : startScript()) {
            QTest::keyClicks(editor, line);
            // What the completion panel offers is not wanted here.
            QTest::keyClick(editor, Qt::Key_Escape);
            // Escape has to come before this key, so that Return ends the line instead of going to
            // an open completion panel.
            QTest::keyClick(editor, Qt::Key_Return);
        }
    });
    // Trimming drops the newline left by the last Return. The exact comparison also shows that the
    // brackets and quotes the editor closes by itself were stepped over and not doubled.
    user.waitFor(QStringLiteral("the script as typed"), [] { return codeEditor()->toPlainText().trimmed() == startScript().join(QLatin1Char('\n')); });
    user.pause(300);
    user.screen(QStringLiteral("13-script.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });

    user.step(QStringLiteral("a breakpoint, and debugging to it"));
    user.deed(QStringLiteral("click the margin beside line 3"), [] { clickMargin(3); });
    user.pause(200);
    user.deed(QStringLiteral("click Debug"), [] { click(buttonReading(QStringLiteral("Debug"))); });
    user.waitFor(QStringLiteral("the debug bar"), [] { return debugBar() != nullptr; });
    // A row called "greeting" shows that the program has really paused and its variables are
    // listed, which the debug bar alone does not.
    user.waitFor(QStringLiteral("greeting among the variables"), [] { return listRow(QStringLiteral("greeting")).isValid(); });
    user.pause(300);
    user.screen(QStringLiteral("14-paused.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });
    user.deed(QStringLiteral("click Continue"), [] { click(buttonReading(QStringLiteral("Continue"), debugBar())); });
    user.waitFor(QStringLiteral("the log line in the console"), [] { return consoleShows(QStringLiteral("Contacts Book started")); });
    user.pause(300);
    user.screen(QStringLiteral("15-continued.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });
    user.deed(QStringLiteral("click Stop in the toolbar"), [] { click(toolbarButton(QStringLiteral("Stop"))); });
    // Debugging must be over before the next step clicks Run.
    user.waitFor(QStringLiteral("the debugging to end"), [] { return !toolbarButton(QStringLiteral("Stop")); });

    user.step(QStringLiteral("a test run in the player"));
    user.deed(QStringLiteral("click Run in the toolbar"), [] { click(toolbarButton(QStringLiteral("Run"))); });
    // The line from the debugging session still counts, so a wait for one would be met at once.
    // The second comes from the player.
    user.waitFor(QStringLiteral("the player's log line in the console"),
                 [] { return consoleCount(QStringLiteral("Contacts Book started")) >= 2; }, 60000);
    user.pause(300);
    user.screen(QStringLiteral("16-test-run.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });
    user.deed(QStringLiteral("click Stop in the toolbar"), [] { click(toolbarButton(QStringLiteral("Stop"))); });
    user.waitFor(QStringLiteral("the test run to end"), [] { return !toolbarButton(QStringLiteral("Stop")); }, 30000);

    user.step(QStringLiteral("sample data"));
    user.deed(QStringLiteral("save with Ctrl+S"), [] { QTest::keyClick(projectWindow(QStringLiteral("Contacts Book")), Qt::Key_S, Qt::ControlModifier); });
    // The Save button is no longer enabled once the project is saved, and that is the sign waited
    // for.
    user.waitFor(QStringLiteral("the project saved"), [] { return !toolbarButton(QStringLiteral("Save")); }, 30000);
    user.chooseMenu([] { return projectWindow(QStringLiteral("Contacts Book")); }, QStringLiteral("Data"), QStringLiteral("Fill with Sample Data…"));
    user.waitFor(QStringLiteral("the sample-data sheet"), [] { return buttonReading(QStringLiteral("Fill")) != nullptr; });
    user.pause(300);
    user.screen(QStringLiteral("17-sample-data.png"), [] { return visibleWidget<QDialog>(); });
    user.deed(QStringLiteral("click Fill"), [] { click(buttonReading(QStringLiteral("Fill"))); });
    // The console line ending in "sample rows." is the sign that the filling is done. The test
    // later counts the rows of both tables in the development database.
    user.waitFor(QStringLiteral("the rows written"), [] { return consoleShows(QStringLiteral("sample rows.")); }, 30000);
    user.deed(QStringLiteral("close the sheet with Escape"), [] { QTest::keyClick(visibleWidget<QDialog>(), Qt::Key_Escape); });
    user.waitFor(QStringLiteral("the sheet closed"), [] { return visibleWidget<QDialog>() == nullptr; });

    user.step(QStringLiteral("a menu item"));
    user.deed(QStringLiteral("click Menu in the navigator"), [] { clickRow(QStringLiteral("Menu")); });
    user.waitFor(QStringLiteral("the open menu"), [] { return menuPanel() != nullptr; });
    // "+ Item" sits at the bottom left of the open menu.
    user.deed(QStringLiteral("click + Item"), [] { click(menuPanel(), QPoint(28, menuPanel()->height() - 15)); });
    user.waitFor(QStringLiteral("the new item's name field"), [] { return menuItemField() != nullptr; });
    user.deed(QStringLiteral("type the item's title"), [] {
        QLineEdit *title = menuItemField();
        QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(title, QStringLiteral("Show Contacts"));
        QTest::keyClick(title, Qt::Key_Return);
    });
    // The name field goes away when the title is accepted. The test then looks for "Show Contacts"
    // among the saved menus.
    user.waitFor(QStringLiteral("the item named"), [] { return menuItemField() == nullptr; });
    user.pause(500);
    user.screen(QStringLiteral("18-menu.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });

    user.step(QStringLiteral("a release build"));
    user.deed(QStringLiteral("click Release Build in the toolbar"), [] { click(toolbarButton(QStringLiteral("Release Build"))); });
    user.waitFor(QStringLiteral("the build sheet"), [] { return visibleWidget<QDialog>() != nullptr; });
    // "Build again" is the sign that the build has ended. It gets two minutes, far longer than the
    // waits for windows.
    user.waitFor(QStringLiteral("the build to end"), [] { return buttonReading(QStringLiteral("Build again")) != nullptr; }, 120000);
    user.pause(300);
    user.screen(QStringLiteral("19-build.png"), [] { return visibleWidget<QDialog>(); });
    // Looks inside the dialog, so a Done button elsewhere is not hit.
    user.deed(QStringLiteral("click Done"), [] { click(buttonReading(QStringLiteral("Done"), visibleWidget<QDialog>())); });
    user.waitFor(QStringLiteral("the build sheet closed"), [] { return visibleWidget<QDialog>() == nullptr; });

    user.step(QStringLiteral("save"));
    // The menu item was added after the earlier save. Without this one it would not be in the
    // folder when the program quits and the test opens the project.
    user.deed(QStringLiteral("save with Ctrl+S"), [] { QTest::keyClick(projectWindow(QStringLiteral("Contacts Book")), Qt::Key_S, Qt::ControlModifier); });
    user.waitFor(QStringLiteral("the project saved"), [] { return !toolbarButton(QStringLiteral("Save")); }, 30000);
}

// After a restart: the project opens again from the welcome window's list, with what was made.
void planReopen(UserDriver &user)
{
    user.step(QStringLiteral("the welcome window again"));
    user.waitFor(QStringLiteral("the welcome window"), [] { return welcomeWindow() != nullptr; });
    user.pause(300);
    user.screen(QStringLiteral("30-welcome-again.png"), welcomeWindow);
    // Captured by value in the steps below, because those run after this function has returned and
    // its locals are gone.
    auto recent = [] {
        return visibleWidget<QAbstractButton>([](QAbstractButton *button) { return button->accessibleName() == QLatin1String("Contacts Book"); });
    };
    user.waitFor(QStringLiteral("Contacts Book among the recent projects"), [recent] { return recent() != nullptr; });
    user.deed(QStringLiteral("click Contacts Book among the recent projects"), [recent] { click(recent()); });
    user.waitFor(QStringLiteral("the project window"), [] { return projectWindow(QStringLiteral("Contacts Book")) != nullptr; });
    user.pause(500);
    // Opening a project must not by itself count as a change, so no enabled Save button may
    // remain. The limit is short because nothing has to be written.
    user.waitFor(QStringLiteral("the project as saved, with nothing to save"), [] { return !toolbarButton(QStringLiteral("Save")); }, 3000);

    user.step(QStringLiteral("what was made is there"));
    for (const QString &row : {QStringLiteral("Calls"), QStringLiteral("Contacts"), QStringLiteral("app.onStart.js")})
        user.waitFor(row + QStringLiteral(" in the navigator"), [row] { return listRow(row).isValid(); });
    user.deed(QStringLiteral("click app.onStart.js in the navigator"), [] { clickRow(QStringLiteral("app.onStart.js")); });
    // Unlike in the first plan, nothing has waited for the editor yet, so it may still be null
    // while this is tried.
    user.waitFor(QStringLiteral("the start script as written"),
                 [] { return codeEditor() && codeEditor()->toPlainText().trimmed() == startScript().join(QLatin1Char('\n')); });
    user.deed(QStringLiteral("open Contacts in the navigator by its arrow"), [] {
        QAbstractItemView *view = nullptr;
        const QModelIndex contacts = listRow(QStringLiteral("Contacts"), &view);
        auto *tree = qobject_cast<QTreeView *>(view);
        // The cast gives null for a null view too, so a missing Contacts row also ends here.
        if (!tree)
            failDeed(QStringLiteral("the navigator is not a tree"));
        const QRect row = tree->visualRect(contacts);
        // A tree draws the arrow to the left of the row's own rectangle, inside the indentation.
        // Half an indentation to the left hits its middle: with an indentation of 20, that is 10
        // pixels before the row.
        click(tree->viewport(), QPoint(row.left() - tree->indentation() / 2, row.center().y()));
    });
    user.waitFor(QStringLiteral("ContactSheet in the navigator"), [] { return listRow(QStringLiteral("ContactSheet")).isValid(); });

    user.deed(QStringLiteral("click ContactSheet"), [] { clickRow(QStringLiteral("ContactSheet")); });
    user.waitFor(QStringLiteral("phone in the object list"), [] { return objectRow(QStringLiteral("phone")) != nullptr; });
    user.deed(QStringLiteral("choose phone in the object list"), [] {
        QWidget *row = objectRow(QStringLiteral("phone"));
        scrollTo(row);
        click(row);
    });
    // The inspector may not show the caption yet, so null means "not yet" here. The text proves
    // that the edit was saved and read back.
    user.waitFor(QStringLiteral("phone's caption, as typed before"), [] {
        auto *caption = controlLabelled<QLineEdit>(QStringLiteral("Caption"));
        return caption && caption->text() == QLatin1String("Telephone");
    });
    user.pause(300);
    user.screen(QStringLiteral("31-reopened.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });
    // Opening a group of the navigator is kept with the project.
    user.deed(QStringLiteral("save with Ctrl+S"), [] { QTest::keyClick(projectWindow(QStringLiteral("Contacts Book")), Qt::Key_S, Qt::ControlModifier); });
    // The program is quit right after this, so the save has to be finished first.
    user.waitFor(QStringLiteral("the project saved"), [] { return !toolbarButton(QStringLiteral("Save")); }, 30000);
}

// The built application, as its user first sees it: its first window, for the pictures.
void planApplication(UserDriver &user)
{
    user.step(QStringLiteral("the built application"));
    // Takes a visible top-level widget with a title, which passes over untitled helper windows
    // such as popups.
    auto shown = [] {
        return visibleWidget<QWidget>([](QWidget *widget) { return widget->isWindow() && !widget->windowTitle().isEmpty(); });
    };
    // The first window may take up to a minute, since the application has just been started.
    user.waitFor(QStringLiteral("its first window"), [shown] { return shown() != nullptr; }, 60000);
    user.pause(800);
    user.screen(QStringLiteral("20-application.png"), shown);
}

} // namespace

// Qt finds this function by its exact name when QT_LOAD_TESTABILITY is set, hence the C linkage
// and the export. It is called while the application object is still being set up, so it does
// nothing with windows and leaves the plan to the event loop.
extern "C" Q_DECL_EXPORT void qt_testability_init()
{
    // A copy taken before the variable is removed below. The lambda keeps it and reads the
    // driver's settings from it later.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The programs the development environment starts (the player of a test run, a built
    // application) are used as they are: the driver is not handed on to them.
    qunsetenv("QT_LOAD_TESTABILITY");
    // Made once, for the life of the program, from its event loop.
    QTimer::singleShot(0, [environment] {
        auto *user = new UserDriver(environment.value(QStringLiteral("BREVASTOL_DRIVER_OUT")),
                                    environment.value(QStringLiteral("BREVASTOL_DRIVER_SCREENS")));
        const QString plan = environment.value(QStringLiteral("BREVASTOL_DRIVER_PLAN"), QStringLiteral("newcomer"));
        if (plan == QLatin1String("application")) {
            // The one who started it ends it.
            planApplication(*user);
            // The test waits for this word in steps.log before it asks the application to end.
            user->note(QStringLiteral("done"));
            user->start();
            return;
        }
        if (plan == QLatin1String("newcomer"))
            planNewcomer(*user);
        else if (plan == QLatin1String("reopen"))
            planReopen(*user);
        else
            user->fail(QStringLiteral("there is no plan called %1").arg(plan));
        // Noted before Quit, since afterwards the program is gone. The test wants both this line
        // in the log and an exit code of 0.
        user->note(QStringLiteral("done"));
        // As a user ends the program: File ▸ Quit.
        user->chooseMenu([] { return projectWindow(QStringLiteral("Contacts Book")); }, QStringLiteral("File"), QStringLiteral("Quit"));
        // Sets the lined-up steps going, so it has to come after the last of them, Quit included.
        user->start();
    });
}
