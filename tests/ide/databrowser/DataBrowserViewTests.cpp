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
