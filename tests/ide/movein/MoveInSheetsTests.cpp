// The two sheets on a temporary project, driven as a developer drives them. With
// BREVASTOL_GRAB_DIR set, each sheet is also saved as a picture for a person to look at.

#include "MoveInTestSupport.h"

#include "Data/Queries/Query.h"
#include "movein/MoveInSheet.h"
#include "movein/RelationshipOfferSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Does nothing unless the variable names a folder, so an ordinary run writes no pictures. The
// result of saving isn't checked: a picture that cannot be written leaves the test's outcome
// alone.
void grab(QWidget &sheet, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    // The sheet must be shown and its pending events handled first, so that the picture has the
    // final layout.
    sheet.show();
    QCoreApplication::processEvents();
    sheet.grab().save(QDir(folder).filePath(name));
}

// The texts of the sheet as a developer sees them once the window has caught up.
QStringList texts(MoveInSheet &sheet)
{
    QCoreApplication::processEvents();
    return sheet.contentTexts();
}

// The row widget of the source column: the parent of the checkbox named after it.
QWidget *row(MoveInSheet &sheet, const QString &sourceName)
{
    // Goes by the accessible name, not the visible text, and searches the sheet's descendants at
    // all depths. The answer is null when no checkbox bears the name.
    for (QCheckBox *check : sheet.findChildren<QCheckBox *>()) {
        if (check->accessibleName() == sourceName)
            return check->parentWidget();
    }
    return nullptr;
}

} // namespace

// Follows one file through both sheets: choose, adjust columns, try table names, build, then
// accept one offered link. Each stage works on what the previous one left in the workspace, so the
// order of the blocks matters.
TEST(MoveInSheets, AnExportOfInvoicesBecomesATableLinkedToItsCustomers)
{
    MoveInDesk desk;
    const QString path = desk.invoices();
    // The function stands in for the file dialog. It holds the path by reference, so the path is
    // declared before the sheet and outlives it.
    MoveInSheet sheet(*desk.workspace, nullptr, [&path] { return std::optional<QString>(path); });
    EXPECT_FALSE(sheet.buildButton()->isEnabled());
    // In a QDialog an autoDefault button becomes the default once it has focus, and Return would
    // then press it. With that off for the other two, Return stays with the build button.
    EXPECT_TRUE(sheet.buildButton()->isDefault());
    EXPECT_FALSE(sheet.chooseButton()->autoDefault());
    EXPECT_FALSE(sheet.cancelButton()->autoDefault());
    EXPECT_EQ(sheet.size(), QSize(680, 620));
    EXPECT_TRUE(texts(sheet).contains(QStringLiteral("What to export, and from where")));
    grab(sheet, QStringLiteral("MoveInSheetGuidance.png"));

    QTest::mouseClick(sheet.chooseButton(), Qt::LeftButton);
    // These two are asserted because the lines below dereference them.
    ASSERT_TRUE(sheet.state().analysis());
    ASSERT_TRUE(sheet.tableNameField());
    EXPECT_EQ(sheet.tableNameField()->text(), sheet.state().analysis()->suggestedTableName);
    EXPECT_TRUE(sheet.buildButton()->isEnabled());

    // Leave "paid" behind and keep the number as text.
    QWidget *paid = row(sheet, QStringLiteral("paid"));
    ASSERT_TRUE(paid);
    // A click toggles the box as a user would. It started ticked, so this leaves the column out
    // and its name field goes grey.
    paid->findChild<QCheckBox *>()->click();
    EXPECT_FALSE(paid->findChild<QLineEdit *>()->isEnabled());
    // The export's header is number, customer, total, paid: four columns, less the one just
    // unticked.
    EXPECT_TRUE(texts(sheet).contains(QStringLiteral("3 of 4 columns")));
    QComboBox *type = row(sheet, QStringLiteral("number"))->findChild<QComboBox *>();
    const int text = type->findText(QStringLiteral("Text"));
    type->setCurrentIndex(text);
    // Setting the index from code does not emit activated, which QComboBox keeps for a choice by
    // the user, so the test emits it itself.
    emit type->activated(text);
    EXPECT_TRUE(texts(sheet).contains(QStringLiteral("was Number (integer)")));

    // A name that cannot be a folder keeps the button off and says why.
    QLineEdit *name = sheet.tableNameField();
    // Selecting everything first makes the typed keys replace the old name instead of adding to
    // it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("../x"));
    EXPECT_FALSE(sheet.buildButton()->isEnabled());
    // The filter keeps the texts containing this fragment, and exactly one may: the reason must be
    // shown, and shown once.
    EXPECT_TRUE(texts(sheet).filter(QStringLiteral("can only contain letters")).size() == 1);
    name->selectAll();
    // The fixture's schema already has this table, so the name is well formed but taken.
    QTest::keyClicks(name, QStringLiteral("Customers"));
    EXPECT_TRUE(texts(sheet).contains(QStringLiteral("There is already a table called “Customers”.")));
    EXPECT_FALSE(sheet.buildButton()->isEnabled());
    // Return does nothing while the button is off.
    const QString undo = desk.workspace->undoCommandTitle();
    // A build would change the project, so an unchanged undo title shows that the key press did
    // none.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(desk.workspace->undoCommandTitle(), undo);
    // Rejected is also the result of a dialog that was never closed, so this says only that the
    // sheet was not accepted.
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Invoices"));
    EXPECT_TRUE(sheet.buildButton()->isEnabled());
    grab(sheet, QStringLiteral("MoveInSheetAnalysis.png"));

    QTest::mouseClick(sheet.buildButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    ASSERT_TRUE(desk.workspace->schema().table(QStringLiteral("Invoices")));
    EXPECT_EQ(desk.workspace->activeTab(), EditorTab::data(QStringLiteral("Invoices")));
    // The export has a header and five lines, and the header is not counted as a record.
    EXPECT_EQ(desk.workspace->recordCounts().value(QStringLiteral("Invoices")), 5);

    ASSERT_TRUE(desk.workspace->relationshipOffer());
    // A copy, so the candidates stay readable whatever happens to the workspace's own offer while
    // the sheet is at work.
    const RelationshipOffer offer = *desk.workspace->relationshipOffer();
    RelationshipOfferSheet offerSheet(*desk.workspace, offer);
    EXPECT_EQ(offerSheet.size(), QSize(660, 560));
    ASSERT_FALSE(offerSheet.checkBoxes().isEmpty());
    // Collected in the offer's order, because the loop below pairs checkbox i with candidate i.
    QStringList ids;
    for (const RelationshipFinder::Candidate &candidate : offer.candidates)
        ids.append(candidate.id());
    ASSERT_TRUE(ids.contains(QStringLiteral("Invoices.customer→Customers.name"))) << ids.join(u' ').toStdString();
    // Only the link to the customers is wanted.
    for (qsizetype i = 0; i < ids.size(); ++i)
        offerSheet.checkBoxes().at(i)->setChecked(ids.at(i) == QStringLiteral("Invoices.customer→Customers.name"));
    // Exactly one box is ticked by now, hence the count of 1 and the singular on the button.
    EXPECT_EQ(offerSheet.countLabel()->text(), QStringLiteral("1 of %1 selected").arg(ids.size()));
    EXPECT_EQ(offerSheet.createButton()->text(), QStringLiteral("Create Relationship"));
    grab(offerSheet, QStringLiteral("RelationshipOfferSheet.png"));
    QTest::mouseClick(offerSheet.createButton(), Qt::LeftButton);
    EXPECT_EQ(offerSheet.result(), QDialog::Accepted);
    ASSERT_FALSE(desk.workspace->lastError()) << desk.workspace->lastError()->description().toStdString();

    // Either table may be stored as side A, so both directions are looked for.
    std::optional<Relationship> link;
    for (const Relationship &each : desk.workspace->schema().relationships) {
        if (each.tableA == QStringLiteral("Customers") && each.tableB == QStringLiteral("Invoices"))
            link = each;
        if (each.tableB == QStringLiteral("Customers") && each.tableA == QStringLiteral("Invoices"))
            link = each;
    }
    ASSERT_TRUE(link);
    EXPECT_EQ(link->deleteRule, Relationship::DeleteRule::prevent);
    ASSERT_TRUE(link->foreignKeyField);
    const std::shared_ptr<DatabaseSession> session = desk.workspace->ensureSession();
    ASSERT_TRUE(session);
    // The invoices name Ada, Bo, Ada, Cy and Bo, all of them customers the desk created. So each
    // of the five must hold a key after the link is made, which shows that existing rows were
    // linked and not just the schema changed.
    const QList<RecordPointer> invoices = session->records(Query(QStringLiteral("Invoices")));
    ASSERT_EQ(invoices.size(), 5);
    for (const RecordPointer &invoice : invoices)
        EXPECT_FALSE(invoice->storedValue(*link->foreignKeyField).isNull());
}

// The candidate is made by hand, without an import, since only declining is tested. Schema and
// undo title are noted beforehand and compared at the end.
TEST(MoveInSheets, NotNowChangesNothing)
{
    MoveInDesk desk;
    RelationshipFinder::Candidate candidate;
    candidate.fromTable = QStringLiteral("Orders");
    candidate.fromField = QStringLiteral("number");
    candidate.toTable = QStringLiteral("Customers");
    candidate.toField = QStringLiteral("name");
    const QString undo = desk.workspace->undoCommandTitle();
    const Schema before = desk.workspace->schema();
    RelationshipOfferSheet sheet(*desk.workspace, RelationshipOffer::make(QStringLiteral("Orders"), {candidate}));
    // The singular shows that the only candidate starts ticked. Unticking it leaves none, and none
    // takes the plural.
    EXPECT_EQ(sheet.createButton()->text(), QStringLiteral("Create Relationship"));
    sheet.checkBoxes().first()->setChecked(false);
    EXPECT_FALSE(sheet.createButton()->isEnabled());
    EXPECT_EQ(sheet.createButton()->text(), QStringLiteral("Create Relationships"));
    QTest::mouseClick(sheet.notNowButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(desk.workspace->schema(), before);
    EXPECT_EQ(desk.workspace->undoCommandTitle(), undo);
}

// Each case chooses a bad or uneven file and then a good one in the same sheet, so an earlier
// problem must not linger.
TEST(MoveInSheets, ABadFileShowsItsSentenceAndTheSheetStaysUsable)
{
    // The last field says whether an analysis is expected. The binary case gives its length of 7
    // because its first byte is zero: read as a C string it would be empty and repeat the first
    // case.
    const struct {
        const char *name;
        QByteArray bytes;
        bool analysed;
    } cases[] = {
        {"empty.csv", "", false},
        {"mark.csv", "\xEF\xBB\xBF", false},
        {"binary.csv", QByteArray("\x00\x01\x02\xFF\xFE\x00\x10", 7), false},
        {"ragged.csv", "a,b,c\n1,2\n3,4,5,6\n\"open\n", true},
        {"missing.csv", QByteArray(), false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh desk for each case, so nothing one file leaves behind reaches the next.
        MoveInDesk desk;
        const QString name = QString::fromUtf8(each.name);
        // The missing file is never written, only its path is composed. The path is not const
        // because the chooser reads it by reference at each click, and changing it below is what
        // makes the second click pick another file.
        QString path = name == QStringLiteral("missing.csv") ? desk.folder.filePath(name) : desk.file(name, each.bytes);
        MoveInSheet sheet(*desk.workspace, nullptr, [&path] { return std::optional<QString>(path); });
        QTest::mouseClick(sheet.chooseButton(), Qt::LeftButton);
        if (each.analysed) {
            // Rows of uneven length are the import's to report, row by row, in the console.
            ASSERT_TRUE(sheet.state().analysis());
            EXPECT_FALSE(sheet.state().problem());
            EXPECT_TRUE(sheet.buildButton()->isEnabled());
        } else {
            EXPECT_FALSE(sheet.state().analysis());
            // A failed ASSERT leaves the whole test, so the cases after this one would not run.
            ASSERT_TRUE(sheet.state().problem());
            EXPECT_FALSE(sheet.state().problem()->message().isEmpty());
            EXPECT_TRUE(texts(sheet).contains(sheet.state().problem()->message()));
            EXPECT_FALSE(sheet.buildButton()->isEnabled());
        }
        // A good file afterwards is read as usual.
        path = desk.invoices();
        // The second click must replace the outcome of the first: an analysis is there and the
        // problem is gone.
        QTest::mouseClick(sheet.chooseButton(), Qt::LeftButton);
        EXPECT_TRUE(sheet.state().analysis());
        EXPECT_FALSE(sheet.state().problem());
        EXPECT_TRUE(sheet.buildButton()->isEnabled());
    }
}
