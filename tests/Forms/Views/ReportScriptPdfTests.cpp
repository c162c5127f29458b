// reports.print writing real PDF files from a running application without windows.

#include "../ApplicationRuntimeFixture.h"
#include "Reports/ReportStore.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QSet>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Fixture with a running application whose one report, "Items", has a detail band of one text line
// per record and a footer with the page number. The tests reach it solely through script: records
// go into the Item table, then reports.print is called by name.
class ReportScriptPdfTest : public ApplicationRuntimeTest {
protected:
    void SetUp() override
    {
        ReportObject name;
        name.id = name.name = QStringLiteral("name");
        name.kind = ReportObjectKind::field;
        name.width = 200;
        name.height = 14;
        name.binding = QStringLiteral("name");
        ReportObject page;
        page.id = page.name = QStringLiteral("page");
        page.kind = ReportObjectKind::pageNumber;
        page.width = 200;
        page.height = 14;
        ReportDefinition report;
        report.name = report.title = QStringLiteral("Items");
        report.table = QStringLiteral("Item");
        // Both bands are 20 points high, which fixes the page count: 50 records fill the first
        // page with 41 rows and leave 9 for the second.
        report.bands = {ReportBand(QStringLiteral("d"), BandKind::detail, 20, {name}, std::nullopt),
                        ReportBand(QStringLiteral("f"), BandKind::pageFooter, 20, {page}, std::nullopt)};
        runtime = std::make_unique<ApplicationRuntime>(
            openSession(), forms, scripts, QMap<QString, QByteArray>{},
            QMap<QString, ReportDefinition>{{report.name, report}}, QMap<QString, SavedSearch>{}, MenuBar{},
            StyleSheet::empty(), folder.filePath(QStringLiteral("Reports")), folder.filePath(QStringLiteral("Searches")),
            QStringLiteral("com.example.ReportPdf"), QStringLiteral("1.0"), QList<VariableDeclaration>{});
        runtime->setWindowSystem(fakes.windowSystem());
        runtime->prepare();
    }

    // Built afresh in SetUp, since GoogleTest makes a new fixture object for each test. No records
    // or files of one test are seen through the runtime of another.
    std::unique_ptr<ApplicationRuntime> runtime;
};

} // namespace

TEST_F(ReportScriptPdfTest, PrintingToAPathWritesEveryPageOfTheGivenRecords)
{
    // 41 rows of 20 points fit above the footer of an A4 page without margins.
    evaluated(*runtime, QStringLiteral("const rows = []; for (let i = 1; i <= 50; i++) rows.push({name: 'item ' + i});"
                                       "database.Item.insertMany(rows);"));
    const QString path = folder.filePath(QStringLiteral("items.pdf"));
    // showDialog and copies come along with toPDF on purpose. The call still answers with no
    // value, and the page count below stays 2, where three copies in one file would give 6.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("reports.print('Items', database.Item.all(), {toPDF: '") + path
                                      + QStringLiteral("', showDialog: true, copies: 3})")),
              QStringLiteral("(none)"));
    QPdfDocument document;
    // A file that does not load, or has another page count, ends the test here, as the texts read
    // below would mean nothing.
    ASSERT_EQ(document.load(path), QPdfDocument::Error::None);
    ASSERT_EQ(document.pageCount(), 2);
    // A reader may break a line between any two characters: without white space each
    // name still starts with "item".
    QSet<int> items;
    const QRegularExpression item(QStringLiteral("item(\\d+)"));
    for (int page = 0; page < document.pageCount(); ++page) {
        // With white space gone, "Page 1 of 2" reads as "Page1of2". Page indexes start at 0, hence
        // the + 1.
        const QString text = document.getAllText(page).text().remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(text.contains(QStringLiteral("Page%1of2").arg(page + 1))) << text.toStdString();
        // Two rows such as "item 4" and "item 5" now read "item4item5"; the next "item" ends the
        // run of digits, so numbers do not melt together.
        auto matches = item.globalMatch(text);
        while (matches.hasNext())
            items.insert(matches.next().captured(1).toInt());
    }
    // The set drops repeats, so a size of 50 together with the numbers 1 to 50 below shows that no
    // record is missing and no stray number was read.
    EXPECT_EQ(items.size(), 50);
    for (int i = 1; i <= 50; ++i)
        EXPECT_TRUE(items.contains(i)) << i;

    // A folder that does not exist: the script hears why, and no file appears.
    const QString nowhere = folder.filePath(QStringLiteral("nowhere/items.pdf"));
    // The value of the last expression comes back. Had print returned without throwing, that would
    // be 'printed' and the comparison with the message would fail.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("try { reports.print('Items', database.Item.all(), {toPDF: '") + nowhere
                                      + QStringLiteral("'}); 'printed' } catch (e) { e.message }")),
              QStringLiteral("The PDF could not be written to “") + nowhere + QStringLiteral("”."));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}
