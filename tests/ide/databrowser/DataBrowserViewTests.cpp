#include "BrowserFixture.h"
#include "Forms/Views/Lists/ListContainerView.h"
#include "Forms/Views/Lists/ListRecordTableView.h"
#include "Forms/Views/Lists/ListTableView.h"
#include "Forms/Views/Lists/RecordTableView.h"
#include "Kit/Views/EditorMasterDetail.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/SoftSegments.h"
#include "UsEnglishLocale.h"
#include "databrowser/DataBrowserModel.h"
#include "databrowser/DataBrowserView.h"
#include "databrowser/ListColumnDetail.h"
#include "databrowser/ListConfigurator.h"
#include "databrowser/RowActionDetail.h"
#include "shell/ApplicationController.h"
#include "workspace/UndoHistory.h"
#include "workspace/UserDefaults.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The shop with the program's controller, so editors get their context as in a window.
struct Desk : Shop {
    std::unique_ptr<ApplicationController> controller = makeController();

    std::unique_ptr<ApplicationController> makeController()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("settings")));
        UserDefaults::standard()->remove(ApplicationController::recentProjectsKey);
        ApplicationController::Environment environment;
        environment.dialogs = fakes.dialogs;
        environment.workspaceWindows = fakes.windowSystem();
        return std::make_unique<ApplicationController>(environment);
    }
    EditorRegistry::Context context() { return EditorRegistry::Context::of(*workspace, *controller); }
};

void grabWidget(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QTableView *tableOf(RecordTableView &table)
{
    return table.list().container().tableView();
}


} // namespace

TEST(DataBrowserView, UnlockAddAndDeleteInTheBrowser)
{
    UsEnglishLocale english;
    Desk desk;
    const EditorRegistry::Context context = desk.context();
    DataBrowserView view(context, QStringLiteral("Customers"));
    view.resize(1100, 520);
    view.show();
    desk.settle();
    ASSERT_TRUE(view.table());
    EXPECT_FALSE(view.addButton()->isEnabled());
    EXPECT_FALSE(view.deleteButton()->isEnabled());
    EXPECT_EQ(view.lockButton()->text(), QStringLiteral("Read only"));
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("0 records"));

    QTest::mouseClick(view.lockButton(), Qt::LeftButton);
    EXPECT_EQ(view.lockButton()->text(), QStringLiteral("Editing"));
    ASSERT_TRUE(view.addButton()->isEnabled());
    QTest::mouseClick(view.addButton(), Qt::LeftButton);
    QTest::mouseClick(view.addButton(), Qt::LeftButton);
    desk.settle();
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("2 records"));
    EXPECT_EQ(tableOf(*view.table())->model()->rowCount(), 2);
    grabWidget(view, QStringLiteral("data-browser"));

    // Both rows go in one transaction.
    tableOf(*view.table())->selectAll();
    desk.settle();
    ASSERT_EQ(view.model().selection().size(), 2);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("2 records \u00B7 2 selected"));
    ASSERT_TRUE(view.deleteButton()->isEnabled());
    QTest::mouseClick(view.deleteButton(), Qt::LeftButton);
    desk.settle();
    EXPECT_EQ(desk.session()->count(Query(QStringLiteral("Customers"))), 0);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("0 records"));
    EXPECT_FALSE(view.deleteButton()->isEnabled());

    view.showTab(EditorTab::data(QStringLiteral("Nowhere")));
    desk.settle();
    EXPECT_EQ(view.emptyState()->isVisible(), true);
    EXPECT_EQ(view.lockButton()->text(), QStringLiteral("Read only"));
}

TEST(ListConfigurator, ThePreviewFollowsTheColumnsAndAHeadingChoosesItsColumn)
{
    Desk desk;
    for (int i = 0; i < 3; ++i)
        desk.add(QStringLiteral("Orders"), {{QStringLiteral("number"), SQLiteValue::integer(i)},
                                            {QStringLiteral("label"), SQLiteValue::text(QStringLiteral("Order %1").arg(i))}});
    const EditorRegistry::Context context = desk.context();
    ListConfigurator sheet(context, QStringLiteral("OrderList"), QStringLiteral("all"));
    sheet.show();
    ListColumnDetailModel &columns = sheet.columnsPart()->model();
    columns.addColumn(QStringLiteral("number"));
    columns.addColumn(QStringLiteral("label"));
    columns.addColumn(QStringLiteral("customer.name"));
    desk.settle();
    ASSERT_TRUE(sheet.preview());
    EXPECT_EQ(tableOf(*sheet.preview())->model()->rowCount(), 3);
    grabWidget(sheet, QStringLiteral("list-configurator-columns"));

    // A new column shows in the preview at once.
    EXPECT_EQ(tableOf(*sheet.preview())->model()->columnCount(), 3);
    columns.removeChosen();
    desk.settle();
    EXPECT_EQ(tableOf(*sheet.preview())->model()->columnCount(), 2);
    EXPECT_TRUE(desk.workspace->undoHistory().undoStack().isEmpty());

    sheet.model().setPart(ListConfiguratorModel::Part::behavior);
    sheet.model().previewHeaderClicked(QStringLiteral("label"));
    EXPECT_EQ(sheet.model().part(), ListConfiguratorModel::Part::columns);
    EXPECT_EQ(sheet.columnsPart()->headingField()->text(), QStringLiteral("Label"));
}

TEST(ListConfigurator, AScriptButtonIsWrittenAndOpened)
{
    Desk desk;
    const EditorRegistry::Context context = desk.context();
    ListConfigurator sheet(context, QStringLiteral("OrderList"), QStringLiteral("all"));
    sheet.show();
    sheet.partPicker()->setValue(QStringLiteral("actions"));
    sheet.model().setPart(ListConfiguratorModel::Part::actions);
    desk.settle();
    RowActionDetail &buttons = *sheet.buttonsPart();
    ASSERT_TRUE(buttons.addScriptButton()->isVisible());
    grabWidget(sheet, QStringLiteral("list-configurator-buttons-empty"));
    QTest::mouseClick(buttons.addScriptButton(), Qt::LeftButton);
    desk.settle();
    ASSERT_TRUE(buttons.scriptNameField()->isVisible());
    buttons.scriptNameField()->selectAll();
    QTest::keyClicks(buttons.scriptNameField(), QStringLiteral("remind"));
    EXPECT_EQ(buttons.model().actions().first().scriptName, QStringLiteral("remind"));
    EXPECT_EQ(buttons.writeButton()->text(), QStringLiteral("Write it\u2026"));
    grabWidget(sheet, QStringLiteral("list-configurator-buttons"));
    QTest::mouseClick(buttons.writeButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(desk.workspace->editorTabs().activeTab(), EditorTab::formScript(QStringLiteral("OrderList"), QStringLiteral("all.remind.js")));
    EXPECT_TRUE(desk.workspace->scriptHasCode(QStringLiteral("OrderList"), QStringLiteral("all.remind.js")));

    ListConfigurator again(context, QStringLiteral("OrderList"), QStringLiteral("all"));
    again.model().setPart(ListConfiguratorModel::Part::behavior);
    again.show();
    desk.settle();
    grabWidget(again, QStringLiteral("list-configurator-behavior"));
    ListConfigurator related(context, QStringLiteral("CustomerCard"), QStringLiteral("orders"));
    related.show();
    desk.settle();
    grabWidget(related, QStringLiteral("list-configurator-nothing-chosen"));
}

TEST(ListConfigurator, DraggingAHeadingInThePreviewReordersTheColumns)
{
    Desk desk;
    for (int i = 0; i < 3; ++i)
        desk.add(QStringLiteral("Orders"), {{QStringLiteral("number"), SQLiteValue::integer(i)},
                                            {QStringLiteral("label"), SQLiteValue::text(QStringLiteral("Order %1").arg(i))}});
    const EditorRegistry::Context context = desk.context();
    ListConfigurator sheet(context, QStringLiteral("OrderList"), QStringLiteral("all"));
    sheet.show();
    ListColumnDetailModel &columns = sheet.columnsPart()->model();
    columns.addColumn(QStringLiteral("number"));
    columns.addColumn(QStringLiteral("label"));
    desk.settle();
    ASSERT_TRUE(sheet.preview());

    // Drag the first heading past the second with the mouse, as a user does, twice over.
    for (int round = 0; round < 2; ++round) {
        QHeaderView *header = tableOf(*sheet.preview())->horizontalHeader();
        ASSERT_TRUE(header);
        const int first = header->logicalIndexAt(QPoint(5, header->height() / 2));
        const QPoint from(header->sectionViewportPosition(first) + 10, header->height() / 2);
        const int second = header->logicalIndex(1);
        const QPoint to(header->sectionViewportPosition(second) + header->sectionSize(second) - 4, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step) {
            QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 10, header->viewport()->mapToGlobal(from + (to - from) * step / 10),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(header->viewport(), &move);
        }
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
        desk.settle();
        ASSERT_TRUE(sheet.preview());
        const QStringList expected = round == 0 ? QStringList{QStringLiteral("label"), QStringLiteral("number")}
                                                : QStringList{QStringLiteral("number"), QStringLiteral("label")};
        QStringList paths;
        for (const ListColumn &column : sheet.model().listObject()->settings.columns.value_or(QList<ListColumn>()))
            paths.append(column.path);
        EXPECT_EQ(paths, expected) << "round " << round;
    }
}

TEST(ListConfigurator, DraggingAHeadingsEdgeInThePreviewStoresItsWidth)
{
    Desk desk;
    desk.add(QStringLiteral("Orders"), {{QStringLiteral("number"), SQLiteValue::integer(1)},
                                        {QStringLiteral("label"), SQLiteValue::text(QStringLiteral("Order 1"))}});
    const EditorRegistry::Context context = desk.context();
    ListConfigurator sheet(context, QStringLiteral("OrderList"), QStringLiteral("all"));
    sheet.show();
    ListColumnDetailModel &columns = sheet.columnsPart()->model();
    columns.addColumn(QStringLiteral("number"));
    columns.addColumn(QStringLiteral("label"));
    desk.settle();
    ASSERT_TRUE(sheet.preview());

    // The edge is dragged with pauses, so the preview takes each width while the button is still down.
    QHeaderView *header = tableOf(*sheet.preview())->horizontalHeader();
    const int first = header->logicalIndex(0);
    const int startWidth = header->sectionSize(first);
    const QPoint from(header->sectionViewportPosition(first) + startWidth - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step) {
        QPointer<QTableView> table = tableOf(*sheet.preview());
        ASSERT_TRUE(table);
        const QPoint at = from + QPoint(step * 5, 0);
        QMouseEvent move(QEvent::MouseMove, at, table->horizontalHeader()->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->horizontalHeader()->viewport(), &move);
        desk.settle();
    }
    QTest::mouseRelease(tableOf(*sheet.preview())->horizontalHeader()->viewport(), Qt::LeftButton, {}, from + QPoint(40, 0));
    desk.settle();
    const QList<ListColumn> stored = sheet.model().listObject()->settings.columns.value_or(QList<ListColumn>());
    ASSERT_EQ(stored.size(), 2);
    EXPECT_NEAR(stored.first().width, startWidth + 40, 2);
}
