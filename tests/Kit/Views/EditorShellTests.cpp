// The chrome every editor sheet shares, on the offscreen platform: header, footer and
// their buttons and keys, the symbol tile and tints, and the master-detail content.
// With BREVASTOL_GRAB_DIR set, a sheet is also saved as a picture.

#include "../../Forms/Views/PixelTesting.h"

#include "Kit/EditorTint.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EditorMasterDetail.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/EditorSymbolTile.h"
#include "Kit/Views/ElidedText.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol::test {
namespace {

// Builds shells with a light palette and a counting dismiss callback. GoogleTest makes a new
// fixture object for each test, so the count starts at zero every time.
class EditorShellTest : public ::testing::Test {
protected:
    // A fixed family and size keep text widths steady, which the line and elision checks depend
    // on. The font is set for the whole application, not just for one shell.
    EditorShellTest() { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10)); }

    // A shell in a window of its own, active, so that its keys reach it.
    std::unique_ptr<EditorShell> shown(const std::optional<QString> &primaryTitle, bool isPrimaryEnabled,
                                       std::function<void()> primaryAction, QWidget *content = nullptr,
                                       const QString &subtitle = QStringLiteral("Customers"),
                                       const QString &footer = QStringLiteral("Finds the customers you ask for."))
    {
        // The dismiss callback captures the fixture and only counts; it closes nothing, so a test
        // can go on using the shell after a dismissal.
        auto shell = std::make_unique<EditorShell>(
            QStringLiteral("magnifyingglass"), QStringLiteral("Find"), subtitle, EditorTint::search(), footer,
            primaryTitle, isPrimaryEnabled, std::move(primaryAction), [this] { ++dismissals; }, nullptr, content);
        // The light palette is set explicitly because the pixel checks compare against
        // LookColors::light().
        shell->setPalette(LookColors::light().palette());
        shell->resize(640, 420);
        shell->show();
        shell->activateWindow();
        // A fatal ASSERT cannot be used in a function that returns a value, so a window that fails
        // to become active is recorded and the test runs on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(shell.get()));
        return shell;
    }

    int dismissals = 0;
};

TEST(EditorTint, SevenOpaqueTints)
{
    // Both sides are compared exactly. QColor keeps 16 bits per channel, so 0.18 is stored as
    // about 11796 of 65535, whereas the nearest 8-bit value, 46, would be stored as 11822 and
    // compare unequal.
    const QList<std::pair<QColor, QColor>> tints = {
        {EditorTint::search(), QColor::fromRgbF(0.18f, 0.42f, 0.85f)},
        {EditorTint::list(), QColor::fromRgbF(0.07f, 0.56f, 0.50f)},
        {EditorTint::importing(), QColor::fromRgbF(0.55f, 0.30f, 0.80f)},
        {EditorTint::exporting(), QColor::fromRgbF(0.85f, 0.44f, 0.04f)},
        {EditorTint::schema(), QColor::fromRgbF(0.36f, 0.32f, 0.72f)},
        {EditorTint::server(), QColor::fromRgbF(0.23f, 0.36f, 0.46f)},
        {EditorTint::sample(), QColor::fromRgbF(0.48f, 0.44f, 0.38f)},
    };
    for (const auto &[tint, expected] : tints) {
        EXPECT_EQ(tint, expected);
        EXPECT_EQ(tint.alpha(), 255);
    }
}

TEST_F(EditorShellTest, WithoutAPrimaryTitleOnlyDoneWhichReturnPresses)
{
    const auto shell = shown(std::nullopt, true, {});
    ASSERT_NE(shell->doneButton(), nullptr);
    EXPECT_EQ(shell->doneButton()->text(), QStringLiteral("Done"));
    EXPECT_EQ(shell->cancelButton(), nullptr);
    EXPECT_EQ(shell->primaryButton(), nullptr);
    // Escape goes first, while the count is still zero; the single dismissal afterwards can then
    // only come from Return.
    QTest::keyClick(shell.get(), Qt::Key_Escape);
    EXPECT_EQ(dismissals, 0) << "no button carries the cancel key";
    QTest::keyClick(shell.get(), Qt::Key_Return);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(EditorShellTest, ADimmedPrimaryIgnoresReturnWhileEscapeCancels)
{
    // Captured by reference in the primary action, so it is declared before the shell and outlives
    // it.
    int primaries = 0;
    const auto shell = shown(QStringLiteral("Find"), false, [&] { ++primaries; });
    EXPECT_EQ(shell->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(shell->primaryButton()->isEnabled());
    QTest::keyClick(shell.get(), Qt::Key_Return);
    EXPECT_EQ(primaries, 0);
    QTest::keyClick(shell.get(), Qt::Key_Escape);
    // The count runs on through the test, so exactly one here also shows that the earlier Return
    // did not dismiss the sheet.
    EXPECT_EQ(dismissals, 1);

    // The same shell is enabled after it was built, which checks that Return follows the button's
    // current state.
    shell->setPrimaryEnabled(true);
    QTest::keyClick(shell.get(), Qt::Key_Return);
    EXPECT_EQ(primaries, 1);
    EXPECT_EQ(dismissals, 1) << "the primary action closes the sheet itself when it should";
}

TEST_F(EditorShellTest, APrimaryWithoutAnActionDoesNothing)
{
    const auto shell = shown(QStringLiteral("Save"), true, {});
    // The action is an empty std::function, and calling one throws std::bad_function_call. The
    // click must therefore get through without invoking it.
    QTest::mouseClick(shell->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(EditorShellTest, InADialogThePrimaryButtonIsTheDefault)
{
    // As the sheets build it: the shell first, then put into its dialog.
    for (const std::optional<QString> &primaryTitle : {std::optional<QString>(QStringLiteral("Keep field")),
                                                       std::optional<QString>()}) {
        QDialog dialog;
        // The shell has no parent yet, so its choice of default button has to survive the move
        // into the dialog. Adding it to the dialog's layout hands it to the dialog, which deletes
        // it.
        auto *shell = new EditorShell(QStringLiteral("tablecells"), QStringLiteral("Field"), QString(),
                                      EditorTint::schema(), QString(), primaryTitle, true, {}, [] {}, nullptr, nullptr);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(shell);
        dialog.resize(480, 320);
        // Checked after showing, since a QDialog may promote a push button to default by itself
        // when none has been set.
        dialog.show();
        // Without a primary title, the Done button takes over as default.
        QPushButton *expected = primaryTitle ? shell->primaryButton() : shell->doneButton();
        EXPECT_TRUE(expected->isDefault());
        if (shell->cancelButton())
            EXPECT_FALSE(shell->cancelButton()->isDefault()) << "throwing away is never the default";
    }
}

TEST(ElidedText, AWordLongerThanTheLineIsBrokenAtItsEdge)
{
    // The first word has 46 characters, so at 180 pixels it would need less than 4 pixels a
    // character to fit on one line. There is no space in it to break at.
    ElidedText text(QStringLiteral("CustomersOfTheNorthernRegionArchivedBefore2020 and their addresses"));
    text.setFont(QFont(QStringLiteral("DejaVu Sans"), 13));
    text.setMaximumLines(2);
    // The height for a width depends on the font and the line limit, so both are set before it is
    // asked for.
    text.resize(180, text.heightForWidth(180));
    const QStringList lines = text.shownLines();
    ASSERT_EQ(lines.size(), 2);
    // The long word starts on the first line instead of leaving that line blank and moving down.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Customers")));
    EXPECT_TRUE(text.isElided());
    for (const QString &line : lines)
        EXPECT_LE(QFontMetricsF(text.font()).horizontalAdvance(line), 180.0) << line.toStdString();
}

TEST_F(EditorShellTest, LongTextsKeepTheirLines)
{
    const QString longSubtitle = QStringLiteral("Every customer whose name begins with the letters typed, "
                                                "in every town, sorted by the date of the last order");
    const QString longFooter = QStringLiteral("Find shows the records that match all of the conditions. ").repeated(6);
    // At the fixture's width of 640 the subtitle is held to one line and the footer to two; both
    // must report that text was cut.
    const auto shell = shown(QStringLiteral("Find"), true, {}, nullptr, longSubtitle, longFooter);
    EXPECT_EQ(shell->subtitleLabel()->shownLines().size(), 1);
    EXPECT_TRUE(shell->subtitleLabel()->isElided());
    EXPECT_EQ(shell->footerLabel()->shownLines().size(), 2);
    EXPECT_TRUE(shell->footerLabel()->isElided());
    // The footer grows to show its two lines whole.
    EXPECT_GE(shell->footerLabel()->height(), 2 * QFontMetrics(shell->footerLabel()->font()).lineSpacing());
    EXPECT_EQ(shell->titleLabel()->text(), QStringLiteral("Find"));
}

TEST_F(EditorShellTest, TheTileAndTheHeaderLineCarryTheTint)
{
    const auto shell = shown(std::nullopt, true, {});
    const QImage image = picture(*shell);
    const QWidget *header = shell->headerBar();
    const QColor ground = LookColors::light().windowBackground;
    QColor line = EditorTint::search();
    line.setAlphaF(0.7f);
    // The bottom row of the header is sampled at mid-width. geometry() is relative to the header's
    // parent, so this y fits the shell's picture only while that parent begins at the shell's own
    // origin.
    EXPECT_TRUE(near(image.pixelColor(header->width() / 2, header->geometry().bottom()), over(line, ground)));

    EditorSymbolTile tile(QStringLiteral("magnifyingglass"), EditorTint::exporting());
    EXPECT_EQ(tile.size(), QSize(32, 32));
    // Without the window's background: the tile's own colours only.
    QImage face(tile.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels. Clearing it to transparent makes the alpha read
    // below come from the tile alone.
    face.fill(Qt::transparent);
    tile.render(&face, QPoint(), QRegion(), QWidget::DrawChildren);
    // Full strength at the top left, 72 % at the bottom right.
    EXPECT_TRUE(near(face.pixelColor(3, 3), EditorTint::exporting(), 8));
    // Alpha is read here instead of a blended colour. A straight fade from 1 to 0.72 would stand
    // near 0.75 at this pixel, about 28.5 of 32 points along, and the tolerance takes that in.
    EXPECT_NEAR(face.pixelColor(28, 28).alphaF(), 0.72, 0.06);
}

TEST_F(EditorShellTest, MasterDetailKeepsItsColumnAndOffersItsTools)
{
    bool removed = false;
    // The empty add action selects the variant with a menu, which is why addingMenu() can be
    // filled right after.
    auto *content = new EditorMasterDetail(QStringLiteral("New Search"), QStringLiteral("Delete the search"), 220, {},
                                           [&] { removed = true; }, QStringLiteral("More"), new QLabel(QStringLiteral("Details")));
    content->addingMenu()->addAction(QStringLiteral("Empty Search"));
    content->moreMenu()->addAction(QStringLiteral("Duplicate"));
    for (const char *name : {"Open orders", "Late payers", "Customers in Bern"})
        content->addRow(QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("magnifyingglass"));
    // A default QVariant is invalid, so it stays invalid until the signal first fires. The
    // connection is made after the rows are added, so anything announced while adding them is not
    // seen.
    QVariant lastChosen;
    QObject::connect(content, &EditorMasterDetail::selectionChanged, [&](const QVariant &id) { lastChosen = id; });
    const auto shell = shown(QStringLiteral("Find"), true, {}, content);

    // The add control is a menu titled with the add title; the gear is there with its tip.
    EXPECT_EQ(content->addButton()->text(), QStringLiteral("New Search"));
    EXPECT_EQ(content->addButton()->menu(), content->addingMenu());
    EXPECT_EQ(content->removeButton()->toolTip(), QStringLiteral("Delete the search"));
    ASSERT_NE(content->moreButton(), nullptr);
    EXPECT_EQ(content->moreButton()->toolTip(), QStringLiteral("More"));
    QTest::mouseClick(content->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(removed);

    content->setSelection(QStringLiteral("Late payers"));
    EXPECT_EQ(content->selection(), QVariant(QStringLiteral("Late payers")));
    EXPECT_FALSE(lastChosen.isValid()) << "setting the choice announces nothing";
    // Item 2 is the third row, "Customers in Bern". visualItemRect() answers in viewport
    // coordinates, so the click is sent to the viewport and not to the list.
    const QRect row = content->list()->visualItemRect(content->list()->item(2));
    QTest::mouseClick(content->list()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(lastChosen, QVariant(QStringLiteral("Customers in Bern")));
    keepForLooking(picture(*shell), QStringLiteral("editor-sheet"));

    shell->resize(900, 500);
    // Lets the pending layout work finish before the width is read. The sheet has grown from 640
    // to 900, and the extra 260 must all go to the detail side.
    QCoreApplication::processEvents();
    EXPECT_EQ(content->masterColumn()->width(), 220);

    // With an add action the plus is bare; without a remove action the minus is dimmed;
    // without a more title there is no gear.
    EditorMasterDetail plain(QStringLiteral("Add"), QStringLiteral("Remove"), 200, [] {}, {}, std::nullopt, nullptr);
    EXPECT_EQ(plain.addButton()->text(), QString());
    EXPECT_EQ(plain.addButton()->toolTip(), QStringLiteral("Add"));
    // The add action and the menu exclude each other: callers that pass an action must not expect
    // a menu to fill.
    EXPECT_EQ(plain.addingMenu(), nullptr);
    EXPECT_FALSE(plain.removeButton()->isEnabled());
    EXPECT_EQ(plain.moreButton(), nullptr);
}

} // namespace
} // namespace brevastol::test
