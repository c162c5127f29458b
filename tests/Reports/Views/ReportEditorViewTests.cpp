// The report designer's widgets under the offscreen platform: pointer gestures on the
// canvas, the toolbar's menus, the inspector and the editor sheet's two buttons.

#include "../../Data/ShopDatabase.h"
#include "Kit/LookColors.h"
#include "Reports/Views/ReportCanvas.h"
#include "Reports/Views/ReportEditorSheet.h"
#include "Reports/Views/ReportEditorView.h"
#include "Reports/Views/ReportInspector.h"
#include "Reports/ReportDesigner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The tests address this report by position: page header at 0, detail at 1, report footer at 2,
// with heights 40, 60 and 40. The label covers 8 to 148 across and 2 to 16 down in its band, and
// the expected drag results are worked out from these numbers.
ReportDefinition report()
{
    ReportObject label;
    label.id = QStringLiteral("label1");
    label.name = QStringLiteral("label1");
    label.kind = ReportObjectKind::label;
    label.x = 8;
    label.y = 2;
    label.width = 140;
    label.height = 14;
    label.text = QStringLiteral("Text");
    ReportDefinition result;
    result.name = QStringLiteral("Orders");
    result.table = QStringLiteral("Order");
    result.title = QStringLiteral("Orders");
    result.margins = PageMargins(36, 36, 36, 36);
    result.bands = {ReportBand(QStringLiteral("ph"), BandKind::pageHeader, 40, {}, std::nullopt),
                    ReportBand(QStringLiteral("d"), BandKind::detail, 60, {label}, std::nullopt),
                    ReportBand(QStringLiteral("rf"), BandKind::reportFooter, 40, {}, std::nullopt)};
    return result;
}

// Sends the pointer's press, moves and release as the window system would.
void drag(QWidget *widget, QPointF from, QPointF to, int steps = 5)
{
    // buttons is the state after the event, so a release passes NoButton while the press and the
    // moves pass LeftButton.
    const auto send = [widget](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The moves are evenly spaced and end on the target: a drag by 51 in five steps advances 10.2
    // each time. With zero steps, as in click(), the loop is skipped and nothing is divided by
    // zero.
    for (int i = 1; i <= steps; ++i)
        send(QEvent::MouseMove, from + (to - from) * double(i) / steps, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void click(QWidget *widget, QPointF at)
{
    drag(widget, at, at, 0);
}

class ReportEditorViewTest : public ::testing::Test {
protected:
    ReportEditorViewTest()
    {
        editor.resize(1100, 760);
        editor.show();
    }

    const ReportObject &label() const { return designer.report().bands.at(1).objects.at(0); }
    QPointF onScreen(QPointF sheet) const { return editor.canvas()->toWidget(sheet); }
    // Computed on each call because the label's place in the widget changes with moves and zoom.
    // The optional is dereferenced unchecked, so label1 must still be in band 1.
    QPointF labelCentre() const { return onScreen(editor.canvas()->objectRect(1, QStringLiteral("label1"))->center()); }

    // Declared before the editor, which receives a pointer to it: members are destroyed in reverse
    // order, so the designer outlives the editor.
    ReportDesigner designer{report(), shopSchema()};
    ReportEditorView editor{&designer, {QStringLiteral("logo.png")}, false};
};

} // namespace

TEST_F(ReportEditorViewTest, DraggingAnObjectSelectsItAndSnapsItToTheGrid)
{
    drag(editor.canvas(), labelCentre(), labelCentre() + QPointF(51, 19));
    EXPECT_EQ(designer.selectedID(), QStringLiteral("label1"));
    EXPECT_EQ(designer.selectedBandID(), QStringLiteral("d"));
    // 8 + 51 = 59 and 2 + 19 = 21 snap to 60 and 20.
    EXPECT_EQ(label().x, 60);
    EXPECT_EQ(label().y, 20);

    // At 160 % the object still follows the pointer in page points.
    for (int i = 0; i < 5; ++i)
        designer.zoomIn();
    ASSERT_EQ(designer.zoom(), ReportDesigner::maximumZoom);
    // 80 widget pixels at a zoom of 1.6 are 50 page points, so x goes from 60 to 110.
    drag(editor.canvas(), labelCentre(), labelCentre() + QPointF(80, 0));
    EXPECT_EQ(label().x, 110);
}

TEST_F(ReportEditorViewTest, ASmallPressIsAClickAndTheHandleResizes)
{
    const QPointF centre = labelCentre();
    drag(editor.canvas(), centre, centre + QPointF(2, 1));
    EXPECT_EQ(designer.selectedID(), QStringLiteral("label1"));
    EXPECT_EQ(label().x, 8) << "within 3 points a press does not move";

    const QRectF frame = *editor.canvas()->objectRect(1, QStringLiteral("label1"));
    const QPointF handle = onScreen(frame.bottomRight());
    // The size is snapped, not the dragged corner: 140 + 23 = 163 becomes 165 and 14 + 9 = 23
    // becomes 25, although the right edge then lies at 173.
    drag(editor.canvas(), handle, handle + QPointF(23, 9));
    EXPECT_EQ(label().width, 165);
    EXPECT_EQ(label().height, 25);
    EXPECT_EQ(label().x, 8) << "resizing does not move";
    EXPECT_FALSE(designer.resizeOrigin().has_value());
}

TEST_F(ReportEditorViewTest, ClicksChooseBandsAndTheMarginClearsTheChoice)
{
    ReportCanvas *canvas = editor.canvas();
    const QRectF detail = *canvas->bandRect(1);
    // This point is empty ground, 10 above the band's lower edge, while the label ends at 16 of
    // its 60 points. The click therefore picks the band and no object.
    click(canvas, onScreen(detail.bottomRight() - QPointF(20, 10)));
    EXPECT_EQ(designer.selectedBandID(), QStringLiteral("d"));
    EXPECT_FALSE(designer.selectedID().has_value());

    click(canvas, onScreen(canvas->gutterRect(2)->topLeft() + QPointF(20, 6)));
    EXPECT_EQ(designer.selectedBandID(), QStringLiteral("rf"));

    // 10 points from the paper's edge is inside the left margin of 36 and outside the bands.
    click(canvas, onScreen(canvas->paperRect().topLeft() + QPointF(10, 300)));
    EXPECT_FALSE(designer.selectedBandID().has_value());
    EXPECT_FALSE(designer.selectedID().has_value());

    // The stepper beside the label: 4 points a press.
    const auto [up, down] = canvas->stepperRects(0);
    click(canvas, onScreen(up.center()));
    EXPECT_EQ(designer.report().bands.at(0).height, 44);
    // up and down were read once, before the height changed, so these clicks rely on the stepper
    // staying in place while the band grows: 44 - 4 - 4 = 36.
    click(canvas, onScreen(down.center()));
    click(canvas, onScreen(down.center()));
    EXPECT_EQ(designer.report().bands.at(0).height, 36);
}

TEST_F(ReportEditorViewTest, TheAddMenuFollowsTheChosenBand)
{
    const auto enabled = [this] {
        QStringList kinds;
        for (QAction *action : editor.addButton()->menu()->actions()) {
            if (action->isEnabled())
                kinds.append(action->objectName());
        }
        return kinds;
    };
    EXPECT_FALSE(editor.addButton()->isEnabled());
    designer.selectBand(QStringLiteral("ph"));
    EXPECT_TRUE(editor.addButton()->isEnabled());
    EXPECT_EQ(enabled(), QStringList({"label", "image", "box", "pageNumber"}));
    designer.selectBand(QStringLiteral("d"));
    // Of the three bands, just the detail band offers field, barcode and mergeText, and just the
    // footer offers aggregate and chart.
    EXPECT_EQ(enabled(), QStringList({"label", "field", "image", "box", "pageNumber", "barcode", "mergeText"}));
    designer.selectBand(QStringLiteral("rf"));
    EXPECT_EQ(enabled(), QStringList({"label", "image", "box", "aggregate", "pageNumber", "chart"}));

    for (QAction *action : editor.addButton()->menu()->actions()) {
        if (action->objectName() == QStringLiteral("chart"))
            action->trigger();
    }
    ASSERT_TRUE(designer.selectedObject().has_value());
    EXPECT_EQ(designer.selectedObject()->object.kind, ReportObjectKind::chart);
    // The footer started at 40, so adding the chart also made its band taller.
    EXPECT_EQ(designer.report().bands.at(2).height, 178);
}

TEST_F(ReportEditorViewTest, TheInspectorWritesThroughTheDesigner)
{
    ReportInspector *inspector = editor.inspector();
    designer.selectObject(QStringLiteral("label1"), 1);
    // Pending events run first so that the inspector has caught up with the selection before a
    // control is looked up.
    QApplication::processEvents();
    auto *text = inspector->control<QLineEdit>(QStringLiteral("text"));
    ASSERT_NE(text, nullptr);
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("!"));
    EXPECT_EQ(label().text, QStringLiteral("Text!"));
    // The same pointer means the field was not rebuilt by its own edit. A rebuild would lose focus
    // and cursor, and the calls below would use a stale pointer.
    EXPECT_EQ(inspector->control<QLineEdit>(QStringLiteral("text")), text) << "typing keeps its field";
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_FALSE(label().text.has_value()) << "an empty text is none";

    auto *width = inspector->control<QLineEdit>(QStringLiteral("positionW"));
    ASSERT_NE(width, nullptr);
    // setText does not emit editingFinished, so the test emits it as leaving the field would. The
    // width is neither snapped nor limited, unlike the margin below, where -5 becomes 0.
    width->setText(QStringLiteral("-20"));
    emit width->editingFinished();
    EXPECT_EQ(label().width, -20) << "exactly as entered";

    auto *bold = inspector->control<QCheckBox>(QStringLiteral("bold"));
    bold->setChecked(true);
    EXPECT_TRUE(label().isBold);

    auto *margin = inspector->control<QLineEdit>(QStringLiteral("marginLeft"));
    margin->setText(QStringLiteral("-5"));
    emit margin->editingFinished();
    EXPECT_EQ(designer.report().margins.left, 0);

    auto *groupBy = inspector->control<QComboBox>(QStringLiteral("groupBy"));
    groupBy->setCurrentIndex(groupBy->findData(QStringLiteral("note")));
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so it is sent by
    // hand.
    emit groupBy->activated(groupBy->currentIndex());
    EXPECT_EQ(designer.report().groupPath, QStringLiteral("note"));
}

TEST(ReportEditorSheetTest, CancelDropsTheEditsAndAFailedSaveKeepsThem)
{
    int saves = 0;
    std::optional<QString> refusal = QStringLiteral("“Orders” could not be saved.");
    // The callback returns the reason a save failed, or nothing on success. It captures refusal by
    // reference, so the same sheet fails first and succeeds once refusal is reset.
    ReportEditorSheet sheet(report(), shopSchema(), StyleSheet::empty(), {}, [&](const ReportDefinition &draft) {
        ++saves;
        EXPECT_EQ(draft.title, QStringLiteral("Edited"));
        return refusal;
    });
    // open() returns at once, where exec() would block the test until the dialog closed.
    sheet.open();
    sheet.designer()->setTitle(QStringLiteral("Edited"));
    auto *save = sheet.findChild<QPushButton *>(QStringLiteral("save"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isDefault());
    // Return saves, also after a click on Cancel's neighbour gave a button the focus.
    sheet.findChild<QPushButton *>(QStringLiteral("cancel"))->setFocus();
    // The key goes to the sheet itself, and QDialog answers Return by clicking its default button.
    // Had Cancel become the default along with the focus, this would close the sheet without
    // saving.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(sheet.isVisible()) << "the sheet stays open";
    EXPECT_EQ(sheet.lastFailure(), refusal);
    EXPECT_EQ(sheet.draft().title, QStringLiteral("Edited")) << "with every edit";
    auto *alert = sheet.findChild<QMessageBox *>(QStringLiteral("saveFailure"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), *refusal);
    alert->close();

    refusal.reset();
    save->click();
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);

    int cancelled = 0;
    ReportEditorSheet other(report(), shopSchema(), StyleSheet::empty(), {}, [&](const ReportDefinition &) {
        ++cancelled;
        return std::optional<QString>();
    });
    other.open();
    other.designer()->setTitle(QStringLiteral("Thrown away"));
    // QDialog turns Escape into a rejection, and the counter shows that the save callback did not
    // run.
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_EQ(other.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled, 0);
}

// The page is white paper on a dark desktop too: its frames and band lines look the same.
TEST_F(ReportEditorViewTest, ThePageLooksTheSameOnADarkDesktop)
{
    ReportCanvas *canvas = editor.canvas();
    // Rounded outward to whole pixels and then drawn in by 2, so the paper's edge and the desktop
    // around it, which may change with the palette, stay out of the comparison.
    const QRect paper = QRectF(onScreen(canvas->paperRect().topLeft()), onScreen(canvas->paperRect().bottomRight()))
                            .toAlignedRect()
                            .adjusted(2, 2, -2, -2);
    const QImage light = canvas->grab(paper).toImage();
    const QPalette before = QApplication::palette();
    QApplication::setPalette(LookColors::dark().palette());
    QCoreApplication::processEvents();
    const QImage dark = canvas->grab(paper).toImage();
    // The palette belongs to the whole application, so it is put back before the assertions: a
    // failing ASSERT returns early and would leave later tests with dark colours.
    QApplication::setPalette(before);
    // Two null images compare equal, so without this check a failed grab could pass.
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light, dark);
}
