/*
 * Checks how a project adds, duplicates and removes forms and reports, how it keeps form scripts,
 * and what the Start form of a new project looks like. The tests change the project in memory and
 * compare its maps with the values the calls return. Scripts share one map keyed by path, such as
 * "forms/Start/form.onOpen.js", so several tests place similar names side by side to show that
 * only the right entries are touched. Refused calls are compared by their exact message.
 */
#include "ProjectFixtures.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/WindowType.h"
#include "Project/SchemaRename.h"
#include "Reports/ReportDefinition.h"

#include <QRectF>
#include <QSet>
#include <QUuid>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Returning "(no error)" and not an empty string lets a test state expected success as plainly as
// an expected message.
QString formsErrorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(no error)");
}

// Each test starts with one table, Customer, and the Start form that creating a project brings
// along.
class ProjectFormsTest : public ::testing::Test {
protected:
    ProjectFormsTest()
        : project(BrevastolProject::create(folder.filePath(QStringLiteral("Shop.brevastol")), QStringLiteral("Shop"),
                                           QStringLiteral("com.example.Shop")))
    {
        project.schema.tables = {projectTable(QStringLiteral("Customer"), {projectField(QStringLiteral("Name"))})};
    }

    TemporaryFolder folder;
    BrevastolProject project;
};

// The full text is kept in one place because several tests expect exactly this message.
const QString characterRule = QStringLiteral("A form's name is used in code, so it can only contain letters, digits and underscores — “CustomerDetail”, not “Customer detail”.");

} // namespace

TEST_F(ProjectFormsTest, AddingAFormChecksItsName)
{
    // The name mixes an umlaut, an underscore and a digit, all of which the rule accepts. The
    // title is expected to start out equal to the name.
    const FormDefinition form = project.addForm(QStringLiteral("Kundenübersicht_2"), QStringLiteral("Customer"), WindowType::sheet);
    EXPECT_EQ(project.forms.value(QStringLiteral("Kundenübersicht_2")), form);
    EXPECT_EQ(form.title, QStringLiteral("Kundenübersicht_2"));
    EXPECT_EQ(form.windowType, WindowType::sheet);
    EXPECT_EQ(form.width, 620);
    EXPECT_EQ(form.height, 440);
    EXPECT_TRUE(form.isResizable);
    EXPECT_EQ(form.boundTable, QStringLiteral("Customer"));
    EXPECT_TRUE(form.objects.isEmpty());
    // The optional parts are tested in one expression, so a failure here does not tell which of
    // them was set.
    EXPECT_FALSE(form.canClose || form.canMinimize || form.minimumWidth || form.maximumHeight || form.background
                 || form.edgeToEdgeHeader || form.variables);
    EXPECT_FALSE(project.addForm(QStringLiteral("Free"), std::nullopt, WindowType::document).boundTable);
    // Adding forms creates no script entries; a script appears in the map when it is set.
    EXPECT_EQ(project.formScripts.size(), 0);

    const struct {
        QString name;
        QString error;
    } refused[] = {
        {QStringLiteral("Customer detail"), characterRule},
        {QString(), characterRule},
        {QStringLiteral("Order-Form"), characterRule},
        {QStringLiteral("a.b"), characterRule},
        // Taken comes first, whatever the name's characters.
        {QStringLiteral("Start"), QStringLiteral("There is already a form called “Start”.")},
    };
    // This copy is taken after the two successful additions, so the comparison at the end shows
    // that the refused names added nothing.
    const auto before = project.forms;
    for (const auto &r : refused)
        EXPECT_EQ(formsErrorOf([&] { project.addForm(r.name, std::nullopt, WindowType::document); }), r.error) << r.name.toStdString();
    // Writing straight into the map gets round the check in addForm. That gives a name that is
    // both taken and badly formed, which shows that the taken message comes first here too.
    project.forms.insert(QStringLiteral("Odd name"), FormDefinition());
    EXPECT_EQ(formsErrorOf([&] { project.addForm(QStringLiteral("Odd name"), std::nullopt, WindowType::document); }),
              QStringLiteral("There is already a form called “Odd name”."));
    // The planted form has to go before the map can equal the earlier copy.
    project.forms.remove(QStringLiteral("Odd name"));
    EXPECT_EQ(project.forms, before);
}

// The first two names look the same but differ in their characters: one uses combining accents,
// the other ready-made letters. Both are added to the same project without a clash, so names are
// compared as written and not normalized.
TEST_F(ProjectFormsTest, AFormNameFollowsTheRenameRuleCharacterByCharacter)
{
    // A letter with a combining accent, and a letter beyond the first plane, are letters:
    // adding a form judges its name as a rename does.
    for (const QString &name : {QString::fromUtf8("Re\u0301sume\u0301"), QString::fromUtf8("R\u00e9sum\u00e9"),
                                QString::fromUcs4(U"Math\U0001D400")}) {
        EXPECT_TRUE(SchemaRename::isAcceptableName(name)) << name.toStdString();
        EXPECT_EQ(formsErrorOf([&] { project.addForm(name, std::nullopt, WindowType::document); }),
                  QStringLiteral("(no error)"))
            << name.toStdString();
    }
    // The emoji also lies beyond the first plane but is no letter. Like the mathematical letter
    // above it takes two UTF-16 units, so the rule has to judge the whole character and not its
    // halves.
    EXPECT_EQ(formsErrorOf([&] { project.addForm(QString::fromUtf8("Smile\U0001F600"), std::nullopt, WindowType::document); }),
              characterRule);
}

TEST_F(ProjectFormsTest, DuplicatingAFormCopiesItWithNewIdsAndItsScripts)
{
    FormDefinition orders = project.addForm(QStringLiteral("Orders"), QStringLiteral("Customer"), WindowType::document);
    // The Start form lends its objects so that the copy has ids to replace.
    orders.objects = project.forms[QStringLiteral("Start")].objects;
    orders.variables = QList<VariableDeclaration>{VariableDeclaration(QUuid::createUuid(), QStringLiteral("count"), VariableKind::number)};
    // addForm returns a value, so the changes to the local form reach the project only when it is
    // stored back.
    project.forms[QStringLiteral("Orders")] = orders;
    project.setScript(QStringLiteral("log('open');"), QStringLiteral("Orders"), QStringLiteral("form.onOpen.js"));
    // No form Orders2 exists; its script is there because the name begins with Orders. A copy that
    // matched the bare prefix would take this script along.
    project.setScript(QStringLiteral("log('other');"), QStringLiteral("Orders2"), QStringLiteral("form.onOpen.js"));

    const FormDefinition copy = project.duplicateForm(QStringLiteral("Orders"));
    EXPECT_EQ(copy.name, QStringLiteral("OrdersCopy"));
    EXPECT_EQ(project.forms.value(QStringLiteral("OrdersCopy")), copy);
    // The title is copied as it is, so the duplicate still shows "Orders" and not its new name.
    EXPECT_EQ(copy.title, orders.title);
    EXPECT_EQ(copy.boundTable, orders.boundTable);
    ASSERT_EQ(copy.objects.size(), orders.objects.size());
    for (qsizetype i = 0; i < copy.objects.size(); ++i) {
        EXPECT_EQ(copy.objects[i].name, orders.objects[i].name);
        EXPECT_EQ(copy.objects[i].x, orders.objects[i].x);
        // Looking up the copy's id in the original must find nothing, otherwise two forms would
        // share an object id.
        EXPECT_FALSE(orders.objectWithId(copy.objects[i].id));
        EXPECT_EQ(copy.objects[i].id, copy.objects[i].id.toLower());
    }
    ASSERT_TRUE(copy.variables);
    // Variables get new ids like the objects do, while their names stay because scripts use them.
    EXPECT_NE(copy.variables->first().id, orders.variables->first().id);
    EXPECT_EQ(copy.variables->first().name, QStringLiteral("count"));
    EXPECT_EQ(project.script(QStringLiteral("OrdersCopy"), QStringLiteral("form.onOpen.js")), QStringLiteral("log('open');"));
    EXPECT_EQ(project.script(QStringLiteral("Orders"), QStringLiteral("form.onOpen.js")), QStringLiteral("log('open');"));
    // Two scripts were set and one was copied, which makes three; a copied Orders2 script would
    // make four.
    EXPECT_EQ(project.formScripts.size(), 3);

    // OrdersCopy is taken, so numbering goes on with 2 and then 3. The suffix is added to the full
    // name, which is why a copy of OrdersCopy becomes OrdersCopyCopy.
    EXPECT_EQ(project.duplicateForm(QStringLiteral("Orders")).name, QStringLiteral("OrdersCopy2"));
    EXPECT_EQ(project.duplicateForm(QStringLiteral("Orders")).name, QStringLiteral("OrdersCopy3"));
    EXPECT_EQ(project.duplicateForm(QStringLiteral("OrdersCopy")).name, QStringLiteral("OrdersCopyCopy"));
    EXPECT_EQ(formsErrorOf([&] { project.duplicateForm(QStringLiteral("Missing")); }), QStringLiteral("There is no form called “Missing”."));
}

TEST_F(ProjectFormsTest, RemovingAFormTakesOnlyItsOwnScripts)
{
    project.addForm(QStringLiteral("Cust"), std::nullopt, WindowType::document);
    // Customer begins with Cust, so removal must match the whole folder name and not just its
    // beginning.
    project.addForm(QStringLiteral("Customer"), std::nullopt, WindowType::document);
    project.setScript(QStringLiteral("a"), QStringLiteral("Cust"), QStringLiteral("form.onOpen.js"));
    project.setScript(QStringLiteral("b"), QStringLiteral("Cust"), QStringLiteral("save.onClick.js"));
    project.setScript(QStringLiteral("c"), QStringLiteral("Customer"), QStringLiteral("form.onOpen.js"));
    // This table script lies in a folder also called Cust, but under tables, and must survive the
    // removal of the form.
    project.formScripts.insert(QStringLiteral("tables/Cust/onSave.js"), QStringLiteral("d"));

    project.removeForm(QStringLiteral("Cust"));
    EXPECT_FALSE(project.forms.contains(QStringLiteral("Cust")));
    // QMap returns its keys sorted, so the expected list does not depend on the order of
    // insertion.
    EXPECT_EQ(project.formScripts.keys(), (QStringList{"forms/Customer/form.onOpen.js", "tables/Cust/onSave.js"}));

    const auto forms = project.forms;
    const auto scripts = project.formScripts;
    // Removing an unknown form does nothing and raises no error, unlike duplicating one.
    project.removeForm(QStringLiteral("Absent"));
    EXPECT_EQ(project.forms, forms);
    EXPECT_EQ(project.formScripts, scripts);
}

// A script that was never set and one set to an empty text both read as empty. Only the map tells
// them apart, because setting an empty text keeps the entry; setting a script twice replaces the
// first text.
TEST_F(ProjectFormsTest, ScriptsOfAForm)
{
    EXPECT_EQ(project.script(QStringLiteral("Start"), QStringLiteral("form.onOpen.js")), QString());
    project.setScript(QStringLiteral("first"), QStringLiteral("Start"), QStringLiteral("form.onOpen.js"));
    project.setScript(QStringLiteral("second"), QStringLiteral("Start"), QStringLiteral("form.onOpen.js"));
    EXPECT_EQ(project.script(QStringLiteral("Start"), QStringLiteral("form.onOpen.js")), QStringLiteral("second"));
    project.setScript(QString(), QStringLiteral("Start"), QStringLiteral("form.onOpen.js"));
    EXPECT_TRUE(project.formScripts.contains(QStringLiteral("forms/Start/form.onOpen.js")));
    EXPECT_EQ(project.script(QStringLiteral("Start"), QStringLiteral("form.onOpen.js")), QString());
}

TEST_F(ProjectFormsTest, AddingAndRemovingReports)
{
    const ReportDefinition report = project.addReport(QStringLiteral("Customer list"), QStringLiteral("Customer"));
    EXPECT_EQ(project.reports.value(QStringLiteral("Customer list")), report);
    EXPECT_EQ(report.title, QStringLiteral("Customer list"));
    EXPECT_EQ(report.table, QStringLiteral("Customer"));
    EXPECT_EQ(report.paper, PaperSize::a4);
    EXPECT_EQ(report.orientation, Orientation::portrait);
    EXPECT_EQ(report.margins, PageMargins(48, 48, 48, 48));
    EXPECT_EQ(report.storedPageLayout, ReportPageLayout::makeContinuous());
    EXPECT_FALSE(report.groupPath);
    EXPECT_TRUE(report.sorts.isEmpty());
    EXPECT_EQ(report.bands, ReportDefinition::emptyBands());
    // Heights are compared in band order, so a band that moved would be noticed as well as one
    // that changed size. Three of the six have no height in a new report.
    QList<double> heights;
    for (const ReportBand &band : report.bands)
        heights.append(band.height);
    EXPECT_EQ(heights, (QList<double>{60, 0, 20, 0, 0, 24}));

    // The table "Nothing" does not exist either, yet the message is about the name: a taken name
    // is checked before the table.
    EXPECT_EQ(formsErrorOf([&] { project.addReport(QStringLiteral("Customer list"), QStringLiteral("Nothing")); }),
              QStringLiteral("There is already a report called “Customer list”."));
    // Table names are compared with case, so "customer" does not find Customer.
    EXPECT_EQ(formsErrorOf([&] { project.addReport(QStringLiteral("Other"), QStringLiteral("customer")); }),
              QStringLiteral("There is no table called “customer”."));
    EXPECT_EQ(project.reports.size(), 1);

    // An unknown report is ignored, as an unknown form is.
    project.removeReport(QStringLiteral("Absent"));
    EXPECT_EQ(project.reports.size(), 1);
    project.removeReport(QStringLiteral("Customer list"));
    EXPECT_TRUE(project.reports.isEmpty());
}

TEST(StartWindow, GreetsWithTheApplicationNameAndPointsOnward)
{
    TemporaryFolder folder;
    // Quotes, a long dash and an emoji show that the name reaches the title and the header text
    // unchanged and is not held to the rule for form names.
    const QString name = QStringLiteral("A rather long application name — with “quotes” and 🦊");
    const BrevastolProject project = BrevastolProject::create(folder.filePath(QStringLiteral("Long.brevastol")), name,
                                                              QStringLiteral("com.example.Long"));
    const FormDefinition start = project.forms.value(QStringLiteral("Start"));
    EXPECT_EQ(start.name, QStringLiteral("Start"));
    EXPECT_EQ(start.title, name);
    EXPECT_EQ(start.windowType, WindowType::document);
    EXPECT_EQ(start.width, 620);
    EXPECT_EQ(start.height, 420);
    EXPECT_TRUE(start.isResizable);
    EXPECT_EQ(start.minimumWidth, 460);
    EXPECT_EQ(start.minimumHeight, 340);
    EXPECT_FALSE(start.maximumWidth || start.maximumHeight || start.canClose || start.canMinimize || start.boundTable
                 || start.background || start.edgeToEdgeHeader || start.variables);

    // The labels keep 28 units free on both sides: 28 + 564 = 592, and 620 - 592 = 28. The foot
    // label ends at 352 + 40 = 392, which leaves 28 below it in a height of 420. A font size of 0
    // marks an object whose size is not checked.
    const struct {
        QString name;
        FormObjectKind kind;
        QRectF frame;
        Anchors anchors;
        double fontSize;
    } expected[] = {
        {QStringLiteral("header"), FormObjectKind::card, QRectF(0, 0, 620, 96), Anchors(true, true, true, false), 0},
        {QStringLiteral("introLabel"), FormObjectKind::label, QRectF(28, 122, 564, 44), Anchors(true, true, true, false), 13},
        {QStringLiteral("stepsLabel"), FormObjectKind::label, QRectF(28, 176, 564, 110), Anchors(true, true, true, false), 12},
        {QStringLiteral("footLabel"), FormObjectKind::label, QRectF(28, 352, 564, 40), Anchors(true, false, true, true), 11},
    };
    // This stops the test on a wrong count, because the loop below reads four objects by index.
    ASSERT_EQ(start.objects.size(), 4);
    QSet<QString> ids;
    for (int i = 0; i < 4; ++i) {
        const FormObject &object = start.objects[i];
        EXPECT_EQ(object.name, expected[i].name);
        EXPECT_EQ(object.kind, expected[i].kind) << i;
        EXPECT_EQ(QRectF(object.x, object.y, object.width, object.height), expected[i].frame) << i;
        EXPECT_EQ(object.anchors, expected[i].anchors) << i;
        EXPECT_TRUE(object.isVisible && object.isEnabled);
        EXPECT_FALSE(object.focusOrder || object.page || object.binding || object.caption || object.requirement);
        // Parsing and printing the id again must give the same text, so it has to be a valid UUID
        // in lower case without braces. Other text would parse to the null UUID and differ.
        EXPECT_EQ(object.id, QUuid::fromString(object.id).toString(QUuid::WithoutBraces).toLower());
        ids.insert(object.id);
        if (expected[i].fontSize > 0) {
            EXPECT_EQ(object.settings.fontSize, expected[i].fontSize);
        }
    }
    // A set drops duplicates, so four entries mean four different ids.
    EXPECT_EQ(ids.size(), 4);
    const FormObject &header = start.objects[0];
    EXPECT_EQ(header.text, name);
    EXPECT_EQ(header.settings.symbolName, QStringLiteral("sparkles"));
    EXPECT_EQ(header.settings.backgroundColor, QStringLiteral("#2F6BFF"));
    EXPECT_EQ(header.settings.cornerRadius, 0);
    EXPECT_EQ(header.settings.placeholder, QStringLiteral("Your application. Nobody else's."));
    // The steps are one text with two line breaks, hence three parts after the split.
    EXPECT_EQ(start.objects[2].text->split(QLatin1Char('\n')).size(), 3);
    EXPECT_TRUE(start.objects[2].text->startsWith(QStringLiteral("1.  Schema — add your first table.")));
    EXPECT_TRUE(start.objects[3].text->startsWith(QStringLiteral("Press the Run button to run this, Ctrl+B to build it.")));
}
