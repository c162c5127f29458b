/*
 * Drives the symbol and picture picker dialogs with synthetic mouse and key events and checks what
 * is selected, which buttons are enabled and what is left after the dialog closes. A grid cell is
 * found by its tooltip text and clicked at its centre, so a picker is shown before it is clicked.
 * Most symbol tests share one small library read from the test data, while the picture tests build
 * a workspace in memory, except the import test, which needs a project on disk. Window grabs are
 * extra output and decide no result.
 */
#include "databrowser/PicturePicker.h"
#include "databrowser/SymbolLibrary.h"
#include "databrowser/SymbolPicker.h"
#include "Data/Presets/SavedSearch.h"
#include "Project/BrevastolProject.h"
#include "TestSupport.h"
#include "workspace/ProjectWorkspace.h"

#include "Kit/LookColors.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::TemporaryFolder;

namespace {

// Loaded on the first call and then shared by reference, so it outlives the pickers that tests
// create on the stack. The callback answers true for whatever name it is asked about.
const SymbolLibrary &pickerLibrary()
{
    static const SymbolLibrary library(QDir(QStringLiteral(BREVASTOL_TEST_DATA_DIR)).filePath(QStringLiteral("symbols")),
                                       [](const QString &) { return true; });
    return library;
}

// Saves a picture of a window for judging by eye when BREVASTOL_GRAB_DIR names a folder.
void grabWindow(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    // An unset variable and an empty one both read as an empty string, so an ordinary run writes
    // no files.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Item views lay out their items after the current event.
    QCoreApplication::processEvents();
    window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Scans the rows in order and returns the centre of the first cell whose text under the given role
// equals the name. visualRect works in viewport coordinates, which is why callers send their
// clicks to grid()->viewport() and not to the grid itself. With no match the test is marked as
// failed but goes on, and the null point makes QTest click the middle of the viewport.
QPoint cellCentre(QListView &view, const QString &name, int role)
{
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const QModelIndex index = view.model()->index(row, 0);
        if (index.data(role).toString() == name)
            return view.visualRect(index).center();
    }
    ADD_FAILURE() << "no cell " << name.toStdString();
    return {};
}

QByteArray paintedPng(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color.darker(160));
    painter.setPen(Qt::NoPen);
    // The ellipse is inset by a fifth of the size on each side: a 120 by 80 picture gets margins
    // of 24 and 16, leaving an ellipse of 72 by 48.
    painter.drawEllipse(QRectF(image.rect()).adjusted(size.width() * 0.2, size.height() * 0.2, -size.width() * 0.2,
                                                      -size.height() * 0.2));
    // Painting has to finish before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The returned workspace owns the project, and the pickers are handed a reference to it, so a test
// declares the workspace before its picker and locals are destroyed in the reverse order.
std::unique_ptr<ProjectWorkspace> pickerWorkspace(const QMap<QString, QByteArray> &assets)
{
    ProjectSettings settings;
    settings.name = QStringLiteral("Pictures");
    settings.bundleIdentifier = QStringLiteral("com.example.pictures");
    // Nothing can be created below /dev/null, so this path serves only tests that never save.
    BrevastolProject project(QStringLiteral("/dev/null/Pictures.brevastol"), settings, Schema(), {}, {}, {}, {}, {}, {},
                             MenuBar::standard(), StyleSheet::empty(), {});
    project.assets = assets;
    return std::make_unique<ProjectWorkspace>(std::move(project));
}

} // namespace

TEST(SymbolPicker, OpensOnTheCallersNameAndRemoveNeedsOne)
{
    SymbolPicker empty(std::nullopt, pickerLibrary());
    empty.show();
    EXPECT_FALSE(empty.removeButton()->isEnabled());
    EXPECT_FALSE(empty.useButton()->isEnabled());
    EXPECT_EQ(empty.categoryList()->currentRow(), 0);
    EXPECT_EQ(empty.category(), QStringLiteral("all"));
    // With the first category and no query the grid holds the whole library, one row for each
    // name.
    EXPECT_EQ(empty.grid()->model()->rowCount(), pickerLibrary().names().size());
    // A clicked cell makes Use Symbol available, never Remove.
    QTest::mouseClick(empty.grid()->viewport(), Qt::LeftButton, {},
                      cellCentre(*empty.grid(), QStringLiteral("doc.text"), Qt::ToolTipRole));
    EXPECT_EQ(empty.chosen(), QStringLiteral("doc.text"));
    EXPECT_TRUE(empty.useButton()->isEnabled());
    EXPECT_FALSE(empty.removeButton()->isEnabled());

    // A name the library lacks is still a valid current choice: it can be removed, and it can be
    // confirmed unchanged.
    SymbolPicker set(QStringLiteral("not.in.catalogue"), pickerLibrary());
    set.show();
    EXPECT_TRUE(set.removeButton()->isEnabled());
    EXPECT_TRUE(set.useButton()->isEnabled());
    EXPECT_EQ(set.chosen(), QStringLiteral("not.in.catalogue"));
    QTest::keyClick(&set, Qt::Key_Return);
    EXPECT_EQ(set.result(), QStringLiteral("not.in.catalogue"));
    // The picker's own result() gives the optional symbol name and hides the inherited one, so the
    // accepted or rejected code must be asked for as QDialog::result().
    EXPECT_EQ(set.QDialog::result(), QDialog::Accepted);
}

TEST(SymbolPicker, EscapeLeavesTheNameAndRemoveClearsIt)
{
    SymbolPicker escaped(QStringLiteral("arrow.up"), pickerLibrary());
    escaped.show();
    // Selecting another cell first shows that a changed selection does not stop Escape from
    // rejecting the dialog.
    QTest::mouseClick(escaped.grid()->viewport(), Qt::LeftButton, {},
                      cellCentre(*escaped.grid(), QStringLiteral("note"), Qt::ToolTipRole));
    // Sent to the search field rather than the dialog, which covers Escape pressed while typing.
    QTest::keyClick(escaped.searchField(), Qt::Key_Escape);
    EXPECT_EQ(escaped.QDialog::result(), QDialog::Rejected);
    EXPECT_FALSE(escaped.isVisible());

    SymbolPicker removed(QStringLiteral("arrow.up"), pickerLibrary());
    removed.show();
    QTest::mouseClick(removed.removeButton(), Qt::LeftButton);
    EXPECT_EQ(removed.QDialog::result(), QDialog::Accepted);
    // An empty result together with Accepted means that the symbol is to be removed. A caller
    // therefore has to look at the dialog code before it acts on an empty name.
    EXPECT_EQ(removed.result(), std::nullopt);
}

TEST(SymbolPicker, TypedSearchThenDoubleClick)
{
    SymbolPicker picker(std::nullopt, pickerLibrary());
    picker.show();
    // The words are typed with a space, yet they must find the dotted name arrow.up and place it
    // first.
    QTest::keyClicks(picker.searchField(), QStringLiteral("arrow up"));
    // Stops the test here when the grid is empty, since the next line reads row 0.
    ASSERT_GE(picker.grid()->model()->rowCount(), 1);
    EXPECT_EQ(picker.grid()->model()->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("arrow.up"));
    // Measured after the search, because filtering moves the cells. The same point then serves
    // both the click and the double click.
    const QPoint cell = cellCentre(*picker.grid(), QStringLiteral("arrow.up"), Qt::ToolTipRole);
    QTest::mouseClick(picker.grid()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(picker.grid()->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(picker.QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(picker.result(), QStringLiteral("arrow.up"));
}

TEST(SymbolPicker, NothingMatchesKeepsTheChoice)
{
    SymbolPicker picker(QStringLiteral("arrow.up"), pickerLibrary());
    picker.show();
    // Category and query apply together, so this query has to match inside Shapes to give any row.
    picker.setCategory(QStringLiteral("shapes"));
    EXPECT_EQ(picker.categoryList()->currentItem()->text(), QStringLiteral("Shapes"));
    picker.setQuery(QStringLiteral("doctext"));
    EXPECT_EQ(picker.grid()->model()->rowCount(), 0);
    EXPECT_TRUE(picker.noResultsLabel()->isVisible());
    EXPECT_EQ(picker.noResultsLabel()->text(), QStringLiteral("Nothing matches \u201Cdoctext\u201D"));
    EXPECT_EQ(picker.chosen(), QStringLiteral("arrow.up"));
    picker.setQuery(QString());
    // One row, not the full library, shows that clearing the query leaves the Shapes category in
    // force.
    EXPECT_EQ(picker.grid()->model()->rowCount(), 1);
    EXPECT_FALSE(picker.noResultsLabel()->isVisible());
}

TEST(SymbolPicker, GrabsOverTheBuiltInCatalogue)
{
    QElapsedTimer timer;
    timer.start();
    // Without a library argument the picker uses its built-in catalogue, not the test data.
    SymbolPicker picker(QStringLiteral("star.fill"));
    picker.show();
    // Waits until the window system has really shown the window, so the first grab does not catch
    // it too early.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    grabWindow(picker, QStringLiteral("symbol-picker"));
    picker.setQuery(QStringLiteral("arrow up"));
    grabWindow(picker, QStringLiteral("symbol-picker-search"));
    picker.setCategory(QStringLiteral("weather"));
    picker.setQuery(QStringLiteral("doctext"));
    grabWindow(picker, QStringLiteral("symbol-picker-nothing"));
    SymbolPicker fresh(std::nullopt);
    fresh.setCategory(QStringLiteral("commerce"));
    fresh.show();
    grabWindow(fresh, QStringLiteral("symbol-picker-commerce"));
}

TEST(PickerViews, DarkAppearance)
{
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // tests that run later in the same process.
    const QPalette before = QApplication::palette();
    // Set before either dialog is constructed, so both are built under the dark colours.
    QApplication::setPalette(LookColors::dark().palette());
    {
        SymbolPicker symbols(QStringLiteral("arrow.up"));
        symbols.setQuery(QStringLiteral("arrow up"));
        symbols.show();
        grabWindow(symbols, QStringLiteral("symbol-picker-dark"));
        const auto workspace = pickerWorkspace({{QStringLiteral("a.png"), paintedPng(QSize(120, 80), QColor(80, 160, 220))},
                                                {QStringLiteral("icons/b.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                                 "viewBox=\"0 0 10 10\"><circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"orange\"/></svg>"}});
        PicturePicker pictures(*workspace, QStringLiteral("a.png"));
        pictures.show();
        grabWindow(pictures, QStringLiteral("picture-picker-dark"));
        // An EXPECT lets the test run on to the line that restores the palette, where a failed
        // ASSERT would return before it.
        EXPECT_TRUE(symbols.isVisible() && pictures.isVisible());
    }
    // Runs after the inner block has destroyed both dialogs, so neither sees the palette change
    // back.
    QApplication::setPalette(before);
}

TEST(PicturePicker, EmptyProject)
{
    // The project has an asset, but not a picture, and must still count as empty.
    const auto workspace = pickerWorkspace({{QStringLiteral("notes.txt"), "x"}});
    PicturePicker picker(*workspace, std::nullopt);
    picker.show();
    EXPECT_FALSE(picker.folderList()->isVisible());
    EXPECT_EQ(picker.emptyTitle()->text(), QStringLiteral("This project ships no pictures yet."));
    EXPECT_TRUE(picker.emptyHint()->isVisible());
    EXPECT_FALSE(picker.chooseButton()->isEnabled());
    grabWindow(picker, QStringLiteral("picture-picker-empty"));
    QTest::keyClick(picker.searchField(), Qt::Key_Escape);
    EXPECT_EQ(picker.QDialog::result(), QDialog::Rejected);
}

TEST(PicturePicker, ChoosesByDoubleClickAndFieldValue)
{
    // The last asset is not a readable image. It still takes a row in the grid, because the name
    // alone decides what is listed.
    const auto workspace = pickerWorkspace({{QStringLiteral("a.png"), paintedPng(QSize(120, 80), QColor(80, 160, 220))},
                                          {QStringLiteral("icons/b.png"), paintedPng(QSize(64, 64), QColor(240, 170, 60))},
                                          {QStringLiteral("icons/small/c.png"), "damaged"}});
    PicturePicker picker(*workspace, QStringLiteral("icons/b.png"));
    picker.show();
    EXPECT_TRUE(picker.folderList()->isVisible());
    EXPECT_EQ(picker.folderList()->count(), 3);
    EXPECT_EQ(picker.folderList()->item(0)->text(), QStringLiteral("All pictures"));
    // The list shows just the last part of a path: this row stands for icons/small.
    EXPECT_EQ(picker.folderList()->item(2)->text(), QStringLiteral("small"));
    // Row 1 is icons, the folder that holds the caller's picture. Its grid has one row because
    // icons/small/c.png belongs to the subfolder, not to icons.
    EXPECT_EQ(picker.folderList()->currentRow(), 1);
    EXPECT_EQ(picker.grid()->model()->rowCount(), 1);
    EXPECT_TRUE(picker.chooseButton()->isEnabled());

    picker.folderList()->setCurrentRow(0);
    EXPECT_EQ(picker.grid()->model()->rowCount(), 3);
    // An empty grid has two wordings: this one when filters hide the pictures, and another, with a
    // hint below it, when the project has none.
    picker.setQuery(QStringLiteral("nothing"));
    EXPECT_EQ(picker.emptyTitle()->text(), QStringLiteral("Nothing here matches."));
    EXPECT_FALSE(picker.emptyHint()->isVisible());
    // The grid must be filled again before a cell can be located in it.
    picker.setQuery(QString());
    grabWindow(picker, QStringLiteral("picture-picker"));
    const QPoint cell = cellCentre(*picker.grid(), QStringLiteral("a.png"), Qt::ToolTipRole);
    QTest::mouseClick(picker.grid()->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(picker.model().chosen(), QStringLiteral("a.png"));
    QTest::mouseDClick(picker.grid()->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(picker.QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(picker.result(), QStringLiteral("a.png"));

    PicturePicker fieldValue(*workspace, QStringLiteral("a.png"));
    fieldValue.show();
    QTest::mouseClick(fieldValue.fieldValueButton(), Qt::LeftButton);
    EXPECT_EQ(fieldValue.QDialog::result(), QDialog::Accepted);
    // The dialog opened with a.png chosen, and this button drops that choice: it accepts with no
    // name at all.
    EXPECT_EQ(fieldValue.result(), std::nullopt);

    // The named picture is not in the project. The picker opens on its folder, old, which has
    // nothing to show, and Return hands the name back unchanged.
    PicturePicker returned(*workspace, QStringLiteral("old/x.png"));
    returned.show();
    EXPECT_EQ(returned.grid()->model()->rowCount(), 0);
    QTest::keyClick(returned.searchField(), Qt::Key_Return);
    EXPECT_EQ(returned.result(), QStringLiteral("old/x.png"));
}

TEST(PicturePicker, AddPictureShowsItInTheGrid)
{
    // Adding a picture copies a file and saves, so this test needs a real project folder. The
    // source files lie beside the project, not inside it.
    TemporaryFolder folder;
    const QString projectFolder = folder.filePath(QStringLiteral("Shop.brevastol"));
    BrevastolProject::create(projectFolder, QStringLiteral("Shop"), QStringLiteral("com.example.shop"));
    const auto workspace = ProjectWorkspace::open(projectFolder);
    folder.writeFile(QStringLiteral("My Photo 1.png"), paintedPng(QSize(300, 200), QColor(120, 200, 140)));
    folder.writeFile(QStringLiteral("Bad One.png"), "not a picture");
    PicturePicker picker(*workspace, std::nullopt);
    QString asked;
    QString next = folder.filePath(QStringLiteral("My Photo 1.png"));
    // Supplies a path directly, so no file dialog opens during the test. It captures by reference:
    // assigning next later changes what the following click on the add button imports, and asked
    // records the message it was given.
    picker.setFileChooser([&](QWidget *, const QString &message) -> std::optional<QString> {
        asked = message;
        return next;
    });
    picker.show();
    QTest::mouseClick(picker.addButton(), Qt::LeftButton);
    EXPECT_EQ(asked, QStringLiteral("The picture is copied into this project."));
    EXPECT_EQ(picker.grid()->model()->rowCount(), 1);
    // Spaces in the file name turn into hyphens in the asset name, and the new picture becomes the
    // choice at once.
    EXPECT_EQ(picker.model().chosen(), QStringLiteral("My-Photo-1.png"));
    EXPECT_TRUE(QFile::exists(projectFolder + QStringLiteral("/assets/My-Photo-1.png")));
    EXPECT_TRUE(picker.chooseButton()->isEnabled());

    // A failed import reports the file's own name, with its space, and leaves the earlier choice
    // alone, so the choose button below still returns My-Photo-1.png.
    next = folder.filePath(QStringLiteral("Bad One.png"));
    QTest::mouseClick(picker.addButton(), Qt::LeftButton);
    EXPECT_EQ(picker.problemLabel()->text(), QStringLiteral("\u201CBad One.png\u201D could not be read as a picture."));
    grabWindow(picker, QStringLiteral("picture-picker-added"));
    QTest::mouseClick(picker.chooseButton(), Qt::LeftButton);
    EXPECT_EQ(picker.result(), QStringLiteral("My-Photo-1.png"));
}
