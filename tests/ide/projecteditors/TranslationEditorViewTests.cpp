/*
 * Drives the translation editor tab inside a shop window and compares what it shows with what the
 * project stores. Each test builds a TranslationsWindow, opens the tab and then acts through the
 * widgets, with keys and clicks, or straight on the workspace. A change reaches the editor through
 * the event loop, so the tests pump events before they look at the result. Whether a text counts
 * as translated is judged from the translations document, not from the painted cell. Palette,
 * editor registry and transfer limit belong to the whole process, so tests that change them also
 * set them again at the end.
 */
#include "TranslationsTestSupport.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/SoftSegments.h"
#include "projecteditors/TranslationCell.h"
#include "projecteditors/TranslationCellDelegate.h"
#include "projecteditors/TranslationEditor.h"
#include "projecteditors/TranslationEditorGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using State = ProjectTranslations::State;

// The shop's window, written in English, with a form of eighteen labels about Orders and the
// translations tabs registered.
struct TranslationsWindow : ShopWindow {
    // The editor has to be registered before a tab can be opened with it. Eighteen labels and the
    // window title make 19 texts, the number the row and fill counts in the tests are worked out
    // from.
    TranslationsWindow()
    {
        TranslationEditor::registerIn(EditorRegistry::shared());
        window->resize(1280, 760);
        workspace().changeBaseLanguage(Language::english);
        addLabelForm(workspace(), QStringLiteral("OrderSheet"), QStringLiteral("Orders"), 18);
    }
    // The registry is shared by the process, so the entry made in the constructor is emptied here
    // and does not reach the next test.
    ~TranslationsWindow() { EditorRegistry::shared().setEditor(EditorRegistry::Editor::translations, {}); }
    // Opens a table's tab, or the application's when given nullopt, and answers null if no editor
    // turns up. Deferred deletes are flushed before the search, because findChild could otherwise
    // return an editor that is only waiting to be deleted.
    TranslationEditor *open(const std::optional<QString> &table = QStringLiteral("Orders"))
    {
        workspace().openTab(EditorTab::translations(table));
        QCoreApplication::processEvents();
        flushDeferredDeletes();
        return window->findChild<TranslationEditor *>();
    }
    // Saved as a picture when BREVASTOL_GRAB_DIR names a folder, to be looked at.
    void grab(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // One pass may not be enough: laying out a widget can post further events, which the next
        // pass handles.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    // Compares the whole text, flag included, and looks only at the menu's own actions, not into
    // submenus. Null means there is no such entry, so callers assert before they trigger it.
    static QAction *action(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    // Answers a copy, which stays valid when a refresh changes the rows. The row must exist, as
    // QList::at accepts no index outside the list.
    TranslatableTexts::Text rowText(TranslationEditor *editor, int row) const
    {
        return editor->gridModel()->rows().at(row);
    }
    // Opens the translation cell of a row and answers its editor.
    static QLineEdit *edit(TranslationEditor *editor, int row)
    {
        const QModelIndex index = editor->gridModel()->index(row, TranslationEditorGrid::languageColumn);
        editor->grid()->setCurrentIndex(index);
        editor->grid()->edit(index);
        QCoreApplication::processEvents();
        // For a cell being edited, indexWidget answers the open editor. The result is null if none
        // opened or if it is not a line edit, and the pointer is good only until the cell closes.
        return qobject_cast<QLineEdit *>(editor->grid()->indexWidget(index));
    }
    // Asks about German whatever language the grid shows, so it says nothing about a French or
    // Turkish column.
    State state(TranslationEditor *editor, int row)
    {
        return TranslationCell::state(workspace().translationsDocument(), Language::german, rowText(editor, row));
    }
};

// Takes one language through its whole course in a single window: no language, German added from
// the menu, one title typed, the other 18 texts filled by a model, then a changed title reviewed.
// Each stage builds on the one before it, so their order matters.
TEST(TranslationEditorView, ADeveloperAddsGermanTypesFillsAndConfirms)
{
    // A fill that gets no answer should give up after ten seconds instead of holding up the run.
    IntelligenceTransport::setTransferTimeLimit(std::chrono::seconds(10));
    TranslationsWindow shop;
    shop.controller().ai().setProvider(AISettings::Provider::apple);
    TranslationEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title()->text(), QStringLiteral("Orders — Translations"));
    // The placard is compared by its parent, since the content on show is the page that holds it
    // and not the placard itself.
    EXPECT_EQ(editor->shownContent(), editor->placard()->parentWidget());
    EXPECT_EQ(editor->placard()->title(), QStringLiteral("No languages yet"));
    // While there is no language, the header offers to add one and there is nothing to fill. Both
    // button checks turn round once German has been added.
    EXPECT_TRUE(editor->headerAddLanguage()->isVisible());
    EXPECT_FALSE(editor->fillButton()->isVisible());
    EXPECT_FALSE(editor->strip()->isVisible());
    shop.grab(shop.window, QStringLiteral("translations-empty"));
    // The placard's sentence is a short paragraph, wrapped and whole, not a column of words
    // cut off, once the layout has settled.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    QLabel *sentence = nullptr;
    for (QLabel *label : editor->placard()->findChildren<QLabel *>()) {
        if (label->text() == editor->placard()->description())
            sentence = label;
    }
    ASSERT_TRUE(sentence);
    EXPECT_GE(sentence->width(), 360);
    // heightForWidth tells how tall the wrapped sentence must be at its present width, so a
    // smaller height would mean lines cut off.
    EXPECT_GE(sentence->height(), sentence->heightForWidth(sentence->width()));

    // Add German.
    QAction *german = TranslationsWindow::action(editor->headerAddLanguage()->menu(), QStringLiteral("🇩🇪 Deutsch"));
    ASSERT_TRUE(german);
    german->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->shownContent(), editor->grid());
    ASSERT_EQ(editor->chips().size(), 1);
    // One window title and 18 labels.
    EXPECT_EQ(editor->gridModel()->rowCount(), 19);
    EXPECT_TRUE(editor->fillButton()->isVisible());
    EXPECT_FALSE(editor->fillButton()->isEnabled()) << "no translator here while the on-device provider is chosen";
    EXPECT_FALSE(editor->headerAddLanguage()->isVisible());

    // Type the window title's translation.
    QLineEdit *cell = TranslationsWindow::edit(editor, 0);
    ASSERT_TRUE(cell);
    // The empty cell shows the base text as its placeholder; addLabelForm made this title from the
    // form's name and " window".
    EXPECT_EQ(cell->placeholderText(), QStringLiteral("OrderSheet window"));
    QTest::keyClicks(cell, QStringLiteral("Bestellfenster"));
    QTest::keyClick(cell, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(shop.state(editor, 0), State::manual);
    EXPECT_EQ(shop.workspace().project().translations.entry(Language::german, shop.rowText(editor, 0).key)->translation,
              QStringLiteral("Bestellfenster"));
    EXPECT_TRUE(shop.workspace().hasUnsavedChanges());

    // Fill the rest through a model on this computer.
    CannedHttpServer server;
    shop.controller().ai().setProvider(AISettings::Provider::custom);
    // The source is a callback that keeps a reference to the server, so the server has to be alive
    // whenever the editor asks for its provider.
    editor->model().setProviderSource([&server] { return loopbackModel(server); });
    // The button is read right after this without pumping events, so the refresh is run directly.
    editor->refresh();
    // 19 texts less the title typed above.
    EXPECT_EQ(editor->fillButton()->text(), QStringLiteral("Fill 🇩🇪 Deutsch (18)"));
    ASSERT_TRUE(editor->fillButton()->isEnabled());
    const QList<TranslatableTexts::Text> rest = editor->gridModel()->rows().mid(1);
    // Each canned answer carries six strings in row order, so the 18 texts need three answers,
    // starting at 0, 6 and 12. Row 0 was left out by mid(1) because it is already translated.
    for (qsizetype start = 0; start < rest.size(); start += 6) {
        QStringList strings;
        for (const TranslatableTexts::Text &text : rest.mid(start, 6))
            strings.append(QStringLiteral("Beschriftung ") + text.baseText.section(QLatin1Char(' '), -1));
        server.enqueue(CannedAnswer::json(chatAnswer(strings)));
    }
    QAction *withModel = TranslationsWindow::action(
        editor->fillButton()->menu(), QStringLiteral("With Anything OpenAI-compatible — your texts are sent there"));
    ASSERT_TRUE(withModel);
    withModel->trigger();
    // The fill's work waits in the fake main loop until it is run here; the 1 says that exactly
    // one piece was pending.
    EXPECT_EQ(shop.fakes.mainLoop->runPending(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shop.state(editor, 0), State::manual) << "a fill never touches what the developer wrote";
    EXPECT_EQ(shop.state(editor, 5), State::automatic);
    // With nothing left to fill the count disappears from the text and the button is disabled,
    // although a provider is available.
    EXPECT_EQ(editor->fillButton()->text(), QStringLiteral("Fill 🇩🇪 Deutsch"));
    EXPECT_FALSE(editor->fillButton()->isEnabled());

    // The window title changes: the translation waits for a ✓.
    shop.workspace().updateForm(QStringLiteral("OrderSheet"),
                                [](FormDefinition &form) { form.title = QStringLiteral("Order"); });
    QCoreApplication::processEvents();
    // The entry still holds "OrderSheet window" as its source while the form now says "Order".
    // That difference asks for a review; the German text itself is kept.
    EXPECT_EQ(shop.state(editor, 0), State::needsReview);
    shop.grab(shop.window, QStringLiteral("translations-grid"));
    // visualRect answers viewport coordinates, which is why the click goes to the viewport and not
    // to the grid. The ✓ has no widget of its own, so its place is worked out from the cell's
    // rectangle by the delegate.
    const QRect cellRect =
        editor->grid()->visualRect(editor->gridModel()->index(0, TranslationEditorGrid::languageColumn));
    QTest::mouseClick(editor->grid()->viewport(), Qt::LeftButton, {},
                      TranslationCellDelegate::confirmRect(cellRect).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(shop.state(editor, 0), State::manual);
    IntelligenceTransport::setTransferTimeLimit(std::chrono::seconds(120));
}

// A model reset would close the open cell and lose the typed text, so refreshes have to update
// rows in place. The test changes another row during an edit, then commits with Tab, and finally
// compares the number of resets.
TEST(TranslationEditorView, ARefreshWhileACellIsEditedKeepsWhatIsTyped)
{
    TranslationsWindow shop;
    shop.workspace().setDraftTranslationLanguages({Language::german});
    TranslationEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    // QPointer becomes null when the line edit is destroyed, so the later assertion notices a
    // refresh that closed the cell.
    QPointer<QLineEdit> cell = TranslationsWindow::edit(editor, 2);
    ASSERT_TRUE(cell);
    QTest::keyClicks(cell, QStringLiteral("Halb"));
    const qint64 resets = editor->gridModel()->resets();

    // Another cell's translation changes meanwhile.
    store(shop.workspace(), Language::german, shop.rowText(editor, 7).key,
          Entry{shop.rowText(editor, 7).baseText, QStringLiteral("Sieben"), Provenance::automatic});
    QCoreApplication::processEvents();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(), QStringLiteral("Halb"));
    EXPECT_EQ(shop.state(editor, 7), State::automatic);

    // Tab stores it and opens the next cell, which the refresh after the commit leaves open.
    QTest::keyClick(cell, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(shop.state(editor, 2), State::manual);
    // Tab goes down to row 3 in the same language column, not sideways to another column.
    const QModelIndex next = editor->gridModel()->index(3, TranslationEditorGrid::languageColumn);
    QPointer<QLineEdit> nextCell = qobject_cast<QLineEdit *>(editor->grid()->indexWidget(next));
    ASSERT_TRUE(nextCell);
    QTest::keyClicks(nextCell, QStringLiteral("Vier"));
    QTest::keyClick(nextCell, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(shop.state(editor, 3), State::manual);
    EXPECT_EQ(editor->gridModel()->resets(), resets) << "refreshes update the rows, they never reset them";

    // Leaving a cell untouched stores nothing.
    shop.workspace().save();
    QLineEdit *untouched = TranslationsWindow::edit(editor, 9);
    ASSERT_TRUE(untouched);
    QTest::keyClick(untouched, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The save above cleared the flag, so storing even an empty entry would have set it again.
    EXPECT_FALSE(shop.workspace().hasUnsavedChanges());
}

// Shows that a commit under a filter takes the row out of the grid, and that the texts are
// gathered once for it and not several times.
TEST(TranslationEditorView, UnderAFilterACommittedRowLeavesAndEachRefreshCollectsOnce)
{
    TranslationsWindow shop;
    shop.workspace().setDraftTranslationLanguages({Language::german});
    TranslationEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    editor->model().setFilter(TranslationEditorModel::Filter::missing);
    editor->refresh();
    // Nothing is translated into German yet, so the filter for missing texts lets all 19 through.
    ASSERT_EQ(editor->gridModel()->rowCount(), 19);
    // Only the difference counts, since opening the tab and the refresh above have collected
    // already.
    const qint64 collections = editor->model().collections();
    QLineEdit *cell = TranslationsWindow::edit(editor, 0);
    ASSERT_TRUE(cell);
    QTest::keyClicks(cell, QStringLiteral("Fenster"));
    QTest::keyClick(cell, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->gridModel()->rowCount(), 18);
    EXPECT_EQ(editor->model().collections(), collections + 1) << "one commit, one refresh, one collection";
    EXPECT_EQ(editor->chips().first()->toolTip(), QStringLiteral("18 entries still want attention here."));

    // The application's tab shows the same language.
    shop.workspace().setTranslationEditorLanguage(Language::german);
    TranslationEditor *application = shop.open(std::nullopt);
    ASSERT_TRUE(application);
    // The chosen language is kept by the workspace and not by a tab, so a newly opened tab takes
    // it over.
    EXPECT_EQ(application->model().currentLanguage(), Language::german);
    EXPECT_EQ(application->title()->text(), QStringLiteral("Translations"));
}

// French is listed only because of its single stored entry, Turkish only because it was added as a
// draft. Removing the entry must therefore drop French and leave Turkish.
TEST(TranslationEditorView, ClearingTheLastTranslationOfALanguageTakesItsColumnAway)
{
    TranslationsWindow shop;
    TranslationEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    store(shop.workspace(), Language::french, QStringLiteral("forms/OrderSheet/label1.text"),
          Entry{QStringLiteral("Label number 1"), QStringLiteral("Étiquette 1"), Provenance::manual});
    shop.workspace().setDraftTranslationLanguages({Language::turkish});
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->model().languages(), (QList<Language>{Language::french, Language::turkish}));
    ASSERT_EQ(editor->gridModel()->language(), Language::french);

    // The row is looked up by its key, so the test does not depend on the order of the labels. It
    // stays -1 if the key is missing, and the assertion stops the test before it is used.
    int row = -1;
    for (int index = 0; index < editor->gridModel()->rowCount(); ++index) {
        if (shop.rowText(editor, index).key == QStringLiteral("forms/OrderSheet/label1.text"))
            row = index;
    }
    ASSERT_GE(row, 0);
    QLineEdit *cell = TranslationsWindow::edit(editor, row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(), QStringLiteral("Étiquette 1"));
    // Committing an emptied cell removes the entry; it does not store an empty translation.
    cell->selectAll();
    QTest::keyClick(cell, Qt::Key_Delete);
    QTest::keyClick(cell, Qt::Key_Return);
    QCoreApplication::processEvents();
    flushDeferredDeletes();
    EXPECT_TRUE(shop.workspace().project().translations.isEmpty());
    EXPECT_EQ(editor->model().languages(), QList<Language>{Language::turkish})
        << "a language added since the project was opened stays";
    // The language on show has gone, so the grid moves to the one that is left.
    EXPECT_EQ(editor->gridModel()->language(), Language::turkish);
    EXPECT_EQ(editor->chips().size(), 1);
}

// Puts current and outdated entries, automatic and manual, side by side with missing ones, so that
// the pictures show them all in dark colours, and checks how they are counted.
TEST(TranslationEditorView, EveryStateInTheDarkPalette)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(LookColors::dark().palette());
    {
        // The inner block destroys the window before the former palette is put back.
        TranslationsWindow shop;
        // A provider that can translate, so the fill button is enabled. No fill is started here.
        shop.controller().ai().setProvider(AISettings::Provider::anthropic);
        shop.workspace().setDraftTranslationLanguages({Language::french, Language::turkish});
        shop.workspace().setTranslationEditorLanguage(Language::german);
        TranslationEditor *editor = shop.open();
        ASSERT_TRUE(editor);
        // Taken before anything is stored, so the row numbers below keep meaning the same texts.
        const QList<TranslatableTexts::Text> texts = editor->gridModel()->rows();
        // An empty source stands for the present base text, which makes the entry current. "older"
        // differs from it, so rows 2 and 4 are outdated.
        const struct {
            int row;
            QString source;
            Provenance provenance;
        } entries[] = {{1, QString(), Provenance::automatic},
                       {2, QStringLiteral("older"), Provenance::automatic},
                       {3, QString(), Provenance::manual},
                       {4, QStringLiteral("older"), Provenance::manual}};
        for (const auto &entry : entries) {
            const TranslatableTexts::Text &text = texts.at(entry.row);
            store(shop.workspace(), Language::german, text.key,
                  Entry{entry.source.isEmpty() ? text.baseText : entry.source,
                        QStringLiteral("Beschriftung ") + QString::number(entry.row), entry.provenance});
        }
        QCoreApplication::processEvents();
        // French and Turkish from the drafts, and German, which now has entries.
        EXPECT_EQ(editor->chips().size(), 3);
        // Four of 19 texts have an entry, which leaves 15 missing. The outdated automatic row 2
        // makes 16; the outdated row 4 is manual, and a fill does not touch it.
        EXPECT_EQ(editor->fillButton()->text(), QStringLiteral("Fill 🇩🇪 Deutsch (16)"));
        ASSERT_TRUE(editor->fillButton()->isEnabled());
        shop.grab(shop.window, QStringLiteral("translations-dark"));
        editor->model().setFilter(TranslationEditorModel::Filter::review);
        // The filter was set on the model, so the control is given the matching value for the
        // picture.
        editor->filterControl()->setValue(QStringLiteral("To review"));
        editor->refresh();
        // Rows 2 and 4, the two with an older source.
        EXPECT_EQ(editor->gridModel()->rowCount(), 2);
        shop.grab(shop.window, QStringLiteral("translations-dark-review"));
    }
    QApplication::setPalette(before);
}

} // namespace
} // namespace brevastol::test
