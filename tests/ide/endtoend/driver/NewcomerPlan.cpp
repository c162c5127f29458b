// What a newcomer does in the development environment, step by step, as the user driver
// plays it inside the real program (see UserDriver.h). The plan is chosen by
// BREVASTOL_DRIVER_PLAN: "newcomer" builds an application from nothing, "reopen" opens the
// project again after a restart and looks that everything is still there.

#include "UserDriver.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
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

QWidget *welcomeWindow()
{
    return windowTitled(QStringLiteral("Welcome to Brevastol"));
}

void planNewcomer(UserDriver &user)
{
    user.step(QStringLiteral("the welcome window"));
    user.waitFor(QStringLiteral("the welcome window"), [] { return welcomeWindow() != nullptr; });
    user.pause(300);
    user.screen(QStringLiteral("01-welcome.png"), welcomeWindow);
}

// The project window of the project called so.
QWidget *projectWindow(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits("QMainWindow") && window->windowTitle().contains(name))
            return window;
    return nullptr;
}

// A visible line field of a window, known by the name it gives assistive technology.
QLineEdit *fieldNamed(const QString &accessibleName)
{
    return visibleWidget<QLineEdit>([&](QLineEdit *field) { return field->accessibleName() == accessibleName; });
}

// Clicks into the field, selects what it holds and types over it.
void typeInto(QLineEdit *field, const QString &text)
{
    click(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// The name field a card opens on the canvas.
QLineEdit *cardNameField()
{
    return visibleWidget<QLineEdit>([](QLineEdit *field) { return field->graphicsProxyWidget() != nullptr; });
}

// The schema canvas, and the card of a table on it.
QGraphicsView *canvas()
{
    return visibleWidget<QGraphicsView>();
}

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
    return canvas()->mapFromScene(item->mapToScene(point));
}

// The row of a list (a list widget's or a list view's) showing the text, and a click on it.
QModelIndex listRow(const QString &text, QAbstractItemView **in = nullptr)
{
    for (QAbstractItemView *view : visibleWidgets<QAbstractItemView>()) {
        QAbstractItemModel *model = view->model();
        if (!model)
            continue;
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
    view->scrollTo(row);
    click(view->viewport(), view->visualRect(row).center());
}

QCheckBox *checkBoxReading(const QString &text)
{
    return visibleWidget<QCheckBox>([&](QCheckBox *box) { return shownText(box->text()) == text; });
}

void rightClickRow(const QString &text)
{
    QAbstractItemView *view = nullptr;
    const QModelIndex row = listRow(text, &view);
    view->scrollTo(row);
    rightClick(view->viewport(), view->visualRect(row).center());
}

// A tab of a tab bar, by its title.
void clickTab(const QString &title)
{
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

// A check box takes a click on its box or its text, not on the empty end of a wide row.
void clickBox(QCheckBox *box)
{
    click(box, QPoint(box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) / 2 + 1, box->height() / 2));
}

// The link handle on a card: the small circle at its edge that says what it does.
QGraphicsObject *linkHandle(QGraphicsObject *card)
{
    for (QGraphicsItem *item : card->childItems())
        if (item->toolTip() == QStringLiteral("Drag onto another table to connect them"))
            return item->toGraphicsObject();
    return nullptr;
}

// A drag with the left button, in small steps, as a hand moves.
void drag(QWidget *widget, QPoint from, QPoint to)
{
    bringToFront(widget);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step) {
        QTest::mouseMove(widget, from + (to - from) * step / steps, 15);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to, 30);
}

void planExplore(UserDriver &user)
{
    planNewcomer(user);
    user.step(QStringLiteral("a new empty project"));
    user.waitFor(QStringLiteral("the New Project button"), [] { return buttonReading(QStringLiteral("New Project"), welcomeWindow()); });
    user.deed(QStringLiteral("click New Project"), [] { click(buttonReading(QStringLiteral("New Project"), welcomeWindow())); });
    user.waitFor(QStringLiteral("the project's name field"), [] { return fieldNamed(QStringLiteral("Name")) != nullptr; });
    user.screen(QStringLiteral("02-new-project.png"));
    user.deed(QStringLiteral("name the project"), [] { typeInto(fieldNamed(QStringLiteral("Name")), QStringLiteral("Contacts Book")); });
    user.waitFor(QStringLiteral("Choose Location…"), [] { return buttonReading(QStringLiteral("Choose Location…")) != nullptr; });
    user.deed(QStringLiteral("click Choose Location…"), [] { click(buttonReading(QStringLiteral("Choose Location…"))); });
    user.waitFor(QStringLiteral("the folder panel"), [] { return buttonReading(QStringLiteral("Create Here")) != nullptr; });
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
    user.deed(QStringLiteral("right-click the card's title"), [] {
        rightClick(canvas()->viewport(), onCanvas(card(QStringLiteral("table1")), {60, 12}));
    });
    user.choosePopupItem(QStringLiteral("Rename Table…"));
    user.waitFor(QStringLiteral("the new table's name field"), [] { return cardNameField() != nullptr; });
    user.screen(QStringLiteral("04-table.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });
    user.deed(QStringLiteral("name the table"), [] {
        QLineEdit *field = cardNameField();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("Contacts"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    user.waitFor(QStringLiteral("the Contacts card"), [] { return card(QStringLiteral("Contacts")) != nullptr; });
    user.pause(300);
    user.screen(QStringLiteral("05-table.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });

    user.step(QStringLiteral("the fields of Contacts"));
    user.deed(QStringLiteral("click the field name"), [] { click(canvas()->viewport(), onCanvas(card(QStringLiteral("Contacts")), {100, 48})); });
    user.waitFor(QStringLiteral("the field editor"), [] { return visibleWidget<QDialog>() != nullptr; });
    user.pause(300);
    for (const QString &name : {QStringLiteral("email"), QStringLiteral("phone"), QStringLiteral("city")}) {
        user.deed(QStringLiteral("click Add a field"), [] { click(buttonReading(QStringLiteral("Add a field"))); });
        user.choosePopupItem(QStringLiteral("Field"));
        user.waitFor(QStringLiteral("a new field"), [] {
            auto *field = controlLabelled<QLineEdit>(QStringLiteral("Name"));
            return field && field->text() != QLatin1String("name");
        });
        user.deed(QStringLiteral("name the field ") + name, [name] {
            auto *field = controlLabelled<QLineEdit>(QStringLiteral("Name"));
            typeInto(field, name);
            QTest::keyClick(field, Qt::Key_Return);
        });
        user.waitFor(QStringLiteral("the field ") + name, [name] { return listRow(name).isValid(); });
    }
    user.deed(QStringLiteral("choose email"), [] { clickRow(QStringLiteral("email")); });
    user.waitFor(QStringLiteral("email's settings"), [] {
        auto *field = controlLabelled<QLineEdit>(QStringLiteral("Name"));
        return field && field->text() == QLatin1String("email");
    });
    user.deed(QStringLiteral("make email required"), [] { clickBox(checkBoxReading(QStringLiteral("Required"))); });
    user.waitFor(QStringLiteral("email required"), [] { return checkBoxReading(QStringLiteral("Required"))->isChecked(); });
    user.pause(300);
    user.screen(QStringLiteral("06-fields.png"), [] { return visibleWidget<QDialog>(); });
    user.deed(QStringLiteral("click Done"), [] { click(buttonReading(QStringLiteral("Done"))); });
    user.waitFor(QStringLiteral("the field editor to close"), [] { return visibleWidget<QDialog>() == nullptr; });

    user.step(QStringLiteral("a table called Calls, linked to Contacts"));
    user.deed(QStringLiteral("click the canvas's add button"), [] {
        click(visibleWidget<QToolButton>([](QToolButton *button) { return button->objectName() == QLatin1String("plus"); }));
    });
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
        const QPoint from = onCanvas(handle, handle->boundingRect().center());
        QGraphicsObject *target = card(QStringLiteral("Calls"));
        const QPoint to = onCanvas(target, {100, 40});
        drag(viewport, from, to);
    });
    user.waitFor(QStringLiteral("the Connect Tables sheet"), [] { return windowTitled(QStringLiteral("Connect Tables")) != nullptr; });
    user.pause(300);
    user.screen(QStringLiteral("07-connect.png"), [] { return windowTitled(QStringLiteral("Connect Tables")); });
    user.deed(QStringLiteral("click Connect"), [] { click(buttonReading(QStringLiteral("Connect"), windowTitled(QStringLiteral("Connect Tables")))); });
    user.waitFor(QStringLiteral("the sheet to close"), [] { return windowTitled(QStringLiteral("Connect Tables")) == nullptr; });
    user.pause(500);
    user.screen(QStringLiteral("08-schema.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });

    for (const auto &[assistant, picture] : {std::pair{QStringLiteral("Entry Form Assistant…"), QStringLiteral("09-entry-form.png")},
                                             std::pair{QStringLiteral("List Assistant…"), QStringLiteral("10-list-form.png")}}) {
        user.step(QStringLiteral("a form from ") + assistant);
        user.deed(QStringLiteral("right-click Contacts in the navigator"), [] { rightClickRow(QStringLiteral("Contacts")); });
        user.choosePopupItem(assistant);
        user.waitFor(QStringLiteral("the generator sheet"), [] { return buttonReading(QStringLiteral("Create")) != nullptr; });
        user.pause(300);
        user.screen(picture, [] { return buttonReading(QStringLiteral("Create"))->window(); });
        user.deed(QStringLiteral("click Create"), [] { click(buttonReading(QStringLiteral("Create"))); });
        user.waitFor(QStringLiteral("the sheet to close"), [] { return buttonReading(QStringLiteral("Create")) == nullptr; });
    }
    user.pause(500);
    user.screen(QStringLiteral("11-form.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });

    user.step(QStringLiteral("an object moved and its label changed"));
    user.deed(QStringLiteral("click the ContactSheet tab"), [] { clickTab(QStringLiteral("ContactSheet")); });
    user.pause(500);
    user.screen(QStringLiteral("12-sheet.png"), [] { return projectWindow(QStringLiteral("Contacts Book")); });
}

} // namespace

extern "C" Q_DECL_EXPORT void qt_testability_init()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Made once, for the life of the program, from its event loop.
    QTimer::singleShot(0, [environment] {
        auto *user = new UserDriver(environment.value(QStringLiteral("BREVASTOL_DRIVER_OUT")),
                                    environment.value(QStringLiteral("BREVASTOL_DRIVER_SCREENS")));
        const QString plan = environment.value(QStringLiteral("BREVASTOL_DRIVER_PLAN"), QStringLiteral("newcomer"));
        if (plan == QLatin1String("newcomer"))
            planNewcomer(*user);
        else if (plan == QLatin1String("explore"))
            planExplore(*user);
        else
            user->fail(QStringLiteral("there is no plan called %1").arg(plan));
        user->note(QStringLiteral("done"));
        // As a user ends the program: Ctrl+Q in whichever window is in front.
        user->deed(QStringLiteral("quit"), [] {
            QWidget *front = QApplication::activeWindow();
            if (!front)
                front = visibleWidget<QWidget>([](QWidget *widget) { return widget->isWindow(); });
            QTest::keyClick(front, Qt::Key_Q, Qt::ControlModifier);
        });
        user->start();
    });
}
