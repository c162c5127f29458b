/*
 * Checks the model behind a sort editor: the rows of orders it holds and what follows from them,
 * namely the footer, the preview's columns and the sort button. The tests build a model with the
 * fixture's editor(), change its rows through setOrders and read the derived state back. sortThese
 * and cancel answer through two callbacks, which the fixture records in handed and dismissals.
 * Named orders go into runtime->sorts(), where the tests look them up apart from the model.
 */
#include "Forms/Searches/SortEditorModel.h"
#include "ListFixture.h"

namespace brevastol::test {

class SortEditorModelTest : public ListTest {
protected:
    void SetUp() override { start(); }

    // Both callbacks capture the fixture, so a model must not outlive the test. Models made in one
    // test share handed and dismissals, so a second one adds to the same count.
    std::unique_ptr<SortEditorModel> editor(const QList<RecordPointer> &records = {},
                                            const QList<QueryOrder> &starting = {},
                                            const QString &table = QStringLiteral("Item"))
    {
        return std::make_unique<SortEditorModel>(
            *runtime, table, records, starting, [this](const QList<RecordPointer> &result) { handed = result; },
            [this] { ++dismissals; });
    }

    // Empty until a model hands something over, which tells "nothing handed back" from an empty
    // list handed back.
    std::optional<QList<RecordPointer>> handed;
    int dismissals = 0;
};

TEST_F(SortEditorModelTest, StartsOnTheFirstSortableField)
{
    const auto sorting = editor();
    EXPECT_EQ(sorting->orders(), QList<QueryOrder>{QueryOrder(QStringLiteral("name"))});
    EXPECT_EQ(sorting->footer(), QStringLiteral("Sorted by name ↑"));
    EXPECT_EQ(sorting->subtitle(), QStringLiteral("Every record of Item."));
    EXPECT_TRUE(sorting->isPrimaryEnabled());
    EXPECT_FALSE(sorting->paths().contains(QStringLiteral("picture")));
    EXPECT_FALSE(sorting->paths().contains(QStringLiteral("id")));

    // An unknown table offers no field to start on, so the rows stay empty and there is nothing to
    // sort by.
    const auto missing = editor({}, {}, QStringLiteral("Nowhere"));
    EXPECT_TRUE(missing->orders().isEmpty());
    EXPECT_EQ(missing->footer(), QStringLiteral("Choose a field to sort by."));
    EXPECT_FALSE(missing->isPrimaryEnabled());
}

TEST_F(SortEditorModelTest, FooterColumnsAndTheSortButtonFollowTheRows)
{
    const auto sorting = editor();
    // One model runs through the cases in turn, each setOrders replacing the rows before it.
    // Sorted fields move to the front of the columns and the table's own order fills up behind
    // them without repeats: number and price lead, then name comes third. Rows without a path add
    // neither a column nor a word to the footer.
    const struct {
        QList<QueryOrder> orders;
        QString footer;
        bool enabled;
        QString firstColumns;
    } cases[] = {
        {{}, QStringLiteral("Choose a field to sort by."), false, QStringLiteral("name,number,price")},
        {{QueryOrder(QString())}, QStringLiteral("Choose a field to sort by."), false, QStringLiteral("name,number,price")},
        {{QueryOrder(QStringLiteral("number")), QueryOrder(QStringLiteral("price"), true)},
         QStringLiteral("Sorted by number ↑, then price ↓"), true, QStringLiteral("number,price,name")},
        {{QueryOrder(QStringLiteral("done"), true), QueryOrder(QString())}, QStringLiteral("Sorted by done ↓"), true,
         QStringLiteral("done,name,number")},
        // A saved order may name a field the table no longer has: the database would refuse it.
        {{QueryOrder(QStringLiteral("number")), QueryOrder(QStringLiteral("vanished"))},
         QStringLiteral("Sorted by number ↑, then vanished ↑"), false, QStringLiteral("number,vanished,name")},
    };
    for (const auto &each : cases) {
        sorting->setOrders(each.orders);
        EXPECT_EQ(sorting->footer(), each.footer);
        EXPECT_EQ(sorting->isPrimaryEnabled(), each.enabled) << each.footer.toStdString();
        QStringList columns;
        for (const ListColumn &column : sorting->previewColumns())
            columns.append(column.path);
        // The count holds at six even when a path the table lacks takes one of the places.
        EXPECT_EQ(columns.size(), 6);
        EXPECT_EQ(columns.mid(0, 3).join(QLatin1Char(',')), each.firstColumns);
        // The hint counts rows, not usable fields: done with an empty row beside it is two rows,
        // though the footer names one.
        EXPECT_EQ(sorting->showsHint(), each.orders.size() >= 2);
    }
}

TEST_F(SortEditorModelTest, RecordsInHandComeBackInTheTablesOrder)
{
    const RecordPointer c = item(QStringLiteral("c"), 3);
    const RecordPointer a = item(QStringLiteral("a"), 1);
    const RecordPointer b = item(QStringLiteral("b"), 2);
    const RecordPointer gone = item(QStringLiteral("gone"), 4);
    session->deleteRecord(gone);
    const RecordPointer unsaved = session->create(QStringLiteral("Item"));

    // Five pointers are handed in and the subtitle counts them as given. Sorting leaves two: the
    // second c is a duplicate, gone was deleted and unsaved was never stored. b exists but was not
    // in hand, so it stays out.
    const auto sorting = editor({c, a, c, gone, unsaved});
    EXPECT_EQ(sorting->subtitle(), QStringLiteral("5 records in hand."));
    sorting->setOrders({QueryOrder(QStringLiteral("number"), true)});
    EXPECT_EQ(names(sorting->sorted()), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(sorting->previewQuery().limit, 200);
    EXPECT_TRUE(sorting->previewQuery().conditions.isEmpty()) << "the preview shows the whole table";

    sorting->sortThese();
    ASSERT_TRUE(handed);
    EXPECT_EQ(names(*handed), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(dismissals, 1);

    // Without records in hand the whole table is sorted, so b appears here. The records were
    // created as c, a, b, so the result shows a real sort by name.
    const auto whole = editor();
    whole->setOrders({QueryOrder(QStringLiteral("name"))});
    EXPECT_EQ(names(whole->sorted()), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

// A refused query is no empty result: the reason shows and the editor stays open.
TEST_F(SortEditorModelTest, ARefusedQueryShowsItsReasonAndKeepsTheEditorOpen)
{
    item(QStringLiteral("a"), 1);
    const auto sorting = editor({}, {QueryOrder(QStringLiteral("vanished"))});
    // Called directly, since a row naming vanished leaves the button disabled; this is how the
    // refused query is reached.
    sorting->sortThese();
    ASSERT_TRUE(sorting->problem());
    EXPECT_FALSE(handed);
    EXPECT_EQ(dismissals, 0);
    sorting->cancel();
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(handed) << "Cancel hands nothing back";
}

TEST_F(SortEditorModelTest, SavedOrders)
{
    const auto sorting = editor();
    sorting->setOrders({QueryOrder(QStringLiteral("number"), true), QueryOrder(QString())});
    sorting->beginNaming();
    EXPECT_FALSE(sorting->canSaveNewName());
    // The blanks around the name are trimmed before saving, as the lookups below show.
    sorting->setNewName(QStringLiteral("  Biggest first "));
    sorting->saveNamed();
    EXPECT_FALSE(sorting->isNaming());
    EXPECT_EQ(sorting->chosenSaved(), QStringLiteral("Biggest first"));
    EXPECT_EQ(runtime->sorts().value(QStringLiteral("Biggest first"))->orders,
              (QList<QueryOrder>{QueryOrder(QStringLiteral("number"), true), QueryOrder(QString())}))
        << "rows without a path are kept";

    sorting->duplicateChosen();
    EXPECT_EQ(sorting->chosenSaved(), QStringLiteral("Biggest first copy"));
    // Moves the rows away from the saved ones, so that the next choice has to load them again to
    // pass.
    sorting->setOrders({QueryOrder(QStringLiteral("name"))});
    sorting->chooseSaved(QStringLiteral("Biggest first"));
    EXPECT_EQ(sorting->orders().first(), QueryOrder(QStringLiteral("number"), true));

    EXPECT_TRUE(sorting->canRemoveChosen());
    sorting->removeChosen();
    EXPECT_FALSE(sorting->chosenSaved());
    EXPECT_FALSE(runtime->sorts().value(QStringLiteral("Biggest first")));
    EXPECT_EQ(sorting->orders().first(), QueryOrder(QStringLiteral("number"), true)) << "the rows stay";
}

TEST_F(SortEditorModelTest, SavingOverAnotherTablesOrderAsksFirst)
{
    runtime->sorts().save(SavedSort{QStringLiteral("Newest"), QStringLiteral("Owner"), {QueryOrder(QStringLiteral("name"))}});
    const auto sorting = editor();
    sorting->beginNaming();
    sorting->setNewName(QStringLiteral("Newest"));
    // Button 1 declines: the stored order still belongs to Owner and naming stays open for another
    // try. Button 0 then replaces it.
    fakes.dialogs->answerWithButton(1);
    sorting->saveNamed();
    EXPECT_EQ(runtime->sorts().value(QStringLiteral("Newest"))->table, QStringLiteral("Owner"));
    EXPECT_TRUE(sorting->isNaming());
    fakes.dialogs->answerWithButton(0);
    sorting->saveNamed();
    EXPECT_EQ(runtime->sorts().value(QStringLiteral("Newest"))->table, QStringLiteral("Item"));
    EXPECT_EQ(fakes.dialogs->requests.size(), 2);
    // A name stands for one order across all tables, so saving it for Item takes it away from
    // Owner.
    EXPECT_EQ(runtime->sorts().entries(QStringLiteral("Owner")).size(), 0);
}

} // namespace brevastol::test
